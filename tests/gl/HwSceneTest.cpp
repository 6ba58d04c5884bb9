// The fixed scene of the software device drawn by the hardware device, held to the software device's
// reference image by its peak signal-to-noise ratio over the whole frame and by the mean difference in
// every block of it, so that one object drawn wrong cannot hide in a good average. Both images are written
// into the test's scratch folder (gl_scene001.bmp, and the reference as gl_scene001_soft.bmp), which
// stays for a person to compare with QM_KEEP_SCRATCH set. What is left between them is texel edges where the two
// devices' coordinates differ by a fraction of a texel, and steps of lines.
#include "render/gl/HwDevice.h"

#include "GlTestSupport.h"
#include "platform/decode/ImageBmp.h"
#include "support/ImageDifference.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr int Width = 320;
constexpr int Height = 240;

} // namespace

using HwScene = DeviceTestBase;
using namespace ImageDifference;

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
