// Vertex fetch, lighting, clip codes, clipping and projection of the software renderer, and the walk over
// a draw call's triangles and lines.
#include "render/soft/SoftwarePipeline.h"

#include "geometry/Constants.h"
#include "platform/system/Diagnostics.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// Bad draws are refused; each kind of refusal is logged the first time only, so a broken mesh drawn every
// frame does not flood the log.
bool s_loggedSource = false;
bool s_loggedIndex = false;

void LogOnce(bool& logged, const char* text, int a, int b) {
    if (!logged) {
        logged = true;
        Platform::Logf(text, a, b);
    }
}

void SetColour(ClipVertex& v, std::uint32_t colour) {
    v.c0 = static_cast<float>((colour >> 16) & 0xFFu);
    v.c1 = static_cast<float>((colour >> 8) & 0xFFu);
    v.c2 = static_cast<float>(colour & 0xFFu);
    v.c3 = static_cast<float>(colour >> 24);
}

template <typename V> Vec3 Position(const V& vertex) { return {vertex.x, vertex.y, vertex.z}; }

#if defined(__SSE__)
// (p, 1) x m, all four columns at once. Each lane adds the same products in the same order as
// p.x * m._1j + p.y * m._2j + p.z * m._3j + m._4j does alone, so the results are the same to the bit.
inline __m128 TransformPoint(const Vec3& p, const Matrix& m) {
    const __m128 xy = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.x), _mm_loadu_ps(m.m[0])),
                                 _mm_mul_ps(_mm_set1_ps(p.y), _mm_loadu_ps(m.m[1])));
    return _mm_add_ps(_mm_add_ps(xy, _mm_mul_ps(_mm_set1_ps(p.z), _mm_loadu_ps(m.m[2]))), _mm_loadu_ps(m.m[3]));
}

inline void SetClipPosition(ClipVertex& v, const Vec3& p, const Matrix& m) {
    _mm_storeu_ps(&v.x, TransformPoint(p, m));
}

// The first two columns of (p, 1) x m: texture coordinates generated from a world position.
inline void SetGeneratedUV(float* uv, const Vec3& p, const Matrix& m) {
    _mm_storel_pi(reinterpret_cast<__m64*>(uv), TransformPoint(p, m));
}
#else
void SetClipPosition(ClipVertex& v, const Vec3& p, const Matrix& m) {
    v.x = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
    v.y = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
    v.z = p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43;
    v.w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
}

// The first two columns of (p, 1) x m: texture coordinates generated from a world position.
void SetGeneratedUV(float* uv, const Vec3& p, const Matrix& m) {
    uv[0] = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
    uv[1] = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
}
#endif

// Water in a thin sheet (the fountain row): Schlick's reflectance of water met head-on, and the share of
// the water alpha it keeps at least, where the view meets it square, so that the sheet is still seen.
constexpr float SheetHeadOnReflectance = 0.04f;
constexpr float SheetLeastAlpha = 0.45f;

// Signed distance from the plane of one clip-code bit; negative outside.
float PlaneDistance(const ClipVertex& v, std::uint8_t plane) {
    switch (plane) {
    case ClipBitLeft:
        return v.w + v.x;
    case ClipBitRight:
        return v.w - v.x;
    case ClipBitTop:
        return v.w - v.y;
    case ClipBitBottom:
        return v.w + v.y;
    case ClipBitNear:
        return v.z;
    default:
        return v.w - v.z;
    }
}

ClipVertex Interpolate(const ClipVertex& a, const ClipVertex& b, float t, int attributes) {
    auto lerp = [t](float from, float to) { return from + t * (to - from); };
    ClipVertex v = a;
    v.x = lerp(a.x, b.x);
    v.y = lerp(a.y, b.y);
    v.z = lerp(a.z, b.z);
    v.w = lerp(a.w, b.w);
    v.u0 = lerp(a.u0, b.u0);
    v.v0 = lerp(a.v0, b.v0);
    if (attributes & AttrUV1) {
        v.u1 = lerp(a.u1, b.u1);
        v.v1 = lerp(a.v1, b.v1);
    }
    if (attributes & AttrUV2) {
        v.u2 = lerp(a.u2, b.u2);
        v.v2 = lerp(a.v2, b.v2);
    }
    if (attributes & AttrColour) {
        v.c0 = lerp(a.c0, b.c0);
        v.c1 = lerp(a.c1, b.c1);
        v.c2 = lerp(a.c2, b.c2);
        v.c3 = lerp(a.c3, b.c3);
    }
    return v;
}

// Triangles are clipped against the near plane first, then the sides, then the far plane.
constexpr std::uint8_t ClipOrder[] = {ClipBitNear, ClipBitLeft, ClipBitRight, ClipBitTop, ClipBitBottom, ClipBitFar};

} // namespace

namespace {

// The six tests without a branch each: vertices near the view's edges would otherwise keep the processor
// guessing wrong. A position that is not a number fails every test, as it would one by one.
inline std::uint8_t CodeOf(const ClipVertex& v) {
    return static_cast<std::uint8_t>((v.x < -v.w ? ClipBitLeft : 0) | (v.x > v.w ? ClipBitRight : 0) |
                                     (v.y > v.w ? ClipBitTop : 0) | (v.y < -v.w ? ClipBitBottom : 0) |
                                     (v.z < 0.0f ? ClipBitNear : 0) | (v.z > v.w ? ClipBitFar : 0));
}

} // namespace

std::uint8_t SoftwarePipeline::ClipCode(const ClipVertex& v) { return CodeOf(v); }

