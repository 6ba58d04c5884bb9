// Selecting, inserting and dragging outline points, and the undo step of a point drag.
#include "edittools/PointTools.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/Command.h"
#include "document/CommandIds.h"
#include "document/Object.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/SelectionCommands.h"
#include "document/View.h"
#include "geometry/BoundingBox.h"
#include "geometry/ScalarMath.h"
#include "platform/window/Input.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Every kind of object, the terrain excepted; the outline pick adds the first-hit bit.
constexpr uint32_t PointRayFlags = 0xFFFE0000;
constexpr uint32_t OutlineRayFlags = 0xFFFE0001;
constexpr int32_t MoveCursor = 2;
constexpr int32_t RotateCursor = 3;
constexpr int32_t ScaleCursor = 4;
// 300 pixels of drag turn half a turn; 75 pixels change the scale by one.
constexpr float PixelsPerHalfTurn = 300.0f;
constexpr float ScalePerPixel = 4.0f / 300.0f;
// Keeps the scale above zero, so that a long downward drag cannot collapse the points onto their
// centre or mirror them through it.
constexpr float SmallestScale = 0.01f;

void RequestRedraw() {
    if (Scene* scene = Scene::Get()) {
        scene->SetRedraw();
    }
}

bool IsHeld(int32_t key) { return Tool::GetWindow().IsKeyDown(key); }

// Compares the pointer without following it, so the test can be made after the object was deleted.
// The handle must still resolve to the very same object.
bool IsAlive(const PointEdit& edit) { return App::Get().ResolveHandle(edit.handle) == edit.object; }

// The distinct objects of the edits, in first-occurrence order.
std::vector<Object*> DistinctObjects(const std::vector<PointEdit>& edits) {
    // Lets callers begin an edit, end it or announce a change once per object, however many of its
    // points are dragged. Edits on A, A, B, A give A, B.
    std::vector<Object*> distinct;
    for (const PointEdit& edit : edits) {
        if (std::find(distinct.begin(), distinct.end(), edit.object) == distinct.end()) {
            distinct.push_back(edit.object);
        }
    }
    return distinct;
}

// One completed point drag: every dragged point to its new or its old position.
class PointEditUndo final : public Command {
public:
    // Stores absolute positions and not a shift, so running Do on points that already stand at
    // their new positions leaves them there.
    PointEditUndo(std::vector<PointEdit> pointEdits, int32_t commandId)
        : Command(commandId), edits(std::move(pointEdits)) {}
    void Do() override { MoveAll(true); }
    void Undo() override { MoveAll(false); }

private:
    // Moves every point first and reports each changed object once afterwards, so an outline is
    // not worked on while half of its points are moved. Edits of deleted objects are passed over
    // but stay in the list.
    void MoveAll(bool forward) {
        std::vector<PointEdit> alive;
        for (const PointEdit& edit : edits) {
            if (IsAlive(edit)) {
                ObjectPointRef{edit.object, edit.pointIndex}.MovePoint(forward ? edit.newPosition : edit.oldPosition,
                                                                       false);
                alive.push_back(edit);
            }
        }
        for (Object* object : DistinctObjects(alive)) {
            object->OnOutlineChanged();
        }
        RequestRedraw();
    }

    std::vector<PointEdit> edits;
};

} // namespace

// ---- SubSelectTool ----

SubSelectTool::SubSelectTool(int32_t index, uint32_t magic) : BandSelectTool(index, magic) {}

// The hint does not clean up after itself, so the saved pixels have to be put back here, or the
// disc would stay on the image after the tool is gone.
SubSelectTool::~SubSelectTool() { HideHint(); }

ClassInfo& SubSelectTool::GetClassInfo() {
    static ClassInfoOf<SubSelectTool> s_info;
    return s_info;
}

void SubSelectTool::HideHint() { hint.Hide(); }

