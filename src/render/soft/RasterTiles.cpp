// Drawing one tile of the recorded work's triangles: their set-up, edge walking and span set-up for the
// pixels of the tile.
//
// Fill convention. A row r covers the pixel centres at y = r + 0.5; a triangle draws the rows whose centre
// lies below its top vertex and not below its bottom vertex (rows floor(yTop + 0.5) ... floor(yBottom + 0.5)
// - 1). Along a row it draws the pixels whose centre lies right of the left edge and not right of the
// right edge: from floor(xLeft - 0.5) + 1 to floor(xRight - 0.5). So a centre exactly on an edge belongs to
// the triangle on whose right (or bottom) side it lies, and two triangles sharing an edge neither overlap
// nor leave a gap. An edge's x on a row is worked out from its upper end point alone, with the same
// arithmetic in whichever triangle it appears, so both neighbours see the same x on every row.
//
// Everything a pixel gets is computed from the triangle and the pixel's row and column alone, never carried
// over from the row above, so a tile draws its rows of a triangle exactly as a walk of the whole triangle
// would, whichever rows the other tiles have. Along a row, a span that starts left of the tile is set up at
// its own first pixel and stepped to the tile's edge, as its filler would have stepped it over the pixels
// left of the tile.
//
// The attributes (depth, 1 / w, the perspective numerators of the texture coordinates, the colour) are
// planes over the screen: a value at the first vertex and steps along x and y. A span evaluates them at its
// first pixel; depth and colour then step linearly along the span, and the texture coordinates are divided
// by 1 / w at every 32nd pixel and stepped linearly in between.
#include "render/soft/SoftSpanFill.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

constexpr double DepthScale = 16777216.0; // 2^24
constexpr int ChunkPixels = 32;           // perspective is re-evaluated this often

#if !(defined(__SSE2__) && defined(__x86_64__))
// nearest(c x 256) >> 2, held in a signed 16-bit lane: the plain form of the vector code of LanesFromPairs.
inline std::int32_t LaneFromChannel(double channel) {
    const std::int64_t scaled = RoundNearest(std::clamp(channel, -1e6, 1e6) * 256.0) >> 2;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, -32768, 32767));
}
#endif

inline std::uint32_t Fixed(double value, double scale) {
    return static_cast<std::uint32_t>(RoundNearest(value * scale));
}

// Two doubles worked on together: the same operations, lane by lane, as on each of them alone.
#if defined(__SSE2__)
struct Pair {
    __m128d v;
    static Pair Of(double low, double high) { return {_mm_setr_pd(low, high)}; }
    static Pair Splat(double value) { return {_mm_set1_pd(value)}; }
    double Low() const { return _mm_cvtsd_f64(v); }
    double High() const { return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v)); }
};
inline Pair operator+(Pair a, Pair b) { return {_mm_add_pd(a.v, b.v)}; }
inline Pair operator-(Pair a, Pair b) { return {_mm_sub_pd(a.v, b.v)}; }
inline Pair operator*(Pair a, Pair b) { return {_mm_mul_pd(a.v, b.v)}; }
inline Pair operator/(Pair a, Pair b) { return {_mm_div_pd(a.v, b.v)}; }
#else
struct Pair {
    double low, high;
    static Pair Of(double l, double h) { return {l, h}; }
    static Pair Splat(double value) { return {value, value}; }
    double Low() const { return low; }
    double High() const { return high; }
};
inline Pair operator+(Pair a, Pair b) { return {a.low + b.low, a.high + b.high}; }
inline Pair operator-(Pair a, Pair b) { return {a.low - b.low, a.high - b.high}; }
inline Pair operator*(Pair a, Pair b) { return {a.low * b.low, a.high * b.high}; }
inline Pair operator/(Pair a, Pair b) { return {a.low / b.low, a.high / b.high}; }
#endif

// A span's first pixel, floor(left - 0.5) + 1, and its last, floor(right - 0.5), from the edges' x on its
// row, as FloorToInt works them out.
inline void SpanEnds(Pair x, int& first, int& last) {
#if defined(__SSE2__)
    const __m128d shifted = _mm_sub_pd(x.v, _mm_set1_pd(0.5));
    const __m128i truncated = _mm_cvttpd_epi32(shifted);
    // One less where the truncation went up: negative values that were not whole.
    const __m128i below = _mm_castpd_si128(_mm_cmplt_pd(shifted, _mm_cvtepi32_pd(truncated)));
    const __m128i floors = _mm_add_epi32(truncated, _mm_shuffle_epi32(below, _MM_SHUFFLE(3, 3, 2, 0)));
    first = _mm_cvtsi128_si32(floors) + 1;
    last = _mm_cvtsi128_si32(_mm_shuffle_epi32(floors, _MM_SHUFFLE(1, 1, 1, 1)));
#else
    first = FloorToInt(x.Low() - 0.5) + 1;
    last = FloorToInt(x.High() - 0.5);
#endif
}

// The lanes of one pixel from the colour planes' pairs (blue, green) and (red, alpha).
inline void LanesFromPairs(Pair blueGreen, Pair redAlpha, std::int16_t* lanes) {
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128d low = _mm_set1_pd(-1e6);
    const __m128d high = _mm_set1_pd(1e6);
    const __m128d scale = _mm_set1_pd(256.0);
    // minpd and maxpd give their second operand when either is not a number, so the channel goes second.
    const __m128d bg = _mm_mul_pd(_mm_max_pd(low, _mm_min_pd(high, blueGreen.v)), scale);
    const __m128d ra = _mm_mul_pd(_mm_max_pd(low, _mm_min_pd(high, redAlpha.v)), scale);
    const __m128i rounded = _mm_unpacklo_epi64(_mm_cvtpd_epi32(bg), _mm_cvtpd_epi32(ra));
    const __m128i packed = _mm_packs_epi32(_mm_srai_epi32(rounded, 2), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(lanes), packed);
#else
    lanes[0] = static_cast<std::int16_t>(LaneFromChannel(blueGreen.Low()));
    lanes[1] = static_cast<std::int16_t>(LaneFromChannel(blueGreen.High()));
    lanes[2] = static_cast<std::int16_t>(LaneFromChannel(redAlpha.Low()));
    lanes[3] = static_cast<std::int16_t>(LaneFromChannel(redAlpha.High()));
#endif
}

