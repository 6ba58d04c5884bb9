// The model-based water features: a waterfall's markers (sheets, pools, previews) in the editor and in
// the walkthrough, a fountain's markers, keys and water sound, and a jumping jet's arc, timer, water
// travel, splash sound, keys and picks; the picks of the program's own bell fountain.
#include "WaterFixture.h"

#include "document/RayQuery.h"
#include "objects/ambient/SoundEffect.h"
#include "objects/water/Fountain.h"
#include "objects/water/JumpingJet.h"
#include "objects/water/Pond.h"
#include "objects/water/Waterfall.h"
#include "render/Mesh.h"
#include "render/TextureLibrary.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace water {
namespace {

BoundingBox Cube(const Vec3& centre, float half) {
    return {centre - Vec3(half, half, half), centre + Vec3(half, half, half)};
}

class WaterFeaturesTest : public WaterTest {
protected:
    // A rock face falling 100 units, with a sheet's four corners, a pool at its foot, preview parts and
    // whatever markers the test adds.
    std::string WriteWaterfall(const std::vector<NodeSpec>& more) {
        std::vector<NodeSpec> nodes = {
            BoxNode("rockface", BoundingBox(Vec3(-10, 0, -40), Vec3(60, 100, 0))),
            BoxNode("preview_water", BoundingBox(Vec3(0, 0, 0), Vec3(40, 100, 2))),
            BoxNode("fx_wfall0_0", Cube(Vec3(0, 100, 1), 0.5f)),
            BoxNode("fx_wfall0_1", Cube(Vec3(40, 100, 1), 0.5f)),
            BoxNode("fx_wfall0_2", Cube(Vec3(40, 2, 30), 0.5f)),
            BoxNode("fx_wfall0_3", Cube(Vec3(0, 2, 30), 0.5f)),
            FloorNode("fx_pool", BoundingBox(Vec3(-30, 2, 10), Vec3(70, 2, 40))),
        };
        nodes.insert(nodes.end(), more.begin(), more.end());
        return WriteModel("waterfall", nodes);
    }
    static bool HasNode(Model* model, const std::string& name) { return model->FindNode(name) != nullptr; }
    bool Started(const std::string& name) const {
        return std::find(services.started.begin(), services.started.end(), name) != services.started.end();
    }
};

TEST_F(WaterFeaturesTest, AWaterfallShowsItsModelInTheEditorAndItsWaterInTheWalkthrough) {
    DefineParticles("waterfall_spray_sm");
    const std::string path = WriteWaterfall({
        // Sheet 1 lacks a corner; numbers outside 0..63 and corners outside 0..3 build nothing.
        BoxNode("fx_wfall1_0", Cube(Vec3(0, 50, 1), 0.5f)),
        BoxNode("fx_wfall1_1", Cube(Vec3(10, 50, 1), 0.5f)),
        BoxNode("fx_wfall1_2", Cube(Vec3(10, 2, 10), 0.5f)),
        BoxNode("fx_wfall-1_0", Cube(Vec3(5, 5, 5), 0.5f)),
        BoxNode("fx_wfall99999999_0", Cube(Vec3(5, 5, 5), 0.5f)),
        BoxNode("fx_wfall0_7", Cube(Vec3(5, 5, 5), 0.5f)),
        BoxNode("fx_wfall0", Cube(Vec3(5, 5, 5), 0.5f)),
    });
    auto* waterfall = Make<Waterfall>();
    ASSERT_NE(waterfall, nullptr);
    waterfall->Create(path, Vec3(1300, 0, 1300), 0.0f);
    Settle();
    EXPECT_TRUE(HasNode(waterfall->GetModel(), "preview_water"));
    EXPECT_TRUE(HasNode(waterfall->GetModel(), "fx_wfall0_0"));
    EXPECT_FALSE(HasNode(waterfall->GetModel(), "waterfall0"));
    EXPECT_TRUE(waterfall->GetPools().empty());

    const int32_t ignoredBefore = CountLogLines("Ignoring incomplete waterfall");
    ASSERT_TRUE(StartWalkthrough());
    Model* model = waterfall->GetModel();
    EXPECT_FALSE(HasNode(model, "preview_water"));
    EXPECT_FALSE(HasNode(model, "fx_wfall0_0"));
    EXPECT_FALSE(HasNode(model, "fx_pool"));
    ModelNode* sheet = model->FindNode("waterfall0");
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(HasNode(model, "waterfall1"));
    EXPECT_NE(sheet->GetFlags() & ModelNodeFlags::Dynamic, 0u);
    EXPECT_NE(sheet->GetFlags() & ModelNodeFlags::NotPickable, 0u);
    ASSERT_EQ(sheet->GetMeshes().size(), 1u);
    // 40 wide: 10 columns raised to 32; about 100 tall: 25 rows raised to 64.
    EXPECT_EQ(sheet->GetMeshes().front()->GetVertexCount(), 32 * 64);
    EXPECT_EQ(waterfall->GetSheetAnimators().size(), 1u);
    ASSERT_EQ(waterfall->GetPools().size(), 1u);
    // A pool of 100 x 30 units: 50 x 15 vertices, raised to 50 x 32.
    const WaterfallPool& pool = *waterfall->GetPools().front();
    EXPECT_EQ(pool.GetColumns(), 50);
    EXPECT_EQ(pool.GetRows(), 32);
    EXPECT_TRUE(Started(Waterfall::Sound));
    EXPECT_TRUE(services.waitCursors.size() >= 2 && !services.waitCursors.back());

    // The pool is water from above and from below, but not off its mesh.
    const Vec3 centre = pool.bounds.GetCenter();
    RayQuery down(centre + Vec3(0, 50, 0), centre - Vec3(0, 50, 0), RayQueryFlags::Water | RayQueryFlags::Objects);
    waterfall->RayPick(down);
    ASSERT_TRUE(down.HasHit());
    EXPECT_EQ(down.subIndex, 1);
    RayQuery up(centre - Vec3(0, 50, 0), centre + Vec3(0, 50, 0), RayQueryFlags::Water | RayQueryFlags::Objects);
    waterfall->RayPick(up);
    EXPECT_TRUE(up.HasHit());
    EXPECT_NE(waterfall->SpawnRipple(centre, 0.5f, 2.0f, nullptr), nullptr);
    EXPECT_EQ(waterfall->SpawnRipple(centre + Vec3(500, 0, 0), 0.5f, 2.0f, nullptr), nullptr);

    // Leaving the walkthrough restores the plain model at the next update.
    scene->StopRealtime();
    // Sheet 1 and the two markers numbered out of range; the walk's log lines are on disk once it ended.
    EXPECT_EQ(CountLogLines("Ignoring incomplete waterfall") - ignoredBefore, 3);
    Frame();
    EXPECT_TRUE(HasNode(waterfall->GetModel(), "preview_water"));
    EXPECT_TRUE(waterfall->GetPools().empty());
}

TEST_F(WaterFeaturesTest, AFountainBuildsItsSpraysAndInTheWalkthroughItsEffects) {
    DefineParticles("mist");
    DefineParticles("fountain_spray_sm");
    const std::string path =
        WriteModel("fountain", {
                                   BoxNode("basin", BoundingBox(Vec3(-30, 0, -30), Vec3(30, 6, 30))),
                                   BoxNode("Nozzle", BoundingBox(Vec3(-2, 6, -2), Vec3(2, 20, 2))),
                                   BoxNode("preview_spray", Cube(Vec3(0, 25, 0), 5)),
                                   MarkerNode("fx_bell", Vec3(0, 20, 0), Vec3(0, 1, 0)),
                                   MarkerNode("fx_mist", Vec3(0, 21, 0), Vec3(0, 1, 0)),
                               });
    auto* fountain = Make<Fountain>();
    ASSERT_NE(fountain, nullptr);
    fountain->Create(path, Vec3(1300, 0, 1300), 0.0f);
    Settle();
    Model* model = fountain->GetModel();
    EXPECT_FALSE(HasNode(model, "preview_spray"));
    EXPECT_FALSE(HasNode(model, "fx_bell"));
    EXPECT_FALSE(HasNode(model, "fx_mist")) << "other markers go in the editor too";
    ModelNode* spray = model->FindNode("WaterMesh");
    ASSERT_NE(spray, nullptr);
    EXPECT_EQ(spray->GetMeshes().front()->material.shader, ShaderRow::Fountain);
    EXPECT_EQ(spray->GetMeshes().front()->material.owner, fountain->GetHandle());
    EXPECT_NE(model->FindNode("Nozzle")->GetFlags() & ModelNodeFlags::NotPickable, 0u);
    EXPECT_FALSE(Started("mist"));
    EXPECT_TRUE(fountain->GetSprayAnimators().empty());
    EXPECT_TRUE(fountain->RestsOnWater());

    ASSERT_TRUE(StartWalkthrough());
    EXPECT_TRUE(Started("mist"));
    EXPECT_TRUE(Started(Fountain::Sound));
    EXPECT_EQ(fountain->GetSprayAnimators().size(), 1u);
    // Drawing binds the break-up textures and the water's opacity before the spray.
    fountain->PrepareMaterial(nullptr, nullptr);
    EXPECT_FLOAT_EQ(device->waterAlpha, 0.9f);
    EXPECT_EQ(device->boundTextures[2], GetTexture(Fountain::MaskTexture, false));
    // Beginning an edit stops its effects and drops its animators.
    fountain->BeginEdit(EditKind::Property);
    EXPECT_EQ(scene->GetEffectCount(), 0);
    EXPECT_TRUE(fountain->GetSprayAnimators().empty());
    fountain->EndEdit();
    EXPECT_TRUE(fountain->NeedsBuild());
}

TEST_F(WaterFeaturesTest, ACascadeComesOnlyInTheWalkthroughUnlessTheModelAlsoSprays) {
    const std::string cascade =
        WriteModel("cascade", {
                                  BoxNode("tiers", BoundingBox(Vec3(-30, 0, -30), Vec3(30, 10, 30))),
                                  MarkerNode("fx_waterfall", Vec3(0, 30, 0), Vec3(0, 1, 0)),
                              });
    auto* fountain = Make<Fountain>();
    fountain->Create(cascade, Vec3(1300, 0, 1300), 0.0f);
    Settle();
    EXPECT_EQ(fountain->GetModel()->FindNode("WaterMesh"), nullptr);
    EXPECT_NE(fountain->GetModel()->FindNode("fx_waterfall"), nullptr) << "the marker stays";
    ASSERT_TRUE(StartWalkthrough());
    EXPECT_NE(fountain->GetModel()->FindNode("WaterMesh"), nullptr);
}

TEST_F(WaterFeaturesTest, FountainKeysAndWaves) {
    const std::string high = WriteModel("high", {BoxNode("bowl", BoundingBox(Vec3(-10, 20, -10), Vec3(10, 40, 10)))});
    auto* fountain = Make<Fountain>();
    fountain->Create(high, Vec3(1300, 0, 1300), 0.0f);
    EXPECT_FALSE(fountain->RestsOnWater()) << "its lowest point lies at 20";
    std::string block = SaveBlock(*fountain);
    EXPECT_NE(block.find("FlowRate=20.000000"), std::string::npos);
    EXPECT_NE(block.find("SoundVolume=100"), std::string::npos);
    // A document without the fountain's keys reads them as 0.
    for (const char* key : {"FlowRate=", "Transparency=", "SpraySize=", "SprayDensity=", "SoundVolume="}) {
        const size_t at = block.find(key);
        ASSERT_NE(at, std::string::npos);
        block.erase(at, block.find('\n', at) + 1 - at);
    }
    auto* bare = LoadBlock<Fountain>(block);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetFlowRate(), 0.0f);
    EXPECT_EQ(bare->GetTransparency(), 0.0f);
    EXPECT_EQ(bare->GetSpraySize(), 0.0f);
    EXPECT_EQ(bare->GetSoundVolume(), 0);

