// Plants, trees and rocks: the ground under them with water about, who picks them, a rock's scale across
// a model change and its material, wind sway, and their rows.
#include "PlacedFixture.h"

#include "document/RayQuery.h"
#include "geometry/RayIntersect.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Rock.h"
#include "objects/landscape/Tree.h"
#include "render/Mesh.h"
#include "render/TextureLibrary.h"

using placed::PlacedTest;

namespace {

// A stand-in pond: a flat water surface at its height over its box, which the rays with the water bit
// always test.
class Pond : public Object {
    ENGINE_CLASS(Pond, Object)

public:
    Pond(int32_t index, uint32_t magic) : Object(index, magic) {}
    BoundingBox GetBounds() override { return box; }
    Matrix GetTransform() override { return {}; }
    void ApplyTransform(const Matrix&) override {}
    // Accept comes first, so a query that excludes this object gets no offer from it. The plane
    // has no edges, so the hit must also lie within the box in x and z; a ray that passes beside
    // the pond offers nothing.
    void RayPick(RayQuery& query) override {
        if (!query.Accept(this)) {
            return;
        }
        Vec3 hit;
        // The plane's second value is the negated height, y - 10 = 0 for a box whose top is at 10.
        // Only the top of the box matters here; its bottom serves the bounds alone.
        const Plane water(Vec3(0, 1, 0), -box.max.y);
        if (SegmentPlaneIntersection(query.origin, query.end, water, hit) && hit.x >= box.min.x && hit.x <= box.max.x &&
            hit.z >= box.min.z && hit.z <= box.max.z) {
            query.Offer(this, hit, Vec3(0, 1, 0), hit.Distance(query.origin), 0, 0);
        }
    }
    BoundingBox box;
};

ClassInfoOf<Pond> s_pond;

class PlantTreeRockTest : public PlacedTest {
protected:
    void SetUp() override {
        PlacedTest::SetUp();
        // The model is 12 wide, 18 high and 12 deep with its foot at 0, so the height of an
        // object's origin is the height it stands at. The size checks further down rest on these
        // numbers. The base SetUp has to run first, as it creates the folder the file goes into.
        shrub = WriteBoxModel("shrub", BoundingBox(Vec3(-6, 0, -6), Vec3(6, 18, 6)));
    }

    // A ray straight down onto the point from the caller.
    static RayQuery DownRay(const Vec3& at, int32_t caller) {
        // The ray runs from 500 above the point to 500 below it and takes terrain too, so when a
        // plant is passed over the ground can still be hit.
        return RayQuery(at + Vec3(0, 500, 0), at - Vec3(0, 500, 0), RayQueryFlags::Objects | RayQueryFlags::Terrain,
                        nullptr, nullptr, nullptr, caller);
    }

    std::string shrub;
};

} // namespace

TEST_F(PlantTreeRockTest, PlantsFloatOnWaterTreesAndRocksStandOnTheGround) {
    auto* pond = Make<Pond>();
    // The water is at 10, the top of the box, and the ground at 0. All three objects stand at the
    // same point inside the pond, so the height of the origin alone tells which surface each one
    // used.
    pond->box = BoundingBox(Vec3(400, -24, 400), Vec3(600, 10, 600));
    auto* plant = Make<Plant>();
    plant->Create(shrub, Vec3(500, 0, 500), 0);
    auto* tree = Make<Tree>();
    tree->Create(shrub, Vec3(500, 0, 500), 0);
    auto* rock = Make<Rock>();
    rock->Create(shrub, Vec3(500, 0, 500), 0, Rock::DefaultTexture);
    EXPECT_NEAR(Vec3().Transform(plant->GetTransform()).y, 10.0f, 1e-3f);
    EXPECT_NEAR(Vec3().Transform(tree->GetTransform()).y, 0.0f, 1e-3f);
    EXPECT_NEAR(Vec3().Transform(rock->GetTransform()).y, 0.0f, 1e-3f);
}