// The planes a span filler reads, two by two. Every triangle has depth and 1 / w, and the perspective
// numerators of uv0 in texels of its mip level; the colour, and the numerators of uv1 (lightmap) or uv2
// (mask), go along where the filler reads them.
enum PlanePair { DepthAndQ, Texture0, BlueGreen, RedAlpha, Texture12, PairCount };

struct Planes {
    bool colour;
    bool lightmap;
    bool mask;
};

constexpr Planes PlanesOf(SpanFiller filler) {
    return {SoftSpans::Traits(filler).colour,
            filler == SpanFiller::Lightmapped || filler == SpanFiller::LightmappedAlphaTest,
            filler == SpanFiller::Region};
}

// The vertex a filler's triangles read: whole where it has a plane of uv1 or uv2, the plain part
// otherwise, as the draw kept them (VertexBytes).
template <SpanFiller F>
using VertexOf = std::conditional_t<PlanesOf(F).lightmap || PlanesOf(F).mask, ClipVertex, PlainVertex>;

// The value of every plane at the first vertex and its steps along x and y.
struct PlaneSet {
    Pair at[PairCount];
    Pair dx[PairCount];
    Pair dy[PairCount];
};

// An edge from its upper end point down: its x on any row.
struct Edge {
    double x = 0.0;
    double y = 0.0;
    double slope = 0.0; // dx / dy

    void Set(const PlainVertex& upper, const PlainVertex& lower) {
        x = upper.x;
        y = upper.y;
        slope = (double(lower.x) - upper.x) / (double(lower.y) - upper.y);
    }
    double XAt(int row) const { return x + slope * (row + 0.5 - y); }
};

#if QM_SOFT_SSE2

// Small triangles, a few pixels each (the ground far off, fine meshes), cost more to set up than to fill.
// Theirs is set up and their spans are stepped in single precision, four planes at a time; the edges, and
// so the pixels covered, are those of the full set-up. A triangle no more than this wide and tall has
// spans no longer than one chunk.
constexpr float SmallWidth = 16.0f;
constexpr float SmallHeight = 4.0f;

inline bool IsSmall(const PlainVertex& a, const PlainVertex& b, const PlainVertex& c) {
    const float width = std::max(std::max(a.x, b.x), c.x) - std::min(std::min(a.x, b.x), c.x);
    const float height = std::max(std::max(a.y, b.y), c.y) - std::min(std::min(a.y, b.y), c.y);
    // Texture coordinates that far out would lose their fraction in single precision.
    constexpr float FarCoordinate = 4096.0f;
    return width <= SmallWidth && height <= SmallHeight && std::fabs(a.u0) < FarCoordinate &&
           std::fabs(a.v0) < FarCoordinate;
}

// The colour lanes of one pixel from (blue, green, red, alpha), as LanesFromPairs works them out.
inline void LanesFromQuad(__m128 colour, std::int16_t* lanes) {
    const __m128 clamped = _mm_max_ps(_mm_set1_ps(-1e6f), _mm_min_ps(_mm_set1_ps(1e6f), colour));
    const __m128i rounded = _mm_cvtps_epi32(_mm_mul_ps(clamped, _mm_set1_ps(256.0f)));
    const __m128i packed = _mm_packs_epi32(_mm_srai_epi32(rounded, 2), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(lanes), packed);
}

#endif

// The rows firstRow ... endRow - 1 of the tile between the two edges, as spans: span(first, last, row, from,
// to) for the span of pixels first ... last of the row, inside the target, of which the tile has from ...
// to, from the top row down.
template <typename Span>
[[gnu::always_inline]] inline void WalkRows(const TileTarget& target, const Edge& left, const Edge& right, int firstRow,
                                            int endRow, Span& span) {
    firstRow = std::max({firstRow, target.top, 0});
    endRow = std::min(endRow, target.bottom);
    // Both edges' x on the row at once, each lane worked out as Edge::XAt works it out alone, and the
    // span's first and last pixel from them.
    const Pair edgeX = Pair::Of(left.x, right.x);
    const Pair edgeY = Pair::Of(left.y, right.y);
    const Pair slopes = Pair::Of(left.slope, right.slope);
    // The spans' ends of a run of rows are worked out before any of them is drawn: a row's ends wait
    // neither for the row above nor for its drawing, so the rows go through one after another, and those
    // that miss the tile's columns (a triangle reaching into the tile at its side) cost next to nothing.
    constexpr int Run = 64;
    struct RowSpan {
        int row, first, last;
    };
    RowSpan spans[Run];
    for (int start = firstRow; start < endRow; start += Run) {
        const int stop = std::min(endRow, start + Run);
        int count = 0;
        for (int row = start; row < stop; ++row) {
            const Pair x = edgeX + slopes * (Pair::Splat(row + 0.5) - edgeY);
            int first = 0;
            int last = 0;
            SpanEnds(x, first, last);
            first = std::max(first, 0);
            last = std::min(last, target.width - 1);
            spans[count] = {row, first, last};
            count += std::max(first, target.left) <= std::min(last, target.right - 1) ? 1 : 0;
        }
        for (int i = 0; i < count; ++i) {
            const RowSpan& s = spans[i];
            span(s.first, s.last, s.row, std::max(s.first, target.left), std::min(s.last, target.right - 1));
        }
    }
}