namespace {

// One vertex of the draw in the way of the fetch F, with its clip-space position.
template <VertexFetch F> inline void FetchAs(const RasterState& state, int attributes, ClipVertex& out, int index) {
    out = ClipVertex{};
    const VertexSources& src = state.sources;
    const Matrix& wvp = state.worldViewProj;
    if constexpr (F == VertexFetch::MeshLit) {
        const MeshVertex& mv = src.meshVertices[index];
        SetClipPosition(out, Position(mv), wvp);
        out.u0 = mv.u;
        out.v0 = mv.v;
        const Matrix& wv = state.worldView;
        Vec3 n{mv.nx * wv._11 + mv.ny * wv._21 + mv.nz * wv._31, mv.nx * wv._12 + mv.ny * wv._22 + mv.nz * wv._32,
               mv.nx * wv._13 + mv.ny * wv._23 + mv.nz * wv._33};
        n.Normalize();
        const float d = n.Dot(state.lightDir);
        const Vec3& ambient = state.ambient;
        if (d <= 0.0f) {
            out.c0 = ambient.x;
            out.c1 = ambient.y;
            out.c2 = ambient.z;
        } else {
            const Vec3& diffuse = state.diffuse;
            const float* material = state.materialColour;
            out.c0 = std::min(d * diffuse.x * material[0] + ambient.x, 255.0f);
            out.c1 = std::min(d * diffuse.y * material[1] + ambient.y, 255.0f);
            out.c2 = std::min(d * diffuse.z * material[2] + ambient.z, 255.0f);
        }
        out.c3 = state.materialColour[3];
    } else if constexpr (F == VertexFetch::MeshColour || F == VertexFetch::MeshLightmap || F == VertexFetch::MeshUV) {
        const MeshVertex& mv = src.meshVertices[index];
        SetClipPosition(out, Position(mv), wvp);
        out.u0 = mv.u;
        out.v0 = mv.v;
        if constexpr (F == VertexFetch::MeshColour) {
            SetColour(out, src.colours[index]);
        } else if constexpr (F == VertexFetch::MeshLightmap) {
            out.u1 = src.lightmapUVs[index].u;
            out.v1 = src.lightmapUVs[index].v;
        }
    } else if constexpr (F == VertexFetch::Water) {
        const MeshVertex& mv = src.meshVertices[index];
        SetClipPosition(out, Position(mv), wvp);
        SetColour(out, src.colours[index]);
        out.c3 *= state.waterAlpha;
        // Reflect the view direction about the normal and map the reflection's x and z to the unit square.
        Vec3 n{mv.nx, mv.ny, mv.nz};
        n.Normalize();
        Vec3 e = Position(mv) - state.eyePos;
        e.Normalize();
        const Vec3 r = e - n * (2.0f * e.Dot(n));
        out.u0 = (r.x + 1.0f) * 0.5f;
        out.v0 = (r.z + 1.0f) * 0.5f;
    } else if constexpr (F == VertexFetch::Sheet) {
        const MeshVertex& mv = src.meshVertices[index];
        SetClipPosition(out, Position(mv), wvp);
        SetColour(out, src.colours[index]);
        // As the fountain shader has it: the rim of the surface texture along the view's heading, and as much
        // of the water alpha as water reflects there, never less than SheetLeastAlpha of it.
        Vec3 n{mv.nx, mv.ny, mv.nz};
        n.Normalize();
        Vec3 e = Position(mv) - state.eyePos;
        e.Normalize();
        const float across = std::sqrt(e.x * e.x + e.z * e.z);
        out.u0 = across > 1e-6f ? (e.x / across + 1.0f) * 0.5f : 1.0f;
        out.v0 = across > 1e-6f ? (e.z / across + 1.0f) * 0.5f : 0.5f;
        const float square = 1.0f - std::fabs(e.Dot(n));
        const float squared = square * square;
        const float reflected = SheetHeadOnReflectance + (1.0f - SheetHeadOnReflectance) * squared * squared * square;
        out.c3 *= state.waterAlpha * std::max(reflected, SheetLeastAlpha);
    } else if constexpr (F == VertexFetch::Vertex16Detail || F == VertexFetch::Vertex16LMap ||
                         F == VertexFetch::Vertex16Region) {
        const ColorVertex& cv = src.vertices16[index];
        const Vec3 position = Position(cv);
        SetClipPosition(out, position, wvp);
        const Matrix& uvMatrix = F == VertexFetch::Vertex16Detail ? state.worldToDetailUV
                                 : F == VertexFetch::Vertex16LMap ? state.worldToLMapUV
                                                                  : state.worldToUV;
        SetGeneratedUV(&out.u0, position, uvMatrix);
        if (attributes & AttrColour) {
            SetColour(out, cv.color);
        }
        if constexpr (F == VertexFetch::Vertex16Region) {
            SetGeneratedUV(&out.u2, position, state.worldToMaskUV);
        }
    } else if constexpr (F == VertexFetch::Sprite) {
        const SpriteVertex& sv = src.spriteVertices[index];
        SetClipPosition(out, Position(sv), wvp);
        SetColour(out, sv.color);
        out.u0 = sv.u;
        out.v0 = sv.v;
    } else if constexpr (F == VertexFetch::Screen) {
        // Undo the viewport mapping and the divide so that screen vertices clip like any other.
        const ScreenVertex& sv = src.screenVertices[index];
        const float w = 1.0f / sv.rhw;
        out.x = w * (sv.x - state.halfWidth) / state.halfWidth;
        out.y = w * (state.halfHeight - sv.y) / state.halfHeight;
        out.z = w * sv.z;
        out.w = w;
        out.u0 = sv.u;
        out.v0 = sv.v;
    } else {
        static_assert(F == VertexFetch::Line);
        const ColorVertex& lv = src.lineVertices[index];
        SetClipPosition(out, Position(lv), wvp);
        SetColour(out, lv.color);
    }
}

inline void Project(const RasterState& state, int attributes, ClipVertex& v) {
    const float w = 1.0f / v.w;
    float x = (v.x * w + 1.0f) * state.halfWidth;
    float y = (1.0f - v.y * w) * state.halfHeight;
    // Kept inside the target; a position that is not a number lands on the edge.
    v.x = x > 0.0f ? std::min(x, state.widthF) : 0.0f;
    v.y = y > 0.0f ? std::min(y, state.heightF) : 0.0f;
    v.z *= w;
    v.w = w;
    if (attributes & AttrUV1) {
        v.u1 *= w * state.stage1.width;
        v.v1 *= w * state.stage1.height;
    }
    if (attributes & AttrUV2) {
        v.u2 *= w * state.stage2.width;
        v.v2 *= w * state.stage2.height;
    }
}

#if defined(__SSE2__)
// A matrix's first Columns columns, every element in all four lanes.
template <int Columns> struct Broadcast {
    __m128 m[4][Columns];
    explicit Broadcast(const Matrix& matrix) {
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < Columns; ++j) {
                m[i][j] = _mm_set1_ps(matrix.m[i][j]);
            }
        }
    }
    // Column j of (p, 1) x m for four points whose coordinates lie lane by lane in x, y and z: the same
    // products added in the same order as TransformPoint.
    __m128 Column(__m128 x, __m128 y, __m128 z, int j) const {
        return _mm_add_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, m[0][j]), _mm_mul_ps(y, m[1][j])), _mm_mul_ps(z, m[2][j])), m[3][j]);
    }
};

inline __m128 Select(__m128 mask, __m128 ifSet, __m128 otherwise) {
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, otherwise));
}

// Four vertices of a lane each, stored as four plain vertices from to on.
inline void Store4Plain(std::byte* to, __m128 x, __m128 y, __m128 z, __m128 w, __m128 u0, __m128 v0, __m128 c0,
                        __m128 c1, __m128 c2, __m128 c3) {
    _MM_TRANSPOSE4_PS(x, y, z, w);
    _MM_TRANSPOSE4_PS(u0, v0, c0, c1);
    const __m128 last01 = _mm_unpacklo_ps(c2, c3);
    const __m128 last23 = _mm_unpackhi_ps(c2, c3);
    const __m128 rows[4][2] = {{x, u0}, {y, v0}, {z, c0}, {w, c1}};
    constexpr std::size_t Bytes = sizeof(PlainVertex);
    for (int i = 0; i < 4; ++i) {
        _mm_storeu_ps(reinterpret_cast<float*>(to + i * Bytes), rows[i][0]);
        _mm_storeu_ps(reinterpret_cast<float*>(to + i * Bytes + 16), rows[i][1]);
    }
    _mm_storel_pi(reinterpret_cast<__m64*>(to + 32), last01);
    _mm_storeh_pi(reinterpret_cast<__m64*>(to + Bytes + 32), last01);
    _mm_storel_pi(reinterpret_cast<__m64*>(to + 2 * Bytes + 32), last23);
    _mm_storeh_pi(reinterpret_cast<__m64*>(to + 3 * Bytes + 32), last23);
}