    struct Case {
        float rate;
        float blend;
    };
    const Case cases[] = {{0, 0}, {10, 0}, {55, 0.5f}, {100, 1}, {150, 1}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Fountain::WaveBlend(c.rate), c.blend, 1e-5f) << c.rate;
    }
    EXPECT_FLOAT_EQ(Fountain::WavesOf(SprayKind::Cascade).highB.amplitude, 2.25f);
    EXPECT_FLOAT_EQ(Fountain::WavesOf(SprayKind::Trumpet).lowA.speed, 0.1f);
}

// The program's bell nozzle in a pond: the editing tools' clicks on what it draws (its head, its flange and the
// bell of water round it) select the fountain, while the water's own probes still pass through the nozzle and
// its water to the pond.
TEST_F(WaterFeaturesTest, AFountainIsPickedWhereverItIsDrawnAndTheProbesPassThroughIt) {
    std::filesystem::create_directories(dataFolder + "/fountain");
    std::filesystem::copy_file(BuiltDataPath("fountain/bell.qvm"), dataFolder + "/fountain/bell.qvm");
    Pond* pond = MakePond({Vec3(1200, 0, 1200), Vec3(1400, 0, 1200), Vec3(1400, 0, 1400), Vec3(1200, 0, 1400)});
    auto* fountain = Make<Fountain>();
    fountain->Create("data\\fountain\\bell.qvm", Vec3(1300, 0, 1300), 0.0f);
    Settle();
    ASSERT_NE(fountain->GetModel()->FindNode("WaterMesh"), nullptr);

    Object* const water = pond;
    Object* const nozzle = fountain;
    const auto nearest = [&](float x, int32_t caller) -> Object* {
        RayQuery query(Vec3(x, 400, 1300), Vec3(x, -400, 1300),
                       RayQueryFlags::Objects | RayQueryFlags::Terrain | RayQueryFlags::Water, nullptr, nullptr,
                       nullptr, caller);
        scene->RayPick(query);
        return query.hitObject;
    };
    // The head, the flange under the bell and the bell's rim, 1, 10 and 17 inches out.
    for (float out : {1.0f, 10.0f, 17.0f}) {
        EXPECT_EQ(nearest(1300 + out, RayCaller::Selection), nozzle) << out << " inches out";
        EXPECT_EQ(nearest(1300 - out, RayCaller::Surface), water) << out << " inches out";
    }
    EXPECT_EQ(nearest(1340, RayCaller::Selection), water) << "beside the fountain";
}

