// Adding, pasting, removing and deleting objects and points.
#include "document/ObjectCommands.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/DocumentStrings.h"
#include "document/SceneHost.h"
#include "document/SceneObjectList.h"

#include <algorithm>

namespace {

// The document's parts that the commands act on, or null without a document.
SceneHost* Host() { return GetSceneHost(); }

// Shows the object's class; true when it was hidden.
bool ShowClassOf(const Object* object) {
    // Reports whether this call changed anything, so a constructor can keep the answer and let
    // Undo hide only what the command itself showed. Without a document it returns false.
    SceneHost* scene = Host();
    if (scene == nullptr || !scene->GetObjectList().IsClassHidden(object->GetClassId())) {
        return false;
    }
    scene->GetObjectList().ShowClass(object->GetClassId());
    return true;
}

void ShowClasses(const std::vector<int32_t>& classIds, bool show) {
    if (SceneHost* scene = Host()) {
        for (int32_t classId : classIds) {
            if (show) {
                scene->GetObjectList().ShowClass(classId);
            } else {
                scene->GetObjectList().HideClass(classId);
            }
        }
    }
}

// The commands' destructors call this for objects that are out of the scene, which the command
// still owns.
void DeleteAll(const std::vector<Handle>& handles) {
    for (Object* object : ResolveObjects(handles)) {
        App::Get().DeleteControl(object);
    }
}

// Passes false for each object and flushes the queues once after the last one, whereas
// AddObjectCommand passes true for its single object and flushes nothing itself.
void AddAll(const std::vector<Handle>& handles) {
    if (SceneHost* scene = Host()) {
        for (Object* object : ResolveObjects(handles)) {
            scene->AddObject(object, false);
        }
        scene->FlushQueues();
    }
}

void RemoveAll(const std::vector<Handle>& handles) {
    if (SceneHost* scene = Host()) {
        for (Object* object : ResolveObjects(handles)) {
            scene->RemoveObject(object, false);
        }
        scene->FlushQueues();
    }
}

// The move tool is set before the selection is made. The handles are resolved only now, since the
// command may have been kept for a long time between its creation and this undo.
void RestoreSelection(const std::vector<Handle>& selection) {
    if (SceneHost* scene = Host()) {
        scene->SetTool(ClassIds::MoveTool);
        scene->Select(ResolveObjects(selection));
    }
}

// The distinct objects of a point list, in first-occurrence order.
std::vector<Object*> DistinctObjects(const std::vector<ObjectPointRef>& points) {
    std::vector<Object*> distinct;
    for (const ObjectPointRef& point : points) {
        // Null entries are skipped and a negative index means not yet listed, so points of A, B, A
        // and null give A, B.
        if (point.object != nullptr && IndexOf(distinct, point.object) < 0) {
            distinct.push_back(point.object);
        }
    }
    return distinct;
}

// An object with several points in the list is told once, and one redraw is requested after all of
// them have been told.
void NotifyOutlinesChanged(const std::vector<ObjectPointRef>& points) {
    for (Object* object : DistinctObjects(points)) {
        object->OnOutlineChanged();
    }
    if (SceneHost* scene = Host()) {
        scene->SetRedraw();
    }
}

} // namespace

// The object is not yet in the scene here: inScene stays false until Do runs, so a command
// destroyed before that deletes the object.
AddObjectCommand::AddObjectCommand(const std::vector<Object*>& previousSelection_, Object* object_, int nameId)
    : Command(nameId), object(MakeHandle(object_)), previousSelection(HandlesOf(previousSelection_)) {
    if (object_ != nullptr) {
        classId = object_->GetClassId();
        classWasHidden = ShowClassOf(object_);
        object_->SetSelected(true);
    }
}

AddObjectCommand::~AddObjectCommand() {
    if (!inScene) {
        App::Get().DeleteControl(ResolveObjectHandle(object));
    }
}

void AddObjectCommand::Do() {
    // On the first run the constructor has already shown the class; this matters for a redo,
    // because Undo hid it again.
    if (classWasHidden) {
        ShowClasses({classId}, true);
    }
    if (SceneHost* scene = Host()) {
        scene->DeselectAll();
        scene->AddObject(ResolveObjectHandle(object), true);
    }
    inScene = true;
}

void AddObjectCommand::Undo() {
    if (SceneHost* scene = Host()) {
        scene->RemoveObject(ResolveObjectHandle(object), true);
    }
    // The class is hidden only after the object has left the scene, and only if this command had
    // shown it.
    if (classWasHidden) {
        ShowClasses({classId}, false);
    }
    inScene = false;
    RestoreSelection(previousSelection);
}

AddObjectsCommand::AddObjectsCommand(const std::vector<Object*>& previousSelection_,
                                     const std::vector<Object*>& objects_)
    : Command(CommandIds::Paste), previousSelection(HandlesOf(previousSelection_)), objects(HandlesOf(objects_)) {
    for (Object* object : objects_) {
        // A class is recorded once even when several objects share it: with two objects of one
        // hidden class, the first call shows it and returns true, the second finds it visible and
        // returns false.
        if (ShowClassOf(object)) {
            shownClasses.push_back(object->GetClassId());
        }
        object->SetSelected(true);
    }
}

