// The Add tools of houses, doors, windows and house lights over the real objects: a house needs three
// points; a wall object's ghost hangs on the nearest wall of the house under the mouse, on the grid with grid
// snap, and is neither drawn nor committed off the house.
#include "CreateToolFixture.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/DefaultPropTables.h"
#include "document/Props.h"
#include "edittools/BuildingTools.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/Openings.h"
#include "platform/window/Input.h"

#include <cmath>

namespace fixture {
namespace {

class BuildingToolTest : public CreateToolTest {
protected:
    ~BuildingToolTest() override { ResetDefaultProps(); }

    Building* AddHouse() {
        auto* house = static_cast<Building*>(App::Get().CreateControl(ClassIds::Building));
        house->Create({{900, 0, 900}, {900, 0, 1100}, {1100, 0, 1100}, {1100, 0, 900}}, 120, 0, 45, "", "",
                      Building::DefaultTrimColor);
        scene->AddObject(house, true);
        return house;
    }
};

} // namespace

TEST_F(BuildingToolTest, AHouseNeedsThreePoints) {
    Props& table = Building::GetDefaultProps();
    table[table.Find(Building::PropHeight)].value = "96";
    table[table.Find(Building::PropPitch)].value = "30";
    Choose(ClassIds::AddBuildingTool);
    Click({1000, 0, 1000});
    RightClick({1300, 0, 1000});
    EXPECT_TRUE(ObjectsOf(ClassIds::Building).empty()) << "two points make no house";
    EXPECT_EQ(ClassIds::AddBuildingTool, scene->GetTool()->GetClassId());
    RightClick({1300, 0, 1300});
    const std::vector<Object*> houses = ObjectsOf(ClassIds::Building);
    ASSERT_EQ(1u, houses.size());
    auto* house = static_cast<Building*>(houses[0]);
    EXPECT_EQ(3, house->GetPointCount());
    EXPECT_TRUE(house->GetOutline()->IsClosed());
    EXPECT_FLOAT_EQ(96, house->GetWallHeight());
    EXPECT_FLOAT_EQ(30, house->GetRoofPitch());
    EXPECT_EQ(Building::DefaultTrimColor, house->GetTrimColor());
    EXPECT_EQ(Building::DefaultRoofTexture, house->GetRoofTextureName());
}

TEST_F(BuildingToolTest, AWallObjectHangsOnlyOnAHouse) {
    auto* tool = static_cast<AddWallObjectTool*>(Choose(ClassIds::AddWindowTool));
    // Over empty ground the ghost is on no wall: it is not drawn and a click adds nothing.
    MoveTo({1500, 0, 1500});
    auto* ghost = dynamic_cast<Window*>(tool->GetGhost());
    ASSERT_NE(nullptr, ghost);
    EXPECT_FALSE(tool->IsMounted());
    Click({1500, 0, 1500});
    EXPECT_TRUE(ObjectsOf(ClassIds::Window).empty());

    // Over the house it stands on the wall nearest the point under the mouse.
    Building* house = AddHouse();
    MoveTo({1000, 240, 1090});
    ASSERT_TRUE(tool->IsMounted());
    EXPECT_EQ(house, ghost->GetBuilding());
    Vec3 at = ghost->GetTransform().GetTranslation();
    EXPECT_NEAR(1100, at.z, 1e-2f) << "on the wall along z = 1100";
    EXPECT_FLOAT_EQ(36, ghost->GetStoredElevation());
    // With grid snap the point hit is on the 24-unit grid.
    App::Get().GetSettings()->gridSnap = true;
    MoveTo({1010, 240, 1090});
    at = ghost->GetTransform().GetTranslation();
    EXPECT_NEAR(0.0f, std::fmod(at.x, 24.0f), 1e-2f) << at.x;
    App::Get().GetSettings()->gridSnap = false;

    // Off the house again the ghost leaves its wall: not drawn, not committed.
    MoveTo({1500, 0, 1500});
    EXPECT_FALSE(tool->IsMounted());
    EXPECT_FALSE(ghost->IsAttached());
    const size_t listed = house->GetWallObjects().size();
    Click({1500, 0, 1500});
    EXPECT_TRUE(ObjectsOf(ClassIds::Window).empty());
    EXPECT_EQ(0u, listed);

    // With CTRL the tool stays for the next one.
    window.ctrlDown = true;
    Click({1000, 240, 1090});
    window.ctrlDown = false;
    ASSERT_EQ(1u, ObjectsOf(ClassIds::Window).size());
    NextFrame();
    EXPECT_EQ(ClassIds::AddWindowTool, scene->GetTool()->GetClassId());
    Click({1090, 240, 1000});
    ASSERT_EQ(2u, ObjectsOf(ClassIds::Window).size());
    EXPECT_EQ(2u, house->GetWallObjects().size());
    NextFrame();
    EXPECT_EQ(ClassIds::MoveTool, scene->GetTool()->GetClassId());
}

} // namespace fixture
