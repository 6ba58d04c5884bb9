// A pond's fish and food: hunger and eating, the turn before a meal, the pellet cap, fish keeping apart,
// pellets that fall, land, float and are eaten, and the pond driving its fish once a frame while the
// Scene leaves them alone. Fish here wear a plain box 12 long and play no clips.
#include "water/WaterFixture.h"

#include "document/ClassIds.h"
#include "document/SceneQueries.h"
#include "geometry/Random.h"
#include "geometry/RayCast.h"
#include "objects/ambient/Fish.h"
#include "objects/ambient/FishFood.h"
#include "objects/ambient/PondLife.h"
#include "objects/water/Pond.h"
#include "render/ModelLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using water::WaterTest;

constexpr float Degree = 3.14159265f / 180.0f;
// The middle of the test pond, well inside the default terrain.
const Vec3 Middle(1400, 0, 1400);

class PondLifeTest : public WaterTest {
protected:
    void SetUp() override {
        WaterTest::SetUp();
        fishModel =
            WriteModel("fish", {water::BoxNode("body", BoundingBox(Vec3(-1.2f, -1.2f, -6), Vec3(1.2f, 1.2f, 6)))});
        pelletModel = WriteModel(
            "pellet", {water::BoxNode("pellet", BoundingBox(Vec3(-0.3f, -0.3f, -0.3f), Vec3(0.3f, 0.3f, 0.3f)))});
        pond = MakePond({Middle + Vec3(-240, 0, -240), Middle + Vec3(240, 0, -240), Middle + Vec3(240, 0, 240),
                         Middle + Vec3(-240, 0, 240)},
                        36.0f);
        ASSERT_NE(pond, nullptr);
        // The pond digs the ground, as the program's terrain rebuild does.
        terrain->InvalidateBox(pond->GetBounds());
        Settle();
        ASSERT_LT(terrain->GetHeightAt(Middle, nullptr, nullptr), -30.0f);
        ASSERT_NE(pond->GetWaterSurface(), nullptr);
        life = &pond->GetOrCreatePondLife();
        depth = pond->GetWaterLevel() - 10.0f;
    }

    Fish* AddFish(const Vec3& at, float heading) {
        auto* fish = Make<Fish>();
        fish->SetModel(GetModelInstance(fishModel, ""));
        fish->SetPond(pond);
        fish->SetSize(2.4f, 12.0f, 1.0f);
        fish->SetHeading(heading);
        fish->SetPosition(at);
        life->AddFish(fish);
        return fish;
    }
    // A pellet already floating on the pond at the place, until the expiry.
    FishFood* AddPellet(const Vec3& at, float expiry = 9000.0f) {
        auto* pellet = Make<FishFood>();
        pellet->SetModel(GetModelInstance(pelletModel, ""));
        pellet->Throw(at, Vec3(0, -20, 0), expiry);
        pellet->LandOn(*pond, Vec3(at.x, pond->GetWaterLevel(), at.z));
        return pellet;
    }
    float Velocity(const Vec3& at) const {
        const RippleSurface* water = pond->GetWaterSurface();
        return water->GetCells()[size_t(water->CellAt(pond->GetBounds(), at))].velocity;
    }
    bool Alive(Handle handle) const { return ResolveObjectHandle(handle) != nullptr; }
    // A frame of the clock and the scene, then the pond's frame for its fish.
    void PondFrame(float seconds = 0.05f) {
        Frame(seconds);
        WildlifeList::Update(*life);
    }

    std::string fishModel;
    std::string pelletModel;
    Pond* pond = nullptr;
    PondLife* life = nullptr;
    float depth = 0.0f;
};

TEST_F(PondLifeTest, AHungryFishGoesForFoodAndAFedOneWaitsUntilItsAppetiteReturns) {
    Fish* fish = AddFish(Middle + Vec3(0, depth, 0), 0.0f);
    AddPellet(Middle + Vec3(0, 0, 60));
    fish->SetAppetite(0.2f);
    EXPECT_FALSE(fish->TryEat());
    // Five seconds on, the appetite has grown by 0.05; the fish notices at its next thought, a quarter
    // second at most later.
    for (int i = 0; i < 120; ++i) {
        Frame(0.05f);
        fish->Update();
        if (fish->IsTurning()) {
            break;
        }
        ASSERT_LT(fish->GetAppetite(), 0.2525f) << "at frame " << i;
    }
    EXPECT_NEAR(fish->GetAppetite(), 0.25f, 0.0026f);
    EXPECT_TRUE(fish->IsTurning());
    EXPECT_TRUE(fish->TryEat());
    EXPECT_FLOAT_EQ(fish->GetTargetSpeed(), Fish::DashSpeed) << "the food lies dead ahead, 60 away";
}