TEST_F(PlantTreeRockTest, OnlyTheSelectionToolsPickPlants) {
    auto* plant = Make<Plant>();
    plant->Create(shrub, Vec3(300, 0, 300), 0);
    auto* tree = Make<Tree>();
    tree->Create(shrub, Vec3(700, 0, 700), 0);
    for (int32_t caller : {RayCaller::View, RayCaller::Selection, RayCaller::Surface, RayCaller::Corona}) {
        RayQuery onPlant = DownRay(Vec3(300, 0, 300), caller);
        scene->RayPick(onPlant);
        // The plant must be hit for the selection tools and missed for the rest, so both sides are
        // compared as truth values. The tree below is the counterpart, hit by all four callers
        // with the same kind of ray.
        EXPECT_EQ(onPlant.hitObject == plant, caller == RayCaller::Selection) << caller;
        RayQuery onTree = DownRay(Vec3(700, 0, 700), caller);
        scene->RayPick(onTree);
        EXPECT_EQ(onTree.hitObject, tree) << caller;
    }
    // Corona rays pass through every node of a plant, and a plant casts no shadow while a tree does.
    EXPECT_NE(plant->GetModel()->GetRoot().GetFlags() & ModelNodeFlags::NotCoronaPickable, 0u);
    EXPECT_EQ(plant->GetFlags() & ObjectFlags::LitCaster, 0u);
    EXPECT_NE(tree->GetFlags() & ObjectFlags::LitCaster, 0u);
}

TEST_F(PlantTreeRockTest, RocksKeepTheirScaleAcrossAModelChange) {
    const std::string ten = WriteBoxModel("ten", BoundingBox(Vec3(-5, 0, -5), Vec3(5, 10, 5)));
    const std::string thirty = WriteBoxModel("thirty", BoundingBox(Vec3(-15, 0, -15), Vec3(15, 30, 15)));
    auto* rock = Make<Rock>();
    rock->Create(ten, Vec3(300, 0, 300), 0, Rock::DefaultTexture);
    // One side sets the scale for all three: 20 on a model 10 wide is a factor of 2, and the cube
    // becomes 20 on each side.
    rock->SetProp(Accessory::PropWidth, "20", nullptr);
    EXPECT_EQ(rock->GetSize(), Vec3(20, 20, 20));
    rock->SetProp(Accessory::PropModel, thirty.c_str(), nullptr);
    // The factor of 2 carries over to the new model, 2 * 30 = 60, rather than the old size of 20.
    EXPECT_EQ(rock->GetSize(), Vec3(60, 60, 60));
    // A plant takes the new model's own size.
    auto* plant = Make<Plant>();
    plant->Create(ten, Vec3(300, 0, 300), 0);
    // The plant is scaled by 2 just like the rock, so ending at 30 and not 60 shows that the model
    // change dropped the factor.
    plant->SetProp(Accessory::PropWidth, "20", nullptr);
    plant->SetProp(Accessory::PropModel, thirty.c_str(), nullptr);
    EXPECT_EQ(plant->GetSize(), Vec3(30, 30, 30));
}

