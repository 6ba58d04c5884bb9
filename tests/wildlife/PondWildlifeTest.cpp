// The butterflies and fish as the walkthrough makes them, from the build's own content: how many a
// wildlife amount asks for, a stocked pond's fish (where, how long, the same for the same seed), the
// clips fitting every model without tearing it, and the butterflies' flight within their area.
#include "water/WaterFixture.h"

#include "document/ClassIds.h"
#include "geometry/Polyline.h"
#include "geometry/Random.h"
#include "objects/ambient/Butterfly.h"
#include "objects/ambient/Fish.h"
#include "objects/ambient/FishFood.h"
#include "objects/ambient/PondLife.h"
#include "objects/ambient/PondWildlife.h"
#include "objects/ambient/WildlifeCreator.h"
#include "objects/landscape/Plant.h"
#include "objects/water/Pond.h"
#include "render/Animation.h"
#include "render/Mesh.h"
#include "render/ModelLibrary.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

using water::WaterTest;

// The rows fix the edges as well as the middle of the table. Amount -1 must give nothing, like 0,
// and 7 must give the 10 butterflies of amount 3. The last two rows sit either side of a step: at
// amount 1, 59.9 square feet holds one fish and exactly 60 holds two.
TEST(PondWildlifeTable, AnAmountGivesButterfliesAndFishByPondArea) {
    struct Case {
        int32_t amount;
        float squareFeet;
        int32_t fish;
        int32_t butterflies;
    };
    const Case cases[] = {
        {0, 400, 0, 0},  {1, 10, 1, 3},  {1, 100, 3, 3},   {1, 400, 4, 3},   {2, 10, 2, 6},
        {2, 100, 5, 6},  {2, 400, 8, 6}, {3, 10, 3, 10},   {3, 100, 8, 10},  {3, 400, 12, 10},
        {-1, 400, 0, 0}, {7, 36, 3, 10}, {1, 59.9f, 1, 3}, {1, 60.0f, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "amount " << c.amount << ", " << c.squareFeet << " sq ft");
        // FishCount takes the area first and the amount second, the reverse of the table's
        // columns. Both are plain numbers, so a swapped call could pass unnoticed by the compiler.
        EXPECT_EQ(PondWildlife::FishCount(c.squareFeet, c.amount), c.fish);
        EXPECT_EQ(WildlifeCreator::AmountsFor(c.amount).butterflies, c.butterflies);
    }
}

class PondWildlifeTest : public WaterTest {
protected:
    void SetUp() override {
        // Set ahead of the base SetUp so that the flag is already in place when that runs.
        builtData = true;
        WaterTest::SetUp();
    }
    // A square pond 120 across (100 square feet) round the middle, dug into the ground.
    Pond* DigPond(const Vec3& middle) {
        // Twelve units make a foot, so a side of 120 is 10 feet and the pond 10 x 10 = 100 square
        // feet. By the table above it holds 3, 5 or 8 fish for amounts 1, 2 and 3.
        Pond* pond = MakePond({middle + Vec3(-60, 0, -60), middle + Vec3(60, 0, -60), middle + Vec3(60, 0, 60),
                               middle + Vec3(-60, 0, 60)},
                              30.0f);
        // The ground under the pond has to be brought up to date before a test asks for its
        // height, or fish would be measured against the bottom as it was before the digging.
        terrain->InvalidateBox(pond->GetBounds());
        Settle();
        return pond;
    }
    // The pond must already have its PondLife, which is used here without a check. A handle that
    // no longer resolves stays in the result as a null, so the size matches the fish list and
    // callers can detect a fish that has gone.
    std::vector<Fish*> FishOf(Pond& pond) {
        std::vector<Fish*> out;
        for (Handle handle : pond.GetPondLife()->GetFishList()) {
            out.push_back(static_cast<Fish*>(ResolveObjectHandle(handle)));
        }
        return out;
    }
};

