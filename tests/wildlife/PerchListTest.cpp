// Perches: where one may be, which of its directions are free, the crowding rule of claims, and the
// water features that give them.
#include "wildlife/WildlifeFixture.h"

#include "core/App.h"
#include "document/SceneQueries.h"
#include "geometry/Random.h"
#include "objects/water/Fountain.h"
#include "objects/water/Waterfall.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using water::BoxNode;
using water::MarkerNode;
using wildlife::WildlifeTest;

// Checks which points are accepted as perches, which perches are given out, and how they come and
// go with the water features they belong to. Points go in through TryAddPerch, birds take them
// with Claim and give them back with Release. The list exists only while a walkthrough runs, so
// the tests place and settle their features first, then start the walkthrough, and only then look
// at the perches.
class PerchListTest : public WildlifeTest {
protected:
    // A fountain of the boxes (placed about its origin) at the position, built for the walkthrough.
    Fountain* PlaceFountain(const std::string& name, const std::vector<water::NodeSpec>& nodes, const Vec3& at) {
        auto* fountain = Make<Fountain>();
        if (fountain != nullptr) {
            fountain->Create(WriteModel(name, nodes), at, 0.0f);
        }
        return fountain;
    }
    // The builtin takes an unsigned value, hence the cast; a mask of 0xF gives 4.
    static int32_t CountBits(int32_t mask) { return __builtin_popcount(unsigned(mask)); }
};

TEST_F(PerchListTest, ACandidateNeedsTheSurfaceCloseUnderItAndAFreeDirection) {
    // Four walls close round the spot at (300, 0, 300) shut every flight line; one wall beside (900, 0, 300)
    // shuts only some.
    const float h = 400.0f;
    // The inner faces stand 25 units from the spot and the walls overlap at the corners, so no
    // flight line slips out between two of them.
    PlaceFountain("ring",
                  {BoxNode("n", BoundingBox(Vec3(-40, 0, 25), Vec3(40, h, 35))),
                   BoxNode("s", BoundingBox(Vec3(-40, 0, -35), Vec3(40, h, -25))),
                   BoxNode("e", BoundingBox(Vec3(25, 0, -40), Vec3(35, h, 40))),
                   BoxNode("w", BoundingBox(Vec3(-35, 0, -40), Vec3(-25, h, 40)))},
                  Vec3(300, 0, 300));
    // The wall stands from x 925 to 935 and runs 300 units either way along z, so lines toward
    // higher x meet it while those leading away stay open.
    PlaceFountain("wall", {BoxNode("e", BoundingBox(Vec3(25, 0, -300), Vec3(35, h, 300)))}, Vec3(900, 0, 300));
    // The walls have to be in place before perches are tried, since the free directions are found
    // against them.
    Settle();
    PerchList& perches = StartWithPerches({});

    struct Case {
        Vec3 point;
        bool added;
        float height;
        const char* what;
    };
    const Case cases[] = {
        {Vec3(600, 0, 900), true, 0.0f, "on open ground"},
        {Vec3(600, 12, 900), true, 0.0f, "12 above the ground: put on it"},
        {Vec3(600, 13, 900), false, 0.0f, "13 above the ground"},
        {Vec3(600, -13, 900), false, 0.0f, "13 below the ground"},
        {Vec3(300, 0, 300), false, 0.0f, "every direction blocked"},
        {Vec3(900, 0, 300), true, 0.0f, "blocked on one side"},
    };
    for (const Case& c : cases) {
        // The size is noted for each case because a refused point must leave the list as it was.
        const size_t before = perches.GetPerches().size();
        EXPECT_EQ(perches.TryAddPerch(c.point), c.added) << c.what;
        ASSERT_EQ(perches.GetPerches().size(), before + (c.added ? 1 : 0)) << c.what;
        if (c.added) {
            const Perch& perch = perches.GetPerches().back();
            // An accepted point is moved to the surface: the candidate at height 12 is stored at
            // 0.
            EXPECT_FLOAT_EQ(perch.position.y, c.height) << c.what;
            EXPECT_EQ(perch.occupant, nullptr);
        }
    }
    // The first entry is the one on open ground. Each bit stands for one direction, and 0xF means
    // that all four are free.
    EXPECT_EQ(perches.GetPerches()[0].freeDirections, 0xF);
    // The case beside the wall is the last one and is accepted, so its perch is at the end of the
    // list.
    const int32_t beside = perches.GetPerches().back().freeDirections;
    EXPECT_GE(CountBits(beside), 1);
    EXPECT_LE(CountBits(beside), 3) << "the wall shuts the directions toward it";
}

