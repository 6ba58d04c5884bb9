// The base of every scene object: terrain, regions, placed models, buildings, water, animals and the
// rest. It adds to Control the flags all objects share, an edit lock and the handle of the group that
// owns the object, and the table of virtual operations through which the scene, the tools, the
// property panel, the lightmap builder and the document code treat every object alike. Every
// operation has a default body; objects with an outline get the point operations from it.
#pragma once

#include "core/Control.h"
#include "document/Blob.h"
#include "document/EngineClass.h"
#include "document/Forward.h"
#include "document/Props.h"
#include "geometry/BoundingBox.h"
#include "geometry/Matrix.h"
#include "geometry/Rect.h"
#include "geometry/Vector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PropDlg;
class SceneRayIndex;
struct OutlinePointRecord;

// The scene-object flag bits.
struct ObjectFlags {
    static constexpr uint32_t Selected = 0x01;
    // Changed in this frame: caches and dependent objects bring themselves up to date next update.
    static constexpr uint32_t Dirty = 0x02;
    // Lit by the lightmap builder in passes 1 and 3, and in passes 0 and 2.
    static constexpr uint32_t LitReceiver = 0x04;
    static constexpr uint32_t LitCaster = 0x08;
    // Left out of selection lists and counts unless the caller asks for all.
    static constexpr uint32_t Unlisted = 0x10;
    // Saved with the document.
    static constexpr uint32_t Saved = 0x20;
    // One per scene: a document or paste never adds a second object of the class.
    static constexpr uint32_t OnePerScene = 0x40;

    static constexpr uint32_t Initial = LitReceiver | LitCaster | Saved;
};

// How an edit bracket is opened: a property change from the panel, a drag of objects or points, or
// the creation drag of an Add tool.
enum class EditKind : int32_t { Property = 0, Drag = 1, Create = 2 };

// Where an object's ray picks can land, for every ray but the editing tools' selection picks (which ask
// every object, since some objects are then picked by their rectangle on the screen).
enum class PickReach : int32_t {
    Anywhere, // every ray asks the object
    Within,   // only a ray that reaches the box the object gives
    Nowhere,  // no such ray ever hits it
};

// The kind of outline an object has, which is also the least number of points it needs.
enum class OutlineKind : int32_t { None = 0, Open = 2, Closed = 3 };

class Object : public Control {
    ENGINE_ABSTRACT_CLASS(Object, Control)

public:
    Object(int32_t index, uint32_t magic);
    ~Object() override;

    const char* GetClassName() const override { return ClassName; }
    bool IsObject() const override { return true; }

    // The group handle comes first in every object's keys; loading marks the object dirty.
    void Load(Persist* reader) override;
    void Save(Persist* writer) override;
    // After a document is read: the stored group handle becomes the handle of the group loaded for it,
    // or the null handle when none was.
    virtual void ResolveHandles(Persist* reader);

    // Picking with a ray query; the outline operations forward to the outline.
    virtual void RayPick(RayQuery& query) { (void)query; }
    virtual void PickOutlinePoint(RayQuery& query);
    virtual void PickOutline(RayQuery& query);
    virtual void PickOutlineSegment(RayQuery& query);
    virtual bool GetScreenRect(Rect& rect) {
        (void)rect;
        return false;
    }
    virtual bool GetPointScreenRect(int32_t pointIndex, Rect& rect);
    // Where the object's picks can land (see PickReach), so that the scene's ray index asks the object
    // only when a ray can reach it. An object that answers anything but Anywhere calls
    // NotifyPickReachChanged whenever its answer or its box may have changed.
    virtual PickReach GetPickReach(BoundingBox& box) {
        (void)box;
        return PickReach::Anywhere;
    }
    void NotifyPickReachChanged();
    // Whether what is draped over the objects on the ground (a stream's water) settles on the object's
    // surface, that is, whether its RayPick answers the ground queries. The scene then tells the others
    // of the box wherever the object comes to stand in the editor, and of where it was when it goes.
    virtual bool OffersGround() const { return false; }
    // Such objects came to stand in the boxes, or left them: an object draped over the surfaces there
    // settles on what stands there now, as it does when the garden is opened.
    virtual void OnGroundChanged(const std::vector<BoundingBox>& boxes) { (void)boxes; }

    // Called for every object after all objects have been updated in a frame.
    virtual void ClearFrameChanges() { flags &= ~ObjectFlags::Dirty; }
    // The keys of the list order and the render order, ascending.
    virtual uint32_t GetListOrder() const { return 10; }
    virtual uint32_t GetRenderPriority() const { return 0x7000000; }
    virtual BoundingBox GetBounds() = 0;

    // The object has entered or left the scene.
    virtual void OnAdded() {}
    virtual void OnRemoved() {}
    // Appends the objects fixed to this one (to a point of its outline, or to all of it for -1).
    virtual void CollectAttached(std::vector<Object*>& list, int32_t mode) {
        (void)list;
        (void)mode;
    }
    virtual Object* GetParent() const { return nullptr; }
    virtual bool HasParent() const { return false; }
    // Walkthrough start and end.
    virtual void RebuildNow() {}
    virtual void RefreshModel() {}
    virtual void MarkForRebuild() {}

    virtual HeightDeltaGrid* GetHeightDeltas() { return nullptr; }
    virtual void SetGroup(Handle group) { groupHandle = group; }
    virtual void Light(LightmapContext* context) { (void)context; }
    virtual void ClearLighting() {}
    virtual void ForEachHook(void* context, intptr_t argument) {
        (void)context;
        (void)argument;
    }

