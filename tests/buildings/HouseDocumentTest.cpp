// The street of houses that the README's run command opens: it reads whole with the bundled content, every
// house builds its shell with the roof it is meant to have, and every door, window and house light hangs
// on its house's wall, in front of it and within its height.
#include "HouseFixture.h"

#include "objects/buildings/Building.h"
#include "objects/buildings/WallObject.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

using namespace house;

TEST_F(HouseTest, TheHousesDocumentOpensWithEveryHouseBuilt) {
    DataFileSystem::Options options;
    options.installFolder = BuildPath();
    files = std::make_unique<DataFileSystem>(options);
    const size_t before = Log().size();
    ASSERT_TRUE(scene->Open(FixturePath("fixtures/houses.qmd"))) << Log();
    Frame();
    // What the document and its houses wrote to the log.
    const std::string opened = Log().substr(before);
    EXPECT_EQ(opened.find("Model data\\"), std::string::npos) << "a model of the houses is missing:\n" << opened;
    EXPECT_EQ(opened.find("Invalid"), std::string::npos) << opened;
    EXPECT_EQ(opened.find("orphaned"), std::string::npos) << opened;

    std::vector<Building*> houses;
    std::map<std::string, int> counts;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        ++counts[object->GetClassName()];
        if (object->IsKindOf(ClassIds::Building)) {
            houses.push_back(static_cast<Building*>(object));
        }
    }
    ASSERT_EQ(houses.size(), 6u);
    int raised = 0;
    // The test's texture reader serves no files: the houses' textures must be among the bundled ones.
    auto bundled = [](const std::string& dataPath) {
        std::string relative = dataPath.substr(std::string("data\\").size());
        std::replace(relative.begin(), relative.end(), '\\', '/');
        return std::filesystem::exists(BuiltDataPath(relative));
    };
    for (Building* house : houses) {
        EXPECT_TRUE(bundled(house->GetRoofTextureName())) << house->GetRoofTextureName();
        EXPECT_TRUE(bundled(house->GetWallTextureName())) << house->GetWallTextureName();
        Model& model = *house->GetModel();
        EXPECT_EQ(MeshCount(model, "Roof"), house->GetRoofPitch() > 0 ? 2u : 1u) << house->GetRoofTextureName();
        raised += Child(model, "Floor") != nullptr ? 1 : 0;
        std::map<std::string, int> hung;
        for (const Handle& handle : house->GetWallObjects()) {
            auto* hanging = ResolveObjectHandle<WallObject>(handle);
            ASSERT_NE(hanging, nullptr);
            EXPECT_EQ(hanging->GetBuilding(), house);
            ++hung[hanging->GetClassName()];
            // It stands on the floor, its top within the wall (twice the wall on a gable), and faces out.
            const BoundingBox box = hanging->GetBounds();
            EXPECT_GE(box.min.y, house->GetFloorHeight() - 0.01f) << hanging->GetModelPath();
            EXPECT_LE(box.max.y, house->GetFloorHeight() + 2 * house->GetWallHeight()) << hanging->GetModelPath();
        }
        EXPECT_EQ(hung["Door"], 1) << house->GetWallTextureName();
        EXPECT_GE(hung["Window"], 2) << house->GetWallTextureName();
        EXPECT_EQ(hung["BuildingLight"], 1) << house->GetWallTextureName();
    }
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(counts["Door"], 6);
    EXPECT_EQ(counts["BuildingLight"], 6);

    // The street opens in the plan with every house whole in it, in a view as wide as it is tall or wider.
    ASSERT_TRUE(view->IsTopDown());
    const Rect client = view->GetClientRect();
    const float half = float(client.GetHeight()) / 2.0f;
    const Vec2 middle(float(client.GetWidth()) / 2.0f, half);
    for (Building* house : houses) {
        const BoundingBox box = house->GetBounds();
        for (const float x : {box.min.x, box.max.x}) {
            for (const float z : {box.min.z, box.max.z}) {
                const Vec2 at = view->WorldToScreen(Vec3(x, box.max.y, z));
                EXPECT_LT(std::fabs(at.x - middle.x), half) << house->GetWallTextureName() << " at x " << x;
                EXPECT_LT(std::fabs(at.y - middle.y), half) << house->GetWallTextureName() << " at z " << z;
            }
        }
    }
}
