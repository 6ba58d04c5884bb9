// Selecting by click and by rectangle.
#include "edittools/SelectTool.h"

#include "document/Object.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/View.h"
#include "platform/window/Input.h"

#include <algorithm>

namespace {

// Every kind of object, the terrain excepted, and the water surfaces.
constexpr uint32_t SelectionRayFlags = 0xFFFE0004;

} // namespace

// A selection made under another tool may hold objects that this one cannot edit, so the limit is
// applied at once.
SelectTool::SelectTool(int32_t index, uint32_t magic) : BandSelectTool(index, magic) {
    if (Scene* scene = Scene::Get()) {
        scene->SetPointMode(false);
    }
    ApplyEditLimit();
}

ClassInfo& SelectTool::GetClassInfo() {
    static ClassInfoOf<SelectTool> s_info;
    return s_info;
}

// Returns the hits nearest first, an order ClickSelect relies on to step from one object to the
// next. Objects that fail CanEdit are left out, so a click goes through them to what lies behind.
std::vector<SelectTool::Hit> SelectTool::PickAll(const CursorPoint& point) const {
    std::vector<Hit> hits;
    Scene* scene = Scene::Get();
    const View* view = View::Get();
    if (scene == nullptr || view == nullptr) {
        return hits;
    }
    Vec3 start;
    Vec3 end;
    view->GetPickRay(Vec2(static_cast<float>(point.x), static_cast<float>(point.y)), start, end);
    // Every hit is kept and the best distance forgotten, so that objects farther along the ray are
    // still tested.
    RayQuery query(
        start, end, SelectionRayFlags, [this](RayQuery&, Object* object) { return CanEdit(object); },
        [&hits](RayQuery& q) {
            if (q.hitObject != nullptr) {
                hits.push_back({q.hitObject, q.bestDistance, q.hitPoint});
            }
            q.bestDistance = FarValue;
        },
        nullptr, RayCaller::Selection);
    scene->RayPick(query);
    // The stable sort keeps hits at equal distance in the order the ray query reported them.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
    return hits;
}

bool SelectTool::OnMouseMove(const CursorPoint* point) {
    if (Tool::OnMouseMove(point) || DragBand(*point)) {
        return true;
    }
    if (GetWindow().IsKeyDown(Platform::Key::Shift)) {
        SetIdleCursor();
        return false;
    }
    bool anySelected = false;
    bool anyUnselected = false;
    for (const Hit& hit : PickAll(*point)) {
        (hit.object->IsSelected() ? anySelected : anyUnselected) = true;
    }
    // A selected object anywhere along the ray decides, even behind an unselected one. ClickSelect
    // likewise looks for a selected hit first.
    if (anySelected) {
        SetActionCursor();
    } else if (anyUnselected) {
        SetHoverCursor();
    } else {
        SetIdleCursor();
    }
    return false;
}

bool SelectTool::OnLButtonUp(const CursorPoint* point) {
    if (const LeftRelease release = ReleaseLeftDrag(point); release != LeftRelease::Ended) {
        return release == LeftRelease::CameraDrag;
    }
    Scene* scene = Scene::Get();
    if (Pressed && scene != nullptr) {
        const bool extend = GetWindow().IsKeyDown(Platform::Key::Shift);
        std::vector<Object*> previous;
        // Has to be read before the click or the band changes anything, as ChangeSelection below
        // needs the selection from before.
        scene->GetSelection(previous, true);
        if (RectActive) {
            // The drag may run in any direction, and the right and bottom edges lose one pixel:
            // from (200, 150) to (100, 50) the result is left 100, top 50, right 199, bottom 149.
            const Rect rect{std::min(DragStart.x, point->x), std::min(DragStart.y, point->y),
                            std::max(DragStart.x, point->x) - 1, std::max(DragStart.y, point->y) - 1};
            SelectInRect(rect, extend);
        } else {
            ClickSelect(*point, extend);
        }
        scene->ChangeSelection(previous);
    }
    // The release asks for a redraw, but the view shows the pixels under the band until it comes.
    EndBand();
    return true;
}

