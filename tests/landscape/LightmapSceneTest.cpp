// The walkthrough's lighting over a real scene: the terrain's lightmap, charted and vertex-lit models and
// the scene's lights give the same bytes whatever the number of workers, and a cancelled build leaves the
// scene in editing with its lighting cleared.
#include "PlacedFixture.h"

#include "core/WorkerPool.h"
#include "document/ClassIds.h"
#include "document/Tool.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/RockBorder.h"
#include "objects/landscape/SceneLightmaps.h"
#include "render/Device.h"
#include "support/LightmapTestSupport.h"

#include <functional>
#include <set>

using namespace lightmaptest;
using placed::LightEffect;
using placed::PlacedTest;

namespace {

constexpr int32_t Afternoon = 3;

// The program's lightmap build, on the test's own pool with a worker count of the test's.
class LightmapServices : public placed::PlacedServices {
public:
    bool BuildLightmaps() override {
        ++builds;
        Scene* scene = Scene::Get();
        const bool done = scene != nullptr && BuildSceneLightmaps(*scene, progress, workers, &pool);
        if (afterBuild) {
            afterBuild();
        }
        return done;
    }

    FakeProgress progress;
    int32_t workers = 1;
    WorkerPool pool{8};
    int32_t builds = 0;
    std::function<void()> afterBuild;
};

// Everything the lighting left in the scene, in the scene's order.
struct SceneLighting {
    std::vector<uint32_t> terrain;
    std::vector<std::vector<uint32_t>> sheets;
    std::vector<std::vector<uint8_t>> uvs;
    std::vector<std::vector<uint8_t>> colours;
    bool operator==(const SceneLighting&) const = default;
};

class LightmapSceneTest : public PlacedTest {
protected:
    void SetUp() override {
        PlacedTest::SetUp();
        lighting.effectMaker = services.effectMaker;
        scene->SetServices(&lighting);
        App::Get().GetSettings()->SetTimeOfDay(Afternoon);
        box = WriteBoxModel("block", BoundingBox(Vec3(-20, 0, -15), Vec3(20, 30, 15)));
        round = WriteModel("shrub", {{"leaves", BoundingBox(Vec3(-8, 0, -8), Vec3(8, 14, 8)), Matrix()}});
    }
    void TearDown() override {
        if (scene != nullptr && scene->IsRealtime()) {
            scene->StopRealtime();
        }
        scene->SetServices(&services);
        PlacedTest::TearDown();
    }

    // Every mesh of the scene's models, in the scene's order.
    std::vector<Mesh*> SceneMeshes() {
        std::vector<Mesh*> meshes;
        for (Object* object : scene->GetObjectList().GetObjects()) {
            Model* model = nullptr;
            if (object->IsKindOf(ClassIds::Accessory)) {
                model = static_cast<Accessory*>(object)->GetModel();
            } else if (object->IsKindOf(ClassIds::RockBorder)) {
                model = static_cast<RockBorder*>(object)->GetModel();
            }
            if (model != nullptr) {
                model->CollectMeshes(meshes);
            }
        }
        return meshes;
    }

    SceneLighting Capture() {
        SceneLighting out;
        out.terrain = TexelsOf(terrain->GetLightmap());
        for (Mesh* mesh : SceneMeshes()) {
            out.sheets.push_back(TexelsOf(mesh->material.lightmapTexture.Get()));
            out.uvs.push_back(BytesOf(mesh->GetLightmapUVBuffer()));
            out.colours.push_back(BytesOf(mesh->GetColorBuffer()));
        }
        return out;
    }

