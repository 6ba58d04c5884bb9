// Recording the software rasteriser's triangles, quads and lines with what they are drawn with, and
// sorting them into the tiles they may touch.
#include "render/soft/SoftwareRaster.h"

#include "render/soft/SoftRasterLocal.h"
#include "render/soft/SoftRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double MinDoubledArea = 0.1;

// An edge's x on a row is interpolated between its end points, which may land a rounding beyond the
// triangle's widest vertex; the columns a triangle is binned by reach this far beyond them.
constexpr float ColumnMargin = 1.0f / 64.0f;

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

#if !defined(__SSE2__)
// floor(y + 0.5) kept inside 0 ... limit: the first row whose pixel centres lie below y, or the first
// column whose centres lie right of x. The plain form of the vector code of the triangle's bounds.
inline int RowAt(float y, int limit) {
    const double clamped = std::min(std::max(double(y) + 0.5, 0.0), double(limit));
    return int(clamped); // not negative, so truncation is the floor
}
#endif

// Room for count more entries at the end, growing by doubling: growing to the exact size batch after
// batch would copy the whole list again for every batch of the frame's first draw.
template <typename List> void GrowBy(List& list, int count) {
    const std::size_t wanted = list.size() + std::size_t(count);
    if (list.capacity() < wanted) {
        list.reserve(std::max(wanted, 2 * list.capacity()));
    }
    list.resize(wanted);
}

// A triangle's doubled signed area, the rows firstRow ... endRow - 1 its pixel centres lie in, both as
// RowAt and Record work them out, and the columns firstColumn ... endColumn - 1 it may cover, from
// vertices inside the target.
struct TriangleBounds {
    double area;
    int firstRow;
    int endRow;
    int firstColumn;
    int endColumn;
};

inline TriangleBounds BoundsOf(const PlainVertex& a, const PlainVertex& b, const PlainVertex& c, double width,
                               double height) {
#if defined(__SSE2__)
    // x and y in the two lanes of one register each.
    auto corner = [](const PlainVertex& v) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.x))));
    };
    const __m128d pa = corner(a), pb = corner(b), pc = corner(c);
    const __m128d ab = _mm_sub_pd(pb, pa);
    const __m128d ac = _mm_sub_pd(pc, pa);
    // (b.x - a.x) * (c.y - a.y) and (b.y - a.y) * (c.x - a.x).
    const __m128d products = _mm_mul_pd(ab, _mm_shuffle_pd(ac, ac, 1));
    const double area = _mm_cvtsd_f64(_mm_sub_sd(products, _mm_unpackhi_pd(products, products)));
    // The lowest and highest y, plus a half, kept inside 0 ... height and truncated; the same of x, with
    // the margin.
    const __m128d low = _mm_min_pd(_mm_min_pd(pa, pb), pc);
    const __m128d high = _mm_max_pd(_mm_max_pd(pa, pb), pc);
    const __m128d ys = _mm_add_pd(_mm_unpackhi_pd(low, high), _mm_set1_pd(0.5));
    const __m128i rows = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(ys, _mm_setzero_pd()), _mm_set1_pd(height)));
    const __m128d xs = _mm_add_pd(_mm_unpacklo_pd(low, high), _mm_setr_pd(0.5 - ColumnMargin, 0.5 + ColumnMargin));
    const __m128i columns = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(xs, _mm_setzero_pd()), _mm_set1_pd(width)));
    return {area, _mm_cvtsi128_si32(rows), _mm_cvtsi128_si32(_mm_shuffle_epi32(rows, 1)), _mm_cvtsi128_si32(columns),
            _mm_cvtsi128_si32(_mm_shuffle_epi32(columns, 1))};
#else
    const double area = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
    const int rows = int(height);
    const int columns = int(width);
    return {area, RowAt(std::min(std::min(a.y, b.y), c.y), rows), RowAt(std::max(std::max(a.y, b.y), c.y), rows),
            RowAt(std::min(std::min(a.x, b.x), c.x) - ColumnMargin, columns),
            RowAt(std::max(std::max(a.x, b.x), c.x) + ColumnMargin, columns)};
#endif
}

} // namespace

