// The main window on its own: the stored placement applied when it is shown, the skin's background
// around the view, and a close while minimised that keeps the stored placement.
#include "app/AppWin.h"

#include "core/SettingsBackend.h"
#include "document/DocumentClasses.h"
#include "document/View.h"
#include "platform/window/TestDriver.h"
#include "render/Device.h"
#include "ui/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

class AppWinTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::InitWindowing());
        App::Get().SetShuttingDown(false);
        App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        RegisterDocumentClasses();
        // The software device keeps these tests to the processor.
        App::Get().GetSwitches().software = true;
        window = std::make_unique<AppWin>(device);
        ASSERT_TRUE(window->CreateFrame());
    }
    void TearDown() override {
        View* view = window->GetView();
        window.reset();
        App::Get().DestroyControl(view);
        device.reset();
        App::Get().SetSettingsBackend(nullptr);
        App::Get().GetSwitches().software = false;
    }

    static std::vector<uint8_t> Stored() {
        std::vector<uint8_t> bytes;
        App::Get().GetSettingsBackend().GetBinary(SettingsScope::User, UserSettingsKey, WindowPlacementValue, bytes);
        return bytes;
    }

    std::unique_ptr<Device> device;
    std::unique_ptr<AppWin> window;
};

TEST_F(AppWinTest, TheStoredPlacementIsAppliedAndAMinimisedCloseKeepsIt) {
    WindowPlacementRecord record;
    record.length = sizeof record;
    record.showState = WindowPlacementRecord::ShowNormal;
    record.normalLeft = 20;
    record.normalTop = 10;
    record.normalRight = 820;
    record.normalBottom = 650;
    const std::vector<uint8_t> stored = WriteWindowPlacement(record);
    App::Get().GetSettingsBackend().SetBinary(SettingsScope::User, UserSettingsKey, WindowPlacementValue, stored);

    window->ShowAtStoredPlacement();
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->GetWindowRect(), (Platform::Rect{20, 10, 820, 650}));

    window->Show(Platform::ShowMode::Minimize);
    window->Send(Platform::MessageKind::Close);
    EXPECT_FALSE(Platform::TestDriver::Pump()) << "closing ends the program";
    EXPECT_EQ(Stored(), stored);
}

TEST_F(AppWinTest, WithoutAPlacementTheWindowIsMaximisedAndFramesTheView) {
    window->ShowAtStoredPlacement();
    EXPECT_TRUE(window->IsMaximized());
    Platform::TestDriver::Pump();

    // The view lies among the bars, left of the panel column, inside the skin's gap.
    const Platform::Rect client = window->GetClientRect();
    const Platform::Rect view = window->GetViewRect();
    EXPECT_GT(view.left, 8);
    EXPECT_GT(view.top, 8);
    EXPECT_EQ(view.right, client.right - AppWin::PanelColumnWidth - 8);
    EXPECT_LT(view.bottom, client.bottom - 8);
    EXPECT_EQ(window->GetViewport()->GetRectInParent(), view);

    // Around it the skin's background shows, not the empty black of a window nobody painted.
    const Platform::Bitmap pixels = Platform::TestDriver::ReadPixels(*window);
    EXPECT_NE(pixels.GetPixel(2, 2) & 0xFFFFFF, 0u);

    window->Send(Platform::MessageKind::Close);
    EXPECT_FALSE(Platform::TestDriver::Pump()) << "closing ends the program";
    EXPECT_EQ(Stored().size(), 44u);
}

} // namespace
