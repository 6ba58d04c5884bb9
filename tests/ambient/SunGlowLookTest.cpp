// The sun's glow drawn by the hardware device over the morning sky in the walkthrough: the glow brightens
// the sky where the sun stands and leaves the rest of the frame as it was. The picture goes into the
// test's scratch folder (sky_sun_glow.png); with QM_KEEP_SCRATCH set it stays for a look.
#include "SkyFixture.h"

#include "render/backends/DeviceBackEnds.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/View.h"
#include "platform/window/Screenshot.h"
#include "platform/window/Window.h"
#include "render/DataTextureReader.h"
#include "render/RenderContext.h"

#include <cstdlib>
#include <string>

using skyfixture::SkyTest;

namespace {

int Brightness(uint32_t p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); }

} // namespace

TEST_F(SkyTest, HardwareDeviceDrawsTheSunGlowWhereTheSunStands) {
    DataTextureReader dataReader;
    SetTextureFileReader(&dataReader);
    Settings& settings = *App::Get().GetSettings();
    settings.SetCoronas(true);
    settings.SetTimeOfDay(1);
    ASSERT_TRUE(settings.GetTimeOfDay().sunVisible);
    sky = MakeSky();
    ASSERT_NE(sky, nullptr);
    std::unique_ptr<Platform::Window> window = OpenLookWindow(320, 240);
    ASSERT_NE(window, nullptr);
    // Its effect files come through the data files, from the build's data folder.
    DeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) { sky->Render(&context); };
    std::unique_ptr<Device> gl = GetDeviceBackEnds().hardware(hooks);
    if (!gl->Init(window.get(), nullptr)) {
        GTEST_SKIP() << "no OpenGL here";
    }

    // The walkthrough gives the sky its glow; a few frames fade it in.
    View view(-1, 0);
    view.InstallServices();
    const Vec3 eye(1344, 60, 1344);
    view.GetCurrentCamera().eye = eye;
    scene->realtime = true;
    sky->RefreshModel();
    ASSERT_NE(sky->GetSunFlare(), nullptr);
    for (int i = 0; i < 4; ++i) {
        RunFixedFrame(0.05f);
        sky->Update();
    }
    ASSERT_FLOAT_EQ(sky->GetSunFlare()->GetFade(), 1.0f);

    // Towards the sun, a little beside it, so that the frame's centre is not the sun's own spot.
    Transform look;
    const Vec3 toSun = settings.GetTimeOfDay().sunDirection * -1.0f;
    look.SetLookAt(eye, eye + toSun + Vec3(0.1f, 0, 0), Vec3(0, 1, 0));
    const Platform::Image glowing = gl->RenderToBitmap(look, nullptr, 320, 240, 0xFF000000u);
    sky->MarkForRebuild();
    const Platform::Image plain = gl->RenderToBitmap(look, nullptr, 320, 240, 0xFF000000u);
    gl.reset();
    window->Destroy();
    SetTextureFileReader(&reader);
    ASSERT_EQ(glowing.width, 320);
    ASSERT_EQ(plain.width, 320);
    Platform::WritePng(Platform::Bitmap(glowing), scratch + "/sky_sun_glow.png");

    // Where the sun's screen point is, the glow adds light; the corners are the sky alone.
    int brightest = 0;
    int bx = 0;
    int by = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const int gain = Brightness(glowing.At(x, y)) - Brightness(plain.At(x, y));
            if (gain > brightest) {
                brightest = gain;
                bx = x;
                by = y;
            }
        }
    }
    EXPECT_GT(brightest, 60) << "the glow adds light";
    EXPECT_LT(std::abs(bx - 160), 80) << bx;
    EXPECT_LT(std::abs(by - 120), 80) << by;
    EXPECT_EQ(glowing.At(2, 2), plain.At(2, 2));
    EXPECT_EQ(glowing.At(317, 237), plain.At(317, 237));
}
