// The scene-object base: selection through groups, the transform edits, the outline-point operations
// and the default property table.
#include "document/Object.h"

#include "document/ClassIds.h"
#include "document/ControlPointOutline.h"
#include "document/DocumentStrings.h"
#include "document/PanelFactory.h"
#include "document/SceneHost.h"
#include "document/SceneRayIndex.h"

Object::Object(int32_t index, uint32_t magic) : Control(index, magic) {}

Object::~Object() {
    // The index still holds this object, so it must let go of it before the memory is freed.
    if (rayIndex != nullptr) {
        rayIndex->Drop(this);
    }
}

void Object::NotifyPickReachChanged() {
    if (rayIndex != nullptr) {
        rayIndex->MarkChanged(this);
    }
}

void Object::PickOutlinePoint(RayQuery& query) {
    if (ControlPointOutline* outline = GetOutline()) {
        outline->PickPoint(query, this);
    }
}

void Object::PickOutline(RayQuery& query) {
    if (ControlPointOutline* outline = GetOutline()) {
        outline->PickCurve(query, this);
    }
}

void Object::PickOutlineSegment(RayQuery& query) {
    if (ControlPointOutline* outline = GetOutline()) {
        outline->PickSegment(query, this);
    }
}

bool Object::GetPointScreenRect(int32_t pointIndex, Rect& rect) {
    ControlPointOutline* outline = GetOutline();
    return outline != nullptr && outline->GetPointScreenRect(pointIndex, rect);
}

void Object::SetSelected(bool selected) {
    // The flag below is set before the group is told, so when the group's walk over its members
    // comes back to this object, the call ends here.
    if (IsSelected() == selected) {
        return;
    }
    if (selected) {
        flags |= ObjectFlags::Selected;
    } else {
        flags &= ~ObjectFlags::Selected;
    }
    // Selecting a member selects its group, and through the group the group's own group.
    Object* group = ResolveObjectHandle(groupHandle);
    if (group != nullptr && group->IsKindOf(ClassIds::Group)) {
        group->SetSelected(selected);
    }
    if (SceneHost* host = GetSceneHost()) {
        host->SetSelectionChanged();
    }
}

Vec3& Object::GetPosition(Vec3& out) {
    const BoundingBox bounds = GetBounds();
    // The middle of the bounding box: corners (0, 0, 0) and (4, 2, 6) give (2, 1, 3).
    out = bounds.min.Add(bounds.max).MulScalar(0.5f);
    return out;
}

void Object::Move(const Matrix& start, const Vec3& origin, const Vec3& delta) {
    (void)origin;
    Matrix m = start;
    m.Translate(delta);
    ApplyTransform(m);
}

void Object::Rotate(const Matrix& start, const Vec3& centre, const Vec3& unused, float angle, float extra) {
    (void)unused;
    Matrix m = start;
    // The centre is shifted to the origin before the turn and back after it, so the centre itself
    // stays where it is. The turn is about the y axis, by the sum of both angles.
    m.Translate(centre.Negate());
    m.RotateY(angle + extra);
    m.Translate(centre);
    ApplyTransform(m);
}

void Object::Scale(const Matrix& start, const Vec3& centre, const Vec3& unused, const Vec3& scale, const Vec3& extra) {
    (void)unused;
    Matrix m = start;
    m.Translate(centre.Negate());
    // The two factors are added, not multiplied: scale 1.5 with extra 0.5 doubles. With the centre
    // at x = 2, a point at x = 3 goes to 1, then 2, then 4.
    m.Scale(scale.Add(extra));
    m.Translate(centre);
    ApplyTransform(m);
}

void Object::SetPointSelected(int32_t pointIndex, bool selected) {
    if (ControlPointOutline* outline = GetOutline()) {
        outline->SetPointSelected(pointIndex, selected);
    }
}

bool Object::IsPointSelected(int32_t pointIndex) {
    ControlPointOutline* outline = GetOutline();
    return outline != nullptr && outline->IsPointSelected(pointIndex);
}

int32_t Object::GetPointCount() {
    ControlPointOutline* outline = GetOutline();
    return outline != nullptr ? outline->GetPointCount() : 0;
}

OutlineKind Object::GetOutlineKind() {
    ControlPointOutline* outline = GetOutline();
    if (outline == nullptr) {
        return OutlineKind::None;
    }
    return outline->IsClosed() ? OutlineKind::Closed : OutlineKind::Open;
}

void Object::ClearPointSelection() {
    if (ControlPointOutline* outline = GetOutline()) {
        outline->ClearPointSelection();
    }
}

