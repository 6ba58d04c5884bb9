// Private to the rasteriser: the span fillers' arithmetic and their loop, which the fillers' table and the
// band drawing instantiate for each filler.
//
// Channel arithmetic follows the packed 16-bit lane form: a texel or pixel channel t (0 ... 255) enters as
// t * 64, a colour lane already holds c * 64, a product of two such values is (a * b) >> 16 and is brought
// back to a channel by further shifts, and every result is saturated to 0 ... 255. All four channels,
// alpha included, go through every operation.
//
// Each filler exists twice: a plain one that works channel by channel, and one that holds a pixel's four
// channels as 16-bit lanes of an SSE2 register, where the multiply-high, the arithmetic shifts, the
// saturating add of the colour steps and the saturating pack are exactly the operations above. The plain
// ones are the reference the tests hold the vector ones to, and serve where SSE2 is missing.
#pragma once

#include "render/soft/SoftRasterLocal.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#define QM_SOFT_SSE2 1
#else
#define QM_SOFT_SSE2 0
#endif

namespace SoftSpans {

struct FillerTraits {
    bool depthTest;
    bool depthWrite;
    bool alphaTest;
    bool colour; // steps the colour lanes
};

constexpr FillerTraits Traits(SpanFiller filler) {
    switch (filler) {
    case SpanFiller::Copy:
        return {false, false, false, false};
    case SpanFiller::Textured:
        return {true, true, false, false};
    case SpanFiller::Lightmapped:
        return {true, true, false, false};
    case SpanFiller::LightmappedAlphaTest:
        return {true, true, true, false};
    case SpanFiller::FrameTimesTexel:
        return {true, false, false, false};
    case SpanFiller::Water:
        return {true, false, false, true};
    case SpanFiller::Billboard:
        return {true, false, false, true};
    case SpanFiller::Lit:
        return {true, true, false, true};
    case SpanFiller::VertexLit:
        return {true, true, false, true};
    case SpanFiller::Text:
        return {false, false, false, true};
    case SpanFiller::LitAlphaTest:
        return {true, true, true, true};
    case SpanFiller::VertexLitAlphaTest:
        return {true, true, true, true};
    case SpanFiller::Region:
        return {true, false, false, true};
    case SpanFiller::ScreenSprite:
        return {false, false, true, false};
    default:
        return {false, false, false, false};
    }
}

// A texel passes the alpha test when, read as one unsigned number, it is at least 0x7FFFFFFF: in effect
// an alpha of 128 or more.
constexpr std::uint32_t AlphaTestThreshold = 0x7FFFFFFFu;
// A mask texel at or above this lets the region draw.
constexpr std::uint32_t MaskThreshold = 0x7FFFu;

inline int Channel(std::uint32_t pixel, int i) { return static_cast<int>((pixel >> (8 * i)) & 0xFFu); }

inline std::uint32_t Saturate(int value) { return static_cast<std::uint32_t>(std::clamp(value, 0, 255)); }

// (a * 64) * (b * 64) >> 16 is a * b / 16; one more shift of 3 or 4 divides by 128 or 256.
template <int Shift> inline std::uint32_t ModulateTexels(std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int product = ((Channel(a, i) * 64) * (Channel(b, i) * 64)) >> 16;
        out |= Saturate(product >> Shift) << (8 * i);
    }
    return out;
}

template <int Shift> inline std::uint32_t ModulateLanes(std::uint32_t t, const std::int32_t* lanes) {
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int product = ((Channel(t, i) * 64) * lanes[i]) >> 16;
        out |= Saturate(product >> Shift) << (8 * i);
    }
    return out;
}

// d + (t - d) * a / 256 with a given as a lane (a * 64).
inline std::uint32_t BlendByLane(std::uint32_t t, std::uint32_t d, std::int32_t alphaLane) {
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int dc = Channel(d, i);
        const int delta = (((Channel(t, i) - dc) * 64) * alphaLane) >> 16;
        out |= Saturate(dc + (delta >> 4)) << (8 * i);
    }
    return out;
}

// d + (t - d) * (tA / 256) * (A / 256): the difference is scaled by the texel's alpha and then by the
// colour alpha, each product brought back to the lane form by a shift of 2.
inline std::uint32_t BlendBillboard(std::uint32_t t, std::uint32_t d, std::int32_t alphaLane) {
    const int texelAlpha = Channel(t, 3) * 64;
    std::uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        const int dc = Channel(d, i);
        const int byTexel = ((((Channel(t, i) - dc) * 64) * texelAlpha) >> 16) * 4;
        const int byColour = ((byTexel * alphaLane) >> 16) * 4;
        out |= Saturate(dc + (byColour >> 6)) << (8 * i);
    }
    return out;
}