TEST_F(PondWildlifeTest, AStockedPondHoldsItsShareOfFishUnderTheWaterTheSameForTheSameSeed) {
    Pond* pond = DigPond(Vec3(1400, 0, 1400));
    ASSERT_TRUE(StartWalkthrough());
    // The seed is set right before the stocking, so that nothing drawn while digging or starting
    // the walkthrough can change which fish are made.
    RandomSeed = 77;
    ASSERT_EQ(PondWildlife::StockPond(*pond, 2), 5);
    const std::vector<Fish*> first = FishOf(*pond);
    ASSERT_EQ(first.size(), 5u);
    for (Fish* fish : first) {
        ASSERT_NE(fish, nullptr);
        // The back is reckoned as 0.19 of the length above this position. An 18 long fish reaches
        // 3.42 higher, so it must lie more than 7.32 below the surface to pass; an 8 long one
        // needs just 5.42.
        const Vec3 at = fish->GetPositionValue();
        EXPECT_TRUE(pond->GetCurve().Contains(Vec2(at.x, at.z)));
        // Its back well under the surface in this deep pond, so that it does not seem to lie on the water.
        EXPECT_LT(at.y + fish->GetLength() * 0.19f, pond->GetWaterLevel() - 3.9f) << "under the surface";
        EXPECT_GT(at.y, terrain->GetHeightAt(at, nullptr, nullptr)) << "above the bottom";
        EXPECT_GE(fish->GetLength(), 8.0f);
        EXPECT_LE(fish->GetLength(), 18.0f);
        // The model, 12 long, is scaled to the fish's length.
        const Matrix placed = fish->GetTransform();
        // The third row of the matrix is the model's long axis in the world, and its length is the
        // scale. A fish 18 long gives 1.5, and 1.5 x 12 is 18 again.
        EXPECT_NEAR(Vec3(placed._31, placed._32, placed._33).Length() * 12.0f, fish->GetLength(), 1e-3f);
    }
    // The first feeding is due about 3 to 6 seconds after stocking; a tenth of a second is allowed
    // at either end.
    EXPECT_GT(pond->GetPondLife()->GetNextFeedTime(), App::Get().GetGameTime() + 2.9f);
    EXPECT_LT(pond->GetPondLife()->GetNextFeedTime(), App::Get().GetGameTime() + 6.1f);

    // The same seed makes the same fish again.
    pond->GetPondLife()->Clear();
    // The first stocking has moved the seed on, so it must be put back before the second.
    RandomSeed = 77;
    ASSERT_EQ(PondWildlife::StockPond(*pond, 2), 5);
    const std::vector<Fish*> second = FishOf(*pond);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i]->GetPositionValue(), first[i]->GetPositionValue());
        EXPECT_EQ(second[i]->GetLength(), first[i]->GetLength());
        EXPECT_EQ(second[i]->GetModel()->GetSource(), first[i]->GetModel()->GetSource());
    }
}

TEST_F(PondWildlifeTest, TheCreatorMakesButterfliesOverThePlantsAndFishInThePondsOnItsOwnDraws) {
    Pond* pond = DigPond(Vec3(1400, 0, 1400));
    for (const Vec3& at : {Vec3(1000, 0, 1300), Vec3(1100, 0, 1500)}) {
        auto* plant = Make<Plant>();
        plant->Create("data\\plant\\daylily.qvm", at, 0.0f);
    }
    Settle();
    ASSERT_TRUE(StartWalkthrough());
    BoundingBox beds = PondWildlife::PlantsBox();
    ASSERT_TRUE(beds.IsValid());
    // A known value just before the creator runs shows up even a single draw taken from the shared
    // seed.
    RandomSeed = 1234;
    WildlifeCreator creator(*scene, 5);
    creator.Create(3);
    EXPECT_EQ(RandomSeed, 1234u) << "the program's draws are left alone";
    Frame();
    int32_t butterflies = 0;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (object->IsKindOf(ClassIds::Butterfly)) {
            ++butterflies;
            const Vec3 at = static_cast<Butterfly*>(object)->GetPositionValue();
            // Butterflies may be up to 48 outside the plants' box in x and z. Were the box to run
            // from 1000 to 1100, 952 to 1148 would pass. Height is not checked here.
            EXPECT_TRUE(at.x >= beds.min.x - 48 && at.x <= beds.max.x + 48 && at.z >= beds.min.z - 48 &&
                        at.z <= beds.max.z + 48);
        }
    }
    EXPECT_EQ(butterflies, 10);
    ASSERT_NE(pond->GetPondLife(), nullptr);
    EXPECT_EQ(int32_t(pond->GetPondLife()->GetFishList().size()), PondWildlife::FishCount(100.0f, 3));
    scene->StopRealtime();
    Frame();
    for (Object* object : scene->GetObjectList().GetObjects()) {
        EXPECT_FALSE(object->IsKindOf(ClassIds::Actor)) << "the walkthrough's end takes them all";
    }
    // The PondLife ends with the walkthrough, so a pointer to it must not be kept past
    // StopRealtime and the frame after it.
    EXPECT_EQ(pond->GetPondLife(), nullptr);
}

