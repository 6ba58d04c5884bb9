// The frame of the software rasteriser: the parts recorded on the worker pool while the frame is made, and
// drawing the tiles on the pool, each in buffers of the thread's own, the busiest first.
#include "render/soft/SoftwareRaster.h"

#include "core/WorkerPool.h"
#include "platform/StreamStore.h"
#include "render/soft/SoftRasterLocal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <numeric>

namespace {

// Tiles of 256 x 32 pixels: a tile's colour and depth (64 KB) stay in a core's cache while it draws, and a
// frame has enough of them (96 at 1024 x 768) that a thread done early takes another while a busy one (the
// ground near the eye) is still being drawn. A tile costs more than its pixels: each triangle in it is set
// up and its edges walked again, each of its rows that a triangle crosses is one more span to start, the
// sky's columns are laid out again. Most of that comes back with every tile a row of a triangle crosses,
// so the tiles are wide: on one thread, tiles of 64 x 64 took 15-40 % longer than the whole target drawn
// as one, tiles of 256 x 32 6-7 %.
constexpr int TileColumnShift = 8;
constexpr int TileRowShift = 5;
static_assert(1 << TileColumnShift == SoftwareRaster::TileWidth && 1 << TileRowShift == SoftwareRaster::TileHeight);
// With one thread the whole target is one tile.
constexpr int WholeTargetShift = 30;
// The bytes of a cache line.
constexpr std::uintptr_t CacheLine = 64;

// With one tile there is nothing to gain by waiting for the end of the frame: its triangles are drawn every
// this many, while their vertices are still in the cache.
constexpr std::size_t OneTileFlush = 2048;

// Set on the thread that draws a frame's tiles with the workers, from the moment they go over until the
// join: only that thread does the work that waits for the first tiles.
thread_local bool t_finishing = false;

// The tile's pixels of the start of a frame.
void StartPixels(const TileTarget& target, const SoftwareRaster::FrameStart& start) {
    const std::size_t width = std::size_t(target.width);
    const std::size_t count = std::size_t(target.right - target.left);
    auto clearDepth = [&](std::uint32_t* depth, std::size_t n) {
        // The usual clear value has four equal bytes, which memset writes fastest.
        const std::uint32_t value = start.depth;
        if (value == (value & 0xFFu) * 0x01010101u) {
            std::memset(depth, int(value & 0xFFu), n * sizeof(std::uint32_t));
        } else {
            std::fill_n(depth, n, value);
        }
    };
    if (start.colourFrom == nullptr && start.depthFrom == nullptr) {
        if (start.clearDepth && target.top < target.bottom) {
            std::uint32_t* depth = target.DepthAt(target.left, target.top);
            if (std::size_t(target.depthPitch) == count) {
                // A tile of a thread's own buffers, its rows one after another: cleared in one go.
                clearDepth(depth, count * std::size_t(target.bottom - target.top));
            } else {
                for (int row = target.top; row < target.bottom; ++row, depth += target.depthPitch) {
                    clearDepth(depth, count);
                }
            }
        }
        return;
    }
    for (int row = target.top; row < target.bottom; ++row) {
        std::uint32_t* colour = target.ColourAt(target.left, row);
        std::uint32_t* depth = target.DepthAt(target.left, row);
        const std::size_t from = std::size_t(row) * width + std::size_t(target.left);
        if (start.colourFrom != nullptr) {
            std::copy_n(start.colourFrom + from, count, colour);
        }
        if (start.depthFrom != nullptr) {
            std::copy_n(start.depthFrom + from, count, depth);
        } else if (start.clearDepth) {
            clearDepth(depth, count);
        }
    }
}

// Hands the tile's finished colour, from pixels on in rows pitch apart, to tileDrawn if there is one.
void TileDone(const SoftwareRaster::TileDrawn* tileDrawn, const TileTarget& target, const std::uint32_t* pixels,
              int pitch) {
    if (tileDrawn != nullptr) {
        (*tileDrawn)({target.left, target.top, target.right, target.bottom}, pixels, pitch);
    }
}

// The tile's pixels in the colour target.
const std::uint32_t* TileColour(const TileTarget& target) { return target.ColourAt(target.left, target.top); }

} // namespace