// Four vertices of a lane each, stored as four ClipVertex from to on.
inline void Store4(ClipVertex* to, __m128 x, __m128 y, __m128 z, __m128 w, __m128 u0, __m128 v0, __m128 u1, __m128 v1,
                   __m128 u2, __m128 v2, __m128 c0, __m128 c1, __m128 c2, __m128 c3) {
    _MM_TRANSPOSE4_PS(x, y, z, w);
    _MM_TRANSPOSE4_PS(u0, v0, c0, c1);
    _MM_TRANSPOSE4_PS(c2, c3, u1, v1);
    const __m128 last01 = _mm_unpacklo_ps(u2, v2);
    const __m128 last23 = _mm_unpackhi_ps(u2, v2);
    const __m128 rows[4][3] = {{x, u0, c2}, {y, v0, c3}, {z, c0, u1}, {w, c1, v1}};
    for (int i = 0; i < 4; ++i) {
        _mm_storeu_ps(&to[i].x, rows[i][0]);
        _mm_storeu_ps(&to[i].u0, rows[i][1]);
        _mm_storeu_ps(&to[i].c2, rows[i][2]);
    }
    _mm_storel_pi(reinterpret_cast<__m64*>(&to[0].u2), last01);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&to[1].u2), last01);
    _mm_storel_pi(reinterpret_cast<__m64*>(&to[2].u2), last23);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&to[3].u2), last23);
}

// Four vertices in lanes, as one of the fetches gives them: the clip-space position and the attributes,
// each 0 until the fetch sets it, as in a ClipVertex.
struct Lanes4 {
    __m128 x, y, z, w;
    __m128 u0 = _mm_setzero_ps(), v0 = _mm_setzero_ps(), u1 = _mm_setzero_ps(), v1 = _mm_setzero_ps();
    __m128 u2 = _mm_setzero_ps(), v2 = _mm_setzero_ps();
    __m128 c0 = _mm_setzero_ps(), c1 = _mm_setzero_ps(), c2 = _mm_setzero_ps(), c3 = _mm_setzero_ps();

    // The clip-space position of the world positions in x, y and z.
    void Place(const Broadcast<4>& worldViewProj, __m128 px, __m128 py, __m128 pz) {
        x = worldViewProj.Column(px, py, pz, 0);
        y = worldViewProj.Column(px, py, pz, 1);
        z = worldViewProj.Column(px, py, pz, 2);
        w = worldViewProj.Column(px, py, pz, 3);
    }
};

// Vertices first ... first + count - 1 four at a time, a vertex in each lane, for as long as four remain;
// gives how many were done, the rest left to do one by one. fetch(i, lanes) gives vertices first + i ...
// first + i + 3 as FetchAs gives them one by one; each lane then goes through the operations of CodeOf and
// Project in their order, so the vertices and codes are those of the one-by-one loop, to the bit; a test
// holds the two to that.
template <typename Fetch4>
int TransformFours(const RasterState& state, int attributes, int count, std::uint8_t& orCodes, std::uint8_t& andCodes,
                   Fetch4&& fetch) {
    const bool uv1 = (attributes & AttrUV1) != 0;
    const bool uv2 = (attributes & AttrUV2) != 0;
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(int(0x80000000u)));
    const __m128 halfWidth = _mm_set1_ps(state.halfWidth), halfHeight = _mm_set1_ps(state.halfHeight);
    const __m128 width = _mm_set1_ps(state.widthF), height = _mm_set1_ps(state.heightF);
    const __m128 stage1Width = _mm_set1_ps(state.stage1.width), stage1Height = _mm_set1_ps(state.stage1.height);
    const __m128 stage2Width = _mm_set1_ps(state.stage2.width), stage2Height = _mm_set1_ps(state.stage2.height);
    __m128i orAll = _mm_setzero_si128();
    __m128i andAll = _mm_set1_epi32(0xFF);
    std::byte* cache = state.vertexCache;
    const bool plain = state.vertexBytes == int(sizeof(PlainVertex));
    std::uint8_t* codes = state.clipCodes;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        Lanes4 l;
        fetch(i, l);
        const __m128 negW = _mm_xor_ps(l.w, sign);
        const __m128i code = _mm_castps_si128(_mm_or_ps(
            _mm_or_ps(_mm_or_ps(_mm_and_ps(_mm_cmplt_ps(l.x, negW), _mm_castsi128_ps(_mm_set1_epi32(ClipBitLeft))),
                                _mm_and_ps(_mm_cmpgt_ps(l.x, l.w), _mm_castsi128_ps(_mm_set1_epi32(ClipBitRight)))),
                      _mm_or_ps(_mm_and_ps(_mm_cmpgt_ps(l.y, l.w), _mm_castsi128_ps(_mm_set1_epi32(ClipBitTop))),
                                _mm_and_ps(_mm_cmplt_ps(l.y, negW), _mm_castsi128_ps(_mm_set1_epi32(ClipBitBottom))))),
            _mm_or_ps(_mm_and_ps(_mm_cmplt_ps(l.z, zero), _mm_castsi128_ps(_mm_set1_epi32(ClipBitNear))),
                      _mm_and_ps(_mm_cmpgt_ps(l.z, l.w), _mm_castsi128_ps(_mm_set1_epi32(ClipBitFar))))));
        orAll = _mm_or_si128(orAll, code);
        andAll = _mm_and_si128(andAll, code);
        const __m128i codeBytes = _mm_packus_epi16(_mm_packs_epi32(code, code), _mm_setzero_si128());
        const int fourCodes = _mm_cvtsi128_si32(codeBytes);
        std::memcpy(codes + i, &fourCodes, 4);

        const __m128 inside = _mm_castsi128_ps(_mm_cmpeq_epi32(code, _mm_setzero_si128()));
        if (_mm_movemask_ps(inside) != 0) {
            const __m128 r = _mm_div_ps(one, l.w);
            const __m128 sx = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(l.x, r), one), halfWidth);
            const __m128 sy = _mm_mul_ps(_mm_sub_ps(one, _mm_mul_ps(l.y, r)), halfHeight);
            l.x = Select(inside, _mm_and_ps(_mm_cmpgt_ps(sx, zero), _mm_min_ps(sx, width)), l.x);
            l.y = Select(inside, _mm_and_ps(_mm_cmpgt_ps(sy, zero), _mm_min_ps(sy, height)), l.y);
            l.z = Select(inside, _mm_mul_ps(l.z, r), l.z);
            l.w = Select(inside, r, l.w);
            if (uv1) {
                l.u1 = Select(inside, _mm_mul_ps(l.u1, _mm_mul_ps(r, stage1Width)), l.u1);
                l.v1 = Select(inside, _mm_mul_ps(l.v1, _mm_mul_ps(r, stage1Height)), l.v1);
            }
            if (uv2) {
                l.u2 = Select(inside, _mm_mul_ps(l.u2, _mm_mul_ps(r, stage2Width)), l.u2);
                l.v2 = Select(inside, _mm_mul_ps(l.v2, _mm_mul_ps(r, stage2Height)), l.v2);
            }
        }
        if (plain) {
            Store4Plain(cache + std::size_t(i) * sizeof(PlainVertex), l.x, l.y, l.z, l.w, l.u0, l.v0, l.c0, l.c1, l.c2,
                        l.c3);
        } else {
            Store4(reinterpret_cast<ClipVertex*>(cache) + i, l.x, l.y, l.z, l.w, l.u0, l.v0, l.u1, l.v1, l.u2, l.v2,
                   l.c0, l.c1, l.c2, l.c3);
        }
    }
    // The codes of the lanes, gathered.
    alignas(16) std::uint32_t ors[4];
    alignas(16) std::uint32_t ands[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ors), orAll);
    _mm_store_si128(reinterpret_cast<__m128i*>(ands), andAll);
    orCodes = std::uint8_t(ors[0] | ors[1] | ors[2] | ors[3]);
    andCodes = std::uint8_t(ands[0] & ands[1] & ands[2] & ands[3]);
    return i;
}