namespace {

// Puts the entry into every tile of the rectangle of columns and rows (ends exclusive, inside the target),
// each by put(entry, tile).
template <typename PutInto>
inline void Bin(const Tiling& tiling, const TriangleRecord& entry, int firstColumn, int endColumn, int firstRow,
                int endRow, PutInto put) {
    const int tileColumn = tiling.ColumnOf(firstColumn);
    const int tileRow = tiling.RowOf(firstRow);
    const int lastColumn = tiling.ColumnOf(endColumn - 1);
    const int lastRow = tiling.RowOf(endRow - 1);
    // Most triangles lie in one tile.
    if (tileColumn == lastColumn && tileRow == lastRow) {
        put(entry, tileRow * tiling.columns + tileColumn);
        return;
    }
    for (int row = tileRow; row <= lastRow; ++row) {
        for (int column = tileColumn; column <= lastColumn; ++column) {
            put(entry, row * tiling.columns + column);
        }
    }
}

inline void Bin(RasterSegment& segment, const TriangleRecord& entry, int firstColumn, int endColumn, int firstRow,
                int endRow) {
    Bin(segment.tiling, entry, firstColumn, endColumn, firstRow, endRow,
        [&segment](const TriangleRecord& binned, int tile) { segment.Put(binned, tile); });
}

// Puts the triangle by put(entry, tile) into every tile of its bounds that it may have a pixel in. Where the
// bounds reach over several tiles, a tile is left out when the whole of it, widened by a pixel on every
// side, lies outside one of the triangle's edges: the corner of the tile furthest inside that edge is
// outside it too. The pixel's width is far beyond any rounding of the edges' walk, so no tile where the walk
// would draw a pixel is left out, and the pixels stay the same.
template <typename PutInto>
inline void BinTriangle(const Tiling& tiling, const TriangleRecord& entry, const TriangleBounds& bounds,
                        const PlainVertex& a, const PlainVertex& b, const PlainVertex& c, PutInto put) {
    const int tileColumn = tiling.ColumnOf(bounds.firstColumn);
    const int tileRow = tiling.RowOf(bounds.firstRow);
    const int lastColumn = tiling.ColumnOf(bounds.endColumn - 1);
    const int lastRow = tiling.RowOf(bounds.endRow - 1);
    if (tileColumn == lastColumn || tileRow == lastRow) {
        // A row or a column of tiles: the bounds are as near as the edges.
        Bin(tiling, entry, bounds.firstColumn, bounds.endColumn, bounds.firstRow, bounds.endRow, put);
        return;
    }
    // Each edge as e(x, y) = dx * x + dy * y + e0, not negative inside: the triangle is front-facing, so its
    // doubled area is positive.
    struct EdgeFunction {
        double dx, dy, e0;
    };
    auto edge = [](const PlainVertex& from, const PlainVertex& to) {
        const double dx = -(double(to.y) - from.y);
        const double dy = double(to.x) - from.x;
        return EdgeFunction{dx, dy, -(dx * from.x + dy * from.y)};
    };
    const EdgeFunction edges[3] = {edge(a, b), edge(b, c), edge(c, a)};
    const double tileWidth = double(1 << tiling.columnShift);
    const double tileHeight = double(1 << tiling.rowShift);
    for (int row = tileRow; row <= lastRow; ++row) {
        const double top = double(tiling.TopOf(row)) - 1.0;
        const double bottom = top + tileHeight + 2.0;
        for (int column = tileColumn; column <= lastColumn; ++column) {
            const double left = tiling.LeftOf(column) - 1.0;
            const double right = left + tileWidth + 2.0;
            bool outside = false;
            for (const EdgeFunction& e : edges) {
                const double x = e.dx > 0.0 ? right : left;
                const double y = e.dy > 0.0 ? bottom : top;
                outside = outside || e.dx * x + e.dy * y + e.e0 < 0.0;
            }
            if (!outside) {
                put(entry, row * tiling.columns + column);
            }
        }
    }
}

// Bins a kept triangle that lies over several tiles after the entries so far, and makes room for as many
// entries as its rectangle of tiles holds and one for each of the `after` triangles that follow it. Out of
// the loop of the others, whose values it would crowd out of the registers; it returns the entries' count.
[[gnu::noinline]] std::size_t BinSeveral(PagedList<RasterSegment::Binned>& bin, std::size_t binned,
                                         std::uint32_t* counts, const Tiling& tiling, const TriangleRecord& entry,
                                         const PlainVertex& a, const PlainVertex& b, const PlainVertex& c, double width,
                                         double height, int after) {
    // Worked out again rather than handed over, so that the loop need not keep them in memory for the few
    // triangles that come here.
    const TriangleBounds bounds = BoundsOf(a, b, c, width, height);
    const int column = tiling.ColumnOf(bounds.firstColumn);
    const int row = tiling.RowOf(bounds.firstRow);
    const int lastColumn = tiling.ColumnOf(bounds.endColumn - 1);
    const int lastRow = tiling.RowOf(bounds.endRow - 1);
    const std::size_t most = std::size_t(lastRow - row + 1) * std::size_t(lastColumn - column + 1) + std::size_t(after);
    if (binned + most > bin.size()) {
        bin.resize(binned);
        GrowBy(bin, int(most));
    }
    RasterSegment::Binned* entries = bin.data();
    BinTriangle(tiling, entry, bounds, a, b, c, [&](const TriangleRecord& binnedEntry, int tile) {
        entries[binned++] = {binnedEntry, std::uint32_t(tile)};
        ++counts[tile];
    });
    return binned;
}

// Bins count stored triangles into the segment's tiles, vertex(index) giving a stored vertex and
// recordOf(i) triangle i's entry. Most triangles lie in one tile: each is written after the entries so far
// with its tile, and kept and counted in its tile only where it is kept and lies in one tile, which costs no
// branch. One over two tiles side by side or one above the other is written twice in the loop; one over
// more goes to BinSeveral.
template <typename VertexOf, typename RecordOf>
void BinStored(RasterSegment& into, VertexOf vertex, RecordOf recordOf, const std::uint16_t (*triangles)[3], int count,
               double width, double height) {
    // A copy, which the entries' stores cannot change, so that it stays in registers.
    const Tiling tiling = into.tiling;
    const int columnShift = tiling.columnShift;
    const int rowShift = tiling.rowShift;
    PagedList<RasterSegment::Binned>& bin = into.SeveralTileEntries();
    std::uint32_t* const counts = into.TileCounts();
    std::size_t binned = bin.size();
    GrowBy(bin, count);
    RasterSegment::Binned* entries = bin.data();
    for (int i = 0; i < count; ++i) {
        const TriangleBounds bounds =
            BoundsOf(vertex(triangles[i][0]), vertex(triangles[i][1]), vertex(triangles[i][2]), width, height);
        const int left = bounds.firstColumn + tiling.offset;
        const int right = bounds.endColumn - 1 + tiling.offset;
        const int top = bounds.firstRow;
        const int bottom = bounds.endRow - 1;
        const bool keep = (bounds.area >= MinDoubledArea) & (top <= bottom) & (left <= right);
        // The first and the last column (and row) share a tile where they differ in no bit above the shift.
        const bool oneTile = (((left ^ right) >> columnShift) | ((top ^ bottom) >> rowShift)) == 0;
        // A dropped triangle's bounds may lie outside the target: it is written, but counted nowhere. The
        // tile is masked rather than chosen, so that the compiler makes no branch of it.
        const int tile = ((top >> rowShift) * tiling.columns + (left >> columnShift)) & -int(keep);
        entries[binned] = {recordOf(i), std::uint32_t(tile)};
        const std::uint32_t one = std::uint32_t(keep) & std::uint32_t(oneTile);
        counts[tile] += one;
        binned += one;
        if (keep && !oneTile) {
            // A row or a column of two tiles holds the triangle in both, the bounds being as near as its
            // edges there, where the room made for the batch has one more entry to spare.
            const int lastRow = bottom >> rowShift;
            const int last = lastRow * tiling.columns + (right >> columnShift);
            const bool two = last - tile == 1 ? (top >> rowShift) == lastRow : last - tile == tiling.columns;
            if (two && binned + std::size_t(count - i) < bin.size()) {
                entries[binned + 1] = {recordOf(i), std::uint32_t(last)};
                ++counts[tile];
                ++counts[last];
                binned += 2;
                continue;
            }
            binned = BinSeveral(bin, binned, counts, tiling, recordOf(i), vertex(triangles[i][0]),
                                vertex(triangles[i][1]), vertex(triangles[i][2]), width, height, count - i - 1);
            entries = bin.data();
        }
    }
    bin.resize(binned);
}

// The tiles count stored vertices of bytes each lie in, by the bounds BoundsOf gives a triangle of them: one
// tile, or two side by side or one above the other. None where they reach over more, or lie between two
// rows' centres, or one of the first vertex's coordinates is not a number or is infinite. A later
// coordinate that is not a number is passed over: a triangle with it has no area and is dropped. The
// vertices are looked at a chunk at a time, so that a draw over many tiles is seen to be one within its
// first chunks.
StoredTiles TilesOfVertices(const Tiling& tiling, const std::byte* stored, int bytes, int count, double width,
                            double height) {
    constexpr int Chunk = 32;
    auto tilesOf = [&](float lowX, float lowY, float highX, float highY) {
        StoredTiles tiles;
        if (!std::isfinite(lowX) || !std::isfinite(lowY) || !std::isfinite(highX) || !std::isfinite(highY)) {
            return tiles;
        }
        PlainVertex low, high, corner;
        low.x = lowX;
        low.y = lowY;
        high.x = highX;
        high.y = highY;
        corner.x = lowX;
        corner.y = highY;
        const TriangleBounds bounds = BoundsOf(low, high, corner, width, height);
        if (bounds.firstRow >= bounds.endRow || bounds.firstColumn >= bounds.endColumn) {
            return tiles;
        }
        const int column = tiling.ColumnOf(bounds.firstColumn);
        const int row = tiling.RowOf(bounds.firstRow);
        const int lastColumn = tiling.ColumnOf(bounds.endColumn - 1);
        const int lastRow = tiling.RowOf(bounds.endRow - 1);
        if (row == lastRow && lastColumn - column <= 1) {
            tiles.first = row * tiling.columns + column;
            tiles.second = lastColumn > column ? tiles.first + 1 : -1;
            tiles.boundary = tiling.LeftOf(lastColumn);
        } else if (column == lastColumn && lastRow - row == 1) {
            tiles.first = row * tiling.columns + column;
            tiles.second = tiles.first + tiling.columns;
            tiles.rows = true;
            tiles.boundary = tiling.TopOf(lastRow);
        }
        return tiles;
    };
    auto at = [stored, bytes](int i) {
        return reinterpret_cast<const PlainVertex*>(stored + std::size_t(i) * std::size_t(bytes));
    };
#if defined(__SSE2__)
    // (x, y) in the low lanes. The minimum and maximum keep their second operand's lane where either is
    // not a number, which is the bound so far.
    auto position = [&at](int i) { return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at(i)))); };
    __m128 low = position(0);
    __m128 high = low;
    auto tiles = [&] {
        alignas(16) float lows[4];
        alignas(16) float highs[4];
        _mm_store_ps(lows, low);
        _mm_store_ps(highs, high);
        return tilesOf(lows[0], lows[1], highs[0], highs[1]);
    };
    for (int from = 1; from < count; from += Chunk) {
        const int to = std::min(count, from + Chunk);
        for (int i = from; i < to; ++i) {
            const __m128 p = position(i);
            low = _mm_min_ps(p, low);
            high = _mm_max_ps(p, high);
        }
        if (to < count && tiles().first < 0) {
            return {};
        }
    }
    return tiles();
