// The wildlife creator: how many birds each amount gives, one per perch at most, every bird set up and
// waiting to arrive, and the same animals from the same seed.
#include "wildlife/WildlifeFixture.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "geometry/Random.h"
#include "objects/ambient/WildlifeCreator.h"
#include "render/Animation.h"
#include "render/Model.h"

#include <gtest/gtest.h>

namespace {

using wildlife::WildlifeTest;

// Adds to the fixture the two helpers the tests below share, one listing the scene's birds and one
// making a row of perch points.
class WildlifeCreatorTest : public WildlifeTest {
protected:
    // Walks the scene's object list afresh on each call and picks birds by class id, which is what
    // makes the static cast sound. The list shows the scene as it stands at the call, so take it
    // again after a frame or a stop.
    std::vector<Bird*> Birds() const {
        std::vector<Bird*> birds;
        for (Object* object : scene->GetObjectList().GetObjects()) {
            if (object->IsKindOf(ClassIds::Bird)) {
                birds.push_back(static_cast<Bird*>(object));
            }
        }
        return birds;
    }
    // Perches in a row 100 apart, so that none crowds another.
    static std::vector<Vec3> Row(int32_t count) {
        std::vector<Vec3> points;
        for (int32_t i = 0; i < count; ++i) {
            points.emplace_back(200.0f + 100.0f * float(i), 0.0f, 600.0f);
        }
        return points;
    }
};

TEST_F(WildlifeCreatorTest, TheAmountGivesTheBirdsAtMostOnePerPerch) {
    struct Case {
        int32_t amount;
        int32_t perches;
        int32_t birds;
    };
    // Each row is amount, perches, birds expected. {3, 10, 8} gets all eight it asks for, while
    // {3, 3, 3} is held to three by the perches. -1 must act like 0, and 7 like 3.
    const Case cases[] = {
        {0, 10, 0}, {1, 10, 2}, {2, 10, 4}, {3, 10, 8}, {3, 3, 3}, {2, 0, 0}, {-1, 10, 0}, {7, 10, 8},
    };
    const int32_t asked[] = {0, 2, 4, 8};
    for (int32_t amount = 0; amount < 4; ++amount) {
        EXPECT_EQ(WildlifeCreator::AmountsFor(amount).birds, asked[amount]);
    }
    for (const Case& c : cases) {
        StartWithPerches(Row(c.perches));
        WildlifeCreator(*scene, 99).Create(c.amount);
        Frame();
        const std::vector<Bird*> birds = Birds();
        EXPECT_EQ(int32_t(birds.size()), c.birds) << c.amount << " with " << c.perches << " perches";
        const float now = App::Get().GetGameTime();
        for (Bird* bird : birds) {
            ASSERT_NE(bird->GetModel(), nullptr);
            EXPECT_EQ(bird->GetModel()->GetName(),
                      std::string("data\\wildlife\\bird\\") + Bird::SpeciesNames[bird->GetSpecies()] + ".qvm");
            EXPECT_NE(bird->GetPlayer(), nullptr);
            EXPECT_EQ(bird->GetState(), BirdState::Away);
            // The birds are made before the frame and the clock is read after it, so a very short
            // delay may already lie a little behind now. The 0.1 of slack allows for that.
            EXPECT_GT(bird->GetNextStateTime(), now - 0.1f);
            EXPECT_LE(bird->GetNextStateTime(), now + WildlifeCreator::FirstArrivalMax);
        }
        // Ends this case's walkthrough, so that the next row starts with no birds left over from
        // this one.
        scene->StopRealtime();
        Frame();
        EXPECT_TRUE(Birds().empty()) << "the walkthrough's end takes them";
    }
}

TEST_F(WildlifeCreatorTest, ASeedGivesTheSameBirdsAndLeavesTheProgramsDrawsAlone) {
    std::vector<std::pair<int32_t, float>> runs[2];
    for (auto& run : runs) {
        StartWithPerches(Row(8));
        // Read after the walkthrough has started, so that only the creator's own work lies between
        // the two readings of the program's seed.
        const uint32_t programSeed = RandomSeed;
        WildlifeCreator creator(*scene, 2024);
        creator.Create(3);
        EXPECT_EQ(RandomSeed, programSeed);
        // The creator's seed must have moved on from 2024, which shows that it did draw, and from
        // its own seed.
        EXPECT_NE(creator.GetSeed(), 2024u);
        Frame();
        for (Bird* bird : Birds()) {
            // Kept as a delay from now, because the absolute times of the two runs differ.
            run.emplace_back(bird->GetSpecies(), bird->GetNextStateTime() - App::Get().GetGameTime());
        }
        scene->StopRealtime();
        Frame();
    }
    // Both sizes are asserted first because the loop indexes the two runs together.
    ASSERT_EQ(runs[0].size(), 8u);
    ASSERT_EQ(runs[1].size(), 8u);
    for (size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_EQ(runs[0][i].first, runs[1][i].first) << i;
        // The second run starts at a later game time, whose sum with the same delay rounds otherwise.
        EXPECT_NEAR(runs[0][i].second, runs[1][i].second, 1e-5f) << i;
    }
    bool mixed = false;
    for (const auto& entry : runs[0]) {
        mixed = mixed || entry.first != runs[0].front().first;
    }
    EXPECT_TRUE(mixed) << "eight birds are not all of one species";
}

TEST_F(WildlifeCreatorTest, BirdsArriveOnTheirPerchesOnTheirOwn) {
    StartWithPerches(Row(4));
    // About 3400 away from the nearest perch, which stands at (200, 0, 600).
    SetEye(Vec3(-2000, 60, -2000));
    WildlifeCreator(*scene, 5).Create(2);
    // Amount 2 asks for four birds and there are four perches, so all four must be perched at the
    // same check, within 60 seconds of frames.
    ASSERT_TRUE(RunUntil(
        [&] {
            int32_t perched = 0;
            for (Bird* bird : Birds()) {
                perched += bird->GetState() == BirdState::Perched ? 1 : 0;
            }
            return perched == 4;
        },
        60.0f));
    int32_t claimed = 0;
    for (const Perch& perch : scene->GetPerchList()->GetPerches()) {
        claimed += perch.occupant != nullptr ? 1 : 0;
    }
    EXPECT_EQ(claimed, 4);
}

} // namespace