// The triangle's spans in the tile, from its top vertex down.
template <typename Span>
[[gnu::always_inline]] inline void WalkEdges(const TileTarget& target, const PlainVertex& a, const PlainVertex& b,
                                             const PlainVertex& c, Span& span) {
    // Rotate, keeping the cyclic order, so that the top vertex comes first.
    const PlainVertex* ring[3] = {&a, &b, &c};
    int top = 0;
    if (b.y < ring[top]->y) {
        top = 1;
    }
    if (c.y < ring[top]->y) {
        top = 2;
    }
    const PlainVertex& vt = *ring[top];
    const PlainVertex& vr = *ring[(top + 1) % 3];
    const PlainVertex& vl = *ring[(top + 2) % 3];
    const int rt = FloorToInt(double(vt.y) + 0.5);
    const int rr = FloorToInt(double(vr.y) + 0.5);
    const int rl = FloorToInt(double(vl.y) + 0.5);

    Edge left;
    Edge right;
    if (vr.y > vl.y) {
        // The right side is one edge, the left side bends at L.
        if (rt == rr) {
            return;
        }
        right.Set(vt, vr);
        if (rt < rl) {
            left.Set(vt, vl);
            WalkRows(target, left, right, rt, rl, span);
        }
        if (rl < rr) {
            left.Set(vl, vr);
            WalkRows(target, left, right, rl, rr, span);
        }
    } else {
        // The left side is one edge, the right side bends at R.
        if (rt == rl) {
            return;
        }
        left.Set(vt, vl);
        if (rt < rr) {
            right.Set(vt, vr);
            WalkRows(target, left, right, rt, rr, span);
        }
        if (rr < rl) {
            right.Set(vr, vl);
            WalkRows(target, left, right, rr, rl, span);
        }
    }
}

// One triangle drawn into one tile with the filler F, set up in double precision.
template <SpanFiller F> class FullTriangle {
public:
    using Vertex = VertexOf<F>;
    FullTriangle(const TileTarget& tileTarget, const DrawSetup& drawSetup) : target(tileTarget), setup(drawSetup) {}

    void Draw(const Vertex& a, const Vertex& b, const Vertex& c);

private:
    static constexpr Planes P = PlanesOf(F);

    bool ChooseMipLevel(const PlainVertex& a, const PlainVertex& b, const PlainVertex& c);
    // The depth and 1 / w plane alone, and then the others.
    void SetUpDepth(const PlainVertex& a, const PlainVertex& b, const PlainVertex& c);
    void SetUpPlanes(const Vertex& a, const Vertex& b, const Vertex& c);
    // The depth of the pixel at column x of the row, as the span starting at first steps to it.
    std::uint32_t DepthOnSpan(int first, int row, int x) const;
    // Pixels from ... to of the span first ... last of the row, inside the target.
    void DrawSpan(int first, int last, int row, int from, int to);

    const TileTarget& target;
    const DrawSetup& setup;
    FillerSamplers samplers;
    PlaneSet planes;
    double originX = 0.0;
    double originY = 0.0;
    std::uint32_t depthStep = 0;
    std::int16_t laneSteps[4] = {};
    // 1 / w is the same at every pixel: the texture coordinates are linear and share one divisor.
    bool linear = false;
    double constantW = 0.0;
};

#if QM_SOFT_SSE2
// A small triangle drawn into one tile with the filler F, set up in single precision. The whole of its
// drawing is one function, so that its planes stay in registers from the set-up to the last span.
template <SpanFiller F> class SmallTriangle {
public:
    using Vertex = VertexOf<F>;
    SmallTriangle(const TileTarget& tileTarget, const DrawSetup& drawSetup) : target(tileTarget), setup(drawSetup) {}

    [[gnu::always_inline]] inline void Draw(const Vertex& a, const Vertex& b, const Vertex& c);

private:
    static constexpr Planes P = PlanesOf(F);

    // The plane of (depth, 1 / w, u0, v0) with uv0 in repeats of the texture, and the depth's step; then the
    // level and the other planes; ScaleTexels then brings uv0 to texels of the level.
    [[gnu::always_inline]] inline void SetUpDepth(const PlainVertex& a, const PlainVertex& b, const PlainVertex& c);
    [[gnu::always_inline]] inline void SetUpPlanes(const Vertex& a, const Vertex& b, const Vertex& c);
    // Plane i from its values at the three vertices.
    [[gnu::always_inline]] inline void Plane(int i, __m128 va, __m128 vb, __m128 vc);
    [[gnu::always_inline]] inline void ScaleTexels();
    // Whether a pixel from ... to of the span first ... last of the row lies in front of the depths held.
    [[gnu::always_inline]] inline bool InFront(int first, int row, int from, int to) const;
    [[gnu::always_inline]] inline void DrawSpan(int first, int last, int row, int from, int to);

    const TileTarget& target;
    const DrawSetup& setup;
    FillerSamplers samplers;
    std::uint32_t depthStep;
    std::int16_t laneSteps[4];
    // The planes four to a register: (depth, 1 / w, u0, v0), the colour as (blue, green, red, alpha) and
    // (u, v) of the lightmap or the mask.
    __m128 at[3];
    __m128 dx[3];
    __m128 dy[3];
    float originX;
    float originY;
    // (z, w, u0, v0) of the vertices as they stand, and the edges from the first vertex and the doubled area
    // on the screen, with its reciprocal.
    __m128 raw[3];
    float ex1, ey1, ex2, ey2;
    float area;
    float inverse;
    // Where 1 / w is the same at every vertex, its reciprocal in every lane, worked out once: each span
    // would divide by the very same value.
    bool linear;
    __m128 constantW;
};
#endif

// The base texture's level for a triangle: the ratio of its area in texels of the top level to its area in
// pixels, divided by 4 for every level down while it is at least 3. s and t are the doubled areas on the
// screen and in texels.
SamplerLevel LevelOfAreas(const BaseSampler& stage, double s, double t) {
    const int last = stage.levelCount - 1;
    int level = last;
    if (std::fabs(s) >= 1e-6) {
        // The ratio of texel area to pixel area in whole texels, r, is divided by 4 for every level down while
        // it is at least 3: the level is the number of k with r >= 3 * 4^k, that is 0 below 3 and otherwise
        // one more than the highest k with 4^k <= r / 3 (whole), which the highest set bit of r / 3 gives.
        const double ratio = std::fabs(t / s);
        const std::uint64_t r = ratio < 1e18 ? std::uint64_t(static_cast<std::int64_t>(ratio)) : std::uint64_t{1} << 60;
        level = r < 3 ? 0 : std::min(last, (int(std::bit_width(r / 3)) - 1) / 2 + 1);
    }
    return stage.levels[std::max(level, 0)];
}

