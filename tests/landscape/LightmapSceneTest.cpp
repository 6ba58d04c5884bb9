// The walkthrough's lighting over a real scene: the terrain's lightmap, charted and vertex-lit models and
// the scene's lights give the same bytes whatever the number of workers; a cancelled build leaves the
// scene in editing with its lighting cleared; and every class that takes part in the lightmap passes ends
// lit and hands its shadow casters to the build.
#include "PlacedFixture.h"

#include "app/SceneLightmaps.h"
#include "core/ClassIds.h"
#include "core/ClassRegistry.h"
#include "core/WorkerPool.h"
#include "document/LightmapContext.h"
#include "document/Tool.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Rock.h"
#include "objects/landscape/RockBorder.h"
#include "objects/landscape/TerrainLightmapBuilder.h"
#include "objects/landscape/Tree.h"
#include "render/Device.h"
#include "support/LightmapTestSupport.h"

#include <functional>
#include <map>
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

// ---- Every class that takes part in the lightmap passes ----

// A lightmap context that records what each object's caster pass hands over.
class CasterCounter final : public TerrainLightmapBuilder, public MeshLightmapBuilder {
public:
    int32_t GetPass() const override { return LightmapPass::AddCasters; }
    bool IsCancelled() const override { return false; }
    MeshLightmapBuilder* GetMeshBuilder() override { return this; }
    bool IsCountingPass() const override { return false; }
    void AddExpectedCounts(int32_t, int32_t, int32_t) override {}
    const Matrix& GetShadowMatrix() const override { return identity; }
    void AddShadowCasters(const Vec3*, const uint16_t*, int32_t triangleCount) override { casters += triangleCount; }
    void LightmapMesh(Mesh&, const Matrix&) override {}
    void CollectLightsInBox(const BoundingBox&) override {}
    uint32_t LightVertices(const Vec3&, const Vec3&, int32_t, uint32_t) override { return 0; }
    bool LightPoints(const Vec3*, const Vec3*, int32_t, uint32_t*) override { return true; }

    Matrix identity;
    int64_t casters = 0;
};

enum class LitAs {
    Meshes,          // every mesh of its model ends lightmapped or vertex-lit
    TerrainLightmap, // it lights its own lightmap texture
    Ground,          // shapes or paints the ground, which the terrain's lightmap lights; nothing of its own
};

struct LitClass {
    int32_t classId;
    const char* name;
    LitAs litAs;
    bool casts; // hands shadow casters to the build
};

// One row per class whose objects set 0x04 or 0x08. Each class issue adds its class's row (and its
// registration below) as it lands.
const LitClass LitClasses[] = {
    {ClassIds::Terrain, "Terrain", LitAs::TerrainLightmap, false}, // the terrain casts no shadow
    {ClassIds::Accessory, "Accessory", LitAs::Meshes, true},
    {ClassIds::Plant, "Plant", LitAs::Meshes, false}, // plants never shadow what is under them
    {ClassIds::Tree, "Tree", LitAs::Meshes, true},
    {ClassIds::Rock, "Rock", LitAs::Meshes, true},
    {ClassIds::Light, "Light", LitAs::Meshes, true},
    {ClassIds::RockBorder, "RockBorder", LitAs::Meshes, true},
    {ClassIds::Region, "Region", LitAs::Ground, false},
    {ClassIds::Path, "Path", LitAs::Ground, false},
    {ClassIds::HeightGrid, "HeightGrid", LitAs::Ground, false},
    {ClassIds::HeightMap, "HeightMap", LitAs::Ground, false},
};

// Classes that stand-ins fill in this program: another test's pond, and the document's sky (the real sky
// clears both flags).
const std::set<int32_t> StandIns{ClassIds::Pond, ClassIds::Skybox};

bool DerivesFromObject(int32_t classId) {
    std::map<std::string, std::string> baseOf;
    for (const ClassTableEntry& entry : GetClassTable()) {
        baseOf[entry.name] = entry.baseName;
    }
    const ClassTableEntry* self = nullptr;
    for (const ClassTableEntry& entry : GetClassTable()) {
        self = entry.id == classId ? &entry : self;
    }
    if (self == nullptr) {
        return false;
    }
    for (std::string name = self->baseName; !name.empty();) {
        if (name == "Object") {
            return true;
        }
        auto found = baseOf.find(name);
        name = found != baseOf.end() ? found->second : "";
    }
    return false;
}

TEST_F(LightmapSceneTest, EveryRegisteredClassThatTakesPartHasARow) {
    std::set<int32_t> rows;
    for (const LitClass& row : LitClasses) {
        rows.insert(row.classId);
    }
    for (const ClassTableEntry& entry : GetClassTable()) {
        if (!DerivesFromObject(entry.id) || ClassRegistry::Get().IsPlaceholder(entry.id) || StandIns.count(entry.id)) {
            continue;
        }
        Control* control = App::Get().CreateControl(entry.id);
        if (control == nullptr) {
            continue;
        }
        const uint32_t flags = static_cast<Object*>(control)->GetFlags();
        App::Get().DestroyControl(control);
        if ((flags & (ObjectFlags::LitReceiver | ObjectFlags::LitCaster)) != 0) {
            EXPECT_TRUE(rows.count(entry.id)) << entry.name << " takes part in the lightmap passes and has no row";
        } else {
            EXPECT_FALSE(rows.count(entry.id)) << entry.name << " takes no part but has a row";
        }
    }
}

