// The Scene's editing side: the add, remove and delete queues, the selection of objects and points,
// picking, and the commands over the selection.
#include "document/Scene.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/DocumentStrings.h"
#include "document/Group.h"
#include "document/GroupCommands.h"
#include "document/ObjectCommands.h"
#include "document/RayQuery.h"
#include "document/SceneQueries.h"
#include "document/SelectionCommands.h"
#include "geometry/Constants.h"

#include <memory>
#include <vector>

namespace {

bool Contains(const std::vector<Object*>& list, const Object* object) { return IndexOf(list, object) != -1; }

// Absent objects are ignored. The queueing methods below refuse duplicates, so erasing the first
// match is enough.
void Drop(std::vector<Object*>& list, const Object* object) {
    const int32_t at = IndexOf(list, object);
    if (at != -1) {
        list.erase(list.begin() + at);
    }
}

// With the pick-ray diagnostic on, the ray shows as a red line to its hit, or white to its end.
void ShowPickRay(Scene& scene, const RayQuery& query) {
    Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && (settings->debugFlags & DebugPickRays) != 0) {
        // A bestDistance still at or beyond FarValue counts as a miss, and the line then runs to
        // the ray's end because hitPoint is used for hits alone.
        const bool hit = query.bestDistance < FarValue;
        scene.AddDebugLine(query.origin, hit ? query.hitPoint : query.end, hit ? 0xFFFF0000u : 0xFFFFFFFFu);
    }
}

} // namespace

// Null, an object already waiting in addQueue and calls during shutdown are ignored. Without flush
// the object is not in the list until the next FlushQueues, which the selection getters below also
// call. In realtime mode the flush argument has no effect here, unlike in RemoveObject and
// DeleteObject.
void Scene::AddObject(Object* object, bool flush) {
    if (object == nullptr || Contains(addQueue, object) || App::Get().IsShuttingDown()) {
        return;
    }
    addQueue.push_back(object);
    // During the walkthrough the next frame's update adds it.
    if (!realtime) {
        if (flush) {
            FlushQueues(ListenerEvents::Send);
        }
        panelRefresh = true;
    }
}

// The flush is honoured in realtime mode too; just the panel refresh is left out. The object
// itself is not destroyed, so whoever holds it can add it again later.
void Scene::RemoveObject(Object* object, bool flush) {
    if (object == nullptr || Contains(removeQueue, object) || App::Get().IsShuttingDown()) {
        return;
    }
    removeQueue.push_back(object);
    if (flush) {
        FlushQueues(ListenerEvents::Send);
    }
    if (!realtime) {
        panelRefresh = true;
    }
}

// Works like RemoveObject, except that the flush ends by passing the object to DeleteControl.
// Pointers to it must not be used after that flush.
void Scene::DeleteObject(Object* object, bool flush) {
    if (object == nullptr || Contains(deleteQueue, object) || App::Get().IsShuttingDown()) {
        return;
    }
    deleteQueue.push_back(object);
    if (flush) {
        FlushQueues(ListenerEvents::Send);
    }
    if (!realtime) {
        panelRefresh = true;
    }
}

// Applies the removals, then the deletions, then the additions. Changed ground areas are reported
// in between, so the removed objects are already gone and the newly added ones are not told.
// Listeners hear of the changes only with ListenerEvents::Send, while OnRemoved and OnAdded run in
// either case.
void Scene::FlushQueues(ListenerEvents events) {
    // Must be read before the loops, which leave the queues empty.
    const bool queued = !removeQueue.empty() || !deleteQueue.empty() || !addQueue.empty();
    // Removal runs before addition, so an object queued for both ends outside the scene. Each queue
    // is taken from the front, since the objects' own handlers may queue further changes.
    auto takeOut = [&](Object* object) {
        objects.Remove(object);
        // The scene's own shortcuts are cleared before the handlers run and before a deletion, so
        // they never point to an object that has left.
        if (object == terrain) {
            terrain = nullptr;
        } else if (object == sky) {
            sky = nullptr;
        }
        object->OnRemoved();
        if (!realtime) {
            // Offering a default box replaces the area the object last offered. A valid old area
            // goes into groundChanged and reaches the remaining objects through TellGroundChanged
            // below.
            OfferGround(*object, BoundingBox(), false);
        }
        if (events == ListenerEvents::Send) {
            // The payload is the pointer itself, not the object, hence its address and the size of
            // a pointer.
            Broadcast(EventRemoved, &object, sizeof object);
        }
        // Dropped after the handlers and listeners have run, so an addition they queue for this
        // same object is cancelled as well.
        Drop(addQueue, object);
    };
    while (!removeQueue.empty()) {
        Object* object = removeQueue.front();
        takeOut(object);
        // The object stays in the queue while its handlers run, so another RemoveObject for it is
        // refused as a duplicate. Drop then finds it by pointer instead of assuming it is still at
        // the front.
        Drop(removeQueue, object);
    }
    while (!deleteQueue.empty()) {
        Object* object = deleteQueue.front();
        takeOut(object);
        Drop(deleteQueue, object);
        // Comes last, since OnRemoved, the listeners and both Drop calls still need the pointer.
        App::Get().DeleteControl(object);
    }
    TellGroundChanged();
    while (!addQueue.empty()) {
        Object* object = addQueue.front();
        // Taken off before OnAdded runs, so that a flush started by that handler does not add the
        // object a second time.
        addQueue.erase(addQueue.begin());
        objects.Add(object);
        object->OnAdded();
        if (events == ListenerEvents::Send) {
            Broadcast(EventAdded, &object, sizeof object);
        }
    }
    if (queued) {
        services->SetViewRedraw();
    }
}

