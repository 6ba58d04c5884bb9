// Birds on the fake clock and a seeded generator: the flight in, the landing, the idles, what startles
// them, the flight out and the return.
#include "wildlife/WildlifeFixture.h"

#include "core/App.h"
#include "document/RayQuery.h"
#include "document/SceneQueries.h"
#include "geometry/Random.h"
#include "render/Animation.h"
#include "render/Model.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using wildlife::WildlifeTest;

// Drives birds through their states, from Away to Arriving, Perched, Leaving and back to Away, and
// checks path, clips, size and timing on the way. Arriving starts a walkthrough with one perch and
// sends a bird toward it; Perched then runs frames until it has landed, so tests that need a
// sitting bird call them in that order. The startle tests place the eye or cast a ray instead. The
// random seed is shared state, fixed for each test and put back afterwards.
class BirdTest : public WildlifeTest {
protected:
    void SetUp() override {
        WildlifeTest::SetUp();
        // Saved and fixed after the base SetUp, so random numbers drawn there cannot shift the
        // sequence a test sees.
        savedSeed = RandomSeed;
        RandomSeed = 12345;
    }
    void TearDown() override {
        RandomSeed = savedSeed;
        WildlifeTest::TearDown();
    }
    // The size the bird is drawn at: the length of its model's x axis.
    static float DrawnScale(Bird& bird) {
        // Turning and moving the bird leave the length of this row alone, so it gives the scale in
        // any pose: a row of (0, 0, 2) gives 2.
        const Matrix m = bird.GetTransform();
        return std::sqrt(m._11 * m._11 + m._12 * m._12 + m._13 * m._13);
    }
    // A bird on its way in to the one perch of the garden, far from the eye.
    Bird* Arriving(const Vec3& perch) {
        StartWithPerches({perch});
        SetEye(Vec3(0, 60, 0));
        Bird* bird = MakeBird(1);
        if (bird != nullptr) {
            // This far from the eye the bird is not startled before it sets off, which matters
            // because a bird once startled stays so.
            bird->SetPosition(Vec3(5000, 500, 5000));
            // A new bird's next state time is Never. Setting it to the current game time lets the
            // Frame below move it from Away to Arriving.
            bird->SetNextStateTime(App::Get().GetGameTime());
            Frame();
        }
        return bird;
    }
    bool Perched(Bird* bird, float seconds = 40.0f) {
        return RunUntil([&] { return bird->GetState() == BirdState::Perched; }, seconds);
    }

    uint32_t savedSeed = 0;
};

TEST_F(BirdTest, ANewBirdWaitsAwayUndrawnUntilItIsGivenAStartTime) {
    ASSERT_TRUE(StartWalkthrough());
    Bird* bird = MakeBird(2);
    ASSERT_NE(bird, nullptr);
    EXPECT_TRUE(bird->IsKindOf(ClassIds::Actor));
    EXPECT_EQ(bird->GetFlags() & ObjectFlags::Saved, 0u);
    EXPECT_EQ(bird->GetState(), BirdState::Away);
    EXPECT_EQ(bird->GetNextStateTime(), Bird::Never);
    // With Never as its next state time, passing frames must not bring the bird out of Away.
    for (int i = 0; i < 10; ++i) {
        Frame();
    }
    EXPECT_EQ(bird->GetState(), BirdState::Away);
}