inline std::int32_t AddSaturated16(std::int32_t lane, std::int32_t step) {
    return std::clamp(lane + step, -32768, 32767);
}

// The plain channel arithmetic.
struct ScalarMath {
    using Lanes = std::array<std::int32_t, 4>;

    static Lanes Load(const std::int16_t* lanes) { return {lanes[0], lanes[1], lanes[2], lanes[3]}; }
    static void Store(const Lanes& lanes, std::int16_t* out) {
        for (int c = 0; c < 4; ++c) {
            out[c] = static_cast<std::int16_t>(lanes[size_t(c)]);
        }
    }
    static Lanes Step(const Lanes& lanes, const Lanes& steps) {
        Lanes out;
        for (int c = 0; c < 4; ++c) {
            out[c] = AddSaturated16(lanes[c], steps[c]);
        }
        return out;
    }
    template <int Shift> static std::uint32_t Modulate(std::uint32_t t, const Lanes& lanes) {
        return ModulateLanes<Shift>(t, lanes.data());
    }
    template <int Shift> static std::uint32_t ModulateTexel(std::uint32_t a, std::uint32_t b) {
        return ModulateTexels<Shift>(a, b);
    }
    static std::uint32_t Blend(std::uint32_t t, std::uint32_t d, const Lanes& lanes) {
        return BlendByLane(t, d, lanes[3]);
    }
    static std::uint32_t Billboard(std::uint32_t t, std::uint32_t d, const Lanes& lanes) {
        return BlendBillboard(t, d, lanes[3]);
    }
};

#if QM_SOFT_SSE2
// The same arithmetic on the four 16-bit lanes of a register's low half.
struct Sse2Math {
    using Lanes = __m128i;

    static Lanes Load(const std::int16_t* lanes) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lanes)); }
    static void Store(Lanes lanes, std::int16_t* out) { _mm_storel_epi64(reinterpret_cast<__m128i*>(out), lanes); }
    static Lanes Step(Lanes lanes, Lanes steps) { return _mm_adds_epi16(lanes, steps); }
    static __m128i Unpack(std::uint32_t pixel) {
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), _mm_setzero_si128());
    }
    static std::uint32_t Pack(__m128i words) {
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
    static __m128i Alpha(__m128i words) { return _mm_shufflelo_epi16(words, 0xFF); }

    template <int Shift> static std::uint32_t Modulate(std::uint32_t t, Lanes lanes) {
        return Pack(_mm_srai_epi16(_mm_mulhi_epi16(_mm_slli_epi16(Unpack(t), 6), lanes), Shift));
    }
    template <int Shift> static std::uint32_t ModulateTexel(std::uint32_t a, std::uint32_t b) {
        return Pack(_mm_srai_epi16(_mm_mulhi_epi16(_mm_slli_epi16(Unpack(a), 6), _mm_slli_epi16(Unpack(b), 6)), Shift));
    }
    static std::uint32_t Blend(std::uint32_t t, std::uint32_t d, Lanes lanes) {
        const __m128i dw = Unpack(d);
        const __m128i diff = _mm_slli_epi16(_mm_sub_epi16(Unpack(t), dw), 6);
        return Pack(_mm_add_epi16(dw, _mm_srai_epi16(_mm_mulhi_epi16(diff, Alpha(lanes)), 4)));
    }
    static std::uint32_t Billboard(std::uint32_t t, std::uint32_t d, Lanes lanes) {
        const __m128i dw = Unpack(d);
        const __m128i tw = Unpack(t);
        const __m128i diff = _mm_slli_epi16(_mm_sub_epi16(tw, dw), 6);
        const __m128i byTexel = _mm_slli_epi16(_mm_mulhi_epi16(diff, Alpha(_mm_slli_epi16(tw, 6))), 2);
        const __m128i byColour = _mm_slli_epi16(_mm_mulhi_epi16(byTexel, Alpha(lanes)), 2);
        return Pack(_mm_add_epi16(dw, _mm_srai_epi16(byColour, 6)));
    }
};