void Scene::OfferGround(Object& object, const BoundingBox& box, bool quietly) {
    BoundingBox& offered = object.groundOffered;
    // Two invalid boxes count as equal whatever their corners hold.
    const bool same =
        box.IsValid() == offered.IsValid() && (!box.IsValid() || (box.min == offered.min && box.max == offered.max));
    if (same) {
        return;
    }
    // Copied first, because offered refers to the object's own field and the next line overwrites
    // it.
    const BoundingBox old = offered;
    offered = box;
    // A quiet offer is still stored, so later offers are compared with it and only real changes
    // are reported.
    if (quietly) {
        return;
    }
    if (old.IsValid()) {
        groundChanged.push_back(old);
    }
    if (box.IsValid()) {
        groundChanged.push_back(box);
    }
}

void Scene::TellGroundChanged() {
    if (groundChanged.empty()) {
        return;
    }
    std::vector<BoundingBox> boxes;
    // The swap empties groundChanged first, so areas offered by the handlers wait for a later call
    // and do not alter the boxes being passed round.
    boxes.swap(groundChanged);
    // Walks a copy of the list, since a handler that changes membership would invalidate iteration
    // over the original.
    for (Object* other : std::vector<Object*>(objects.GetObjects())) {
        other->OnGroundChanged(boxes);
    }
}

void Scene::OfferGroundOfAll() {
    for (Object* object : objects.GetObjects()) {
        // An object being edited keeps its last offered box; the whole difference is reported by
        // the first pass after editing ends.
        if (object->OffersGround() && !object->IsEditing()) {
            OfferGround(*object, object->GetBounds(), groundOffersQuiet);
        }
    }
    // The quiet setting lasts for one pass only.
    groundOffersQuiet = false;
    TellGroundChanged();
}

// Flushes first so that pending changes count, which means handlers and listeners can run inside
// this getter. Without includeAll, objects flagged Unlisted are left out.
void Scene::GetSelection(std::vector<Object*>& out, bool includeAll) {
    FlushQueues(ListenerEvents::Send);
    objects.GetSelected(out, includeAll);
}

int32_t Scene::CountSelected(bool includeAll) {
    FlushQueues(ListenerEvents::Send);
    return objects.CountSelected(includeAll);
}

void Scene::GetSelectedPoints(std::vector<ObjectPointRef>& points) {
    FlushQueues(ListenerEvents::Send);
    objects.GetSelectedPoints(points);
}

void Scene::DeselectAll() {
    FlushQueues(ListenerEvents::Send);
    objects.DeselectAll();
    panelRefresh = true;
}

void Scene::ClearPointSelection() {
    FlushQueues(ListenerEvents::Send);
    objects.ClearPointSelection();
    panelRefresh = true;
}

// Replaces the whole selection and returns the size of the list passed in. Entries must not be
// null.
int32_t Scene::SelectCount(const std::vector<Object*>& list) {
    FlushQueues(ListenerEvents::Send);
    objects.DeselectAll();
    for (Object* object : list) {
        object->SetSelected(true);
    }
    panelRefresh = true;
    return static_cast<int32_t>(list.size());
}

// Leaves the selection of objects alone. A point set on an unselected object is not reported by
// GetSelectedPoints, which looks at selected objects only.
void Scene::SelectPoints(const std::vector<ObjectPointRef>& points) {
    FlushQueues(ListenerEvents::Send);
    objects.ClearPointSelection();
    for (const ObjectPointRef& point : points) {
        if (point.object != nullptr) {
            point.object->SetPointSelected(point.pointIndex, true);
        }
    }
    panelRefresh = true;
}

