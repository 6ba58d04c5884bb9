// The property panels of retaining walls, edging, decks, deck stairs and fences over the real objects:
// which rows each enables in its tool form and its object form, the edit-points toggles, the help topics,
// and the fence's button that saves its style.
#include "landscapeui/PanelsFixture.h"

#include "core/ClassIds.h"
#include "document/PanelFactory.h"
#include "document/PanelHooks.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"
#include "platform/TestDriver.h"
#include "ui/UIGroups.h"

#include <gtest/gtest.h>

namespace {

using namespace panels;

class HardscapePanelsTest : public ObjectPanelsTest {
protected:
    void RegisterMoreClasses() override { RegisterBuildingClasses(); }
};

const std::vector<Vec3> Line = {Vec3(1000, 0, 1000), Vec3(1100, 0, 1000), Vec3(1100, 0, 1100)};

RetWall* MakeWall(ObjectPanelsTest& t, bool level) {
    auto* wall = t.Make<RetWall>();
    wall->Create(Line, {0, 0, 0}, false, {6, 6, 6}, {36, 36, 36}, true, level, true);
    return wall;
}

} // namespace

TEST_F(HardscapePanelsTest, EveryPanelEnablesItsRowsByItsRulesInBothForms) {
    const PanelCase cases[] = {
        // Width and sharpness act on the selected points in point editing; so does the height, unless the
        // wall is level (its height is the first point's then).
        {"Retaining wall",
         ClassIds::RetWall,
         [](ObjectPanelsTest& t) { return MakeWall(t, false); },
         RetWall::GetDefaultProps,
         RetWall::PropEditPoints,
         {101, 537},
         {{9, "edeede"}, {10, "edeede"}, {11, "edeede"}, {6, "---eee"}, {4, "eeeeee"}}},
        {"Level retaining wall",
         ClassIds::RetWall,
         [](ObjectPanelsTest& t) { return MakeWall(t, true); },
         RetWall::GetDefaultProps,
         RetWall::PropEditPoints,
         {101, 537},
         {{9, "edeede"}, {11, "edeedd"}}},
        // Edging has no level row, which counts as off.
        {"Edging",
         ClassIds::Edging,
         [](ObjectPanelsTest& t) {
             auto* edging = t.Make<Edging>();
             edging->Create(Line, {0, 0, 0}, false, {2, 2, 2}, {6, 6, 6});
             return edging;
         },
         Edging::GetDefaultProps,
         RetWall::PropEditPoints,
         {136, 565},
         {{9, "edeede"}, {10, "edeede"}, {11, "edeede"}, {7, "------"}, {5, "------"}}},
        // Only an object's panel has the button that saves its style.
        {"Fence",
         ClassIds::Fence,
         [](ObjectPanelsTest& t) {
             auto* fence = t.Make<Fence>();
             fence->Create(Line, "", Fence::DefaultStyleFile, 0, false, false);
             return fence;
         },
         Fence::GetDefaultProps,
         Fence::PropEditPoints,
         {98, 534},
         {{4, "eeeeee"}, {9, "eeeeee"}, {5, "eeeeee"}, {6, "eeeeee"}, {22, "---eee"}}},
        // The railing row acts on the edges between selected points while points are edited.
        {"Deck",
         ClassIds::Deck,
         [](ObjectPanelsTest& t) {
             auto* deck = t.Make<Deck>();
             deck->Create(Line, Deck::DefaultTexture, 24, 0, 1, true);
             return deck;
         },
         Deck::GetDefaultProps,
         Deck::PropEditPoints,
         {99, 535},
         {{9, "eeeedd"}, {4, "eeeeee"}, {5, "eeeeee"}, {7, "eeeeee"}}},
        // The height is set by hand only while it is not found by itself: the Add table has it found.
        {"Deck stairs",
         ClassIds::DeckStairs,
         [](ObjectPanelsTest& t) {
             auto* stairs = t.Make<DeckStairs>();
             stairs->SetParams(Vec3(), 36, 7, 10, false, 30, true, true);
             return stairs;
         },
         DeckStairs::GetDefaultProps,
         0,
         {100, 536},
         {{8, "dddeee"}, {4, "eeeeee"}, {7, "eeeeee"}, {10, "eeeeee"}}},
    };
    for (const PanelCase& c : cases) {
        CheckRules(c);
    }
}

TEST_F(HardscapePanelsTest, AFenceToolPanelIgnoresTheSaveButton) {
    static int s_saves = 0;
    const auto saved = GetPanelHooks().saveFenceStyle;
    GetPanelHooks().saveFenceStyle = [](Object*, std::string&) {
        ++s_saves;
        return false;
    };
    std::unique_ptr<PropDlg> tool = Show(CreateToolPanel(ClassIds::Fence, &Fence::GetDefaultProps()));
    ASSERT_NE(nullptr, tool);
    tool->OnButton(Fence::PropSaveStyle);
    EXPECT_EQ(0, s_saves);
    GetPanelHooks().saveFenceStyle = saved;
}
