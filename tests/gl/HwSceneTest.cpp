// The fixed scene of the software device drawn by the hardware device, held to the software device's
// reference image by its peak signal-to-noise ratio over the whole frame and by the mean difference in
// every block of it, so that one object drawn wrong cannot hide in a good average. Both images are written
// into the test's scratch folder (gl_scene001.bmp, and the reference as gl_scene001_soft.bmp), which
// stays for a person to compare with QM_KEEP_SCRATCH set. What is left between them is texel edges where the two
// devices' coordinates differ by a fraction of a texel, and steps of lines.
#include "render/gl/HwDevice.h"

#include "GlTestSupport.h"
#include "platform/ImageBmp.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int Width = 320;
constexpr int Height = 240;
constexpr double MinimumPsnr = 30.0;
// Blocks of 40 x 40 pixels: the mean difference of a channel in any of them, out of 255.
constexpr int Block = 40;
constexpr double MaximumBlockError = 6.0;

double Psnr(const Platform::Image& a, const Platform::Image& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const double d = double((a.pixels[i] >> shift) & 0xFF) - double((b.pixels[i] >> shift) & 0xFF);
            sum += d * d;
        }
    }
    const double mse = sum / (double(a.pixels.size()) * 3.0);
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

struct BlockError {
    double mean = 0.0;
    int x = 0;
    int y = 0;
};

BlockError WorstBlock(const Platform::Image& a, const Platform::Image& b) {
    BlockError worst;
    for (int by = 0; by < a.height; by += Block) {
        for (int bx = 0; bx < a.width; bx += Block) {
            double sum = 0.0;
            int count = 0;
            for (int y = by; y < std::min(by + Block, a.height); ++y) {
                for (int x = bx; x < std::min(bx + Block, a.width); ++x) {
                    const size_t i = size_t(y) * size_t(a.width) + size_t(x);
                    for (int shift = 0; shift < 24; shift += 8) {
                        sum += std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF));
                    }
                    count += 3;
                }
            }
            if (sum / count > worst.mean) {
                worst = {sum / count, bx, by};
            }
        }
    }
    return worst;
}

} // namespace

using HwScene = DeviceTestBase;

TEST_F(HwScene, MatchesTheSoftwareDevicesImage001) {
    scene = BuildSoftScene();
    Platform::Image drawn;
    {
        HwDevice device;
        device.SetFileReader(ReadDataFile);
        ASSERT_TRUE(device.Init(nullptr, nullptr));
        device.SetViewportSize(Width, Height);
        {
            SceneOnDevice frame(device, scene);
            ASSERT_TRUE(frame.DrawFrame());
            std::unique_ptr<TextureImage> capture =
                TextureImage::Create(Width, Height, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::SystemMemory);
            ASSERT_TRUE(device.CaptureFrontBuffer(*capture));
            drawn = SurfaceToImage(*capture->GetLevel(0));
        }
    }

    Platform::Image expected;
    ASSERT_TRUE(ReadBmpImage(FixturePath("../soft/reference/scene_device001.bmp"), expected));
    ASSERT_EQ(expected.width, drawn.width);
    ASSERT_EQ(expected.height, drawn.height);
    EXPECT_TRUE(Platform::WriteBmpFile((scratch + "/gl_scene001.bmp").c_str(), drawn));
    EXPECT_TRUE(Platform::WriteBmpFile((scratch + "/gl_scene001_soft.bmp").c_str(), expected));
    const double psnr = Psnr(drawn, expected);
    RecordProperty("psnr", std::to_string(psnr));
    std::printf("hardware against software device: %.2f dB\n", psnr);
    EXPECT_GE(psnr, MinimumPsnr) << "compare gl_scene001.bmp with gl_scene001_soft.bmp in the build folder";
    const BlockError worst = WorstBlock(drawn, expected);
    std::printf("worst block at (%d, %d): mean difference %.2f\n", worst.x, worst.y, worst.mean);
    EXPECT_LE(worst.mean, MaximumBlockError) << "the block at (" << worst.x << ", " << worst.y << ") differs";
}
