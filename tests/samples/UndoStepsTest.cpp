// What an undo step keeps of the objects it took out of the garden: their own data, not what they built
// from it. Deleted ground regions, paths, ponds and streams give back their masks, grids and water, fences
// their sections and slopes and height grids their grids; an undo builds all of it again, the same as
// before.
#include "samples/Gardens.h"
#include "samples/SampleStage.h"

#include "SamplePaths.h"

#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include "core/App.h"
#include "document/ModelIterators.h"
#include "document/Scene.h"
#include "objects/buildings/Fence.h"
#include "objects/landscape/GroundRect.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Slope.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Steps the iterator until it returns null, so a model without meshes counts 0.
int32_t MeshCount(Model* model) {
    int32_t count = 0;
    ModelMeshIterator meshes(model);
    while (meshes.Next() != nullptr) {
        ++count;
    }
    return count;
}

// What an object has built: texels of its mask, meshes, water surfaces and grids of ground deltas.
struct Built {
    // Width times height of the mask texture, 0 without one: a 4 by 4 mask counts 16.
    int32_t maskTexels = 0;
    int32_t meshes = 0;
    bool water = false;
    bool grid = false;
    // Defaulted, so a field added here joins the comparison after the undo by itself.
    bool operator==(const Built&) const = default;
};

// The checks are separate ifs, not a chain: an object of several kinds passes through each
// matching block, and a later block overwrites a field that an earlier one set. Fields that no
// block sets stay 0 or false.
Built BuiltOf(Object& object) {
    Built built;
    if (object.IsKindOf(Region::ClassId)) {
        auto& region = static_cast<Region&>(object);
        Texture* mask = region.GetMask().GetTexture();
        built.maskTexels = mask != nullptr ? int32_t(mask->GetWidth()) * int32_t(mask->GetHeight()) : 0;
        built.grid = region.GetCachedHeightDeltas() != nullptr;
    }
    if (object.IsKindOf(Pond::ClassId)) {
        auto& pond = static_cast<Pond&>(object);
        built.water = pond.GetWaterSurface() != nullptr;
        built.meshes = MeshCount(pond.GetRockModel());
    }
    if (object.IsKindOf(Stream::ClassId)) {
        built.water = static_cast<Stream&>(object).GetWaterSurface() != nullptr;
    }
    if (object.IsKindOf(Fence::ClassId)) {
        built.meshes = MeshCount(static_cast<Fence&>(object).GetModel());
    }
    if (object.IsKindOf(Slope::ClassId)) {
        built.grid = static_cast<Slope&>(object).GetCachedHeightDeltas() != nullptr;
    }
    // The cast gives null for an object of another type, which leaves the grid flag as the blocks
    // above set it.
    if (const auto* rect = dynamic_cast<const GroundRectObject*>(&object)) {
        built.grid = rect->GetCachedHeightDeltas() != nullptr;
    }
    return built;
}

// Ponds and streams are not named here, so they are taken only when one of these checks holds for
// them too.
bool BuildsGround(const Object& object) {
    return object.IsKindOf(Region::ClassId) || object.IsKindOf(Fence::ClassId) || object.IsKindOf(Slope::ClassId) ||
           dynamic_cast<const GroundRectObject*>(&object) != nullptr;
}

class UndoStepsTest : public testing::TestWithParam<const char*> {
protected:
    ScratchFolder scratch;
};

TEST_P(UndoStepsTest, DeletedObjectsKeepOnlyTheirOwnDataUntilUndone) {
    std::string reason;
    std::unique_ptr<Samples::SampleStage> stage =
        Samples::SampleStage::Create(BuildPath(), scratch.Path() + "/log.txt", reason);
    ASSERT_NE(stage, nullptr) << reason;
    Scene& scene = stage->GetScene();
    ASSERT_TRUE(scene.Open(SamplePath(GetParam())));
    stage->Settle();
    // Taken once the stage has settled, the same point at which the text is compared after the
    // undo.
    const std::string document = scene.WriteDocumentText();

    // The two lists run in parallel: before[i] is what deleted[i] had built. The pointers are read
    // again after the deletion, so the objects must outlive their removal from the scene.
    std::vector<Object*> deleted;
    std::vector<Built> before;
    for (Object* object : scene.GetObjectList().GetObjects()) {
        if (BuildsGround(*object)) {
            deleted.push_back(object);
            before.push_back(BuiltOf(*object));
        }
    }
    // Keeps the loops below from passing on an empty or nearly empty list.
    ASSERT_GE(deleted.size(), 4u);
    scene.Select(deleted);
    scene.DeleteSelection();
    stage->Settle();
    for (size_t i = 0; i < deleted.size(); ++i) {
        const Built out = BuiltOf(*deleted[i]);
        // A small mask may remain, up to 16 texels, while meshes, water and grids must be gone
        // entirely.
        EXPECT_LE(out.maskTexels, 16) << deleted[i]->GetClassName() << " " << i;
        EXPECT_EQ(out.meshes, 0) << deleted[i]->GetClassName() << " " << i;
        EXPECT_FALSE(out.water) << deleted[i]->GetClassName() << " " << i;
        EXPECT_FALSE(out.grid) << deleted[i]->GetClassName() << " " << i;
    }

    // A single undo has to bring back the whole selection, so the deletion must be one step.
    App::Get().Undo();
    stage->Settle();
    for (size_t i = 0; i < deleted.size(); ++i) {
        EXPECT_TRUE(BuiltOf(*deleted[i]) == before[i]) << deleted[i]->GetClassName() << " " << i;
    }
    // Comparing the whole text also catches a changed value or object order that the counts in
    // Built would not show.
    EXPECT_EQ(scene.WriteDocumentText(), document);
}

INSTANTIATE_TEST_SUITE_P(Samples, UndoStepsTest, testing::Values("Backyard Pond", "Hillside Stream"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             // Test names may not hold spaces: "Backyard Pond" becomes
                             // "BackyardPond".
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

} // namespace