// ---- The frame ----

struct SoftwareRaster::Frame {
    // Segments kept from frame to frame, so that their room is made once, and how many of them the last
    // few recordings took.
    std::vector<std::unique_ptr<RasterSegment>> store;
    RecentPeak piecesTaken;
    // The frame's segments in order, with the part that records each later (null for the raster's own, and
    // once the part is recorded), and its place in the stream while the workers have it (else -1).
    struct Piece {
        RasterSegment* segment;
        Part* part;
        std::int32_t streamed = -1;
        bool own = true; // the raster's own work, not a part's
    };
    std::vector<Piece> pieces;
    bool started = false; // the tiles are chosen
    Tiling tiling;
    FrameStart start;
    bool startPending = false;
    std::uint64_t number = 0; // counts the recordings finished or discarded
    // The tiles in the order they are handed out, the busiest first, and each tile's amount of work: of
    // this frame, or of the one before when the tiles go before every part is recorded.
    std::vector<int> tileOrder;
    std::vector<std::size_t> tileWork;

    // How the tiles are drawn, for DrawTile.
    TileTarget whole;
    const FrameStart* tileStart = nullptr;
    const TileDrawn* tileDrawn = nullptr;
    DepthAfter depthAfter = DepthAfter::Kept;
    // The tiles were ordered for this tiling: a frame like the one before has its busiest tiles in the
    // same places.
    Tiling orderedFor;
    std::vector<int> reordered; // room for PutRowsFirst
    // The work that waits for the tiles rowsFirstFrom ... rowsFirstEnd - 1 of the order, while the tiles
    // are drawn; how many of those are done, and whether the work is (it is only ever looked at on the
    // finishing thread).
    const RowsFirst* rowsFirst = nullptr;
    std::int32_t rowsFirstFrom = 0;
    std::int32_t rowsFirstEnd = 0;
    std::atomic<std::int32_t> rowsFirstDrawn{0};
    bool rowsFirstDone = false;

    // On the finishing thread, between its items: the work that waits for the first tiles, once they
    // are all drawn.
    void RowsFirstIfDrawn() {
        if (rowsFirst != nullptr && !rowsFirstDone &&
            rowsFirstDrawn.load(std::memory_order_acquire) == rowsFirstEnd - rowsFirstFrom) {
            rowsFirstDone = true;
            rowsFirst->work();
        }
    }

    // The run of the pool that records the parts while the frame is still being made: each part goes over
    // as soon as no draw can join it any more, and the first free worker takes it, so that the vertices
    // are transformed and binned meanwhile and not all at the end. When the frame is drawn, its tiles join
    // the same run after the last part, and each tile draws the segments in order as they are recorded.
    // What is recorded and drawn is the same as recording everything at the end would give.
    struct Stream {
        struct Entry {
            Part* part;
            RasterSegment* segment;
            std::atomic<bool> recorded;
        };
        SoftwareRaster* raster = nullptr;
        // Room that stays put while the workers read it; a frame with more parts joins the run and makes
        // more room for the next.
        std::unique_ptr<Entry[]> entries;
        std::int32_t room = 0;
        std::int32_t count = 0; // parts given to the run
        // Items from here on are tiles.
        std::atomic<std::int32_t> tilesFrom{std::numeric_limits<std::int32_t>::max()};