// Call this after the selection has been changed directly, with the selection captured beforehand,
// to turn the change into a command.
void Scene::ChangeSelection(const std::vector<Object*>& previous) {
    std::vector<Object*> current;
    GetSelection(current, true);
    // The comparison depends on order, so previous should come from GetSelection, which reports
    // objects in list order.
    if (current == previous) {
        return;
    }
    // The command is pushed with the old selection in place; doing it selects the new one again.
    SelectCount(previous);
    App::Get().PushCommand(std::make_unique<SelectCommand>(previous, current));
}

void Scene::ChangePointSelection(const std::vector<ObjectPointRef>& previous) {
    std::vector<ObjectPointRef> current;
    GetSelectedPoints(current);
    if (current == previous) {
        return;
    }
    SelectPoints(previous);
    App::Get().PushCommand(std::make_unique<SelectPointsCommand>(previous, current));
}

// In point mode this changes the points of the selected objects and leaves the object selection as
// it is. Otherwise selecting skips hidden classes, while deselecting reaches them too. Both paths
// capture the old state first and hand it to the matching Change method.
void Scene::SelectAll(bool select) {
    if (pointMode) {
        std::vector<ObjectPointRef> kept;
        GetSelectedPoints(kept);
        std::vector<Object*> selected;
        GetSelection(selected, true);
        for (Object* object : selected) {
            const int32_t count = object->GetPointCount();
            for (int32_t i = 0; i < count; ++i) {
                object->SetPointSelected(i, select);
            }
        }
        ChangePointSelection(kept);
        return;
    }
    std::vector<Object*> kept;
    GetSelection(kept, true);
    for (Object* object : objects.GetObjects()) {
        if (!select) {
            object->SetSelected(false);
        } else if (objects.GetUnfiltered(object) != nullptr) {
            object->SetSelected(true);
        }
    }
    panelRefresh = true;
    ChangeSelection(kept);
}

// Falls back to the terrain's bounds when nothing listed is selected or the selection has no valid
// box, and to a default box without terrain.
BoundingBox Scene::GetSelectionBounds() {
    std::vector<Object*> selected;
    GetSelection(selected, false);
    if (!selected.empty()) {
        const BoundingBox box = ObjectsBoundingBox(selected);
        if (box.IsValid()) {
            return box;
        }
    }
    return terrain != nullptr ? terrain->GetBounds() : BoundingBox();
}

// The query carries both the ray and the result, so the debug line can be drawn only after the
// pick.
void Scene::RayPick(RayQuery& query) {
    objects.RayPick(query);
    ShowPickRay(*this, query);
}

void Scene::PickOutlinePoints(RayQuery& query) {
    objects.PickOutlinePoints(query);
    ShowPickRay(*this, query);
}

void Scene::PickOutlines(RayQuery& query) { objects.PickOutlines(query); }

void Scene::PickOutlineSegments(RayQuery& query) { objects.PickOutlineSegments(query); }

void Scene::AddDebugLine(const Vec3& from, const Vec3& to, uint32_t colour) {
    // Each line adds two points and two colours, which keeps both arrays the same length, with one
    // colour per point.
    debugPoints.push_back(from);
    debugPoints.push_back(to);
    debugColours.push_back(colour);
    debugColours.push_back(colour);
    services->SetViewRedraw();
}

// With points selected in point mode, only they are deleted and the mode stays on. Unlisted
// objects are not removed, since the selection is read without includeAll.
void Scene::DeleteSelection() {
    if (pointMode) {
        std::vector<ObjectPointRef> points;
        GetSelectedPoints(points);
        if (!points.empty()) {
            App::Get().PushCommand(std::make_unique<DeleteCommand>(points));
            return;
        }
        // Nothing to delete among the points: the objects themselves go.
        SetPointMode(false);
    }
    std::vector<Object*> selected;
    GetSelection(selected, false);
    if (!selected.empty()) {
        App::Get().PushCommand(std::make_unique<RemoveObjectsCommand>(selected, StringId::DeleteObjects));
    }
}

// Objects that are not top level are dropped before counting. With three selected of which two are
// not top level, one member remains and no command is pushed.
void Scene::GroupSelection() {
    std::vector<Object*> selected;
    GetSelection(selected, true);
    std::vector<Object*> members;
    for (Object* object : selected) {
        if (object->IsTopLevel()) {
            members.push_back(object);
        }
    }
    if (members.size() >= 2) {
        App::Get().PushCommand(std::make_unique<GroupCommand>(members));
    }
}

void Scene::UngroupSelection() {
    std::vector<Object*> selected;
    GetSelection(selected, true);
    std::vector<Object*> groups;
    for (Object* object : selected) {
        // A group whose own group index is not -1 is skipped, so nested groups are not split by
        // this command.
        if (object->IsKindOf(ClassIds::Group) && object->GetGroup().Index == -1) {
            groups.push_back(object);
        }
    }
    if (!groups.empty()) {
        App::Get().PushCommand(std::make_unique<UngroupCommand>(groups));
    }
}
