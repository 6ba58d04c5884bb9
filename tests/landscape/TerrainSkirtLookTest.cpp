// The ground around the lot drawn by the hardware device from cameras that orbit outside the lot at the
// lowest pitch: the part of the view below the horizon is ground everywhere, with no hole and no black
// triangle where the skirt reaches behind the eye. The worst view is written into the test's scratch
// folder (skirt_look.png); with QM_KEEP_SCRATCH set it stays for a look.
#include "LandscapeFixture.h"

#include "render/backends/DeviceBackEnds.h"

#include "core/DataFileSystem.h"
#include "platform/window/Screenshot.h"
#include "platform/window/Window.h"
#include "render/RenderContext.h"
#include "support/TestPaths.h"

#include <cmath>

using fixture::TerrainTest;

TEST_F(TerrainTest, HardwareDeviceFillsTheGroundBeyondTheLotFromEveryOrbit) {
    // The device's effect files come from the built data folder.
    DataFileSystem::Options options;
    options.installFolder = BuildPath();
    DataFileSystem files(options);
    terrain->RebuildDirty();
    device.reset();
    ASSERT_TRUE(Platform::InitWindowing());
    Platform::Window window;
    ASSERT_TRUE(window.CreateTopLevel(nullptr, {0, 0, 360, 306}, Platform::WindowStyle::Popup));
    DeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) { terrain->Render(&context); };
    // The view's own projection: 70 degrees, from 6 to 24000.
    hooks.viewProjection = [] { return ViewProjection{1.2217305f, 6.0f, 24000.0f}; };
    std::unique_ptr<Device> hw = GetDeviceBackEnds().hardware(hooks);
    ASSERT_TRUE(hw->Init(&window, nullptr));

    const uint32_t clear = 0xFFFF00FFu;
    int worst = 0;
    Platform::Image worstImage;
    // The orbit camera's lowest pitch and a distance near its largest, around a lot edge and a corner.
    const float pitch = 0.2617994f;
    const float distance = 1721.0f;
    for (const Vec3 target : {Vec3(1344, 0, 0), Vec3(0, 0, 0)}) {
        for (int degrees = 0; degrees < 360; degrees += 10) {
            const float yaw = static_cast<float>(degrees) * 0.01745329f;
            const Vec3 eye = target + Vec3(-std::sin(yaw) * std::cos(pitch) * distance, std::sin(pitch) * distance,
                                           -std::cos(yaw) * std::cos(pitch) * distance);
            Transform view;
            view.SetLookAt(eye, target, Vec3(0, 1, 0));
            const Platform::Image image = hw->RenderToBitmap(view, nullptr, 360, 306, clear);
            ASSERT_EQ(image.width, 360);
            // Not ground: the clear colour, or black with black above, below and beside it (the lot's
            // outline is a black line one pixel wide).
            auto black = [&image](int x, int y) { return (image.At(x, y) & 0xFFFFFFu) == 0; };
            int bad = 0;
            for (int y = image.height * 3 / 5; y + 1 < image.height; ++y) {
                for (int x = 1; x + 1 < image.width; ++x) {
                    const bool hole = image.At(x, y) == clear;
                    const bool blackArea =
                        black(x, y) && black(x - 1, y) && black(x + 1, y) && black(x, y - 1) && black(x, y + 1);
                    bad += hole || blackArea ? 1 : 0;
                }
            }
            EXPECT_EQ(bad, 0) << "around " << target.x << ", " << target.z << " at " << degrees << " degrees";
            if (bad > worst || worstImage.width == 0) {
                worst = bad;
                worstImage = image;
            }
        }
    }
    Platform::WritePng(Platform::Bitmap(worstImage), scratch + "/skirt_look.png");
    hw.reset();
    window.Destroy();
}
