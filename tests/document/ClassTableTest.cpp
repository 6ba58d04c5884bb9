// The class ids are part of the document format: the whole table is pinned here, with the registry's
// slots that the table gives it.
#include "core/App.h"
#include "core/ClassRegistry.h"
#include "core/Control.h"
#include "core/ControlTable.h"
#include "document/EngineClass.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The position gives the id: index i stands for id i + 1, so Scene at index 0 is 1 and Pond at
// index 26 is 27. A name inserted or removed in the middle would shift every id after it.
constexpr const char* s_expectedOrder[] = {
    "Scene",
    "View",
    "LightEffect",
    "ParticleEmitter",
    "Skybox",
    "WaterRippleEmitter",
    "Accessory",
    "Actor",
    "BuildingLight",
    "Building",
    "Deck",
    "DeckStairs",
    "Dimension",
    "Door",
    "Edging",
    "Fence",
    "Fountain",
    "Group",
    "HeightGrid",
    "HeightMap",
    "JumpingJet",
    "Light",
    "LotBoundary",
    "Path",
    "Picture",
    "Plant",
    "Pond",
    "RealtimeCamera",
    "Region",
    "RetWall",
    "Rock",
    "RockBorder",
    "Slope",
    "Stream",
    "Terrain",
    "RenderTerrainLMap",
    "Text",
    "Tree",
    "TreeEditor",
    "Waterfall",
    "Window",
    "AddAccessoryTool",
    "AddBuildingLightTool",
    "AddBuildingTool",
    "AddDeckStairsTool",
    "AddDeckTool",
    "AddDimensionTool",
    "AddDoorTool",
    "AddEdgingTool",
    "AddFenceTool",
    "AddFountainTool",
    "AddHeightGridTool",
    "AddHeightMapTool",
    "AddJumpingJetTool",
    "AddLightTool",
    "AddLotBoundaryTool",
    "AddPathTool",
    "AddPictureTool",
    "AddPlantTool",
    "AddPondTool",
    "AddRealtimeCameraTool",
    "AddRegionTool",
    "AddRetWallTool",
    "AddRockBorderTool",
    "AddRockTool",
    "AddSlopeTool",
    "AddStreamTool",
    "AddTextTool",
    "AddTreeEditorTool",
    "AddTreeTool",
    "AddWaterfallTool",
    "AddWindowTool",
    "MoveTool",
    "OrbitTool",
    "PanTool",
    "RealtimeTool",
    "RotateTool",
    "ScaleTool",
    "SelectTool",
    "SubMoveTool",
    "SubRotateTool",
    "SubScaleTool",
    "SubSelectTool",
    "ZoomTool",
    "SoundEffect",
    "Bird",
    "Butterfly",
    "Fish",
    "FishFood",
};

// Filled by the StaticInit of the two classes below and read by the InitClasses test.
std::vector<int32_t> s_initOrder;

// A small class with real code behind a table id, so that its slot is more than a placeholder. Its
// set-up does nothing but note its id, which makes the order of the set-up calls visible.
struct Fish : Control {
    static constexpr int32_t ClassId = ClassIds::Fish;
    static constexpr const char* ClassName = "Fish";
    // The slots come from the real class table, so the id and name here have to agree with the
    // entry there.
    static std::span<const ClassTableEntry> GetSlotTable() { return GetClassTable(); }
    using Control::Control;
    static void StaticInit() { s_initOrder.push_back(ClassId); }
};

// Its id, 86, is below the 88 of Fish, so the pair has a definite id order to check.
struct Bird : Control {
    static constexpr int32_t ClassId = ClassIds::Bird;
    static constexpr const char* ClassName = "Bird";
    static std::span<const ClassTableEntry> GetSlotTable() { return GetClassTable(); }
    using Control::Control;
    static void StaticInit() { s_initOrder.push_back(ClassId); }
};

// Registered in the reverse of their id order, as files may be initialised in any order.
ClassInfoOf<Fish> s_fish;
// Objects of one file are constructed in the order they are defined, so Fish registers first.
// Swapping the two would let a plain registration order pass the InitClasses test.
ClassInfoOf<Bird> s_bird;

