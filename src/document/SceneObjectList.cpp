// The scene object list: ordered insertion, the hidden-class filter and the passes over the objects.
#include "document/SceneObjectList.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/LightmapContext.h"
#include "document/RayQuery.h"
#include "document/SceneQueries.h"
#include "document/SceneRayIndex.h"

#include <algorithm>
#include <climits>

namespace {

// Inserts before the first object with a greater key or an equal key and an older stamp. A new object
// has the newest stamp, so it goes before every object of its key.
template <class Key> void InsertOrdered(std::vector<Object*>& list, Object* object, Key key) {
    const uint32_t own = key(object);
    const uint64_t stamp = object->GetListStamp();
    // With key and stamp pairs (1,5), (2,4), (2,2) in the list, an object of (2,3) goes before
    // (2,2). An object that returns with its old stamp thus regains its place among equals. The
    // list must already be in this order.
    auto at = std::find_if(list.begin(), list.end(), [&](const Object* other) {
        const uint32_t theirs = key(other);
        return theirs > own || (theirs == own && other->GetListStamp() <= stamp);
    });
    list.insert(at, object);
}

// Stamps grow for the whole run, so that an object keeps its place even between lists.
uint64_t s_nextStamp = 1;

void Erase(std::vector<Object*>& list, const Object* object) {
    const auto found = std::find(list.begin(), list.end(), object);
    if (found != list.end()) {
        list.erase(found);
    }
}

// A screen rectangle before an object fills it.
constexpr Rect EmptyScreenRect{INT_MAX, INT_MAX, INT_MIN + 1, INT_MIN + 1};

// Tests two opposite corners. As the right and bottom edges are exclusive, an inner rectangle
// ending at 100 is not inside an outer one ending at 100. An unfilled EmptyScreenRect is never
// inside, because its left of INT_MAX is not below any right edge.
bool RectInside(const Rect& outer, const Rect& inner) {
    return RectContainsPoint(outer, inner.left, inner.top) && RectContainsPoint(outer, inner.right, inner.bottom);
}

} // namespace