Vec3& Object::GetPoint(Vec3& out, int32_t pointIndex) {
    ControlPointOutline* outline = GetOutline();
    // Without an outline the caller gets a default Vec3, which looks like any other point;
    // GetPointCount or GetOutlineKind tells the two cases apart.
    out = outline != nullptr ? outline->GetPoint(pointIndex) : Vec3();
    return out;
}

bool Object::MovePoint(int32_t pointIndex, const Vec3& position, bool notify) {
    ControlPointOutline* outline = GetOutline();
    if (outline == nullptr || !outline->MovePoint(pointIndex, position)) {
        return false;
    }
    // Reached only when the outline accepted the move. With notify false a caller can move several
    // points and have the object told once, by passing true for the last.
    if (notify) {
        OnOutlineChanged();
    }
    return true;
}

void Object::InsertPointRecord(int32_t pointIndex, const OutlinePointRecord& record, bool notify) {
    ControlPointOutline* outline = GetOutline();
    if (outline == nullptr) {
        return;
    }
    outline->InsertPointRecord(pointIndex, record);
    if (notify) {
        OnOutlineChanged();
    }
}

int32_t Object::InsertPointAt(const Vec3& position, int32_t segmentValue) {
    (void)segmentValue;
    ControlPointOutline* outline = GetOutline();
    if (outline == nullptr) {
        return -1;
    }
    const int32_t index = outline->InsertPointAt(position);
    // An index of -1 means the outline took no point, the same answer as for having no outline.
    // There is no notify argument, so a successful insertion always tells the object.
    if (index != -1) {
        OnOutlineChanged();
    }
    return index;
}

bool Object::DeletePoint(int32_t pointIndex, bool notify) {
    ControlPointOutline* outline = GetOutline();
    if (outline == nullptr || !outline->DeletePoint(pointIndex)) {
        return false;
    }
    if (notify) {
        OnOutlineChanged();
    }
    return true;
}

std::unique_ptr<OutlinePointRecord> Object::GetPointSnapshot(int32_t pointIndex) {
    ControlPointOutline* outline = GetOutline();
    // The caller owns the snapshot. Taken before DeletePoint, it can be given to InsertPointRecord
    // to put the point back.
    return outline != nullptr ? outline->SnapshotPoint(pointIndex) : nullptr;
}

Props& Object::GetDefaultProps() {
    // Being local to the function, the table exists from the first call on, whichever class builds
    // its table first at startup.
    static Props s_table;
    return s_table;
}

void Object::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    // A derived class such as Group calls this again before it copies the rows, so the title must
    // be added only once.
    if (table.IsEmpty()) {
        table.Add(Prop(1, FormatDocumentString(StringId::AddFormat, StringId::ObjectName), PropType::PropTitle));
    }
}

bool ObjectPointRef::MovePoint(const Vec3& position, bool notify) const {
    return object != nullptr && object->MovePoint(pointIndex, position, notify);
}

Vec3 ObjectPointRef::GetPosition() const {
    Vec3 out;
    if (object != nullptr) {
        object->GetPoint(out, pointIndex);
    }
    return out;
}

void ObjectPointRef::SetSelected(bool selected) const {
    if (object != nullptr) {
        object->SetPointSelected(pointIndex, selected);
    }
}

bool ObjectPointRef::Less(const ObjectPointRef& other) const {
    if (object != other.object) {
        // std::less orders unrelated pointers consistently, which a plain < does not promise and
        // sorting needs. Points of one object end up side by side, by ascending index.
        return std::less<const Object*>()(object, other.object);
    }
    return pointIndex < other.pointIndex;
}

std::vector<Handle> HandlesOf(const std::vector<Object*>& objects) {
    std::vector<Handle> handles;
    handles.reserve(objects.size());
    for (const Object* object : objects) {
        handles.push_back(MakeHandle(object));
    }
    return handles;
}

std::vector<Object*> ResolveObjects(const std::vector<Handle>& handles) {
    std::vector<Object*> objects;
    objects.reserve(handles.size());
    for (Handle handle : handles) {
        // Handles that no longer resolve are left out, so the result can be shorter: three handles
        // with the second one dead give two objects, and positions no longer match the input.
        if (Object* object = ResolveObjectHandle(handle)) {
            objects.push_back(object);
        }
    }
    return objects;
}

PropDlg* Object::CreatePropDlg(std::vector<Object*> objects) {
    // This object's class picks the panel for the whole list. The list is moved into the call, so
    // objects must not be used afterwards.
    return CreateObjectPanel(GetClassId(), std::move(objects));
}