TEST_F(PondWildlifeTest, TheFishAreFedAFewSecondsInAndTheFoodLandsOnTheirPond) {
    Pond* pond = DigPond(Vec3(1400, 0, 1400));
    Pond* empty = DigPond(Vec3(1000, 0, 1000));
    ASSERT_TRUE(StartWalkthrough());
    ASSERT_GT(PondWildlife::StockPond(*pond, 1), 0);
    EXPECT_EQ(empty->GetPondLife(), nullptr) << "a pond without fish gets no food";
    PondLife& life = *pond->GetPondLife();
    // Copied before the loop, because the throw replaces the pond's feed time with that of the
    // next one.
    const float feed = life.GetNextFeedTime();
    // The pond's frames, as its ground pass gives them, until a little after the throw.
    int32_t frames = 0;
    // The extra 1.5 seconds let the pellets fall to the water. The cap of 400 frames is 20
    // seconds, well past the latest expected end of about 7.6, and merely keeps the loop from
    // running for ever.
    while (App::Get().GetGameTime() < feed + 1.5f && frames < 400) {
        Frame(0.05f);
        life.Update();
        ++frames;
    }
    EXPECT_GT(life.GetNextFeedTime(), feed + 24.0f) << "the next throw comes later";
    EXPECT_GE(life.GetFoodList().size(), 1u) << "pellets landed on the pond";
    for (Handle handle : life.GetFoodList()) {
        // A pellet eaten since the throw can leave a dead handle in the list, so nulls are passed
        // over rather than failed.
        if (auto* pellet = static_cast<FishFood*>(ResolveObjectHandle(handle))) {
            EXPECT_FALSE(pellet->IsFalling());
            EXPECT_NEAR(pellet->GetPositionValue().y, pond->GetWaterLevel() + 0.25f, 1.01f);
        }
    }
}

// The longest edge of every triangle of the model's skinned meshes, as the last draw left them.
std::vector<float> SkinnedEdges(Model& model) {
    std::vector<Mesh*> meshes;
    model.CollectMeshes(meshes);
    std::vector<float> edges;
    for (Mesh* mesh : meshes) {
        // A model without skinned meshes therefore gives an empty list, which the clip test uses
        // to tell the two kinds apart.
        if (!mesh->IsSkinned()) {
            continue;
        }
        const std::vector<MeshVertex> v = mesh->GetVertices();
        const std::vector<uint16_t> index = mesh->GetIndices();
        auto at = [&](size_t i) { return Vec3(v[index[i]].x, v[index[i]].y, v[index[i]].z); };
        // Each three indices make a triangle. Testing i + 2 keeps an empty or incomplete list in
        // range: with 7 indices, triangles start at 0 and 3, and 6 is refused. The order is the
        // same at each call, so entry e can be compared between poses.
        for (size_t i = 0; i + 2 < index.size(); i += 3) {
            edges.push_back(
                std::max({at(i).Distance(at(i + 1)), at(i + 1).Distance(at(i + 2)), at(i + 2).Distance(at(i))}));
        }
    }
    return edges;
}

