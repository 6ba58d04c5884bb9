// Triangle set-up, edge walking and span set-up of the software rasteriser, and its Bresenham lines.
//
// Fill convention. A row r covers the pixel centres at y = r + 0.5; a triangle draws the rows whose centre
// lies below its top vertex and not below its bottom vertex (rows floor(yTop + 0.5) ... floor(yBottom + 0.5)
// - 1). Along a row it draws the pixels whose centre lies right of the left edge and not right of the
// right edge: from floor(xLeft - 0.5) + 1 to floor(xRight - 0.5). So a centre exactly on an edge belongs to
// the triangle on whose right (or bottom) side it lies, and two triangles sharing an edge neither overlap
// nor leave a gap. Every edge is walked from its upper end at that end's row with the same arithmetic in
// whichever triangle it appears, so both neighbours see the same x on every row.
#include "render/soft/SoftwareRaster.h"

#include "render/soft/SoftRasterLocal.h"
#include "render/soft/SoftRows.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

constexpr double DepthScale = 16777216.0; // 2^24
constexpr double TexelScale = 4096.0;     // 12 fraction bits
constexpr int ChunkPixels = 32;           // perspective is re-evaluated this often
constexpr double MinDoubledArea = 0.1;

// The attributes an edge carries, in the order the left edge steps them. A triangle steps a prefix: up to
// uv0 for the plain fillers, up to the colour for those that use it, on to uv1 and uv2 for the lightmap and
// the mask.
enum Attribute {
    AttrX,
    AttrZ,
    AttrQ,
    AttrU0,
    AttrV0,
    AttrC0,
    AttrC1,
    AttrC2,
    AttrC3,
    AttrU1,
    AttrV1,
    AttrU2,
    AttrV2,
    AttributeCount
};

int SteppedAttributes(SpanFiller filler) {
    if (FillerUsesMask(filler)) {
        return AttrV2 + 1;
    }
    if (FillerUsesLightmap(filler)) {
        return AttrV1 + 1;
    }
    return FillerUsesColour(filler) ? AttrC3 + 1 : AttrV0 + 1;
}

struct Attributes {
    double value[AttributeCount];
};

// Lanes run blue, green, red, alpha; a vertex colour red, green, blue, alpha.
constexpr int LaneChannel[4] = {AttrC2, AttrC1, AttrC0, AttrC3};

Attributes Gather(const ClipVertex& v) {
    return {{v.x, v.z, v.w, v.u0, v.v0, v.c0, v.c1, v.c2, v.c3, v.u1, v.v1, v.u2, v.v2}};
}

// To the nearest integer, ties to even (the default rounding mode), without a library call.
inline std::int64_t RoundNearest(double value) {
#if defined(__SSE2__) && defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(value));
#else
    return std::llrint(value);
#endif
}

// nearest(c x 256) >> 2, held in a signed 16-bit lane.
std::int32_t LaneFromChannel(double channel) {
    const std::int64_t scaled = RoundNearest(std::clamp(channel, -1e6, 1e6) * 256.0) >> 2;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, -32768, 32767));
}

std::uint32_t Fixed(double value, double scale) { return static_cast<std::uint32_t>(RoundNearest(value * scale)); }

} // namespace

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
    return filler;
}

void SoftwareRaster::ChooseMipLevel(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
    const BaseSampler& stage = state.stage0;
    const int last = stage.levelCount - 1;
    const double w = stage.levels[0].width;
    const double h = stage.levels[0].height;
    const double s = (double(a.x) + b.x) * (double(b.y) - a.y) + (double(c.y) - b.y) * (double(b.x) + c.x) +
                     (double(a.x) + c.x) * (double(a.y) - c.y);
    int level = last;
    if (std::fabs(s) >= 1e-6) {
        const double au = a.u0 * w, av = a.v0 * h, bu = b.u0 * w, bv = b.v0 * h, cu = c.u0 * w, cv = c.v0 * h;
        const double t = (au + bu) * (bv - av) + (cv - bv) * (bu + cu) + (au + cu) * (av - cv);
        // The ratio of texel area to pixel area; every level down divides it by 4.
        const double ratio = std::fabs(t / s);
        std::uint64_t r = ratio < 1e18 ? static_cast<std::uint64_t>(ratio) : std::uint64_t{1} << 60;
        level = 0;
        while (r >= 3 && level < last) {
            r >>= 2;
            ++level;
        }
    }
    state.current = stage.levels[std::max(level, 0)];
}

