// The terrain drawn by the software device from a walker's height: the ground must fill the lower part of
// the view, the sky colour stay above the horizon, and a raised block must be shaded apart from the flat
// ground. Every run writes the picture into the test's scratch folder (terrain_look.png); with
// QM_KEEP_SCRATCH set it stays for a look. And the ground rough all over, whose tiles' buffers change
// hands within a frame, is drawn alike on every number of threads.
#include "LandscapeFixture.h"

#include "core/WorkerPool.h"
#include "render/backends/DeviceBackEnds.h"

#include "platform/window/Screenshot.h"
#include "platform/window/Window.h"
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

// Seen from high above, every tile of a ground rough all over wants full detail, more tiles than there
// are buffers for it: the buffers change hands while the frame's draws still wait to be drawn. The picture
// must be the same, byte for byte, on one thread and on several, in the first frame and the next.
TEST_F(TerrainTest, SoftwareDeviceDrawsRecycledTilesAlikeOnEveryThreadCount) {
    for (int32_t ty = 0; ty < 14; ++ty) {
        for (int32_t tx = 0; tx < 14; ++tx) {
            const float x = float(tx) * 192.0f + 60.0f;
            const float z = float(ty) * 192.0f + 60.0f;
            AddBump(GroundBox(x, z, x + 40, z + 40), 16 * 20);
        }
    }
    terrain->RebuildDirty();
    device.reset();
    ASSERT_TRUE(Platform::InitWindowing());
    Platform::Window window;
    ASSERT_TRUE(window.CreateTopLevel(nullptr, {0, 0, 640, 640}, Platform::WindowStyle::Popup));
    DeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) { terrain->Render(&context); };
    Transform view;
    view.SetLookAt(Vec3(1344, 3300, 1344), Vec3(1344, 0, 1345), Vec3(0, 1, 0));

    std::vector<Platform::Image> first;
    for (int32_t threads : {1, 2, 3, 0}) {
        SCOPED_TRACE(threads);
        WorkerPool::Get().SetThreadCount(threads);
        // A rebuild takes every tile's buffer, so that each thread count starts from the same state.
        terrain->InvalidateRect(nullptr);
        terrain->RebuildDirty();
        std::unique_ptr<Device> soft = GetDeviceBackEnds().software(hooks);
        ASSERT_TRUE(soft->Init(&window, nullptr));
        for (int frame = 0; frame < 2; ++frame) {
            Platform::Image image = soft->RenderToBitmap(view, nullptr, 640, 640, 0xFF000000u);
            ASSERT_EQ(image.width, 640);
            if (first.size() < 2) {
                first.push_back(image);
                continue;
            }
            EXPECT_TRUE(image.pixels == first[size_t(frame)].pixels) << "frame " << frame;
        }
        int32_t fullDetail = 0;
        for (int32_t ty = 0; ty < terrain->GetTilesY(); ++ty) {
            for (int32_t tx = 0; tx < terrain->GetTilesX(); ++tx) {
                fullDetail += terrain->GetTile(tx, ty).wantedLevel == 2 ? 1 : 0;
            }
        }
        EXPECT_GT(fullDetail, TileLevelPoolSize[2]) << "the buffers of full detail do not change hands";
    }
    WorkerPool::Get().SetThreadCount(0);
    window.Destroy();
}
