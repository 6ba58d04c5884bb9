// The property panels of houses, doors, windows and house lights over the real objects: the house's gable row
// serves only while a wall's two points are selected in point editing, and each wall object's panel answers
// its own help topics.
#include "landscapeui/PanelsFixture.h"

#include "document/ClassIds.h"
#include "document/PanelFactory.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/buildings/BuildingLight.h"
#include "objects/buildings/Openings.h"
#include "ui/UIGroups.h"

#include <gtest/gtest.h>

namespace {

using namespace panels;

class HousePanelsTest : public ObjectPanelsTest {
protected:
    void RegisterMoreClasses() override { RegisterBuildingClasses(); }
};

const std::vector<Vec3> Footprint = {Vec3(1000, 0, 1000), Vec3(1000, 0, 1240), Vec3(1480, 0, 1240),
                                     Vec3(1480, 0, 1000)};

Building* MakeHouse(ObjectPanelsTest& t) {
    auto* house = t.Make<Building>();
    house->Create(Footprint, 120, 0, 45, Building::DefaultRoofTexture, Building::DefaultWallTexture,
                  Building::DefaultTrimColor);
    return house;
}

} // namespace

TEST_F(HousePanelsTest, TheGableRowServesOnlyASelectedWall) {
    const PanelCase houseCase = {
        "House",
        ClassIds::Building,
        [](ObjectPanelsTest& t) { return MakeHouse(t); },
        Building::GetDefaultProps,
        Building::PropEditPoints,
        PanelHelp::Building,
        // One selected point is no wall: the row stays off in every state.
        {{Building::PropGable, "dddddd"}, {Building::PropHeight, "eeeeee"}, {Building::PropTrimColor, "eeeeee"}}};
    CheckRules(houseCase);

    // Both ends of a wall selected in point editing: the row serves that wall.
    Building* house = MakeHouse(*this);
    house->SetSelected(true);
    scene->SetPointMode(true);
    scene->SelectPoints({{house, 1}, {house, 2}});
    std::unique_ptr<PropDlg> dlg = Show(house->CreatePropDlg({house}));
    ASSERT_NE(nullptr, dlg);
    ASSERT_NE(nullptr, dlg->FindControl(Building::PropGable));
    EXPECT_TRUE(dlg->FindControl(Building::PropGable)->IsEnabled());
    scene->SetPointMode(false);
    scene->SelectPoints({});
}

TEST_F(HousePanelsTest, WallObjectPanelsAnswerTheirOwnTopics) {
    Building* house = MakeHouse(*this);
    const struct {
        int32_t classId;
        Props& (*table)();
        PanelTopics topics;
    } cases[] = {{ClassIds::Door, Door::GetDefaultProps, PanelHelp::Door},
                 {ClassIds::Window, Window::GetDefaultProps, PanelHelp::Window},
                 {ClassIds::BuildingLight, BuildingLight::GetDefaultProps, PanelHelp::BuildingLight}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classId);
        auto* object = static_cast<WallObject*>(App::Get().CreateControl(c.classId));
        object->Create(c.table().GetString(WallObject::PropModel, ""), Vec3(1200, 0, 1000), 10);
        object->AttachToNearestWall(Vec3(1200, 0, 1000));
        scene->AddObject(object, true);
        ASSERT_TRUE(object->IsAttached());
        EXPECT_EQ(house, object->GetBuilding());
        std::unique_ptr<PropDlg> tool = Show(CreateToolPanel(c.classId, &c.table()));
        ASSERT_NE(nullptr, tool);
        EXPECT_EQ(c.topics.tool, tool->GetHelpTopic());
        std::unique_ptr<PropDlg> panel = Show(object->CreatePropDlg({object}));
        ASSERT_NE(nullptr, panel);
        EXPECT_EQ(c.topics.object, panel->GetHelpTopic());
        EXPECT_NE(nullptr, panel->FindControl(WallObject::PropModel));
        EXPECT_NE(nullptr, panel->FindControl(WallObject::PropElevation));
        EXPECT_EQ(c.classId == ClassIds::BuildingLight, panel->FindControl(BuildingLight::PropColor) != nullptr);
    }
}