#if QM_SOFT_SSE2
// The index of LevelOfAreas' level for a small triangle, from its doubled areas worked out in single
// precision: s on the screen and t in texels of the top level. The ratio |t / s| reaches a whole bound N (3,
// 12, 48 ...) exactly where |t| >= N |s|: for single-precision areas the double-precision quotient cannot
// round up to N from below. So the level is the number of bounds |t| reaches, which the exponents of |t|
// and 3 |s| tell to within one and a comparison settles, without a division.
inline int SmallLevel(int levelCount, float s, float t) {
    const int last = levelCount - 1;
    if (!(std::fabs(double(s)) >= 1e-6)) {
        return std::max(last, 0);
    }
    const double p = std::fabs(double(t));
    const double m = 3.0 * std::fabs(double(s)); // exact
    // Whether p reaches m 4^k, the power of four built from its exponent; p not a number reaches every
    // bound, as the quotient would.
    auto reached = [&](int k) { return !(p < m * std::bit_cast<double>(std::uint64_t(1023 + 2 * k) << 52)); };
    // floor(log2(p / m)) or one more, from the difference of the exponents, halved for log4: the level or
    // one more, which is one less where it did not reach its last bound.
    auto exponent = [](double value) { return int(std::bit_cast<std::uint64_t>(value) >> 52); };
    const int log2 = exponent(p) - exponent(m);
    const int level = std::clamp((log2 >> 1) + 1, 0, std::max(last, 0));
    return level > 0 && !reached(level - 1) ? level - 1 : level;
}
#endif

template <SpanFiller F>
bool FullTriangle<F>::ChooseMipLevel(const PlainVertex& a, const PlainVertex& b, const PlainVertex& c) {
    samplers.base = ChooseLevel(setup.stage0, a, b, c);
    return samplers.base.IsBound();
}

// The doubled area of the triangle and its edges from the first vertex, which every plane divides by.
struct PlaneBasis {
    Pair area, x1, y1, x2, y2;

    PlaneBasis(const PlainVertex& a, const PlainVertex& b, const PlainVertex& c) {
        const double ex1 = double(b.x) - a.x;
        const double ey1 = double(b.y) - a.y;
        const double ex2 = double(c.x) - a.x;
        const double ey2 = double(c.y) - a.y;
        area = Pair::Splat(ex1 * ey2 - ex2 * ey1);
        x1 = Pair::Splat(ex1);
        y1 = Pair::Splat(ey1);
        x2 = Pair::Splat(ex2);
        y2 = Pair::Splat(ey2);
    }
    void Plane(PlaneSet& planes, int i, Pair va, Pair vb, Pair vc) const {
        const Pair d1 = vb - va;
        const Pair d2 = vc - va;
        planes.at[i] = va;
        planes.dx[i] = (y2 * d1 - y1 * d2) / area;
        planes.dy[i] = (x1 * d2 - x2 * d1) / area;
    }
};

template <SpanFiller F>
void FullTriangle<F>::SetUpDepth(const PlainVertex& a, const PlainVertex& b, const PlainVertex& c) {
    originX = a.x;
    originY = a.y;
    PlaneBasis(a, b, c).Plane(planes, DepthAndQ, Pair::Of(a.z, a.w), Pair::Of(b.z, b.w), Pair::Of(c.z, c.w));
    depthStep = Fixed(planes.dx[DepthAndQ].Low(), DepthScale);
    linear = planes.dx[DepthAndQ].High() == 0.0 && planes.dy[DepthAndQ].High() == 0.0;
    constantW = linear ? 1.0 / planes.at[DepthAndQ].High() : 0.0;
}

template <SpanFiller F> std::uint32_t FullTriangle<F>::DepthOnSpan(int first, int row, int x) const {
    const Pair ox = Pair::Splat(first + 0.5 - originX);
    const Pair oy = Pair::Splat(row + 0.5 - originY);
    const Pair depthAndQ = planes.at[DepthAndQ] + planes.dx[DepthAndQ] * ox + planes.dy[DepthAndQ] * oy;
    return Fixed(depthAndQ.Low(), DepthScale) + std::uint32_t(x - first) * depthStep;
}

template <SpanFiller F> void FullTriangle<F>::SetUpPlanes(const Vertex& a, const Vertex& b, const Vertex& c) {
    // uv0 becomes perspective numerators in texels of the chosen level; w already holds 1 / w. The depth
    // plane is there already.
    const Pair texels = Pair::Of(samplers.base.width, samplers.base.height);
    Pair va[PairCount], vb[PairCount], vc[PairCount];
    auto gather = [&](Pair* v, const Vertex& p) {
        v[Texture0] = Pair::Of(p.u0, p.v0) * (Pair::Splat(p.w) * texels);
        if constexpr (P.colour) {
            v[BlueGreen] = Pair::Of(p.c2, p.c1);
            v[RedAlpha] = Pair::Of(p.c0, p.c3);
        }
        if constexpr (P.lightmap) {
            v[Texture12] = Pair::Of(p.u1, p.v1);
        } else if constexpr (P.mask) {
            v[Texture12] = Pair::Of(p.u2, p.v2);
        }
    };
    gather(va, a);
    gather(vb, b);
    gather(vc, c);

    const PlaneBasis basis(a, b, c);
    auto plane = [&](int i) { basis.Plane(planes, i, va[i], vb[i], vc[i]); };
    plane(Texture0);
    if constexpr (P.colour) {
        plane(BlueGreen);
        plane(RedAlpha);
        // A step lives in a 16-bit lane like the colour it is added to; a steeper one saturates.
        LanesFromPairs(planes.dx[BlueGreen], planes.dx[RedAlpha], laneSteps);
    }
    if constexpr (P.lightmap || P.mask) {
        plane(Texture12);
    }
}

