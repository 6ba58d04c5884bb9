/*
 * Opens a skinned main window over the base fixture's environment, lends it to the UI through the
 * host and undoes this in reverse order.
 */
#include "PanelAppFixture.h"

#include "document/PanelFactory.h"
#include "platform/window/TestDriver.h"
#include "ui/InterfaceText.h"
#include "ui/PanelClasses.h"

#include <gtest/gtest.h>

#include <cstdlib>

void PanelAppTest::SetUp() {
    GroundAppTest::SetUp();
    // A failure here leaves SetUp at once, with no host set; the test body is skipped but TearDown
    // still runs.
    ASSERT_TRUE(skinned.Open(main, {60, 40, 860, 640}));
    host.window = &main;
    SetUIHost(&host);
    RegisterPanelClasses();
}

void PanelAppTest::TearDown() {
    ClearPanelMakers();
    // The host is a member of this fixture, so the global pointer must not outlive the test.
    SetUIHost(nullptr);
    skinned.Close();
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
    // Off and OnWithoutPoints both pass an empty list.
    scene->SelectPoints(points);
}

std::string PanelAppTest::Text(Object& object, int32_t row) {
    std::string text;
    object.GetPropText(row, text, nullptr);
    return text;
}
