// Shared set-up of the widget tests: the headless display, the program's resources, a top-level host
// window for controls, and a recorder of the command messages controls send to their parent.
#pragma once

#include "platform/resource/ResourceStore.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Input.h"
#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace WidgetTest {

struct CommandRecord {
    int32_t id;
    int32_t code;
};

class Host : public Platform::Window {
public:
    std::vector<CommandRecord> commands;

protected:
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId) override {
        commands.push_back({id, code});
        return true;
    }
    void OnPaint(Platform::Canvas& canvas) override;
};

class WidgetFixture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(Platform::InitWindowing());
        static bool s_loaded = Platform::GetResources().LoadFolder(BuiltDataPath("resources"));
        ASSERT_TRUE(s_loaded);
    }
    void SetUp() override {
        ASSERT_TRUE(host.CreateTopLevel(nullptr, {50, 50, 450, 350},
                                        Platform::WindowStyle::Popup | Platform::WindowStyle::Visible));
        Platform::TestDriver::Pump();
    }
    void TearDown() override {
        Platform::Window::ReleaseCapture();
        // A button or key that a test left pressed would still be held in the next test.
        using Platform::MouseButton;
        for (auto [key, button] : {std::pair{Platform::Key::LeftButton, MouseButton::Left},
                                   std::pair{Platform::Key::MiddleButton, MouseButton::Middle},
                                   std::pair{Platform::Key::RightButton, MouseButton::Right}}) {
            if (Platform::IsKeyDownAsync(key)) {
                Platform::TestDriver::MouseUp(host, {0, 0}, button);
            }
        }
        for (int32_t key : {Platform::Key::Shift, Platform::Key::Control, Platform::Key::Alt}) {
            if (Platform::IsKeyDownAsync(key)) {
                Platform::TestDriver::KeyUp(key);
            }
        }
        Platform::TestDriver::Pump();
        host.Destroy();
        Platform::TestDriver::Pump();
    }
    // Creates a control as a child of the host with the dialog font.
    template <typename T>
    void Make(T& control, Platform::Rect rect, uint32_t style = 0, std::string_view text = {}, int32_t id = 100) {
        ASSERT_TRUE(control.CreateChild(host, rect, id, style | Platform::WindowStyle::Visible, text));
        Platform::Theme::SetWindowFont(control, Platform::Theme::GetDialogFont(), false);
        Platform::TestDriver::Pump();
    }
    static void Key(int32_t key) {
        Platform::TestDriver::KeyDown(key);
        Platform::TestDriver::KeyUp(key);
        Platform::TestDriver::Pump();
    }
    // A key with modifiers held (Platform::Key::Shift, Control ...).
    static void Chord(std::initializer_list<int32_t> modifiers, int32_t key) {
        for (int32_t m : modifiers) {
            Platform::TestDriver::KeyDown(m);
        }
        Key(key);
        for (int32_t m : modifiers) {
            Platform::TestDriver::KeyUp(m);
        }
        Platform::TestDriver::Pump();
    }

    Host host;
};

} // namespace WidgetTest