#else
    // std::min and std::max keep their first operand where the other is not a number.
    float lowX = at(0)->x, lowY = at(0)->y, highX = lowX, highY = lowY;
    for (int from = 1; from < count; from += Chunk) {
        const int to = std::min(count, from + Chunk);
        for (int i = from; i < to; ++i) {
            lowX = std::min(lowX, at(i)->x);
            lowY = std::min(lowY, at(i)->y);
            highX = std::max(highX, at(i)->x);
            highY = std::max(highY, at(i)->y);
        }
        if (to < count && tilesOf(lowX, lowY, highX, highY).first < 0) {
            return {};
        }
    }
    return tilesOf(lowX, lowY, highX, highY);
#endif
}

} // namespace

RasterRecorder::RasterRecorder(RasterState& rasterState, RasterSegment& into) : state(rasterState), segment(&into) {
    into.Start(into.tiling);
}

RasterRecorder::RasterRecorder(RasterState& rasterState, SoftwareRaster& owner) : state(rasterState), frame(&owner) {}

RasterSegment& RasterRecorder::Segment() {
    if (segment == nullptr) {
        segment = &frame->OpenSegment();
    }
    return *segment;
}

SpanFiller RasterRecorder::ChooseFiller(const RasterState& state, int row) {
    const bool base = state.stage0.levelCount >= 1 && state.stage0.levels[0].IsBound();
    const bool alpha = state.stage0.hasAlpha;
    const bool lightmap = state.stage1.IsBound();
    const bool mask = state.stage2.IsBound();

    SpanFiller filler = SpanFiller::None;
    switch (static_cast<SoftRow>(row)) {
    case SoftRow::Model:
    case SoftRow::ModelEnv:
        if (base) {
            filler = alpha ? SpanFiller::LitAlphaTest : SpanFiller::Lit;
        }
        break;
    case SoftRow::ModelVlit:
        if (base) {
            filler = alpha ? SpanFiller::VertexLitAlphaTest : SpanFiller::VertexLit;
        }
        break;
    case SoftRow::ModelLmap:
    case SoftRow::ModelEnvLmap:
        if (base && lightmap) {
            filler = alpha ? SpanFiller::LightmappedAlphaTest : SpanFiller::Lightmapped;
        }
        break;
    case SoftRow::Terrain:
        if (base) {
            filler = SpanFiller::Lit;
        }
        break;
    case SoftRow::TerrainLmap0:
        if (base && lightmap) {
            filler = SpanFiller::Textured;
        }
        break;
    case SoftRow::TerrainLmap1:
        if (base) {
            filler = SpanFiller::FrameTimesTexel;
        }
        break;
    case SoftRow::Region:
        if (base && mask) {
            filler = SpanFiller::Region;
        }
        break;
    case SoftRow::Water:
    case SoftRow::Fountain:
        if (base) {
            filler = SpanFiller::Water;
        }
        break;
    case SoftRow::Text:
        if (base) {
            filler = SpanFiller::Text;
        }
        break;
    case SoftRow::Skybox:
        if (base) {
            filler = SpanFiller::Copy;
        }
        break;
    case SoftRow::Sprite2d:
        if (base) {
            filler = SpanFiller::ScreenSprite;
        }
        break;
    case SoftRow::Sprite3d:
        if (base) {
            filler = SpanFiller::Billboard;
        }
        break;
    default:
        break;
    }
    return filler;
}