    // Selecting a member of a group selects the group, and through it its other members.
    virtual void SetSelected(bool selected);
    virtual bool IsSelected() const { return (flags & ObjectFlags::Selected) != 0; }
    virtual bool IsEditing() const { return editLock > 0; }
    virtual void BeginEdit(EditKind kind) {
        (void)kind;
        ++editLock;
    }
    virtual void EndEdit() { --editLock; }
    virtual bool IsDirty() const { return (flags & ObjectFlags::Dirty) != 0; }
    virtual void SetDirty() { flags |= ObjectFlags::Dirty; }
    virtual void ClearDirty() { flags &= ~ObjectFlags::Dirty; }

    virtual Vec3& GetPosition(Vec3& out);
    virtual Vec3& GetScale(Vec3& out) {
        out = Vec3(1, 1, 1);
        return out;
    }
    virtual float GetYaw() const { return 0.0f; }
    // The three transform edits start from the drag's start matrix and the total change since the
    // drag began, so repeated calls during a drag do not accumulate rounding.
    virtual void Move(const Matrix& start, const Vec3& origin, const Vec3& delta);
    virtual void Rotate(const Matrix& start, const Vec3& centre, const Vec3& unused, float angle, float extra);
    virtual void Scale(const Matrix& start, const Vec3& centre, const Vec3& unused, const Vec3& scale,
                       const Vec3& extra);
    virtual Matrix GetTransform() = 0;
    virtual void ApplyTransform(const Matrix& matrix) = 0;

    // Outline points. Every operation is safe on an object without an outline.
    virtual ControlPointOutline* GetOutline() { return nullptr; }
    virtual void OnOutlineChanged() {}
    virtual void SetPointSelected(int32_t pointIndex, bool selected);
    virtual bool IsPointSelected(int32_t pointIndex);
    virtual int32_t GetPointCount();
    virtual OutlineKind GetOutlineKind();
    virtual void ClearPointSelection();
    virtual Vec3& GetPoint(Vec3& out, int32_t pointIndex);
    virtual bool MovePoint(int32_t pointIndex, const Vec3& position, bool notify);
    virtual void InsertPointRecord(int32_t pointIndex, const OutlinePointRecord& record, bool notify);
    virtual int32_t InsertPointAt(const Vec3& position, int32_t segmentValue);
    virtual bool DeletePoint(int32_t pointIndex, bool notify);
    virtual std::unique_ptr<OutlinePointRecord> GetPointSnapshot(int32_t pointIndex);
    virtual bool CanEditPoints() const { return true; }

    // Properties as the panel sees them. GetPropText may fill the blob with state for undo, and
    // SetProp receives it back on undo and redo (null for live changes).
    virtual void SetProp(int32_t id, const char* text, const Blob* blob) {
        (void)id;
        (void)text;
        (void)blob;
    }
    virtual void GetPropText(int32_t id, std::string& text, Blob* blob) {
        (void)id;
        (void)text;
        (void)blob;
    }
    virtual void GetProps(Props& list) { (void)list; }

    // A new property panel over the selected objects, which it takes; the caller (the main window)
    // owns the panel. The base makes the panel that the user interface registered for the object's
    // class (document/PanelFactory.h), the plain one when the class has none, null before anything
    // is registered.
    virtual PropDlg* CreatePropDlg(std::vector<Object*> objects);

    // In no group and saved with the document.
    bool IsTopLevel() const { return groupHandle.Index == -1 && (flags & ObjectFlags::Saved) != 0; }
    Handle GetGroup() const { return groupHandle; }
    uint32_t GetFlags() const { return flags; }
    // The object list's insertion stamp: among objects of equal order the newer comes first, and an
    // object taken out and put back (undo) returns to its place. 0 until first listed.
    uint64_t GetListStamp() const { return listStamp; }
    void SetListStamp(uint64_t stamp) { listStamp = stamp; }

    // Object's default property table: its title row.
    static void BuildDefaultProps();
    static Props& GetDefaultProps();
    static void StaticInit() { BuildDefaultProps(); }

protected:
    uint32_t flags = ObjectFlags::Initial;
    int32_t editLock = 0;
    Handle groupHandle = NullHandle;

private:
    friend class SceneRayIndex;
    friend class Scene;

    uint64_t listStamp = 0;
    // The ray index that holds the object, and its place there.
    SceneRayIndex* rayIndex = nullptr;
    int32_t rayIndexSlot = -1;
    // The box under which the scene last had the ground built for the object; empty while none was.
    BoundingBox groundOffered;
};

// One control point of an object's outline, as point tools and point commands keep them.
struct ObjectPointRef {
    Object* object = nullptr;
    int32_t pointIndex = 0;

    bool MovePoint(const Vec3& position, bool notify) const;
    Vec3 GetPosition() const;
    void SetSelected(bool selected) const;
    // By object (pointer order), then by point index.
    bool Less(const ObjectPointRef& other) const;
    bool operator<(const ObjectPointRef& other) const { return Less(other); }
    bool operator==(const ObjectPointRef&) const = default;
};

// Lists of objects kept by handle, so that an object deleted meanwhile is skipped rather than
// touched: the handles of objects, and the live scene objects that handles still name.
std::vector<Handle> HandlesOf(const std::vector<Object*>& objects);
std::vector<Object*> ResolveObjects(const std::vector<Handle>& handles);

// A handle that a count promised: false when its "Index" line is missing; a missing "Magic" reads as 0.
bool ReadStoredHandle(Persist& reader, Handle& out);
// The handle of the live object loaded now for a stored handle; the null handle when none was, or
// when it is gone again.
Handle RemapHandle(const Persist& reader, Handle stored);