TEST_F(PondWildlifeTest, EveryClipFitsEveryModelAndBendsItWithoutTearing) {
    struct Kind {
        const char* folder;
        std::vector<std::string> models;
        std::vector<std::string> clips;
        bool skinned;
    };
    std::vector<Kind> kinds = {
        {PondWildlife::FishFolder,
         {},
         {"fish_idle.qva", "fish_swim_slow.qva", "fish_swim_fast.qva", "fish_eat.qva"},
         true},
        {PondWildlife::ButterflyFolder, {}, {"butterfly_flying.qva", "butterfly_idle.qva"}, false}};
    // Models come from the program's own tables, so a new variety or species is tested without a
    // change here. The clips are listed by hand above, and a new one must be added there.
    for (const char* name : PondWildlife::FishVarieties) {
        kinds[0].models.push_back(name);
    }
    for (const char* name : PondWildlife::ButterflySpecies) {
        kinds[1].models.push_back(name);
    }
    auto context = MakeContext(Vec3(0, 40, -60), Vec3(0, 0, 0));
    for (const Kind& kind : kinds) {
        for (const std::string& name : kind.models) {
            Model* model = GetModelInstance(std::string(kind.folder) + name + ".qvm", "");
            ASSERT_NE(model, nullptr);
            ASSERT_TRUE(model->GetFlags() & ModelFlags::FromOwnFile) << name;
            // The rest bounds and edges must be measured before the first clip. The loops below
            // write poses into the nodes and do not put them back, so a later measure would
            // compare one pose with another.
            const BoundingBox rest = model->GetBounds();
            const float reach = std::max({rest.GetSize().x, rest.GetSize().y, rest.GetSize().z});
            const std::vector<float> restEdges = SkinnedEdges(*model);
            EXPECT_EQ(restEdges.empty(), !kind.skinned) << name;
            for (const std::string& clipName : kind.clips) {
                SCOPED_TRACE(name + " playing " + clipName);
                Animation* clip = GetAnimation(std::string(kind.folder) + clipName);
                ASSERT_NE(clip, nullptr);
                ASSERT_TRUE(clip->IsFromOwnFile());
                AnimationTrack track(model, clip, true);
                ASSERT_TRUE(track.Bind(model)) << "every channel names a node of the model";
                // Binding has to cover every channel; one left out would never move its node, and
                // the pose checks below could pass without it.
                ASSERT_EQ(track.GetBindings().size(), clip->GetChannels().size());
                // Four times through the clip.
                for (int k = 0; k < 4; ++k) {
                    for (size_t i = 0; i < track.GetBindings().size(); ++i) {
                        // The times are 0, 1/4, 1/2 and 3/4 of the clip: for one of 2 seconds, 0,
                        // 0.5, 1 and 1.5. The very end is not sampled.
                        track.EvaluateChannel(i, clip->GetLength() * float(k) / 4.0f);
                        const ChannelBinding& b = track.GetBindings()[i];
                        Matrix pose = b.rotation.ToMatrix();
                        pose.SetTranslation(b.position);
                        b.node->SetMatrix(pose);
                    }
                    // The matrices were written straight into the nodes, so the model has to be
                    // told that its bounds are out of date. Otherwise the rest bounds could come
                    // back and the checks below would prove nothing.
                    model->SetBoundsStale();
                    const BoundingBox posed = model->GetBounds();
                    EXPECT_LT(posed.min.Distance(rest.min), reach * 0.75f) << "at quarter " << k;
                    EXPECT_LT(posed.max.Distance(rest.max), reach * 0.75f) << "at quarter " << k;
                    // Skinned, no triangle stretches: the skin bends with the bones and does not tear.
                    if (!kind.skinned) {
                        continue;
                    }
                    // The skin's vertices follow the bones when the model is drawn, so the edges
                    // must be read after this.
                    model->Draw(*context);
                    context->FlushTransparent();
                    const std::vector<float> edges = SkinnedEdges(*model);
                    ASSERT_EQ(edges.size(), restEdges.size());
                    for (size_t e = 0; e < edges.size(); ++e) {
                        // The fixed 0.05 gives tiny triangles some room: an edge of 0.2 may reach
                        // 0.35, and one of 2 may reach 3.05.
                        ASSERT_LT(edges[e], restEdges[e] * 1.5f + 0.05f) << "triangle " << e << " at quarter " << k;
                    }
                }
            }
        }
    }
}

// Half a minute of the water test garden's walkthrough: its fish stay in their pond, under the water, and
// eat the food thrown to them.
TEST_F(PondWildlifeTest, InTheWaterGardenTheFishStayInTheirPondAndEatWhatIsThrown) {
    ASSERT_TRUE(scene->Open(FixturePath("../water/fixtures/water-garden.qmd"))) << Log();
    Settle();
    ASSERT_TRUE(StartWalkthrough(3));
    WildlifeCreator(*scene, 3).Create(2);
    Frame();
    std::vector<Pond*> ponds;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (object->IsKindOf(ClassIds::Pond)) {
            ponds.push_back(static_cast<Pond*>(object));
        }
    }
    ASSERT_FALSE(ponds.empty());
    size_t stocked = 0;
    for (Pond* pond : ponds) {
        stocked += pond->GetPondLife() != nullptr ? pond->GetPondLife()->GetFishList().size() : 0;
    }
    ASSERT_GT(stocked, 0u);
    // The lowest appetite is followed through every frame because it grows back. A meal takes 0.1,
    // from 1.0 to 0.9, and about 0.01 returns each second, so five seconds later the fish would be
    // at 0.95 and a look at the end could miss it.
    float hungriest = 1.0f;
    for (int frame = 0; frame < 750; ++frame) {
        Frame(0.04f);
        for (Pond* pond : ponds) {
            if (PondLife* life = pond->GetPondLife()) {
                life->Update();
                for (Fish* fish : FishOf(*pond)) {
                    // A fish that strays outside the outline is removed, and would show up here as
                    // a null.
                    ASSERT_NE(fish, nullptr) << "at frame " << frame;
                    hungriest = std::min(hungriest, fish->GetAppetite());
                }
            }
        }
    }
    size_t left = 0;
    for (Pond* pond : ponds) {
        if (pond->GetPondLife() == nullptr) {
            continue;
        }
        for (Fish* fish : FishOf(*pond)) {
            ++left;
            const Vec3 at = fish->GetPositionValue();
            EXPECT_TRUE(pond->GetCurve().Contains(Vec2(at.x, at.z)));
            EXPECT_LT(at.y, pond->GetWaterLevel());
        }
    }
    EXPECT_EQ(left, stocked);
    EXPECT_LT(hungriest, 0.95f) << "a fish ate";
}