// The ground's 16-byte vertices first ... first + count - 1, four at a time (TransformFours).
template <VertexFetch F>
int TransformVertices16(const RasterState& state, int attributes, int first, int count, std::uint8_t& orCodes,
                        std::uint8_t& andCodes) {
    const Broadcast<4> wvp(state.worldViewProj);
    const Broadcast<2> uvMatrix(F == VertexFetch::Vertex16Detail ? state.worldToDetailUV
                                : F == VertexFetch::Vertex16LMap ? state.worldToLMapUV
                                                                 : state.worldToUV);
    const Broadcast<2> mask(state.worldToMaskUV);
    constexpr bool region = F == VertexFetch::Vertex16Region;
    const bool colour = (attributes & AttrColour) != 0;
    const __m128i byteMask = _mm_set1_epi32(0xFF);
    const ColorVertex* source = state.sources.vertices16 + first;
    return TransformFours(state, attributes, count, orCodes, andCodes, [&](int i, Lanes4& l) {
        __m128 x = _mm_loadu_ps(&source[i].x);
        __m128 y = _mm_loadu_ps(&source[i + 1].x);
        __m128 z = _mm_loadu_ps(&source[i + 2].x);
        __m128 packed = _mm_loadu_ps(&source[i + 3].x);
        _MM_TRANSPOSE4_PS(x, y, z, packed);
        l.Place(wvp, x, y, z);
        l.u0 = uvMatrix.Column(x, y, z, 0);
        l.v0 = uvMatrix.Column(x, y, z, 1);
        if constexpr (region) {
            l.u2 = mask.Column(x, y, z, 0);
            l.v2 = mask.Column(x, y, z, 1);
        }
        if (colour) {
            const __m128i bits = _mm_castps_si128(packed);
            l.c0 = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(bits, 16), byteMask));
            l.c1 = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(bits, 8), byteMask));
            l.c2 = _mm_cvtepi32_ps(_mm_and_si128(bits, byteMask));
            l.c3 = _mm_cvtepi32_ps(_mm_srli_epi32(bits, 24));
        }
    });
}

// Lit mesh vertices first ... first + count - 1, four at a time (TransformFours): each lane does the
// operations of FetchAs for the lit mesh in their order, the normal's length and its reciprocal included.
int TransformMeshLit(const RasterState& state, int attributes, int first, int count, std::uint8_t& orCodes,
                     std::uint8_t& andCodes) {
    const Broadcast<4> wvp(state.worldViewProj);
    const Broadcast<3> wv(state.worldView);
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 shortest = _mm_set1_ps(Vec3::ShortestNormalized);
    const __m128 most = _mm_set1_ps(255.0f);
    const __m128 lightX = _mm_set1_ps(state.lightDir.x), lightY = _mm_set1_ps(state.lightDir.y),
                 lightZ = _mm_set1_ps(state.lightDir.z);
    const __m128 ambientX = _mm_set1_ps(state.ambient.x), ambientY = _mm_set1_ps(state.ambient.y),
                 ambientZ = _mm_set1_ps(state.ambient.z);
    const __m128 diffuseX = _mm_set1_ps(state.diffuse.x), diffuseY = _mm_set1_ps(state.diffuse.y),
                 diffuseZ = _mm_set1_ps(state.diffuse.z);
    const float* material = state.materialColour;
    const __m128 material0 = _mm_set1_ps(material[0]), material1 = _mm_set1_ps(material[1]),
                 material2 = _mm_set1_ps(material[2]), material3 = _mm_set1_ps(material[3]);
    const MeshVertex* source = state.sources.meshVertices + first;
    return TransformFours(state, attributes, count, orCodes, andCodes, [&](int i, Lanes4& l) {
        // (x, y, z, nx) and (ny, nz, u, v) of each vertex, turned into lanes.
        __m128 x = _mm_loadu_ps(&source[i].x);
        __m128 y = _mm_loadu_ps(&source[i + 1].x);
        __m128 z = _mm_loadu_ps(&source[i + 2].x);
        __m128 nx = _mm_loadu_ps(&source[i + 3].x);
        __m128 ny = _mm_loadu_ps(&source[i].ny);
        __m128 nz = _mm_loadu_ps(&source[i + 1].ny);
        __m128 u = _mm_loadu_ps(&source[i + 2].ny);
        __m128 v = _mm_loadu_ps(&source[i + 3].ny);
        _MM_TRANSPOSE4_PS(x, y, z, nx);
        _MM_TRANSPOSE4_PS(ny, nz, u, v);
        l.Place(wvp, x, y, z);
        l.u0 = u;
        l.v0 = v;
        // The normal by the world-view's rotation, then scaled to unit length unless it is too short.
        __m128 n[3];
        for (int j = 0; j < 3; ++j) {
            n[j] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, wv.m[0][j]), _mm_mul_ps(ny, wv.m[1][j])),
                              _mm_mul_ps(nz, wv.m[2][j]));
        }
        const __m128 length =
            _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(n[0], n[0]), _mm_mul_ps(n[1], n[1])), _mm_mul_ps(n[2], n[2])));
        const __m128 scaled = _mm_cmpgt_ps(length, shortest);
        const __m128 inverse = _mm_div_ps(one, length);
        for (__m128& component : n) {
            component = Select(scaled, _mm_mul_ps(component, inverse), component);
        }
        const __m128 d =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(n[0], lightX), _mm_mul_ps(n[1], lightY)), _mm_mul_ps(n[2], lightZ));
        // Facing away (d <= 0): the ambient colour; otherwise the diffuse light added, at most 255. The
        // minimum takes 255 only where it is less, as std::min(lit, 255) does.
        const __m128 away = _mm_cmple_ps(d, zero);
        auto lit = [&](__m128 diffuse, __m128 materialChannel, __m128 ambient) {
            const __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(d, diffuse), materialChannel), ambient);
            return Select(away, ambient, _mm_min_ps(most, sum));
        };
        l.c0 = lit(diffuseX, material0, ambientX);
        l.c1 = lit(diffuseY, material1, ambientY);
        l.c2 = lit(diffuseZ, material2, ambientZ);
        l.c3 = material3;
    });
}
#endif