TEST_F(PlantTreeRockTest, ARockMaterialChangeRepaintsAFreshCopyAndKeepsTheSize) {
    auto* rock = Make<Rock>();
    rock->Create(shrub, Vec3(300, 0, 300), 0, Rock::DefaultTexture);
    rock->SetProp(Accessory::PropWidth, "36", nullptr);
    rock->SetProp(Accessory::PropRotateY, "40", nullptr);
    // Kept for comparison only and never read through, as the old model may be gone once the
    // material changes.
    Model* before = rock->GetModel();
    rock->SetProp(Rock::PropMaterial, "data\\rock\\rock31.jpg", nullptr);
    EXPECT_NE(rock->GetModel(), before) << "a fresh copy of the same model";
    EXPECT_EQ(rock->GetModelPath(), shrub);
    // The width of 36 is 3 times the model's 12, so the height is 3 * 18 = 54. The fresh copy must
    // get that scale and the rotation again, or it would come back at 12 by 18 by 12.
    EXPECT_EQ(rock->GetSize(), Vec3(36, 54, 36));
    EXPECT_EQ(rock->GetAngles().y, 40.0f);
    std::string text;
    rock->GetPropText(Rock::PropMaterial, text, nullptr);
    EXPECT_EQ(text, "data\\rock\\rock31.jpg");
    std::vector<Mesh*> meshes;
    rock->GetModel()->CollectMeshes(meshes);
    // An empty list would let the loop below pass without having checked a mesh.
    ASSERT_FALSE(meshes.empty());
    for (Mesh* mesh : meshes) {
        EXPECT_EQ(mesh->material.baseTexture.Get(), rock->GetRockTexture());
        EXPECT_EQ(mesh->material.nearDetailTexture.Get(), FindTexture(Rock::DetailTexture));
    }
}

TEST_F(PlantTreeRockTest, RockKeysComeFirstAndDefaultWhenMissing) {
    auto* rock = Make<Rock>();
    rock->Create(shrub, Vec3(300, 0, 300), 5, "data\\rock\\rock32.jpg");
    const std::string block = SaveBlock(*rock);
    // Searching backwards from position 0 can match only at the start, so this holds when the
    // texture key is the first text in the block.
    EXPECT_EQ(block.rfind("RockTex=data\\rock\\rock32.jpg", 0), 0u) << block;
    auto* copy = LoadBlock<Rock>(block);
    EXPECT_EQ(copy->GetRockTextureName(), "data\\rock\\rock32.jpg");
    EXPECT_EQ(copy->GetElevation(), 5.0f);
    // This block has a model path and no texture key, so the loader has to supply the default
    // texture itself.
    auto* old = LoadBlock<Rock>("Path=" + shrub + "\n");
    EXPECT_EQ(old->GetRockTextureName(), Rock::DefaultTexture);
    EXPECT_EQ(old->GetModelPath(), shrub);
}

TEST_F(PlantTreeRockTest, PlantsAndTreesSwayOnlyOnTheHardwareDeviceWithWind) {
    auto* plant = Make<Plant>();
    plant->Create(shrub, Vec3(300, 0, 300), 0);
    auto* tree = Make<Tree>();
    tree->Create(shrub, Vec3(600, 0, 600), 0);
    EXPECT_NE(plant->GetModel()->GetFlags() & ModelFlags::WholeDynamic, 0u) << "a plant is dynamic from the start";
    // The tree starts out without dynamic parts while the plant is dynamic already, so the two
    // enter the loop below in different states.
    EXPECT_EQ(tree->GetModel()->GetFlags() & ModelFlags::HasDynamicParts, 0u);
    Settings& settings = *App::Get().GetSettings();
    struct Case {
        bool software;
        int32_t wind;
        bool sways;
    };
    // Each case lists the software device, the wind and the expected sway. Only hardware with wind
    // sways. The swaying case comes first, so the second one also proves that a refresh clears the
    // flags and does not just set them.
    for (const Case c : {Case{false, 2, true}, Case{true, 2, false}, Case{false, 0, false}}) {
        device->software = c.software;
        settings.windAmt = c.wind;
        // The list names its element type because a plant pointer and a tree pointer have no
        // common type to deduce.
        for (Accessory* object : std::initializer_list<Accessory*>{plant, tree}) {
            // The device and the wind are changed before the refresh, which brings the model's
            // flags into line with them. The model is then fetched again for each check and not
            // kept across the call.
            object->RefreshModel();
            EXPECT_EQ((object->GetModel()->GetFlags() & ModelFlags::WholeDynamic) != 0, c.sways)
                << object->GetClassName() << " software " << c.software << " wind " << c.wind;
            EXPECT_EQ((object->GetModel()->GetRoot().GetFlags() & ModelNodeFlags::Dynamic) != 0, c.sways);
        }
    }
    // Puts the device back to hardware before the fixture is torn down.
    device->software = false;
}

