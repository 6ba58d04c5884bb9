// The sky drawn by the software device from a walker's eye, at noon and at sunset, with the faces the
// content generator made. The pictures go into the test's scratch folder (sky_noon.png, sky_sunset.png);
// with QM_KEEP_SCRATCH set it stays for a look.
#include "SkyFixture.h"

#include "core/App.h"
#include "core/Settings.h"
#include "platform/window/Screenshot.h"
#include "platform/window/Window.h"
#include "render/backends/DeviceBackEnds.h"
#include "render/DataTextureReader.h"
#include "render/RenderContext.h"

#include <string>

using skyfixture::SkyTest;

namespace {

struct Rgb {
    int r, g, b;
};

Rgb Channels(uint32_t p) { return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)}; }

} // namespace

TEST_F(SkyTest, SoftwareDeviceDrawsTheSkyAtNoonAndAtSunset) {
    DataTextureReader dataReader;
    SetTextureFileReader(&dataReader);
    sky = MakeSky();
    ASSERT_NE(sky, nullptr);
    std::unique_ptr<Platform::Window> window = OpenLookWindow(320, 240);
    ASSERT_NE(window, nullptr);
    DeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) { sky->Render(&context); };
    std::unique_ptr<Device> soft = GetDeviceBackEnds().software(hooks);
    ASSERT_TRUE(soft->Init(window.get(), nullptr));

    // A little above the horizon, towards where the sun goes down in the evening, from far off the
    // origin: the sky must not care where the eye is.
    const Vec3 eye(1344, 60, 1344);
    const uint32_t clear = 0xFFFF00FFu;
    Settings& settings = *App::Get().GetSettings();
    struct Shot {
        int32_t timeOfDay;
        const char* file;
        Vec3 direction;
        Platform::Image image;
    };
    Shot shots[] = {{2, "sky_noon.png", Vec3(1, 0.25f, 0.35f), {}}, {4, "sky_sunset.png", Vec3(-1, 0.2f, 0.3f), {}}};
    for (Shot& shot : shots) {
        Transform view;
        view.SetLookAt(eye, eye + shot.direction, Vec3(0, 1, 0));
        settings.SetTimeOfDay(shot.timeOfDay);
        shot.image = soft->RenderToBitmap(view, nullptr, 320, 240, clear);
        ASSERT_EQ(shot.image.width, 320);
        Platform::WritePng(Platform::Bitmap(shot.image), scratch + "/" + shot.file);
        // The whole frame is sky: nothing of the clear colour shows through a seam.
        for (int y = 0; y < 240; y += 3) {
            for (int x = 0; x < 320; x += 3) {
                ASSERT_NE(shot.image.At(x, y), clear) << shot.file << " at " << x << ", " << y;
            }
        }
    }
    soft.reset();
    window->Destroy();
    SetTextureFileReader(&reader);

    // Noon: blue overhead, deeper at the top of the frame than at the horizon.
    const Rgb noonTop = Channels(shots[0].image.At(160, 5));
    const Rgb noonLow = Channels(shots[0].image.At(160, 230));
    EXPECT_GT(noonTop.b, noonTop.r + 60);
    EXPECT_GT(noonLow.r + noonLow.g, noonTop.r + noonTop.g);
    // Sunset: the low sky towards the sun glows warm, redder than it is blue.
    const Rgb sunsetLow = Channels(shots[1].image.At(160, 230));
    EXPECT_GT(sunsetLow.r, sunsetLow.b);
    EXPECT_GT(sunsetLow.r, noonLow.r - 40);
}
