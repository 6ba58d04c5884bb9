// The frame of the software rasteriser: the parts recorded on the worker pool while the frame is made, and
// drawing the tiles on the pool, each in buffers of the thread's own, the busiest first.
#include "render/soft/SoftwareRaster.h"

#include "core/WorkerPool.h"
#include "platform/window/StreamStore.h"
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

// Colour and depth of one tile, which stay in a core's cache while it draws.
struct OwnTile {
    alignas(64) std::uint32_t colour[SoftwareRaster::TileWidth * SoftwareRaster::TileHeight];
    alignas(64) std::uint32_t depth[SoftwareRaster::TileWidth * SoftwareRaster::TileHeight];
};

// The tile of own pixels, seen from the frame's rows and columns: the drawing addresses pixels by those and
// stays inside the tile.
TileTarget OwnTarget(const TileTarget& target, OwnTile& own) {
    TileTarget ownTarget = target;
    ownTarget.colour = own.colour;
    ownTarget.colourPitch = SoftwareRaster::TileWidth;
    ownTarget.depth = own.depth;
    ownTarget.depthPitch = SoftwareRaster::TileWidth;
    ownTarget.originLeft = target.left;
    ownTarget.originTop = target.top;
    return ownTarget;
}

// Writes the tile's own colour, and its depth unless nothing reads it after, into the frame's targets in
// whole lines past the caches.
void PutTile(const TileTarget& target, const OwnTile& own, bool depth) {
    const int width = target.right - target.left;
    for (int y = target.top; y < target.bottom; ++y) {
        Platform::StreamPixels(target.ColourAt(target.left, y),
                               own.colour + (y - target.top) * SoftwareRaster::TileWidth, std::size_t(width));
    }
    if (depth) {
        for (int y = target.top; y < target.bottom; ++y) {
            Platform::StreamPixels(target.DepthAt(target.left, y),
                                   own.depth + (y - target.top) * SoftwareRaster::TileWidth, std::size_t(width));
        }
    }
    Platform::EndStreaming();
}

// Room for a tile's own pixels for each tile of a frame, in whole pages of the system's: tiles a frame never
// keeps are never touched.
class KeptTiles {
public:
    KeptTiles() = default;
    ~KeptTiles() { Free(); }
    KeptTiles(const KeptTiles&) = delete;
    KeptTiles& operator=(const KeptTiles&) = delete;

    // Room for count tiles; none of them may hold pixels kept so far.
    void Make(std::size_t count) {
        if (count <= room) {
            return;
        }
        Free();
        tiles = static_cast<OwnTile*>(Platform::AllocatePages(count * sizeof(OwnTile)));
        if (tiles == nullptr) {
            throw std::bad_alloc();
        }
        room = count;
    }
    OwnTile& operator[](std::size_t tile) const { return tiles[tile]; }
    // The bytes it held.
    std::size_t Free() {
        const std::size_t bytes = room * sizeof(OwnTile);
        Platform::FreePages(tiles, bytes);
        tiles = nullptr;
        room = 0;
        return bytes;
    }

private:
    OwnTile* tiles = nullptr;
    std::size_t room = 0;
};

} // namespace

// ---- The frame ----

// The work recorded between two hand-overs, drawn as one lot: its segments in order, each with the part
// that records it later (null for the raster's own, and once the part is recorded) and its place in the
// stream while the workers have it (else -1). The segments come from a store of the lot's own, kept from
// frame to frame so that their room is made once, and how many of them the last few lots took; while the
// lots before draw, the next is recorded.
struct SoftwareRaster::Batch {
    struct Piece {
        RasterSegment* segment;
        Part* part;
        std::int32_t streamed = -1;
        bool own = true; // the raster's own work, not a part's
    };
    std::vector<std::unique_ptr<RasterSegment>> store;
    RecentPeak piecesTaken;
    std::vector<Piece> pieces;
    std::size_t handOverFrom = 0; // pieces before it went over, or were the raster's own
    std::int32_t index = 0;       // the frame's lots before it
    // The start of the frame, which its first lot draws first.
    FrameStart start;
    bool startPending = false;
    // How its tiles are drawn: a lot that more lots follow keeps each tile's pixels in the tile's own
    // buffer, where the next lot takes them up, and only the last puts them into the targets.
    bool keepTiles = false;
    const TileDrawn* tileDrawn = nullptr;
    DepthAfter depthAfter = DepthAfter::Kept;
    // The tiles at rowsFirstFrom ... rowsFirstEnd - 1 of its order are those the work that waits for rows
    // waits for.
    std::int32_t rowsFirstFrom = 0;
    std::int32_t rowsFirstEnd = 0;
    // Its tiles went to the pool, and how many of them are still to be drawn. Counting its tile drawn is
    // the last thing a thread does with the lot, so that once none is left its room may be taken again.
    bool handedOver = false;
    std::atomic<std::int32_t> tilesLeft{0};
    // Its tiles in the order they are handed out, which of them a thread has taken to draw, and where in
    // that order the first one not taken may lie (see Frame::TakeTile); and its number among the lots the
    // raster handed over.
    std::vector<int> order;
    std::unique_ptr<std::atomic<std::uint8_t>[]> taken;
    std::size_t takenRoom = 0;
    std::atomic<std::int32_t> untaken{0};
    std::uint64_t sequence = 0;
};