SpanFiller RasterRecorder::SelectFiller(int row) {
    state.row = row;
    const SoftRowInfo* info = GetSoftRowInfo(row);
    state.attributes = info != nullptr ? info->attributes : 0;
    state.filler = ChooseFiller(state, row);
    if (segment != nullptr) {
        segment->setupChanged = true;
    }
    return state.filler;
}

std::byte* RasterRecorder::ReserveVertices(int count, int bytes, std::uint32_t& first) {
    return Segment().vertices.Reserve(count, bytes, first);
}

void RasterRecorder::ReleaseVertices(int count, int bytes) { Segment().vertices.Release(count, bytes); }

std::uint64_t RasterRecorder::GetRecordingNumber() const { return segment != nullptr ? segment->number : 0; }

bool RasterRecorder::CanRecordTriangles() const {
    return state.filler != SpanFiller::None && state.depth != nullptr && FitsFrame();
}

void RasterRecorder::DrawTriangle(const ClipVertex* a, const ClipVertex* b, const ClipVertex* c) {
    std::uint32_t first = 0;
    RasterSegment& into = Segment();
    const int bytes = VertexBytes(state.filler);
    std::byte* kept = into.vertices.Reserve(3, bytes, first);
    std::memcpy(kept, a, std::size_t(bytes));
    std::memcpy(kept + bytes, b, std::size_t(bytes));
    std::memcpy(kept + 2 * bytes, c, std::size_t(bytes));
    const std::uint32_t units = VertexBlocks::UnitsOf(bytes);
    if (!Record(*a, *b, *c, first, first + units, first + 2 * units)) {
        into.vertices.Release(3, bytes);
    }
}

