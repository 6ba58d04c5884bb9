#include "document/SceneObjectList.h"

#include "document/ClassIds.h"
#include "document/LightmapContext.h"
#include "document/RayQuery.h"
#include "DocumentFixture.h"

using namespace fixture;

namespace {

// A text whose list order, render priority and flags the test chooses.
class Ordered : public Text {
public:
    Ordered(uint32_t order_, uint32_t priority_) : Text(-1, 0), order(order_), priority(priority_) {}
    uint32_t GetListOrder() const override { return order; }
    uint32_t GetRenderPriority() const override { return priority; }
    void Light(LightmapContext* context) override {
        (void)context;
        ++lit;
    }
    void SetFlag(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }

    uint32_t order;
    uint32_t priority;
    int lit = 0;
};

// The list does not own its objects' memory; these tests take them out again before it goes.
struct ListHolder {
    ~ListHolder() {
        // Goes through a copy, because Remove shortens the list's own vector and would invalidate
        // the loop's iterators.
        for (Object* o : std::vector<Object*>(list.GetObjects())) {
            list.Remove(o);
        }
    }
    SceneObjectList list;
};

} // namespace

TEST(SceneObjectList, OrderedInsertionPutsTheNewestFirstAndUndoBackInPlace) {
    ListHolder holder;
    SceneObjectList& list = holder.list;
    Ordered first(10, 0x7000000);
    Ordered five(5, 0x1000000);
    Ordered second(10, 0x2000000);
    list.Add(&first);
    list.Add(&five);
    list.Add(&second);
    // A lower list order comes first, so 5 stands before both 10s, and among equals the newer
    // object stands in front. The render list sorts by priority instead, here 0x1000000,
    // 0x2000000, 0x7000000, which happens to give the same sequence.
    EXPECT_EQ(list.GetObjects(), (std::vector<Object*>{&five, &second, &first}));
    EXPECT_EQ(list.GetRenderList(), (std::vector<Object*>{&five, &second, &first}));
    EXPECT_EQ(list.Find(&first), 2);
    // Taken out and put back, an object returns to its place rather than to the front.
    list.Remove(&first);
    Ordered third(10, 0x7000000);
    list.Add(&third);
    // A new object of order 10 goes in front of its equals, as third just did. This one was in the
    // list before, so it goes back behind second.
    list.Add(&first);
    EXPECT_EQ(list.GetObjects(), (std::vector<Object*>{&five, &third, &second, &first}));
    list.Remove(&second);
    EXPECT_EQ(list.Find(&second), -1);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(SceneObjectList, SelectionListsAndHiddenClasses) {
    ListHolder holder;
    SceneObjectList& list = holder.list;
    Ordered shown(10, 1);
    Ordered unlisted(10, 1);
    unlisted.SetFlag(ObjectFlags::Unlisted, true);
    shown.position = Vec3(1, 2, 3);
    unlisted.position = Vec3(-4, 0, 9);
    list.Add(&shown);
    list.Add(&unlisted);
    shown.SetSelected(true);
    unlisted.SetSelected(true);
    // The argument decides whether unlisted objects count: both are selected, but without it only
    // the listed one is reported.
    EXPECT_EQ(list.CountSelected(false), 1);
    EXPECT_EQ(list.CountSelected(true), 2);
    std::vector<Object*> selected;
    list.GetSelected(selected, false);
    EXPECT_EQ(selected, (std::vector<Object*>{&shown}));

    // Hidden: still selected, counted in the bounds and moved, but never picked or lit.
    list.HideClass(ClassIds::Text);
    // Hiding a class twice leaves one entry in the filter, so a single ShowClass is enough to show
    // it again.
    list.HideClass(ClassIds::Text);
    EXPECT_EQ(list.GetClassFilter().size(), 1u);
    list.GetSelected(selected, true);
    EXPECT_EQ(selected.size(), 2u);
    const BoundingBox box = list.GetBounds();
    // Each corner is taken axis by axis from (1, 2, 3) and (-4, 0, 9), so the lowest x and y come
    // from one object and the lowest z from the other.
    EXPECT_EQ(box.min, Vec3(-4, 0, 3));
    EXPECT_EQ(box.max, Vec3(1, 2, 9));
    list.MoveObjects(Vec3(1, 0, 0));
    EXPECT_EQ(shown.position, Vec3(2, 2, 3));
    EXPECT_EQ(list.GetUnfiltered(&shown), nullptr);
    list.ShowClass(ClassIds::Text);
    EXPECT_EQ(list.GetUnfiltered(&shown), &shown);
    list.DeselectAll();
    EXPECT_EQ(list.CountSelected(true), 0);
}

TEST(SceneObjectList, ObjectsWithoutExtentAddNothingToTheBounds) {
    // Like the sky dome: in the render list, with the empty box for its bounds.
    class Boundless : public Ordered {
    public:
        Boundless() : Ordered(10, 1) {}
        BoundingBox GetBounds() override { return BoundingBox(); }
    };
    ListHolder holder;
    SceneObjectList& list = holder.list;
    Boundless sky;
    list.Add(&sky);
    // With nothing but the boundless object the result stays an invalid box, so callers have to
    // test IsValid before using the corners.
    EXPECT_FALSE(list.GetBounds().IsValid());
    Ordered rock(10, 1);
    rock.position = Vec3(40, 5, -20);
    list.Add(&rock);
    const BoundingBox box = list.GetBounds();
    EXPECT_EQ(box.min, Vec3(40, 5, -20));
    EXPECT_EQ(box.max, Vec3(40, 5, -20));
}

TEST(SceneObjectList, FirstHitPickStopsAtTheFirstObjectHit) {
    StandInScene scene;
    Region* farFirst = Make<Region>();
    Region* nearLater = Make<Region>();
    farFirst->pickDistance = 50;
    nearLater->pickDistance = 10;
    scene.AddObject(nearLater, true);
    scene.AddObject(farFirst, true); // newest first in list order
    RayQuery first(Vec3(0, 100, 0), Vec3(0, -100, 0), 0x50001);
    scene.list.RayPick(first);
    // The queries differ only in the lowest bit of their flags. With it the pick ends at the front
    // of the list, where the newest object lies 50 away; without it all are tested and the one at
    // 10 wins.
    EXPECT_EQ(first.hitObject, farFirst);
    RayQuery all(Vec3(0, 100, 0), Vec3(0, -100, 0), 0x50000);
    scene.list.RayPick(all);
    EXPECT_EQ(all.hitObject, nearLater);
    scene.list.HideClass(ClassIds::Region);
    RayQuery hidden(Vec3(0, 100, 0), Vec3(0, -100, 0), 0x50000);
    scene.list.RayPick(hidden);
    EXPECT_FALSE(hidden.HasHit());
}

TEST(SceneObjectList, LightingPassesVisitTheirFlags) {
    struct Pass final : LightmapContext {
        int32_t GetPass() const override { return pass; }
        bool IsCancelled() const override { return false; }
        int32_t pass = 0;
    } context;
    ListHolder holder;
    Ordered caster(10, 1);
    caster.SetFlag(ObjectFlags::LitReceiver, false);
    Ordered receiver(10, 1);
    receiver.SetFlag(ObjectFlags::LitCaster, false);
    holder.list.Add(&caster);
    holder.list.Add(&receiver);
    // Each object has one of the two lighting flags cleared and is lit in two of the five passes.
    // Only the number is checked, not which passes they were.
    for (int32_t pass : {0, 1, 2, 3, 4}) {
        context.pass = pass;
        holder.list.LightAll(&context);
    }
    EXPECT_EQ(caster.lit, 2);
    EXPECT_EQ(receiver.lit, 2);
}
