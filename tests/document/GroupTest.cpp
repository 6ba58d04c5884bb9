#include "document/Group.h"

#include "core/ClassRegistry.h"
#include "document/ClassIds.h"
#include "document/DefaultPropTables.h"
#include "document/DocumentClasses.h"
#include "DocumentFixture.h"
#include "geometry/TopDownProjection.h"

using namespace fixture;

namespace {

class GroupTest : public testing::Test {
protected:
    GroupTest() {
        a = Make<Text>();
        a->position = Vec3(10, 0, 20);
        b = Make<Text>();
        b->position = Vec3(30, 5, 40);
        c = Make<Region>();
        c->SetShape({{100, 0, 100}, {200, 0, 100}}, false);
        for (Object* o : std::vector<Object*>{a, b, c}) {
            scene.AddObject(o, true);
        }
    }

    Group* MakeGroup(const std::vector<Object*>& members) {
        auto* group = static_cast<Group*>(App::Get().CreateControl(ClassIds::Group));
        // Members are set before the group enters the scene, so it is already complete when its
        // OnAdded runs.
        group->SetMembers(members);
        scene.AddObject(group, true);
        return group;
    }

    // Declared ahead of the scene, so it is constructed first and outlives the scene's clean-up of
    // its objects.
    const TopDownProjection view;
    StandInScene scene;
    // These pointers don't own their objects: the scene's list destroys them, so a test that
    // destroys one itself must first remove it from the scene.
    Text* a = nullptr;
    Text* b = nullptr;
    Region* c = nullptr;
};

} // namespace

TEST_F(GroupTest, IsARegisteredSceneObject) {
    RegisterDocumentClasses();
    EXPECT_FALSE(ClassRegistry::Get().IsPlaceholder(ClassIds::Group));
    EXPECT_EQ(ClassRegistry::Get().FindByName("group"), &Group::GetClassInfo());
    Group* group = MakeGroup({a});
    EXPECT_STREQ(group->GetClassName(), "Group");
    EXPECT_TRUE(group->IsKindOf(ClassIds::Group));
    EXPECT_TRUE(group->IsKindOf(0));
    EXPECT_EQ(group->GetFlags() & (ObjectFlags::LitReceiver | ObjectFlags::LitCaster), 0u);
    Props rows;
    group->GetProps(rows);
    ASSERT_EQ(rows.GetCount(), 1);
    EXPECT_EQ(rows[0].value, "Edit Group");
    Group::BuildDefaultProps();
    // The class's default row reads differently from the row of an existing group, which offers
    // editing instead of adding.
    EXPECT_EQ(Group::GetDefaultProps()[0].value, "Add Group");
}

TEST_F(GroupTest, SelectingAMemberSelectsTheWholeNest) {
    Group* inner = MakeGroup({a, b});
    Group* outer = MakeGroup({inner, c});
    EXPECT_EQ(a->GetGroup(), inner->GetHandle());
    EXPECT_EQ(inner->GetGroup(), outer->GetHandle());
    // Selection climbs from the text through inner to outer, then comes down to the region, which
    // shares only the outer group with it.
    a->SetSelected(true);
    for (Object* o : std::vector<Object*>{a, b, c, inner, outer}) {
        EXPECT_TRUE(o->IsSelected()) << o->GetClassName();
    }
    // Starts one level higher than before, so clearing has to reach the texts down through the
    // inner group.
    c->SetSelected(false);
    for (Object* o : std::vector<Object*>{a, b, c, inner, outer}) {
        EXPECT_FALSE(o->IsSelected()) << o->GetClassName();
    }
    // Detached members no longer pass their selection on.
    inner->DetachMembers();
    a->SetSelected(true);
    EXPECT_FALSE(inner->IsSelected());
    // Detaching cuts the passing on of selection but leaves the member list intact.
    EXPECT_EQ(inner->GetMembers().size(), 2u);
}

TEST_F(GroupTest, GroupOfHiddenMembersIsNeverSelected) {
    Group* group = MakeGroup({a, b});
    scene.list.HideClass(ClassIds::Text);
    // Both members are texts, so hiding that class leaves the group nothing visible and the
    // request is refused.
    group->SetSelected(true);
    EXPECT_FALSE(group->IsSelected());
}

TEST_F(GroupTest, BoundsAndScreenRectangleAreTheMembers) {
    Group* group = MakeGroup({a, b});
    const BoundingBox box = group->GetBounds();
    EXPECT_EQ(box.min, Vec3(10, 0, 20));
    EXPECT_EQ(box.max, Vec3(30, 5, 40));
    // The transform's translation stays at the origin even though the members' box lies elsewhere.
    EXPECT_EQ(group->GetTransform().GetTranslation(), Vec3());
    Rect r;
    EXPECT_FALSE(group->GetScreenRect(r)); // texts report no screen rectangle
    Pond* pond = Make<Pond>();
    pond->SetShape({{250, 0, 300}, {150, 0, 300}}, false);
    scene.AddObject(pond, true);
    Group* shaped = MakeGroup({c, pond, a});
    ASSERT_TRUE(shaped->GetScreenRect(r));
    // Seen from above, x and z become screen x and y. The region covers x 100 to 200 at z 100 and
    // the pond x 150 to 250 at z 300; together that is 100 to 250 by 100 to 300, with right and
    // bottom one past the last point.
    EXPECT_EQ(r, (Rect{100, 100, 251, 301}));
    // Hidden members still widen the rectangle, but a group of hidden members alone has none.
    scene.list.HideClass(ClassIds::Region);
    // Hiding Region leaves the pond visible although its class derives from Region.
    EXPECT_TRUE(shaped->GetScreenRect(r));
    scene.list.HideClass(ClassIds::Pond);
    // The text is still visible, but having no rectangle of its own it can't keep the group's.
    EXPECT_FALSE(shaped->GetScreenRect(r));
}

TEST_F(GroupTest, EmptyGroupDeletesItself) {
    Group* group = MakeGroup({a, b});
    scene.RemoveObject(a, true);
    Destroy(a);
    // Update is what drops the destroyed member; one remains, so no deletion is requested yet.
    group->Update();
    EXPECT_EQ(group->GetMembers().size(), 1u);
    EXPECT_TRUE(scene.deleted.empty());
    scene.RemoveObject(b, true);
    Destroy(b);
    group->Update();
    ASSERT_EQ(scene.deleted.size(), 1u);
    EXPECT_EQ(scene.deleted[0], group);
    // The scene only recorded the request, so the group can still be queried; without members its
    // bounds fall back to the origin.
    EXPECT_EQ(group->GetBounds().min, Vec3());
    a = nullptr;
    b = nullptr;
}