AddObjectsCommand::~AddObjectsCommand() {
    if (!inScene) {
        DeleteAll(objects);
    }
}

void AddObjectsCommand::Do() {
    if (SceneHost* scene = Host()) {
        scene->SetTool(ClassIds::MoveTool);
        scene->DeselectAll();
    }
    ShowClasses(shownClasses, true);
    AddAll(objects);
    inScene = true;
}

// Reverses Do: the objects leave first, then the classes that were shown for them are hidden, and
// the old selection comes back last.
void AddObjectsCommand::Undo() {
    RemoveAll(objects);
    ShowClasses(shownClasses, false);
    inScene = false;
    RestoreSelection(previousSelection);
}

RemoveObjectsCommand::RemoveObjectsCommand(const std::vector<Object*>& objects_, int nameId)
    : Command(nameId), objects(HandlesOf(objects_)) {
    // Only the given objects bring their attachments, not the attachments appended on the way.
    for (Object* object : objects_) {
        AppendAttached(object, -1);
    }
}

// Callers pass -1 as the mode when the whole object goes, and a point's index when only that point
// goes.
void RemoveObjectsCommand::AppendAttached(Object* object, int32_t mode) {
    std::vector<Object*> attached;
    object->CollectAttached(attached, mode);
    // An object fixed to several deleted points is listed once, so that undo adds it once.
    for (Object* a : attached) {
        const Handle handle = MakeHandle(a);
        if (std::find(objects.begin(), objects.end(), handle) == objects.end()) {
            objects.push_back(handle);
        }
    }
}

// After Do the objects belong to the command and go with it; after Undo they are back in the scene
// and are left alone.
RemoveObjectsCommand::~RemoveObjectsCommand() {
    if (!inScene) {
        DeleteAll(objects);
    }
}

void RemoveObjectsCommand::Do() {
    RemoveAll(objects);
    inScene = false;
}

void RemoveObjectsCommand::Undo() {
    AddAll(objects);
    inScene = true;
}

DeleteCommand::DeleteCommand(const std::vector<ObjectPointRef>& selectedPoints)
    : RemoveObjectsCommand(StringId::Delete), points(selectedPoints) {
    // DeletePoints and ReinsertPoints rely on this order, walking it backwards and forwards.
    std::sort(points.begin(), points.end());
    for (const ObjectPointRef& point : points) {
        // The snapshots are taken while all points still exist. records[i] belongs to points[i],
        // so every erase must hit both lists at the same position.
        records.push_back(point.object != nullptr ? point.object->GetPointSnapshot(point.pointIndex) : nullptr);
    }
    for (Object* object : DistinctObjects(points)) {
        const auto listed =
            std::count_if(points.begin(), points.end(), [&](const ObjectPointRef& p) { return p.object == object; });
        // The outline kind's numeric value serves as the least number of points. With a least of
        // 3, an object of 5 points may lose 2, but losing 3 would leave 2 and takes the whole
        // object.
        const int32_t least = static_cast<int32_t>(object->GetOutlineKind());
        if (object->GetPointCount() - static_cast<int32_t>(listed) >= least) {
            continue;
        }
        // Too few points would be left: the whole object goes instead.
        objects.push_back(MakeHandle(object));
        AppendAttached(object, -1);
        // The object's points leave the list, since it is removed whole and its points must stay
        // in it for undo. Running backwards keeps the unvisited positions valid while erasing.
        for (size_t i = points.size(); i-- > 0;) {
            if (points[i].object == object) {
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
                records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    for (const ObjectPointRef& point : points) {
        AppendAttached(point.object, point.pointIndex);
    }
}

void DeleteCommand::DeletePoints() {
    // From the last entry to the first, so that higher indexes of an object go first and the lower
    // ones stay valid. A point its object refuses to lose is dropped from the command.
    for (size_t i = points.size(); i-- > 0;) {
        const ObjectPointRef& point = points[i];
        if (point.object == nullptr || !point.object->DeletePoint(point.pointIndex, false)) {
            // The entry is dropped for good, so neither Undo nor a later redo touches that point.
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    NotifyOutlinesChanged(points);
}

// Runs upwards, the reverse of DeletePoints, so each index fits when its turn comes: with points 2
// and 4 of six deleted, 2 goes back first and 4 then lands in its old place.
void DeleteCommand::ReinsertPoints() {
    for (size_t i = 0; i < points.size(); ++i) {
        if (records[i] != nullptr) {
            points[i].object->InsertPointRecord(points[i].pointIndex, *records[i], false);
        }
    }
    NotifyOutlinesChanged(points);
}

void DeleteCommand::Do() {
    DeletePoints();
    RemoveObjectsCommand::Do();
}

// The points return before the objects, so attached objects come back to outlines that have their
// points again.
void DeleteCommand::Undo() {
    ReinsertPoints();
    RemoveObjectsCommand::Undo();
}
