// Keeping a frame's draw calls with their raster state, in parts, and running each part's draws through a
// pipeline of its own when the raster draws the frame.
#include "render/soft/DeferredPipeline.h"

#include "core/WorkerPool.h"
#include "render/soft/SoftRows.h"
#include "render/soft/SoftwarePipeline.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// A part holds about this share of the frame before the last one's work, so that a thread done with its
// part takes another while a big one is still being run, and at least the least part: each costs its own
// pipeline and store of tiles.
constexpr std::size_t PartsPerThread = 6;
constexpr std::size_t LeastPart = 8192;
// The least part near the end of the frame.
constexpr std::size_t LeastTailPart = 2048;
// A frame of less work than a least part for every thread still gets about one part for each, down to
// parts of this much: below it a part costs more than it takes off the thread that would run it.
constexpr std::size_t LeastSmallPart = 128;

// The bytes of a cache line.
constexpr std::size_t CacheLine = 64;

// Copies bytes over those kept in the same place in the frame before, which are most often the same, or
// the same in most lines: the threads that read them have those lines in their caches, and each line
// written here would have to be taken from them first.
void WriteChanged(void* to, const void* from, std::size_t bytes) {
    auto* into = static_cast<unsigned char*>(to);
    const auto* source = static_cast<const unsigned char*>(from);
    std::size_t at = 0;
#if defined(__SSE2__)
    // A line at a time in four lanes of 16 bytes, without a call for each: a frame keeps a state for
    // every object it draws.
    static_assert(CacheLine == 64);
    for (; at + CacheLine <= bytes; at += CacheLine) {
        __m128i lanes[4];
        __m128i same = _mm_set1_epi8(-1);
        for (int lane = 0; lane < 4; ++lane) {
            lanes[lane] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at + 16 * lane));
            const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(into + at + 16 * lane));
            same = _mm_and_si128(same, _mm_cmpeq_epi8(lanes[lane], kept));
        }
        if (_mm_movemask_epi8(same) != 0xFFFF) {
            for (int lane = 0; lane < 4; ++lane) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(into + at + 16 * lane), lanes[lane]);
            }
        }
    }
#endif
    for (; at < bytes; at += CacheLine) {
        const std::size_t length = std::min(CacheLine, bytes - at);
        if (std::memcmp(into + at, source + at, length) != 0) {
            std::memcpy(into + at, source + at, length);
        }
    }
}

// Asks for the cache lines of the bytes ahead of their use.
void Prefetch(const void* bytes, std::size_t length) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    for (std::size_t offset = 0; offset < length; offset += CacheLine) {
        __builtin_prefetch(at + offset);
    }
}

// The most vertices a fan draws.
constexpr int MaxFanVertices = 10;

} // namespace

enum class DeferredPipeline::Kind : std::uint8_t { List, Strip, Fan, LineList, LineStrip };

struct DeferredPipeline::Part final : SoftwareRaster::Part {
    struct Draw {
        Kind kind;
        int count; // vertices
        const std::uint16_t* indices;
        int indexCount;
        const RasterState* state; // the pipeline's copy
        std::size_t memory;       // where its memory vertices start in the copies
        VertexSources sources;

        bool operator==(const Draw&) const = default;
    };
    // The first drawCount draws and copyCount copies are this frame's; the rest is room kept from frame to
    // frame, written over only where the frame differs (see WriteChanged).
    std::vector<Draw> draws;
    std::size_t drawCount = 0;
    // The memory vertices of fans and lines, copied; every vertex format is made of 4-byte values.
    std::vector<std::uint32_t> copies;
    std::size_t copyCount = 0;
    std::vector<std::uint8_t> clipCodes;
    std::size_t work = 0;

    void Clear() {
        drawCount = 0;
        copyCount = 0;
        work = 0;
    }

    void Add(const Draw& draw) {
        if (drawCount == draws.size()) {
            draws.push_back(draw);
        } else if (!(draws[drawCount] == draw)) {
            draws[drawCount] = draw;
        }
        ++drawCount;
        if (drawCount < draws.size()) {
            Prefetch(&draws[drawCount], sizeof(Draw));
        }
    }

    // Where the copy of the bytes starts in copies.
    std::size_t Copy(const void* memory, std::size_t bytes) {
        const std::size_t at = copyCount;
        copyCount += (bytes + 3) / 4;
        if (copies.size() < copyCount) {
            copies.resize(copyCount);
        }
        WriteChanged(copies.data() + at, memory, bytes);
        return at;
    }