TEST_F(PlantTreeRockTest, FoliageIsDrawnAtOnceWithThePlantDetail) {
    auto* plant = Make<Plant>();
    plant->Create(shrub, Vec3(300, 0, 300), 0);
    std::vector<Mesh*> meshes;
    plant->GetModel()->CollectMeshes(meshes);
    ASSERT_FALSE(meshes.empty());
    for (Mesh* mesh : meshes) {
        EXPECT_EQ(mesh->sortMode, MeshSortMode::Never);
        EXPECT_EQ(mesh->material.nearDetailTexture.Get(), FindTexture(Plant::DetailTexture));
        // Having no charts is the expected state here, so code that walks a model's meshes has to
        // allow for null.
        EXPECT_EQ(mesh->GetCharts(), nullptr) << "lit by vertex, not lightmapped";
    }
}

TEST_F(PlantTreeRockTest, RowsDropAlignToTerrainAndNameTheirFolders) {
    // Keeps the order, so the comparisons below fix the sequence of the rows and not just their
    // presence.
    auto ids = [](const Props& rows) {
        std::vector<int32_t> out;
        for (const Prop& row : rows) {
            out.push_back(row.id);
        }
        return out;
    };
    // All three tables are built here first, since the checks below read them directly.
    Plant::BuildDefaultProps();
    Tree::BuildDefaultProps();
    Rock::BuildDefaultProps();
    EXPECT_EQ(ids(Plant::GetDefaultProps()), (std::vector<int32_t>{14, 3, 4, 6}));
    EXPECT_EQ(Plant::GetDefaultProps()[0].value, "Add Plant");
    EXPECT_EQ(Tree::GetDefaultProps()[0].value, "Add Tree/Shrub");
    EXPECT_EQ(Tree::GetDefaultProps().GetString(4, ""), "data\\tree\\Leucothoe1.qvm");
    // The rock's table is the plant's with row 15, the material, added between the model row 4 and
    // row 6.
    EXPECT_EQ(ids(Rock::GetDefaultProps()), (std::vector<int32_t>{14, 3, 4, 15, 6}));
    EXPECT_EQ(Rock::GetDefaultProps().GetString(15, ""), "data\\rock\\rock30.jpg");

    auto* rock = Make<Rock>();
    rock->Create(shrub, Vec3(300, 0, 300), 0, Rock::DefaultTexture);
    Props rows;
    rock->GetProps(rows);
    // An existing rock shows the five rows of its add tool and then seven more for size and
    // rotation. The checks below use positions in this list and not ids: position 2 is row 4,
    // position 5 is row 7 and position 8 is row 10.
    EXPECT_EQ(ids(rows), (std::vector<int32_t>{14, 3, 4, 15, 6, 7, 9, 8, 10, 11, 12, 13}));
    EXPECT_EQ(rows[0].value, "Edit Rock");
    EXPECT_EQ(rows[2].extra, "data\\rock\\model\\");
    EXPECT_EQ(rows[5].params, "1,1,3.000000,120.000000,3.000000,120.000000,Width");
    EXPECT_EQ(rows[8].params, "2,1,0.000000,359.000000,0.000000,359.000000,Rotate about X");
    auto* tree = Make<Tree>();
    tree->Create(shrub, Vec3(300, 0, 300), 0);
    Props treeRows;
    tree->GetProps(treeRows);
    // A tree that already stands shows the same four row ids as a plant's add tool, without the
    // seven that a rock gains.
    EXPECT_EQ(ids(treeRows), (std::vector<int32_t>{14, 3, 4, 6}));
    EXPECT_EQ(treeRows[0].value, "Edit Tree/Shrub");
    EXPECT_EQ(treeRows[2].extra, "data\\tree\\");
}