bool RasterRecorder::Record(const PlainVertex& a, const PlainVertex& b, const PlainVertex& c, std::uint32_t ia,
                            std::uint32_t ib, std::uint32_t ic) {
    if (!CanRecordTriangles()) {
        return false;
    }
    const TriangleBounds bounds = BoundsOf(a, b, c, double(state.width), double(state.height));
    // Drops back faces, slivers and anything whose position is not a number, and triangles that fall
    // between two rows' centres.
    if (!(bounds.area >= MinDoubledArea) || bounds.firstRow >= bounds.endRow ||
        bounds.firstColumn >= bounds.endColumn) {
        return false;
    }
    RasterSegment& into = Segment();
    BinTriangle(into.tiling, {{ia, ib, ic}, CurrentSetup(into)}, bounds, a, b, c,
                [&into](const TriangleRecord& binned, int tile) { into.Put(binned, tile); });
    Recorded();
    return true;
}

void RasterRecorder::DrawStoredTriangles(const std::byte* stored, int bytes, std::uint32_t first,
                                         const std::uint16_t (*triangles)[3], int count, int storedCount) {
    if (count <= 0 || !CanRecordTriangles()) {
        return;
    }
    RasterSegment& into = Segment();
    const std::uint32_t setup = CurrentSetup(into);
    const double width = double(state.width);
    const double height = double(state.height);
    const std::uint32_t units = VertexBlocks::UnitsOf(bytes);
    auto vertex = [stored, bytes](std::uint16_t index) -> const PlainVertex& {
        return *reinterpret_cast<const PlainVertex*>(stored + std::size_t(index) * std::size_t(bytes));
    };
    auto boundsOf = [&](int i) {
        return BoundsOf(vertex(triangles[i][0]), vertex(triangles[i][1]), vertex(triangles[i][2]), width, height);
    };
    auto kept = [](const TriangleBounds& bounds) {
        return (bounds.area >= MinDoubledArea) & (bounds.firstRow < bounds.endRow) &
               (bounds.firstColumn < bounds.endColumn);
    };
    auto recordOf = [&](int i) -> TriangleRecord {
        return {{first + triangles[i][0] * units, first + triangles[i][1] * units, first + triangles[i][2] * units},
                setup};
    };
    // Every triangle is written after the list's entries, with the flags flagsOf(bounds) gives it, and counted
    // only when it is kept, so that the decision costs no branch: the terrain's strips keep and drop in
    // patterns the processor does not learn. Returns where the list's entries were.
    auto keepIn = [&](PagedList<TriangleRecord>& bin, auto flagsOf) {
        const std::size_t before = bin.size();
        std::size_t binned = before;
        GrowBy(bin, count);
        TriangleRecord* entries = bin.data();
        for (int i = 0; i < count; ++i) {
            const TriangleBounds bounds = boundsOf(i);
            TriangleRecord record = recordOf(i);
            record.setup |= flagsOf(bounds);
            entries[binned] = record;
            binned += kept(bounds) ? 1 : 0;
        }
        bin.resize(binned);
        return before;
    };
    // A run's triangles hold their tiles' flags beside the set-up's index.
    const StoredTiles drawn = into.tiling.Count() > 1 && storedCount > 0 && setup <= SetupIndex
                                  ? TilesOfStored(into, stored, bytes, first, storedCount)
                                  : StoredTiles{};
    if (into.tiling.Count() == 1) {
        keepIn(into.OneTileEntries(), [](const TriangleBounds&) { return 0u; });
    } else if (drawn.first >= 0) {
        // The draw lies in one tile or two: its triangles are kept as they would be with one tile, each
        // with the tiles it reaches into, and each tile's bin names them by one entry.
        PagedList<TriangleRecord>& runs = into.Runs();
        std::size_t start = 0;
        if (drawn.second < 0) {
            start = keepIn(runs, [](const TriangleBounds&) { return RunInFirst; });
        } else if (drawn.rows) {
            // Rows (or columns) from the boundary on are the second tile's.
            start = keepIn(runs, [boundary = drawn.boundary](const TriangleBounds& bounds) {
                return (bounds.firstRow < boundary ? RunInFirst : 0u) | (bounds.endRow > boundary ? RunInSecond : 0u);
            });
        } else {
            start = keepIn(runs, [boundary = drawn.boundary](const TriangleBounds& bounds) {
                return (bounds.firstColumn < boundary ? RunInFirst : 0u) |
                       (bounds.endColumn > boundary ? RunInSecond : 0u);
            });
        }
        const std::uint32_t inRun = std::uint32_t(runs.size() - start);
        if (inRun > 0) {
            into.Put({{std::uint32_t(start), inRun, RunInFirst}, RunEntry}, drawn.first);
            if (drawn.second >= 0) {
                into.Put({{std::uint32_t(start), inRun, RunInSecond}, RunEntry}, drawn.second);
            }
        }
    } else {
        BinStored(into, vertex, recordOf, triangles, count, width, height);
    }
    Recorded();
}