    void Record(RasterSegment& into) override {
        clipCodes.resize(MaxDrawVertices);
        RasterState replay;
        RasterRecorder recorder(replay, into);
        SoftwarePipeline pipeline(replay, recorder);
        for (std::size_t i = 0; i < drawCount; ++i) {
            const Draw& draw = draws[i];
            replay = *draw.state;
            replay.sources = draw.sources;
            replay.clipCodes = clipCodes.data();
            replay.vertexCache = nullptr;
            const void* memory = copies.data() + draw.memory;
            switch (draw.kind) {
            case Kind::List:
                pipeline.DrawTriangleList(draw.count, draw.indices, draw.indexCount);
                break;
            case Kind::Strip:
                pipeline.DrawTriangleStrip(draw.count, draw.indices, draw.indexCount);
                break;
            case Kind::Fan:
                if (replay.sources.spriteVertices != nullptr) {
                    replay.sources.spriteVertices = static_cast<const SpriteVertex*>(memory);
                } else {
                    replay.sources.screenVertices = static_cast<const ScreenVertex*>(memory);
                }
                pipeline.DrawFan(draw.count);
                break;
            case Kind::LineList:
                pipeline.DrawLineList(static_cast<const ColorVertex*>(memory), draw.count);
                break;
            case Kind::LineStrip:
                pipeline.DrawLineStrip(static_cast<const ColorVertex*>(memory), draw.count);
                break;
            }
        }
    }
};

DeferredPipeline::DeferredPipeline(RasterState& rasterState, SoftwareRaster& rasteriser)
    : state(rasterState), raster(rasteriser) {}

DeferredPipeline::~DeferredPipeline() {
    // The raster must not run parts that are gone.
    if ((lots[0].used > 0 || lots[1].used > 0) && raster.HasWork()) {
        raster.Discard();
    }
}

void DeferredPipeline::StartIfNew() {
    if (raster.GetFrameNumber() != frame) {
        // The raster took over, finished or dropped the lot the parts were in. The other set's lot, two
        // lots back, is recorded: the raster waits for a lot's parts before it takes the second one after it.
        lastFrameWork = std::max(frameWork, LeastPart);
        recentWork[recentAt] = frameWork;
        recentAt = (recentAt + 1) % recentWork.size();
        frameWork = 0;
        frameBytes = 0;
        lot = 1 - lot;
        Lot& next = lots[lot];
        // The parts and states none of the last few lots of the set needed go back.
        next.parts.resize(std::min(next.parts.size(), next.partsTaken.Note(next.used)));
        next.states.resize(std::min(next.states.size(), next.statesTaken.Note(next.statesUsed)));
        next.used = 0;
        next.statesUsed = 0;
        open = false;
        frame = raster.GetFrameNumber();
    }
}

std::size_t DeferredPipeline::KeptBytes() const { return raster.GetFrameNumber() == frame ? frameBytes : 0; }

std::size_t DeferredPipeline::BytesOf(Kind kind, int count, int indexCount, bool sameStreams) {
    const std::size_t vertices = std::size_t(std::max(count, 0));
    const std::size_t indices = std::size_t(std::max(indexCount, 0));
    switch (kind) {
    case Kind::List:
    case Kind::Strip: {
        // A draw transforms at most the vertices its indices name, none when it takes over those of the
        // draw before.
        const std::size_t triangles = kind == Kind::List ? indices / 3 : indices - std::min<std::size_t>(indices, 2);
        return (sameStreams ? 0 : std::min(vertices, indices)) * sizeof(ClipVertex) +
               triangles * RasterSegment::EntryBytes;
    }
    case Kind::Fan:
        return vertices * (sizeof(ClipVertex) + RasterSegment::EntryBytes);
    case Kind::LineList:
    case Kind::LineStrip:
        // Lines give their vertices back; only their end points stay.
        return vertices * sizeof(LineRecord);
    }
    return 0;
}

