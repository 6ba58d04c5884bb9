// Every class of the program that takes part in the lightmap passes, with its own models from the built
// data: one of each in one scene and one real build at quality 1. Its meshes end lightmapped or vertex-lit
// (the terrain gets its lightmap; what shapes or paints the ground has nothing of its own), and the classes
// that cast hand their triangles to the shadow grid. A class that sets 0x04 or 0x08 must have a row: each
// class adds its row as it lands.
#include "GroundAppFixture.h"

#include "core/App.h"
#include "core/ClassRegistry.h"
#include "core/Settings.h"
#include "core/WorkerPool.h"
#include "document/EngineClass.h"
#include "document/LightmapContext.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/buildings/BuildingLight.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/Openings.h"
#include "objects/buildings/RetWall.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Rock.h"
#include "objects/landscape/RockBorder.h"
#include "objects/landscape/SceneLightmaps.h"
#include "objects/landscape/Terrain.h"
#include "objects/landscape/TerrainLightmapBuilder.h"
#include "objects/landscape/Tree.h"
#include "objects/landscape/TreeEditor.h"
#include "objects/water/Fountain.h"
#include "objects/water/JumpingJet.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "objects/water/WaterClasses.h"
#include "objects/water/Waterfall.h"
#include "render/Device.h"
#include "render/Model.h"
#include "support/LightmapTestSupport.h"

#include <functional>
#include <map>
#include <set>

using namespace lightmaptest;

namespace {

// A lightmap context that records what an object's caster pass hands over.
class CasterCounter final : public TerrainLightmapBuilder, public MeshLightmapBuilder {
public:
    // Fixed to the caster pass, so an object's Light takes the branch in which it hands over its
    // triangles.
    int32_t GetPass() const override { return LightmapPass::AddCasters; }
    bool IsCancelled() const override { return false; }
    // The counter is its own mesh builder, so an object that asks for one still reports to this
    // same counter and its triangles end in the same sum.
    MeshLightmapBuilder* GetMeshBuilder() override { return this; }
    // Not a counting pass: the objects are to hand over real triangles, and the expected counts
    // they might announce are dropped below.
    bool IsCountingPass() const override { return false; }
    void AddExpectedCounts(int32_t, int32_t, int32_t) override {}
    const Matrix& GetShadowMatrix() const override { return identity; }
    // Adds up the number of triangles and ignores where they are, as the test only asks whether an
    // object cast anything.
    void AddShadowCasters(const Vec3*, const uint16_t*, int32_t triangleCount) override { casters += triangleCount; }
    // This and the calls below do no lighting, so running the counter after a build leaves the
    // finished lightmaps and vertex colours as the build made them.
    void LightmapMesh(Mesh&, const Matrix&) override {}
    void CollectLightsInBox(const BoundingBox&) override {}
    uint32_t LightVertices(const Vec3&, const Vec3&, int32_t, uint32_t) override { return 0; }
    bool LightPoints(const Vec3*, const Vec3*, int32_t, uint32_t*) override { return true; }