struct SoftwareRaster::Frame {
    // The room of the lots' segments, which outlives them.
    RecordingRoom room;
    // The lot being recorded, and those before it, which may still be drawing.
    Batch batches[LotsHeld];
    int current = 0;
    Batch& Now() { return batches[current]; }
    const Batch& Now() const { return batches[current]; }
    // The oldest lot, which the next one takes the place of.
    Batch& Oldest() { return batches[(current + 1) % LotsHeld]; }

    bool started = false; // the tiles are chosen
    Tiling tiling;
    std::uint64_t number = 0; // counts the hand-overs and the recordings finished or discarded
    // The tiles in the order they are handed out, the busiest first, and each tile's amount of work: of
    // this frame, or of the one before when the tiles go before every part is recorded.
    std::vector<int> tileOrder;
    std::vector<std::size_t> tileWork;
    // For each tile, how many lots of the frame have drawn it: a lot's tile waits for those before it.
    std::unique_ptr<std::atomic<std::int32_t>[]> tileLots;
    std::size_t tileLotsRoom = 0;
    std::uint64_t lotsHandedOver = 0;

    // The targets the tiles draw into, taken when the first of them go.
    TileTarget whole;
    bool wholeTaken = false;
    // Each tile's own pixels between the lots of a frame, and for each tile whether they are there and not
    // in the targets yet. A lot's tile changes its own only, after the lots before have drawn it.
    KeptTiles keptTiles;
    std::vector<std::uint8_t> tileKept;
    // The tiles were ordered for this tiling: a frame like the one before has its busiest tiles in the
    // same places.
    Tiling orderedFor;
    std::vector<int> reordered; // room for PutRowsFirst
    // The work that waits for some tiles of the last lot while the tiles are drawn; how many of those are
    // done, and whether the work is (it is only ever looked at on the finishing thread).
    const RowsFirst* rowsFirst = nullptr;
    std::atomic<std::int32_t> rowsFirstDrawn{0};
    bool rowsFirstDone = false;

    // On the finishing thread, between its items: the work that waits for the first tiles, once they
    // are all drawn.
    void RowsFirstIfDrawn() {
        if (rowsFirst != nullptr && !rowsFirstDone &&
            rowsFirstDrawn.load(std::memory_order_acquire) == Now().rowsFirstEnd - Now().rowsFirstFrom) {
            rowsFirstDone = true;
            rowsFirst->work();
        }
    }

    // The run of the pool that records the parts while the frame is still being made: each part goes over
    // as soon as no draw can join it any more, and the first free worker takes it, so that the vertices
    // are transformed and binned meanwhile and not all at the end. The tiles of each lot join the same run
    // after its last part, and each tile draws the segments in order as they are recorded, once the lots
    // before have drawn it. What is recorded and drawn is the same as recording everything at the end
    // would give.
    struct Stream {
        struct Entry {
            Part* part; // null for a tile of a lot
            RasterSegment* segment;
            Batch* batch;
            std::int32_t tile;
            std::int32_t position; // in the lot's order
            std::atomic<bool> recorded;
        };
        // Room that stays put while the workers read it, made in chunks as the run grows and kept from
        // frame to frame; a run that would outgrow it all is joined first.
        static constexpr int ChunkShift = 8;
        static constexpr std::int32_t ChunkSize = 1 << ChunkShift;
        static constexpr std::int32_t MaxChunks = 4096;
        SoftwareRaster* raster = nullptr;
        std::unique_ptr<std::unique_ptr<Entry[]>[]> chunks = std::make_unique<std::unique_ptr<Entry[]>[]>(MaxChunks);
        std::int32_t count = 0; // items given to the run

