// A headless Scene and View for the tool tests, with a tool window that records the capture, the
// cursors and the context menus the tools ask for and answers the button state the test sets.
#pragma once

#include "document/Scene.h"
#include "document/Tool.h"
#include "document/View.h"
#include "support/HeadlessScene.h"
#include "support/HeadlessViewWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace fixture {

class RecordingToolWindow : public ToolWindow {
public:
    void SetCapture() override { captured = true; }
    void ReleaseCapture() override { captured = false; }
    void SetToolCursor(int32_t index) override { cursors.push_back(index); }
    void ShowContextMenu(const CursorPoint& point) override { menus.push_back(point); }
    bool IsKeyDown(int32_t button) const override;
    Rect GetDeviceViewport() const override { return {0, 0, 800, 600}; }

    bool captured = false;
    bool leftDown = false;
    bool rightDown = false;
    bool shiftDown = false;
    bool ctrlDown = false;
    std::vector<int32_t> cursors;
    std::vector<CursorPoint> menus;
};

// A new document's ground is the real terrain at its default size.
// The panels the tools hand to the main window are recorded (and never shown or deleted).
class ToolSceneServices : public SceneServices {
public:
    void InitDefaultTerrain(Object* terrain) override;
    void SetPropertyPanel(PropDlg* panel) override { panels.push_back(panel); }

    std::vector<PropDlg*> panels;
};

class ToolTest : public HeadlessSceneTest {
protected:
    ToolTest();
    ~ToolTest() override;

    // The current tool after choosing the class.
    Tool* Choose(int32_t classId);
    // Input through the scene, as the viewport delivers it, or to the target tool when one is set.
    bool Press(int32_t button, int32_t x, int32_t y);
    bool Release(int32_t button, int32_t x, int32_t y);
    bool Move(int32_t x, int32_t y);
    bool KeyDown(int32_t key);
    bool KeyUp(int32_t key);
    // A frame's update of the scene, or of the target tool.
    void Update();
    // A perspective camera looking down at the middle of the lot from the south; the plan camera as
    // the lot reset left it.
    void LookInPerspective();
    void LookTopDown();
    const Camera& CurrentCamera() const { return view->GetCurrentCamera(); }

    RecordingToolWindow window;
    ToolSceneServices services;
    HeadlessViewWindow viewWindow{800, 600};
    Tool* target = nullptr;
};

// A tool with nothing but the base's navigation, made outside the registry; menu says whether its
// right click opens the context menu.
class PlainTool final : public Tool {
public:
    explicit PlainTool(bool menu = false) : Tool(-1, 0), withMenu(menu) {}
    bool CanShowContextMenu() const override { return withMenu; }

private:
    bool withMenu;
};

// Button names for Press and Release.
constexpr int32_t Left = 0;
constexpr int32_t Middle = 1;
constexpr int32_t Right = 2;

} // namespace fixture