// Left and top are inclusive, right and bottom exclusive: a span from 0 to 10 contains 0 to 9, and
// one of zero width contains nothing.
bool RectContainsPoint(const Rect& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

SceneObjectList::SceneObjectList() = default;

SceneObjectList::~SceneObjectList() = default;

// Puts the object into both lists: objects sorted by list order, and renderList sorted by render
// priority. There is no check for an object already present, so the caller must not add one twice.
void SceneObjectList::Add(Object* object) {
    if (object == nullptr) {
        return;
    }
    // Zero means not stamped yet, since s_nextStamp starts at 1. An object that was removed and
    // comes back keeps its first stamp.
    if (object->GetListStamp() == 0) {
        object->SetListStamp(s_nextStamp++);
    }
    InsertOrdered(objects, object, [](const Object* o) { return o->GetListOrder(); });
    InsertOrdered(renderList, object, [](const Object* o) { return o->GetRenderPriority(); });
    // The index exists only after the first RayPick, which fills it from objects; from then on
    // each change of membership must be passed on to it.
    if (rayIndex) {
        rayIndex->Insert(object);
    }
}

void SceneObjectList::AddAll(const std::vector<Object*>& added) {
    // The bulk path is valid only from empty lists; otherwise each object is inserted in its place
    // by Add.
    if (!objects.empty() || !renderList.empty()) {
        for (Object* object : added) {
            Add(object);
        }
        return;
    }
    // Ordered insertion into an empty list leaves each list sorted by its key and, among equal keys, the
    // newest stamp first; stamps differ, so sorting gives the same lists at once.
    for (Object* object : added) {
        if (object != nullptr) {
            // Stamps follow the order of the input, so later objects come first among equal keys.
            // If A and B share a key and get stamps 7 and 8, the lists hold B before A.
            if (object->GetListStamp() == 0) {
                object->SetListStamp(s_nextStamp++);
            }
            objects.push_back(object);
        }
    }
    // Copied after the nulls are filtered out, so both lists hold the same objects and differ only
    // in order.
    renderList = objects;
    // The key and the stamp beside each object, so that the sort compares them without going to the
    // objects; stamps differ, so the order is the same whichever sort makes it.
    struct Keyed {
        uint32_t key;
        uint64_t stamp;
        Object* object;
    };
    const auto sortBy = [](std::vector<Object*>& list, auto key) {
        std::vector<Keyed> keyed;
        keyed.reserve(list.size());
        for (Object* object : list) {
            keyed.push_back({key(object), object->GetListStamp(), object});
        }
        // Key ascending, then stamp descending, which must match the order InsertOrdered produces,
        // because later additions rely on it.
        std::sort(keyed.begin(), keyed.end(),
                  [](const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key < b.key : a.stamp > b.stamp; });
        for (size_t i = 0; i < keyed.size(); ++i) {
            list[i] = keyed[i].object;
        }
    };
    sortBy(objects, [](const Object* o) { return o->GetListOrder(); });
    sortBy(renderList, [](const Object* o) { return o->GetRenderPriority(); });
    if (rayIndex) {
        // The lists were empty at the start, so objects holds just the added ones here and nothing
        // is indexed twice.
        for (Object* object : objects) {
            rayIndex->Insert(object);
        }
    }
}

// Takes the object out without destroying it. An object that is not in the list is ignored.
void SceneObjectList::Remove(Object* object) {
    const size_t before = objects.size();
    Erase(objects, object);
    Erase(renderList, object);
    // Erase does not report whether it found anything, so the change in size tells whether the
    // index has to forget the object.
    if (rayIndex && objects.size() != before) {
        rayIndex->Erase(object);
    }
}

// A linear search by pointer, giving -1 when absent. The index is valid only until the list next
// changes.
int32_t SceneObjectList::Find(const Object* object) const {
    const auto found = std::find(objects.begin(), objects.end(), object);
    return found == objects.end() ? -1 : static_cast<int32_t>(found - objects.begin());
}

void SceneObjectList::Clear() {
    // Taken out first, so that destructors that look at the list see it without themselves.
    std::vector<Object*> doomed;
    doomed.swap(objects);
    renderList.clear();
    // Emptied before the objects are destroyed, so that the index keeps no pointers to them.
    if (rayIndex) {
        rayIndex->EraseAll();
    }
    for (Object* object : doomed) {
        App::Get().DestroyControl(object);
    }
}

// Empties the list like Clear but destroys nothing; the caller takes over the objects. They keep
// their stamps, so adding them again restores their order among equal keys.
std::vector<Object*> SceneObjectList::ReleaseAll() {
    std::vector<Object*> released;
    released.swap(objects);
    renderList.clear();
    if (rayIndex) {
        rayIndex->EraseAll();
    }
    return released;
}

bool SceneObjectList::IsClassHidden(int32_t classId) const {
    return std::find(classFilter.begin(), classFilter.end(), classId) != classFilter.end();
}

void SceneObjectList::HideClass(int32_t classId) {
    // The check keeps a single entry per class, so hiding twice and showing once leaves the class
    // shown.
    if (!IsClassHidden(classId)) {
        classFilter.push_back(classId);
    }
}

void SceneObjectList::ShowClass(int32_t classId) {
    classFilter.erase(std::remove(classFilter.begin(), classFilter.end(), classId), classFilter.end());
}

void SceneObjectList::SetClassShown(int32_t classId, bool shown) {
    if (shown) {
        ShowClass(classId);
    } else {
        HideClass(classId);
    }
}

// Compares the exact class id, not IsKindOf, so hiding a class does not hide the classes derived
// from it.
bool SceneObjectList::IsVisible(const Object* object) const { return !IsClassHidden(object->GetClassId()); }

// Passes the object through, or gives null when it is null or its class is hidden, so callers can
// test and use it in one step.
Object* SceneObjectList::GetUnfiltered(Object* object) const {
    return object != nullptr && IsVisible(object) ? object : nullptr;
}

// Counts derived classes too, and ignores the hidden-class filter.
bool SceneObjectList::HasObjectOfKind(int32_t classId) const {
    return std::any_of(objects.begin(), objects.end(), [&](const Object* o) { return o->IsKindOf(classId); });
}

// A pond's fish are updated and drawn by the pond, in its ground pass, never by the list.
void SceneObjectList::UpdateAll() {
    // Hidden classes are still updated; the filter is not consulted here. The loop walks the live
    // list, so an Update that changed membership in place would invalidate it.
    for (Object* object : objects) {
        if (!object->IsKindOf(ClassIds::Fish)) {
            object->Update();
        }
    }
}

void SceneObjectList::ClearFrameChanges() {
    for (Object* object : objects) {
        object->ClearFrameChanges();
    }
}

BoundingBox SceneObjectList::GetBounds() { return ObjectsBoundingBox(renderList); }

void SceneObjectList::ClearLightingAll() {
    for (Object* object : renderList) {
        object->ClearLighting();
    }
}

void SceneObjectList::DeselectAll() {
    for (Object* object : objects) {
        object->SetSelected(false);
    }
}

int32_t SceneObjectList::CountSelected(bool includeAll) const {
    return static_cast<int32_t>(std::count_if(objects.begin(), objects.end(), [&](const Object* o) {
        // Must stay the same condition as in GetSelected, so that the count agrees with the list
        // returned there.
        return o->IsSelected() && (includeAll || (o->GetFlags() & ObjectFlags::Unlisted) == 0);
    }));
}

void SceneObjectList::GetSelected(std::vector<Object*>& out, bool includeAll) const {
    out.clear();
    for (Object* object : objects) {
        if (object->IsSelected() && (includeAll || (object->GetFlags() & ObjectFlags::Unlisted) == 0)) {
            out.push_back(object);
        }
    }
}

void SceneObjectList::MoveObjects(const Vec3& delta) {
    for (Object* object : objects) {
        Object* parent = object->HasParent() ? object->GetParent() : nullptr;
        // Without this check a delta of 5 would move a child by 10, once with its parent and once
        // by itself. A child whose parent is not in this list is moved here.
        if (parent != nullptr && Find(parent) >= 0) {
            continue; // moved with its parent
        }
        Vec3 position;
        object->Move(object->GetTransform(), object->GetPosition(position), delta);
    }
}

void SceneObjectList::LightAll(LightmapContext* context) {
    if (context == nullptr) {
        return;
    }
    // Passes 0 and 2 light the objects flagged as casters, passes 1 and 3 those flagged as
    // receivers. Any other pass does nothing.
    uint32_t flag = 0;
    switch (context->GetPass()) {
    case 0:
    case 2:
        flag = ObjectFlags::LitCaster;
        break;
    case 1:
    case 3:
        flag = ObjectFlags::LitReceiver;
        break;
    default:
        return;
    }
    for (Object* object : objects) {
        if (!IsVisible(object) || (object->GetFlags() & flag) == 0) {
            continue;
        }
        object->Light(context);
        // Cancellation is looked at after each object, so the objects already lit keep their
        // result and the rest are left untouched.
        if (context->IsCancelled()) {
            return;
        }
    }
}

// Shared loop of the outline picks and of RayPick's fallback. Results gather in the query. With
// FirstHit it stops at the first object in list order that yields a hit, which need not be the
// nearest.
template <class Pick> void SceneObjectList::PickEach(RayQuery& query, bool selectedOnly, Pick pick) {
    const bool firstHit = (query.flags & RayQueryFlags::FirstHit) != 0;
    for (Object* object : objects) {
        if (!IsVisible(object) || (selectedOnly && !object->IsSelected())) {
            continue;
        }
        pick(object);
        if (firstHit && query.HasHit()) {
            return;
        }
    }
}

void SceneObjectList::RayPick(RayQuery& query) {
    if (!rayIndex) {
        // Built on the first ray cast from the objects present; Add, AddAll, Remove, Clear and
        // ReleaseAll keep it in step afterwards.
        rayIndex = std::make_unique<SceneRayIndex>();
        for (Object* object : objects) {
            rayIndex->Insert(object);
        }
    }
    // A ray may be cast from inside an object's pick, so each query keeps its own list.
    std::vector<Object*> reached;
    // When Collect returns false its list is not used, and each visible object is asked instead.
    if (!rayIndex->Collect(query, reached)) {
        PickEach(query, false, [&](Object* o) { o->RayPick(query); });
        return;
    }
    const bool firstHit = (query.flags & RayQueryFlags::FirstHit) != 0;
    for (Object* object : reached) {
        // The index also holds objects of hidden classes, so the filter is applied here. Hiding or
        // showing a class therefore needs no change to the index.
        if (!IsVisible(object)) {
            continue;
        }
        object->RayPick(query);
        if (firstHit && query.HasHit()) {
            return;
        }
    }
}

// The outline picks go through selected objects only and do not use the ray index.
void SceneObjectList::PickOutlinePoints(RayQuery& query) {
    PickEach(query, true, [&](Object* o) { o->PickOutlinePoint(query); });
}

void SceneObjectList::PickOutlines(RayQuery& query) {
    PickEach(query, true, [&](Object* o) { o->PickOutline(query); });
}

void SceneObjectList::PickOutlineSegments(RayQuery& query) {
    PickEach(query, true, [&](Object* o) { o->PickOutlineSegment(query); });
}

void SceneObjectList::ClearPointSelection() {
    for (Object* object : objects) {
        // Points of unselected or hidden objects keep their state. GetSelectedPoints uses the same
        // condition, so what it reports is what this clears.
        if (object->IsSelected() && IsVisible(object)) {
            for (int32_t i = 0; i < object->GetPointCount(); ++i) {
                object->SetPointSelected(i, false);
            }
        }
    }
}

void SceneObjectList::GetSelectedPoints(std::vector<ObjectPointRef>& out) const {
    out.clear();
    for (Object* object : objects) {
        if (!object->IsSelected() || !IsVisible(object)) {
            continue;
        }
        for (int32_t i = 0; i < object->GetPointCount(); ++i) {
            if (object->IsPointSelected(i)) {
                out.push_back({object, i});
            }
        }
    }
}

// Appends to out without clearing it, unlike GetSelected. An object counts only when its whole
// screen rectangle lies inside, not when it merely overlaps.
void SceneObjectList::GetObjectsInRect(const Rect& rect, std::vector<Object*>& out) const {
    for (Object* object : objects) {
        // Starts afresh for each object, so no extent carries over from the one before.
        Rect r = EmptyScreenRect;
        if (IsVisible(object) && object->GetScreenRect(r) && RectInside(rect, r)) {
            out.push_back(object);
        }
    }
}

// Also appends without clearing, and considers the points of selected objects only.
void SceneObjectList::GetPointsInRect(const Rect& rect, std::vector<ObjectPointRef>& out) const {
    for (Object* object : objects) {
        if (!object->IsSelected() || !IsVisible(object)) {
            continue;
        }
        for (int32_t i = 0; i < object->GetPointCount(); ++i) {
            Rect r = EmptyScreenRect;
            if (object->GetPointScreenRect(i, r) && RectInside(rect, r)) {
                out.push_back({object, i});
            }
        }
    }
}

// Hidden classes are skipped, and ShowClass only edits the filter, so showing a class again does
// not by itself rebuild its objects.
void SceneObjectList::RebuildAllNow() {
    for (Object* object : objects) {
        if (IsVisible(object)) {
            object->RebuildNow();
        }
    }
}

void SceneObjectList::RefreshAllModels() {
    for (Object* object : objects) {
        if (IsVisible(object)) {
            object->RefreshModel();
        }
    }
}

// Objects of hidden classes are not marked, so they do not catch up on this request when shown
// later.
void SceneObjectList::MarkAllForRebuild() {
    for (Object* object : objects) {
        if (IsVisible(object)) {
            object->MarkForRebuild();
        }
    }
}

// Walks renderList, not objects, so lower render priorities are drawn first.
void SceneObjectList::RenderAll(RenderContext* context) {
    for (Object* object : renderList) {
        if (IsVisible(object) && !object->IsKindOf(ClassIds::Fish)) {
            object->Render(context);
        }
    }
}

void SceneObjectList::ForEachWithArg(void* context, intptr_t argument) {
    for (Object* object : objects) {
        if (IsVisible(object)) {
            object->ForEachHook(context, argument);
        }
    }
}

// Needed when priorities change while objects are listed: Add places only the new object and
// expects the rest to be sorted already.
void SceneObjectList::SortRenderList() {
    std::sort(renderList.begin(), renderList.end(),
              [](const Object* a, const Object* b) { return a->GetRenderPriority() < b->GetRenderPriority(); });
}