TEST(ClassRegistry, IdTableIsPinned) {
    // The sizes are asserted before the loop, which uses one index for both lists and would
    // otherwise read past the shorter one.
    ASSERT_EQ(std::size(s_expectedOrder), 89u);
    ASSERT_EQ(ClassIds::Count, 89);
    auto table = GetClassTable();
    ASSERT_EQ(table.size(), 89u);
    ClassRegistry& registry = ClassRegistry::Get();
    // Ids start at 1, so slots 0 to 89 make 90; more are allowed.
    EXPECT_GE(registry.GetEntryCount(), 90);
    for (size_t i = 0; i < table.size(); ++i) {
        int32_t id = static_cast<int32_t>(i) + 1;
        EXPECT_EQ(table[i].id, id);
        EXPECT_STREQ(table[i].name, s_expectedOrder[i]) << "id " << id;
        // Whether the class's own code is present or only its placeholder, the slot keeps id and name.
        ClassInfo* info = registry.Find(id);
        // This stops the test on a missing slot, because the lines below use the pointer.
        ASSERT_NE(info, nullptr) << s_expectedOrder[i];
        EXPECT_EQ(info->GetClassId(), id);
        EXPECT_STREQ(info->GetName(), s_expectedOrder[i]);
        // Lookup by name must give the very object that lookup by id gave.
        EXPECT_EQ(registry.FindByName(s_expectedOrder[i]), info);
    }
    // The loop compares table entries only; these lines tie the named constants to their numbers
    // as well.
    EXPECT_EQ(ClassIds::Scene, 1);
    EXPECT_EQ(ClassIds::Pond, 27);
    EXPECT_EQ(ClassIds::MoveTool, 73);
    EXPECT_EQ(ClassIds::FishFood, 89);
}

TEST(ClassRegistry, EveryBaseIsAnAbstractBaseOrAnEarlierListedClass) {
    // These bases have no entry of their own in the class table, so they have to be named here. A
    // new base without an id needs adding, or the classes derived from it fail the check.
    const std::set<std::string> abstractBases = {"Control",      "Object",           "Effect",           "WallObject",
                                                 "Tool",         "TransformTool",    "SubTransformTool", "CreateTool",
                                                 "AddShapeTool", "AddWallObjectTool"};
    // The names are gathered in a pass of their own, so a base is found wherever in the table it
    // stands.
    std::set<std::string> listed;
    for (const ClassTableEntry& entry : GetClassTable()) {
        listed.insert(entry.name);
    }
    for (const ClassTableEntry& entry : GetClassTable()) {
        EXPECT_TRUE(abstractBases.count(entry.baseName) || listed.count(entry.baseName))
            << entry.name << " derives from " << entry.baseName;
        // A class naming itself as base would pass the check above, since its own name is listed.
        // The std::string makes this compare characters and not addresses.
        EXPECT_NE(std::string(entry.name), entry.baseName);
    }
}

TEST(ClassRegistry, InitClassesRunsEachClassSetUpInIdOrder) {
    EXPECT_FALSE(ClassRegistry::Get().IsPlaceholder(ClassIds::Fish));
    // Butterfly stands for a class with no code in the test program; registering one for it would
    // break this line and the last test.
    EXPECT_TRUE(ClassRegistry::Get().IsPlaceholder(ClassIds::Butterfly));
    EXPECT_EQ(ClassRegistry::Get().Find(ClassIds::Bird), &s_bird);
    // Cleared first, so that ids noted by an earlier InitClasses call do not count.
    s_initOrder.clear();
    ClassRegistry::Get().InitClasses();
    EXPECT_EQ(s_initOrder, (std::vector<int32_t>{ClassIds::Bird, ClassIds::Fish}));
}

TEST(ClassRegistry, ClassWithoutCodeCreatesNothing) {
    App& app = App::Get();
    // The control table belongs to the shared App, so its size is measured against this starting
    // count and not against zero.
    int32_t entries = app.GetControlTable().GetEntryCount();
    EXPECT_EQ(app.CreateControl(ClassIds::Butterfly), nullptr);
    EXPECT_EQ(app.GetControlTable().GetLiveCount(), 0);
    // The failed creation may leave one more entry behind, but no live control.
    EXPECT_LE(app.GetControlTable().GetEntryCount(), entries + 1);
    app.GetControlTable().DeleteAll();
}

} // namespace