// The lit fillers' loop two pixels at a time: both texels are modulated by their colour lanes in one
// register, the same lane arithmetic as one pixel at a time, and both pixels stored together where both
// pass the depth test. Steps the span's locals over the pairs; gives the pixels done, n rounded down to
// even.
template <int Shift>
__attribute__((always_inline)) inline int
LitPairs(int n, const std::uint32_t* texels, std::uint32_t widthMask, std::uint32_t heightMask, int pitchShift,
         std::uint32_t*& colour, std::uint32_t*& depth, std::uint32_t& z, std::uint32_t dz, std::uint32_t& u0,
         std::uint32_t& v0, std::uint32_t du0, std::uint32_t dv0, __m128i& lanes, __m128i laneSteps) {
    const __m128i zero = _mm_setzero_si128();
    // The lanes of a pixel and of the one after it; each half steps twice a pair, as it would pixel by pixel.
    const __m128i steps = _mm_unpacklo_epi64(laneSteps, laneSteps);
    __m128i pair = _mm_unpacklo_epi64(lanes, _mm_adds_epi16(lanes, laneSteps));
    auto texel = [&](std::uint32_t u, std::uint32_t v) {
        return texels[((u >> 12) & widthMask) + (((v >> 12) & heightMask) << pitchShift)];
    };
    const int pairs = n & ~1;
    for (int i = 0; i < pairs; i += 2) {
        const std::uint32_t z1 = z + dz;
        const __m128i both = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(texel(u0, v0))),
                                                _mm_cvtsi32_si128(static_cast<int>(texel(u0 + du0, v0 + dv0))));
        const __m128i words = _mm_slli_epi16(_mm_unpacklo_epi8(both, zero), 6);
        const __m128i out = _mm_packus_epi16(_mm_srai_epi16(_mm_mulhi_epi16(words, pair), Shift), zero);
        const bool first = z <= depth[0];
        const bool second = z1 <= depth[1];
        if (first && second) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(colour), out);
            depth[0] = z;
            depth[1] = z1;
        } else {
            if (first) {
                colour[0] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(out));
                depth[0] = z;
            }
            if (second) {
                colour[1] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
                depth[1] = z1;
            }
        }
        colour += 2;
        depth += 2;
        z = z1 + dz;
        u0 += 2 * du0;
        v0 += 2 * dv0;
        pair = _mm_adds_epi16(_mm_adds_epi16(pair, steps), steps);
    }
    lanes = pair;
    return pairs;
}

// The alpha-tested lit fillers' loop four pixels at a time. The depths of the four are tested first, and
// a group that is hidden costs no texel: it is only stepped over. Otherwise the four texels are fetched,
// tested for alpha and modulated by their colour lanes two pixels to a register, and the pixels and
// depths that pass both tests are written; the others keep what they held. The lanes step pixel by pixel
// as they would one pixel at a time. Steps the span's locals over the groups; gives the pixels done, n
// rounded down to a multiple of four.
template <int Shift>
__attribute__((always_inline)) inline int
LitAlphaQuads(int n, const std::uint32_t* texels, std::uint32_t widthMask, std::uint32_t heightMask, int pitchShift,
              std::uint32_t*& colour, std::uint32_t*& depth, std::uint32_t& z, std::uint32_t dz, std::uint32_t& u0,
              std::uint32_t& v0, std::uint32_t du0, std::uint32_t dv0, __m128i& lanes, __m128i laneSteps) {
    const int quads = n & ~3;
    if (quads == 0) {
        return 0;
    }
    const __m128i zero = _mm_setzero_si128();
    // Unsigned comparisons as signed ones of values with their top bit flipped.
    const __m128i bias = _mm_set1_epi32(static_cast<int>(0x80000000u));
    const __m128i alphaBound = _mm_set1_epi32(static_cast<int>((AlphaTestThreshold - 1u) ^ 0x80000000u));
    const __m128i steps = _mm_unpacklo_epi64(laneSteps, laneSteps);
    __m128i pair = _mm_unpacklo_epi64(lanes, _mm_adds_epi16(lanes, laneSteps));
    __m128i zs = _mm_setr_epi32(static_cast<int>(z), static_cast<int>(z + dz), static_cast<int>(z + 2 * dz),
                                static_cast<int>(z + 3 * dz));
    const __m128i zStep = _mm_set1_epi32(static_cast<int>(4 * dz));
    auto texel = [&](std::uint32_t u, std::uint32_t v) {
        return texels[((u >> 12) & widthMask) + (((v >> 12) & heightMask) << pitchShift)];
    };
    for (int i = 0; i < quads; i += 4) {
        const __m128i next = _mm_adds_epi16(_mm_adds_epi16(pair, steps), steps);
        const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depth));
        // All ones where z is at most the depth held.
        const __m128i nearer =
            _mm_xor_si128(_mm_cmpgt_epi32(_mm_xor_si128(zs, bias), _mm_xor_si128(held, bias)), _mm_set1_epi32(-1));
        if (_mm_movemask_epi8(nearer) != 0) {
            const __m128i four =
                _mm_setr_epi32(static_cast<int>(texel(u0, v0)), static_cast<int>(texel(u0 + du0, v0 + dv0)),
                               static_cast<int>(texel(u0 + 2 * du0, v0 + 2 * dv0)),
                               static_cast<int>(texel(u0 + 3 * du0, v0 + 3 * dv0)));
            const __m128i pass = _mm_and_si128(nearer, _mm_cmpgt_epi32(_mm_xor_si128(four, bias), alphaBound));
            if (_mm_movemask_epi8(pass) != 0) {
                const __m128i low = _mm_slli_epi16(_mm_unpacklo_epi8(four, zero), 6);
                const __m128i high = _mm_slli_epi16(_mm_unpackhi_epi8(four, zero), 6);
                const __m128i out = _mm_packus_epi16(_mm_srai_epi16(_mm_mulhi_epi16(low, pair), Shift),
                                                     _mm_srai_epi16(_mm_mulhi_epi16(high, next), Shift));
                const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(colour),
                                 _mm_or_si128(_mm_and_si128(pass, out), _mm_andnot_si128(pass, old)));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(depth),
                                 _mm_or_si128(_mm_and_si128(pass, zs), _mm_andnot_si128(pass, held)));
            }
        }
        colour += 4;
        depth += 4;
        zs = _mm_add_epi32(zs, zStep);
        u0 += 4 * du0;
        v0 += 4 * dv0;
        pair = _mm_adds_epi16(_mm_adds_epi16(next, steps), steps);
    }
    z = static_cast<std::uint32_t>(_mm_cvtsi128_si32(zs));
    lanes = pair;
    return quads;
}
#endif