template <SpanFiller F> void FullTriangle<F>::Draw(const Vertex& a, const Vertex& b, const Vertex& c) {
    if constexpr (P.lightmap) {
        samplers.lightmap = setup.stage1;
    }
    if constexpr (P.mask) {
        samplers.mask = setup.stage2;
    }
    // A tile holds every triangle whose bounds reach into it, and many of those have no pixel there: the
    // set-up waits for the first span. Where the filler tests depth, a span of which every pixel is hidden
    // draws nothing, and the rest of the set-up waits for the first span with a pixel in front.
    enum class SetUp { NotYet, Depth, Done, NoLevel } setUp = SetUp::NotYet;
    auto span = [&](int first, int last, int row, int from, int to) {
        if constexpr (SoftSpans::Traits(F).depthTest) {
            if (setUp == SetUp::NotYet) {
                SetUpDepth(a, b, c);
                setUp = SetUp::Depth;
            }
            if (setUp == SetUp::NoLevel ||
                !SoftSpans::AnyNearer(target.DepthAt(from, row), DepthOnSpan(first, row, from), depthStep,
                                      to - from + 1)) {
                return;
            }
        }
        if (setUp == SetUp::NotYet || setUp == SetUp::Depth) {
            if (setUp == SetUp::NotYet) {
                SetUpDepth(a, b, c);
            }
            setUp = ChooseMipLevel(a, b, c) ? SetUp::Done : SetUp::NoLevel;
            if (setUp == SetUp::Done) {
                SetUpPlanes(a, b, c);
            }
        }
        if (setUp == SetUp::Done) {
            DrawSpan(first, last, row, from, to);
        }
    };
    WalkEdges(target, a, b, c, span);
}

#if QM_SOFT_SSE2
template <SpanFiller F> void SmallTriangle<F>::Draw(const Vertex& a, const Vertex& b, const Vertex& c) {
    if constexpr (P.lightmap) {
        samplers.lightmap = setup.stage1;
    }
    if constexpr (P.mask) {
        samplers.mask = setup.stage2;
    }
    // Most small triangles in a tile draw nothing there: they cover no pixel's centre, or every pixel they
    // cover is hidden. Their spans are known first, then the depth plane tells whether any of them shows;
    // the level and the other planes are worked out only for a triangle that does.
    struct Span {
        int first, last, row, from, to;
    };
    // A small triangle has at most SmallHeight + 1 rows.
    Span spans[8];
    int count = 0;
    auto keep = [&spans, &count ](int first, int last, int row, int from, int to) __attribute__((always_inline)) {
        if (count < int(std::size(spans))) {
            spans[count++] = {first, last, row, from, to};
        }
    };
    WalkEdges(target, a, b, c, keep);
    if (count == 0) {
        return;
    }
    SetUpDepth(a, b, c);
    int shown = 0;
    if constexpr (SoftSpans::Traits(F).depthTest) {
        while (shown < count && !InFront(spans[shown].first, spans[shown].row, spans[shown].from, spans[shown].to)) {
            ++shown;
        }
        if (shown == count) {
            return;
        }
    }
    SetUpPlanes(a, b, c);
    if (!samplers.base.IsBound()) {
        return;
    }
    ScaleTexels();
    for (int i = shown; i < count; ++i) {
        DrawSpan(spans[i].first, spans[i].last, spans[i].row, spans[i].from, spans[i].to);
    }
}
#endif

// The span's addresses, depth and colour k pixels on, as the filler's steps leave them after k pixels:
// depth adds its step modulo 2^32, and a colour lane, whose step keeps one sign, stops at the bound it
// saturates at.
inline void SkipLinear(SpanState& span, int k) {
    span.colour += k;
    span.depth += k;
    span.z += std::uint32_t(k) * span.dz;
    for (int i = 0; i < 4; ++i) {
        span.lanes[i] = static_cast<std::int16_t>(std::clamp(span.lanes[i] + k * span.laneSteps[i], -32768, 32767));
    }
}

// The texture coordinates k pixels on inside a chunk, each adding its step modulo 2^32.
inline void SkipTexture(SpanState& span, int k) {
    const std::uint32_t steps = std::uint32_t(k);
    span.u0 += steps * span.du0;
    span.v0 += steps * span.dv0;
    span.u1 += steps * span.du1;
    span.v1 += steps * span.dv1;
    span.u2 += steps * span.du2;
    span.v2 += steps * span.dv2;
}

// Both lanes to fixed point, each rounded to the nearest integer and kept modulo 2^32.
inline void FixedPair(Pair value, std::uint32_t& low, std::uint32_t& high) {
    low = static_cast<std::uint32_t>(RoundNearest(value.Low()));
    high = static_cast<std::uint32_t>(RoundNearest(value.High()));
}

