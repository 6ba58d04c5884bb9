// The terrain's lightmap for the walkthrough: one texel per grid sample, lit through the lightmap builder,
// with the unlit border bled in from its lit neighbours.
#include "objects/landscape/Terrain.h"

#include "core/App.h"
#include "core/Settings.h"
#include "geometry/ImageFilter.h"
#include "objects/landscape/TerrainLightmapBuilder.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cstdio>

namespace {

struct LightmapQuality {
    int32_t size;
    int32_t bleedPasses;
};

LightmapQuality QualityOf(int32_t shadowQuality) {
    switch (shadowQuality) {
    case 2:
        return {512, 6};
    case 3:
        return {1024, 9};
    default:
        return {256, 3};
    }
}

} // namespace

void Terrain::CreateLightmap(TerrainLightmapBuilder& builder) {
    const Settings* settings = App::Get().GetSettings();
    const LightmapQuality quality = QualityOf(settings != nullptr ? settings->shadowQuality : 1);
    const int32_t size = quality.size;
    const int32_t pass = builder.GetPass();
    if (builder.IsCountingPass()) {
        if (pass == 1) {
            builder.AddExpectedCounts(0, size * size, 0);
        }
        return;
    }
    if (pass != 3 || cols < 3) {
        return;
    }

    lightmap = ::CreateTexture(NewTextureName("$TerrainLMap_%d"), size, size, 1, PixelFormat::A8R8G8B8);
    if (!lightmap) {
        return;
    }
    {
        TextureLock lock(lightmap.Get(), LockWrite, 0);
        if (lock.GetBits() == nullptr) {
            lightmap.Release();
            return;
        }
        builder.CollectLightsInBox(bounds);
        const uint32_t pitch = lock.GetPitch();
        // Texels whose grid column lies inside the border: one run of every texel row, the same for all.
        int32_t xFirst = size;
        int32_t xEnd = 0;
        for (int32_t x = 0; x < size; ++x) {
            const int32_t c = static_cast<int32_t>(int64_t(x) * cols / size);
            if (c >= 1 && c < cols - 1) {
                xFirst = std::min(xFirst, x);
                xEnd = x + 1;
            }
        }
        const int32_t runLength = std::max(xEnd - xFirst, 0);
        // Every texel row starts as unlit; the run of a row inside the border holds 0 until it is lit, so
        // that after a cancel the texels that were not lit hold 0.
        std::vector<int32_t> litRows;
        for (int32_t y = 0; y < size; ++y) {
            auto* texels = reinterpret_cast<uint32_t*>(lock.GetBits() + static_cast<size_t>(y) * pitch);
            std::fill(texels, texels + size, BleedKeyColor);
            const int32_t r = static_cast<int32_t>(int64_t(y) * rows / size);
            if (r <= 0 || r >= rows - 1 || runLength == 0) {
                continue;
            }
            std::fill(texels + xFirst, texels + xEnd, 0u);
            litRows.push_back(y);
        }
        // The build works out each row's grid points as it lights them, on whichever thread takes the row:
        // the heights do not change meanwhile, and every row has texels of its own.
        uint8_t* bits = lock.GetBits();
        builder.LightRows(
            int32_t(litRows.size()), runLength,
            [&](int32_t row, Vec3* points, Vec3* normals) {
                const int32_t r = static_cast<int32_t>(int64_t(litRows[size_t(row)]) * rows / size);
                for (int32_t x = xFirst; x < xEnd; ++x) {
                    const int32_t c = static_cast<int32_t>(int64_t(x) * cols / size);
                    *points++ = Vec3(CellSize * c, heights[Index(c, r)] / 16.0f, CellSize * r);
                    *normals++ = VertexNormal(c, r);
                }
            },
            [&](int32_t row) {
                return reinterpret_cast<uint32_t*>(bits + static_cast<size_t>(litRows[size_t(row)]) * pitch) + xFirst;
            });
        // Only the texels no grid sample lit take their neighbours' colour, one ring a pass: averaging the
        // lit ones too would blur every shadow's edge and wash out the small ones.
        std::vector<uint32_t> scratch;
        const int stride = static_cast<int>(pitch / sizeof(uint32_t));
        for (int32_t i = 0; i < quality.bleedPasses; ++i) {
            BleedColorKeyRect(reinterpret_cast<uint32_t*>(lock.GetBits()), stride, size, {0, 0, size, size}, false,
                              false, &scratch, BleedTexels::KeyOnly);
        }
    }
    // The lightmap now carries the lighting; tiles filled with the old shading refill.
    std::fill(shading.begin(), shading.end(), uint8_t(0xFF));
    ReleaseAllTileBuffers();
}
