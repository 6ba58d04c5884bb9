// The texture work of every image load: a 1024 x 1024 image shrunk to the 512 x 512 limit with the
// point filter, its full mip chain refilled from the top level with the linear filter, and a format
// conversion. Counted in texels written.
#include "render/TextureStore.h"

#include <benchmark/benchmark.h>

namespace {

Surface Gradient(int32_t side, PixelFormat format) {
    Surface surface(side, side, format);
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            surface.SetPixel(x, y,
                             0xFF000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | uint32_t((x ^ y) & 255));
        }
    }
    return surface;
}

// Copies a source of the given side into a 512 x 512 target of the format.
void CopyInto(benchmark::State& state, int32_t sourceSide, PixelFormat targetFormat, TextureFilter filter) {
    Surface source = Gradient(sourceSide, PixelFormat::A8R8G8B8);
    Surface target(512, 512, targetFormat);
    for (auto _ : state) {
        CopySurface(source, nullptr, target, nullptr, filter);
        benchmark::DoNotOptimize(target.bytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 512 * 512);
}

void ShrinkPoint(benchmark::State& state) { CopyInto(state, 1024, PixelFormat::X8R8G8B8, TextureFilter::Point); }
BENCHMARK(ShrinkPoint);

void ConvertToFourBits(benchmark::State& state) { CopyInto(state, 512, PixelFormat::A4R4G4B4, TextureFilter::None); }
BENCHMARK(ConvertToFourBits);

void MipChainLinear(benchmark::State& state) {
    auto texture = TextureImage::Create(512, 512, 0, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed);
    *texture->GetLevel(0) = Gradient(512, PixelFormat::A8R8G8B8);
    int64_t texels = 0;
    for (int32_t level = 1; level < texture->GetLevelCount(); ++level) {
        texels += int64_t(texture->GetLevel(level)->width) * texture->GetLevel(level)->height;
    }
    for (auto _ : state) {
        texture->GenerateMips(TextureFilter::Linear);
        benchmark::DoNotOptimize(texture->GetLevel(1)->bytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * texels);
}
BENCHMARK(MipChainLinear);

} // namespace
