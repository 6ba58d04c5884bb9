// The tool test fixture.
#include "ToolFixture.h"

#include "app/core/App.h"
#include "app/core/ClassIds.h"
#include "app/core/Settings.h"
#include "app/core/SettingsBackend.h"
#include "app/document/DocumentClasses.h"
#include "edittools/EditToolClasses.h"
#include "platform/Input.h"

namespace fixture {

bool RecordingToolWindow::IsButtonDown(int32_t button) const {
    return button == Platform::Key::LeftButton ? leftDown : button == Platform::Key::RightButton && rightDown;
}

ToolTest::ToolTest() {
    RegisterEditToolClasses();
    RegisterDocumentClasses();
    App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    App::Get().CreateSettings(nullptr);
    Tool::SetWindow(&window);
    view = static_cast<View*>(App::Get().CreateControl(ClassIds::View));
    scene = static_cast<Scene*>(App::Get().CreateControl(ClassIds::Scene));
    view->SetWindow(&viewWindow);
    view->SetDocument(&scene->GetViewDocument());
    scene->New();
    view->ResetCameras(Vec3(1200, 0, 1200));
    LookInPerspective();
}

ToolTest::~ToolTest() {
    App::Get().DestroyControl(scene);
    App::Get().DestroyControl(view);
    App::Get().ClearUndo();
    App::Get().FlushDeletes();
    App::Get().DeleteSettings();
    Tool::SetWindow(nullptr);
}

Tool* ToolTest::Choose(int32_t classId) {
    Tool* tool = scene->SetToolOf(classId);
    window.cursors.clear();
    return tool;
}

namespace {

using ButtonHandler = bool (Control::*)(const CursorPoint*);
// Press and release handlers of the left, middle and right button.
constexpr ButtonHandler s_presses[] = {&Control::OnLButtonDown, &Control::OnMButtonDown, &Control::OnRButtonDown};
constexpr ButtonHandler s_releases[] = {&Control::OnLButtonUp, &Control::OnMButtonUp, &Control::OnRButtonUp};

} // namespace

bool ToolTest::Press(int32_t button, int32_t x, int32_t y) {
    const CursorPoint point{x, y};
    return (scene->*s_presses[button])(&point);
}

bool ToolTest::Release(int32_t button, int32_t x, int32_t y) {
    const CursorPoint point{x, y};
    return (scene->*s_releases[button])(&point);
}

bool ToolTest::Move(int32_t x, int32_t y) {
    const CursorPoint point{x, y};
    return scene->OnMouseMove(&point);
}

void ToolTest::LookInPerspective() {
    view->SetCamera(View::PerspectiveMode, Vec3(600, 400, 200), Vec3(600, 0, 600));
}

void ToolTest::LookTopDown() { view->SetViewMode(View::TopDownMode); }

} // namespace fixture
