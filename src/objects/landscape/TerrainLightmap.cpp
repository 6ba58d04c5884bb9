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

// Texel rows lit in one call to the builder.
constexpr int32_t LightBandRows = 16;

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
        // The rows are lit in bands, each in one call that spreads its points over the build's workers.
        std::vector<Vec3> points;
        std::vector<Vec3> normals;
        std::vector<uint32_t> lit;
        std::vector<int32_t> bandRows;
        bool going = true;
        for (int32_t bandTop = 0; bandTop < size; bandTop += LightBandRows) {
            const int32_t bandEnd = std::min(bandTop + LightBandRows, size);
            points.clear();
            normals.clear();
            bandRows.clear();
            for (int32_t y = bandTop; y < bandEnd; ++y) {
                auto* texels = reinterpret_cast<uint32_t*>(lock.GetBits() + static_cast<size_t>(y) * pitch);
                const int32_t r = static_cast<int32_t>(int64_t(y) * rows / size);
                std::fill(texels, texels + size, BleedKeyColor);
                if (r <= 0 || r >= rows - 1 || runLength == 0) {
                    continue;
                }
                if (!going) {
                    // After a cancel the texels that were not lit hold 0.
                    std::fill(texels + xFirst, texels + xEnd, 0u);
                    continue;
                }
                bandRows.push_back(y);
                for (int32_t x = xFirst; x < xEnd; ++x) {
                    const int32_t c = static_cast<int32_t>(int64_t(x) * cols / size);
                    points.emplace_back(CellSize * c, heights[Index(c, r)] / 16.0f, CellSize * r);
                    normals.push_back(VertexNormal(c, r));
                }
            }
            if (points.empty()) {
                continue;
            }
            // Texels that a cancelled build did not reach hold 0.
            lit.assign(points.size(), 0);
            going = builder.LightPoints(points.data(), normals.data(), int32_t(points.size()), lit.data());
            for (size_t i = 0; i < bandRows.size(); ++i) {
                auto* texels = reinterpret_cast<uint32_t*>(lock.GetBits() + static_cast<size_t>(bandRows[i]) * pitch);
                std::copy_n(lit.data() + i * size_t(runLength), runLength, texels + xFirst);
            }
        }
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
