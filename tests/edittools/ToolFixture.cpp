// The tool test fixture.
#include "ToolFixture.h"

#include "core/App.h"
#include "document/DocumentClasses.h"
#include "edittools/EditToolClasses.h"
#include "objects/landscape/Terrain.h"
#include "platform/window/Input.h"

namespace fixture {

// Gives the tool tests their scene, camera and input. The constructor registers the classes and
// sets the tool window before it opens the scene, and the destructor closes the scene before it
// clears the window. Input goes to the target tool if a test has set one, otherwise through the
// scene. Button state comes from flags the test sets, and a key without a flag counts as up.
bool RecordingToolWindow::IsKeyDown(int32_t key) const {
    switch (key) {
    case Platform::Key::LeftButton:
        return leftDown;
    case Platform::Key::RightButton:
        return rightDown;
    case Platform::Key::Shift:
        return shiftDown;
    case Platform::Key::Control:
        return ctrlDown;
    default:
        return false;
    }
}

void ToolSceneServices::InitDefaultTerrain(Object* terrain) {
    // An object of another class is left as it is.
    if (auto* ground = dynamic_cast<Terrain*>(terrain)) {
        ground->InitDefault();
    }
}

ToolTest::ToolTest() {
    RegisterEditToolClasses();
    RegisterDocumentClasses();
    Tool::SetWindow(&window);
    OpenScene(viewWindow, services);
    view->ResetCameras(Vec3(2688, 0, 2688));
    // Comes after the camera reset, which would otherwise replace this view.
    LookInPerspective();
}

ToolTest::~ToolTest() {
    CloseScene();
    Tool::SetWindow(nullptr);
}

Tool* ToolTest::Choose(int32_t classId) {
    Tool* tool = scene->SetToolOf(classId);
    // Forgets the cursors noted during the choice, so a test sees only later ones.
    window.cursors.clear();
    return tool;
}

namespace {

using ButtonHandler = bool (Control::*)(const CursorPoint*);
// Press and release handlers of the left, middle and right button.
constexpr ButtonHandler s_presses[] = {&Control::OnLButtonDown, &Control::OnMButtonDown, &Control::OnRButtonDown};
// Both tables are indexed by Left, Middle and Right (0, 1, 2), so their order must match those
// constants; the index is not checked.
constexpr ButtonHandler s_releases[] = {&Control::OnLButtonUp, &Control::OnMButtonUp, &Control::OnRButtonUp};

} // namespace

bool ToolTest::Press(int32_t button, int32_t x, int32_t y) {
    const CursorPoint point{x, y};
    // The cast gives both branches the common type Control, which the handler pointers need.
    // Press(Right, 5, 5) picks entry 2, OnRButtonDown.
    return ((target != nullptr ? static_cast<Control*>(target) : scene)->*s_presses[button])(&point);
}

bool ToolTest::Release(int32_t button, int32_t x, int32_t y) {
    const CursorPoint point{x, y};
    return ((target != nullptr ? static_cast<Control*>(target) : scene)->*s_releases[button])(&point);
}

bool ToolTest::Move(int32_t x, int32_t y) {
    const CursorPoint point{x, y};
    return target != nullptr ? target->OnMouseMove(&point) : scene->OnMouseMove(&point);
}

bool ToolTest::KeyDown(int32_t key) { return target != nullptr ? target->OnKeyDown(key) : scene->OnKeyDown(key); }

bool ToolTest::KeyUp(int32_t key) { return target != nullptr ? target->OnKeyUp(key) : scene->OnKeyUp(key); }

void ToolTest::Update() {
    if (target != nullptr) {
        target->Update();
    } else {
        scene->Update();
    }
}

// From (600, 400, 200) to (600, 0, 600) the view drops 400 over 400 along +z, so it looks down at
// 45 degrees.
void ToolTest::LookInPerspective() { view->SetCamera(View::PerspectiveMode, Vec3(600, 400, 200), Vec3(600, 0, 600)); }

void ToolTest::LookTopDown() { view->SetViewMode(View::TopDownMode); }

} // namespace fixture