TEST_F(BirdTest, ItFliesInLandsOnItsPerchIdlesAndLeavesWhenItsTimeIsUp) {
    const Vec3 perchAt(700, 0, 700);
    Bird* bird = Arriving(perchAt);
    ASSERT_NE(bird, nullptr);
    ASSERT_EQ(bird->GetState(), BirdState::Arriving);
    ASSERT_NE(bird->GetPerch(), nullptr);
    // The claim is held at both ends, by the bird and by the perch; once the bird is away, both
    // links must be gone.
    EXPECT_EQ(bird->GetPerch()->occupant, bird);
    // The tolerance is 142, so a start height between 422 and 706 passes.
    EXPECT_NEAR(bird->GetFlightPath().front().y, 564, 564 * 0.25 + 1) << "it starts high up";
    EXPECT_LT(bird->GetFlightPath().back().Distance(perchAt), 0.01f) << "and ends on the perch";
    EXPECT_TRUE(bird->GetPlayer()->IsPlaying("data\\wildlife\\bird\\fly.qva"));

    // An arriving bird is drawn at full size all the way in.
    float smallest = 1.0f;
    bool preparedToLand = false;
    // The frame limit turns a bird that never lands into a failed state check below instead of an
    // endless loop.
    for (int frame = 0; frame < 1500 && bird->GetState() == BirdState::Arriving; ++frame) {
        smallest = std::min(smallest, bird->GetSizeFactor());
        EXPECT_NEAR(DrawnScale(*bird), Bird::SpeciesScales[1], 1e-4f);
        // The landing clip plays for only part of the way in, so having seen it once is
        // remembered.
        preparedToLand = preparedToLand || bird->GetPlayer()->IsPlaying("data\\wildlife\\bird\\bird_prepland.qva");
        Frame();
    }
    // smallest starts at 1 and can only go down, so it is still exactly 1 only if no frame had a
    // lower factor.
    EXPECT_EQ(smallest, 1.0f);
    EXPECT_TRUE(preparedToLand);
    ASSERT_EQ(bird->GetState(), BirdState::Perched);
    EXPECT_TRUE(bird->IsSplashChecked());
    EXPECT_LT(bird->GetPositionNow().Distance(perchAt), 0.01f);
    // Both values are game times, so their difference is the length of the stay that was drawn for
    // this perch.
    const float perchedFor = bird->GetNextStateTime() - bird->GetStateTime();
    EXPECT_GE(perchedFor, 6.0f);
    EXPECT_LE(perchedFor, 30.0f);

    // Idles follow one another while it sits.
    ASSERT_TRUE(RunUntil([&] { return bird->GetState() == BirdState::Leaving; }, 31.0f));
    EXPECT_GE(App::Get().GetGameTime(), bird->GetStateTime());
    EXPECT_TRUE(bird->GetPlayer()->IsPlaying("data\\wildlife\\bird\\bird_takeoff.qva"));
    ASSERT_TRUE(RunUntil([&] { return bird->GetState() == BirdState::Away; }, 40.0f));
    EXPECT_EQ(bird->GetPerch(), nullptr);
    EXPECT_EQ(scene->GetPerchList()->GetPerches()[0].occupant, nullptr);
    // The longest time away is 30 seconds, which the wait of 31 below covers.
    const float awayFor = bird->GetNextStateTime() - bird->GetStateTime();
    EXPECT_GE(awayFor, 10.0f);
    EXPECT_LE(awayFor, 30.0f);
    EXPECT_TRUE(bird->GetFlightPath().empty());
    EXPECT_EQ(bird->GetPlayer()->GetCurrent(), nullptr);

    // And it comes back.
    ASSERT_TRUE(RunUntil([&] { return bird->GetState() == BirdState::Arriving; }, 31.0f));
}

TEST_F(BirdTest, ADepartingBirdShrinksToATenthOverTheLastQuarterOfItsPath) {
    Bird* bird = Arriving(Vec3(700, 0, 700));
    ASSERT_NE(bird, nullptr);
    ASSERT_TRUE(Perched(bird));
    // A stay lasts 30 seconds at most, so within 31 the bird leaves without being startled.
    ASSERT_TRUE(RunUntil([&] { return bird->GetState() == BirdState::Leaving; }, 31.0f));
    // The factor of a frame comes from where the bird was when the frame began.
    float before = bird->GetDistance();
    float smallestDrawn = 1.0f;
    bool shrinking = false;
    while (bird->GetState() == BirdState::Leaving) {
        const float done = before / bird->GetPathLength();
        const float factor = bird->GetSizeFactor();
        if (done <= 0.75f) {
            EXPECT_EQ(factor, 1.0f) << done;
        } else {
            // At 0.9 of the path the factor is 0.1 / 0.25 = 0.4. The factor itself goes on toward
            // 0, but the drawn size stops at a tenth, which is reached at 0.975 of the path.
            EXPECT_NEAR(factor, (1.0f - done) / 0.25f, 1e-3f);
            EXPECT_NEAR(DrawnScale(*bird), std::clamp(factor, 0.1f, 1.0f) * Bird::SpeciesScales[1], 1e-4f);
            shrinking = true;
        }
        smallestDrawn = std::min(smallestDrawn, DrawnScale(*bird));
        before = bird->GetDistance();
        Frame();
    }
    EXPECT_NEAR(smallestDrawn, 0.1f * Bird::SpeciesScales[1], 1e-4f);
    // Without this the test could pass with no frame in the last quarter.
    EXPECT_TRUE(shrinking);
    EXPECT_EQ(bird->GetState(), BirdState::Away);
}