TEST_F(WaterFeaturesTest, TheFountainsWaterSoundPlaysAtItsVolume) {
    DefineSound(Fountain::Sound);
    const std::string path = WriteModel("fountain", {BoxNode("basin", BoundingBox(Vec3(-30, 0, -30), Vec3(30, 6, 30))),
                                                     MarkerNode("fx_bell", Vec3(0, 20, 0), Vec3(0, 1, 0))});
    auto* made = Make<Fountain>();
    made->Create(path, Vec3(1300, 0, 1300), 0.0f);
    const std::string block = SaveBlock(*made);
    scene->DeleteObject(made, true);
    // The document's volume, the default one, and a document without the key (silent).
    for (const char* volume : {"35", "100", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(volume != nullptr ? volume : "no key");
        std::string text = block;
        const size_t at = text.find("SoundVolume=");
        ASSERT_NE(at, std::string::npos);
        const size_t end = text.find('\n', at) + 1;
        text.replace(at, end - at, volume != nullptr ? std::string("SoundVolume=") + volume + "\n" : std::string());
        auto* fountain = LoadBlock<Fountain>(text);
        ASSERT_NE(fountain, nullptr);
        Settle();
        ASSERT_TRUE(StartWalkthrough());
        const std::vector<SoundEffect*> sounds = SoundsOf(fountain);
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds.front()->GetVolume(), volume != nullptr ? std::atoi(volume) : 0);
        scene->StopRealtime();
        scene->DeleteObject(fountain, true);
        Frame();
    }
}

