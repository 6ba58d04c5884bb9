// The move, rotate and scale tools, their drag states and the undo step of a drag.
#include "edittools/TransformTools.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/Command.h"
#include "document/CommandIds.h"
#include "document/Object.h"
#include "document/Scene.h"
#include "document/View.h"
#include "geometry/ScalarMath.h"
#include "objects/landscape/Terrain.h"
#include "platform/window/Input.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t MoveCursor = 2;
constexpr int32_t RotateCursor = 3;
constexpr int32_t ScaleCursor = 4;
// 300 pixels of drag turn half a turn; 75 pixels change the scale by one.
constexpr float PixelsPerHalfTurn = 300.0f;
constexpr float ScalePerPixel = 4.0f / 300.0f;
constexpr float SmallestScale = 0.01f;
constexpr float Pi = 3.14159265f;
// Objects standing inside this square are kept on it while they move.
constexpr float TerrainSquare = 2688.0f;

void RequestRedraw() {
    if (Scene* scene = Scene::Get()) {
        scene->SetRedraw();
    }
}

// Apply and Restore both hand over the values saved at the start of the drag, so repeated calls
// during one drag replace the offset instead of adding to it, and a zero offset stands for the
// start.
class MoveState final : public DragState {
public:
    using DragState::DragState;
    void Apply() override { object->Move(startTransform, startPosition, offset); }
    void Restore() override { object->Move(startTransform, startPosition, Vec3()); }
    Vec3 offset;
};

class RotateState final : public DragState {
public:
    explicit RotateState(Object* dragged) : DragState(dragged), startYaw(dragged->GetYaw()) {}
    void Apply() override { object->Rotate(startTransform, centre, startPosition, startYaw, angle); }
    void Restore() override { object->Rotate(startTransform, centre, startPosition, startYaw, 0.0f); }
    float startYaw;
    float angle = 0.0f;
};

class ScaleState final : public DragState {
public:
    explicit ScaleState(Object* dragged) : DragState(dragged) { dragged->GetScale(startScale); }
    void Apply() override { object->Scale(startTransform, centre, startPosition, startScale, delta); }
    void Restore() override { object->Scale(startTransform, centre, startPosition, startScale, Vec3()); }
    Vec3 startScale;
    Vec3 delta;
};

// One completed drag: applying or restoring every dragged object.
class TransformUndo final : public Command {
public:
    // Takes over the drag states with their saved starts and final changes, so undo and redo need
    // nothing more from the tool or the mouse.
    TransformUndo(std::vector<std::unique_ptr<DragState>> dragStates, int32_t commandId)
        : Command(commandId), states(std::move(dragStates)) {}
    void Do() override {
        for (const auto& state : states) {
            state->Apply();
        }
        RequestRedraw();
    }
    void Undo() override {
        for (const auto& state : states) {
            state->Restore();
        }
        RequestRedraw();
    }

private:
    std::vector<std::unique_ptr<DragState>> states;
};

} // namespace

// Must run before the object is changed, since what is saved here serves as the start of the drag.
// The centre begins as the object's own position; OnLButtonDown replaces it with the centre of the
// selection.
DragState::DragState(Object* dragged)
    : object(dragged), handle(dragged->GetHandle()), startTransform(dragged->GetTransform()) {
    dragged->GetPosition(startPosition);
    centre = startPosition;
}

// Compares the stored pointer with what the handle resolves to and does not dereference it, so the
// test also works after the object is gone.
bool DragState::IsAlive() const { return App::Get().ResolveHandle(handle) == object; }

TransformTool::TransformTool(int32_t index, uint32_t magic, int32_t cursor, int32_t command, int32_t topic)
    : SelectTool(index, magic), actionCursor(cursor), commandId(command), helpTopic(topic) {
    ApplyEditLimit();
}

TransformTool::~TransformTool() {
    // Leaving the tool in the middle of a drag ends the drag as its release would, so that the move is
    // on the undo stack and marks the document modified.
    if (Dragging && !App::Get().IsShuttingDown()) {
        CommitDrag();
    }
}