TEST_F(BirdTest, WalkingOnlyTheHorizontalDistanceStartlesFlyingTheFullOne) {
    const Vec3 at(700, 100, 700);
    struct Case {
        Vec3 eye;
        bool startled;
        const char* what;
    };
    // The cases close in on the limits from both sides. Across, 35 startles and 40 does not. At 30
    // across, an eye at height 191 still startles because only the 30 counts; at 192 the full
    // distance of about 97 counts, and the bird stays calm.
    const Case cases[] = {
        {Vec3(730, 60, 700), true, "walking, 30 across and 40 below"},
        {Vec3(700, 0, 735), true, "walking, 35 across and 100 below"},
        {Vec3(700, 191, 730), true, "walking, 30 across and 91 above"},
        {Vec3(740, 100, 700), false, "walking, 40 across"},
        {Vec3(730, 192, 700), false, "flying, 30 across and 92 above"},
        {Vec3(720, 200, 700), false, "flying, 20 across and 100 above"},
    };
    ASSERT_TRUE(StartWalkthrough());
    for (const Case& c : cases) {
        // Each case needs a new bird, since a startled one would carry its state into the next
        // case.
        Bird* bird = MakeBird();
        ASSERT_NE(bird, nullptr);
        bird->SetPosition(at);
        SetEye(c.eye);
        EXPECT_EQ(bird->IsStartled(), c.startled) << c.what;
        SetEye(Vec3(0, 60, 0));
        EXPECT_EQ(bird->IsStartled(), c.startled) << c.what << ": once startled, it stays so";
    }
    // Flying close at its own height.
    Bird* bird = MakeBird();
    // 20 across and 10 up make a full distance of about 22, close enough to startle.
    bird->SetPosition(Vec3(700, 300, 700));
    SetEye(Vec3(720, 310, 700));
    EXPECT_TRUE(bird->IsStartled());
}

TEST_F(BirdTest, AWalkerCloseByMakesAPerchedBirdLeaveOnItsNextUpdate) {
    Bird* bird = Arriving(Vec3(700, 0, 700));
    ASSERT_NE(bird, nullptr);
    ASSERT_TRUE(Perched(bird));
    // One more frame with the eye far off shows that the bird stays put, so its leaving below is
    // due to the walker.
    Frame();
    ASSERT_EQ(bird->GetState(), BirdState::Perched);
    // 20 along both axes is about 28 across, inside the startling distance.
    SetEye(Vec3(720, 60, 720));
    bird->Update();
    EXPECT_EQ(bird->GetState(), BirdState::Leaving);
    // A startled bird that comes back to a perch by the walker goes away again at once.
    SetEye(Vec3(700, 60, 700));
    ASSERT_TRUE(RunUntil([&] { return bird->GetState() == BirdState::Away; }, 40.0f));
    bird->SetPosition(Vec3(700, 0, 710));
    // Sent off again with the walker 10 units away, the bird must be Away after the frame and must
    // leave no claim on the perch.
    bird->SetNextStateTime(App::Get().GetGameTime());
    Frame();
    EXPECT_EQ(bird->GetState(), BirdState::Away);
    EXPECT_EQ(scene->GetPerchList()->GetPerches()[0].occupant, nullptr);
}

TEST_F(BirdTest, AStartlingRayMeetsTheBirdAndStartlesIt) {
    Bird* bird = Arriving(Vec3(700, 0, 700));
    ASSERT_NE(bird, nullptr);
    ASSERT_TRUE(Perched(bird));
    const BoundingBox box = bird->GetBounds();
    const Vec3 centre = box.GetCenter();
    Object* hit = nullptr;
    // Other rays pass through it.
    EXPECT_FALSE(CastRayIntoScene(centre + Vec3(0, 0, 50), centre - Vec3(0, 0, 50), nullptr, nullptr, &hit, nullptr,
                                  nullptr, RayQueryFlags::Objects, RayQueryFlags::Terrain, RayCaller::View) &&
                 hit == bird);
    // Checked before the second ray, so that the startle found at the end can only come from that
    // one.
    EXPECT_FALSE(bird->IsStartled());
    Vec3 point;
    Vec3 normal;
    ASSERT_TRUE(CastRayIntoScene(centre + Vec3(0, 0, 50), centre - Vec3(0, 0, 50), &point, &normal, &hit, nullptr,
                                 nullptr, 0, RayQueryFlags::Terrain, RayCaller::Startle));
    EXPECT_EQ(hit, bird);
    // The ray starts 50 beyond the centre on the far z side and runs toward lower z, so it enters
    // the box at its largest z.
    EXPECT_NEAR(point.z, box.max.z, 1e-3f);
    // A bird answers with a normal straight up, not with that of the face struck, which would be
    // (0, 0, 1).
    EXPECT_EQ(normal, Vec3(0, 1, 0));
    EXPECT_TRUE(bird->IsStartled());
}

} // namespace