    Matrix identity;
    int64_t casters = 0;
};

// The scene's services with a real lightmap build behind them. The build runs inside
// BuildLightmaps, and the test looks at its result through afterBuild before the caller gets
// control back.
class LightingServices : public SceneServices {
public:
    bool BuildLightmaps() override {
        // Without a scene nothing is built and the result is false. The pool is a member, so it
        // stays alive for the whole build.
        const bool done = scene != nullptr && BuildSceneLightmaps(*scene, progress, 4, &pool);
        // Runs whether or not the build succeeded, so the hook has to cope with objects that were
        // left unlit. The check is needed because calling an empty std::function throws.
        if (afterBuild) {
            afterBuild();
        }
        return done;
    }
    // Not owned; SetUp sets it once the fixture has opened its scene.
    Scene* scene = nullptr;
    FakeProgress progress;
    WorkerPool pool{4};
    std::function<void()> afterBuild;
};

// Its members are public so that the class rows can place objects.
class LightmapClassesTest : public GroundAppTest {
public:
    void SetUp() override {
        // An earlier test of this program may have run the program's shutdown, after which nothing is
        // added to a scene.
        App::Get().SetShuttingDown(false);
        // The base comes first, as it creates the libraries and the scene that the lines below
        // register with and change.
        GroundAppTest::SetUp();
        // The program's other families, as start-up registers them.
        RegisterBuildingClasses();
        RegisterWaterClasses();
        lighting.scene = scene;
        // Replaces the services the scene was opened with. The scene keeps pointing at this
        // fixture's member, so TearDown has to swap them back before the scene closes.
        scene->SetServices(&lighting);
        App::Get().GetSettings()->SetTimeOfDay(3);
        App::Get().GetSettings()->shadowQuality = 1;
    }
    void TearDown() override {
        // The build test leaves the scene in realtime. It is stopped here while the lighting
        // services are still in place, before the swap below.
        if (scene->IsRealtime()) {
            scene->StopRealtime();
        }
        scene->SetServices(&services);
        GroundAppTest::TearDown();
    }
    // The scene is a protected member of the base, so the free functions and the lambdas of the
    // rows reach it through these two calls.
    Object* GetTerrain() { return scene->GetTerrain(); }
    Scene* GetScene() { return scene; }
    // Adds the object to the scene before the row has given it a shape, so the row's Create or
    // Attach call works on an object already in the scene. A null is returned without being added.
    template <class T> T* Make(int32_t classId) {
        auto* object = static_cast<T*>(App::Get().CreateControl(classId));
        if (object != nullptr) {
            scene->AddObject(object, true);
        }
        return object;
    }