        void operator()(std::int32_t item) const {
            const std::int32_t firstTile = tilesFrom.load(std::memory_order_relaxed);
            Frame& f = *raster->work;
            if (item < firstTile) {
                Entry& entry = entries[size_t(item)];
                entry.part->Record(*entry.segment);
                entry.segment->Seal();
                entry.recorded.store(true, std::memory_order_release);
            } else {
                const std::int32_t tile = item - firstTile;
                raster->DrawTile(tile);
                // The tile's pixels are in the targets and through tileDrawn: the work waiting for the
                // tile may read and change them.
                if (tile >= f.rowsFirstFrom && tile < f.rowsFirstEnd) {
                    f.rowsFirstDrawn.fetch_add(1, std::memory_order_release);
                }
            }
            if (t_finishing) {
                f.RowsFirstIfDrawn();
            }
        }
    };
    Stream stream;
    std::size_t handOverFrom = 0; // pieces before it went over, or were the raster's own
    bool streaming = false;       // the stream is on the pool and not joined yet

    // The piece's segment, once it is recorded.
    const RasterSegment& Recorded(const Piece& piece) const {
        if (piece.streamed >= 0) {
            // A thread records it: every part comes before every tile in the stream.
            WorkerPool::AwaitItem(stream.entries[size_t(piece.streamed)].recorded);
        }
        return *piece.segment;
    }

    bool HasParts() const {
        return std::any_of(pieces.begin(), pieces.end(), [](const Piece& piece) { return piece.part != nullptr; });
    }
};

bool RasterRecorder::FitsFrame() const {
    if (state.colour == nullptr || state.width <= 0 || state.height <= 0) {
        return false;
    }
    // Work for a target of another size than the frame's tiles would land outside them.
    const Tiling* tiling = segment != nullptr     ? &segment->tiling
                           : frame->work->started ? &frame->work->tiling
                                                  : nullptr;
    return tiling == nullptr || (state.width == tiling->width && state.height == tiling->height);
}

SoftwareRaster::SoftwareRaster(RasterState& rasterState)
    : RasterRecorder(rasterState, *this), work(std::make_unique<Frame>()) {
    work->stream.raster = this;
}

SoftwareRaster::~SoftwareRaster() { Discard(); }

void SoftwareRaster::StartTiles() {
    Frame& f = *work;
    if (f.started) {
        return;
    }
    const bool several = WorkerPool::Get().GetThreadCount() > 1;
    // The tiles' colour goes to the target in whole cache lines past the caches; where a tile's row began
    // inside a line, that line would be shared with the tile beside it, written by another thread. Where
    // every row of the target starts as far into a line, the columns start that far left.
    int offset = 0;
    const std::uintptr_t intoLine = reinterpret_cast<std::uintptr_t>(state.colour) % CacheLine;
    if (several && intoLine % sizeof(std::uint32_t) == 0 &&
        std::size_t(state.colourPitch) * sizeof(std::uint32_t) % CacheLine == 0) {
        offset = int(intoLine / sizeof(std::uint32_t));
    }
    f.tiling = several ? Tiling::Of(state.width, state.height, TileColumnShift, TileRowShift, offset)
                       : Tiling::Of(state.width, state.height, WholeTargetShift, WholeTargetShift);
    f.started = true;
}

RasterSegment& SoftwareRaster::OpenSegment(bool forPart) {
    StartTiles();
    Frame& f = *work;
    if (f.store.size() <= f.pieces.size()) {
        f.store.push_back(std::make_unique<RasterSegment>());
    }
    RasterSegment& opened = *f.store[f.pieces.size()];
    if (forPart) {
        // The part's recorder starts it on the thread that records it, which then has its bins in its
        // cache; here they would only travel over from the thread that drew them last.
        opened.tiling = f.tiling;
    } else {
        opened.Start(f.tiling);
    }
    f.pieces.push_back({&opened, nullptr});
    return opened;
}

void SoftwareRaster::AddPart(Part& part, HandOver handOver) {
    OpenSegment(true);
    work->pieces.back().part = &part;
    work->pieces.back().own = false;
    // The raster's own work after the part goes into a segment after it.
    segment = nullptr;
    if (handOver == HandOver::Now) {
        HandOverParts();
    }
}

void SoftwareRaster::HandOverAll() { HandOverParts(work->pieces.size()); }

void SoftwareRaster::HandOverParts() { HandOverParts(work->pieces.size() - 1); }