TEST_F(PondLifeTest, FoodOffToOneSideIsTurnedToFirstThenEatenWithARipple) {
    struct Case {
        float side;
    };
    for (const Case c : {Case{1.0f}, Case{-1.0f}}) {
        SCOPED_TRACE(c.side);
        Fish* fish = AddFish(Middle + Vec3(0, depth, 0), 0.0f);
        const float off = 20.0f * Degree * c.side;
        const Vec3 at = Middle + Vec3(6.0f * std::sin(off), 0, 6.0f * std::cos(off));
        FishFood* pellet = AddPellet(at);
        const Handle handle = pellet->GetHandle();
        ASSERT_TRUE(fish->TryEat());
        EXPECT_FLOAT_EQ(fish->GetTargetSpeed(), 0.0f) << "more than 15 degrees off: it turns on the spot";
        EXPECT_NEAR(fish->GetTargetHeading(), off, 1e-3f);
        EXPECT_FALSE(pellet->IsEaten());
        const float ripple = Velocity(at);
        const float appetite = fish->GetAppetite();
        for (int i = 0; i < 40 && !fish->IsEating(); ++i) {
            Frame(0.05f);
            fish->Update();
        }
        ASSERT_TRUE(fish->IsEating());
        EXPECT_LT(std::fabs(fish->GetHeading() - off), 15.0f * Degree);
        EXPECT_TRUE(pellet->IsEaten());
        EXPECT_NEAR(fish->GetAppetite(), appetite - 0.1f, 0.01f);
        EXPECT_LT(Velocity(at), ripple) << "the pond is disturbed where the pellet was";
        Frame();
        EXPECT_FALSE(Alive(handle));
        scene->DeleteObject(fish, true);
        life->GetFishList().clear();
    }
}

TEST_F(PondLifeTest, The32ndPelletPushesOutTheOneThatExpiresFirstOrADeadHandle) {
    std::vector<Handle> pellets;
    for (int i = 0; i < 31; ++i) {
        // The seventh expires first.
        pellets.push_back(
            AddPellet(Middle + Vec3(float(i) * 4 - 60, 0, 20), i == 6 ? 500.0f : 900.0f + float(i))->GetHandle());
    }
    ASSERT_EQ(life->GetFoodList().size(), 31u);
    const Handle newest = AddPellet(Middle + Vec3(0, 0, -20))->GetHandle();
    Frame();
    EXPECT_EQ(life->GetFoodList().size(), 31u);
    EXPECT_FALSE(Alive(pellets[6]));
    EXPECT_EQ(std::count(life->GetFoodList().begin(), life->GetFoodList().end(), pellets[6]), 0);
    EXPECT_EQ(life->GetFoodList().back(), newest);

    // A pellet eaten meanwhile leaves a dead handle: that one goes, and every live pellet stays.
    scene->DeleteObject(static_cast<Object*>(ResolveObjectHandle(pellets[20])), true);
    AddPellet(Middle + Vec3(0, 0, -40));
    Frame();
    EXPECT_EQ(life->GetFoodList().size(), 31u);
    for (size_t i = 0; i < pellets.size(); ++i) {
        if (i != 6 && i != 20) {
            EXPECT_TRUE(Alive(pellets[i])) << i;
        }
    }
}

TEST_F(PondLifeTest, FishAtOneHeightArePushedApartByHalfTheOverlapEach) {
    struct Case {
        float heightApart;
        float expectedGap;
    };
    // Reach = 0.4 x 12 + 0.4 x 12 = 9.6; they start 4 apart.
    for (const Case c : {Case{0.0f, 9.6f}, Case{0.5f, 9.6f}, Case{1.0f, 4.0f}, Case{3.0f, 4.0f}}) {
        SCOPED_TRACE(c.heightApart);
        Fish* a = AddFish(Middle + Vec3(-2, depth, 0), 0.0f);
        Fish* b = AddFish(Middle + Vec3(2, depth + c.heightApart, 0), 0.0f);
        WildlifeList::Separate(*a, *b);
        EXPECT_NEAR(b->GetPositionValue().x - a->GetPositionValue().x, c.expectedGap, 1e-4f);
        EXPECT_NEAR(a->GetPositionValue().x + b->GetPositionValue().x, 2.0f * Middle.x, 1e-3f) << "each moves half";
        EXPECT_EQ(a->GetTargetSpeed() > 0.0f, c.expectedGap > 5.0f) << "pushed fish start swimming";
        scene->DeleteObject(a, true);
        scene->DeleteObject(b, true);
    }
}

TEST_F(PondLifeTest, ThePondMovesEachFishOncePerFrameAndTheSceneNeverDoes) {
    Fish* fish = AddFish(Middle + Vec3(0, depth, 0), 0.0f);
    fish->StartSwimming();
    for (int i = 0; i < 20; ++i) {
        PondFrame();
    }
    ASSERT_GT(fish->GetSpeed(), 1.0f);
    // The scene's frames leave the fish where it is.
    const Vec3 still = fish->GetPositionValue();
    Frame();
    Frame();
    EXPECT_EQ(fish->GetPositionValue(), still);
    // The pond's ground pass may be drawn more than once a frame; the fish moves in the first only.
    Frame(0.05f);
    life->Update();
    const Vec3 once = fish->GetPositionValue();
    EXPECT_GT(once.Distance(still), 0.01f);
    life->Update();
    life->Update();
    EXPECT_EQ(fish->GetPositionValue(), once);
    Frame(0.05f);
    life->Update();
    EXPECT_GT(fish->GetPositionValue().Distance(once), 0.01f);
}

