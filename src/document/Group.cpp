// Groups of scene objects.
#include "document/Group.h"

#include "core/App.h"
#include "document/DefaultPropTables.h"
#include "document/DocumentStrings.h"
#include "document/SceneHost.h"
#include "document/SceneObjectList.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"

#include <algorithm>
#include <climits>

namespace {

// The white frame around a selected group, drawn with the far-to-near list so that it lies over the scene.
class GroupFrameItem : public RenderItem {
public:
    explicit GroupFrameItem(const Rect& frame) : RenderItem(0.0f), rect(frame) {}
    void Draw(RenderContext& context) override { context.DrawScreenRect(rect, RenderContext::White); }

private:
    Rect rect;
};

ClassInfoOf<Group> s_groupClass;

// Edges that touch count as empty too: left 10 and right 10 enclose nothing, however tall the
// rectangle is.
bool IsEmptyRect(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

// The smallest rectangle holding both; an empty rectangle adds nothing.
Rect UnionRect(const Rect& a, const Rect& b) {
    if (IsEmptyRect(a)) {
        return b;
    }
    if (IsEmptyRect(b)) {
        return a;
    }
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Marks a group as walking its members for the length of a scope; false when it already was.
class WalkGuard {
public:
    explicit WalkGuard(bool& flag_) : flag(flag_), entered(!flag_) { flag = true; }
    ~WalkGuard() {
        // Only the guard that found the flag clear resets it; a nested guard doing so would let
        // another walk start while the outer one still runs.
        if (entered) {
            flag = false;
        }
    }
    bool Entered() const { return entered; }

private:
    bool& flag;
    bool entered;
};

// Hidden means that the scene's object list gives no unfiltered entry for the object. Without a
// scene nothing counts as hidden.
bool IsHidden(Object* object) {
    SceneHost* scene = GetSceneHost();
    return scene != nullptr && scene->GetObjectList().GetUnfiltered(object) == nullptr;
}

} // namespace

ClassInfo& Group::GetClassInfo() { return s_groupClass; }

Group::Group(int32_t index, uint32_t magic) : Object(index, magic) {
    // With no geometry to light, a group stays out of the lightmap passes: Initial is 0x2C, and
    // taking away 0x04 and 0x08 leaves 0x20, Saved.
    flags &= ~(ObjectFlags::LitReceiver | ObjectFlags::LitCaster);
}

Group::~Group() = default;

std::vector<Object*> Group::LiveMembers() const { return ResolveObjects(members); }

void Group::SetMembers(const std::vector<Object*>& objects) {
    members = HandlesOf(objects);
    AttachMembers();
}

void Group::AttachMembers() {
    for (Object* member : LiveMembers()) {
        member->SetGroup(GetHandle());
    }
    boundsDirty = true;
}

void Group::DetachMembers() {
    for (Object* member : LiveMembers()) {
        member->SetGroup(NullHandle);
    }
    boundsDirty = true;
}

void Group::Update() {
    SceneHost* scene = GetSceneHost();
    if (scene != nullptr && scene->IsRealtime()) {
        return;
    }
    const size_t before = members.size();
    members.erase(
        std::remove_if(members.begin(), members.end(), [](Handle h) { return ResolveObjectHandle(h) == nullptr; }),
        members.end());
    if (members.size() != before) {
        boundsDirty = true;
    }
    if (members.empty()) {
        App::Get().Log("Deleting empty group");
        if (scene != nullptr) {
            // Has to stay the last step: nothing of the group is used once the scene has been
            // asked to delete it.
            scene->DeleteObject(this);
        }
    }
}

bool Group::GetScreenRect(Rect& rect) {
    const WalkGuard guard(walking);
    if (!guard.Entered()) {
        return false;
    }
    // Starts inside out, which IsEmptyRect takes as empty, so the first member's rectangle
    // replaces it whole: joining {10, 20, 50, 40} gives {10, 20, 50, 40}.
    Rect r{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    int counted = 0;
    for (Object* member : LiveMembers()) {
        Rect m{INT_MAX, INT_MAX, INT_MIN + 1, INT_MIN + 1};
        if (!member->GetScreenRect(m)) {
            continue;
        }
        r = UnionRect(r, m);
        // A hidden member can widen the rectangle but does not count, so a group with only hidden
        // members reports none.
        if (!IsHidden(member)) {
            ++counted;
        }
    }
    if (counted == 0) {
        return false;
    }
    rect = r;
    return !IsEmptyRect(r);
}

void Group::Render(RenderContext* context) {
    const SceneHost* scene = GetSceneHost();
    Rect rect;
    // GetScreenRect stands last in the chain because it walks the members; an unselected or nested
    // group returns before that walk.
    if (context == nullptr || !IsSelected() || !GetGroup().IsNull() || (scene != nullptr && scene->IsRealtime()) ||
        !GetScreenRect(rect)) {
        return;
    }
    context->AddTransparent(new GroupFrameItem(rect));
}

BoundingBox Group::GetBounds() {
    const WalkGuard guard(walking);
    // A call that comes back while this group is already walking skips the rebuild and gets the
    // box as it stands, which ends the recursion of groups that contain each other.
    if (boundsDirty && guard.Entered()) {
        bounds.Reset();
        const std::vector<Object*> live = LiveMembers();
        for (Object* member : live) {
            const BoundingBox b = member->GetBounds();
            bounds.Extend(b.min);
            bounds.Extend(b.max);
        }
        if (live.empty()) {
            bounds = BoundingBox(Vec3(), Vec3());
        }
        boundsDirty = false;
    }
    return bounds;
}

void Group::SetGroup(Handle group) {
    Object::SetGroup(group);
    boundsDirty = true;
}

// Selecting member A of a group of A and B: A sets its own flag and calls here. The walk finds A
// already selected; B then sets its flag and calls here again, where the guard turns it back,
// since the group's own flag is not set yet. Object::SetSelected sets that flag last and passes
// the change on to the group's own group.
void Group::SetSelected(bool selected) {
    if (IsSelected() == selected) {
        return;
    }
    const WalkGuard guard(walking);
    if (!guard.Entered()) {
        return;
    }
    int counted = 0;
    for (Object* member : LiveMembers()) {
        member->SetSelected(selected);
        if (!IsHidden(member)) {
            ++counted;
        }
    }
    // A group whose members are all hidden is never selected.
    Object::SetSelected(counted > 0 ? selected : false);
}

void Group::GetProps(Props& list) {
    if (list.IsEmpty()) {
        list.Add(Prop(2, FormatDocumentString(StringId::EditFormat, StringId::GroupName), PropType::PropTitle));
    }
}

Props& Group::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

void Group::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    if (!table.IsEmpty()) {
        return;
    }
    // Object's table has to be filled first, because its rows are appended below the group's
    // title.
    Object::BuildDefaultProps();
    table.Add(Prop(2, FormatDocumentString(StringId::AddFormat, StringId::GroupName), PropType::PropTitle));
    AppendRowsAfterTitle(table, Object::GetDefaultProps());
    DefaultPropTableRegistry::Get().Register(ClassId, &table);
}