void SoftwareRaster::HandOverParts(std::size_t whole) {
    Frame& f = *work;
    Frame::Stream& stream = f.stream;
    const std::int32_t before = f.streaming ? stream.count : 0;
    std::int32_t count = before;
    for (std::size_t i = f.handOverFrom; i < whole; ++i) {
        count += f.pieces[i].part != nullptr ? 1 : 0;
    }
    if (count == before) {
        return;
    }
    if (count > stream.room) {
        // The workers may be reading the room there is: they finish with it first.
        JoinRecording();
        count -= before;
        stream.room = std::max(2 * stream.room, std::max(count, std::int32_t(64)));
        stream.entries = std::make_unique<Frame::Stream::Entry[]>(size_t(stream.room));
    }
    std::int32_t next = f.streaming ? before : 0;
    for (std::size_t i = f.handOverFrom; i < whole; ++i) {
        Frame::Piece& piece = f.pieces[i];
        if (piece.part != nullptr) {
            Frame::Stream::Entry& entry = stream.entries[size_t(next)];
            entry.part = piece.part;
            entry.segment = piece.segment;
            entry.recorded.store(false, std::memory_order_relaxed);
            piece.streamed = next++;
        }
    }
    f.handOverFrom = whole;
    stream.count = count;
    if (f.streaming) {
        WorkerPool::Get().Grow(count);
        return;
    }
    stream.tilesFrom.store(std::numeric_limits<std::int32_t>::max(), std::memory_order_relaxed);
    f.streaming = WorkerPool::Get().LaunchGrowing(count, stream);
    if (!f.streaming) {
        // The pool is busy elsewhere, and the parts were recorded here already.
        PartsRecorded();
    }
}

void SoftwareRaster::JoinRecording() {
    Frame& f = *work;
    if (f.streaming) {
        WorkerPool::Get().Join();
        f.streaming = false;
        PartsRecorded();
    }
}

void SoftwareRaster::PartsRecorded() {
    // From now on they are segments like the raster's own.
    for (Frame::Piece& piece : work->pieces) {
        if (piece.streamed >= 0) {
            piece.part = nullptr;
            piece.streamed = -1;
        }
    }
}

bool SoftwareRaster::EndsWith(const Part& part) const {
    return !work->pieces.empty() && work->pieces.back().part == &part;
}

void SoftwareRaster::StartFrame(const FrameStart& frameStart) {
    Finish();
    if (state.height > 0 && state.width > 0) {
        StartTiles();
        work->start = frameStart;
        work->startPending = true;
    }
}

bool SoftwareRaster::HasWork() const { return work->started; }

std::size_t SoftwareRaster::KeptBytes() const {
    std::size_t bytes = 0;
    for (const Frame::Piece& piece : work->pieces) {
        bytes += piece.own ? piece.segment->KeptBytes() : 0;
    }
    return bytes;
}

std::uint64_t SoftwareRaster::GetFrameNumber() const { return work->number; }

void SoftwareRaster::Discard() {
    Frame& f = *work;
    // The workers may still be recording parts into the segments.
    JoinRecording();
    if (f.started) {
        // The segments none of the last few recordings needed go back.
        const std::size_t kept = f.piecesTaken.Note(f.pieces.size());
        if (f.store.size() > kept) {
            f.store.erase(f.store.begin() + std::ptrdiff_t(kept), f.store.end());
        }
    }
    ++f.number;
    f.handOverFrom = 0;
    f.pieces.clear();
    f.started = false;
    f.startPending = false;
    segment = nullptr;
}

std::size_t SoftwareRaster::GiveBackRoom() {
    Frame& f = *work;
    if (f.started || !f.pieces.empty()) {
        return 0;
    }
    std::size_t bytes = 0;
    for (const std::unique_ptr<RasterSegment>& kept : f.store) {
        bytes += kept->HeldBytes();
    }
    f.store.clear();
    return bytes;
}

void SoftwareRaster::Finish() { Finish(TileDrawn()); }

