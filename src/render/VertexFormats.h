// The vertex layouts that the drawing operations take. A MeshVertex stream may come with a second
// stream of one colour per vertex (vertex lighting) or of one float pair per vertex (lightmap
// coordinates).
#pragma once

#include <cstdint>

struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(MeshVertex) == 32);

struct ColorVertex {
    float x, y, z;
    uint32_t color; // 0xAARRGGBB
};
static_assert(sizeof(ColorVertex) == 16);

struct SpriteVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 24);

// Already transformed: pixel position, depth and reciprocal w.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

struct LightmapUV {
    float u, v;
};
static_assert(sizeof(LightmapUV) == 8);

// Tags of vertex buffers, so that a device can tell what a stream holds.
constexpr uint32_t VertexFormatMesh = 1;
constexpr uint32_t VertexFormatColor = 2;
constexpr uint32_t VertexFormatSprite = 3;
constexpr uint32_t VertexFormatScreen = 4;
constexpr uint32_t VertexFormatDiffuse = 5;
constexpr uint32_t VertexFormatLightmapUV = 6;