// Vertices first ... first + count - 1 of the draw fetched, coded and, inside the view volume, projected,
// in one pass.
template <VertexFetch F>
void TransformAs(const RasterState& state, int attributes, int first, int count, std::uint8_t& orCodes,
                 std::uint8_t& andCodes) {
    std::uint8_t orAll = 0;
    std::uint8_t andAll = 0xFF;
    int i = 0;
#if defined(__SSE2__)
    if constexpr (F == VertexFetch::Vertex16Detail || F == VertexFetch::Vertex16LMap ||
                  F == VertexFetch::Vertex16Region) {
        i = TransformVertices16<F>(state, attributes, first, count, orAll, andAll);
    } else if constexpr (F == VertexFetch::MeshLit) {
        i = TransformMeshLit(state, attributes, first, count, orAll, andAll);
    }
#endif
    std::byte* cache = state.vertexCache;
    const std::size_t bytes = std::size_t(state.vertexBytes);
    std::uint8_t* codes = state.clipCodes;
    for (; i < count; ++i) {
        ClipVertex v;
        FetchAs<F>(state, attributes, v, first + i);
        const std::uint8_t code = CodeOf(v);
        orAll |= code;
        andAll &= code;
        codes[i] = code;
        if (code == 0) {
            Project(state, attributes, v);
        }
        std::memcpy(cache + std::size_t(i) * bytes, &v, bytes);
    }
    orCodes = orAll;
    andCodes = count > 0 ? andAll : 0;
}

// Calls the function template instantiated for the fetch.
template <typename Call> void WithFetch(VertexFetch fetch, Call&& call) {
    switch (fetch) {
    case VertexFetch::MeshLit:
        return call(std::integral_constant<VertexFetch, VertexFetch::MeshLit>{});
    case VertexFetch::MeshColour:
        return call(std::integral_constant<VertexFetch, VertexFetch::MeshColour>{});
    case VertexFetch::MeshLightmap:
        return call(std::integral_constant<VertexFetch, VertexFetch::MeshLightmap>{});
    case VertexFetch::MeshUV:
        return call(std::integral_constant<VertexFetch, VertexFetch::MeshUV>{});
    case VertexFetch::Water:
        return call(std::integral_constant<VertexFetch, VertexFetch::Water>{});
    case VertexFetch::Sheet:
        return call(std::integral_constant<VertexFetch, VertexFetch::Sheet>{});
    case VertexFetch::Vertex16Detail:
        return call(std::integral_constant<VertexFetch, VertexFetch::Vertex16Detail>{});
    case VertexFetch::Vertex16LMap:
        return call(std::integral_constant<VertexFetch, VertexFetch::Vertex16LMap>{});
    case VertexFetch::Vertex16Region:
        return call(std::integral_constant<VertexFetch, VertexFetch::Vertex16Region>{});
    case VertexFetch::Sprite:
        return call(std::integral_constant<VertexFetch, VertexFetch::Sprite>{});
    case VertexFetch::Screen:
        return call(std::integral_constant<VertexFetch, VertexFetch::Screen>{});
    case VertexFetch::Line:
        return call(std::integral_constant<VertexFetch, VertexFetch::Line>{});
    }
}

// The plain part of vertex i of vertices bytes apart.
inline PlainVertex Plain(const std::byte* vertices, int bytes, int i) {
    PlainVertex v;
    std::memcpy(&v, vertices + std::size_t(i) * std::size_t(bytes), sizeof v);
    return v;
}

// The four vertices of a fan run round a rectangle with sides along the screen's axes, from its top left
// corner to the right, and the texture lies on it the same way, each corner at one 1 / w.
bool IsUprightQuad(const std::byte* vertices, int bytes) {
    const PlainVertex v[4] = {Plain(vertices, bytes, 0), Plain(vertices, bytes, 1), Plain(vertices, bytes, 2),
                              Plain(vertices, bytes, 3)};
    return v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[3].x && v[1].x == v[2].x && v[0].u0 == v[3].u0 &&
           v[1].u0 == v[2].u0 && v[0].v0 == v[1].v0 && v[2].v0 == v[3].v0 && v[0].w == v[1].w && v[0].w == v[2].w &&
           v[0].w == v[3].w;
}

} // namespace

void SoftwarePipeline::Fetch(ClipVertex& out, int index) const {
    WithFetch(fetch, [&](auto kind) { FetchAs<decltype(kind)::value>(state, attributes, out, index); });
}

void SoftwarePipeline::ProjectVertex(ClipVertex& v) const { Project(state, attributes, v); }

void SoftwarePipeline::TransformVertices(int first, int count, std::uint8_t& orCodes, std::uint8_t& andCodes) {
    WithFetch(fetch, [&](auto kind) {
        TransformAs<decltype(kind)::value>(state, attributes, first, count, orCodes, andCodes);
    });
}

int SoftwarePipeline::ClipTriangle(const ClipVertex* a, const ClipVertex* b, const ClipVertex* c, std::uint8_t codes,
                                   ClipVertex* out) {
    // Two polygons alternate as input and output of each plane; every plane adds at most one vertex.
    ClipVertex buffers[2][MaxClipVertices];
    ClipVertex* in = buffers[0];
    ClipVertex* next = buffers[1];
    in[0] = *a;
    in[1] = *b;
    in[2] = *c;
    int count = 3;
    for (std::uint8_t plane : ClipOrder) {
        if ((codes & plane) == 0) {
            continue;
        }
        int produced = 0;
        for (int i = 0; i < count; ++i) {
            const ClipVertex& p = in[i];
            const ClipVertex& q = in[(i + 1) % count];
            const float dp = PlaneDistance(p, plane);
            const float dq = PlaneDistance(q, plane);
            if (dp >= 0.0f) {
                next[produced++] = p;
                if (dq < 0.0f) {
                    next[produced++] = Interpolate(p, q, dp / (dp - dq), attributes);
                }
            } else if (dq > 0.0f) {
                next[produced++] = Interpolate(q, p, dq / (dq - dp), attributes);
            }
        }
        if (produced < 3) {
            return 0;
        }
        std::swap(in, next);
        count = produced;
    }
    std::copy(in, in + count, out);
    return count;
}

