// The camera row's picture, as the running program draws it on each device: the scene seen from the
// picture's own viewpoint whatever the main view shows, and nothing of it in the main view.
#include "InstallFolder.h"

#include "app/AppStartup.h"
#include "app/AppWin.h"
#include "core/App.h"
#include "core/SettingsBackend.h"
#include "document/View.h"
#include "platform/window/TestDriver.h"
#include "render/Device.h"
#include "render/Transform.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchUserSettings.h"
#include "support/TestPaths.h"
#include "ui/Viewport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The size of the camera row's picture.
constexpr int32_t PictureWidth = 214;
constexpr int32_t PictureHeight = 160;

class CameraPictureTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        AppStartup::Install();
        ASSERT_TRUE(install.Enter());
        std::filesystem::copy_file(FixturePath("../water/fixtures/water-garden.qmd"), install.File("garden.qmd"));
        App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    }
    void TearDown() override {
        App::Get().ExitInstance();
        App::Get().SetSettingsBackend(nullptr);
    }

    // Starts the program on the garden with the device of the test's kind; false when that kind of device
    // is not there.
    bool Start() {
        const bool software = std::string(GetParam()) == "software";
        std::vector<char*> argv{const_cast<char*>("Quillmere")};
        if (software) {
            argv.push_back(const_cast<char*>("-software"));
        }
        argv.push_back(const_cast<char*>("garden.qmd"));
        if (!App::Get().InitInstance(static_cast<int>(argv.size()), argv.data())) {
            return false;
        }
        const Device* device = Device::GetCurrent();
        return device != nullptr && device->IsSoftware() == software;
    }

    // Draws the main view as a frame of the program does, and what the viewport then shows.
    static Platform::Bitmap ShowMainView() {
        Platform::TestDriver::Pump();
        App::Get().Frame();
        Platform::TestDriver::Pump();
        return Platform::TestDriver::ReadPixels(*AppWin::Get()->GetViewport());
    }

    static bool Same(const Platform::Bitmap& a, const Platform::Bitmap& b) {
        return a.GetSize() == b.GetSize() && a.GetImage().pixels == b.GetImage().pixels;
    }

    InstallFolder install;
    const ScratchUserSettings userSettings{install};
    // OpenGL on the processor, which the program takes only when asked.
    ScopedEnvironment openGL{"QM_OPENGL_ON_CPU", "1"};
};

TEST_P(CameraPictureTest, ShowsItsOwnViewpointInEveryViewModeAndLeavesTheMainViewAlone) {
    if (!Start()) {
        GTEST_SKIP() << "no " << GetParam() << " device";
    }
    View* view = View::Get();
    ASSERT_NE(view, nullptr);
    Device* device = Device::GetCurrent();
    // The path's first point, looking across the pond, and the same point turned away from it.
    const Vec3 eye(1344, 72, 960);
    Transform across;
    across.SetView(eye, 0.0f, 0.2f);
    Transform away;
    away.SetView(eye, 130.0f * 0.017453292f, 0.2f);

    view->SetViewMode(View::PerspectiveMode);
    const Platform::Bitmap perspectiveView = ShowMainView();
    const Platform::Image fromPerspective =
        device->RenderToBitmap(across, nullptr, PictureWidth, PictureHeight, 0xFFFFFFFFu);
    ASSERT_EQ(fromPerspective.width, PictureWidth);
    ASSERT_EQ(fromPerspective.height, PictureHeight);
    Platform::TestDriver::Pump();
    EXPECT_TRUE(Same(Platform::TestDriver::ReadPixels(*AppWin::Get()->GetViewport()), perspectiveView))
        << "the picture shows in the main view";

    view->SetViewMode(View::TopDownMode);
    const Platform::Bitmap topDownView = ShowMainView();
    ASSERT_FALSE(Same(topDownView, perspectiveView));
    const Platform::Image fromTopDown =
        device->RenderToBitmap(across, nullptr, PictureWidth, PictureHeight, 0xFFFFFFFFu);
    EXPECT_TRUE(fromTopDown.pixels == fromPerspective.pixels) << "the picture follows the main view's mode";
    const Platform::Image turned = device->RenderToBitmap(away, nullptr, PictureWidth, PictureHeight, 0xFFFFFFFFu);
    EXPECT_FALSE(turned.pixels == fromTopDown.pixels) << "the picture does not turn with its camera";
    Platform::TestDriver::Pump();
    EXPECT_TRUE(Same(Platform::TestDriver::ReadPixels(*AppWin::Get()->GetViewport()), topDownView))
        << "the picture shows in the main view";
    EXPECT_TRUE(Same(ShowMainView(), topDownView)) << "the main view is drawn differently after a picture";
}

INSTANTIATE_TEST_SUITE_P(Devices, CameraPictureTest, testing::Values("software", "hardware"),
                         [](const testing::TestParamInfo<const char*>& device) { return std::string(device.param); });

} // namespace