    LightingServices lighting;
};

// Chooses which check the build test makes on a class once the build is done. It is separate from
// casting, which is checked for each class whatever it is lit as.
enum class LitAs {
    Meshes,          // every mesh of its models ends lightmapped or vertex-lit
    TerrainLightmap, // it lights its own lightmap texture
    Ground,          // shapes or paints the ground, which the terrain's lightmap lights; nothing of its own
};

// Serves the rows whose class derives from Accessory. The cast is unchecked, so a row of another
// family needs a function of its own. The model may be null; the test skips those.
std::vector<Model*> AccessoryModels(Object* object) { return {static_cast<Accessory*>(object)->GetModel()}; }
std::vector<Model*> NoModels(Object*) { return {}; }

// One class of the program with what the tests expect of it. The test of the registered classes
// uses only the id and the presence of the row, while the build test places the object and checks
// the rest.
struct LitClass {
    int32_t classId;
    const char* name;
    LitAs litAs;
    bool casts; // hands shadow casters to the build
    // Places one in the scene (ground at about (x, 0, 400)).
    std::function<Object*(LightmapClassesTest&, float x)> make;
    // Called after the build, not when the object is placed, so that it returns the models the
    // object has by then.
    std::function<std::vector<Model*>(Object*)> models;
};

// A small house from (x, 400), 90 wide, and a wall object of the class on the middle of its front wall.
Building* MakeHouse(LightmapClassesTest& t, float x) {
    auto* house = t.Make<Building>(ClassIds::Building);
    // The front wall runs along z = 400 from x to x + 90, and the house goes back to z = 480.
    // HangOnHouse relies on this when it aims at the wall.
    house->Create({Vec3(x, 0, 400), Vec3(x, 0, 480), Vec3(x + 90, 0, 480), Vec3(x + 90, 0, 400)}, 96, 0, 40,
                  Building::DefaultRoofTexture, Building::DefaultWallTexture, Building::DefaultTrimColor);
    return house;
}

Object* HangOnHouse(LightmapClassesTest& t, float x, int32_t classId, const char* model) {
    // The house must be in the scene first, or the object would have no wall of its own to attach
    // to.
    MakeHouse(t, x);
    // Does not use Make, which would add the object to the scene at once; here it is created and
    // attached before it is added.
    auto* object = static_cast<WallObject*>(App::Get().CreateControl(classId));
    object->Create(model, Vec3(x + 45, 0, 400), 24);
    // x + 45 is the middle of the 90 wide front wall. The neighbouring houses start 104 further
    // along, so the nearest wall is the one made just above.
    object->AttachToNearestWall(Vec3(x + 45, 0, 400));
    t.GetScene()->AddObject(object, true);
    return object;
}

std::vector<Model*> WallObjectModels(Object* object) { return {static_cast<WallObject*>(object)->GetModel()}; }

// One row per class whose objects set 0x04 or 0x08.
std::vector<LitClass> LitClasses() {
    using T = LightmapClassesTest;
    // Returns a function for a class that is placed as a plain accessory. The id is captured by
    // value, as the returned function outlives this call.
    auto placeAccessory = [](int32_t classId) {
        return [classId](T& t, float x) -> Object* {
            auto* a = t.Make<Accessory>(classId);
            a->SetPlacement(Accessory::DefaultModel, Vec3(x, 0, 400), Vec3(0, 0, 0), Vec3(0, 0, 0), 0, false, 1);
            return a;
        };
    };
    // The order of the rows decides where each object stands, as the build test moves x on by the
    // same step after each row. An object must therefore stay within 104 of its x.
    return {
        // The terrain casts no shadow; plants never shadow what is under them.
        {ClassIds::Terrain, "Terrain", LitAs::TerrainLightmap, false,
         [](T& t, float) -> Object* { return t.GetTerrain(); }, NoModels},
        {ClassIds::Accessory, "Accessory", LitAs::Meshes, true, placeAccessory(ClassIds::Accessory), AccessoryModels},
        {ClassIds::Plant, "Plant", LitAs::Meshes, false,
         [](T& t, float x) -> Object* {
             auto* p = t.Make<Plant>(ClassIds::Plant);
             p->Create(Plant::DefaultModel, Vec3(x, 0, 400), 0);
             return p;
         },
         AccessoryModels},
        {ClassIds::Tree, "Tree", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             auto* p = t.Make<Tree>(ClassIds::Tree);
             p->Create(Tree::DefaultModel, Vec3(x, 0, 400), 0);
             return p;
         },
         AccessoryModels},
        // A designed tree: its trunk is lightmapped, its branches and leaves are lit per vertex.
        {ClassIds::TreeEditor, "TreeEditor", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             auto* d = t.Make<TreeEditor>(ClassIds::TreeEditor);
             d->PlaceAt(Vec3(x, 0, 400));
             return d;
         },
         [](Object* o) -> std::vector<Model*> { return {static_cast<TreeEditor*>(o)->GetModel()}; }},
        {ClassIds::Rock, "Rock", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             auto* p = t.Make<Rock>(ClassIds::Rock);
             p->Create(Rock::DefaultModel, Vec3(x, 0, 400), 0, "");
             return p;
         },
         AccessoryModels},
        {ClassIds::Light, "Light", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             auto* p = t.Make<Light>(ClassIds::Light);
             p->Create(Light::DefaultModel, Vec3(x, 0, 400), 0, 0x00FFC080);
             return p;
         },
         AccessoryModels},
        {ClassIds::RockBorder, "RockBorder", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             auto* b = t.Make<RockBorder>(ClassIds::RockBorder);
             const std::vector<Vec3> points{Vec3(x, 0, 400), Vec3(x + 60, 0, 400)};
             // One value of 1 for each of the two points; the count has to follow the points if
             // more are added.
             b->Create(points, std::vector<float>(2, 1.0f), 12, false, false, RockBorder::DefaultTexture);
             return b;
         },
         [](Object* o) -> std::vector<Model*> { return {static_cast<RockBorder*>(o)->GetModel()}; }},
        {ClassIds::Region, "Region", LitAs::Ground, false,
         [](T& t, float) -> Object* { return t.Make<Object>(ClassIds::Region); }, NoModels},
        {ClassIds::Path, "Path", LitAs::Ground, false,
         [](T& t, float) -> Object* { return t.Make<Object>(ClassIds::Path); }, NoModels},
        {ClassIds::HeightGrid, "HeightGrid", LitAs::Ground, false,
         [](T& t, float) -> Object* { return t.Make<Object>(ClassIds::HeightGrid); }, NoModels},
        {ClassIds::HeightMap, "HeightMap", LitAs::Ground, false,
         [](T& t, float) -> Object* { return t.Make<Object>(ClassIds::HeightMap); }, NoModels},
        {ClassIds::RetWall, "RetWall", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             auto* w = t.Make<RetWall>(ClassIds::RetWall);
             w->Create({Vec3(x, 0, 400), Vec3(x + 80, 0, 400)}, {1, 1}, false, {6, 6}, {24, 24}, false, false, true);
             return w;
         },
         [](Object* o) -> std::vector<Model*> { return {static_cast<RetWall*>(o)->GetModel()}; }},
        {ClassIds::Edging, "Edging", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             auto* e = t.Make<Edging>(ClassIds::Edging);
             e->Create({Vec3(x, 0, 400), Vec3(x + 80, 0, 400)}, {1, 1}, false, {2, 2}, {6, 6});
             return e;
         },
         [](Object* o) -> std::vector<Model*> { return {static_cast<RetWall*>(o)->GetModel()}; }},
        {ClassIds::Fence, "Fence", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             auto* f = t.Make<Fence>(ClassIds::Fence);
             f->Create({Vec3(x, 0, 400), Vec3(x + 90, 0, 400)}, "", Fence::DefaultStyleFile, 0, false, false);
             return f;
         },
         [](Object* o) -> std::vector<Model*> { return {static_cast<Fence*>(o)->GetModel()}; }},
        {ClassIds::Deck, "Deck", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             auto* d = t.Make<Deck>(ClassIds::Deck);
             d->Create({Vec3(x, 0, 400), Vec3(x + 80, 0, 400), Vec3(x + 80, 0, 460), Vec3(x, 0, 460)},
                       Deck::DefaultTexture, 18, 0, 1, true);
             return d;
         },
         [](Object* o) -> std::vector<Model*> { return {static_cast<Deck*>(o)->GetModel()}; }},
        {ClassIds::Building, "Building", LitAs::Meshes, true, [](T& t, float x) -> Object* { return MakeHouse(t, x); },
         [](Object* o) -> std::vector<Model*> { return {static_cast<Building*>(o)->GetModel()}; }},
        // Doors and windows on a house receive light and cast no shadow; a house light does both.
        {ClassIds::Door, "Door", LitAs::Meshes, false,
         [](T& t, float x) -> Object* { return HangOnHouse(t, x, ClassIds::Door, Door::DefaultModel); },
         WallObjectModels},
        {ClassIds::Window, "Window", LitAs::Meshes, false,
         [](T& t, float x) -> Object* { return HangOnHouse(t, x, ClassIds::Window, Window::DefaultModel); },
         WallObjectModels},
        {ClassIds::BuildingLight, "BuildingLight", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             return HangOnHouse(t, x, ClassIds::BuildingLight, BuildingLight::DefaultModel);
         },
         WallObjectModels},
        // A pond lights the rocks of its border, which cast no shadow (a region's flags); its water takes no
        // part.
        {ClassIds::Pond, "Pond", LitAs::Meshes, false,
         [](T& t, float x) -> Object* {
             auto* p = t.Make<Pond>(ClassIds::Pond);
             const std::vector<Vec3> points{Vec3(x, 0, 400), Vec3(x + 90, 0, 400), Vec3(x + 90, 0, 490),
                                            Vec3(x, 0, 490)};
             // Takes the number of values from the points, so each corner of the pond has its own.
             p->Create(points, std::vector<float>(points.size(), 1.0f), 18, 18, false, "data\\rock\\rock30.jpg", true);
             return p;
         },
         [](Object* o) -> std::vector<Model*> { return {static_cast<Pond*>(o)->GetRockModel()}; }},
        // A stream carves its bed into the ground; its water takes no part.
        {ClassIds::Stream, "Stream", LitAs::Ground, false,
         [](T& t, float x) -> Object* {
             auto* s = t.Make<Stream>(ClassIds::Stream);
             // Reaches from x to x + 100, the longest in the table, which leaves 4 free before the
             // next object starts at x + 104.
             s->Create({Vec3(x, 0, 400), Vec3(x + 100, 0, 430)}, {}, {20, 20});
             return s;
         },
         NoModels},
        {ClassIds::Waterfall, "Waterfall", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             auto* w = t.Make<Waterfall>(ClassIds::Waterfall);
             w->Create(Waterfall::DefaultModel, Vec3(x, 0, 400), 0);
             return w;
         },
         AccessoryModels},
        {ClassIds::Fountain, "Fountain", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             auto* f = t.Make<Fountain>(ClassIds::Fountain);
             f->Create(Fountain::DefaultModel, Vec3(x, 0, 400), 0);
             return f;
         },
         AccessoryModels},
        // A jet's nozzle casts no shadow.
        {ClassIds::JumpingJet, "JumpingJet", LitAs::Meshes, false,
         [](T& t, float x) -> Object* {
             auto* j = t.Make<JumpingJet>(ClassIds::JumpingJet);
             j->Create(Vec3(x, 0, 400), 45, 0, 2, 2, 0, 1);
             return j;
         },
         AccessoryModels},
        // Stairs hang on a deck of their own.
        {ClassIds::DeckStairs, "DeckStairs", LitAs::Meshes, true,
         [](T& t, float x) -> Object* {
             // The deck is only there to carry the stairs. The row returns the stairs, so this
             // deck is lit in the build but not checked here; the Deck row does that.
             auto* d = t.Make<Deck>(ClassIds::Deck);
             d->Create({Vec3(x, 0, 400), Vec3(x + 80, 0, 400), Vec3(x + 80, 0, 460), Vec3(x, 0, 460)},
                       Deck::DefaultTexture, 18, 0, 1, true);
             auto* s = t.Make<DeckStairs>(ClassIds::DeckStairs);
             s->SetParams(Vec3(), 36, 7, 10, true, 36, true, true);
             // The deck's front edge runs along z = 400 from x to x + 80, so this point lies at
             // the middle of that edge and 10 in front of it, nearest to the deck made above.
             s->AttachToNearestDeck(Vec3(x + 40, 0, 390));
             return s;
         },
         [](Object* o) -> std::vector<Model*> { return {static_cast<DeckStairs*>(o)->GetModel()}; }},
    };
}

