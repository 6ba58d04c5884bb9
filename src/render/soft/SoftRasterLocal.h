// Private to the rasteriser: the recorded work of a frame, the drawing of one band of it, the stepping
// state of one span and the span fillers that consume it.
#pragma once

#include "render/soft/RasterState.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// floor(value) as an integer, for values well inside the range of int.
inline int FloorToInt(double value) {
#if defined(__SSE2__)
    const int truncated = _mm_cvttsd_si32(_mm_set_sd(value));
#else
    const int truncated = static_cast<int>(value);
#endif
    return truncated - (value < double(truncated) ? 1 : 0);
}

// The textures a span filler samples: the base texture's level chosen for the triangle, the lightmap
// and the mask.
struct FillerSamplers {
    SamplerLevel base;
    SamplerLevel lightmap;
    SamplerLevel mask;
};

// Fixed-point stepping of one span. Depth is z * 2^24; texture coordinates are texels with 12 fraction
// bits; colour lanes hold a channel c (0 ... 255) as c * 64 in the byte order of a pixel (blue, green,
// red, alpha) and step with signed saturation.
struct SpanState {
    std::uint32_t* colour = nullptr;
    std::uint32_t* depth = nullptr;
    std::uint32_t z = 0;
    std::uint32_t dz = 0; // a signed step added modulo 2^32
    std::int16_t lanes[4] = {};
    std::int16_t laneSteps[4] = {};
    std::uint32_t u0 = 0, v0 = 0, du0 = 0, dv0 = 0;
    std::uint32_t u1 = 0, v1 = 0, du1 = 0, dv1 = 0;
    std::uint32_t u2 = 0, v2 = 0, du2 = 0, dv2 = 0;
};

// Which stepped values a filler reads, so that the span set-up computes only those.
bool FillerUsesLightmap(SpanFiller filler);
bool FillerUsesMask(SpanFiller filler);
bool FillerUsesColour(SpanFiller filler);

// Runs the filler over n pixels from the span state's addresses, advancing every address and step.
void RunSpanFiller(SpanFiller filler, SpanState& span, int n, const FillerSamplers& samplers);
using SpanFillerFunction = void (*)(SpanState& span, int n, const FillerSamplers& samplers);
// The function RunSpanFiller calls for the filler; null for none.
SpanFillerFunction GetSpanFiller(SpanFiller filler);
// The same filler in plain channel-by-channel arithmetic, which the vector one must match bit for bit.
void RunReferenceFiller(SpanFiller filler, SpanState& span, int n, const FillerSamplers& samplers);

// ---- Recorded work ----

// What a recorded triangle is drawn with: its filler and the textures bound when it was recorded.
struct DrawSetup {
    SpanFiller filler = SpanFiller::None;
    BaseSampler stage0;
    SamplerLevel stage1;
    SamplerLevel stage2;
};

struct TriangleRecord {
    std::uint32_t vertices[3]; // in the vertex blocks
    std::uint32_t setup;       // in the draw set-ups
};

// A line as Bresenham's algorithm walks it: integer end points inside the target and the colour.
struct LineRecord {
    std::int32_t x0, y0, x1, y1;
    std::uint32_t colour;
};

// Transformed vertices kept for the frame, in blocks of MaxDrawVertices that never move, so that a draw's
// vertices stay where the pipeline wrote them while later draws add more.
class VertexBlocks {
public:
    static constexpr int BlockShift = 15;
    static constexpr std::uint32_t BlockSize = 1u << BlockShift;
    static_assert(BlockSize == MaxDrawVertices);

    // count vertices in one block; first is the index of the first.
    ClipVertex* Reserve(int count, std::uint32_t& first);
    // Gives back the last count vertices of the latest reservation, when nothing refers to them.
    void Release(int count) { used -= std::min(used, std::uint32_t(std::max(count, 0))); }
    const ClipVertex& At(std::uint32_t index) const { return blocks[index >> BlockShift][index & (BlockSize - 1)]; }
    // The blocks' addresses, block by block.
    void CopyAddresses(std::vector<const ClipVertex*>& to) const;
    // Forgets the vertices; the blocks stay for the next frame.
    void Clear();

private:
    std::vector<std::unique_ptr<ClipVertex[]>> blocks;
    std::uint32_t block = 0; // the block being filled
    std::uint32_t used = 0;  // vertices used in it
};

// The part of the targets one band draws: rows top ... bottom - 1.
struct BandTarget {
    std::uint32_t* colour = nullptr;
    int colourPitch = 0;
    std::uint32_t* depth = nullptr;
    int depthPitch = 0;
    int width = 0;
    int height = 0;
    int top = 0;
    int bottom = 0;
};

// How a triangle is set up: small ones in single precision unless the full set-up is asked for.
enum class TriangleSetup { Fitting, Full };

// Draws what of the triangle or line lies in the band's rows, exactly as drawing it whole would there.
void DrawTriangleInBand(const BandTarget& target, const DrawSetup& setup, const ClipVertex& a, const ClipVertex& b,
                        const ClipVertex& c, TriangleSetup how = TriangleSetup::Fitting);
void DrawLineInBand(const BandTarget& target, const LineRecord& line);
// An upright screen rectangle of a screen-sprite set-up from three of its corners: top left, top right and
// bottom right.
void DrawQuadInBand(const BandTarget& target, const DrawSetup& setup, const ClipVertex& topLeft,
                    const ClipVertex& topRight, const ClipVertex& bottomRight);