// ---- Jumping jets ----

class JetTest : public WaterFeaturesTest {
protected:
    void SetUp() override {
        WaterFeaturesTest::SetUp();
        WriteModelFile("jumpingjet/jumping_jet.qvm", {BoxNode("nozzle", BoundingBox(Vec3(-2, 0, -2), Vec3(2, 4, 2))),
                                                      MarkerNode("fx_jet", Vec3(0, 5, 0), Vec3(0, 1, 0))});
    }
    JumpingJet* MakeJet(float angle, float onTime, float offTime, float delay, float flow) {
        auto* jet = Make<JumpingJet>();
        if (jet != nullptr) {
            jet->Create(Vec3(1300, 0, 1300), angle, 0.0f, onTime, offTime, delay, flow);
        }
        return jet;
    }
};

TEST_F(JetTest, StraightUpTheWaterRisesTwentyOneStepsAndFallsBack) {
    JumpingJet* jet = MakeJet(0.0f, 1.0f, 1.0f, 0.0f, 50.0f);
    ASSERT_NE(jet, nullptr);
    const std::vector<Vec3>& arc = jet->GetArcPoints();
    ASSERT_GT(arc.size(), 30u);
    // 200 units a second up, 9.6 lost every 0.025 s step.
    EXPECT_NEAR(arc[1].y - arc[0].y, 200.0f * 0.025f, 1e-3f);
    const auto top = std::max_element(arc.begin(), arc.end(), [](const Vec3& a, const Vec3& b) { return a.y < b.y; });
    EXPECT_EQ(top - arc.begin(), 21);
    EXPECT_NEAR(arc.back().y, 0.0f, 0.01f) << "it lands on the ground";
    // Every point before the landing is one step of flight.
    EXPECT_FLOAT_EQ(jet->GetTravelTime(), float(arc.size() - 1) * 0.025f);
    EXPECT_EQ(jet->GetWaterHistory().size(), arc.size());
    ASSERT_NE(jet->GetJetMesh(), nullptr);
    EXPECT_EQ(jet->GetJetMesh()->GetVertexCount(), int32_t(arc.size()) * 5);
}

