// Arming, committing and leaving an Add tool.
#include "edittools/CreateTool.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/Object.h"
#include "document/ObjectCommands.h"
#include "document/PanelFactory.h"
#include "document/Scene.h"
#include "document/View.h"
#include "geometry/RayCast.h"
#include "platform/window/Input.h"

// The default table is kept by reference, not copied: it must outlive the tool, and changes made
// to it are seen by the next read through GetDefaults.
CreateTool::CreateTool(int32_t index, uint32_t magic, int32_t objectClass, int32_t command, int32_t cursor,
                       Props& defaults)
    : Tool(index, magic), objectClassId(objectClass), commandId(command), cursorEntry(cursor), defaultTable(defaults) {}

// Gives the selection back if the tool is destroyed while still armed. During shutdown the capture
// and the scene are left alone.
CreateTool::~CreateTool() {
    if (Armed && !App::Get().IsShuttingDown()) {
        EndCapture();
        Armed = false;
        RestoreSelection();
    }
}

void CreateTool::RequestRedraw() {
    if (Scene* scene = Scene::Get()) {
        scene->SetRedraw();
    }
}

bool CreateTool::IsControlHeld() { return GetWindow().IsKeyDown(Platform::Key::Control); }

// Begin runs last, so the tool counts as armed only after the cursor, the point mode and the panel
// are set.
void CreateTool::Activate() {
    SetCursor();
    if (Scene* scene = Scene::Get()) {
        scene->SetPointMode(false);
    }
    CreatePanel();
    Begin();
}

void CreateTool::CreatePanel() {
    Scene* scene = Scene::Get();
    if (scene == nullptr) {
        return;
    }
    if (PropDlg* panel = CreateToolPanel(objectClassId, &defaultTable)) {
        scene->GetServices().SetPropertyPanel(panel);
    }
}

// Clearing first matters when there is no scene: the tool is armed all the same, and handles from
// an earlier round must not come back. The selection has to be read before DeselectAll empties it.
void CreateTool::Begin() {
    SavedSelection.clear();
    if (Scene* scene = Scene::Get()) {
        std::vector<Object*> selected;
        scene->GetSelection(selected, true);
        SavedSelection = HandlesOf(selected);
        scene->DeselectAll();
    }
    Armed = true;
}

void CreateTool::RestoreSelection() {
    Scene* scene = Scene::Get();
    if (scene == nullptr) {
        return;
    }
    // An object that an undo took out of the scene still resolves while its command keeps it; it must
    // not come back selected, or it would stay selected outside the scene.
    std::vector<Object*> selection;
    for (Object* object : ResolveObjects(SavedSelection)) {
        if (scene->HasObject(object)) {
            selection.push_back(object);
        }
    }
    scene->Select(selection);
}

// Can be called repeatedly, since the selection comes back only while Armed is set. After a commit
// that hands over to the Move tool, Armed is already false, so the old selection does not replace
// the state the commit left.
void CreateTool::End() {
    EndCapture();
    if (Armed) {
        Armed = false;
        RestoreSelection();
    }
}

// Ends the capture in every case, but a null object or a missing scene leaves the tool armed with
// its saved selection, so End can still give it back.
void CreateTool::FinishObject(Object* object, int32_t command) {
    EndCapture();
    Scene* scene = Scene::Get();
    if (object == nullptr || scene == nullptr) {
        return;
    }
    // The command receives the selection from before the tool was armed, because the current one
    // was emptied by Begin. Objects no longer in the scene are dropped, as in RestoreSelection.
    std::vector<Object*> previous;
    for (Object* saved : ResolveObjects(SavedSelection)) {
        if (scene->HasObject(saved)) {
            previous.push_back(saved);
        }
    }
    App::Get().PushCommand(std::make_unique<AddObjectCommand>(previous, object, command));
    Armed = false;
    if (IsControlHeld()) {
        Begin();
    } else {
        // The change of tool is posted, not made here, so this tool is not replaced while its own
        // handler is still running.
        App::Get().PostEvent(scene->GetHandle(), ToolChangeEventCode, ClassIds::MoveTool);
    }
}

// While the view scrolls at its edge, the mouse can stand still and yet lie over other ground, so
// the last position is replayed as a move. EdgeScroll is the last condition because it acts: it
// must not run without a capture or during a camera drag.
void CreateTool::Update() {
    Tool::Update();
    View* view = View::Get();
    if (Captured && CameraDrag == CameraDragKind::None && view != nullptr && view->EdgeScroll(MousePos)) {
        // A copy, so that the handler's argument does not change if the handler writes MousePos.
        const CursorPoint point = MousePos;
        OnMouseMove(&point);
    }
}

bool CreateTool::PickGround(const CursorPoint& point, Vec3& out) {
    View* view = View::Get();
    return view != nullptr && view->PickObject(Vec2(static_cast<float>(point.x), static_cast<float>(point.y)), out,
                                               RayQueryFlags::Terrain);
}

// Screen points (10, 10) and (13, 14) give 9 + 16 = 25. Without a view the result is 0, which a
// caller cannot tell from two points on the same pixel.
int32_t CreateTool::ScreenDistanceSquared(const Vec3& a, const Vec3& b) {
    const View* view = View::Get();
    if (view == nullptr) {
        return 0;
    }
    CursorPoint p;
    CursorPoint q;
    view->WorldToScreen(p, a);
    view->WorldToScreen(q, b);
    const int64_t dx = p.x - q.x;
    const int64_t dy = p.y - q.y;
    const int64_t squared = dx * dx + dy * dy;
    // A difference of 50000 pixels squares to 2,500,000,000, more than an int32_t holds, so the
    // sum is made in 64 bits and capped at INT32_MAX.
    return squared > INT32_MAX ? INT32_MAX : static_cast<int32_t>(squared);
}

Object* CreateTool::CreateObject() const {
    Control* control = App::Get().CreateControl(objectClassId);
    auto* object = dynamic_cast<Object*>(control);
    // The class exists but is no scene object: the control is destroyed here, since the caller
    // gets only null and could not release it.
    if (control != nullptr && object == nullptr) {
        App::Get().Log("CreateTool::CreateObject: class %d makes no scene object", objectClassId);
        App::Get().DestroyControl(control);
    }
    return object;
}

bool CreateTool::IsCameraLeftPress(const CursorPoint* point) {
    // Read before the base handles the press, which may change CameraDrag.
    const bool pendingRight = CameraDrag == CameraDragKind::RightPressed;
    if (!Tool::OnLButtonDown(point)) {
        return false;
    }
    rightChorded = rightChorded || pendingRight;
    return true;
}

// The chord mark is used up by this release, whatever the outcome, so it spoils one right click
// and not the next. The base is called even for a chord, so that it can finish its own handling of
// the button.
bool CreateTool::IsOwnRightClick(const CursorPoint* point) {
    const bool chorded = rightChorded;
    rightChorded = false;
    const bool handled = Tool::OnRButtonUp(point);
    return !handled && !chorded;
}

bool CreateTool::HandleCommonKey(int32_t key) {
    if (key == Platform::Key::Escape) {
        if (Scene* scene = Scene::Get()) {
            scene->SetToolOf(ClassIds::MoveTool);
        }
        return true;
    }
    return Tool::OnKeyDown(key);
}