        static bool Fits(std::int64_t items) { return items <= std::int64_t(MaxChunks) * ChunkSize; }
        Entry& At(std::int32_t item) const {
            return chunks[size_t(item >> ChunkShift)][size_t(item & (ChunkSize - 1))];
        }
        Entry& Make(std::int32_t item) {
            std::unique_ptr<Entry[]>& chunk = chunks[size_t(item >> ChunkShift)];
            if (chunk == nullptr) {
                chunk = std::make_unique<Entry[]>(size_t(ChunkSize));
            }
            return chunk[size_t(item & (ChunkSize - 1))];
        }
        void operator()(std::int32_t item) const {
            Frame& f = *raster->work;
            Entry& entry = At(item);
            if (entry.part != nullptr) {
                entry.part->Record(*entry.segment);
                entry.segment->Seal();
                entry.recorded.store(true, std::memory_order_seq_cst);
                WorkerPool::Changed(entry.recorded);
            } else {
                Batch& batch = *entry.batch;
                // Where some work waits for certain tiles, they go in their places in the order.
                raster->DrawTile(batch, batch.rowsFirstEnd > batch.rowsFirstFrom ? entry.tile : f.TakeTile(batch));
                // The tile's pixels are in the targets and through tileDrawn: the work waiting for the tile may read
                // and change them.
                if (entry.position >= batch.rowsFirstFrom && entry.position < batch.rowsFirstEnd) {
                    f.rowsFirstDrawn.fetch_add(1, std::memory_order_release);
                }
                if (batch.tilesLeft.fetch_sub(1, std::memory_order_seq_cst) == 1) {
                    WorkerPool::Changed(batch.tilesLeft);
                }
            }
            if (t_finishing) {
                f.RowsFirstIfDrawn();
            }
        }
    };
    // The tile of the lot a thread draws for an item of its tiles: one that the thread drew in the lot
    // before, while no other thread has taken it, and otherwise the first in the lot's order that none has
    // taken. A tile's pixels and the textures of its triangles are still in the cache of the thread that
    // drew it last, and it waits for no other thread's drawing of the lot before; across the many lots
    // of a large frame, each thread keeps to much the same tiles. A lot has as many items as tiles, so one
    // is left for every item.
    int TakeTile(Batch& batch) const {
        struct Drawn {
            const Frame* frame = nullptr;
            std::uint64_t sequence = 0; // of the lot whose tiles these are
            std::vector<int> tiles;
            std::vector<int> before; // of the lot before it
        };
        thread_local Drawn t_drawn;
        Drawn& drawn = t_drawn;
        if (drawn.frame != this || drawn.sequence != batch.sequence) {
            drawn.before.clear();
            if (drawn.frame == this && drawn.sequence + 1 == batch.sequence) {
                drawn.before.swap(drawn.tiles);
            }
            drawn.tiles.clear();
            drawn.frame = this;
            drawn.sequence = batch.sequence;
        }
        const std::int32_t count = std::int32_t(batch.order.size());
        auto take = [&batch, &drawn, count](int tile) {
            if (tile < 0 || tile >= count) {
                return false; // of other tiles, before the target changed
            }
            std::atomic<std::uint8_t>& flag = batch.taken[size_t(tile)];
            if (flag.load(std::memory_order_relaxed) != 0 || flag.exchange(1, std::memory_order_relaxed) != 0) {
                return false;
            }
            drawn.tiles.push_back(tile);
            return true;
        };
        for (const int tile : drawn.before) {
            if (take(tile)) {
                return tile;
            }
        }
        for (std::int32_t at = batch.untaken.load(std::memory_order_relaxed); at < count; ++at) {
            const int tile = batch.order[size_t(at)];
            if (take(tile)) {
                std::int32_t seen = batch.untaken.load(std::memory_order_relaxed);
                while (seen <= at && !batch.untaken.compare_exchange_weak(seen, at + 1, std::memory_order_relaxed)) {
                }
                return tile;
            }
        }
        return batch.order.front(); // not reached
    }

