#include "PanelAppFixture.h"

#include "document/PanelFactory.h"
#include "platform/TestDriver.h"
#include "ui/InterfaceText.h"
#include "ui/PanelClasses.h"

#include <gtest/gtest.h>

#include <cstdlib>

void PanelAppTest::SetUp() {
    GroundAppTest::SetUp();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_TRUE(Platform::InitWindowing());
    skin = std::make_unique<UISkin>();
    font = Platform::Font::Create("MS Shell Dlg", 8);
    ASSERT_NE(nullptr, font);
    SetInterfaceFont(font.get());
    ASSERT_TRUE(main.CreateTopLevel(nullptr, {60, 40, 860, 640},
                                    Platform::WindowStyle::Popup | Platform::WindowStyle::Visible));
    skin->SetMainWindow(&main);
    host.window = &main;
    SetUIHost(&host);
    RegisterPanelClasses();
}

void PanelAppTest::TearDown() {
    ClearPanelMakers();
    SetUIHost(nullptr);
    skin->SetMainWindow(nullptr);
    main.Destroy();
    Platform::TestDriver::Pump();
    SetInterfaceFont(nullptr);
    font.reset();
    skin.reset();
    GroundAppTest::TearDown();
}

void PanelAppTest::Show(std::unique_ptr<PropDlg>& panel) {
    panel->Create(main);
    panel->Show(Platform::ShowMode::ShowNoActivate);
    Platform::TestDriver::Pump();
}

void PanelAppTest::Enter(PointState state, Object& object) {
    scene->SetPointMode(state != PointState::Off);
    std::vector<ObjectPointRef> points;
    if (state == PointState::OnWithPoints) {
        points = {{&object, 0}};
    } else if (state == PointState::OnWithSegment) {
        points = {{&object, 0}, {&object, 1}};
    }
    scene->SelectPoints(points);
}

std::string PanelAppTest::Text(Object& object, int32_t row) {
    std::string text;
    object.GetPropText(row, text, nullptr);
    return text;
}