bool SoftwarePipeline::ClipLine(ClipVertex& a, ClipVertex& b) {
    std::uint8_t codeA = ClipCode(a);
    std::uint8_t codeB = ClipCode(b);
    std::uint8_t usedA = 0;
    std::uint8_t usedB = 0;
    while ((codeA | codeB) != 0) {
        if ((codeA & codeB) != 0) {
            return false;
        }
        const bool moveA = codeA != 0;
        ClipVertex& v = moveA ? a : b;
        const ClipVertex& other = moveA ? b : a;
        std::uint8_t& code = moveA ? codeA : codeB;
        std::uint8_t& used = moveA ? usedA : usedB;
        const std::uint8_t plane = static_cast<std::uint8_t>(code & -code); // lowest bit first
        const float dv = PlaneDistance(v, plane);
        const float dother = PlaneDistance(other, plane);
        if (dv == dother) {
            return false;
        }
        v = Interpolate(v, other, dv / (dv - dother), attributes);
        used |= plane;
        code = static_cast<std::uint8_t>(ClipCode(v) & ~used);
    }
    return true;
}

bool SoftwarePipeline::SourcesHold(const VertexSources& src, int vertexCount, VertexFetch rowFetch) {
    if (vertexCount <= 0) {
        return false;
    }
    int available = 0;
    switch (rowFetch) {
    case VertexFetch::MeshLit:
    case VertexFetch::MeshUV:
        available = src.meshVertices != nullptr ? src.meshVertexCount : 0;
        break;
    case VertexFetch::MeshColour:
    case VertexFetch::Water:
    case VertexFetch::Sheet:
        available =
            src.meshVertices != nullptr && src.colours != nullptr ? std::min(src.meshVertexCount, src.colourCount) : 0;
        break;
    case VertexFetch::MeshLightmap:
        available = src.meshVertices != nullptr && src.lightmapUVs != nullptr
                        ? std::min(src.meshVertexCount, src.lightmapUVCount)
                        : 0;
        break;
    case VertexFetch::Vertex16Detail:
    case VertexFetch::Vertex16LMap:
    case VertexFetch::Vertex16Region:
        available = src.vertices16 != nullptr ? src.vertex16Count : 0;
        break;
    case VertexFetch::Sprite:
        available = src.spriteVertices != nullptr ? src.memoryVertexCount : 0;
        break;
    case VertexFetch::Screen:
        available = src.screenVertices != nullptr ? src.memoryVertexCount : 0;
        break;
    case VertexFetch::Line:
        available = src.lineVertices != nullptr ? src.lineVertexCount : 0;
        break;
    }
    if (available < vertexCount) {
        LogOnce(s_loggedSource,
                "SoftwarePipeline::SourcesHold: draw refused, its vertex sources hold %d of %d vertices", available,
                vertexCount);
        return false;
    }
    return true;
}

namespace {

// The lowest and highest of count indices, folded into lowest and highest, eight at a time where the
// processor has the lanes for it: every draw's indices are checked on the thread that makes the frame.
void LowestAndHighest(const std::uint16_t* indices, int count, std::uint16_t& lowest, std::uint16_t& highest) {
    int i = 0;
#if defined(__SSE2__)
    if (count >= 16) {
        // SSE2 compares 16-bit lanes as signed: with the top bit flipped the order is that of unsigned.
        const __m128i flip = _mm_set1_epi16(std::int16_t(0x8000));
        __m128i low = _mm_set1_epi16(0x7FFF);
        __m128i high = _mm_set1_epi16(std::int16_t(0x8000));
        for (; i + 8 <= count; i += 8) {
            const __m128i lanes = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), flip);
            low = _mm_min_epi16(low, lanes);
            high = _mm_max_epi16(high, lanes);
        }
        alignas(16) std::uint16_t lows[8];
        alignas(16) std::uint16_t highs[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lows), _mm_xor_si128(low, flip));
        _mm_store_si128(reinterpret_cast<__m128i*>(highs), _mm_xor_si128(high, flip));
        for (int lane = 0; lane < 8; ++lane) {
            lowest = std::min(lowest, lows[lane]);
            highest = std::max(highest, highs[lane]);
        }
    }
#endif
    for (; i < count; ++i) {
        lowest = std::min(lowest, indices[i]);
        highest = std::max(highest, indices[i]);
    }
}

} // namespace

SoftwarePipeline::IndexRange SoftwarePipeline::RangeOf(const std::uint16_t* indices, int count) {
    IndexRange range;
    if (indices == nullptr || count <= 0) {
        return range;
    }
    std::uint16_t lowest = 0xFFFF;
    std::uint16_t highest = 0;
    LowestAndHighest(indices, count, lowest, highest);
    range.lowest = lowest;
    range.highest = highest;
    return range;
}

bool SoftwarePipeline::AcceptsTriangles(const RasterState& state, int vertexCount, const std::uint16_t* indices,
                                        int indexCount, bool strip, const IndexRange* known) {
    IndexRange named;
    return CheckTriangles(state, vertexCount, indices, indexCount, strip, named, known);
}

bool SoftwarePipeline::CheckTriangles(const RasterState& state, int vertexCount, const std::uint16_t* indices,
                                      int indexCount, bool strip, IndexRange& named, const IndexRange* known) {
    if (RasterRecorder::ChooseFiller(state, state.row) == SpanFiller::None) {
        return false;
    }
    const SoftRowInfo* info = GetSoftRowInfo(state.row);
    const int triangles = strip ? indexCount - 2 : indexCount / 3;
    if (info == nullptr || triangles <= 0 || indices == nullptr ||
        !SourcesHold(state.sources, vertexCount, info->fetch)) {
        return false;
    }
    // The lowest and highest index in one pass.
    const int used = strip ? indexCount : triangles * 3;
    std::uint16_t lowest = 0xFFFF;
    std::uint16_t highest = 0;
    if (known != nullptr && used == indexCount && known->highest >= known->lowest) {
        lowest = std::uint16_t(known->lowest);
        highest = std::uint16_t(known->highest);
    } else {
        LowestAndHighest(indices, used, lowest, highest);
    }
    if (highest >= vertexCount) {
        const std::uint16_t* outside =
            std::find_if(indices, indices + used, [&](std::uint16_t index) { return index >= vertexCount; });
        LogOnce(s_loggedIndex, "SoftwarePipeline::CheckTriangles: draw refused, index %d outside its %d vertices",
                *outside, vertexCount);
        return false;
    }
    named.lowest = lowest;
    named.highest = highest;
    return true;
}

bool SoftwarePipeline::AcceptsLines(const ColorVertex* vertices, int count) {
    VertexSources lines;
    lines.lineVertices = vertices;
    lines.lineVertexCount = vertices != nullptr ? count : 0;
    return count >= 2 && SourcesHold(lines, count, VertexFetch::Line);
}

