// Recording the software rasteriser's triangles and lines, sorting them into bands, and drawing the bands
// on the worker pool.
#include "render/soft/SoftwareRaster.h"

#include "core/WorkerPool.h"
#include "render/soft/SoftRasterLocal.h"
#include "render/soft/SoftRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

constexpr double MinDoubledArea = 0.1;

// Bands per thread: enough that a thread that finished early takes another while a busy band (the ground
// near the eye) is still being drawn.
constexpr int BandsPerThread = 4;
constexpr int MinBandRows = 4;

// With one band there is nothing to gain by waiting for the end of the frame: its triangles are drawn
// every this many, while their vertices are still in the cache.
constexpr std::size_t OneBandFlush = 2048;

// With several bands the pool draws what was recorded so far while the rest of the frame is recorded, once
// a part's worth of triangles and lines has come: this share of the previous frame's work, and at least the
// least part. A run costs its wake-ups, more than a small frame's recording takes, so a small frame is
// drawn in one run at its end.
constexpr std::size_t PartsPerFrame = 8;
constexpr std::size_t LeastPart = 2048;

// A bin entry: the kind of work in the top two bits, its index in the rest.
constexpr std::uint32_t LineEntry = 0x80000000u;
constexpr std::uint32_t QuadEntry = 0x40000000u;
constexpr std::uint32_t EntryIndex = 0x3FFFFFFFu;

bool SameLevel(const SamplerLevel& a, const SamplerLevel& b) {
    return a.bits == b.bits && a.width == b.width && a.height == b.height && a.pitch == b.pitch &&
           a.widthMask == b.widthMask && a.heightMask == b.heightMask && a.pitchShift == b.pitchShift;
}

bool SameSetup(const DrawSetup& a, const DrawSetup& b) {
    if (a.filler != b.filler || a.stage0.levelCount != b.stage0.levelCount || a.stage0.hasAlpha != b.stage0.hasAlpha ||
        !SameLevel(a.stage1, b.stage1) || !SameLevel(a.stage2, b.stage2)) {
        return false;
    }
    for (int i = 0; i < a.stage0.levelCount; ++i) {
        if (!SameLevel(a.stage0.levels[i], b.stage0.levels[i])) {
            return false;
        }
    }
    return true;
}

// floor(y + 0.5) kept inside 0 ... height: the first row whose pixel centres lie below y.
inline int RowAt(float y, int height) {
    const double clamped = std::min(std::max(double(y) + 0.5, 0.0), double(height));
    return int(clamped); // not negative, so truncation is the floor
}

// Room for count more entries at the end, growing by doubling: growing to the exact size batch after
// batch would copy the whole list again for every batch of the frame's first draw.
template <typename T> void GrowBy(std::vector<T>& list, int count) {
    const std::size_t wanted = list.size() + std::size_t(count);
    if (list.capacity() < wanted) {
        list.reserve(std::max(wanted, 2 * list.capacity()));
    }
    list.resize(wanted);
}

// A triangle's doubled signed area and the rows firstRow ... endRow - 1 its pixel centres lie in, both as
// RowAt and Record work them out, from vertices inside the target.
struct TriangleBounds {
    double area;
    int firstRow;
    int endRow;
};

inline TriangleBounds BoundsOf(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, double height) {
#if defined(__SSE2__)
    // x and y in the two lanes of one register each.
    auto corner = [](const ClipVertex& v) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.x))));
    };
    const __m128d pa = corner(a), pb = corner(b), pc = corner(c);
    const __m128d ab = _mm_sub_pd(pb, pa);
    const __m128d ac = _mm_sub_pd(pc, pa);
    // (b.x - a.x) * (c.y - a.y) and (b.y - a.y) * (c.x - a.x).
    const __m128d products = _mm_mul_pd(ab, _mm_shuffle_pd(ac, ac, 1));
    const double area = _mm_cvtsd_f64(_mm_sub_sd(products, _mm_unpackhi_pd(products, products)));
    // The lowest and highest y, plus a half, kept inside 0 ... height and truncated.
    const __m128d low = _mm_min_pd(_mm_min_pd(pa, pb), pc);
    const __m128d high = _mm_max_pd(_mm_max_pd(pa, pb), pc);
    const __m128d ys = _mm_add_pd(_mm_unpackhi_pd(low, high), _mm_set1_pd(0.5));
    const __m128i rows = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(ys, _mm_setzero_pd()), _mm_set1_pd(height)));
    return {area, _mm_cvtsi128_si32(rows), _mm_cvtsi128_si32(_mm_shuffle_epi32(rows, 1))};