// Looks for points first and tries segments only when asked and when no point was hit, so a point
// wins over the segment it ends. The result is sorted nearest first and counts how many hits are
// already selected; edge tells that the hits came from a segment.
SubSelectTool::PointHits SubSelectTool::PickPoints(const CursorPoint& point, bool segments) const {
    PointHits result;
    Scene* scene = Scene::Get();
    const View* view = View::Get();
    if (scene == nullptr || view == nullptr) {
        return result;
    }
    Vec3 start;
    Vec3 end;
    view->GetPickRay(Vec2(static_cast<float>(point.x), static_cast<float>(point.y)), start, end);
    std::vector<PointHit>& hits = result.hits;
    // Every hit is kept and the best distance forgotten, so that every point along the ray counts.
    auto cast = [&](void (Scene::*pick)(RayQuery&)) {
        RayQuery query(
            start, end, PointRayFlags, [this](RayQuery&, Object* object) { return CanEdit(object); },
            [&hits](RayQuery& q) {
                if (q.hitObject != nullptr) {
                    int32_t index = q.partIndex;
                    const int32_t count = q.hitObject->GetPointCount();
                    // A negative index counts back from the end of the outline: with 5 points, -1
                    // becomes 4. An object without points keeps the negative value.
                    if (index < 0 && count > 0) {
                        index += count;
                    }
                    // The distance has to be copied before the reset below, or every hit would
                    // carry FarValue and the sorting would mean nothing.
                    hits.push_back({q.hitObject, index, q.bestDistance, q.hitPoint});
                }
                q.bestDistance = FarValue;
            },
            nullptr, RayCaller::Selection);
        (scene->*pick)(query);
    };
    cast(&Scene::PickOutlinePoints);
    if (segments && hits.empty()) {
        cast(&Scene::PickOutlineSegments);
        result.edge = !hits.empty();
    }
    // Nearest first, which OnLButtonDown relies on to choose the grab point. Hits at equal
    // distance keep the order in which they were found.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const PointHit& a, const PointHit& b) { return a.distance < b.distance; });
    for (const PointHit& hit : hits) {
        const bool selected = hit.object != nullptr && hit.object->IsPointSelected(hit.pointIndex);
        // The conditional picks one of the two counters itself, not a copy, and the increment goes
        // to that one.
        ++(selected ? result.selected : result.unselected);
    }
    return result;
}

// Hovering and inserting share one outline pick, so a click inserts by the same test that showed
// the hint. Returns false when no outline lies under the point.
bool SubSelectTool::HoverOrInsert(const CursorPoint& point, bool insert) {
    HideHint();
    Scene* scene = Scene::Get();
    View* view = View::Get();
    if (scene == nullptr || view == nullptr) {
        return false;
    }
    Vec3 start;
    Vec3 end;
    view->GetPickRay(Vec2(static_cast<float>(point.x), static_cast<float>(point.y)), start, end);
    RayQuery query(start, end, OutlineRayFlags, nullptr, nullptr, nullptr, RayCaller::Selection);
    scene->PickOutlines(query);
    if (!(query.bestDistance < FarValue) || query.hitObject == nullptr) {
        return false;
    }
    if (insert) {
        App::Get().PushCommand(std::make_unique<InsertPointCommand>(query.hitObject, query.hitPoint, query.partIndex));
        return true;
    }
    HintPoint = query.hitPoint;
    view->WorldToScreen(HintScreen, HintPoint);
    hint.Show(HintScreen);
    return true;
}

bool SubSelectTool::OnMouseMove(const CursorPoint* point) {
    if (Tool::OnMouseMove(point)) {
        return true;
    }
    // The hint goes before the band is drawn. Put back later, its saved pixels would overwrite a
    // piece of the band.
    HideHint();
    if (DragBand(*point)) {
        return true;
    }
    const bool ctrl = IsHeld(Platform::Key::Control);
    if (!IsHeld(Platform::Key::Shift)) {
        // With CTRL held the segments are left out, so that the mouse over a segment falls through
        // to the insertion hint below instead of showing a select or action cursor.
        const PointHits picked = PickPoints(*point, !ctrl);
        // This is also true for an empty list, which is why the counts are tested next to it.
        const bool editable = std::all_of(picked.hits.begin(), picked.hits.end(),
                                          [](const PointHit& hit) { return hit.object->CanEditPoints(); });
        if (editable && picked.selected > 0) {
            SetActionCursor();
            return false;
        }
        if (editable && picked.unselected > 0) {
            SetHoverCursor();
            return false;
        }
    }
    if (ctrl && HoverOrInsert(*point, false)) {
        ShowCursor(InsertCursor);
    } else {
        SetIdleCursor();
    }
    return false;
}