void SoftwareRaster::DrawTriangle(const ClipVertex* a, const ClipVertex* b, const ClipVertex* c) {
    const SpanFiller filler = state.filler;
    if (filler == SpanFiller::None || state.colour == nullptr || state.depth == nullptr) {
        return;
    }
    const double area = (double(b->x) - a->x) * (double(c->y) - a->y) - (double(c->x) - a->x) * (double(b->y) - a->y);
    // Drops back faces, slivers and anything whose position is not a number.
    if (!(area >= MinDoubledArea)) {
        return;
    }
    ChooseMipLevel(*a, *b, *c);
    if (!state.current.IsBound()) {
        return;
    }

    // uv0 becomes perspective numerators in texels of the chosen level; w already holds 1 / w.
    Attributes va = Gather(*a), vb = Gather(*b), vc = Gather(*c);
    for (Attributes* v : {&va, &vb, &vc}) {
        v->value[AttrU0] *= v->value[AttrQ] * state.current.width;
        v->value[AttrV0] *= v->value[AttrQ] * state.current.height;
    }

    const double e1 = double(c->y) - a->y;
    const double e2 = double(b->y) - a->y;
    const int stepped = SteppedAttributes(filler);
    for (int i = AttrZ; i < stepped; ++i) {
        gradients[i] = (e1 * (vb.value[i] - va.value[i]) - e2 * (vc.value[i] - va.value[i])) / area;
    }
    gradients[AttrX] = 1.0;
    depthStep = Fixed(gradients[AttrZ], DepthScale);
    for (int i = 0; i < 4; ++i) {
        // A step lives in a 16-bit lane like the colour it is added to; a steeper one saturates.
        laneSteps[i] = LaneFromChannel(gradients[LaneChannel[i]]);
    }

    // Rotate, keeping the cyclic order, so that the top vertex comes first.
    const Attributes* ring[3] = {&va, &vb, &vc};
    const float ys[3] = {a->y, b->y, c->y};
    int top = 0;
    if (ys[1] < ys[top])
        top = 1;
    if (ys[2] < ys[top])
        top = 2;
    const Attributes& vt = *ring[top];
    const Attributes& vr = *ring[(top + 1) % 3];
    const Attributes& vl = *ring[(top + 2) % 3];
    const double yt = ys[top], yr = ys[(top + 1) % 3], yl = ys[(top + 2) % 3];
    const int rt = static_cast<int>(std::floor(yt + 0.5));
    const int rr = static_cast<int>(std::floor(yr + 0.5));
    const int rl = static_cast<int>(std::floor(yl + 0.5));

    EdgeState left;
    EdgeState right;
    double rightX = 0.0;
    if (yr > yl) {
        if (rt == rr) {
            return;
        }
        SetupEdge(right, vt.value, vr.value, yt, yr, rt, 1);
        rightX = right.at[AttrX];
        if (rt < rl) {
            SetupEdge(left, vt.value, vl.value, yt, yl, rt, stepped);
            DrawRows(left, rightX, right.step[AttrX], rt, rl);
        }
        if (rl < rr) {
            SetupEdge(left, vl.value, vr.value, yl, yr, rl, stepped);
            DrawRows(left, rightX, right.step[AttrX], rl, rr);
        }
    } else {
        if (rt == rl) {
            return;
        }
        SetupEdge(left, vt.value, vl.value, yt, yl, rt, stepped);
        if (rt < rr) {
            SetupEdge(right, vt.value, vr.value, yt, yr, rt, 1);
            rightX = right.at[AttrX];
            DrawRows(left, rightX, right.step[AttrX], rt, rr);
        }
        if (rr < rl) {
            SetupEdge(right, vr.value, vl.value, yr, yl, rr, 1);
            rightX = right.at[AttrX];
            DrawRows(left, rightX, right.step[AttrX], rr, rl);
        }
    }
}

void SoftwareRaster::SetupEdge(EdgeState& edge, const double* from, const double* to, double fromY, double toY, int row,
                               int count) {
    const double dy = toY - fromY;
    const double offset = row + 0.5 - fromY;
    edge.count = count;
    for (int i = 0; i < count; ++i) {
        edge.step[i] = (to[i] - from[i]) / dy;
        edge.at[i] = from[i] + edge.step[i] * offset;
    }
}

void SoftwareRaster::DrawRows(EdgeState& left, double& rightX, double rightStep, int firstRow, int endRow) {
    // Rows outside the target are stepped over rather than drawn; none follow past its bottom.
    endRow = std::min(endRow, state.height);
    for (int row = firstRow; row < endRow; ++row) {
        if (row >= 0 && row < state.height) {
            DrawSpan(left, rightX, row);
        }
        for (int i = 0; i < left.count; ++i) {
            left.at[i] += left.step[i];
        }
        rightX += rightStep;
    }
}