template <SpanFiller F> void FullTriangle<F>::DrawSpan(int first, int last, int row, int from, int to) {
    // The planes at the centre of the span's first pixel.
    const Pair ox = Pair::Splat(first + 0.5 - originX);
    const Pair oy = Pair::Splat(row + 0.5 - originY);
    const PlaneSet& p = planes;
    auto at = [&](int i) { return p.at[i] + p.dx[i] * ox + p.dy[i] * oy; };

    SpanState span;
    span.colour = target.ColourAt(first, row);
    span.depth = target.DepthAt(first, row);
    const Pair depthAndQ = at(DepthAndQ);
    span.z = Fixed(depthAndQ.Low(), DepthScale);
    span.dz = depthStep;
    if constexpr (P.colour) {
        LanesFromPairs(at(BlueGreen), at(RedAlpha), span.lanes);
        for (int i = 0; i < 4; ++i) {
            span.laneSteps[i] = laneSteps[i];
        }
    }

    // Perspective-correct coordinates are exact at every chunk boundary and linear in between. Where 1 / w
    // is the same all over the triangle every chunk has the same divisor, worked out once.
    const double q0 = depthAndQ.High();
    const double dq = p.dx[DepthAndQ].High();
    const Pair n0 = at(Texture0);
    const Pair dn = p.dx[Texture0];
    Pair m0, dm;
    if constexpr (P.lightmap || P.mask) {
        m0 = at(Texture12);
        dm = p.dx[Texture12];
    }
    const int total = last - first + 1;
    // The span's pixels left of the tile are stepped over; the chunks stay where they lie on the span.
    const int skip = from - first;
    const int count = to - first + 1;
    if (skip != 0) {
        SkipLinear(span, skip);
    }
    int done = skip - skip % ChunkPixels;
    int n = std::min(ChunkPixels, total - done);
    Pair start, start2;
    double wEnd = 0.0;
    if (done == 0) {
        // 1 / w at the first pixel and at the pixel after the first chunk, in one division.
        const Pair w = linear ? Pair::Splat(constantW) : Pair::Splat(1.0) / Pair::Of(q0, q0 + n * dq);
        start = Pair::Splat(w.Low()) * n0;
        if constexpr (P.lightmap || P.mask) {
            start2 = Pair::Splat(w.Low()) * m0;
        }
        wEnd = w.High();
    } else {
        // The first chunk in the tile starts where the chunk before it would have ended.
        const Pair w =
            linear ? Pair::Splat(constantW) : Pair::Splat(1.0) / Pair::Of(q0 + done * dq, q0 + (done + n) * dq);
        start = Pair::Splat(w.Low()) * (n0 + Pair::Splat(double(done)) * dn);
        if constexpr (P.lightmap || P.mask) {
            start2 = Pair::Splat(w.Low()) * (m0 + Pair::Splat(double(done)) * dm);
        }
        wEnd = w.High();
    }
    const Pair texelScale = Pair::Splat(TexelScale);
    for (;;) {
        const int next = done + n;
        // The steps divide by the chunk's pixel count. A whole chunk's is a power of two, which divides
        // exactly as its reciprocal multiplies (both round the same quotient), without the division's wait;
        // only a span's shorter last chunk divides.
        static_assert((ChunkPixels & (ChunkPixels - 1)) == 0);
        auto perPixel = [n](Pair difference) {
            return n == ChunkPixels ? difference * Pair::Splat(1.0 / ChunkPixels) : difference / Pair::Splat(double(n));
        };
        const Pair end = Pair::Splat(wEnd) * (n0 + Pair::Splat(double(next)) * dn);
        FixedPair(start * texelScale, span.u0, span.v0);
        FixedPair(perPixel((end - start) * texelScale), span.du0, span.dv0);
        start = end;
        if constexpr (P.lightmap || P.mask) {
            const Pair end2 = Pair::Splat(wEnd) * (m0 + Pair::Splat(double(next)) * dm);
            std::uint32_t u = 0, v = 0, du = 0, dv = 0;
            FixedPair(start2 * texelScale, u, v);
            FixedPair(perPixel((end2 - start2) * texelScale), du, dv);
            start2 = end2;
            if constexpr (P.lightmap) {
                span.u1 = u;
                span.v1 = v;
                span.du1 = du;
                span.dv1 = dv;
            } else {
                span.u2 = u;
                span.v2 = v;
                span.du2 = du;
                span.dv2 = dv;
            }
        }
        const int begin = std::max(done, skip);
        if (begin != done) {
            SkipTexture(span, begin - done);
        }
        const int stop = std::min(next, count);
        const bool lastChunk = stop >= count;
        // The next chunk's 1 / w is divided out before this chunk's pixels are filled, which the division
        // then does not hold up.
        if (!lastChunk) {
            done = next;
            n = std::min(ChunkPixels, total - done);
            wEnd = linear ? constantW : 1.0 / (q0 + (done + n) * dq);
        }
        SoftSpans::Fill<F, SoftSpans::FastMath>(span, stop - begin, samplers);
        if (lastChunk) {
            break;
        }
    }
}

#if QM_SOFT_SSE2

template <SpanFiller F>
void SmallTriangle<F>::SetUpDepth(const PlainVertex& a, const PlainVertex& b, const PlainVertex& c) {
    // Whole repeats of the texture at the first vertex come off every vertex's uv0: the texels sampled are
    // the same, and the numbers stay small.
    const float repeatsU = float(FloorToInt(a.u0));
    const float repeatsV = float(FloorToInt(a.v0));
    // (z, w, u0, v0), (u1, v1, u2, v2) and (red, green, blue, alpha) lie side by side in a vertex. The first
    // becomes (z, 1 / w, (u0 - repeats) / w, (v0 - repeats) / w): lanes 0 and 1 subtract 0 and multiply by
    // 1, which leaves them as they are. The texture coordinates are brought to texels of the level by
    // ScaleTexels, once the level is known.
    const __m128 repeats = _mm_setr_ps(0.0f, 0.0f, repeatsU, repeatsV);
    const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0));
    const __m128 one = _mm_setr_ps(1.0f, 1.0f, 0.0f, 0.0f);
    auto gather = [&](const PlainVertex& p, __m128& as) {
        const __m128 scale = _mm_or_ps(_mm_and_ps(keep, one), _mm_andnot_ps(keep, _mm_set1_ps(p.w)));
        as = _mm_loadu_ps(&p.z);
        return _mm_mul_ps(_mm_sub_ps(as, repeats), scale);
    };
    const __m128 va = gather(a, raw[0]);
    const __m128 vb = gather(b, raw[1]);
    const __m128 vc = gather(c, raw[2]);
    ex1 = b.x - a.x;
    ey1 = b.y - a.y;
    ex2 = c.x - a.x;
    ey2 = c.y - a.y;
    area = ex1 * ey2 - ex2 * ey1;
    inverse = 1.0f / area;
    originX = a.x;
    originY = a.y;
    Plane(0, va, vb, vc);
    depthStep = static_cast<std::uint32_t>(_mm_cvtss_si64(_mm_mul_ss(dx[0], _mm_set_ss(16777216.0f))));
}

template <SpanFiller F> void SmallTriangle<F>::Plane(int i, __m128 va, __m128 vb, __m128 vc) {
    const __m128 inverseArea = _mm_set1_ps(inverse);
    const __m128 x1 = _mm_set1_ps(ex1), y1 = _mm_set1_ps(ey1), x2 = _mm_set1_ps(ex2), y2 = _mm_set1_ps(ey2);
    const __m128 d1 = _mm_sub_ps(vb, va);
    const __m128 d2 = _mm_sub_ps(vc, va);
    at[i] = va;
    dx[i] = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(y2, d1), _mm_mul_ps(y1, d2)), inverseArea);
    dy[i] = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(x1, d2), _mm_mul_ps(x2, d1)), inverseArea);
}