void TransformTool::CommitDrag() {
    // Deleted objects are dropped first, as EndEdit below is called through the raw pointer.
    DropDeletedStates();
    if (!Dragging) {
        return;
    }
    Dragging = false;
    // When all the dragged objects were deleted, the drag ends without an undo step.
    if (DragStates.empty()) {
        return;
    }
    for (const auto& state : DragStates) {
        state->object->EndEdit();
    }
    App::Get().PushCommand(std::make_unique<TransformUndo>(std::move(DragStates), commandId));
    DragStates.clear();
}

bool TransformTool::OnLButtonDown(const CursorPoint* point) {
    // A further press during a drag must not rebuild the states, which hold where the drag began.
    if (Captured) {
        return true;
    }
    SelectTool::OnLButtonDown(point);
    DragStates.clear();
    Scene* scene = Scene::Get();
    const ToolWindow& window = GetWindow();
    if (scene == nullptr || CameraDrag != CameraDragKind::None || window.IsKeyDown(Platform::Key::Shift)) {
        return true;
    }
    const std::vector<Hit> hits = PickAll(*point);
    if (hits.empty()) {
        return true;
    }
    GrabPoint = hits.front().point;
    // A selected object anywhere among the hits keeps the selection, even when an unselected one
    // is hit first, so a group can be dragged from a spot where objects overlap.
    const bool anySelected = std::any_of(hits.begin(), hits.end(), [](const Hit& h) { return h.object->IsSelected(); });
    if (!anySelected) {
        if (window.IsKeyDown(Platform::Key::Control)) {
            return true;
        }
        std::vector<Object*> previous;
        scene->GetSelection(previous, true);
        scene->DeselectAll();
        hits.front().object->SetSelected(true);
        scene->ChangeSelection(previous);
        Pressed = false;
    }
    std::vector<Object*> selected;
    scene->GetSelection(selected, true);
    Vec3 sum;
    for (Object* object : selected) {
        // Only objects that are themselves selected count, for the drag and for the average:
        // positions at x 10 and 30 give a centre at x 20.
        if (object->IsSelected()) {
            Vec3 position;
            sum = sum.Add(object->GetPosition(position));
            DragStates.push_back(MakeDragState(object));
        }
    }
    if (!DragStates.empty()) {
        SelectionCentre = sum.DivScalar(static_cast<float>(DragStates.size()));
        for (const auto& state : DragStates) {
            state->centre = SelectionCentre;
        }
    }
    return true;
}

bool TransformTool::OnMouseMove(const CursorPoint* point) {
    const bool handled = SelectTool::OnMouseMove(point);
    if (!RectActive || DragStates.empty() || CameraDrag != CameraDragKind::None) {
        return handled;
    }
    Pressed = false;
    DropDeletedStates();
    for (const auto& state : DragStates) {
        if (!Dragging) {
            // An object begins its edit before its first change. Dragging turns true only after
            // the loop, so the first move reaches BeginEdit for all the states; the matching
            // EndEdit comes from CommitDrag.
            state->object->BeginEdit(EditKind::Drag);
        }
        ApplyDrag(*state);
        state->Apply();
    }
    Dragging = true;
    return true;
}

bool TransformTool::OnLButtonUp(const CursorPoint* point) {
    // The drag is committed before the selection tool handles the release. A press that moved
    // nothing has Dragging false, so it makes no undo step and its states are just dropped.
    if (Captured) {
        CommitDrag();
    }
    DragStates.clear();
    return SelectTool::OnLButtonUp(point);
}

void TransformTool::DropDeletedStates() {
    std::erase_if(DragStates, [](const std::unique_ptr<DragState>& state) { return !state->IsAlive(); });
}

void TransformTool::WrapCursor() {
    const CursorPoint shift = GetWindow().WrapCursor(MousePos);
    // Start and mouse shift together, so the distance dragged is unchanged: a start at 700 and a
    // mouse at 799 that wraps to 1 become -98 and 1, still 99 apart.
    DragStart.x += shift.x;
    DragStart.y += shift.y;
    MousePos.x += shift.x;
    MousePos.y += shift.y;
}

// ---- Move ----

MoveTool::MoveTool(int32_t index, uint32_t magic)
    : TransformTool(index, magic, MoveCursor, CommandIds::Move, HelpTopics::None) {}

ClassInfo& MoveTool::GetClassInfo() {
    static ClassInfoOf<MoveTool> s_info;
    return s_info;
}