TEST_F(JetTest, TheTimerSwitchesTheWaterOnAndOff) {
    struct Case {
        float onTime;
        float offTime;
        // The switch state after each of six frames of half a second.
        bool on[6];
    };
    const Case cases[] = {
        {1, 1, {true, false, false, true, true, false}},
        // Never off; and once off, never on again.
        {1, 0, {true, true, true, true, true, true}},
        {0, 1, {false, false, false, false, false, false}},
    };
    ASSERT_TRUE(StartWalkthrough());
    for (const Case& c : cases) {
        JumpingJet* jet = MakeJet(0.0f, c.onTime, c.offTime, 0.0f, 50.0f);
        ASSERT_NE(jet, nullptr);
        Frame(0.0f);
        for (int i = 0; i < 6; ++i) {
            Frame(0.5f);
            Frame(0.001f);
            EXPECT_EQ(jet->IsOn(), c.on[i]) << c.onTime << "/" << c.offTime << " frame " << i;
        }
        scene->DeleteObject(jet, true);
    }
}

TEST_F(JetTest, TheWaterTravelsAlongTheArcAtFortyPointsASecond) {
    ASSERT_TRUE(StartWalkthrough());
    JumpingJet* jet = MakeJet(0.0f, 100.0f, 1.0f, 0.0f, 50.0f);
    ASSERT_NE(jet, nullptr);
    const size_t points = jet->GetArcPoints().size();
    Frame(0.0f);
    Frame(0.1f);
    // Four points' worth of water has entered at the nozzle.
    const std::vector<uint8_t>& history = jet->GetWaterHistory();
    EXPECT_EQ(std::count(history.begin(), history.end(), 255), 4);
    EXPECT_EQ(history.back(), 255);
    // A frame gap of a second moves the water on by at most all but one point.
    Frame(1.0f);
    EXPECT_EQ(size_t(std::count(jet->GetWaterHistory().begin(), jet->GetWaterHistory().end(), 255)), points - 1);
}

TEST_F(JetTest, TheSplashAndItsSoundRunOnlyWhileWaterArrives) {
    DefineParticles(JumpingJet::Splash);
    DefineSound(JumpingJet::SplashSound);
    ASSERT_TRUE(StartWalkthrough());
    // On for a second, then off for a second: the water lands one travel time after each switch.
    JumpingJet* jet = MakeJet(0.0f, 1.0f, 1.0f, 0.0f, 50.0f);
    ASSERT_NE(jet, nullptr);
    Frame(0.0f);
    const std::vector<SoundEffect*> sounds = SoundsOf(jet);
    ASSERT_EQ(sounds.size(), 1u);
    const Handle sound = sounds.front()->GetHandle();
    Effect* spray = nullptr;
    for (Effect* effect : scene->GetEffects().GetEffects()) {
        if (effect->GetOwner() == jet->GetHandle() && !effect->IsKindOf(ClassIds::SoundEffect)) {
            spray = effect;
        }
    }
    ASSERT_NE(spray, nullptr);
    const float travel = jet->GetTravelTime();
    ASSERT_GT(travel, 0.5f);
    struct Moment {
        const char* name;
        float at;
        bool arriving;
    };
    const Moment moments[] = {
        {"in flight", travel * 0.5f, false},
        {"landing", travel + 0.3f, true},
        {"the jet is off", 1.0f + travel + 0.4f, false},
    };
    float now = 0.0f;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        for (; now < m.at; now += 0.05f) {
            Frame(0.05f);
        }
        auto* splash = static_cast<SoundEffect*>(ResolveHandle(sound));
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->GetVolume(), m.arriving ? 100 : 0);
        EXPECT_EQ(spray->IsActive(), m.arriving);
    }
}