#else
    const double area = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
    const int rows = int(height);
    return {area, RowAt(std::min(std::min(a.y, b.y), c.y), rows), RowAt(std::max(std::max(a.y, b.y), c.y), rows)};
#endif
}

// The band's rows of the start of a frame.
void StartRows(const BandTarget& target, const SoftwareRaster::FrameStart& start) {
    const std::size_t width = std::size_t(target.width);
    for (int row = target.top; row < target.bottom; ++row) {
        std::uint32_t* colour = target.colour + std::ptrdiff_t(row) * target.colourPitch;
        std::uint32_t* depth = target.depth + std::ptrdiff_t(row) * target.depthPitch;
        if (start.colourFrom != nullptr) {
            std::copy_n(start.colourFrom + std::size_t(row) * width, width, colour);
        }
        if (start.depthFrom != nullptr) {
            std::copy_n(start.depthFrom + std::size_t(row) * width, width, depth);
        } else if (start.clearDepth) {
            // The usual clear value has four equal bytes, which memset writes fastest.
            const std::uint32_t value = start.depth;
            if (value == (value & 0xFFu) * 0x01010101u) {
                std::memset(depth, int(value & 0xFFu), width * sizeof(std::uint32_t));
            } else {
                std::fill_n(depth, width, value);
            }
        }
    }
}

} // namespace

ClipVertex* VertexBlocks::Reserve(int count, std::uint32_t& first) {
    if (count <= 0 || count > int(BlockSize)) {
        first = 0;
        return nullptr;
    }
    if (blocks.empty()) {
        blocks.push_back(std::make_unique<ClipVertex[]>(BlockSize));
        block = 0;
        used = 0;
    }
    if (used + std::uint32_t(count) > BlockSize) {
        ++block;
        used = 0;
        if (block == blocks.size()) {
            blocks.push_back(std::make_unique<ClipVertex[]>(BlockSize));
        }
    }
    first = (block << BlockShift) | used;
    ClipVertex* at = &blocks[block][used];
    used += std::uint32_t(count);
    return at;
}

void VertexBlocks::CopyAddresses(std::vector<const ClipVertex*>& to) const {
    to.resize(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        to[i] = blocks[i].get();
    }
}

void VertexBlocks::Clear() {
    block = 0;
    used = 0;
}

// Work recorded since the previous pool run, sorted into the bands: what one run draws. The pool's
// threads read one list while the recording thread appends to the other, so each has cache lines of its
// own: a line shared between them would go back and forth with every triangle recorded.
struct alignas(64) WorkList {
    std::vector<TriangleRecord> triangles;
    std::vector<TriangleRecord> quads; // the first three corners
    std::vector<LineRecord> lines;
    std::vector<DrawSetup> setups;
    std::vector<std::vector<std::uint32_t>> bins;
    SoftwareRaster::FrameStart start;

    // Set just before the list is drawn: where the bands draw, and the vertex blocks' addresses then (the
    // recording thread may add blocks while the list is drawn).
    BandTarget whole;
    int bandRows = 0;
    std::vector<const ClipVertex*> blocks;

    // Draws the band's part of the list, then hands its rows to bandDrawn if there is one.
    void DrawBand(int band, const SoftwareRaster::BandDrawn* bandDrawn) const {
        const ClipVertex* const* const table = blocks.data();
        auto Vertex = [table](std::uint32_t index) -> const ClipVertex& {
            return table[index >> VertexBlocks::BlockShift][index & (VertexBlocks::BlockSize - 1)];
        };
        BandTarget target = whole;
        target.top = band * bandRows;
        target.bottom = std::min(target.top + bandRows, whole.height);
        StartRows(target, start);
        for (std::uint32_t entry : bins[size_t(band)]) {
            if ((entry & LineEntry) != 0) {
                DrawLineInBand(target, lines[entry & EntryIndex]);
                continue;
            }
            if ((entry & QuadEntry) != 0) {
                const TriangleRecord& quad = quads[entry & EntryIndex];
                DrawQuadInBand(target, setups[quad.setup], Vertex(quad.vertices[0]), Vertex(quad.vertices[1]),
                               Vertex(quad.vertices[2]));
                continue;
            }
            const TriangleRecord& triangle = triangles[entry];
            DrawTriangleInBand(target, setups[triangle.setup], Vertex(triangle.vertices[0]),
                               Vertex(triangle.vertices[1]), Vertex(triangle.vertices[2]));
        }
        if (bandDrawn != nullptr) {
            (*bandDrawn)(target.top, target.bottom);
        }
    }