void SoftwareRaster::DrawSpan(const EdgeState& left, double rightX, int row) {
    const double leftX = left.at[AttrX];
    int first = static_cast<int>(std::floor(leftX - 0.5)) + 1;
    int last = static_cast<int>(std::floor(rightX - 0.5));
    first = std::max(first, 0);
    last = std::min(last, state.width - 1);
    if (first > last) {
        return;
    }
    const double* d = gradients;
    const SpanFiller filler = state.filler;
    const double* at = left.at;
    const double o = first + 0.5 - leftX;

    SpanState span;
    span.colour = state.colour + static_cast<std::ptrdiff_t>(row) * state.colourPitch + first;
    span.depth = state.depth + static_cast<std::ptrdiff_t>(row) * state.depthPitch + first;
    span.z = Fixed(at[AttrZ] + o * d[AttrZ], DepthScale);
    span.dz = depthStep;
    if (FillerUsesColour(filler)) {
        span.lanes[0] = LaneFromChannel(at[AttrC2] + o * d[AttrC2]);
        span.lanes[1] = LaneFromChannel(at[AttrC1] + o * d[AttrC1]);
        span.lanes[2] = LaneFromChannel(at[AttrC0] + o * d[AttrC0]);
        span.lanes[3] = LaneFromChannel(at[AttrC3] + o * d[AttrC3]);
        std::copy(std::begin(laneSteps), std::end(laneSteps), span.laneSteps);
    }

    // Perspective-correct coordinates are exact at every chunk boundary and linear in between.
    const bool lightmap = FillerUsesLightmap(filler);
    const bool mask = FillerUsesMask(filler);
    const double q0 = at[AttrQ] + o * d[AttrQ];
    // The perspective numerators in use: uv0, then uv1 and uv2 where the filler reads them.
    static constexpr int numerators[6] = {AttrU0, AttrV0, AttrU1, AttrV1, AttrU2, AttrV2};
    const int used = mask ? 6 : (lightmap ? 4 : 2);
    double n0[6];
    double dn[6];
    for (int k = 0; k < used; ++k) {
        n0[k] = at[numerators[k]] + o * d[numerators[k]];
        dn[k] = d[numerators[k]];
    }

    double start[6];
    {
        const double w = 1.0 / q0;
        for (int k = 0; k < used; ++k) {
            start[k] = w * n0[k];
        }
    }
    const int total = last - first + 1;
    for (int done = 0; done < total;) {
        const int n = std::min(ChunkPixels, total - done);
        const int next = done + n;
        const double w = 1.0 / (q0 + next * d[AttrQ]);
        double end[6];
        std::uint32_t fixedStart[6];
        std::uint32_t fixedStep[6];
        for (int k = 0; k < used; ++k) {
            end[k] = w * (n0[k] + next * dn[k]);
            fixedStart[k] = Fixed(start[k], TexelScale);
            fixedStep[k] = Fixed((end[k] - start[k]) * TexelScale / n, 1.0);
            start[k] = end[k];
        }
        span.u0 = fixedStart[0];
        span.v0 = fixedStart[1];
        span.du0 = fixedStep[0];
        span.dv0 = fixedStep[1];
        if (lightmap || mask) {
            span.u1 = fixedStart[2];
            span.v1 = fixedStart[3];
            span.du1 = fixedStep[2];
            span.dv1 = fixedStep[3];
        }
        if (mask) {
            span.u2 = fixedStart[4];
            span.v2 = fixedStart[5];
            span.du2 = fixedStep[4];
            span.dv2 = fixedStep[5];
        }
        RunSpanFiller(filler, span, n, state);
        done = next;
    }
}

void SoftwareRaster::DrawLine(const ClipVertex* a, const ClipVertex* b) {
    if (state.colour == nullptr || state.width <= 0 || state.height <= 0) {
        return;
    }
    auto channel = [](float c) { return static_cast<std::uint32_t>(std::clamp(c, 0.0f, 255.0f)); };
    const std::uint32_t colour = channel(a->c3) << 24 | channel(a->c0) << 16 | channel(a->c1) << 8 | channel(a->c2);
    // End points are pixel centres: the position plus a half, its fraction dropped, kept inside the target.
    auto end = [](float value, int limit) {
        const float p = value + 0.5f;
        return p > 0.0f ? std::min(static_cast<int>(std::min(p, 1e9f)), limit) : 0;
    };
    int x = end(a->x, state.width - 1);
    int y = end(a->y, state.height - 1);
    const int x1 = end(b->x, state.width - 1);
    const int y1 = end(b->y, state.height - 1);
    const int dx = std::abs(x1 - x);
    const int dy = std::abs(y1 - y);
    const int sx = x1 >= x ? 1 : -1;
    const int sy = y1 >= y ? 1 : -1;
    std::uint32_t* pixels = state.colour;
    const int pitch = state.colourPitch;
    // Bresenham along the major axis; the far end point itself is not written.
    if (dy < dx) {
        int error = 2 * dy - dx;
        for (int i = 0; i < dx; ++i) {
            pixels[static_cast<std::ptrdiff_t>(y) * pitch + x] = colour;
            if (error > 0) {
                y += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
            x += sx;
        }
    } else {
        int error = 2 * dx - dy;
        for (int i = 0; i < dy; ++i) {
            pixels[static_cast<std::ptrdiff_t>(y) * pitch + x] = colour;
            if (error > 0) {
                x += sx;
                error -= 2 * dy;
            }
            error += 2 * dx;
            y += sy;
        }
    }
}
