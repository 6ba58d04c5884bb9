// The real terrain in a whole document: an opened document draws the terrain's lightmap pass, and a
// document refused after its terrain record was read leaves the open document's terrain in place.
#include "core/App.h"
#include "document/ClassIds.h"
#include "document/DocumentClasses.h"
#include "document/Scene.h"
#include "document/SceneServices.h"
#include "document/View.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Terrain.h"
#include "objects/landscape/TerrainLightmapBuilder.h"
#include "render/RenderContext.h"
#include "support/Files.h"
#include "support/HeadlessScene.h"
#include "support/HeadlessViewWindow.h"
#include "support/RenderTestSupport.h"

#include <algorithm>

namespace {

// Lights every texel alike, so that the terrain has a lightmap to draw.
class PlainLightBuilder : public TerrainLightmapBuilder {
public:
    int32_t GetPass() const override { return pass; }
    bool IsCancelled() const override { return false; }
    bool IsCountingPass() const override { return pass < 2; }
    void AddExpectedCounts(int32_t, int32_t, int32_t) override {}
    void CollectLightsInBox(const BoundingBox&) override {}
    uint32_t LightVertices(const Vec3&, const Vec3&, int32_t, uint32_t) override { return 0xFF808080; }
    bool LightPoints(const Vec3*, const Vec3*, int32_t count, uint32_t* out) override {
        std::fill(out, out + count, 0xFF808080u);
        return true;
    }

    int32_t pass = 0;
};

// The program's answers about the ground: a new document's terrain takes its default size and pass.
class GroundServices : public SceneServices {
public:
    void InitDefaultTerrain(Object* terrain) override {
        if (terrain != nullptr && terrain->IsTerrain()) {
            static_cast<Terrain*>(terrain)->InitDefault();
        }
    }
};

class TerrainDocumentTest : public RenderTest, public HeadlessScene {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        RegisterLandscapeClasses();
        RegisterDocumentClasses();
        OpenScene(window, services);
    }
    void TearDown() override {
        CloseScene();
        RenderTest::TearDown();
    }

    int CountPasses() const {
        const std::vector<Object*>& objects = scene->GetObjectList().GetObjects();
        return static_cast<int>(std::count_if(
            objects.begin(), objects.end(), [](const Object* o) { return o->IsKindOf(ClassIds::RenderTerrainLMap); }));
    }

    HeadlessViewWindow window{640, 480};
    GroundServices services;
};

TEST_F(TerrainDocumentTest, AnOpenedDocumentDrawsTheTerrainsLightmapPass) {
    const std::string path = scratch + "/garden.qmd";
    ASSERT_TRUE(scene->Save(path));
    scene->New();
    ASSERT_TRUE(scene->Open(path));
    auto* terrain = dynamic_cast<Terrain*>(scene->GetTerrain());
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(Terrain::GetSceneTerrain(), terrain);
    EXPECT_EQ(CountPasses(), 1);

    // With its lightmap lit, the frame draws the pass after the ground.
    App::Get().Frame();
    PlainLightBuilder builder;
    for (builder.pass = 0; builder.pass < 4; ++builder.pass) {
        terrain->Light(&builder);
    }
    ASSERT_NE(terrain->GetLightmap(), nullptr);
    device->calls.clear();
    RenderContext context(view->GetViewTransform(), view->GetProjection());
    scene->Render(&context);
    const std::vector<std::string> shaders = device->CallsStartingWith("SelectShader");
    EXPECT_NE(std::find(shaders.begin(), shaders.end(), "SelectShader " + std::to_string(Terrain::ShaderLightmapPass)),
              shaders.end());
}

TEST_F(TerrainDocumentTest, ARefusedDocumentLeavesTheOpenTerrain) {
    Object* terrain = scene->GetTerrain();
    ASSERT_EQ(Terrain::GetSceneTerrain(), terrain);
    const std::string path = scratch + "/cut.qmd";
    ASSERT_TRUE(scene->Save(path));
    const std::string whole = ReadWholeFile(path);
    WriteWholeFile(path, whole.substr(0, whole.find("[DefaultProps]")));
    EXPECT_FALSE(scene->Open(path));
    EXPECT_EQ(scene->GetTerrain(), terrain);
    EXPECT_EQ(Terrain::GetSceneTerrain(), terrain);
    EXPECT_EQ(CountPasses(), 1);
}

} // namespace