bool SubSelectTool::OnLButtonUp(const CursorPoint* point) {
    if (const LeftRelease release = ReleaseLeftDrag(point); release != LeftRelease::Ended) {
        return release == LeftRelease::CameraDrag;
    }
    Scene* scene = Scene::Get();
    // Pressed is cleared by SubTransformTool when the press already changed the selection or a
    // point drag began. The release then leaves the selection alone.
    if (Pressed && scene != nullptr) {
        const bool extend = IsHeld(Platform::Key::Shift);
        const bool ctrl = IsHeld(Platform::Key::Control);
        std::vector<ObjectPointRef> previous;
        // Taken before anything changes, because ChangePointSelection is given the selection as it
        // was.
        scene->GetSelectedPoints(previous);
        if (RectActive) {
            // Orders the corners, so the band may be drawn in any direction. From (50, 40) to (10,
            // 90) it gives left 10, top 40, right 49 and bottom 89.
            const Rect rect{std::min(DragStart.x, point->x), std::min(DragStart.y, point->y),
                            std::max(DragStart.x, point->x) - 1, std::max(DragStart.y, point->y) - 1};
            SelectPointsInRect(rect, extend);
        } else if (ClickSelectPoints(*point, extend, ctrl)) {
            // The insertion is its own undo step.
            previous.clear();
            // Read again after the insertion, so that the selection compared against already
            // includes whatever the insertion did to it.
            scene->GetSelectedPoints(previous);
        }
        scene->ChangePointSelection(previous);
    }
    EndBand();
    return true;
}

// Returns true only when a point was inserted. With CTRL held and nothing under the mouse, the
// selection is kept; a plain click on nothing clears it.
bool SubSelectTool::ClickSelectPoints(const CursorPoint& point, bool extend, bool ctrl) {
    Scene* scene = Scene::Get();
    const PointHits picked = PickPoints(point, !ctrl);
    if (picked.hits.empty()) {
        if (ctrl) {
            return HoverOrInsert(point, true);
        }
        if (!extend) {
            scene->ClearPointSelection();
        }
        return false;
    }
    if (!extend) {
        scene->ClearPointSelection();
    }
    if (picked.hits.size() == 1 && !picked.edge) {
        const PointHit& hit = picked.hits.front();
        // Shift flips a single point. Without Shift the selection was just cleared, so the point
        // is simply selected.
        hit.object->SetPointSelected(hit.pointIndex, extend ? !hit.object->IsPointSelected(hit.pointIndex) : true);
    } else if (picked.edge && picked.hits.size() == 2 && extend) {
        // Shift on a segment flips each end by itself: with one end selected, the selection moves
        // over to the other end.
        for (const PointHit& hit : picked.hits) {
            hit.object->SetPointSelected(hit.pointIndex, !hit.object->IsPointSelected(hit.pointIndex));
        }
    } else {
        // Covers a segment without Shift and several points under the mouse. In the latter case
        // Shift adds them all and takes none away.
        for (const PointHit& hit : picked.hits) {
            hit.object->SetPointSelected(hit.pointIndex, true);
        }
    }
    return false;
}

void SubSelectTool::SelectPointsInRect(const Rect& rect, bool extend) {
    Scene* scene = Scene::Get();
    std::vector<ObjectPointRef> inside;
    scene->GetPointsInRect(rect, inside);
    if (extend) {
        // A Shift band adds points and does not flip them, unlike a Shift click on a single point.
        for (const ObjectPointRef& point : inside) {
            point.SetSelected(true);
        }
    } else {
        scene->SelectPoints(inside);
    }
}

void SubSelectTool::Update() {
    // A point drag redraws every frame; the rubber band moves over the last image without a render.
    if (Captured && RectActive && !Pressed) {
        RequestRedraw();
    }
    UpdateBand();
}

void SubSelectTool::Render(RenderContext* context) {
    (void)context;
    BandCovered();
    // Forget and not Hide: writing the saved pixels back now would stamp a patch of the old image
    // onto the new one.
    if (hint.IsShown()) {
        // The new image has covered the hint.
        hint.Forget();
        SetIdleCursor();
    }
}

// ---- SubTransformTool ----

SubTransformTool::SubTransformTool(int32_t index, uint32_t magic, int32_t cursor, int32_t command, int32_t topic)
    : SubSelectTool(index, magic), actionCursor(cursor), commandId(command), helpTopic(topic) {
    // Judged from the selection at the moment the tool is made. One object that refuses point
    // editing rules out dragging for all of them, while an empty selection counts as editable.
    std::vector<Object*> selected;
    if (Scene* scene = Scene::Get()) {
        scene->GetSelection(selected, true);
    }
    Editable = std::all_of(selected.begin(), selected.end(), [](Object* object) { return object->CanEditPoints(); });
}

SubTransformTool::~SubTransformTool() {
    // Leaving the tool in the middle of a drag ends the drag as its release would, so that the change
    // is on the undo stack and marks the document modified.
    if (Dragging && !App::Get().IsShuttingDown()) {
        CommitDrag();
    }
}

// An object may be deleted while its points are held. This runs before the edits' object pointers
// are used, both on each drag move and at commit.
void SubTransformTool::DropDeletedEdits() {
    std::erase_if(PointEdits, [](const PointEdit& e) { return !IsAlive(e); });
}