// Whether any of the n pixels from depth on passes the depth test for the depths z, z + dz, z + 2 dz ...
// (added modulo 2^32): where none does, the span draws nothing.
inline bool AnyNearer(const std::uint32_t* depth, std::uint32_t z, std::uint32_t dz, int n) {
    int i = 0;
#if QM_SOFT_SSE2
    const __m128i bias = _mm_set1_epi32(static_cast<int>(0x80000000u));
    __m128i zs =
        _mm_setr_epi32(static_cast<int>(z ^ 0x80000000u), static_cast<int>((z + dz) ^ 0x80000000u),
                       static_cast<int>((z + 2 * dz) ^ 0x80000000u), static_cast<int>((z + 3 * dz) ^ 0x80000000u));
    const __m128i zStep = _mm_set1_epi32(static_cast<int>(4 * dz));
    for (; i + 4 <= n; i += 4) {
        const __m128i held = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(depth + i)), bias);
        // z > held in all four lanes: all of them hidden.
        if (_mm_movemask_epi8(_mm_cmpgt_epi32(zs, held)) != 0xFFFF) {
            return true;
        }
        zs = _mm_add_epi32(zs, zStep);
    }
    z += std::uint32_t(i) * dz;
#endif
    for (; i < n; ++i, z += dz) {
        if (z <= depth[i]) {
            return true;
        }
    }
    return false;
}