void SelectTool::Update() {
    // An object drag of the transform tools and the camera drags redraw every frame; the rubber band
    // (a left press still pending) moves over the last image without re-rendering it.
    if (Captured && !Pressed) {
        if (Scene* scene = Scene::Get()) {
            scene->SetRedraw();
        }
    }
    if (KeyScroll()) {
        // Scrolling moves the scene under a resting mouse, so the move is played again at the same
        // point to choose the cursor anew.
        const CursorPoint point = MousePos;
        OnMouseMove(&point);
    }
    UpdateBand();
}

void SelectTool::Render(RenderContext* context) {
    (void)context;
    BandCovered();
}

// The caller makes sure that there is a scene. A click on nothing clears the selection, but with
// SHIFT it is kept, so a near miss does not lose what was gathered.
void SelectTool::ClickSelect(const CursorPoint& point, bool extend) {
    Scene* scene = Scene::Get();
    const std::vector<Hit> hits = PickAll(point);
    if (hits.empty()) {
        if (!extend) {
            scene->DeselectAll();
        }
        return;
    }
    if (hits.size() == 1) {
        Object* object = hits.front().object;
        if (extend) {
            object->SetSelected(!object->IsSelected());
        } else {
            scene->DeselectAll();
            object->SetSelected(true);
        }
        ApplyEditLimit();
        return;
    }
    const auto selectedHit =
        std::find_if(hits.begin(), hits.end(), [](const Hit& hit) { return hit.object->IsSelected(); });
    if (selectedHit == hits.end()) {
        if (!extend) {
            scene->DeselectAll();
        }
        // None of the several hits was selected, so the nearest is taken; with SHIFT it joins the
        // selection.
        hits.front().object->SetSelected(true);
    } else if (extend) {
        // SHIFT removes the nearest selected hit and does not step on to another.
        selectedHit->object->SetSelected(false);
    } else {
        // Clicking again on the same spot steps to the next object behind, and from the farthest back
        // to the nearest.
        std::vector<Object*> selected;
        scene->GetSelection(selected, true);
        // Selected objects away from the point are dropped, as by a plain click. Other selected
        // hits stay selected.
        for (Object* object : selected) {
            const bool isHit =
                std::any_of(hits.begin(), hits.end(), [object](const Hit& h) { return h.object == object; });
            if (!isHit) {
                object->SetSelected(false);
            }
        }
        // With hits A, B and C from near to far and B selected, i is 1 and C is next. With C
        // selected, (2 + 1) % 3 is 0, which leads back to A.
        const size_t i = static_cast<size_t>(selectedHit - hits.begin());
        selectedHit->object->SetSelected(false);
        hits[(i + 1) % hits.size()].object->SetSelected(true);
    }
    ApplyEditLimit();
}

// SHIFT adds the objects inside and leaves those already selected as they are, whereas a
// SHIFT-click toggles. The scene must exist here too.
void SelectTool::SelectInRect(const Rect& rect, bool extend) {
    Scene* scene = Scene::Get();
    std::vector<Object*> inside;
    scene->GetObjectsInRect(rect, inside);
    if (extend) {
        for (Object* object : inside) {
            object->SetSelected(true);
        }
    } else {
        scene->Select(inside);
    }
    // The rectangle query is not given CanEdit as the ray query in PickAll is, so objects the tool
    // cannot edit are taken out afterwards.
    ApplyEditLimit();
}

void SelectTool::ApplyEditLimit() {
    Scene* scene = Scene::Get();
    if (scene == nullptr) {
        return;
    }
    // The loop runs over this copy, so deselecting does not disturb it, and the same copy then
    // gives ChangeSelection the state from before.
    std::vector<Object*> previous;
    scene->GetSelection(previous, true);
    for (Object* object : previous) {
        if (!CanEdit(object)) {
            object->SetSelected(false);
        }
    }
    scene->ChangeSelection(previous);
}