    Stream stream;
    bool streaming = false; // the stream is on the pool and not joined yet

    // The piece's segment, once it is recorded.
    const RasterSegment& Recorded(const Batch::Piece& piece) const {
        if (piece.streamed >= 0) {
            // A thread records it: every part of a lot comes before its tiles in the stream.
            WorkerPool::AwaitValue(stream.At(piece.streamed).recorded, [](bool recorded) { return recorded; });
        }
        return *piece.segment;
    }

    bool HasParts() const {
        return std::any_of(Now().pieces.begin(), Now().pieces.end(),
                           [](const Batch::Piece& piece) { return piece.part != nullptr; });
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
    // No tile of the frame before is drawing any more.
    const std::size_t tiles = std::size_t(f.tiling.Count());
    if (f.tileLotsRoom < tiles) {
        f.tileLots = std::make_unique<std::atomic<std::int32_t>[]>(tiles);
        f.tileLotsRoom = tiles;
    }
    for (std::size_t t = 0; t < tiles; ++t) {
        f.tileLots[t].store(0, std::memory_order_relaxed);
    }
    f.tileKept.assign(tiles, 0);
    f.started = true;
}

RasterSegment& SoftwareRaster::OpenSegment(bool forPart) {
    StartTiles();
    Frame& f = *work;
    Batch& batch = f.Now();
    if (batch.store.size() <= batch.pieces.size()) {
        batch.store.push_back(std::make_unique<RasterSegment>(&f.room));
    }
    RasterSegment& opened = *batch.store[batch.pieces.size()];
    if (forPart) {
        // The part's recorder starts it on the thread that records it, which then has its bins in its
        // cache; here they would only travel over from the thread that drew them last.
        opened.tiling = f.tiling;
    } else {
        opened.Start(f.tiling);
    }
    batch.pieces.push_back({&opened, nullptr});
    return opened;
}

void SoftwareRaster::AddPart(Part& part, HandOver handOver) {
    OpenSegment(true);
    work->Now().pieces.back().part = &part;
    work->Now().pieces.back().own = false;
    // The raster's own work after the part goes into a segment after it.
    segment = nullptr;
    if (handOver == HandOver::Now) {
        HandOverParts();
    }
}

void SoftwareRaster::HandOverAll() { HandOverParts(work->Now().pieces.size()); }

void SoftwareRaster::HandOverParts() { HandOverParts(work->Now().pieces.size() - 1); }

void SoftwareRaster::HandOverParts(std::size_t whole) {
    Frame& f = *work;
    Batch& batch = f.Now();
    Frame::Stream& stream = f.stream;
    std::int32_t added = 0;
    for (std::size_t i = batch.handOverFrom; i < whole; ++i) {
        added += batch.pieces[i].part != nullptr ? 1 : 0;
    }
    if (added == 0) {
        return;
    }
    if (f.streaming && !stream.Fits(std::int64_t(stream.count) + added)) {
        // The run has no room left for them: it is finished, and a new one takes them.
        JoinRecording();
    }
    std::int32_t next = f.streaming ? stream.count : 0;
    for (std::size_t i = batch.handOverFrom; i < whole; ++i) {
        Batch::Piece& piece = batch.pieces[i];
        if (piece.part != nullptr) {
            Frame::Stream::Entry& entry = stream.Make(next);
            entry.part = piece.part;
            entry.segment = piece.segment;
            entry.batch = nullptr;
            entry.recorded.store(false, std::memory_order_relaxed);
            piece.streamed = next++;
        }
    }
    batch.handOverFrom = whole;
    stream.count = next;
    if (f.streaming) {
        WorkerPool::Get().Grow(stream.count);
        return;
    }
    f.streaming = WorkerPool::Get().LaunchGrowing(stream.count, stream);
    if (!f.streaming) {
        // The pool is busy elsewhere, and the parts were recorded here already.
        PartsRecorded();
    }
}

bool SoftwareRaster::HandOverTiles(Batch& batch) {
    Frame& f = *work;
    Frame::Stream& stream = f.stream;
    const std::int32_t tiles = f.tiling.Count();
    if (!f.streaming || !stream.Fits(std::int64_t(stream.count) + tiles)) {
        return false;
    }
    for (std::int32_t at = 0; at < tiles; ++at) {
        Frame::Stream::Entry& entry = stream.Make(stream.count + at);
        entry.part = nullptr;
        entry.segment = nullptr;
        entry.batch = &batch;
        entry.tile = f.tileOrder[size_t(at)];
        entry.position = at;
    }
    batch.tilesLeft.store(tiles, std::memory_order_relaxed);
    // The order is the lot's own: the frame's may change while the lot draws (PutRowsFirst).
    batch.order.assign(f.tileOrder.begin(), f.tileOrder.end());
    if (batch.takenRoom < std::size_t(tiles)) {
        batch.taken = std::make_unique<std::atomic<std::uint8_t>[]>(std::size_t(tiles));
        batch.takenRoom = std::size_t(tiles);
    }
    for (std::int32_t t = 0; t < tiles; ++t) {
        batch.taken[size_t(t)].store(0, std::memory_order_relaxed);
    }
    batch.untaken.store(0, std::memory_order_relaxed);
    batch.sequence = ++f.lotsHandedOver;
    batch.handedOver = true;
    stream.count += tiles;
    WorkerPool::Get().Grow(stream.count);
    return true;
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
    for (Batch& batch : work->batches) {
        for (Batch::Piece& piece : batch.pieces) {
            if (piece.streamed >= 0) {
                piece.part = nullptr;
                piece.streamed = -1;
            }
        }
    }
}

bool SoftwareRaster::EndsWith(const Part& part) const {
    const Batch& batch = work->Now();
    return !batch.pieces.empty() && batch.pieces.back().part == &part;
}

void SoftwareRaster::StartFrame(const FrameStart& frameStart) {
    Finish();
    if (state.height > 0 && state.width > 0) {
        StartTiles();
        work->Now().start = frameStart;
        work->Now().startPending = true;
    }
}

bool SoftwareRaster::HasWork() const { return work->started; }

std::size_t SoftwareRaster::KeptBytes() const {
    std::size_t bytes = 0;
    for (const Batch::Piece& piece : work->Now().pieces) {
        bytes += piece.own ? piece.segment->KeptBytes() : 0;
    }
    return bytes;
}

std::uint64_t SoftwareRaster::GetFrameNumber() const { return work->number; }

void SoftwareRaster::Recycle(Batch& batch) {
    // The room of the lot's work serves the next lot, whichever segments record it.
    for (Batch::Piece& piece : batch.pieces) {
        piece.segment->GiveBackRoom();
    }
    // The segments none of the last few lots needed go back.
    const std::size_t kept = batch.piecesTaken.Note(batch.pieces.size());
    if (batch.store.size() > kept) {
        batch.store.erase(batch.store.begin() + std::ptrdiff_t(kept), batch.store.end());
    }
    batch.pieces.clear();
    batch.handOverFrom = 0;
    batch.startPending = false;
    batch.keepTiles = false;
    batch.tileDrawn = nullptr;
    batch.depthAfter = DepthAfter::Kept;
    batch.rowsFirstFrom = 0;
    batch.rowsFirstEnd = 0;
    batch.handedOver = false;
}

void SoftwareRaster::Discard() {
    Frame& f = *work;
    // The workers may still be recording parts into the segments, or drawing lots handed over; what those
    // drew goes into the targets.
    JoinRecording();
    PutKeptTiles();
    for (Batch& batch : f.batches) {
        if (f.started) {
            Recycle(batch);
        } else {
            batch.pieces.clear();
            batch.handOverFrom = 0;
            batch.startPending = false;
        }
        batch.index = 0;
    }
    f.current = 0;
    ++f.number;
    f.started = false;
    f.wholeTaken = false;
    segment = nullptr;
    f.room.EndFrame();
}

std::size_t SoftwareRaster::GiveBackRoom() {
    Frame& f = *work;
    if (f.started || std::any_of(std::begin(f.batches), std::end(f.batches),
                                 [](const Batch& batch) { return !batch.pieces.empty(); })) {
        return 0;
    }
    std::size_t bytes = 0;
    for (Batch& batch : f.batches) {
        for (const std::unique_ptr<RasterSegment>& kept : batch.store) {
            bytes += kept->HeldBytes();
        }
        batch.store.clear();
    }
    return bytes + f.room.Release() + f.keptTiles.Free();
}

void SoftwareRaster::DrawBehind() {
    Frame& f = *work;
    Batch& batch = f.Now();
    if (!f.started || batch.pieces.empty()) {
        return;
    }
    if (f.tiling.Count() == 1 || !FitsTarget()) {
        Finish();
        return;
    }
    HandOverParts(batch.pieces.size());
    if (!TilesOrdered()) {
        // No frame before tells the busiest tiles: they go in their own order.
        f.tileWork.assign(size_t(f.tiling.Count()), 0);
        f.tileOrder.clear();
        OrderTiles();
    }
    PrepareTiles(batch, nullptr, DepthAfter::Kept);
    f.keptTiles.Make(std::size_t(f.tiling.Count()));
    batch.keepTiles = true;
    if (!HandOverTiles(batch)) {
        // The pool recorded nothing for the frame, or has no room: the tiles draw now.
        Finish();
        return;
    }
    // The oldest lot draws its tiles before its room is taken again, and this thread works beside the
    // workers meanwhile, on that lot or a later one.
    Batch& before = f.Oldest();
    // And the parts of the lot before this one are recorded by then, though its tiles may still draw: who
    // made them may change them from the next frame number on (GetFrameNumber).
    const Batch& previous = f.batches[(f.current + LotsHeld - 1) % LotsHeld];
    std::size_t looked = 0;
    auto ready = [&f, &before, &previous, &looked] {
        if (before.handedOver && before.tilesLeft.load(std::memory_order_acquire) != 0) {
            return false;
        }
        for (; looked < previous.pieces.size(); ++looked) {
            const Batch::Piece& piece = previous.pieces[looked];
            if (piece.streamed >= 0 && !f.stream.At(piece.streamed).recorded.load(std::memory_order_acquire)) {
                return false;
            }
        }
        return true;
    };
    if (!ready()) {
        // Once no item is left to take, the threads that have them finish them.
        auto await = [&f, &before, &previous] {
            if (before.handedOver) {
                WorkerPool::AwaitValue(before.tilesLeft, [](std::int32_t left) { return left == 0; });
            }
            for (const Batch::Piece& piece : previous.pieces) {
                f.Recorded(piece);
            }
        };
        WorkerPool::Get().HelpUntil(ready, await);
    }
    Recycle(before);
    before.index = batch.index + 1;
    f.current = (f.current + 1) % LotsHeld;
    segment = nullptr;
    ++f.number;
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

bool SoftwareRaster::TilesOrdered() const {
    const Frame& f = *work;
    const int tiles = f.tiling.Count();
    return tiles > 1 && f.orderedFor == f.tiling && f.tileOrder.size() == size_t(tiles) &&
           f.tileWork.size() == size_t(tiles);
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

void SoftwareRaster::PrepareTiles(Batch& batch, const TileDrawn* tileDrawn, DepthAfter depthAfter) {
    // The parts the pool records seal their own segments.
    for (Batch::Piece& piece : batch.pieces) {
        if (piece.streamed < 0) {
            piece.segment->Seal();
        }
    }
    TakeWholeTarget();
    batch.keepTiles = false;
    batch.tileDrawn = tileDrawn;
    batch.depthAfter = depthAfter;
}

void SoftwareRaster::TakeWholeTarget() {
    Frame& f = *work;
    const TileTarget now = WholeTarget();
    if (f.wholeTaken && now.colour == f.whole.colour && now.colourPitch == f.whole.colourPitch &&
        now.depth == f.whole.depth && now.depthPitch == f.whole.depthPitch) {
        return;
    }
    // The lots handed over draw into the targets they were recorded for before the new ones are taken.
    if (f.wholeTaken) {
        JoinRecording();
        PutKeptTiles();
    }
    f.whole = now;
    f.wholeTaken = true;
}

void SoftwareRaster::DrawTiles(const TileDrawn* tileDrawn, DepthAfter depthAfter, const RowsFirst* rowsFirst) {
    Frame& f = *work;
    WorkerPool& pool = WorkerPool::Get();
    Batch& batch = f.Now();
    const int tiles = f.tiling.Count();
    // Every part is whole now. The tiles can follow the parts in the stream when the frame before had the
    // same tiles, which tells their order, and the run has room for them.
    HandOverParts(batch.pieces.size());
    if (!TilesOrdered() || !Frame::Stream::Fits(std::int64_t(f.stream.count) + tiles)) {
        JoinRecording();
    }
    PrepareTiles(batch, tileDrawn, depthAfter);
    if (f.streaming) {
        f.rowsFirstDrawn.store(0, std::memory_order_relaxed);
        f.rowsFirstDone = false;
        if (rowsFirst != nullptr && rowsFirst->work) {
            PutRowsFirst(*rowsFirst);
            f.rowsFirst = rowsFirst;
        }
        HandOverTiles(batch);
        t_finishing = true;
        JoinRecording();
        t_finishing = false;
        if (f.rowsFirst != nullptr) {
            // The order the rows were put first in, for the next frame's order to start from.
            f.tileOrder.swap(f.reordered);
        }
        f.rowsFirst = nullptr;
        OrderTiles();
    } else {
        f.tileWork.resize(size_t(tiles));
        if (tiles > 1 && batch.index > 0) {
            // The lots before told the busiest tiles.
            OrderTiles();
        } else if (tiles > 1) {
            // The busiest tiles go first, so that the last to finish are small ones.
            for (int t = 0; t < tiles; ++t) {
                std::size_t sum = 0;
                for (const Batch::Piece& piece : batch.pieces) {
                    sum += piece.segment->EntriesIn(t);
                }
                f.tileWork[size_t(t)] = sum;
            }
            OrderTiles();
        } else {
            f.tileOrder.assign(1, 0);
        }
        pool.Run(tiles, [this, &batch](int32_t item) { DrawTile(batch, work->tileOrder[size_t(item)]); });
    }
    batch.tileDrawn = nullptr;
    batch.startPending = false;
    batch.rowsFirstFrom = 0;
    batch.rowsFirstEnd = 0;
}

void SoftwareRaster::PutRowsFirst(const RowsFirst& rows) {
    Frame& f = *work;
    Batch& batch = f.Now();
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
    batch.rowsFirstFrom = std::int32_t(at);
    for (const int tile : f.tileOrder) {
        if (reaches(tile)) {
            put(tile);
        }
    }
    batch.rowsFirstEnd = std::int32_t(at);
    // The rest after them, but for those that lead.
    std::int32_t led = 0;
    for (const int tile : f.tileOrder) {
        if (!reaches(tile) && led++ >= batch.rowsFirstFrom) {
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

void SoftwareRaster::DrawTile(const Batch& batch, int tile) const {
    const Frame& f = *work;
    std::atomic<std::int32_t>& lotsDrawn = f.tileLots[size_t(tile)];
    // The lots before draw the tile first; their tiles come earlier in the pool's run, so threads have
    // them already.
    WorkerPool::AwaitValue(lotsDrawn, [&batch](std::int32_t drawn) { return drawn >= batch.index; });
    const TileTarget target = TileOf(tile);
    if (f.tiling.columnShift == TileColumnShift) {
        DrawOwnTile(batch, target, tile);
    } else {
        if (batch.startPending) {
            StartPixels(target, batch.start);
        }
        for (const Batch::Piece& piece : batch.pieces) {
            f.Recorded(piece).DrawTile(target, tile);
        }
        // Each tile's pixels go on while they are in this thread's cache.
        TileDone(batch.tileDrawn, target, TileColour(target), target.colourPitch);
    }
    // With one tile a lot may be drawn in several goes (DrawSoFar): the count only rises.
    lotsDrawn.store(batch.index + 1, std::memory_order_seq_cst);
    WorkerPool::Changed(lotsDrawn);
}

TileTarget SoftwareRaster::TileOf(int tile) const {
    const Frame& f = *work;
    const Tiling& tiling = f.tiling;
    const TileTarget& whole = f.whole;
    const int tileRow = tile / tiling.columns;
    const int tileColumn = tile % tiling.columns;
    TileTarget target = whole;
    target.top = std::min(tiling.TopOf(tileRow), whole.height);
    target.bottom = std::min(tiling.TopOf(tileRow + 1), whole.height);
    target.left = std::clamp(tiling.LeftOf(tileColumn), 0, whole.width);
    target.right = std::min(tiling.LeftOf(tileColumn + 1), whole.width);
    return target;
}

void SoftwareRaster::PutKeptTiles() {
    Frame& f = *work;
    for (std::size_t tile = 0; tile < f.tileKept.size(); ++tile) {
        if (f.tileKept[tile] != 0) {
            PutTile(TileOf(int(tile)), f.keptTiles[tile], true);
            f.tileKept[tile] = 0;
        }
    }
}

void SoftwareRaster::DrawOwnTile(const Batch& batch, const TileTarget& target, int tile) const {
    const Frame& f = *work;
    const FrameStart* start = batch.startPending ? &batch.start : nullptr;
    const TileDrawn* tileDrawn = batch.tileDrawn;
    // The lots before left the tile's pixels in its own buffer, not in the targets.
    std::uint8_t& kept = work->tileKept[size_t(tile)];
    const RasterSegment* firstWork = nullptr;
    for (const Batch::Piece& piece : batch.pieces) {
        const RasterSegment& recorded = f.Recorded(piece);
        if (recorded.HasWorkIn(tile)) {
            firstWork = &recorded;
            break;
        }
    }
    // A tile that nothing changes keeps its pixels where they are.
    if (firstWork == nullptr && batch.index == 0) {
        work->tileWork[size_t(tile)] = 0;
    }
    if (firstWork == nullptr && start == nullptr) {
        if (kept == 0) {
            TileDone(tileDrawn, target, TileColour(target), target.colourPitch);
        } else if (!batch.keepTiles) {
            const OwnTile& own = f.keptTiles[size_t(tile)];
            PutTile(target, own, batch.depthAfter == DepthAfter::Kept);
            kept = 0;
            TileDone(tileDrawn, target, own.colour, TileWidth);
        }
        return;
    }
    // The thread's own colour and depth of one tile, which stay in its cache while it draws: the frame's
    // targets are read at most once and written once, whole lines past the caches, and the depth not at
    // all where nothing reads it after. Where more lots follow, the tile's own buffer of the frame holds
    // them until the next lot, which the caches shared by the cores keep nearer than the targets.
    thread_local std::unique_ptr<OwnTile> s_own;
    OwnTile* ownTile = nullptr;
    if (batch.keepTiles || kept != 0) {
        ownTile = &f.keptTiles[size_t(tile)];
    } else {
        if (s_own == nullptr) {
            s_own = std::make_unique<OwnTile>();
        }
        ownTile = s_own.get();
    }
    OwnTile& own = *ownTile;
    const TileTarget ownTarget = OwnTarget(target, own);
    if (kept == 0) {
        const int height = target.bottom - target.top;
        const std::size_t rowBytes = std::size_t(target.right - target.left) * sizeof(std::uint32_t);
        // What the start of the frame does not set comes from the frame: its depth, and its colour unless
        // the tile's first work covers all of it anyway (the sky over the whole view).
        if (start == nullptr || (start->depthFrom == nullptr && !start->clearDepth)) {
            for (int y = 0; y < height; ++y) {
                std::memcpy(own.depth + y * TileWidth, target.DepthAt(target.left, target.top + y), rowBytes);
            }
        }
        if ((start == nullptr || start->colourFrom == nullptr) &&
            (firstWork == nullptr || !firstWork->StartsByCovering(ownTarget, tile))) {
            for (int y = 0; y < height; ++y) {
                std::memcpy(own.colour + y * TileWidth, target.ColourAt(target.left, target.top + y), rowBytes);
            }
        }
        if (start != nullptr) {
            StartPixels(ownTarget, *start);
        }
    }
    std::size_t tileWork = 0;
    for (const Batch::Piece& piece : batch.pieces) {
        const RasterSegment& recorded = f.Recorded(piece);
        tileWork += recorded.DrawTile(ownTarget, tile);
    }
    // For the order of the next frame's tiles: the work of all its lots.
    std::size_t& frameWork = work->tileWork[size_t(tile)];
    frameWork = batch.index == 0 ? tileWork : frameWork + tileWork;
    if (batch.keepTiles) {
        kept = 1;
        return;
    }
    kept = 0;
    PutTile(target, own, batch.depthAfter == DepthAfter::Kept);
    TileDone(tileDrawn, target, own.colour, TileWidth);
}