TEST_F(PerchListTest, APerchIsNotGivenOutWithTwoBirdsPerchedWithin48Units) {
    PerchList& perches = StartWithPerches({Vec3(620, 0, 600)});
    Bird* first = MakeBird();
    Bird* second = MakeBird();
    Bird* third = MakeBird();
    ASSERT_TRUE(first != nullptr && second != nullptr && third != nullptr);
    EXPECT_EQ(perches.Claim(first), &perches.GetPerches()[0]);
    // 36 units from the first bird: one perched neighbour is allowed.
    ASSERT_TRUE(perches.TryAddPerch(Vec3(600, 0, 630)));
    // The first perch is taken, so the second is the only one left to give.
    EXPECT_EQ(perches.Claim(second), &perches.GetPerches()[1]);
    // 20 and 30 units from the two: no more.
    ASSERT_TRUE(perches.TryAddPerch(Vec3(600, 0, 600)));
    // These birds have not flown in: holding a perch is enough to count as a neighbour here.
    EXPECT_EQ(perches.Claim(third), nullptr);
    // A refused claim must not leave the bird behind as occupant.
    EXPECT_EQ(perches.GetPerches()[2].occupant, nullptr);

    // With one of them gone, the third bird gets a perch.
    perches.Release(second, const_cast<Perch*>(&perches.GetPerches()[1]));
    perches.Release(nullptr, const_cast<Perch*>(&perches.GetPerches()[0]));
    EXPECT_NE(perches.GetPerches()[0].occupant, nullptr) << "a release without its bird changes nothing";
    const Perch* got = perches.Claim(third);
    ASSERT_NE(got, nullptr);
    // With the second bird gone, both free perches have just one neighbour, 36 or 20 units away,
    // so either may be given; only the one still taken is ruled out.
    EXPECT_NE(got, &perches.GetPerches()[0]);
    EXPECT_EQ(got->occupant, third);
}

TEST_F(PerchListTest, FountainsAndWaterfallsGiveTheirBirdPartsAsPerchesOnlyInTheWalkthrough) {
    PlaceFountain("birdbath",
                  {BoxNode("basin", BoundingBox(Vec3(-30, 0, -30), Vec3(30, 6, 30))),
                   MarkerNode("fx_bird01", Vec3(20, 6, 0), Vec3(0, 1, 0))},
                  Vec3(300, 0, 900));
    auto* waterfall = Make<Waterfall>();
    ASSERT_NE(waterfall, nullptr);
    waterfall->Create(WriteModel("fall", {BoxNode("rock", BoundingBox(Vec3(-10, 0, -40), Vec3(60, 100, 0))),
                                          BoxNode("fx_bird", BoundingBox(Vec3(20, 100, -12), Vec3(24, 101, -8)))}),
                      Vec3(900, 0, 900), 0.0f);
    Settle();
    EXPECT_EQ(scene->GetPerchList(), nullptr);
    // The bird part is still a node of the model before the walkthrough; once it has become a
    // perch, the check further down finds it gone.
    EXPECT_NE(waterfall->GetModel()->FindNode("fx_bird"), nullptr);

    ASSERT_TRUE(StartWalkthrough());
    const PerchList* perches = scene->GetPerchList();
    ASSERT_NE(perches, nullptr);
    ASSERT_EQ(perches->GetPerches().size(), 2u);
    std::vector<Vec3> at;
    for (const Perch& perch : perches->GetPerches()) {
        at.push_back(perch.position);
    }
    // Sorted by x so that the checks do not depend on which feature gives its perch first.
    std::sort(at.begin(), at.end(), [](const Vec3& a, const Vec3& b) { return a.x < b.x; });
    // The marker at (20, 6, 0) on a fountain at (300, 0, 900) comes out at (320, 6, 900).
    EXPECT_NEAR(at[0].x, 320, 0.5);
    EXPECT_NEAR(at[0].y, 6, 0.5);
    EXPECT_NEAR(at[0].z, 900, 0.5);
    // The centre of the part's box is (22, 100.5, -10), which on a waterfall at (900, 0, 900) is
    // (922, 100.5, 890). The wider tolerance in y also allows the top of the rock, at 100.
    EXPECT_NEAR(at[1].x, 922, 0.5);
    EXPECT_NEAR(at[1].y, 100.5, 1.0);
    EXPECT_NEAR(at[1].z, 890, 0.5);
    EXPECT_EQ(waterfall->GetModel()->FindNode("fx_bird"), nullptr);

    scene->StopRealtime();
    EXPECT_EQ(scene->GetPerchList(), nullptr);
}

