// A small software target for the rasteriser and pipeline tests: colour and depth buffers, a vertex
// cache, textures kept alive for the samplers, both pipelines, and helpers to make projected vertices.
#pragma once

#include "core/WorkerPool.h"
#include "render/soft/DeferredPipeline.h"
#include "render/soft/RasterState.h"
#include "render/soft/SoftwarePipeline.h"
#include "render/soft/SoftwareRaster.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct SoftTarget {
    static constexpr std::uint32_t Background = 0x00000000u;
    static constexpr std::uint32_t ClearDepth = 0xFFFFFFFFu;

    RasterState state;
    SoftwareRaster raster{state};
    SoftwarePipeline pipeline{state, raster};
    // The same draws run on the pool when the frame is drawn, as the device runs them with several threads.
    DeferredPipeline deferred{state, raster};
    std::vector<std::uint32_t> colour;
    std::vector<std::uint32_t> depth;
    std::vector<std::uint8_t> codes = std::vector<std::uint8_t>(MaxDrawVertices);
    std::vector<std::vector<std::uint32_t>> textures; // 32-bit texels, one vector per level or stage
    std::vector<std::uint16_t> mask;

    SoftTarget(int width, int height) {
        state.SetViewportSize(width, height);
        state.Reset();
        colour.assign(static_cast<std::size_t>(width) * height, Background);
        depth.assign(colour.size(), ClearDepth);
        state.colour = colour.data();
        state.colourPitch = width;
        state.depth = depth.data();
        state.clipCodes = codes.data();
    }

    int Width() const { return state.width; }
    int Height() const { return state.height; }
    // The pixels and depths, once the rasteriser has drawn what it recorded.
    std::vector<std::uint32_t>& Pixels() {
        raster.Finish();
        return colour;
    }
    std::uint32_t& Pixel(int x, int y) { return Pixels()[static_cast<std::size_t>(y) * Width() + x]; }
    std::uint32_t& Depth(int x, int y) {
        raster.Finish();
        return depth[static_cast<std::size_t>(y) * Width() + x];
    }
    void Clear() {
        raster.Finish();
        std::fill(colour.begin(), colour.end(), Background);
        std::fill(depth.begin(), depth.end(), ClearDepth);
    }

    // Adds a base-texture level of width x height texels, filled with one texel or by a function.
    template <typename F> void AddBaseLevel(int w, int h, F texelAt) {
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                texels[static_cast<std::size_t>(y) * w + x] = texelAt(x, y);
            }
        }
        textures.push_back(std::move(texels));
        BaseSampler& stage = state.stage0;
        stage.levels[stage.levelCount++] = DescribeLevel(textures.back().data(), w, h, w * 4, 4);
    }
    void AddBaseLevel(int w, int h, std::uint32_t texel) {
        AddBaseLevel(w, h, [texel](int, int) { return texel; });
    }
    void SetLightmap(int w, int h, std::uint32_t texel) {
        textures.emplace_back(static_cast<std::size_t>(w) * h, texel);
        state.stage1 = DescribeLevel(textures.back().data(), w, h, w * 4, 4);
    }
    void SetMask(int w, int h, std::uint16_t texel) {
        mask.assign(static_cast<std::size_t>(w) * h, texel);
        state.stage2 = DescribeLevel(mask.data(), w, h, w * 2, 2);
    }

    // The pixels as text, one line per row: '#' where the pixel differs from the background.
    std::string Coverage() {
        std::string text;
        for (int y = 0; y < Height(); ++y) {
            for (int x = 0; x < Width(); ++x) {
                text += Pixel(x, y) != Background ? '#' : '.';
            }
            text += '\n';
        }
        return text;
    }
};

// The program's worker pool with that many threads (0: one per processor) for as long as it lives.
struct PoolThreads {
    explicit PoolThreads(int count) { WorkerPool::Get().SetThreadCount(count); }
    ~PoolThreads() { WorkerPool::Get().SetThreadCount(0); }
    PoolThreads(const PoolThreads&) = delete;
    PoolThreads& operator=(const PoolThreads&) = delete;
};

// The thread counts the pictures must not depend on: one, a few, and one per processor.
inline std::string ThreadCountName(const testing::TestParamInfo<int>& info) {
    return info.param == 0 ? "AllCores" : "Threads" + std::to_string(info.param);
}

// A projected vertex at pixel position (x, y) with depth z, 1 / w = q and texture coordinates (u, v).
inline ClipVertex Projected(float x, float y, float z = 0.5f, float q = 1.0f, float u = 0.0f, float v = 0.0f) {
    ClipVertex c;
    c.x = x;
    c.y = y;
    c.z = z;
    c.w = q;
    c.u0 = u;
    c.v0 = v;
    return c;
}

// Room for count whole vertices kept by the raster, as ReserveVertices gives it.
inline ClipVertex* ReserveWhole(RasterRecorder& raster, int count, std::uint32_t& first) {
    return reinterpret_cast<ClipVertex*>(raster.ReserveVertices(count, int(sizeof(ClipVertex)), first));
}

// Vertex i of the draw just transformed, as the pipeline keeps it for the tiles; what it does not keep
// of a vertex (see VertexBytes) reads 0.
inline ClipVertex Cached(const RasterState& state, int i) {
    ClipVertex v;
    std::memcpy(static_cast<void*>(&v), state.vertexCache + std::size_t(i) * std::size_t(state.vertexBytes),
                std::size_t(state.vertexBytes));
    return v;
}

inline void SetColour(ClipVertex& v, float r, float g, float b, float a) {
    v.c0 = r;
    v.c1 = g;
    v.c2 = b;
    v.c3 = a;
}
