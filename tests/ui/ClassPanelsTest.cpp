// The per-class panels: their enabling rules in both modes over every state of point editing, the
// edit-points toggle, the button reactions that call into the classes, the help topics, the panel of a
// mixed selection.
#include "PanelTestSupport.h"

#include "document/PanelFactory.h"
#include "objects/ambient/RealtimeCamera.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"
#include "objects/landscape/Accessory.h"
#include "objects/landscape/Dimension.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/HeightMap.h"
#include "objects/landscape/LotBoundary.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/RockBorder.h"
#include "objects/landscape/Slope.h"
#include "objects/landscape/TreeEditor.h"
#include "objects/water/Pond.h"
#include "ui/ClassPanels.h"
#include "ui/PanelClasses.h"
#include "ui/UIStrings.h"

namespace panel {
namespace {

// The states the rules read, in the order of the expectation strings.
enum class PointState { Off, OnWithoutPoints, OnWithPoints, OnWithSegment };
// The index into this array is also the column within each half of an expectation string, so a
// state added or moved here has to be matched in all the strings.
constexpr PointState States[] = {PointState::Off, PointState::OnWithoutPoints, PointState::OnWithPoints,
                                 PointState::OnWithSegment};

// One class with one setting of its check boxes. A class whose rules depend on a check box has a
// case for each value, as the deck stairs do with auto height off and on.
struct RuleCase {
    const char* name;
    int32_t classId;
    int32_t toggle;                                      // the toggle row, 0 for none
    // An empty value stands for a mixed one, as in the mixed accessory case. RowsOf places only
    // the ids 2 to 13, so a check box outside that range would never reach the panel.
    std::vector<std::pair<int32_t, const char*>> checks; // check box rows and their values
    int32_t camera;                                      // a camera row, 0 for none
    // Per row: enabled ('e') or disabled ('d') in the tool panel for the four states, then in the
    // object panel.
    std::vector<std::pair<int32_t, const char*>> expected;
};

// Adds the panel makers to the base fixture. They are registered once the base is set up and
// cleared before it is torn down, so no maker outlives the test that registered it.
class ClassPanelsTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        RegisterPanelClasses();
    }
    void TearDown() override {
        ClearPanelMakers();
        PanelTest::TearDown();
    }

    // Rows 2 to 13 of a class: the toggle, the check boxes and the camera where the case puts them,
    // numbers elsewhere.
    static std::vector<Prop> RowsOf(const RuleCase& c) {
        // The title and the group come first, with the ids 0 and 1 that the loop below leaves
        // free.
        std::vector<Prop> rows{Prop(0, c.name, PropType::PropTitle), Prop(1, "Shape", PropType::PropGroup, "1")};
        for (int32_t id = 2; id <= 13; ++id) {
            const auto check = std::find_if(c.checks.begin(), c.checks.end(), [id](auto& p) { return p.first == id; });
            // The first match wins: toggle, then check box, then camera. A toggle or camera of 0
            // means none and matches nothing, because the ids start at 2.
            if (id == c.toggle) {
                rows.push_back(Prop(id, "Edit points", PropType::PropToggle));
            } else if (check != c.checks.end()) {
                rows.push_back(Prop(id, check->second, PropType::PropCheckbox, "Check"));
            } else if (id == c.camera) {
                rows.push_back(Prop(id, "", PropType::PropCamera));
            } else {
                // Every id without a special role still gets a row, so FindControl has a control
                // to find for each number row that an expectation names.
                rows.push_back(MakeFloatProp(id, UnitKind::Number, 1.0f, 0, 0.0f, 10.0f, "Number"));
            }
        }
        return rows;
    }

    // Puts a selected object with a three-point outline into the scene. The points matter to
    // Enter, which selects them by index, and the object stays in the scene after the caller is
    // done with it.
    PanelObject* AddOutlined(int32_t classId, std::vector<Prop> rows) {
        // The cast is unchecked and relies on the application creating a PanelObject for this
        // class id.
        auto* object = static_cast<PanelObject*>(App::Get().CreateControl(classId));
        object->rows = std::move(rows);
        object->hasOutline = true;
        object->outline.Set(Matrix::Identity(), {Vec3(0, 0, 0), Vec3(100, 0, 0), Vec3(100, 0, 100)}, nullptr, true,
                            nullptr);
        scene->AddObject(object, true);
        object->SetSelected(true);
        return object;
    }