template <SpanFiller F> void SmallTriangle<F>::SetUpPlanes(const Vertex& a, const Vertex& b, const Vertex& c) {
    // The doubled area in texels of the top level, (u1 v2 - v1 u2) w h: a level's sides are powers of two,
    // so scaling after the products rounds as scaling the differences before them would.
    const __m128 r1 = _mm_sub_ps(raw[1], raw[0]);
    const __m128 r2 = _mm_sub_ps(raw[2], raw[0]);
    const __m128 products = _mm_mul_ps(r1, _mm_shuffle_ps(r2, r2, _MM_SHUFFLE(2, 3, 0, 1)));
    const float texelArea = (_mm_cvtss_f32(_mm_movehl_ps(products, products)) -
                             _mm_cvtss_f32(_mm_shuffle_ps(products, products, _MM_SHUFFLE(3, 3, 3, 3)))) *
                            (setup.stage0.levels[0].width * setup.stage0.levels[0].height);
    samplers.base = setup.stage0.levels[SmallLevel(setup.stage0.levelCount, area, texelArea)];
    linear = a.w == b.w && a.w == c.w;
    if (linear) {
        constantW = _mm_div_ps(_mm_set1_ps(1.0f), _mm_set1_ps(a.w));
    }
    if constexpr (P.colour) {
        auto colour = [](const PlainVertex& p) {
            return _mm_shuffle_ps(_mm_loadu_ps(&p.c0), _mm_loadu_ps(&p.c0), _MM_SHUFFLE(3, 0, 1, 2));
        };
        Plane(1, colour(a), colour(b), colour(c));
        LanesFromQuad(dx[1], laneSteps);
    }
    if constexpr (P.lightmap) {
        Plane(2, _mm_loadu_ps(&a.u1), _mm_loadu_ps(&b.u1), _mm_loadu_ps(&c.u1));
    } else if constexpr (P.mask) {
        auto mask = [](const Vertex& p) {
            const __m128 both = _mm_loadu_ps(&p.u1);
            return _mm_movehl_ps(both, both);
        };
        Plane(2, mask(a), mask(b), mask(c));
    }
}

template <SpanFiller F> bool SmallTriangle<F>::InFront(int first, int row, int from, int to) const {
    const __m128 ox = _mm_set1_ps(float(first) + 0.5f - originX);
    const __m128 oy = _mm_set1_ps(float(row) + 0.5f - originY);
    const __m128 start = _mm_add_ps(_mm_add_ps(at[0], _mm_mul_ps(dx[0], ox)), _mm_mul_ps(dy[0], oy));
    const auto z = static_cast<std::uint32_t>(_mm_cvtss_si64(_mm_mul_ss(start, _mm_set_ss(16777216.0f))));
    return SoftSpans::AnyNearer(target.DepthAt(from, row), z + std::uint32_t(from - first) * depthStep, depthStep,
                                to - from + 1);
}

template <SpanFiller F> void SmallTriangle<F>::ScaleTexels() {
    // A level's sides are powers of two, so scaling the planes is exact: they are those of vertices scaled
    // alike.
    const __m128 texels = _mm_setr_ps(1.0f, 1.0f, samplers.base.width, samplers.base.height);
    at[0] = _mm_mul_ps(at[0], texels);
    dx[0] = _mm_mul_ps(dx[0], texels);
    dy[0] = _mm_mul_ps(dy[0], texels);
}

template <SpanFiller F> void SmallTriangle<F>::DrawSpan(int first, int last, int row, int from, int to) {
    const int n = last - first + 1;
    const __m128 ox = _mm_set1_ps(float(first) + 0.5f - originX);
    const __m128 oy = _mm_set1_ps(float(row) + 0.5f - originY);
    auto value = [&](int i) { return _mm_add_ps(_mm_add_ps(at[i], _mm_mul_ps(dx[i], ox)), _mm_mul_ps(dy[i], oy)); };

    SpanState span;
    span.colour = target.ColourAt(first, row);
    span.depth = target.DepthAt(first, row);
    const __m128 start = value(0);
    span.z = static_cast<std::uint32_t>(_mm_cvtss_si64(_mm_mul_ss(start, _mm_set_ss(16777216.0f))));
    span.dz = depthStep;
    if constexpr (SoftSpans::Traits(F).depthTest) {
        // A span of which every pixel is hidden draws nothing: its texture coordinates are not worked out.
        if (!SoftSpans::AnyNearer(target.DepthAt(from, row), span.z + std::uint32_t(from - first) * depthStep,
                                  depthStep, to - from + 1)) {
            return;
        }
    }
    if constexpr (P.colour) {
        LanesFromQuad(value(1), span.lanes);
        for (int i = 0; i < 4; ++i) {
            span.laneSteps[i] = laneSteps[i];
        }
    }
    const __m128 texelScale = _mm_set1_ps(4096.0f);
    if (n == 1) {
        // One pixel (most of the far ground): its coordinates at its centre, and no steps.
        const __m128 w = linear ? constantW : _mm_div_ps(_mm_set1_ps(1.0f), _mm_shuffle_ps(start, start, 0x55));
        auto coordinates = [&](__m128 planes, std::uint32_t& u, std::uint32_t& v) {
            const __m128 uv = _mm_mul_ps(_mm_movehl_ps(planes, planes), w);
            const __m128i fixed = _mm_cvtps_epi32(_mm_mul_ps(uv, texelScale));
            u = std::uint32_t(_mm_cvtsi128_si32(fixed));
            v = std::uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(fixed, 0x55)));
        };
        coordinates(start, span.u0, span.v0);
        if constexpr (P.lightmap) {
            coordinates(_mm_movelh_ps(start, value(2)), span.u1, span.v1);
        } else if constexpr (P.mask) {
            coordinates(_mm_movelh_ps(start, value(2)), span.u2, span.v2);
        }
        SoftSpans::Fill<F, SoftSpans::FastMath>(span, 1, samplers);
        return;
    }
    // The span is one chunk: the texture coordinates are exact at its first pixel and at the pixel after
    // its last, and linear in between.
    const __m128 count = _mm_set1_ps(float(n));
    const __m128 end = _mm_add_ps(start, _mm_mul_ps(dx[0], count));
    // (1 / q at the start, 1 / q at the end) in the lanes of u and v, in one division.
    const __m128 w =
        linear ? constantW : _mm_div_ps(_mm_set1_ps(1.0f), _mm_shuffle_ps(start, end, _MM_SHUFFLE(1, 1, 1, 1)));
    // The steps divide by the pixel count. A power of two divides exactly as its reciprocal multiplies
    // (both round the same quotient), and most spans here are one or two pixels long.
    const bool powerOfTwo = (n & (n - 1)) == 0;
    const __m128 reciprocal =
        _mm_castsi128_ps(_mm_set1_epi32(powerOfTwo ? (127 - __builtin_ctz(unsigned(n))) << 23 : 0));
    // (u, v) at the start in the low lanes, at the end in the high lanes, in texels with 12 fraction bits.
    auto coordinates = [&](__m128 atStart, __m128 atEnd) {
        const __m128 uv = _mm_mul_ps(_mm_shuffle_ps(atStart, atEnd, _MM_SHUFFLE(3, 2, 3, 2)), w);
        const __m128 difference = _mm_mul_ps(_mm_sub_ps(_mm_movehl_ps(uv, uv), uv), texelScale);
        const __m128 steps = powerOfTwo ? _mm_mul_ps(difference, reciprocal) : _mm_div_ps(difference, count);
        alignas(16) std::int32_t values[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(values),
                        _mm_unpacklo_epi64(_mm_cvtps_epi32(_mm_mul_ps(uv, texelScale)), _mm_cvtps_epi32(steps)));
        return std::array<std::uint32_t, 4>{std::uint32_t(values[0]), std::uint32_t(values[1]),
                                            std::uint32_t(values[2]), std::uint32_t(values[3])};
    };
    const std::array<std::uint32_t, 4> uv0 = coordinates(start, end);
    span.u0 = uv0[0];
    span.v0 = uv0[1];
    span.du0 = uv0[2];
    span.dv0 = uv0[3];
    if constexpr (P.lightmap || P.mask) {
        // uv1 and uv2 sit in the low lanes of their plane; move them up to where u0 and v0 are.
        const __m128 atStart = _mm_movelh_ps(start, value(2));
        const __m128 atEnd = _mm_movelh_ps(end, _mm_add_ps(value(2), _mm_mul_ps(dx[2], count)));
        const std::array<std::uint32_t, 4> uv = coordinates(atStart, atEnd);
        if constexpr (P.lightmap) {
            span.u1 = uv[0];
            span.v1 = uv[1];
            span.du1 = uv[2];
            span.dv1 = uv[3];
        } else {
            span.u2 = uv[0];
            span.v2 = uv[1];
            span.du2 = uv[2];
            span.dv2 = uv[3];
        }
    }
    if (from != first) {
        SkipLinear(span, from - first);
        SkipTexture(span, from - first);
    }
    SoftSpans::Fill<F, SoftSpans::FastMath>(span, to - from + 1, samplers);
}