// Tells whether a class lies below Object, going by the names in the class table. The first loop
// notes each class's base and finds the base of the class asked for; the second climbs from base
// to base until it meets Object or runs out.
bool DerivesFromObject(int32_t classId) {
    std::map<std::string, std::string> baseOf;
    std::string name;
    for (const ClassTableEntry& entry : GetClassTable()) {
        baseOf[entry.name] = entry.baseName;
        // Goes through the whole table even after the id is found, because the bases further up
        // may stand later in it. An id that is not in the table leaves the name empty, and the
        // result is false.
        name = entry.id == classId ? entry.baseName : name;
    }
    while (!name.empty() && name != "Object") {
        auto found = baseOf.find(name);
        // A base without an entry of its own ends the climb with an empty name, so the class does
        // not count as an Object.
        name = found != baseOf.end() ? found->second : "";
    }
    return name == "Object";
}

// Checks both directions: a class that sets one of the flags must have a row, and a class with a
// row must set one. A row left behind when a class stops taking part fails as well.
TEST_F(LightmapClassesTest, EveryRegisteredClassThatTakesPartHasARow) {
    std::set<int32_t> rows;
    for (const LitClass& row : LitClasses()) {
        rows.insert(row.classId);
    }
    int32_t checked = 0;
    for (const ClassTableEntry& entry : GetClassTable()) {
        // Classes outside Object have to be left out before the cast to Object below, and a
        // placeholder does not stand for a real class yet.
        if (!DerivesFromObject(entry.id) || ClassRegistry::Get().IsPlaceholder(entry.id)) {
            continue;
        }
        // Creates a real object because the flags are read from an instance. It is never added to
        // the scene, so it is destroyed as soon as they are read. Ids that create nothing are
        // passed over.
        Control* control = App::Get().CreateControl(entry.id);
        if (control == nullptr) {
            continue;
        }
        ++checked;
        const uint32_t flags = static_cast<Object*>(control)->GetFlags();
        App::Get().DestroyControl(control);
        // Either flag is enough: a class that only receives light needs a row just as one that
        // also casts.
        const bool takesPart = (flags & (ObjectFlags::LitReceiver | ObjectFlags::LitCaster)) != 0;
        EXPECT_EQ(rows.count(entry.id) != 0, takesPart)
            << entry.name << (takesPart ? " takes part in the lightmap passes and has no row" : " has a row");
    }
    // Keeps the test from passing on nothing, should the table be empty or the filters above drop
    // almost every class.
    EXPECT_GT(checked, 20);
}