class ButterflyTest : public WaterTest {
protected:
    Butterfly* MakeButterfly(const Vec3& at, const BoundingBox& area, float vertical) {
        auto* butterfly = Make<Butterfly>();
        butterfly->SetArea(area);
        butterfly->SetPosition(at);
        butterfly->SetHeading(0.3f);
        butterfly->SetSpeeds(24.0f, vertical);
        return butterfly;
    }
};

TEST_F(ButterflyTest, InAnEmptyAreaItOnlyTurns) {
    BoundingBox nowhere;
    // The box is left reset, with no point in it, so there is nowhere for the butterfly to fly to.
    nowhere.Reset();
    Butterfly* butterfly = MakeButterfly(Vec3(1400, 30, 1400), nowhere, 0.0f);
    std::vector<float> headings;
    for (int i = 0; i < 10; ++i) {
        Frame(0.05f);
        butterfly->FlightStep();
        EXPECT_EQ(butterfly->GetPositionValue(), Vec3(1400, 30, 1400));
        headings.push_back(butterfly->GetHeading());
    }
    EXPECT_NE(headings.front(), headings.back());
}

TEST_F(ButterflyTest, ItKeepsWithinItsAreaAndBetween6And72AboveTheGround) {
    // The bottom of the area is far below the ground, so the lower limit tested is the height
    // above the ground. The top, at 60, lies under 72, so here it is the area that stops the
    // climb.
    const BoundingBox area(Vec3(1200, -100, 1200), Vec3(1600, 60, 1600));
    struct Case {
        Vec3 start;
        float vertical;
    };
    // The second starts at the top of its area, climbing: it must turn down rather than hang there.
    for (const Case c : {Case{Vec3(1400, 30, 1400), 0.0f}, Case{Vec3(1400, 59.5f, 1400), 24.0f}}) {
        SCOPED_TRACE(c.start.y);
        Butterfly* butterfly = MakeButterfly(c.start, area, c.vertical);
        float lowest = 1e9f;
        float highest = -1e9f;
        Vec3 last = c.start;
        float travelled = 0.0f;
        // This is 30 seconds of flight. At a speed of 24 that allows some 720 of travel, so the
        // 200 asked for below leaves plenty of room for turning.
        for (int i = 0; i < 600; ++i) {
            Frame(0.05f);
            butterfly->Update();
            const Vec3 at = butterfly->GetPositionValue();
            ASSERT_TRUE(at.x >= area.min.x && at.x <= area.max.x && at.z >= area.min.z && at.z <= area.max.z);
            ASSERT_LE(at.y, area.max.y);
            lowest = std::min(lowest, at.y);
            highest = std::max(highest, at.y);
            travelled += at.Distance(last);
            last = at;
        }
        // The ground is flat at 0. The climb starts the step after it finds itself too low, and each step
        // of 24 x 0.05 goes by the speed it had: two steps may take it below the limit.
        EXPECT_GT(lowest, Butterfly::MinHeight - 2.5f);
        EXPECT_LT(highest, area.max.y + 1e-3f);
        EXPECT_GT(travelled, 200.0f) << "it flew rather than hung";
        // The comparison is exact: the delay must have run out and stopped at zero, not gone below
        // it.
        EXPECT_EQ(butterfly->GetStartDelay(), 0.0f);
        scene->DeleteObject(butterfly, true);
    }
}

} // namespace