SoftwarePipeline::TransformInputs SoftwarePipeline::GatherTransformInputs() const {
    TransformInputs inputs{};
    float* at = inputs.data();
    for (const Matrix* m : {&state.worldView, &state.worldViewProj, &state.worldToUV, &state.worldToMaskUV,
                            &state.worldToLMapUV, &state.worldToDetailUV}) {
        for (const auto& row : m->m) {
            at = std::copy(std::begin(row), std::end(row), at);
        }
    }
    at = std::copy(std::begin(state.materialColour), std::end(state.materialColour), at);
    *at++ = state.waterAlpha;
    for (const Vec3* v : {&state.lightDir, &state.ambient, &state.diffuse, &state.eyePos}) {
        *at++ = v->x;
        *at++ = v->y;
        *at++ = v->z;
    }
    for (float value : {state.halfWidth, state.halfHeight, state.widthF, state.heightF, state.stage1.width,
                        state.stage1.height, state.stage2.width, state.stage2.height}) {
        *at++ = value;
    }
    return inputs;
}

void SoftwarePipeline::DrawTriangleList(int vertexCount, const std::uint16_t* indices, int indexCount,
                                        const IndexRange* known) {
    DrawTriangles(Primitive::List, vertexCount, indices, indexCount, known);
}

void SoftwarePipeline::DrawTriangleStrip(int vertexCount, const std::uint16_t* indices, int indexCount,
                                         const IndexRange* known) {
    DrawTriangles(Primitive::Strip, vertexCount, indices, indexCount, known);
}

void SoftwarePipeline::DrawFan(int vertexCount) {
    constexpr int MaxFanIndices = 24;
    if (vertexCount < 3 || vertexCount * 3 - 6 > MaxFanIndices) {
        return;
    }
    std::uint16_t indices[MaxFanIndices];
    int count = 0;
    for (int i = 1; i + 1 < vertexCount; ++i) {
        indices[count++] = 0;
        indices[count++] = static_cast<std::uint16_t>(i);
        indices[count++] = static_cast<std::uint16_t>(i + 1);
    }
    DrawTriangleList(vertexCount, indices, count);
}

namespace {

// The corners of triangle t of a list or a strip. Every other strip triangle turns the other way;
// exchanging its last two corners (swapped) keeps the winding.
struct Corners {
    int a, b, c;
    bool swapped;
};

Corners CornersOf(bool strip, const std::uint16_t* indices, int t) {
    if (!strip) {
        return {indices[3 * t], indices[3 * t + 1], indices[3 * t + 2], false};
    }
    return {indices[t], indices[t + 1], indices[t + 2], (t & 1) != 0};
}

} // namespace

void SoftwarePipeline::DrawTriangles(Primitive primitive, int vertexCount, const std::uint16_t* indices, int indexCount,
                                     const IndexRange* known) {
    IndexRange named;
    if (state.clipCodes == nullptr ||
        !CheckTriangles(state, vertexCount, indices, indexCount, primitive == Primitive::Strip, named, known)) {
        return;
    }
    raster.SelectFiller(state.row);
    const SoftRowInfo* info = GetSoftRowInfo(state.row);
    attributes = info->attributes;
    fetch = info->fetch;
    const int triangles = primitive == Primitive::List ? indexCount / 3 : indexCount - 2;
    if (named.highest - named.lowest < MaxDrawVertices) {
        DrawPiece(primitive, vertexCount, indices, 0, triangles, named);
        return;
    }
    // The vertices the draw names pass the cache: it is drawn in pieces of whole triangles, in their order,
    // each as long as its vertices from the lowest to the highest fit the cache. A triangle whose own
    // corners lie too far apart for that is drawn alone from its corners.
    const bool strip = primitive == Primitive::Strip;
    int first = 0;
    IndexRange piece;
    for (int t = 0; t < triangles; ++t) {
        const Corners corners = CornersOf(strip, indices, t);
        const int lowest = std::min({corners.a, corners.b, corners.c});
        const int highest = std::max({corners.a, corners.b, corners.c});
        if (highest - lowest >= MaxDrawVertices) {
            if (first < t) {
                DrawPiece(primitive, vertexCount, indices, first, t, piece);
            }
            first = t + 1;
            ClipVertex fetched[3];
            FetchCorners(corners.a, corners.b, corners.c, fetched);
            const std::uint8_t ca = ClipCode(fetched[0]), cb = ClipCode(fetched[1]), cc = ClipCode(fetched[2]);
            if ((ca & cb & cc) == 0) {
                DrawClipped(fetched, std::uint8_t(ca | cb | cc), corners.swapped);
            }
            continue;
        }
        if (first == t) {
            piece = {lowest, highest};
        } else if (std::max(piece.highest, highest) - std::min(piece.lowest, lowest) < MaxDrawVertices) {
            piece = {std::min(piece.lowest, lowest), std::max(piece.highest, highest)};
        } else {
            DrawPiece(primitive, vertexCount, indices, first, t, piece);
            first = t;
            piece = {lowest, highest};
        }
    }
    if (first < triangles) {
        DrawPiece(primitive, vertexCount, indices, first, triangles, piece);
    }
}

