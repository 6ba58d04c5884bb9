// The collection of scene objects that the document owns (and that wizards build temporarily): every
// object in list order and in render order, and the classes the user has hidden. It answers the
// scene's passes over its objects and reads and writes the document's "[SceneObjects]" block. The
// objects belong to the App's handle table; clearing the list destroys them through it.
#pragma once

#include "core/Forward.h"
#include "document/Forward.h"
#include "document/Object.h"
#include "geometry/BoundingBox.h"
#include "geometry/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SceneRayIndex;

class SceneObjectList {
public:
    SceneObjectList();
    ~SceneObjectList();
    SceneObjectList(const SceneObjectList&) = delete;
    SceneObjectList& operator=(const SceneObjectList&) = delete;

    // Ordered insertion by list order and by render priority: a new object goes before the first
    // whose key is greater or equal, so among equal keys the newest comes first. An object that was
    // listed before goes back to its place among the objects of its key.
    void Add(Object* object);
    // Add for every object in turn, with the same lists as the result; into an empty list without a
    // search for each object's place.
    void AddAll(const std::vector<Object*>& added);
    void Remove(Object* object);
    int32_t Find(const Object* object) const;
    // Destroys every object at once through the App; the class filter stays.
    void Clear();
    // Takes every object out without destroying it and returns them in list order; the class filter
    // stays. The caller owns them from here on.
    std::vector<Object*> ReleaseAll();
    const std::vector<Object*>& GetObjects() const { return objects; }
    const std::vector<Object*>& GetRenderList() const { return renderList; }
    int32_t GetCount() const { return static_cast<int32_t>(objects.size()); }

    // The hidden-class filter.
    const std::vector<int32_t>& GetClassFilter() const { return classFilter; }
    void SetClassFilter(std::vector<int32_t> classIds) { classFilter = std::move(classIds); }
    bool IsClassHidden(int32_t classId) const;
    void HideClass(int32_t classId);
    void ShowClass(int32_t classId);
    void SetClassShown(int32_t classId, bool shown);
    // The object itself unless it is null or of a hidden class.
    Object* GetUnfiltered(Object* object) const;
    // Whether an object of the class (or derived from it) is in the list.
    bool HasObjectOfKind(int32_t classId) const;

    // Passes over the objects. Hidden classes are skipped by rendering, picking, lighting, rebuilding
    // and rectangle selection.
    void UpdateAll();
    void ClearFrameChanges();
    BoundingBox GetBounds();
    void ClearLightingAll();
    void DeselectAll();
    int32_t CountSelected(bool includeAll) const;
    void GetSelected(std::vector<Object*>& out, bool includeAll) const;
    // Moves every object whose parent is not moved with it.
    void MoveObjects(const Vec3& delta);
    void LightAll(LightmapContext* context);
    // Every object of a visible class that the ray can reach, in list order, stopping at the first hit
    // when the query asks for it. An index of where the objects can be hit, made at the first ray, keeps
    // the rest from being asked; selection picks ask every object.
    void RayPick(RayQuery& query);
    void PickOutlinePoints(RayQuery& query);
    void PickOutlines(RayQuery& query);
    void PickOutlineSegments(RayQuery& query);
    void ClearPointSelection();
    void GetSelectedPoints(std::vector<ObjectPointRef>& out) const;
    void GetObjectsInRect(const Rect& rect, std::vector<Object*>& out) const;
    void GetPointsInRect(const Rect& rect, std::vector<ObjectPointRef>& out) const;
    void RebuildAllNow();
    void RefreshAllModels();
    void MarkAllForRebuild();
    void RenderAll(RenderContext* context);
    void ForEachWithArg(void* context, intptr_t argument);
    void SortRenderList();

    // The "[SceneObjects]" block: each saved object as "[Class]", its own handle and its keys, then
    // the hidden classes.
    void Save(Persist& writer) const;
    // Reads a "[SceneObjects]" block into this list (from the stream under the reader), creating each
    // object by its class name, then resolves the loaded objects' stored handles. The objects keep
    // the block's order. A second terrain,
    // sky or one-per-scene object is dropped. A block that names an unknown class, or a class that is
    // no scene object, fails the whole read: every object made so far is destroyed again, the list is
    // left as it was, the reason goes to the log and to reason, and the result is false.
    bool Load(Persist& reader, DataStream& stream, std::string* reason = nullptr);
    static constexpr int32_t MaxFilterCount = 1024;

private:
    bool IsVisible(const Object* object) const;
    // The pick passes: the operation on every visible (and, for outlines, selected) object, stopping
    // at the first hit when the query asks for it.
    template <class Pick> void PickEach(RayQuery& query, bool selectedOnly, Pick pick);

    std::vector<Object*> objects;
    std::vector<Object*> renderList;
    std::vector<int32_t> classFilter;
    std::unique_ptr<SceneRayIndex> rayIndex;
};

// The system's point-in-rectangle rule: left and top edges inside, right and bottom edges not.
bool RectContainsPoint(const Rect& rect, int x, int y);