std::unique_ptr<DragState> MoveTool::MakeDragState(Object* object) { return std::make_unique<MoveState>(object); }

void MoveTool::ApplyDrag(DragState& state) {
    View* view = View::Get();
    if (view == nullptr) {
        return;
    }
    Vec3 delta;
    view->DragOnPlane(delta, Vec2(static_cast<float>(MousePos.x), static_cast<float>(MousePos.y)), GrabPoint, firstHit,
                      plane, !Dragging);
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && settings->gridSnap) {
        // The offset is snapped, not the position, so an object standing 3 units off the grid
        // stays 3 units off it. The height is left alone.
        const Vec3 snapped = SnapToGrid(delta, settings->gridSize);
        delta.x = snapped.x;
        delta.z = snapped.z;
    }
    const Vec3& from = state.startPosition;
    Scene* scene = Scene::Get();
    const auto* terrain = scene != nullptr ? dynamic_cast<const Terrain*>(scene->GetTerrain()) : nullptr;
    if (terrain != nullptr && from.x > 0 && from.x < TerrainSquare && from.z > 0 && from.z < TerrainSquare) {
        // Clipping follows the object's own path and comes after snapping, so the terrain has the
        // last word: objects of one drag may get different offsets, and a clipped offset may miss
        // the grid step. A path that ClipSegment rejects leaves the object at its start.
        Vec3 a = from;
        Vec3 b = from.Add(delta);
        bool clipped = false;
        if (!terrain->ClipSegment(a, b, clipped)) {
            delta = Vec3();
        } else if (clipped) {
            delta = b.Subtract(from);
        }
    }
    static_cast<MoveState&>(state).offset = delta;
}

void MoveTool::Update() {
    TransformTool::Update();
    View* view = View::Get();
    if (Captured && !Pressed && CameraDrag == CameraDragKind::None && view != nullptr && view->EdgeScroll(MousePos)) {
        // After an edge scroll the view has moved under a resting mouse, so the move is run again
        // at the same spot to bring the objects along.
        const CursorPoint point = MousePos;
        OnMouseMove(&point);
    }
}

// ---- Rotate ----

RotateTool::RotateTool(int32_t index, uint32_t magic)
    : TransformTool(index, magic, RotateCursor, CommandIds::Rotate, HelpTopics::RotateTool) {}

ClassInfo& RotateTool::GetClassInfo() {
    static ClassInfoOf<RotateTool> s_info;
    return s_info;
}

std::unique_ptr<DragState> RotateTool::MakeDragState(Object* object) { return std::make_unique<RotateState>(object); }

void RotateTool::ApplyDrag(DragState& state) {
    WrapCursor();
    // Measured from the start of the drag, with movement to the left positive: 150 pixels left
    // give 0.5 * Pi, a quarter turn.
    float angle = static_cast<float>(DragStart.x - MousePos.x) / PixelsPerHalfTurn * Pi;
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && settings->angleSnap) {
        angle = SnapValue(angle, settings->angleSnapSize);
    }
    static_cast<RotateState&>(state).angle = angle;
}

// ---- Scale ----

ScaleTool::ScaleTool(int32_t index, uint32_t magic)
    : TransformTool(index, magic, ScaleCursor, CommandIds::Scale, HelpTopics::ScaleTool) {}

ClassInfo& ScaleTool::GetClassInfo() {
    static ClassInfoOf<ScaleTool> s_info;
    return s_info;
}

std::unique_ptr<DragState> ScaleTool::MakeDragState(Object* object) { return std::make_unique<ScaleState>(object); }

void ScaleTool::ApplyDrag(DragState& state) {
    WrapCursor();
    auto& scale = static_cast<ScaleState&>(state);
    float a = static_cast<float>(DragStart.y - MousePos.y) * ScalePerPixel;
    const float smallest = std::min({scale.startScale.x, scale.startScale.y, scale.startScale.z});
    // One amount goes to all three axes, so the smallest starting axis sets the limit. With a
    // starting scale of 1, 2, 1 and a drag of 150 pixels down, the change would be -2; 1 - 2 is
    // below 0.01, so it becomes -0.99.
    if (smallest + a < SmallestScale) {
        a = SmallestScale - smallest;
    }
    scale.delta = Vec3(a, a, a);
}
