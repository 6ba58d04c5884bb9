// The plain records the software renderer works on: the transformed vertex the pipeline gives the
// rasteriser, the shader-table rows and the span fillers. The vertex formats are the render layer's.
#pragma once

#include "render/VertexFormats.h"

#include <cstdint>

// One vertex of a draw call. Before projection x, y, z, w are clip-space; after it x and y are pixels
// (y down), z is z / w (depth 0 ... 1) and w holds 1 / w. Colours are 0 ... 255 per channel. The
// position, uv0 and the colour are a PlainVertex: most span fillers read nothing else, and a draw for
// one of them keeps only that much of each vertex for its tiles (VertexBytes).
struct PlainVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float c0 = 0.0f; // red
    float c1 = 0.0f; // green
    float c2 = 0.0f; // blue
    float c3 = 0.0f; // alpha
};
static_assert(sizeof(PlainVertex) == 40);

// A vertex with uv1 (the lightmap's) and uv2 (the mask's) after the plain part.
struct ClipVertex : PlainVertex {
    float u1 = 0.0f;
    float v1 = 0.0f;
    float u2 = 0.0f;
    float v2 = 0.0f;
};
static_assert(sizeof(ClipVertex) == 56);

// Which optional attributes a row carries through clipping and rasterising; uv0 always goes along.
constexpr int AttrUV1 = 0x01;
constexpr int AttrUV2 = 0x02;
constexpr int AttrColour = 0x04;

// Clip-code bits: the vertex lies outside that plane of the view volume.
constexpr std::uint8_t ClipBitLeft = 0x01;   // x < -w
constexpr std::uint8_t ClipBitRight = 0x02;  // x > w
constexpr std::uint8_t ClipBitTop = 0x04;    // y > w
constexpr std::uint8_t ClipBitBottom = 0x08; // y < -w
constexpr std::uint8_t ClipBitNear = 0x10;   // z < 0
constexpr std::uint8_t ClipBitFar = 0x20;    // z > w

// The rows of the shader table, in table order; the device selects one before drawing.
enum class SoftRow : int {
    Model,
    ModelVlit,
    ModelLmap,
    ModelEnv,
    ModelEnvLmap,
    Terrain,
    TerrainLmap0,
    TerrainLmap1,
    Region,
    Water,
    Fountain,
    Heightmap,
    Text,
    Skybox,
    Sprite2d,
    Sprite3d,
    Line2d,
    Corona,
    CopyTexture,
    Count
};

// The span fillers; which one a draw uses follows from the row and the bound textures.
enum class SpanFiller : int {
    None,
    Copy,
    Textured,
    Lightmapped,
    LightmappedAlphaTest,
    FrameTimesTexel,
    Water,
    Billboard,
    Lit,
    VertexLit,
    Text,
    LitAlphaTest,
    VertexLitAlphaTest,
    Region,
    ScreenSprite,
    Count
};

// Whether the filler reads uv1 or uv2 of its vertices: the lightmapped ones and the region's mask.
constexpr bool ReadsUV12(SpanFiller filler) {
    return filler == SpanFiller::Lightmapped || filler == SpanFiller::LightmappedAlphaTest ||
           filler == SpanFiller::Region;
}

// The bytes of a vertex that a draw with the filler keeps for its tiles: a vertex is kept whole only for a
// filler that reads uv1 or uv2.
constexpr int VertexBytes(SpanFiller filler) {
    return ReadsUV12(filler) ? int(sizeof(ClipVertex)) : int(sizeof(PlainVertex));
}

// The most vertices one draw call may transform: the size of the device's vertex cache.
constexpr int MaxDrawVertices = 32768;