    // The work drawn goes; the set-ups stay for what is recorded next, and the rows are started already.
    void ForgetDrawn() {
        triangles.clear();
        quads.clear();
        lines.clear();
        for (std::vector<std::uint32_t>& bin : bins) {
            bin.clear();
        }
        start = {};
    }

    void Clear() {
        ForgetDrawn();
        setups.clear();
    }
};

// A launched run: every band of one list.
struct alignas(64) LaunchedBands {
    const WorkList* list = nullptr;
    void operator()(int32_t band) const { list->DrawBand(band, nullptr); }
};

struct SoftwareRaster::Recording {
    VertexBlocks vertices;
    // The list being recorded, and the one the pool draws meanwhile (null when none is being drawn).
    WorkList lists[2];
    WorkList* now = &lists[0];
    WorkList* drawing = nullptr;
    LaunchedBands launched;
    alignas(64) bool setupChanged = true;

    // The bands, chosen when the first work of a frame is recorded.
    int bandRows = 0; // 0 while nothing is recorded
    int bandCount = 0;
    int targetWidth = 0; // the size of the target the work was recorded for
    int targetHeight = 0;
    std::vector<std::uint16_t> bandOfRow;

    // Chooses the bands for a target of that many rows when the first work of a frame comes.
    void StartBands(int width, int height) {
        if (bandRows != 0) {
            return;
        }
        const int threads = WorkerPool::Get().GetThreadCount();
        const int bands = std::max(1, threads > 1 ? std::min(threads * BandsPerThread, height / MinBandRows) : 1);
        bandRows = (height + bands - 1) / bands;
        bandCount = (height + bandRows - 1) / bandRows;
        for (WorkList& list : lists) {
            if (list.bins.size() < size_t(bandCount)) {
                list.bins.resize(size_t(bandCount));
            }
        }
        bandOfRow.resize(size_t(height));
        for (int row = 0; row < height; ++row) {
            bandOfRow[size_t(row)] = std::uint16_t(row / bandRows);
        }
        targetWidth = width;
        targetHeight = height;
    }

    // Rows firstRow ... endRow - 1, inside the target.
    void Bin(std::uint32_t entry, int firstRow, int endRow) {
        std::vector<std::vector<std::uint32_t>>& bins = now->bins;
        if (bandCount == 1) {
            bins[0].push_back(entry);
            return;
        }
        const int firstBand = bandOfRow[size_t(firstRow)];
        const int lastBand = bandOfRow[size_t(endRow - 1)];
        for (int band = firstBand; band <= lastBand; ++band) {
            bins[size_t(band)].push_back(entry);
        }
    }

    // Readies the list being recorded for drawing into the target.
    void PrepareToDraw(const BandTarget& whole) {
        now->whole = whole;
        now->bandRows = bandRows;
        vertices.CopyAddresses(now->blocks);
    }

    // Waits for the list the pool is drawing, if any, and empties it.
    void JoinDrawing() {
        if (drawing != nullptr) {
            WorkerPool::Get().Join();
            drawing->Clear();
            drawing = nullptr;
        }
    }

    // The list being recorded goes to the pool, recording goes on in the other one.
    void LaunchNow() {
        WorkList* next = now == &lists[0] ? &lists[1] : &lists[0];
        // What is recorded next uses the current set-up until the row or the textures change.
        if (!setupChanged && !now->setups.empty()) {
            next->setups.push_back(now->setups.back());
        }
        launched.list = now;
        frameWork += now->triangles.size() + now->lines.size();
        drawing = now;
        now = next;
        if (!WorkerPool::Get().Launch(bandCount, launched)) {
            drawing->Clear();
            drawing = nullptr;
        }
    }

