// The test document of the ground objects, as the program opens it: every region, path, slope, height
// grid and height map comes back with its material and place, the patio drawn above the lawn, and the
// ground shaped by them once the terrain has rebuilt.
#include "GroundAppFixture.h"

#include "core/App.h"
#include "objects/landscape/HeightMap.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Terrain.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <map>

using GroundDocumentTest = GroundAppTest;

TEST_F(GroundDocumentTest, OpensWithEveryObjectAndShapesTheGround) {
    ASSERT_TRUE(scene->Open(FixturePath("../landscape/fixtures/ground-objects.qmd")));
    std::map<std::string, int> counts;
    Region* top = nullptr;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        ++counts[object->GetClassName()];
        if (object->IsKindOf(ClassIds::Region) &&
            (top == nullptr || object->GetRenderPriority() > top->GetRenderPriority())) {
            top = static_cast<Region*>(object);
        }
    }
    EXPECT_EQ(counts["Region"], 4);
    EXPECT_EQ(counts["Path"], 2);
    EXPECT_EQ(counts["Slope"], 2);
    EXPECT_EQ(counts["HeightGrid"], 2);
    EXPECT_EQ(counts["HeightMap"], 2);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(top->GetGroundTexture(), nullptr);
    EXPECT_EQ(top->GetGroundTexture()->GetName(), "data\\region\\patio3.jpg") << "the patio was brought to the top";
    EXPECT_TRUE(top->GetGroundTexture()->IsOwnImage()) << "the material is bundled";

    for (int frame = 0; frame < 3; ++frame) {
        scene->Update();
    }
    auto ground = [](float x, float z) {
        return Terrain::GetSceneTerrain()->GetHeightAt(Vec3(x, 0, z), nullptr, nullptr);
    };
    EXPECT_GT(ground(1020, 1620), 10.0f) << "the raised mound";
    EXPECT_GT(ground(1850, 900), 30.0f) << "the height-grid hill";
    EXPECT_NEAR(ground(1344, 2600), 36.0f, 0.5f) << "the plateau beyond the north slope";
    EXPECT_EQ(ground(1344, 1344), 0.0f) << "the lawn lies flat";
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (object->IsKindOf(ClassIds::HeightMap)) {
            EXPECT_TRUE(static_cast<HeightMap*>(object)->GetImage()->IsOwnImage()) << "the height image is bundled";
        }
    }
}
