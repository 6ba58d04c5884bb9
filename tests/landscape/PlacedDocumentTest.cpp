// The garden of placed objects that the README's run command opens: it reads whole with the bundled
// models, holds every class of placed object and mark, and every object stands where the document put it.
#include "PlacedFixture.h"

#include "objects/landscape/Accessory.h"
#include "support/TestPaths.h"

#include <map>

using placed::PlacedTest;

TEST_F(PlacedTest, TheFixtureGardenOpensWithEveryPlacedClass) {
    // The bundled data, so the garden's own models are read.
    DataFileSystem::Options options;
    options.installFolder = BuildPath();
    files = std::make_unique<DataFileSystem>(options);
    ASSERT_TRUE(scene->Open(FixturePath("fixtures/placed-objects.qmd"))) << Log();
    std::map<std::string, int> counts;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        ++counts[object->GetClassName()];
    }
    for (const char* name :
         {"Accessory", "Plant", "Tree", "Rock", "Light", "RockBorder", "Picture", "Text", "Dimension", "LotBoundary"}) {
        EXPECT_GE(counts[name], 1) << name;
    }
    EXPECT_GE(counts["Light"], 2);
    EXPECT_FALSE(LogHas("Model data\\")) << "a model of the garden is missing:\n" << Log();
    // The placed models stand on the ground: none is far above or below the terrain under it.
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (!object->IsKindOf(ClassIds::Accessory)) {
            continue;
        }
        auto* placedModel = static_cast<Accessory*>(object);
        const float ground = placedModel->GetGroundHeight(object->IsKindOf(ClassIds::Plant));
        const Vec3 origin = Vec3().Transform(placedModel->GetTransform());
        EXPECT_NEAR(origin.y, ground + placedModel->GetElevation(), 0.5f) << placedModel->GetModelPath();
    }
}