// A feature changed during the walkthrough (an undo or a redo does it) or taken away takes its perches
// along: a bird sitting on one leaves, and only the rebuilt feature's own perches, on its surface, are
// given out.
TEST_F(PerchListTest, AFeatureRebuiltOrRemovedDuringTheWalkthroughTakesItsPerchesAlong) {
    Fountain* fountain = PlaceFountain("birdbath",
                                       {BoxNode("basin", BoundingBox(Vec3(-30, 0, -30), Vec3(30, 6, 30))),
                                        MarkerNode("fx_bird01", Vec3(20, 6, 0), Vec3(0, 1, 0))},
                                       Vec3(300, 0, 900));
    auto* waterfall = Make<Waterfall>();
    ASSERT_NE(fountain, nullptr);
    ASSERT_NE(waterfall, nullptr);
    waterfall->Create(WriteModel("fall", {BoxNode("rock", BoundingBox(Vec3(-10, 0, -40), Vec3(60, 100, 0))),
                                          BoxNode("fx_bird", BoundingBox(Vec3(20, 100, -12), Vec3(24, 101, -8)))}),
                      Vec3(900, 0, 900), 0.0f);
    Settle();
    ASSERT_TRUE(StartWalkthrough());
    // This reference is good only until StopRealtime, which takes the list away.
    PerchList& perches = *scene->GetPerchList();
    ASSERT_EQ(perches.GetPerches().size(), 2u);
    SetEye(Vec3(0, 60, 0));
    Bird* bird = MakeBird(1);
    ASSERT_NE(bird, nullptr);
    bird->SetPosition(Vec3(5000, 500, 5000));
    bird->SetNextStateTime(App::Get().GetGameTime());
    ASSERT_TRUE(RunUntil([&] { return bird->GetState() == BirdState::Perched; }, 40.0f));
    // Kept as a plain position, because the perch itself does not outlast the move below.
    const Vec3 sat = bird->GetPositionNow();

    // Both features move 200 to the side.
    for (Accessory* feature : {static_cast<Accessory*>(fountain), static_cast<Accessory*>(waterfall)}) {
        feature->BeginEdit(EditKind::Property);
        feature->Move(feature->GetTransform(), feature->GetPos(), Vec3(0, 0, 200));
        feature->EndEdit();
    }
    // Gives the features time to be rebuilt and the bird time to find its perch gone.
    Frame();
    Frame();
    EXPECT_NE(bird->GetState(), BirdState::Perched) << "the bird stays where the feature was";
    std::vector<std::pair<const Perch*, Bird*>> given;
    // There are three claimants for two perches: if an old perch were still given out, the third
    // claim would succeed as well.
    for (int i = 0; i < 3; ++i) {
        Bird* claimant = MakeBird(1);
        ASSERT_NE(claimant, nullptr);
        if (const Perch* perch = perches.Claim(claimant)) {
            given.emplace_back(perch, claimant);
        }
    }
    ASSERT_EQ(given.size(), 2u) << "one perch for each feature, where it now is";
    for (const auto& [perch, claimant] : given) {
        EXPECT_GT(perch->position.Distance(sat), 150.0f);
        // The perches lay at about z 900 and 890, so after the move by 200 they are near 1100 and
        // 1090, both within the 20 allowed.
        EXPECT_NEAR(perch->position.z, 1100, 20);
        // Looks up the surface at the perch again, so a perch left floating or buried by the move
        // would show.
        EXPECT_NEAR(SurfaceHeightAt(perch->position, nullptr, nullptr, nullptr, nullptr, SurfaceMode::Everything,
                                    nullptr, 0, 0),
                    perch->position.y, 0.01f);
        // Given back so that the refused claim at the end is due to the missing features and not
        // to perches still taken.
        perches.Release(claimant, const_cast<Perch*>(perch));
    }

    // Taken away, they leave no perch behind.
    scene->DeleteObject(fountain, true);
    scene->DeleteObject(waterfall, true);
    Frame();
    // Only the bird of the pair is used: the perch pointer beside it belonged to a feature that
    // has been deleted.
    EXPECT_EQ(perches.Claim(given.front().second), nullptr);
    scene->StopRealtime();
}

} // namespace