bool SoftwareRaster::Finish(const TileDrawn& tileDrawn, DepthAfter depthAfter, const RowsFirst* rowsFirst) {
    if (!work->started) {
        return false;
    }
    const bool fits = FitsTarget();
    if (fits) {
        DrawTiles(tileDrawn ? &tileDrawn : nullptr, depthAfter, rowsFirst);
    }
    Discard();
    return fits;
}

bool SoftwareRaster::FitsTarget() const {
    return state.colour != nullptr && state.depth != nullptr && state.width == work->tiling.width &&
           state.height == work->tiling.height;
}

void SoftwareRaster::DrawSoFar() {
    Frame& f = *work;
    if (f.tiling.Count() != 1 || segment == nullptr || segment->EntryCount() < OneTileFlush || f.HasParts() ||
        !FitsTarget()) {
        return;
    }
    DrawTiles(nullptr, DepthAfter::Kept);
    segment->ForgetDrawn();
}

TileTarget SoftwareRaster::WholeTarget() const {
    TileTarget whole;
    whole.colour = state.colour;
    whole.colourPitch = state.colourPitch;
    whole.depth = state.depth;
    whole.depthPitch = state.depthPitch;
    whole.width = state.width;
    whole.height = state.height;
    whole.right = state.width;
    whole.bottom = state.height;
    return whole;
}

void SoftwareRaster::DrawTiles(const TileDrawn* tileDrawn, DepthAfter depthAfter, const RowsFirst* rowsFirst) {
    Frame& f = *work;
    WorkerPool& pool = WorkerPool::Get();
    const Tiling& tiling = f.tiling;
    const int tiles = tiling.Count();
    // Every part is whole now. The tiles can follow the parts in the stream when the frame before had the
    // same tiles, which tells their order.
    HandOverParts(f.pieces.size());
    const bool ordered = tiles > 1 && f.orderedFor == tiling && f.tileOrder.size() == size_t(tiles);
    if (!ordered) {
        JoinRecording();
    }
    for (Frame::Piece& piece : f.pieces) {
        if (piece.streamed < 0) {
            piece.segment->Seal();
        }
    }
    f.whole = WholeTarget();
    const FrameStart start = f.start;
    f.tileStart = f.startPending ? &start : nullptr;
    f.tileDrawn = tileDrawn;
    f.depthAfter = depthAfter;
    f.tileWork.resize(size_t(tiles));
    if (f.streaming) {
        Frame::Stream& stream = f.stream;
        f.rowsFirstFrom = 0;
        f.rowsFirstEnd = 0;
        f.rowsFirstDrawn.store(0, std::memory_order_relaxed);
        f.rowsFirstDone = false;
        if (rowsFirst != nullptr && rowsFirst->work) {
            PutRowsFirst(*rowsFirst);
            f.rowsFirst = rowsFirst;
        }
        stream.tilesFrom.store(stream.count, std::memory_order_relaxed);
        t_finishing = true;
        pool.Grow(stream.count + tiles);
        JoinRecording();
        t_finishing = false;
        if (f.rowsFirst != nullptr) {
            // The order the rows were put first in, for the next frame's order to start from.
            f.tileOrder.swap(f.reordered);
        }
        f.rowsFirst = nullptr;
        f.rowsFirstFrom = 0;
        f.rowsFirstEnd = 0;
        OrderTiles();
    } else {
        if (tiles > 1) {
            // The busiest tiles go first, so that the last to finish are small ones.
            for (int t = 0; t < tiles; ++t) {
                std::size_t sum = 0;
                for (const Frame::Piece& piece : f.pieces) {
                    sum += piece.segment->EntriesIn(t);
                }
                f.tileWork[size_t(t)] = sum;
            }
            OrderTiles();
        } else {
            f.tileOrder.assign(1, 0);
        }
        pool.Run(tiles, [this](int32_t item) { DrawTile(item); });
    }
    f.tileStart = nullptr;
    f.tileDrawn = nullptr;
    f.startPending = false;
}