    std::uint64_t number = 0; // counts the recordings finished or discarded
    // The triangles and lines recorded this frame, before the list being recorded, and in the frame before.
    std::size_t frameWork = 0;
    std::size_t lastFrameWork = 0;

    void Clear() {
        ++number;
        if (bandRows != 0) {
            lastFrameWork = frameWork + now->triangles.size() + now->lines.size();
        }
        frameWork = 0;
        vertices.Clear();
        for (WorkList& list : lists) {
            list.Clear();
        }
        setupChanged = true;
        bandRows = 0;
        bandCount = 0;
    }
};

SoftwareRaster::SoftwareRaster(RasterState& rasterState) : state(rasterState), recording(new Recording) {}

SoftwareRaster::~SoftwareRaster() { Discard(); }

SpanFiller SoftwareRaster::SelectFiller(int row) {
    state.row = row;
    const SoftRowInfo* info = GetSoftRowInfo(row);
    state.attributes = info != nullptr ? info->attributes : 0;

    const bool base = state.stage0.levelCount >= 1 && state.stage0.levels[0].IsBound();
    const bool alpha = state.stage0.hasAlpha;
    const bool lightmap = state.stage1.IsBound();
    const bool mask = state.stage2.IsBound();

    SpanFiller filler = SpanFiller::None;
    switch (static_cast<SoftRow>(row)) {
    case SoftRow::Model:
    case SoftRow::ModelEnv:
        if (base)
            filler = alpha ? SpanFiller::LitAlphaTest : SpanFiller::Lit;
        break;
    case SoftRow::ModelVlit:
        if (base)
            filler = alpha ? SpanFiller::VertexLitAlphaTest : SpanFiller::VertexLit;
        break;
    case SoftRow::ModelLmap:
    case SoftRow::ModelEnvLmap:
        if (base && lightmap)
            filler = alpha ? SpanFiller::LightmappedAlphaTest : SpanFiller::Lightmapped;
        break;
    case SoftRow::Terrain:
        if (base)
            filler = SpanFiller::Lit;
        break;
    case SoftRow::TerrainLmap0:
        if (base && lightmap)
            filler = SpanFiller::Textured;
        break;
    case SoftRow::TerrainLmap1:
        if (base)
            filler = SpanFiller::FrameTimesTexel;
        break;
    case SoftRow::Region:
        if (base && mask)
            filler = SpanFiller::Region;
        break;
    case SoftRow::Water:
    case SoftRow::Fountain:
        if (base)
            filler = SpanFiller::Water;
        break;
    case SoftRow::Text:
        if (base)
            filler = SpanFiller::Text;
        break;
    case SoftRow::Skybox:
        if (base)
            filler = SpanFiller::Copy;
        break;
    case SoftRow::Sprite2d:
        if (base)
            filler = SpanFiller::ScreenSprite;
        break;
    case SoftRow::Sprite3d:
        if (base)
            filler = SpanFiller::Billboard;
        break;
    default:
        break;
    }
    state.filler = filler;
    recording->setupChanged = true;
    return filler;
}

ClipVertex* SoftwareRaster::ReserveVertices(int count, std::uint32_t& first) {
    return recording->vertices.Reserve(count, first);
}

void SoftwareRaster::ReleaseVertices(int count) { recording->vertices.Release(count); }

void SoftwareRaster::DrawTriangle(const ClipVertex* a, const ClipVertex* b, const ClipVertex* c) {
    std::uint32_t first = 0;
    ClipVertex* kept = recording->vertices.Reserve(3, first);
    kept[0] = *a;
    kept[1] = *b;
    kept[2] = *c;
    if (!Record(kept[0], kept[1], kept[2], first, first + 1, first + 2)) {
        recording->vertices.Release(3);
    }
}

void SoftwareRaster::DrawStoredTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const VertexBlocks& vertices = recording->vertices;
    Record(vertices.At(a), vertices.At(b), vertices.At(c), a, b, c);
}