template <SpanFiller F, typename Math> inline void Fill(SpanState& s, int n, const FillerSamplers& samplers) {
    constexpr FillerTraits traits = Traits(F);
    constexpr bool lightmap = F == SpanFiller::Lightmapped || F == SpanFiller::LightmappedAlphaTest;
    constexpr bool region = F == SpanFiller::Region;

    const SamplerLevel& base = samplers.base;
    const auto* texels = static_cast<const std::uint32_t*>(base.bits);
    const std::uint32_t widthMask = base.widthMask;
    const std::uint32_t heightMask = base.heightMask;
    const int pitchShift = base.pitchShift;

    const SamplerLevel lmap = samplers.lightmap;
    const auto* lmapTexels = static_cast<const std::uint32_t*>(lmap.bits);
    const SamplerLevel mask = samplers.mask;
    const auto* maskTexels = static_cast<const std::uint16_t*>(mask.bits);

    // Everything stepped lives in locals: the pixel stores could otherwise alias the span state and make
    // the compiler read every step from memory again for each pixel.
    std::uint32_t* colour = s.colour;
    std::uint32_t* depth = s.depth;
    std::uint32_t z = s.z;
    std::uint32_t u0 = s.u0, v0 = s.v0, u1 = s.u1, v1 = s.v1, u2 = s.u2, v2 = s.v2;
    const std::uint32_t dz = s.dz, du0 = s.du0, dv0 = s.dv0, du1 = s.du1, dv1 = s.dv1, du2 = s.du2, dv2 = s.dv2;
    typename Math::Lanes lanes = Math::Load(s.lanes);
    const typename Math::Lanes laneSteps = Math::Load(s.laneSteps);

    int i = 0;
#if QM_SOFT_SSE2
    if constexpr (std::is_same_v<Math, Sse2Math> && (F == SpanFiller::Lit || F == SpanFiller::VertexLit)) {
        // The pairs test and write the depth and step the colour lanes, and know no alpha test.
        static_assert(traits.depthTest && traits.depthWrite && !traits.alphaTest && traits.colour);
        constexpr int shift = F == SpanFiller::Lit ? 4 : 3;
        i = LitPairs<shift>(n, texels, widthMask, heightMask, pitchShift, colour, depth, z, dz, u0, v0, du0, dv0, lanes,
                            laneSteps);
    }
    if constexpr (std::is_same_v<Math, Sse2Math> &&
                  (F == SpanFiller::LitAlphaTest || F == SpanFiller::VertexLitAlphaTest)) {
        static_assert(traits.depthTest && traits.depthWrite && traits.alphaTest && traits.colour);
        constexpr int shift = F == SpanFiller::LitAlphaTest ? 4 : 3;
        i = LitAlphaQuads<shift>(n, texels, widthMask, heightMask, pitchShift, colour, depth, z, dz, u0, v0, du0, dv0,
                                 lanes, laneSteps);
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t t = texels[((u0 >> 12) & widthMask) + (((v0 >> 12) & heightMask) << pitchShift)];
        bool draw = true;
        if constexpr (traits.depthTest) {
            draw = z <= *depth;
        }
        if constexpr (traits.alphaTest) {
            draw = draw && t >= AlphaTestThreshold;
        }
        if constexpr (region) {
            // The mask does not repeat: coordinates outside it draw nothing.
            const std::uint32_t mu = u2 >> 12;
            const std::uint32_t mv = v2 >> 12;
            draw = draw && mu <= mask.widthMask && mv <= mask.heightMask &&
                   maskTexels[mu + (mv << mask.pitchShift)] >= MaskThreshold;
        }
        if (draw) {
            std::uint32_t out;
            if constexpr (F == SpanFiller::Lightmapped || F == SpanFiller::LightmappedAlphaTest) {
                const std::uint32_t l =
                    lmapTexels[((u1 >> 12) & lmap.widthMask) + (((v1 >> 12) & lmap.heightMask) << lmap.pitchShift)];
                out = Math::template ModulateTexel<3>(t, l);
            } else if constexpr (F == SpanFiller::FrameTimesTexel) {
                out = Math::template ModulateTexel<3>(*colour, t);
            } else if constexpr (F == SpanFiller::Water) {
                out = Math::Blend(t, *colour, lanes);
            } else if constexpr (F == SpanFiller::Billboard) {
                out = Math::Billboard(t, *colour, lanes);
            } else if constexpr (F == SpanFiller::Lit || F == SpanFiller::Text || F == SpanFiller::LitAlphaTest ||
                                 F == SpanFiller::Region) {
                out = Math::template Modulate<4>(t, lanes);
            } else if constexpr (F == SpanFiller::VertexLit || F == SpanFiller::VertexLitAlphaTest) {
                out = Math::template Modulate<3>(t, lanes);
            } else {
                out = t;
            }
            *colour = out;
            if constexpr (traits.depthWrite) {
                *depth = z;
            }
        }
        ++colour;
        ++depth;
        z += dz;
        u0 += du0;
        v0 += dv0;
        if constexpr (lightmap) {
            u1 += du1;
            v1 += dv1;
        }
        if constexpr (region) {
            u2 += du2;
            v2 += dv2;
        }
        if constexpr (traits.colour) {
            lanes = Math::Step(lanes, laneSteps);
        }
    }

    s.colour = colour;
    s.depth = depth;
    s.z = z;
    s.u0 = u0;
    s.v0 = v0;
    s.u1 = u1;
    s.v1 = v1;
    s.u2 = u2;
    s.v2 = v2;
    Math::Store(lanes, s.lanes);
}

#if QM_SOFT_SSE2
using FastMath = Sse2Math;
#else
using FastMath = ScalarMath;
#endif

} // namespace SoftSpans