std::size_t DeferredPipeline::Share() const {
    const std::size_t threads = std::size_t(WorkerPool::Get().GetThreadCount());
    std::size_t share = std::max(LeastPart, lastFrameWork / (threads * PartsPerThread));
    // The parts still open when the frame ends are recorded then, every thread waiting for the slowest:
    // as the frame nears the work the frame before came to, parts shrink to a share of what is left.
    if (frameWork < lastFrameWork) {
        share = std::min(share, std::max(LeastTailPart, (lastFrameWork - frameWork) / threads));
    }
    // A small frame would be one part on one thread while the others wait; about one part a thread
    // spreads it. Its size comes from the largest of the last few frames, since a frame finished in the
    // middle of a scene leaves a small one before a large one, or from this frame so far, when larger.
    const std::size_t expected = std::max(frameWork, *std::max_element(recentWork.begin(), recentWork.end()));
    return std::min(share, std::max(LeastSmallPart, expected / threads));
}

DeferredPipeline::Part& DeferredPipeline::PartFor(bool sameStreams, SoftwareRaster::HandOver handOver) {
    StartIfNew();
    const std::size_t share = Share();
    std::vector<std::unique_ptr<Part>>& parts = lots[lot].parts;
    std::size_t& used = lots[lot].used;
    if (open && raster.EndsWith(*parts[used - 1]) && (sameStreams || parts[used - 1]->work < share)) {
        return *parts[used - 1];
    }
    if (parts.size() <= used) {
        parts.push_back(std::make_unique<Part>());
    }
    Part& part = *parts[used++];
    part.Clear();
    raster.AddPart(part, handOver);
    open = true;
    return part;
}

const RasterState* DeferredPipeline::KeepState() {
    static_assert(std::is_trivially_copyable_v<RasterState>);
    // The bytes before the sources and those after them; the pool may be reading the last copy, so it is
    // compared as it stands.
    const auto* now = reinterpret_cast<const unsigned char*>(&state);
    const std::size_t sourcesAt = std::size_t(reinterpret_cast<const unsigned char*>(&state.sources) - now);
    const std::size_t afterSources = sourcesAt + sizeof(VertexSources);
    std::vector<std::unique_ptr<RasterState>>& states = lots[lot].states;
    std::size_t& statesUsed = lots[lot].statesUsed;
    if (statesUsed > 0) {
        const auto* last = reinterpret_cast<const unsigned char*>(states[statesUsed - 1].get());
        if (std::memcmp(last, now, sourcesAt) == 0 &&
            std::memcmp(last + afterSources, now + afterSources, sizeof(RasterState) - afterSources) == 0) {
            return states[statesUsed - 1].get();
        }
    }
    if (states.size() <= statesUsed) {
        states.push_back(std::make_unique<RasterState>());
    }
    WriteChanged(states[statesUsed].get(), &state, sizeof(RasterState));
    // The next draw compares its state with the copy after this one, last read in an earlier frame and
    // most often no longer in this thread's cache: it is fetched while the draw is being made.
    if (statesUsed + 1 < states.size()) {
        Prefetch(states[statesUsed + 1].get(), sizeof(RasterState));
    }
    return states[statesUsed++].get();
}

void DeferredPipeline::Keep(Kind kind, int count, const std::uint16_t* indices, int indexCount, const void* memory,
                            std::size_t memoryBytes, std::size_t work, SoftwareRaster::HandOver handOver) {
    const bool sameStreams = state.sources.sameStreams && (kind == Kind::List || kind == Kind::Strip);
    Part& part = PartFor(sameStreams, handOver);
    const std::size_t statesBefore = lots[lot].statesUsed;
    Part::Draw draw;
    draw.kind = kind;
    draw.count = count;
    draw.indices = indices;
    draw.indexCount = indexCount;
    draw.state = KeepState();
    draw.memory = memoryBytes > 0 ? part.Copy(memory, memoryBytes) : part.copyCount;
    draw.sources = state.sources;
    part.Add(draw);
    part.work += work;
    frameWork += work;
    frameBytes += BytesOf(kind, count, indexCount, sameStreams) + memoryBytes + sizeof(Part::Draw) +
                  (lots[lot].statesUsed - statesBefore) * sizeof(RasterState);
}

std::size_t DeferredPipeline::WorkOf(int vertexCount, int indexCount) {
    return std::size_t(vertexCount) + std::size_t(std::max(indexCount, 0));
}

