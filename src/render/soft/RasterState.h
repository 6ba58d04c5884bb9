// The software renderer's working state: one record that the device fills (targets, matrices, light,
// bound textures, vertex sources) and that the vertex pipeline and the rasteriser read while drawing.
#pragma once

#include "geometry/Matrix.h"
#include "render/soft/SoftTypes.h"

#include <cstddef>
#include <cstdint>

// One texture level as the span fillers sample it. Sizes and the row pitch in texels are powers of two,
// so a texel index is a mask and a shift.
struct SamplerLevel {
    const void* bits = nullptr;
    float width = 0.0f;
    float height = 0.0f;
    int pitch = 0; // bytes per row
    std::uint32_t widthMask = 0;
    std::uint32_t heightMask = 0;
    int pitchShift = 0; // log2 of the row pitch in texels

    bool IsBound() const { return bits != nullptr; }
};

// Describes a locked level. texelBytes is 4 for 32-bit texels and 2 for the 16-bit mask. Sizes or a
// pitch that are not powers of two cannot be sampled by mask and shift; such a level is logged and left
// unbound, so the draws that need it draw nothing rather than read past the texture.
SamplerLevel DescribeLevel(const void* bits, int width, int height, int pitch, int texelBytes);

constexpr int MaxSamplerLevels = 16;

// The base texture: every mip level and whether its texels carry alpha.
struct BaseSampler {
    SamplerLevel levels[MaxSamplerLevels];
    int levelCount = 0;
    bool hasAlpha = false;
};

// The vertex sources of the current draw. A source that is missing has a null pointer and count 0.
struct VertexSources {
    const MeshVertex* meshVertices = nullptr;
    int meshVertexCount = 0;
    const ColorVertex* vertices16 = nullptr;
    int vertex16Count = 0;
    const std::uint32_t* colours = nullptr;
    int colourCount = 0;
    const LightmapUV* lightmapUVs = nullptr;
    int lightmapUVCount = 0;
    const SpriteVertex* spriteVertices = nullptr;
    const ScreenVertex* screenVertices = nullptr;
    int memoryVertexCount = 0; // of the sprite or screen vertices
    const ColorVertex* lineVertices = nullptr;
    int lineVertexCount = 0;
    // The mesh, 16-byte, colour and lightmap streams are the buffers of the previous indexed draw and
    // nothing has written to them since.
    bool sameStreams = false;

    bool operator==(const VertexSources&) const = default;
};

struct RasterState {
    int row = -1; // no shader row
    int width = 0;
    int height = 0;
    float widthF = 0.0f;
    float heightF = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;

    Matrix worldView;
    Matrix worldViewProj;
    Matrix worldToUV;
    Matrix worldToMaskUV;
    Matrix worldToLMapUV;
    Matrix worldToDetailUV;

    float materialColour[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    float waterAlpha = 1.0f;
    Vec3 lightDir{0.0f, 0.0f, 1.0f}; // towards the light, view space
    Vec3 ambient;                    // 0 ... 255
    Vec3 diffuse{1.0f, 1.0f, 1.0f};  // 0 ... 1
    Vec3 eyePos;

    // Colour target: 32-bit X8R8G8B8 pixels, pitch in pixels. Depth: one value per pixel, rows of depthPitch.
    std::uint32_t* colour = nullptr;
    int colourPitch = 0;
    std::uint32_t* depth = nullptr;
    int depthPitch = 0;

    BaseSampler stage0;
    SamplerLevel stage1; // lightmap
    SamplerLevel stage2; // mask, 16-bit texels

    SpanFiller filler = SpanFiller::None;
    int attributes = 0; // AttrUV1 | AttrUV2 | AttrColour of the current row

    VertexSources sources;

    // The transformed vertices of the current draw call from the lowest index it names on, vertexBytes
    // apart (a whole ClipVertex or its plain part, see VertexBytes), kept by the rasteriser until the frame
    // is drawn, and the clip codes of its vertices by their index (room for MaxDrawVertices, the caller's).
    std::byte* vertexCache = nullptr;
    int vertexBytes = int(sizeof(ClipVertex));
    std::uint8_t* clipCodes = nullptr;

    // Back to the state of a new frame: no row, identity matrices (the detail matrix zero), white material,
    // water alpha 1, light from +z with no ambient and white diffuse, no textures and no vertex sources.
    // The targets, the viewport size and the clip codes stay.
    void Reset();
    void SetViewportSize(int viewportWidth, int viewportHeight);
};