StoredTiles RasterRecorder::TilesOfStored(RasterSegment& into, const std::byte* stored, int bytes, std::uint32_t first,
                                          int storedCount) {
    // The batches of one draw name the same vertices.
    if (lastStored.recording != into.number || lastStored.vertices != stored || lastStored.first != first ||
        lastStored.count != storedCount) {
        lastStored.recording = into.number;
        lastStored.vertices = stored;
        lastStored.first = first;
        lastStored.count = storedCount;
        lastStored.tiles =
            TilesOfVertices(into.tiling, stored, bytes, storedCount, double(state.width), double(state.height));
    }
    return lastStored.tiles;
}

std::uint32_t RasterRecorder::CurrentSetup(RasterSegment& into) {
    if (into.setupChanged) {
        DrawSetup setup;
        setup.filler = state.filler;
        setup.stage0 = state.stage0;
        setup.stage1 = state.stage1;
        setup.stage2 = state.stage2;
        std::vector<DrawSetup>& setups = into.setups;
        if (setups.empty() || !SameSetup(setups.back(), setup)) {
            setups.push_back(setup);
        }
        into.setupChanged = false;
    }
    return std::uint32_t(into.setups.size() - 1);
}

void RasterRecorder::DrawStoredQuad(std::uint32_t first, int bytes) {
    if (!CanRecordTriangles()) {
        return;
    }
    RasterSegment& into = Segment();
    const std::uint32_t units = VertexBlocks::UnitsOf(bytes);
    const PlainVertex& a = into.vertices.At(first);
    const PlainVertex& c = into.vertices.At(first + 2 * units);
    // Both triangles have the rectangle's doubled area; a mirrored rectangle faces away.
    const double area = (double(c.x) - a.x) * (double(c.y) - a.y);
    if (!(area >= MinDoubledArea)) {
        return;
    }
    // Laid out once here, for every tile it reaches.
    QuadLayout quad;
    if (!LayQuad(state.stage0, a, into.vertices.At(first + units), c, state.width, state.height, quad)) {
        return;
    }
    Bin(into, {{std::uint32_t(into.quads.size()), 0, 0}, QuadEntry}, quad.first, quad.last + 1, quad.firstRow,
        quad.endRow);
    into.quads.push_back(quad);
    Recorded();
}

void RasterRecorder::DrawLine(const ClipVertex* a, const ClipVertex* b) {
    if (!FitsFrame()) {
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
    RasterSegment& into = Segment();
    Bin(into, {{std::uint32_t(into.lines.size()), 0, 0}, LineEntry}, std::min(line.x0, line.x1),
        std::max(line.x0, line.x1) + 1, std::min(line.y0, line.y1), std::max(line.y0, line.y1) + 1);
    into.lines.push_back(line);
    Recorded();
}

void RasterRecorder::Recorded() {
    if (frame != nullptr) {
        frame->DrawSoFar();
    }
}
