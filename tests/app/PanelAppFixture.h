// A fixture base for the per-class property panels over the real objects: the ground objects' program
// environment, a skinned main window to show panels in, the panel classes registered, and the states of
// point editing that the panels' rules read.
#pragma once

#include "GroundAppFixture.h"

#include "platform/window/Window.h"
#include "support/SkinnedMainWindow.h"
#include "ui/PropDlg.h"
#include "ui/UIHost.h"

#include <memory>
#include <string>
#include <vector>

// The states the rules read, in the order of the expectation strings.
enum class PointState { Off, OnWithoutPoints, OnWithPoints, OnWithSegment };
constexpr PointState PointStates[] = {PointState::Off, PointState::OnWithoutPoints, PointState::OnWithPoints,
                                      PointState::OnWithSegment};

class PanelHost : public UIHost {
public:
    Platform::Window* GetMainWindow() override { return window; }
    void ShowHelpTopic(int32_t) override {}
    void RunCommand(int32_t) override {}
    Platform::Window* window = nullptr;
};

class PanelAppTest : public GroundAppTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void Show(std::unique_ptr<PropDlg>& panel);
    // Point editing on or off, with no point, one point or a segment of the object selected.
    void Enter(PointState state, Object& object);
    // Into the scene and selected. The panels are the test's own: the scene's frame, which would make
    // its panel for the selection, does not run.
    template <class T> T* Add(T* object) {
        scene->AddObject(object, true);
        object->SetSelected(true);
        return object;
    }
    static std::string Text(Object& object, int32_t row);

    Platform::Window main;
    SkinnedMainWindow skinned;
    PanelHost host;
};