    // Brings the scene into one of the four states. The mode is set first and the points after it,
    // and the object needs an outline with at least two points for the segment state.
    void Enter(PointState state, PanelObject& object) {
        scene->SetPointMode(state != PointState::Off);
        std::vector<ObjectPointRef> points;
        if (state == PointState::OnWithPoints) {
            points = {{&object, 0}};
        } else if (state == PointState::OnWithSegment) {
            // Points 0 and 1 are neighbours on the outline, which makes the pair a segment.
            points = {{&object, 0}, {&object, 1}};
        }
        // This also runs with an empty list, so that points chosen for an earlier state do not
        // carry over into Off or OnWithoutPoints.
        scene->SelectPoints(points);
    }
};

// Builds a fresh panel for each case, panel kind and state, 8 panels per case, and compares each
// listed row with its letter. Cases with no listed rows still check their toggle.
TEST_F(ClassPanelsTest, EveryClassEnablesItsRowsByItsRules) {
    using Cam = RealtimeCamera;
    constexpr int32_t StairsAuto = DeckStairs::PropAutoHeight;
    constexpr int32_t Align = Accessory::PropAlignToTerrain;
    // Reading a string: "edeeedee" is "edee" for both panels, so the row is disabled only while
    // point editing is on with no point selected. "ddddddde" enables the gable row solely in the
    // object panel with a segment selected.
    const RuleCase cases[] = {
        {"Building",
         ClassIds::Building,
         Building::PropEditPoints,
         {{Building::PropGable, "1"}},
         0,
         {{Building::PropGable, "ddddddde"}}},
        {"Deck",
         ClassIds::Deck,
         Deck::PropEditPoints,
         {{Deck::PropRailing, "1"}},
         0,
         {{Deck::PropRailing, "eeeeedde"}}},
        {"Deck stairs, auto height off",
         ClassIds::DeckStairs,
         0,
         {{StairsAuto, "0"}},
         0,
         {{DeckStairs::PropHeight, "eeeeeeee"}}},
        {"Deck stairs, auto height on",
         ClassIds::DeckStairs,
         0,
         {{StairsAuto, "1"}},
         0,
         {{DeckStairs::PropHeight, "dddddddd"}}},
        {"Height grid", ClassIds::HeightGrid, HeightGrid::RowEditPoints, {}, 0, {{HeightGrid::RowHeight, "ddddedee"}}},
        {"Height map",
         ClassIds::HeightMap,
         0,
         {},
         0,
         {{HeightMap::RowWidth, "ddddeeee"}, {HeightMap::RowLength, "ddddeeee"}}},
        {"Region", ClassIds::Region, Region::RowEditPoints, {}, 0, {{Region::RowSharpness, "edeeedee"}}},
        {"Path",
         ClassIds::Path,
         Region::RowEditPoints,
         {},
         0,
         {{Region::RowSharpness, "edeeedee"}, {Path::RowWidth, "edeeedee"}}},
        {"Stream",
         ClassIds::Stream,
         Region::RowEditPoints,
         {},
         0,
         {{Region::RowSharpness, "edeeedee"}, {Path::RowWidth, "edeeedee"}}},
        {"Pond",
         ClassIds::Pond,
         Region::RowEditPoints,
         {{Pond::RowRockBorder, "1"}},
         0,
         {{Region::RowSharpness, "edeeedee"}, {Pond::RowRockBorder, "eeeeedde"}}},
        {"Realtime camera",
         ClassIds::RealtimeCamera,
         Cam::RowEditPoints,
         {},
         Cam::RowView,
         {{Cam::RowElevation, "ddeeddee"}, {Cam::RowSpeed, "ddeeddee"}, {Cam::RowView, "eeeeddee"}}},
        {"Retaining wall, not level",
         ClassIds::RetWall,
         RetWall::PropEditPoints,
         {{RetWall::PropLevel, "0"}},
         0,
         {{RetWall::PropWidth, "edeeedee"}, {RetWall::PropSharpness, "edeeedee"}, {RetWall::PropHeight, "edeeedee"}}},
        {"Retaining wall, level",
         ClassIds::RetWall,
         RetWall::PropEditPoints,
         {{RetWall::PropLevel, "1"}},
         0,
         {{RetWall::PropHeight, "edddeddd"}}},
        {"Edging",
         ClassIds::Edging,
         RetWall::PropEditPoints,
         {{RetWall::PropLevel, "1"}},
         0,
         {{RetWall::PropWidth, "edeeedee"}, {RetWall::PropHeight, "edddeddd"}}},
        {"Rock border",
         ClassIds::RockBorder,
         RockBorder::PropEditPoints,
         {},
         0,
         {{RockBorder::PropSharpness, "edeeedee"}}},
        {"Accessory, aligned",
         ClassIds::Accessory,
         0,
         {{Align, "1"}},
         0,
         {{Accessory::PropRotateX, "dddddddd"}, {Accessory::PropRotateZ, "dddddddd"}}},
        {"Accessory, mixed", ClassIds::Accessory, 0, {{Align, ""}}, 0, {{Accessory::PropRotateX, "dddddddd"}}},
        {"Accessory, free",
         ClassIds::Accessory,
         0,
         {{Align, "0"}},
         0,
         {{Accessory::PropRotateX, "eeeeeeee"}, {Accessory::PropRotateZ, "eeeeeeee"}}},
        {"Slope", ClassIds::Slope, Slope::RowEditPoints, {}, 0, {}},
        {"Dimension", ClassIds::Dimension, Dimension::PropEditPoints, {}, 0, {}},
        {"Lot boundary", ClassIds::LotBoundary, LotBoundary::PropEditPoints, {}, 0, {}},
        {"Fence", ClassIds::Fence, Fence::PropEditPoints, {}, 0, {}},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The object and the table get the same rows, so a difference between the two panels comes
        // from the rules and not from the values.
        const std::vector<Prop> rows = RowsOf(c);
        PanelObject* object = AddOutlined(c.classId, rows);
        // The tool panel is given a pointer to this table, so the table is declared outside the
        // loops and outlives each panel made from it.
        Props table;
        for (const Prop& row : rows) {
            table.Add(row);
        }
        for (bool tool : {true, false}) {
            for (size_t s = 0; s < 4; ++s) {
                // The state is set before the panel is created, so the test covers how a panel
                // opens in that state. Following a later change is left to the toggle test.
                Enter(States[s], *object);
                std::unique_ptr<PropDlg> dlg(tool ? CreateToolPanel(c.classId, &table)
                                                  : CreateObjectPanel(c.classId, {object}));
                ASSERT_NE(nullptr, dlg);
                Show(dlg);
                // Tool panels use columns 0 to 3 and object panels 4 to 7. For the object panel
                // with a segment selected that is 4 + 3 = 7, the last letter.
                const size_t column = (tool ? 0 : 4) + s;
                for (const auto& [row, expected] : c.expected) {
                    UIControl* control = dlg->FindControl(row);
                    ASSERT_NE(nullptr, control);
                    EXPECT_EQ(expected[column] == 'e', control->IsEnabled())
                        << "row " << row << (tool ? " tool" : " object") << " state " << s;
                }
                if (c.toggle != 0) {
                    auto* toggle = dynamic_cast<UIToggleGroup*>(dlg->FindControl(c.toggle));
                    ASSERT_NE(nullptr, toggle);
                    // In a tool panel the toggle has no state to show and reports -1 whatever the
                    // scene's mode. In an object panel it is 0 for Off and 1 for the three states
                    // with point editing on.
                    EXPECT_EQ(tool ? -1 : (States[s] == PointState::Off ? 0 : 1), toggle->GetState());
                    // The qualified call asks the window itself and goes past any IsEnabled of the
                    // toggle's own class. The window takes input only in the object panel.
                    EXPECT_EQ(!tool, toggle->Platform::Window::IsEnabled());
                }
            }
        }
        // The last state leaves point editing on and the object selected. Both are undone here so
        // that the next case starts without them; the object itself remains in the scene.
        scene->SetPointMode(false);
        object->SetSelected(false);
    }
}