TEST_F(PondLifeTest, AFishThatLeavesTheOutlineIsGone) {
    Fish* fish = AddFish(Middle + Vec3(300, depth, 0), 0.0f);
    const Handle handle = fish->GetHandle();
    PondFrame();
    Frame();
    EXPECT_FALSE(Alive(handle));
    WildlifeList::Update(*life);
    EXPECT_TRUE(life->GetFishList().empty());
}

TEST_F(PondLifeTest, PelletsLandOnThePondFloatAndAreEatenWhileOthersAreLost) {
    // Thrown over the pond: it falls, lands on the water and joins the pond's food.
    auto* pellet = Make<FishFood>();
    pellet->SetModel(GetModelInstance(pelletModel, ""));
    pellet->Throw(Middle + Vec3(30, pond->GetWaterLevel() + 40, 30), Vec3(2, -18, 0), 9000.0f);
    for (int i = 0; i < 60 && pellet->IsFalling(); ++i) {
        Frame(0.02f);
    }
    ASSERT_FALSE(pellet->IsFalling());
    EXPECT_EQ(pellet->GetPond(), static_cast<FishPond*>(pond));
    ASSERT_EQ(life->GetFoodList().size(), 1u);
    EXPECT_LT(Velocity(pellet->GetPositionValue()), 0.0f) << "the landing rippled the water";
    // Afloat: on the water, bobbing by at most a unit.
    for (int i = 0; i < 10; ++i) {
        Frame(0.05f);
        EXPECT_NEAR(pellet->GetPositionValue().y, pond->GetWaterLevel() + 0.25f, 1.0f + 1e-4f);
    }
    // A fish comes by and eats it.
    Fish* fish = AddFish(Middle + Vec3(30, depth, 22), 0.0f);
    const Handle handle = pellet->GetHandle();
    for (int i = 0; i < 60 && Alive(handle); ++i) {
        PondFrame();
    }
    EXPECT_FALSE(Alive(handle));
    EXPECT_TRUE(fish->IsEating() || fish->GetAppetite() < 1.0f);

    // Thrown over bare ground, far from the pond: it bounces, comes to rest and is gone.
    auto* lost = Make<FishFood>();
    lost->SetModel(GetModelInstance(pelletModel, ""));
    lost->Throw(Vec3(600, 40, 600), Vec3(0, -18, 0), 9000.0f);
    const Handle lostHandle = lost->GetHandle();
    for (int i = 0; i < 200 && Alive(lostHandle); ++i) {
        Frame(0.02f);
    }
    EXPECT_FALSE(Alive(lostHandle));
    // Floating past its time, a pellet expires.
    const Handle late = AddPellet(Middle + Vec3(-30, 0, -30), App::Get().GetGameTime() + 0.1f)->GetHandle();
    Frame(0.2f);
    Frame();
    EXPECT_FALSE(Alive(late));
}

TEST_F(PondLifeTest, APelletOnThePondsRocksBouncesInsteadOfFloatingThere) {
    const Vec3 corner(600, 0, 600);
    Pond* rimmed =
        MakePond({corner, corner + Vec3(200, 0, 0), corner + Vec3(200, 0, 200), corner + Vec3(0, 0, 200)}, 24.0f, true);
    ASSERT_NE(rimmed, nullptr);
    terrain->InvalidateBox(rimmed->GetBounds());
    Settle();
    // A place on the rim where a rock is the first thing met from above.
    Vec3 onRock;
    bool found = false;
    for (const Vec3& p : rimmed->GetCurve().points) {
        Vec3 hit;
        Object* object = nullptr;
        int32_t subIndex = 0;
        if (CastRayIntoScene(Vec3(p.x, 200, p.z), Vec3(p.x, -200, p.z), &hit, nullptr, &object, nullptr, &subIndex,
                             RayQueryFlags::Water, 0, RayCaller::View) &&
            object == rimmed && subIndex != 1 && hit.y > rimmed->GetWaterLevel() + 2) {
            onRock = hit;
            found = true;
            break;
        }
    }
    ASSERT_TRUE(found);
    auto* pellet = Make<FishFood>();
    pellet->SetModel(GetModelInstance(pelletModel, ""));
    pellet->Throw(onRock + Vec3(0, 20, 0), Vec3(0, -20, 0), 9000.0f);
    // Falling, until the rock takes most of its speed.
    bool bounced = false;
    for (int i = 0; i < 60 && !bounced; ++i) {
        const float before = pellet->GetVelocity().Length();
        Frame(0.02f);
        bounced = pellet->GetVelocity().Length() < before * 0.5f;
    }
    ASSERT_TRUE(bounced);
    EXPECT_TRUE(pellet->IsFalling()) << "it does not float on a rock";
    EXPECT_GT(pellet->GetPositionValue().y, onRock.y) << "it is thrown back off the rock";
    EXPECT_EQ(rimmed->GetPondLife(), nullptr) << "nothing landed on the pond";
}

} // namespace