bool SoftwareRaster::Record(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, std::uint32_t ia,
                            std::uint32_t ib, std::uint32_t ic) {
    if (state.filler == SpanFiller::None || state.colour == nullptr || state.depth == nullptr || state.height <= 0) {
        return false;
    }
    const double area = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
    // Drops back faces, slivers and anything whose position is not a number.
    if (!(area >= MinDoubledArea)) {
        return false;
    }
    // The rows the triangle's pixel centres lie in; none when it falls between two rows' centres.
    const float top = std::min(std::min(a.y, b.y), c.y);
    const float bottom = std::max(std::max(a.y, b.y), c.y);
    const int firstRow = RowAt(top, state.height);
    const int endRow = RowAt(bottom, state.height);
    if (firstRow >= endRow) {
        return false;
    }
    Recording& r = *recording;
    r.StartBands(state.width, state.height);
    r.Bin(std::uint32_t(r.now->triangles.size()), firstRow, endRow);
    r.now->triangles.push_back({{ia, ib, ic}, CurrentSetup()});
    return true;
}

void SoftwareRaster::DrawStoredTriangles(const ClipVertex* stored, std::uint32_t first,
                                         const std::uint16_t (*triangles)[3], int count) {
    if (count <= 0 || state.filler == SpanFiller::None || state.colour == nullptr || state.depth == nullptr ||
        state.height <= 0) {
        return;
    }
    Recording& r = *recording;
    r.StartBands(state.width, state.height);
    const std::uint32_t setup = CurrentSetup();
    // Every triangle is written and counted only when it is kept, so that the decision costs no branch:
    // the terrain's strips keep and drop in patterns the processor does not learn.
    std::vector<TriangleRecord>& recorded = r.now->triangles;
    std::size_t kept = recorded.size();
    GrowBy(recorded, count);
    TriangleRecord* records = recorded.data();
    auto recordAll = [&](auto oneBand) {
        std::vector<std::uint32_t>& bin = r.now->bins[0];
        std::size_t binned = bin.size();
        if constexpr (oneBand) {
            GrowBy(bin, count);
        }
        std::uint32_t* entries = bin.data();
        const double height = double(state.height);
        for (int i = 0; i < count; ++i) {
            const ClipVertex& a = stored[triangles[i][0]];
            const ClipVertex& b = stored[triangles[i][1]];
            const ClipVertex& c = stored[triangles[i][2]];
            const TriangleBounds bounds = BoundsOf(a, b, c, height);
            const bool keep = (bounds.area >= MinDoubledArea) & (bounds.firstRow < bounds.endRow);
            records[kept] = {{first + triangles[i][0], first + triangles[i][1], first + triangles[i][2]}, setup};
            if constexpr (oneBand) {
                entries[binned] = std::uint32_t(kept);
                binned += keep ? 1 : 0;
            } else if (keep) {
                r.Bin(std::uint32_t(kept), bounds.firstRow, bounds.endRow);
            }
            kept += keep ? 1 : 0;
        }
        if constexpr (oneBand) {
            bin.resize(binned);
        }
    };
    if (r.bandCount == 1) {
        recordAll(std::true_type{});
    } else {
        recordAll(std::false_type{});
    }
    recorded.resize(kept);
    DrawSoFar();
}

std::uint32_t SoftwareRaster::CurrentSetup() {
    Recording& r = *recording;
    if (r.setupChanged) {
        DrawSetup setup;
        setup.filler = state.filler;
        setup.stage0 = state.stage0;
        setup.stage1 = state.stage1;
        setup.stage2 = state.stage2;
        std::vector<DrawSetup>& setups = r.now->setups;
        if (setups.empty() || !SameSetup(setups.back(), setup)) {
            setups.push_back(setup);
        }
        r.setupChanged = false;
    }
    return std::uint32_t(r.now->setups.size() - 1);
}

void SoftwareRaster::DrawStoredQuad(std::uint32_t first) {
    const VertexBlocks& vertices = recording->vertices;
    const ClipVertex& a = vertices.At(first);
    const ClipVertex& c = vertices.At(first + 2);
    if (state.filler == SpanFiller::None || state.colour == nullptr || state.depth == nullptr || state.height <= 0) {
        return;
    }
    // Both triangles have the rectangle's doubled area; a mirrored rectangle faces away.
    const double area = (double(c.x) - a.x) * (double(c.y) - a.y);
    if (!(area >= MinDoubledArea)) {
        return;
    }
    const int firstRow = RowAt(std::min(a.y, c.y), state.height);
    const int endRow = RowAt(std::max(a.y, c.y), state.height);
    if (firstRow >= endRow) {
        return;
    }
    Recording& r = *recording;
    r.StartBands(state.width, state.height);
    r.Bin(QuadEntry | std::uint32_t(r.now->quads.size()), firstRow, endRow);
    r.now->quads.push_back({{first, first + 1, first + 2}, CurrentSetup()});
    DrawSoFar();
}