#endif

// The triangle with the filler F, small ones set up in single precision unless the full set-up is asked for.
template <SpanFiller F>
void DrawWithFiller(const TileTarget& target, const DrawSetup& setup, const PlainVertex& a, const PlainVertex& b,
                    const PlainVertex& c, TriangleSetup how) {
    // A filler that reads uv1 or uv2 is drawn only from vertices kept whole.
    using Vertex = VertexOf<F>;
    static_assert(std::is_same_v<Vertex, ClipVertex> == ReadsUV12(F));
    const Vertex& va = static_cast<const Vertex&>(a);
    const Vertex& vb = static_cast<const Vertex&>(b);
    const Vertex& vc = static_cast<const Vertex&>(c);
#if QM_SOFT_SSE2
    if (how == TriangleSetup::Fitting && IsSmall(a, b, c)) {
        SmallTriangle<F>(target, setup).Draw(va, vb, vc);
        return;
    }
#endif
    FullTriangle<F>(target, setup).Draw(va, vb, vc);
}

} // namespace

SamplerLevel ChooseLevel(const BaseSampler& stage, const PlainVertex& a, const PlainVertex& b, const PlainVertex& c) {
    // The doubled areas on the screen (s) and in texels (t) side by side, each lane with the arithmetic it
    // would have alone.
    const Pair scale = Pair::Of(1.0, stage.levels[0].width);
    const Pair scaleV = Pair::Of(1.0, stage.levels[0].height);
    const Pair ax = Pair::Of(a.x, a.u0) * scale, ay = Pair::Of(a.y, a.v0) * scaleV;
    const Pair bx = Pair::Of(b.x, b.u0) * scale, by = Pair::Of(b.y, b.v0) * scaleV;
    const Pair cx = Pair::Of(c.x, c.u0) * scale, cy = Pair::Of(c.y, c.v0) * scaleV;
    const Pair areas = (ax + bx) * (by - ay) + (cy - by) * (bx + cx) + (ax + cx) * (ay - cy);
    return LevelOfAreas(stage, areas.Low(), areas.High());
}

void DrawTriangleInTile(const TileTarget& target, const DrawSetup& setup, const PlainVertex& a, const PlainVertex& b,
                        const PlainVertex& c, TriangleSetup how) {
    switch (setup.filler) {
#define QM_TILE_FILLER(name)                                                                                           \
    case SpanFiller::name:                                                                                             \
        DrawWithFiller<SpanFiller::name>(target, setup, a, b, c, how);                                                 \
        break;
        QM_TILE_FILLER(Copy)
        QM_TILE_FILLER(Textured)
        QM_TILE_FILLER(Lightmapped)
        QM_TILE_FILLER(LightmappedAlphaTest)
        QM_TILE_FILLER(FrameTimesTexel)
        QM_TILE_FILLER(Water)
        QM_TILE_FILLER(Billboard)
        QM_TILE_FILLER(Lit)
        QM_TILE_FILLER(VertexLit)
        QM_TILE_FILLER(Text)
        QM_TILE_FILLER(LitAlphaTest)
        QM_TILE_FILLER(VertexLitAlphaTest)
        QM_TILE_FILLER(Region)
        QM_TILE_FILLER(ScreenSprite)
#undef QM_TILE_FILLER
    default:
        break;
    }
}