void SoftwarePipeline::DrawPiece(Primitive primitive, int vertexCount, const std::uint16_t* indices, int first, int end,
                                 IndexRange named) {
    const SoftRowInfo* info = GetSoftRowInfo(state.row);
    // Only the vertices the indices name are transformed, those from the lowest to the highest: a draw
    // of a few triangles of a large mesh, or a part of a large draw, does only the work of its own. They
    // stay with the rasteriser until the frame is drawn; triangles and clip codes name them from the
    // lowest on. A draw of the streams the previous draw transformed, unchanged and under the same inputs,
    // whose vertices lie among those, names the same vertices and clip codes.
    const VertexSources& src = state.sources;
    const void* streams[4] = {src.meshVertices, src.vertices16, src.colours, src.lightmapUVs};
    const TransformInputs inputs = GatherTransformInputs();
    const bool memorySources = info->fetch == VertexFetch::Sprite || info->fetch == VertexFetch::Screen;
    // The filler's tiles read each vertex whole or its plain part only, and the draw keeps what they read.
    const int bytes = VertexBytes(state.filler);
    const bool reuse = last.valid && src.sameStreams && !memorySources && last.vertexBytes == bytes &&
                       last.recording == raster.GetRecordingNumber() && last.fetch == info->fetch &&
                       last.attributes == attributes && last.vertexCount == vertexCount &&
                       last.named.lowest <= named.lowest && named.highest <= last.named.highest &&
                       std::equal(std::begin(streams), std::end(streams), std::begin(last.streams)) &&
                       std::memcmp(last.inputs.data(), inputs.data(), sizeof inputs) == 0;
    std::uint32_t base = 0;
    std::uint8_t orCodes = 0;
    std::uint8_t andCodes = 0;
    if (reuse) {
        named = last.named;
        base = last.base;
        state.vertexCache = last.vertices;
        state.vertexBytes = bytes;
        orCodes = last.orCodes;
        andCodes = last.andCodes;
    } else {
        const int count = named.highest - named.lowest + 1;
        state.vertexCache = raster.ReserveVertices(count, bytes, base);
        state.vertexBytes = bytes;
        TransformVertices(named.lowest, count, orCodes, andCodes);
        last.valid = andCodes == 0 && !memorySources;
        if (andCodes != 0) {
            raster.ReleaseVertices(count, bytes);
            return;
        }
        last.recording = raster.GetRecordingNumber();
        last.fetch = info->fetch;
        last.attributes = attributes;
        last.vertexCount = vertexCount;
        last.named = named;
        std::copy(std::begin(streams), std::end(streams), std::begin(last.streams));
        last.inputs = inputs;
        last.vertices = state.vertexCache;
        last.vertexBytes = bytes;
        last.base = base;
        last.orCodes = orCodes;
        last.andCodes = andCodes;
    }
    // A screen quad upright on the screen with an opaque texture, the sky's backdrop or a full-screen
    // picture, is copied onto the target row by row instead of being drawn as two triangles.
    if (info->fetch == VertexFetch::Screen && state.filler == SpanFiller::ScreenSprite && orCodes == 0 &&
        primitive == Primitive::List && vertexCount == 4 && first == 0 && end == 2 && named.lowest == 0 &&
        named.highest == 3 && IsUprightQuad(state.vertexCache, bytes)) {
        raster.DrawStoredQuad(base, bytes);
        return;
    }
    const int lowest = named.lowest;
    const std::uint8_t* codes = state.clipCodes;
    // Whole triangles go to the rasteriser a batch at a time; a clipped one sends the batch before it, so
    // that the order stays.
    constexpr int BatchSize = 256;
    std::uint16_t batch[BatchSize][3];
    int batched = 0;
    // With every vertex inside the view, the raster may look at where they all lie.
    const int storedCount = orCodes == 0 ? named.highest - named.lowest + 1 : 0;
    auto send = [&] {
        raster.DrawStoredTriangles(state.vertexCache, bytes, base, batch, batched, storedCount);
        batched = 0;
    };
    const bool strip = primitive == Primitive::Strip;
    for (int t = first; t < end; ++t) {
        const Corners corners = CornersOf(strip, indices, t);
        if (orCodes != 0) {
            const std::uint8_t ca = codes[corners.a - lowest], cb = codes[corners.b - lowest],
                               cc = codes[corners.c - lowest];
            if ((ca & cb & cc) != 0) {
                continue;
            }
            if ((ca | cb | cc) != 0) {
                send();
                ClipVertex fetched[3];
                FetchCorners(corners.a, corners.b, corners.c, fetched);
                DrawClipped(fetched, std::uint8_t(ca | cb | cc), corners.swapped);
                continue;
            }
        }
        std::uint16_t* triangle = batch[batched];
        triangle[0] = std::uint16_t(corners.a - lowest);
        triangle[1] = std::uint16_t((corners.swapped ? corners.c : corners.b) - lowest);
        triangle[2] = std::uint16_t((corners.swapped ? corners.b : corners.c) - lowest);
        if (++batched == BatchSize) {
            send();
        }
    }
    send();
}

void SoftwarePipeline::FetchCorners(int ia, int ib, int ic, ClipVertex (&corners)[3]) const {
    Fetch(corners[0], ia);
    Fetch(corners[1], ib);
    Fetch(corners[2], ic);
}

void SoftwarePipeline::DrawClipped(ClipVertex (&corners)[3], std::uint8_t codes, bool swapped) {
    ClipVertex polygon[MaxClipVertices];
    const int count = ClipTriangle(&corners[0], &corners[1], &corners[2], codes, polygon);
    for (int i = 0; i < count; ++i) {
        ProjectVertex(polygon[i]);
    }
    for (int j = 1; j + 1 < count; ++j) {
        if (swapped) {
            raster.DrawTriangle(&polygon[0], &polygon[j + 1], &polygon[j]);
        } else {
            raster.DrawTriangle(&polygon[0], &polygon[j], &polygon[j + 1]);
        }
    }
}

void SoftwarePipeline::DrawLineList(const ColorVertex* vertices, int count) { DrawLines(vertices, count, 2); }

void SoftwarePipeline::DrawLineStrip(const ColorVertex* vertices, int count) { DrawLines(vertices, count, 1); }

void SoftwarePipeline::DrawLines(const ColorVertex* vertices, int count, int stride) {
    if (vertices != nullptr && count > MaxDrawVertices) {
        // More vertices than the cache holds go in pieces of whole lines: a list's pieces of whole pairs
        // (the cache holds an even number), a strip's sharing their end vertices.
        static_assert(MaxDrawVertices % 2 == 0);
        const int step = stride == 2 ? MaxDrawVertices : MaxDrawVertices - 1;
        for (int first = 0; first + 1 < count; first += step) {
            DrawLines(vertices + first, std::min(count - first, MaxDrawVertices), stride);
        }
        return;
    }
    // Lines always take line vertices with their colour, whichever row is current.
    attributes = GetSoftRowInfo(static_cast<int>(SoftRow::Line2d))->attributes;
    // The caller's vertices are borrowed for this call only.
    struct Borrow {
        VertexSources& sources;
        ~Borrow() {
            sources.lineVertices = nullptr;
            sources.lineVertexCount = 0;
        }
    } borrow{state.sources};
    state.sources.lineVertices = vertices;
    state.sources.lineVertexCount = vertices != nullptr ? count : 0;
    if (state.clipCodes == nullptr || !AcceptsLines(vertices, count)) {
        return;
    }
    fetch = VertexFetch::Line;
    // Lines keep only their end points, so the room for their vertices is given back after the draw. They
    // overwrite the clip codes, so no later draw takes over the vertices of the draw before.
    last.valid = false;
    std::uint32_t base = 0;
    state.vertexCache = raster.ReserveVertices(count, int(sizeof(ClipVertex)), base);
    state.vertexBytes = int(sizeof(ClipVertex));
    struct Room {
        RasterRecorder& raster;
        int count;
        ~Room() { raster.ReleaseVertices(count, int(sizeof(ClipVertex))); }
    } room{raster, count};
    std::uint8_t orCodes = 0;
    std::uint8_t andCodes = 0;
    TransformVertices(0, count, orCodes, andCodes);
    if (andCodes != 0) {
        return;
    }
    const ClipVertex* cache = reinterpret_cast<const ClipVertex*>(state.vertexCache);
    const std::uint8_t* codes = state.clipCodes;
    for (int i = 0; i + 1 < count; i += stride) {
        const std::uint8_t ca = codes[i], cb = codes[i + 1];
        if ((ca | cb) == 0) {
            raster.DrawLine(&cache[i], &cache[i + 1]);
            continue;
        }
        if ((ca & cb) != 0) {
            continue;
        }
        ClipVertex a, b;
        Fetch(a, i);
        Fetch(b, i + 1);
        if (ClipLine(a, b)) {
            ProjectVertex(a);
            ProjectVertex(b);
            raster.DrawLine(&a, &b);
        }
    }
}