void DeferredPipeline::DrawTriangleList(int vertexCount, const std::uint16_t* indices, int indexCount,
                                        const SoftwarePipeline::IndexRange* known) {
    if (!SoftwarePipeline::AcceptsTriangles(state, vertexCount, indices, indexCount, false, known)) {
        return;
    }
    // A draw of more work than a part takes is cut into pieces of whole triangles, each a draw of its own
    // in a part of its own, so that its vertex work and binning spread over the threads; each piece
    // transforms only the vertices its triangles name. A draw that takes over the vertices of the one
    // before stays whole with it. The pieces go to the pool together once all are kept, the last one
    // too, instead of one by one as the next is kept: each hand-over costs the thread making the frame
    // more than keeping a piece, and the last piece need not wait for the draw after it, since the
    // pieces are the frame's heaviest recording, which the tiles wait for.
    StartIfNew();
    const std::size_t work = WorkOf(vertexCount, indexCount);
    const std::size_t share = Share();
    const int triangles = indexCount / 3;
    if (state.sources.sameStreams || work <= share || triangles < 2) {
        Keep(Kind::List, vertexCount, indices, indexCount, nullptr, 0, work);
        return;
    }
    const int pieces = int(std::min<std::size_t>(std::size_t(triangles), (work + share - 1) / share));
    for (int i = 0; i < pieces; ++i) {
        const int first = int(std::int64_t(triangles) * i / pieces);
        const int end = int(std::int64_t(triangles) * (i + 1) / pieces);
        const std::size_t pieceWork = work * std::size_t(end - first) / std::size_t(triangles);
        // Every piece starts a part. The part before goes to the pool as the first one starts, rather than
        // with the pieces or in one with the first of them: what it holds may take long to record (the sky
        // laid out over the whole view), and every tile waits for it before any piece.
        open = false;
        Keep(Kind::List, vertexCount, indices + 3 * first, 3 * (end - first), nullptr, 0, pieceWork,
             i == 0 ? SoftwareRaster::HandOver::Now : SoftwareRaster::HandOver::Held);
    }
    raster.HandOverAll();
    open = false;
}

void DeferredPipeline::DrawTriangleStrip(int vertexCount, const std::uint16_t* indices, int indexCount,
                                         const SoftwarePipeline::IndexRange* known) {
    if (SoftwarePipeline::AcceptsTriangles(state, vertexCount, indices, indexCount, true, known)) {
        Keep(Kind::Strip, vertexCount, indices, indexCount, nullptr, 0, WorkOf(vertexCount, indexCount));
    }
}

void DeferredPipeline::DrawFan(int vertexCount) {
    // A fan's triangles (0, i, i + 1) over the memory vertices; more than it takes draws nothing.
    if (vertexCount < 3 || vertexCount > MaxFanVertices) {
        return;
    }
    std::uint16_t indices[3 * (MaxFanVertices - 2)];
    int count = 0;
    for (int i = 1; i + 1 < vertexCount; ++i) {
        indices[count++] = 0;
        indices[count++] = static_cast<std::uint16_t>(i);
        indices[count++] = static_cast<std::uint16_t>(i + 1);
    }
    if (!SoftwarePipeline::AcceptsTriangles(state, vertexCount, indices, count, false)) {
        return;
    }
    // The row fetches sprite or screen vertices, or the fan was refused; the other kind goes.
    VertexSources& src = state.sources;
    const VertexSources lent = src;
    const bool sprites = GetSoftRowInfo(state.row)->fetch == VertexFetch::Sprite;
    const void* memory = sprites ? static_cast<const void*>(src.spriteVertices) : src.screenVertices;
    const std::size_t size = sprites ? sizeof(SpriteVertex) : sizeof(ScreenVertex);
    if (sprites) {
        src.screenVertices = nullptr;
    } else {
        src.spriteVertices = nullptr;
    }
    Keep(Kind::Fan, vertexCount, nullptr, 0, memory, size * std::size_t(vertexCount), WorkOf(vertexCount, 0));
    src = lent;
}

void DeferredPipeline::DrawLineList(const ColorVertex* vertices, int count) {
    if (SoftwarePipeline::AcceptsLines(vertices, count)) {
        Keep(Kind::LineList, count, nullptr, 0, vertices, sizeof(ColorVertex) * std::size_t(count), WorkOf(count, 0));
    }
}

void DeferredPipeline::DrawLineStrip(const ColorVertex* vertices, int count) {
    if (SoftwarePipeline::AcceptsLines(vertices, count)) {
        Keep(Kind::LineStrip, count, nullptr, 0, vertices, sizeof(ColorVertex) * std::size_t(count), WorkOf(count, 0));
    }
}