// Goes both ways between toggle and scene: clicks have to change the scene's mode, and a mode set
// on the scene has to reach the toggle through Refresh.
TEST_F(ClassPanelsTest, TheToggleSwitchesPointEditingAndFollowsTheScene) {
    RuleCase slope{"Slope", ClassIds::Slope, Slope::RowEditPoints, {}, 0, {}};
    PanelObject* object = AddOutlined(ClassIds::Slope, RowsOf(slope));
    // An object panel is needed, because the toggle's window is disabled in a tool panel and would
    // not take the clicks.
    std::unique_ptr<PropDlg> dlg(CreateObjectPanel(ClassIds::Slope, {object}));
    Show(dlg);
    auto& toggle = *dynamic_cast<UIToggleGroup*>(dlg->FindControl(Slope::RowEditPoints));
    Platform::TestDriver::Click(toggle, {10, 10});
    EXPECT_TRUE(scene->IsPointMode());
    EXPECT_EQ(1, toggle.GetState());
    EXPECT_TRUE(toggle.IsChecked());
    // The same spot is clicked again, so the second click has to undo the first rather than choose
    // another part of the control.
    Platform::TestDriver::Click(toggle, {10, 10});
    EXPECT_FALSE(scene->IsPointMode());
    EXPECT_EQ(0, toggle.GetState());
    EXPECT_FALSE(toggle.IsChecked());
    // Whatever changed the scene's flag, the next refresh shows it.
    scene->SetPointMode(true);
    dlg->Refresh();
    EXPECT_EQ(1, toggle.GetState());
}

