// Selection commands and the point insertion.
#include "document/SelectionCommands.h"

#include "document/ClassIds.h"
#include "document/DocumentStrings.h"
#include "document/SceneHost.h"

// Commands outlive the moment they were made in, so they keep handles instead of object pointers.
// The indexes are stored unchecked; ResolvePoints tests them on the way back.
std::vector<StoredPointRef> StorePoints(const std::vector<ObjectPointRef>& points) {
    std::vector<StoredPointRef> stored;
    stored.reserve(points.size());
    for (const ObjectPointRef& point : points) {
        stored.push_back({MakeHandle(point.object), point.pointIndex});
    }
    return stored;
}

// Points whose object is gone or whose index no longer fits are left out, so the result can be
// shorter than the input. On an object with 4 points, index 3 passes and index 4 is dropped.
std::vector<ObjectPointRef> ResolvePoints(const std::vector<StoredPointRef>& points) {
    std::vector<ObjectPointRef> resolved;
    for (const StoredPointRef& point : points) {
        Object* object = ResolveObjectHandle(point.object);
        if (object != nullptr && point.pointIndex >= 0 && point.pointIndex < object->GetPointCount()) {
            resolved.push_back({object, point.pointIndex});
        }
    }
    return resolved;
}

SelectCommand::SelectCommand(const std::vector<Object*>& previousSelection_, const std::vector<Object*>& newSelection_)
    : Command(StringId::Select), previousSelection(HandlesOf(previousSelection_)),
      newSelection(HandlesOf(newSelection_)) {}

void SelectCommand::Do() {
    if (SceneHost* scene = GetSceneHost()) {
        scene->Select(ResolveObjects(newSelection));
    }
}

// Unlike Do, this also asks for the move tool, after the old selection is back.
void SelectCommand::Undo() {
    if (SceneHost* scene = GetSceneHost()) {
        scene->Select(ResolveObjects(previousSelection));
        scene->SetTool(ClassIds::MoveTool);
    }
}

SelectPointsCommand::SelectPointsCommand(const std::vector<ObjectPointRef>& previousPoints_,
                                         const std::vector<ObjectPointRef>& newPoints_)
    : Command(StringId::SelectPoints), previousPoints(StorePoints(previousPoints_)),
      newPoints(StorePoints(newPoints_)) {}

void SelectPointsCommand::Do() {
    if (SceneHost* scene = GetSceneHost()) {
        scene->SelectPoints(ResolvePoints(newPoints));
    }
}

void SelectPointsCommand::Undo() {
    if (SceneHost* scene = GetSceneHost()) {
        scene->SelectPoints(ResolvePoints(previousPoints));
    }
}

InsertPointCommand::InsertPointCommand(Object* object_, const Vec3& position_, int32_t segmentValue_)
    : Command(StringId::InsertPoint), object(MakeHandle(object_)), position(position_), segmentValue(segmentValue_) {
    // The selection is read at construction because Do clears it. Without a scene it stays empty,
    // and Undo then selects no points.
    if (SceneHost* scene = GetSceneHost()) {
        std::vector<ObjectPointRef> points;
        scene->GetSelectedPoints(points);
        selectionBefore = StorePoints(points);
    }
}

void InsertPointCommand::Do() {
    if (SceneHost* scene = GetSceneHost()) {
        scene->ClearPointSelection();
    }
    Object* target = ResolveObjectHandle(object);
    // With -1 a following Undo deletes nothing and only restores the selection.
    if (target == nullptr) {
        insertedIndex = -1;
        return;
    }
    // A redo puts back the very point the first insertion made, with its id, so that whatever refers
    // to the point by id finds it again.
    if (inserted != nullptr) {
        target->InsertPointRecord(inserted->index, *inserted, true);
        insertedIndex = inserted->index;
        return;
    }
    // First run: the object picks the index, and the snapshot of the new point is kept for later
    // redos. On -1 no snapshot exists, so the next Do tries the position again.
    insertedIndex = target->InsertPointAt(position, segmentValue);
    if (insertedIndex != -1) {
        inserted = target->GetPointSnapshot(insertedIndex);
    }
}

// The point goes before the selection returns, because the stored indexes were counted without it.
// The snapshot stays, ready for a redo.
void InsertPointCommand::Undo() {
    Object* target = ResolveObjectHandle(object);
    if (insertedIndex != -1 && target != nullptr) {
        target->DeletePoint(insertedIndex, true);
    }
    if (SceneHost* scene = GetSceneHost()) {
        scene->SelectPoints(ResolvePoints(selectionBefore));
    }
}
