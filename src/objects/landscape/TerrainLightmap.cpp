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

    char name[64];
    std::snprintf(name, sizeof(name), "$TerrainLMap_%d", App::Get().NextNameNumber());
    lightmap = ::CreateTexture(name, size, size, 1, PixelFormat::A8R8G8B8);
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
        for (int32_t y = 0; y < size; ++y) {
            auto* texels = reinterpret_cast<uint32_t*>(lock.GetBits() + static_cast<size_t>(y) * pitch);
            const int32_t r = static_cast<int32_t>(int64_t(y) * rows / size);
            for (int32_t x = 0; x < size; ++x) {
                const int32_t c = static_cast<int32_t>(int64_t(x) * cols / size);
                if (r <= 0 || r >= rows - 1 || c < 1 || c >= cols - 1) {
                    texels[x] = BleedKeyColor;
                    continue;
                }
                const Vec3 point(CellSize * c, heights[Index(c, r)] / 16.0f, CellSize * r);
                texels[x] = builder.LightVertices(point, VertexNormal(c, r), 1, 0x7FFFFFFF);
            }
        }
        std::vector<uint32_t> scratch;
        const int stride = static_cast<int>(pitch / sizeof(uint32_t));
        for (int32_t i = 0; i < quality.bleedPasses; ++i) {
            BleedColorKeyRect(reinterpret_cast<uint32_t*>(lock.GetBits()), stride, size, {0, 0, size, size}, false,
                              false, &scratch);
        }
    }
    // The lightmap now carries the lighting; tiles filled with the old shading refill.
    std::fill(shading.begin(), shading.end(), uint8_t(0xFF));
    ReleaseAllTileBuffers();
}
