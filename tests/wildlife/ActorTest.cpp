// Actors: what every animal shares with the scene. They are never lit or saved, answer for their model,
// and the Scene deletes them when the walkthrough stops and when the document is cleared.
#include "water/WaterFixture.h"

#include "core/ClassRegistry.h"
#include "objects/ambient/Actor.h"
#include "render/Model.h"
#include "render/ModelLibrary.h"

#include <gtest/gtest.h>

namespace {

using water::WaterTest;

// Checks an actor's class and flags, the placement and bounds it takes from its model, and its
// deletion by the scene. SetUp writes a small box model and MakeActor puts it on a new actor. The
// deletion test keeps handles instead of pointers, because a handle can still be asked about after
// its object is gone.
class ActorTest : public WaterTest {
protected:
    Actor* MakeActor() {
        auto* actor = Make<Actor>();
        if (actor != nullptr) {
            actor->SetModel(GetModelInstance(model, ""));
        }
        return actor;
    }
    void SetUp() override {
        WaterTest::SetUp();
        model = WriteModel("body", {water::BoxNode("body", BoundingBox(Vec3(-1, 0, -2), Vec3(1, 2, 2)))});
    }
    std::string model;
};

TEST_F(ActorTest, IsRegisteredNeverLitNorSavedAndKindOfObjectAndControl) {
    Actor* actor = MakeActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_STREQ(actor->GetClassName(), "Actor");
    ASSERT_NE(ClassRegistry::Get().FindByName("Actor"), nullptr);
    EXPECT_EQ(ClassRegistry::Get().FindByName("Actor")->GetClassId(), ClassIds::Actor);
    EXPECT_TRUE(actor->IsKindOf(ClassIds::Actor));
    EXPECT_TRUE(actor->IsKindOf(ClassIds::Abstract));
    EXPECT_FALSE(actor->IsKindOf(ClassIds::Accessory));
    // The three flags are masked together, so the result is 0 only if none of them is set.
    EXPECT_EQ(actor->GetFlags() & (ObjectFlags::LitReceiver | ObjectFlags::LitCaster | ObjectFlags::Saved), 0u);
    EXPECT_EQ(SaveBlock(*actor), "");
}

TEST_F(ActorTest, AnswersForItsModelsPlacement) {
    Actor* actor = MakeActor();
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->GetPlayer(), nullptr);
    Matrix placed = Matrix::Identity();
    placed.SetTranslation(Vec3(100, 5, 200));
    actor->ApplyTransform(placed);
    EXPECT_EQ(actor->GetTransform().GetTranslation(), Vec3(100, 5, 200));
    const BoundingBox bounds = actor->GetBounds();
    // The box reaches from -1 to 1 in x and from -2 to 2 in z, so moved by 100 and 200 it starts
    // at x 99 and ends at z 202.
    EXPECT_NEAR(bounds.min.x, 99, 1e-3);
    EXPECT_NEAR(bounds.max.z, 202, 1e-3);

    EXPECT_NE(actor->GetModel()->GetFlags() & ModelFlags::WholeDynamic, 0u)
        << "drawn every frame, also over the walkthrough's captured still scene";

    // An actor without a model has no player and stands at the origin, and its Update has to cope
    // with that.
    auto* bare = Make<Actor>();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetPlayer(), nullptr);
    EXPECT_EQ(bare->GetTransform().GetTranslation(), Vec3(0, 0, 0));
    bare->Update();
}

TEST_F(ActorTest, TheSceneDeletesActorsWhenTheWalkthroughStopsAndWhenCleared) {
    ASSERT_TRUE(StartWalkthrough());
    const Handle first = MakeActor()->GetHandle();
    // The actor lives through an ordinary frame first, so its later loss comes from the stop.
    Frame();
    EXPECT_NE(App::Get().ResolveHandle(first), nullptr);
    scene->StopRealtime();
    Frame();
    EXPECT_EQ(App::Get().ResolveHandle(first), nullptr);

    // Made with the walkthrough already stopped, so this half tests the clearing alone.
    const Handle second = MakeActor()->GetHandle();
    scene->New();
    Frame();
    EXPECT_EQ(App::Get().ResolveHandle(second), nullptr);
}

} // namespace