// Closes the edits opened by the first drag move and records the whole drag as one undo step.
// Without a drag, or when all its objects are gone, it records nothing.
void SubTransformTool::CommitDrag() {
    DropDeletedEdits();
    if (!Dragging) {
        return;
    }
    Dragging = false;
    if (PointEdits.empty()) {
        return;
    }
    for (Object* object : DistinctObjects(PointEdits)) {
        object->EndEdit();
    }
    App::Get().PushCommand(std::make_unique<PointEditUndo>(std::move(PointEdits), commandId));
    // A moved-from vector has no promised content, so it is emptied explicitly before the next
    // press fills it.
    PointEdits.clear();
}

bool SubTransformTool::OnLButtonDown(const CursorPoint* point) {
    if (Captured) {
        return true;
    }
    SubSelectTool::OnLButtonDown(point);
    PointEdits.clear();
    Scene* scene = Scene::Get();
    // A Shift press starts no point drag; it is left to the release, which extends the selection
    // by click or band.
    if (scene == nullptr || CameraDrag != CameraDragKind::None || IsHeld(Platform::Key::Shift)) {
        return true;
    }
    const bool ctrl = IsHeld(Platform::Key::Control);
    PointHits picked = PickPoints(*point, !ctrl);
    if (Editable && picked.unselected > 0) {
        // A press on a segment takes both ends unless both are selected already, and a press on
        // points takes them when none under the mouse is selected. Otherwise the existing
        // selection is kept and dragged as a whole.
        const bool takeEdge = picked.edge && picked.selected < 2;
        const bool takePoints = !picked.edge && picked.selected == 0;
        if (takeEdge || takePoints) {
            std::vector<ObjectPointRef> previous;
            scene->GetSelectedPoints(previous);
            scene->ClearPointSelection();
            for (const PointHit& hit : picked.hits) {
                hit.object->SetPointSelected(hit.pointIndex, true);
            }
            picked.selected = static_cast<int32_t>(picked.hits.size());
            scene->ChangePointSelection(previous);
            // The press has done the selecting, so the release must not run the click selection
            // again.
            Pressed = false;
        }
    }
    if (picked.selected == 0 || !Editable) {
        return true;
    }
    // The hits are sorted by distance, so the grab point is the nearest hit that belongs to the
    // selection.
    for (const PointHit& hit : picked.hits) {
        if (hit.object->IsPointSelected(hit.pointIndex)) {
            GrabPoint = hit.point;
            break;
        }
    }
    // All selected points are dragged, not just those under the mouse. Old and new position start
    // out equal.
    std::vector<ObjectPointRef> selected;
    scene->GetSelectedPoints(selected);
    BoundingBox box;
    for (const ObjectPointRef& ref : selected) {
        const Vec3 position = ref.GetPosition();
        box.Extend(position);
        PointEdits.push_back({ref.object, ref.object->GetHandle(), ref.pointIndex, position, position});
    }
    // The centre of the bounding box, not the average of the points: x values 0, 1 and 10 give 5.
    // It is set at the press and stays put during the drag as the pivot for rotating and scaling.
    PointsCentre = box.GetCenter();
    return true;
}

bool SubTransformTool::OnMouseMove(const CursorPoint* point) {
    const bool handled = SubSelectTool::OnMouseMove(point);
    // Without caught points this is an ordinary hover or rubber band, which the base has already
    // dealt with.
    if (!RectActive || PointEdits.empty() || CameraDrag != CameraDragKind::None) {
        return handled;
    }
    SetActionCursor();
    Pressed = false;
    DropDeletedEdits();
    // The edits are opened on the first move only, to match the single EndEdit per object in
    // CommitDrag.
    if (!Dragging) {
        for (Object* object : DistinctObjects(PointEdits)) {
            object->BeginEdit(EditKind::Drag);
        }
    }
    Matrix drag;
    // Has to run before Dragging is set below, because the move tool reads that flag to recognise
    // the first move.
    ApplyDrag(drag);
    const Settings* settings = App::Get().GetSettings();
    for (PointEdit& edit : PointEdits) {
        // Starts from the position at the press, not from the last one, so rounding and snapping
        // do not build up over a long drag.
        Vec3 moved = edit.oldPosition.Transform(drag);
        // Only x and z go to the grid; the height stays as the drag left it.
        if (settings != nullptr && settings->gridSnap) {
            const Vec3 snapped = SnapToGrid(moved, settings->gridSize);
            moved.x = snapped.x;
            moved.z = snapped.z;
        }
        ObjectPointRef{edit.object, edit.pointIndex}.MovePoint(moved, false);
        edit.newPosition = moved;
    }
    Dragging = true;
    for (Object* object : DistinctObjects(PointEdits)) {
        object->OnOutlineChanged();
    }
    return true;
}