void SoftwareRaster::PutRowsFirst(const RowsFirst& rows) {
    Frame& f = *work;
    const Tiling& tiling = f.tiling;
    const int top = std::max(rows.top, 0);
    const int bottom = std::min(rows.bottom, tiling.height);
    // The rows of tiles from firstRow up to endRow reach into the rows.
    const int firstRow = top < bottom ? tiling.RowOf(top) : 0;
    const int endRow = top < bottom ? tiling.RowOf(bottom - 1) + 1 : 0;
    auto reaches = [&](int tile) {
        const int row = tile / tiling.columns;
        return row >= firstRow && row < endRow;
    };
    // The room holds the order the frame before was drawn in, most often the same: the threads that drew
    // it have its lines in their caches, and each line written here would have to be taken from them.
    f.reordered.resize(f.tileOrder.size());
    std::size_t at = 0;
    auto put = [&f, &at](int tile) {
        if (f.reordered[at] != tile) {
            f.reordered[at] = tile;
        }
        ++at;
    };
    // The busiest tile for each thread still goes first: the first tiles wait for the parts still being
    // recorded, and a busy one draws the parts before meanwhile where one with little work would only
    // wait. The tiles under the rows follow, so that they are done long before the last tile.
    const std::size_t lead = std::size_t(WorkerPool::Get().GetThreadCount());
    for (const int tile : f.tileOrder) {
        if (at >= lead) {
            break;
        }
        if (!reaches(tile)) {
            put(tile);
        }
    }
    f.rowsFirstFrom = std::int32_t(at);
    for (const int tile : f.tileOrder) {
        if (reaches(tile)) {
            put(tile);
        }
    }
    f.rowsFirstEnd = std::int32_t(at);
    // The rest after them, but for those that lead.
    std::int32_t led = 0;
    for (const int tile : f.tileOrder) {
        if (!reaches(tile) && led++ >= f.rowsFirstFrom) {
            put(tile);
        }
    }
    f.tileOrder.swap(f.reordered);
}

void SoftwareRaster::OrderTiles() {
    Frame& f = *work;
    // The busiest first, and of tiles with the same work the one nearer the frame's top left: one order
    // for the work whatever the order before. That most often holds already, since a frame is much like
    // the one before, and the thread that ends the frame then only looks.
    auto before = [&f](int a, int b) {
        const std::size_t workA = f.tileWork[size_t(a)];
        const std::size_t workB = f.tileWork[size_t(b)];
        return workA > workB || (workA == workB && a < b);
    };
    if (f.tileOrder.size() != f.tileWork.size()) {
        f.tileOrder.resize(f.tileWork.size());
        std::iota(f.tileOrder.begin(), f.tileOrder.end(), 0);
    }
    if (!std::is_sorted(f.tileOrder.begin(), f.tileOrder.end(), before)) {
        std::sort(f.tileOrder.begin(), f.tileOrder.end(), before);
    }
    f.orderedFor = f.tiling;
}

void SoftwareRaster::DrawTile(std::int32_t item) const {
    const Frame& f = *work;
    const Tiling& tiling = f.tiling;
    const TileTarget& whole = f.whole;
    const int tile = f.tileOrder[size_t(item)];
    const int tileRow = tile / tiling.columns;
    const int tileColumn = tile % tiling.columns;
    TileTarget target = whole;
    target.top = std::min(tiling.TopOf(tileRow), whole.height);
    target.bottom = std::min(tiling.TopOf(tileRow + 1), whole.height);
    target.left = std::clamp(tiling.LeftOf(tileColumn), 0, whole.width);
    target.right = std::min(tiling.LeftOf(tileColumn + 1), whole.width);
    if (tiling.columnShift == TileColumnShift) {
        DrawOwnTile(target, tile);
        return;
    }
    if (f.tileStart != nullptr) {
        StartPixels(target, *f.tileStart);
    }
    for (const Frame::Piece& piece : f.pieces) {
        f.Recorded(piece).DrawTile(target, tile);
    }
    // Each tile's pixels go on while they are in this thread's cache.
    TileDone(f.tileDrawn, target, TileColour(target), target.colourPitch);
}