TEST_F(LightmapSceneTest, OneOfEachClassEndsLitAndHandsOverItsCasters) {
    WriteModelFile("rock/rockborder/rock border1.qvm",
                   {{"rock", BoundingBox(Vec3(-3, 0, -3), Vec3(3, 4, 3)), Matrix()}});
    const std::string lamp = WriteModel("lamp", {{"post", BoundingBox(Vec3(-2, 0, -2), Vec3(2, 30, 2)), Matrix()},
                                                 {"glass", BoundingBox(Vec3(-4, 30, -4), Vec3(4, 36, 4)), Matrix()}});
    const std::string trunk = WriteBoxModel("trunk", BoundingBox(Vec3(-3, 0, -3), Vec3(3, 60, 3)));
    std::map<int32_t, Object*> placed;
    placed[ClassIds::Terrain] = terrain;
    for (const LitClass& row : LitClasses) {
        Object* object = nullptr;
        switch (row.classId) {
        case ClassIds::Accessory: {
            auto* a = Make<Accessory>();
            a->SetPlacement(box, Vec3(300, 0, 300), Vec3(0, 0, 0), Vec3(0, 0, 0), 0, false, 1);
            object = a;
            break;
        }
        case ClassIds::Plant: {
            auto* p = Make<Plant>();
            p->Create(round, Vec3(340, 0, 300), 0);
            object = p;
            break;
        }
        case ClassIds::Tree: {
            auto* t = Make<Tree>();
            t->Create(trunk, Vec3(380, 0, 300), 0);
            object = t;
            break;
        }
        case ClassIds::Rock: {
            auto* r = Make<Rock>();
            r->Create(box, Vec3(420, 0, 300), 0, "");
            object = r;
            break;
        }
        case ClassIds::Light: {
            auto* l = Make<Light>();
            l->Create(lamp, Vec3(460, 0, 300), 0, 0x00FFC080);
            object = l;
            break;
        }
        case ClassIds::RockBorder: {
            auto* b = Make<RockBorder>();
            const std::vector<Vec3> points{Vec3(300, 0, 360), Vec3(400, 0, 360)};
            b->Create(points, std::vector<float>(points.size(), 1.0f), 12, false, false, RockBorder::DefaultTexture);
            object = b;
            break;
        }
        case ClassIds::Region:
        case ClassIds::Path:
        case ClassIds::HeightGrid:
        case ClassIds::HeightMap:
            object = static_cast<Object*>(App::Get().CreateControl(row.classId));
            scene->AddObject(object, true);
            break;
        default:
            break;
        }
        if (object != nullptr) {
            placed[row.classId] = object;
        }
    }
    Frame();
    App::Get().GetSettings()->shadowQuality = 1;
    lighting.workers = 4;
    std::map<int32_t, std::vector<std::string>> problems;
    lighting.afterBuild = [&] {
        for (const LitClass& row : LitClasses) {
            Object* object = placed[row.classId];
            if (object == nullptr) {
                problems[row.classId].push_back("was not placed");
                continue;
            }
            Model* model = nullptr;
            if (object->IsKindOf(ClassIds::Accessory)) {
                model = static_cast<Accessory*>(object)->GetModel();
            } else if (object->IsKindOf(ClassIds::RockBorder)) {
                model = static_cast<RockBorder*>(object)->GetModel();
            }
            std::vector<Mesh*> meshes;
            if (model != nullptr) {
                model->CollectMeshes(meshes);
            }
            switch (row.litAs) {
            case LitAs::TerrainLightmap:
                if (terrain->GetLightmap() == nullptr) {
                    problems[row.classId].push_back("has no lightmap");
                }
                break;
            case LitAs::Meshes:
                if (meshes.empty()) {
                    problems[row.classId].push_back("has no meshes");
                }
                for (Mesh* mesh : meshes) {
                    const bool lightmapped =
                        mesh->material.lightmapTexture.Get() != nullptr && mesh->GetLightmapUVBuffer() != nullptr &&
                        mesh->material.shader == Device::GetLightmappedShader(mesh->material.shader);
                    const bool vertexLit = mesh->GetColorBuffer() != nullptr &&
                                           mesh->material.shader == Device::GetVertexLitShader(mesh->material.shader);
                    if (!lightmapped && !vertexLit) {
                        problems[row.classId].push_back("has a mesh neither lightmapped nor vertex-lit");
                    }
                }
                break;
            case LitAs::Ground:
                if (!meshes.empty()) {
                    problems[row.classId].push_back("has meshes of its own");
                }
                break;
            }
            // The scene's caster passes visit only the objects that set 0x08.
            CasterCounter counter;
            if ((object->GetFlags() & ObjectFlags::LitCaster) != 0) {
                object->Light(&counter);
            }
            if ((counter.casters > 0) != row.casts) {
                problems[row.classId].push_back(row.casts ? "hands over no shadow casters" : "casts a shadow");
            }
        }
    };
    ASSERT_TRUE(scene->StartRealtime());
    for (const LitClass& row : LitClasses) {
        EXPECT_TRUE(problems[row.classId].empty())
            << row.name << ": " << ::testing::PrintToString(problems[row.classId]);
    }
}

} // namespace