TEST_F(LightmapClassesTest, OneOfEachEndsLitAndHandsOverItsCasters) {
    const std::vector<LitClass> classes = LitClasses();
    // Keyed by class id, so two rows with the same id would overwrite each other's object and
    // share one list of problems.
    std::map<int32_t, Object*> placed;
    // One object every 104 inches along the terrain, each within its own stretch.
    float x = 100;
    // The first object stands at x = 100 and the second at 204; with 26 rows the last starts at
    // 100 + 25 * 104 = 2700. Rows that ignore x still use up their stretch.
    for (const LitClass& row : classes) {
        placed[row.classId] = row.make(*this, x);
        x += 104;
    }
    scene->Update();
    // The hook collects the findings as text, and they are reported by class after the build, so
    // one failing class does not hide the others.
    std::map<int32_t, std::vector<std::string>> problems;
    // Has to be set before StartRealtime, as that is what calls for the build. It refers to the
    // test's own local variables, which stay alive during that call.
    lighting.afterBuild = [&] {
        Terrain* terrain = static_cast<Terrain*>(scene->GetTerrain());
        for (const LitClass& row : classes) {
            Object* object = placed[row.classId];
            std::vector<std::string>& found = problems[row.classId];
            // A row whose object could not be created is reported here, and the rest is skipped,
            // as the checks below call the object.
            if (object == nullptr) {
                found.push_back("was not placed");
                continue;
            }
            std::vector<Mesh*> meshes;
            for (Model* model : row.models(object)) {
                // An object may have no model. It then adds no meshes, which is a problem for a
                // class lit by its meshes and right for one that shapes the ground.
                if (model != nullptr) {
                    model->CollectMeshes(meshes);
                }
            }
            switch (row.litAs) {
            case LitAs::TerrainLightmap:
                if (terrain->GetLightmap() == nullptr) {
                    found.push_back("has no lightmap");
                }
                break;
            case LitAs::Meshes:
                // Without this check an object with no meshes would pass, as the loop below would
                // have nothing to look at.
                if (meshes.empty()) {
                    found.push_back("has no meshes");
                }
                for (Mesh* mesh : meshes) {
                    // A mesh without vertices has nothing to light, so it is not held against the
                    // class.
                    if (mesh->GetVertexCount() == 0) {
                        continue;
                    }
                    const int32_t shader = mesh->material.shader;
                    // Needs the texture, the second set of coordinates and the matching shader
                    // together. A shader that is already the lightmapped one maps to itself, so
                    // the comparison tells whether the mesh was really switched over.
                    const bool lightmapped = mesh->material.lightmapTexture.Get() != nullptr &&
                                             mesh->GetLightmapUVBuffer() != nullptr &&
                                             shader == Device::GetLightmappedShader(shader);
                    // The same test for light stored per vertex: a colour buffer and a shader that
                    // is already its own vertex-lit form.
                    const bool vertexLit =
                        mesh->GetColorBuffer() != nullptr && shader == Device::GetVertexLitShader(shader);
                    // Either way of lighting will do, and the meshes of one object may differ, as
                    // the trunk and the leaves of a designed tree do.
                    if (!lightmapped && !vertexLit) {
                        found.push_back("has a mesh neither lightmapped nor vertex-lit");
                    }
                }
                break;
            case LitAs::Ground:
                // The ground classes are lit through the terrain, so a mesh turning up here means
                // the class belongs under LitAs::Meshes.
                if (!meshes.empty()) {
                    found.push_back("has meshes of its own");
                }
                break;
            }
            // The scene's caster passes visit only the objects that set 0x08.
            CasterCounter counter;
            // An object without the flag is not asked, and its count stays at 0. A class expected
            // to cast therefore fails both when the flag is missing and when its Light hands over
            // nothing.
            if ((object->GetFlags() & ObjectFlags::LitCaster) != 0) {
                object->Light(&counter);
            }
            // Compares in both directions, so a class that starts to cast without its row saying
            // so is reported too. The number of triangles does not matter, only whether there are
            // any.
            if ((counter.casters > 0) != row.casts) {
                found.push_back(row.casts ? "hands over no shadow casters" : "casts a shadow");
            }
        }
    };
    // Going into realtime asks the scene's services for the lightmaps, which runs the build and
    // then the hook, so the findings are complete when this returns.
    ASSERT_TRUE(scene->StartRealtime());
    for (const LitClass& row : classes) {
        EXPECT_TRUE(problems[row.classId].empty())
            << row.name << ": " << ::testing::PrintToString(problems[row.classId]);
    }
}

} // namespace