bool SubTransformTool::OnLButtonUp(const CursorPoint* point) {
    if (Captured) {
        // Committed before the base handles the release, while Captured still tells that this tool
        // holds the mouse.
        CommitDrag();
    }
    // Also drops points caught by a press that never became a drag. Such a press on a selected
    // point leaves Pressed set, so the release selects by click as usual.
    PointEdits.clear();
    return SubSelectTool::OnLButtonUp(point);
}

// ---- Move ----

SubMoveTool::SubMoveTool(int32_t index, uint32_t magic)
    : SubTransformTool(index, magic, MoveCursor, CommandIds::SubMove, HelpTopics::None) {}

ClassInfo& SubMoveTool::GetClassInfo() {
    static ClassInfoOf<SubMoveTool> s_info;
    return s_info;
}

void SubMoveTool::ApplyDrag(Matrix& out) {
    // Without a view the matrix stays the identity and the points keep their places.
    out.SetIdentity();
    View* view = View::Get();
    if (view == nullptr) {
        return;
    }
    Vec3 delta;
    // The last argument is true just on the first move of a drag; firstHit and plane carry over to
    // the following moves.
    view->DragOnPlane(delta, Vec2(static_cast<float>(MousePos.x), static_cast<float>(MousePos.y)), GrabPoint, firstHit,
                      plane, !Dragging);
    out.SetTranslation(delta);
}

void SubMoveTool::Update() {
    SubTransformTool::Update();
    // Near an edge of the view a point drag scrolls the view, and the points follow.
    View* view = View::Get();
    if (Captured && !Pressed && !PointEdits.empty() && CameraDrag == CameraDragKind::None && view != nullptr &&
        view->EdgeScroll(MousePos)) {
        // The mouse may be still while the view scrolls beneath it, so the move is replayed at the
        // same position to bring the points along.
        const CursorPoint point = MousePos;
        OnMouseMove(&point);
    }
}

// ---- Rotate ----

SubRotateTool::SubRotateTool(int32_t index, uint32_t magic)
    : SubTransformTool(index, magic, RotateCursor, CommandIds::SubRotate, HelpTopics::SubRotateTool) {}

ClassInfo& SubRotateTool::GetClassInfo() {
    static ClassInfoOf<SubRotateTool> s_info;
    return s_info;
}

namespace {

// The matrix that applies middle about the centre: there and back around it.
Matrix AboutCentre(const Vec3& centre, const Matrix& middle) {
    // Moves the centre to the origin, applies middle and moves back. With centre x 10 and a scale
    // of 2, a point at x 12 goes to 2, then 4, then 14.
    Matrix to;
    to.SetTranslation(centre.MulScalar(-1.0f));
    Matrix back;
    back.SetTranslation(centre);
    return to * middle * back;
}

} // namespace

void SubRotateTool::ApplyDrag(Matrix& out) {
    // Dragging left gives a positive angle: 100 pixels make 100 / 300 * Pi, or 60 degrees. The
    // angle is in radians, so the snap step is compared in radians too.
    float angle = static_cast<float>(DragStart.x - MousePos.x) / PixelsPerHalfTurn * Pi;
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && settings->angleSnap) {
        angle = SnapValue(angle, settings->angleSnapSize);
    }
    out = AboutCentre(PointsCentre, Matrix::RotationY(angle));
}

// ---- Scale ----

SubScaleTool::SubScaleTool(int32_t index, uint32_t magic)
    : SubTransformTool(index, magic, ScaleCursor, CommandIds::SubScale, HelpTopics::SubScaleTool) {}

ClassInfo& SubScaleTool::GetClassInfo() {
    static ClassInfoOf<SubScaleTool> s_info;
    return s_info;
}

void SubScaleTool::ApplyDrag(Matrix& out) {
    // Screen y grows downwards, so dragging up enlarges: 75 pixels up give 2, 30 pixels down give
    // 0.6. The lower limit is reached 74.25 pixels down.
    float s = 1.0f + static_cast<float>(DragStart.y - MousePos.y) * ScalePerPixel;
    if (s <= SmallestScale) {
        s = SmallestScale;
    }
    // The same factor goes to all three axes, so heights spread or shrink about the centre along
    // with the ground positions.
    out = AboutCentre(PointsCentre, Matrix::Scaling(s, s, s));
}
