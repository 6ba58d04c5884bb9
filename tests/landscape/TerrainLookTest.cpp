// The terrain drawn by the software device from a walker's height: the ground must fill the lower part of
// the view, the sky colour stay above the horizon, and a raised block must be shaded apart from the flat
// ground. Every run writes the picture into the test's scratch folder (terrain_look.png); with
// QM_KEEP_SCRATCH set it stays for a look.
#include "LandscapeFixture.h"

#include "app/DeviceBackEnds.h"

#include "platform/Screenshot.h"
#include "platform/Window.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

using fixture::GroundBox;
using fixture::TerrainTest;

TEST_F(TerrainTest, SoftwareDeviceDrawsTheGroundAndItsShading) {
    // A ground texture of two greens in squares, so that the tiles' texture mapping shows.
    Platform::Image ground(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ground.At(x, y) = ((x / 16 + y / 16) % 2) != 0 ? 0xFF4C8A3Cu : 0xFF6BA850u;
        }
    }
    reader.AddImage("test\\ground.png", ground);
    terrain->SetTexture(GetTexture("test\\ground.png", false));
    AddBump(GroundBox(1200, 1300, 1500, 1500), 16 * 40);
    terrain->RebuildDirty();

    device.reset();
    ASSERT_TRUE(Platform::InitWindowing());
    Platform::Window window;
    ASSERT_TRUE(window.CreateTopLevel(nullptr, {0, 0, 320, 240}, Platform::WindowStyle::Popup));
    DeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) { terrain->Render(&context); };
    std::unique_ptr<Device> soft = GetDeviceBackEnds().software(hooks);
    ASSERT_TRUE(soft->Init(&window, nullptr));
    Transform view;
    view.SetLookAt(Vec3(1344, 300, 300), Vec3(1344, 0, 1400), Vec3(0, 1, 0));
    const uint32_t sky = 0xFF8090F0u;
    Platform::Image image = soft->RenderToBitmap(view, nullptr, 320, 240, sky);
    soft.reset();
    window.Destroy();
    ASSERT_EQ(image.width, 320);
    Platform::WritePng(Platform::Bitmap(image), scratch + "/terrain_look.png");

    EXPECT_NE(image.At(160, 230), sky) << "the ground near the eye";
    EXPECT_NE(image.At(5, 235), sky) << "the skirt beside the grid";
    EXPECT_EQ(image.At(160, 2), sky) << "the sky above the horizon";
    // The block's near face is turned from the overhead sun and darker than the flat ground in front.
    auto brightness = [](uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF); };
    uint32_t darkest = 0xFFFFFFFF;
    for (int y = 60; y < 200; ++y) {
        darkest = std::min<uint32_t>(darkest, brightness(image.At(160, y)));
    }
    EXPECT_LT(darkest, brightness(image.At(160, 230)) / 2);
}
