// Helpers of the bar tests: a main window that paints the skin background and notes the command
// messages it gets, the skin and the interface font, and command strings of the tests' own.
#pragma once

#include "platform/font/Font.h"
#include "platform/resource/ResourceStore.h"
#include "platform/window/Canvas.h"
#include "platform/window/Message.h"
#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"
#include "SkinTestSupport.h"
#include "support/SkinnedMainWindow.h"
#include "ui/InterfaceText.h"
#include "ui/UISkin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace bars {

struct CommandSeen {
    int32_t id = 0;
    int32_t code = 0;
    Platform::WindowId source = 0;
};

class MainWindow : public Platform::Window {
public:
    std::vector<CommandSeen> commands;

protected:
    bool OnCommand(int32_t id, int32_t code, Platform::WindowId source) override {
        commands.push_back({id, code, source});
        return true;
    }
    void OnPaint(Platform::Canvas& canvas) override {
        if (UISkin* skin = UISkin::Get()) {
            skin->FillBackground(canvas, GetClientRect(), ClientToScreen(Platform::Point{}));
        }
    }
    bool OnEraseBackground(Platform::Canvas&) override { return true; }
};

class BarsTest : public SkinDataTest {
protected:
    void SetUp() override {
        SkinDataTest::SetUp();
        ASSERT_TRUE(skinned.Open(main, {100, 60, 740, 540}));
        skin = skinned.GetSkin();
        font = skinned.GetFont();
    }
    void TearDown() override {
        skinned.Close();
        Platform::GetResources().Clear();
        SkinDataTest::TearDown();
    }

    static void SetString(int32_t id, const std::string& text) { Platform::GetResources().SetString(id, text); }
    static void Pump() { Platform::TestDriver::Pump(); }

    // What a child window shows, read from the main window's surface.
    Platform::Bitmap Shown(Platform::Window& child) {
        Pump();
        return Platform::TestDriver::ReadPixels(child);
    }

    MainWindow main;
    SkinnedMainWindow skinned;
    UISkin* skin = nullptr;
    Platform::Font* font = nullptr;
};

} // namespace bars