    // Shaped ground, three charted blocks and a vertex-lit shrub.
    void MakeGarden() {
        AddRamp(BoundingBox(Vec3(300, 0, 300), Vec3(900, 0, 900)), 0.1f, 0.05f);
        for (const Vec3& at : {Vec3(400, 0, 400), Vec3(520, 0, 430), Vec3(450, 0, 560)}) {
            auto* block = Make<Accessory>();
            block->SetPlacement(box, at, Vec3(0, 0, 0), Vec3(0, 0.3f, 0), 0, false, 1);
        }
        auto* shrub = Make<Plant>();
        shrub->Create(round, Vec3(600, 0, 500), 0);
        Frame();
    }
    // Two lamps' lights; the walkthrough's end deletes them, so every start gets its own.
    void AddLights() {
        for (const Vec3& at : {Vec3(430, 40, 470), Vec3(560, 30, 520)}) {
            auto* light = static_cast<LightEffect*>(App::Get().CreateControl(ClassIds::LightEffect));
            light->light.type = LightType::Point;
            light->light.position = at;
            light->light.color = Vec3(0.9f, 0.6f, 0.3f);
            light->light.nearDistance = 20;
            light->light.farDistance = 150;
            scene->AddEffect(light, nullptr);
        }
    }

    // One walkthrough start and stop at the quality with that many workers; what the build left.
    SceneLighting LightOnce(int32_t quality, int32_t workers) {
        App::Get().GetSettings()->shadowQuality = quality;
        lighting.workers = workers;
        AddLights();
        SceneLighting lit;
        lighting.afterBuild = [&] { lit = Capture(); };
        EXPECT_TRUE(scene->StartRealtime());
        scene->StopRealtime();
        lighting.afterBuild = nullptr;
        return lit;
    }

    LightmapServices lighting;
    std::string box;
    std::string round;
};

TEST_F(LightmapSceneTest, OneTwoAndSevenWorkersAndABuildAgainGiveTheSameBytes) {
    MakeGarden();
    const SceneLighting one = LightOnce(2, 1);
    ASSERT_FALSE(one.terrain.empty()) << "the terrain has its lightmap";
    // The three blocks are lightmapped, the shrub is vertex-lit.
    ASSERT_EQ(one.sheets.size(), 4u);
    int32_t lightmapped = 0;
    int32_t vertexLit = 0;
    for (size_t i = 0; i < one.sheets.size(); ++i) {
        lightmapped += !one.sheets[i].empty() && !one.uvs[i].empty() ? 1 : 0;
        vertexLit += one.sheets[i].empty() && !one.colours[i].empty() ? 1 : 0;
    }
    EXPECT_EQ(lightmapped, 3);
    EXPECT_EQ(vertexLit, 1);
    // The blocks' shadows and the lamps shade the ground: the terrain holds many colours.
    const std::set<uint32_t> shades(one.terrain.begin(), one.terrain.end());
    EXPECT_GT(shades.size(), 20u);
    for (const int32_t workers : {2, 7, 1}) {
        EXPECT_TRUE(LightOnce(2, workers) == one) << workers << " workers";
    }
    EXPECT_EQ(lighting.builds, 4);
}

TEST_F(LightmapSceneTest, CancelAtTheThirdPumpLeavesTheSceneInEditingWithNoLighting) {
    MakeGarden();
    AddLights();
    App::Get().GetSettings()->shadowQuality = 2;
    lighting.workers = 7;
    lighting.progress.step = 5;
    lighting.progress.cancelAtPump = 3;
    const int32_t toolBefore = scene->GetTool() != nullptr ? scene->GetTool()->GetClassId() : 0;
    EXPECT_FALSE(scene->StartRealtime());
    EXPECT_EQ(lighting.progress.pumps, 3);
    EXPECT_FALSE(scene->IsRealtime()) << "the walkthrough did not start";
    EXPECT_EQ(scene->GetTool() != nullptr ? scene->GetTool()->GetClassId() : 0, toolBefore);
    EXPECT_TRUE(LogHas("*** Realtime Canceled ***"));
    EXPECT_EQ(scene->GetEffectCount(), 0);
    // The lighting is cleared: no terrain lightmap, no sheet on any mesh, every shader row unlit.
    EXPECT_EQ(terrain->GetLightmap(), nullptr);
    for (Mesh* mesh : SceneMeshes()) {
        EXPECT_EQ(mesh->material.lightmapTexture.Get(), nullptr);
        EXPECT_EQ(mesh->material.shader, Device::GetUnlitShader(mesh->material.shader));
    }
}

} // namespace