// PanelTopics holds one topic for the tool panel and one for the object panel. The loop checks the
// tool half for each listed class, and the text object at the end checks an object half.
TEST_F(ClassPanelsTest, EachClassOpensItsOwnHelpTopics) {
    struct Case {
        int32_t classId;
        PanelTopics topics;
    };
    const Case cases[] = {{ClassIds::Building, PanelHelp::Building},
                          {ClassIds::Door, PanelHelp::Door},
                          {ClassIds::BuildingLight, PanelHelp::BuildingLight},
                          {ClassIds::Fountain, PanelHelp::Fountain},
                          {ClassIds::Accessory, PanelHelp::PlacedModel},
                          {ClassIds::Group, PanelHelp::Group},
                          {ClassIds::Stream, PanelHelp::Stream},
                          {ClassIds::TreeEditor, PanelHelp::Plain},
                          {ClassIds::Terrain, PanelHelp::Plain}};
    // One table with only a title serves all the classes, since neither the topic nor the class id
    // is expected to depend on the rows. The panels are never shown.
    Props table;
    table.Add(Prop(0, "Title", PropType::PropTitle));
    for (const Case& c : cases) {
        std::unique_ptr<PropDlg> tool(CreateToolPanel(c.classId, &table));
        EXPECT_EQ(c.topics.tool, tool->GetHelpTopic()) << c.classId;
        EXPECT_EQ(c.classId, tool->GetClassId());
    }
    FakeText* text = AddObject<FakeText>({Prop(0, "Text", PropType::PropTitle)});
    // This panel comes from the object's own CreatePropDlg and not from CreateObjectPanel, so the
    // route through the object is covered as well.
    std::unique_ptr<PropDlg> object(text->CreatePropDlg({text}));
    EXPECT_EQ(PanelHelp::Text.object, object->GetHelpTopic());
}

// The dialog is made without a table or objects, so the title it shows is its own. With no single
// class behind it, the class id is 0 and the help topic is the default one.
TEST_F(ClassPanelsTest, AMixedSelectionShowsOnlyItsTitle) {
    auto dlg = std::make_unique<MultiSelectionPropDlg>();
    Show(dlg);
    auto* title = dynamic_cast<UITitleGroup*>(dlg->FindControl(0));
    ASSERT_NE(nullptr, title);
    EXPECT_EQ("Multiple Types Selected", title->GetCaption());
    EXPECT_EQ(0, dlg->GetClassId());
    EXPECT_EQ(PropDlg::DefaultHelpTopic, dlg->GetHelpTopic());
    // The title row does not count as content: the panel reports itself empty although control 0
    // was found above.
    EXPECT_TRUE(dlg->IsEmpty());
}

} // namespace
} // namespace panel