void SoftwareRaster::DrawOwnTile(const TileTarget& target, int tile) const {
    const Frame& f = *work;
    const FrameStart* start = f.tileStart;
    const TileDrawn* tileDrawn = f.tileDrawn;
    const RasterSegment* firstWork = nullptr;
    for (const Frame::Piece& piece : f.pieces) {
        const RasterSegment& recorded = f.Recorded(piece);
        if (recorded.HasWorkIn(tile)) {
            firstWork = &recorded;
            break;
        }
    }
    // A tile that nothing changes keeps its pixels where they are.
    if (firstWork == nullptr) {
        work->tileWork[size_t(tile)] = 0;
    }
    if (firstWork == nullptr && start == nullptr) {
        TileDone(tileDrawn, target, TileColour(target), target.colourPitch);
        return;
    }
    // The thread's own colour and depth of one tile, which stay in its cache while it draws: the frame's
    // targets are read at most once and written once, whole lines past the caches, and the depth not at
    // all where nothing reads it after.
    struct OwnTile {
        alignas(64) std::uint32_t colour[TileWidth * TileHeight];
        alignas(64) std::uint32_t depth[TileWidth * TileHeight];
    };
    thread_local std::unique_ptr<OwnTile> s_own;
    if (s_own == nullptr) {
        s_own = std::make_unique<OwnTile>();
    }
    OwnTile& own = *s_own;
    const int width = target.right - target.left;
    const int height = target.bottom - target.top;
    const std::size_t rowBytes = std::size_t(width) * sizeof(std::uint32_t);
    auto frameColour = [&](int y) { return target.ColourAt(target.left, target.top + y); };
    auto frameDepth = [&](int y) { return target.DepthAt(target.left, target.top + y); };
    // The same own target, seen from the frame's rows and columns: the drawing addresses pixels by those
    // and stays inside the tile.
    TileTarget ownTarget = target;
    ownTarget.colour = own.colour;
    ownTarget.colourPitch = TileWidth;
    ownTarget.depth = own.depth;
    ownTarget.depthPitch = TileWidth;
    ownTarget.originLeft = target.left;
    ownTarget.originTop = target.top;
    // What the start of the frame does not set comes from the frame: its depth, and its colour unless the
    // tile's first work covers all of it anyway (the sky over the whole view).
    if (start == nullptr || (start->depthFrom == nullptr && !start->clearDepth)) {
        for (int y = 0; y < height; ++y) {
            std::memcpy(own.depth + y * TileWidth, frameDepth(y), rowBytes);
        }
    }
    if ((start == nullptr || start->colourFrom == nullptr) &&
        (firstWork == nullptr || !firstWork->StartsByCovering(ownTarget, tile))) {
        for (int y = 0; y < height; ++y) {
            std::memcpy(own.colour + y * TileWidth, frameColour(y), rowBytes);
        }
    }
    if (start != nullptr) {
        StartPixels(ownTarget, *start);
    }
    std::size_t tileWork = 0;
    for (const Frame::Piece& piece : f.pieces) {
        const RasterSegment& recorded = f.Recorded(piece);
        recorded.DrawTile(ownTarget, tile);
        tileWork += recorded.EntriesIn(tile);
    }
    // For the order of the next frame's tiles.
    work->tileWork[size_t(tile)] = tileWork;
    for (int y = 0; y < height; ++y) {
        Platform::StreamPixels(frameColour(y), own.colour + y * TileWidth, std::size_t(width));
    }
    if (f.depthAfter == DepthAfter::Kept) {
        for (int y = 0; y < height; ++y) {
            Platform::StreamPixels(frameDepth(y), own.depth + y * TileWidth, std::size_t(width));
        }
    }
    Platform::EndStreaming();
    TileDone(tileDrawn, target, own.colour, TileWidth);
}