TEST_F(JetTest, TheStartDelayHoldsTheWaterBack) {
    ASSERT_TRUE(StartWalkthrough());
    JumpingJet* jet = MakeJet(0.0f, 1.0f, 1.0f, 2.0f, 50.0f);
    // The first frame in the scene sets the jet up for it.
    Frame(0.0f);
    EXPECT_FLOAT_EQ(jet->GetStartAt(), App::Get().GetGameTime() + 2.0f);
    Frame(1.0f);
    EXPECT_EQ(std::count(jet->GetWaterHistory().begin(), jet->GetWaterHistory().end(), 255), 0);
    Frame(1.5f);
    Frame(0.1f);
    EXPECT_GT(std::count(jet->GetWaterHistory().begin(), jet->GetWaterHistory().end(), 255), 0);
}

TEST_F(JetTest, KeysRowsAndPicks) {
    JumpingJet* jet = MakeJet(60.0f, 1.5f, 2.5f, 3.0f, 75.0f);
    std::string block = SaveBlock(*jet);
    for (const char* key : {"OnTime=1.500000", "OffTime=2.500000", "StartDelay=3.000000", "FlowRate=75.000000"}) {
        EXPECT_NE(block.find(key), std::string::npos) << key;
    }
    for (const char* key : {"OnTime=", "OffTime=", "StartDelay=", "FlowRate="}) {
        const size_t at = block.find(key);
        block.erase(at, block.find('\n', at) + 1 - at);
    }
    // Saved without its keys the jet stays on, starts at once, and its water drops from the nozzle.
    auto* bare = LoadBlock<JumpingJet>(block);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetOnTime(), 0.0f);
    EXPECT_EQ(bare->GetOffTime(), 0.0f);
    EXPECT_EQ(bare->GetStartDelay(), 0.0f);
    EXPECT_EQ(bare->GetFlowRate(), 0.0f);

    Props rows;
    jet->GetProps(rows);
    std::vector<int32_t> ids;
    for (const Prop& row : rows) {
        ids.push_back(row.id);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{14, 3, 15, 6, 20, 17, 18, 19, 21}));
    EXPECT_EQ(rows[rows.Find(21)].type, PropType::PropStatic);
    // The elevation is row 6; id 16 sets the field too, but no row shows it.
    jet->SetProp(Accessory::PropElevation, "12", nullptr);
    EXPECT_FLOAT_EQ(jet->GetElevation(), 12.0f);
    jet->SetProp(JumpingJet::RowFlowRate, "40", nullptr);
    EXPECT_TRUE(jet->NeedsBuild());
    std::string text;
    jet->GetPropText(JumpingJet::RowFlowRate, text, nullptr);
    EXPECT_FLOAT_EQ(std::stof(text), 40.0f);
    const Props& defaults = JumpingJet::GetDefaultProps();
    EXPECT_FLOAT_EQ(defaults.GetFloat(JumpingJet::RowAngle, 0), 60.0f);
    EXPECT_FLOAT_EQ(defaults.GetFloat(JumpingJet::RowOnTime, 0), 1.0f);

    // Only the editing tools' picks meet the jet.
    const Vec3 above(1300, 200, 1300);
    const Vec3 below(1300, -200, 1300);
    RayQuery tool(above, below, RayQueryFlags::Objects, nullptr, nullptr, nullptr, RayCaller::Selection);
    jet->RayPick(tool);
    EXPECT_TRUE(tool.HasHit());
    RayQuery probe(above, below, RayQueryFlags::Objects, nullptr, nullptr, nullptr, RayCaller::Surface);
    jet->RayPick(probe);
    EXPECT_FALSE(probe.HasHit());
}

} // namespace
} // namespace water