void SoftwareRaster::DrawLine(const ClipVertex* a, const ClipVertex* b) {
    if (state.colour == nullptr || state.width <= 0 || state.height <= 0) {
        return;
    }
    auto channel = [](float c) { return static_cast<std::uint32_t>(std::clamp(c, 0.0f, 255.0f)); };
    LineRecord line;
    line.colour = channel(a->c3) << 24 | channel(a->c0) << 16 | channel(a->c1) << 8 | channel(a->c2);
    // End points are pixel centres: the position plus a half, its fraction dropped, kept inside the target.
    auto end = [](float value, int limit) {
        const float p = value + 0.5f;
        return p > 0.0f ? std::min(static_cast<int>(std::min(p, 1e9f)), limit) : 0;
    };
    line.x0 = end(a->x, state.width - 1);
    line.y0 = end(a->y, state.height - 1);
    line.x1 = end(b->x, state.width - 1);
    line.y1 = end(b->y, state.height - 1);
    if (line.x0 == line.x1 && line.y0 == line.y1) {
        return;
    }
    Recording& r = *recording;
    r.StartBands(state.width, state.height);
    r.Bin(LineEntry | std::uint32_t(r.now->lines.size()), std::min(line.y0, line.y1), std::max(line.y0, line.y1) + 1);
    r.now->lines.push_back(line);
}

void SoftwareRaster::StartFrame(const FrameStart& frameStart) {
    Finish();
    if (state.height > 0 && state.width > 0) {
        recording->StartBands(state.width, state.height);
        recording->now->start = frameStart;
    }
}

bool SoftwareRaster::HasWork() const { return recording->bandRows != 0; }

std::uint64_t SoftwareRaster::GetRecordingNumber() const { return recording->number; }

void SoftwareRaster::Discard() {
    recording->JoinDrawing();
    recording->Clear();
}

void SoftwareRaster::Finish() { Finish(BandDrawn()); }

bool SoftwareRaster::Finish(const BandDrawn& bandDrawn) {
    Recording& r = *recording;
    if (r.bandRows == 0) {
        return false;
    }
    // Work recorded for a target of another size would land outside this one.
    const bool fits = FitsTarget();
    r.JoinDrawing();
    if (fits) {
        DrawBands(bandDrawn ? &bandDrawn : nullptr);
    }
    r.Clear();
    return fits;
}

bool SoftwareRaster::FitsTarget() const {
    return state.colour != nullptr && state.depth != nullptr && state.width == recording->targetWidth &&
           state.height == recording->targetHeight;
}

void SoftwareRaster::DrawSoFar() {
    Recording& r = *recording;
    const WorkList& now = *r.now;
    if (r.bandCount == 1) {
        if (now.triangles.size() >= OneBandFlush && FitsTarget()) {
            DrawBands();
            r.now->ForgetDrawn();
        }
        return;
    }
    // The pool draws one list at a time, in the order they were recorded, so every band draws its work
    // in order.
    if (r.drawing != nullptr) {
        if (!WorkerPool::Get().LaunchDone()) {
            return;
        }
        r.JoinDrawing();
    }
    const std::size_t part = std::max(LeastPart, r.lastFrameWork / PartsPerFrame);
    if (now.triangles.size() + now.lines.size() >= part && FitsTarget()) {
        r.PrepareToDraw(WholeTarget());
        r.LaunchNow();
    }
}

BandTarget SoftwareRaster::WholeTarget() const {
    BandTarget whole;
    whole.colour = state.colour;
    whole.colourPitch = state.colourPitch;
    whole.depth = state.depth;
    whole.depthPitch = state.depthPitch;
    whole.width = state.width;
    whole.height = state.height;
    return whole;
}

void SoftwareRaster::DrawBands(const BandDrawn* bandDrawn) {
    Recording& r = *recording;
    r.PrepareToDraw(WholeTarget());
    const WorkList& list = *r.now;
    WorkerPool::Get().Run(r.bandCount, [&](int32_t band) { list.DrawBand(band, bandDrawn); });
}
