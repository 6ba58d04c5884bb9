// Reading pond and house style files.
#include "ui/StyleFile.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/Persist.h"
#include "core/StringTable.h"
#include "document/ControlPointOutline.h"
#include "document/Object.h"
#include "document/SceneObjectList.h"

#include <cmath>

namespace {

// Loads the objects of a style file, checks them, and lets the caller measure, move or destroy
// them as a group. LoadStyleFile collects them in a vector of its own and appends them to the
// caller's only after the last check, so a refused file leaves the caller's list as it was. The
// functions work on plain pointers, and an object must end up either in a scene or in
// DestroyStyleObjects.
constexpr int32_t StyleFileVersion = 102;

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A style whose outline points or bounds are not finite numbers would place objects nowhere.
bool HasOnlyFiniteShapes(const std::vector<Object*>& objects) {
    for (Object* object : objects) {
        if (ControlPointOutline* outline = object->GetOutline()) {
            for (int32_t i = 0; i < outline->GetPointCount(); ++i) {
                if (!IsFinite(outline->GetPoint(i))) {
                    return false;
                }
            }
        }
        const BoundingBox bounds = object->GetBounds();
        // An object without valid bounds is accepted; only a valid box with an infinite or NaN
        // corner refuses the style.
        if (bounds.IsValid() && (!IsFinite(bounds.min) || !IsFinite(bounds.max))) {
            return false;
        }
    }
    return true;
}

} // namespace

void DestroyStyleObjects(std::vector<Object*>& objects) {
    for (Object* object : objects) {
        App::Get().DestroyControl(object);
    }
    // The pointers are dangling after the loop, so the list is emptied for the caller.
    objects.clear();
}

bool LoadStyleFile(const std::string& path, std::vector<Object*>& objects) {
    DataFileSystem* files = DataFileSystem::Current();
    // A missing file system is reported in the same way as a file that does not open.
    ScopedDataStream stream = files != nullptr ? files->Open(path, false) : nullptr;
    if (stream == nullptr) {
        App::Get().ErrorBox(StringId::ErrorOpening, path.c_str());
        return false;
    }
    Persist reader(stream.get());
    SceneObjectList list;
    std::string reason;
    // The version is checked first, and a wrong one keeps the block from being read at all. The
    // reason is then still empty, and the log line ends without a colon.
    if (!reader.CheckFileVersion(StyleFileVersion) || !list.Load(reader, *stream, &reason)) {
        App::Get().Log("LoadStyleFile: %s is refused%s%s", path.c_str(), reason.empty() ? "" : ": ", reason.c_str());
        App::Get().ErrorBox(StringId::NotAWaterGarden, path.c_str());
        return false;
    }
    // From here on the list no longer holds the objects, so a refusal below has to destroy them
    // itself.
    std::vector<Object*> loaded = list.ReleaseAll();
    // A style is refused for a number that is not finite where a document reads the key's default: a
    // wizard must not place its objects where the style did not mean them.
    if (reader.GetNonFiniteCount() > 0 || !HasOnlyFiniteShapes(loaded)) {
        App::Get().Log("LoadStyleFile: %s places objects at no finite position", path.c_str());
        DestroyStyleObjects(loaded);
        App::Get().ErrorBox(StringId::NotAWaterGarden, path.c_str());
        return false;
    }
    objects.insert(objects.end(), loaded.begin(), loaded.end());
    return true;
}

bool GetShapeBounds(const std::vector<Object*>& objects, int32_t firstClass, int32_t secondClass, BoundingBox& box) {
    box.Reset();
    // This is kept apart from the box: matching objects whose outlines have no points give false,
    // while a single point gives true with a box of zero size.
    bool any = false;
    for (Object* object : objects) {
        if (!object->IsKindOf(firstClass) && !object->IsKindOf(secondClass)) {
            continue;
        }
        ControlPointOutline* outline = object->GetOutline();
        if (outline == nullptr) {
            continue;
        }
        for (int32_t i = 0; i < outline->GetPointCount(); ++i) {
            box.Extend(outline->GetPoint(i));
            any = true;
        }
    }
    return any;
}

void MoveStyleObjects(const std::vector<Object*>& objects, const Vec3& delta) {
    SceneObjectList list;
    for (Object* object : objects) {
        list.Add(object);
    }
    list.MoveObjects(delta);
    // The list was only borrowed for its way of moving objects. They are taken out again before it
    // goes out of scope, as they still belong to the caller.
    list.ReleaseAll();
}
