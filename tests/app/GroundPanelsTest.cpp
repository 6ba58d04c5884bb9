// The property panels of the ground objects over the real objects and their Add tables: which rows each
// panel enables in every state of point editing, in tool and in object mode, what its edit-points toggle
// does, and where an edit goes (the table of the tool, one undoable step on the object).
#include "PanelAppFixture.h"

#include "core/App.h"
#include "document/PanelFactory.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/HeightMap.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Slope.h"
#include "platform/font/Font.h"
#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"
#include "ui/ClassPanels.h"
#include "ui/InterfaceText.h"
#include "ui/PanelClasses.h"
#include "ui/UIControl.h"
#include "ui/UIGroups.h"
#include "ui/UIHost.h"
#include "ui/UISkin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One row per panel class. The test runs the same checks on each row, so a new panel is covered by
// a new row here and its result text in the edited list, at the same position.
struct PanelCase {
    const char* name;
    int32_t classId;
    // A new object of the class in the scene.
    std::function<Object*()> make;
    // A reference to the class's own Add table, not a copy: what the tool panel writes here
    // outlives the case unless the test puts it back.
    Props& table;
    int32_t toggle; // the edit-points toggle row, 0 for none
    // Per row: enabled ('e') or disabled ('d') in the tool panel for the four states, then in the object
    // panel.
    std::vector<std::pair<int32_t, const char*>> expected;
    // An edit through the panel and what the object shows of it afterwards.
    int32_t editRow;
    const char* editText;
    // Reads the value from the object itself and not from the panel, so it shows whether an edit
    // really arrived. The numeric rows cut the value to a whole number, so 12.0 reads "12".
    std::function<std::string(Object&)> shown;
};

using GroundPanelsTest = PanelAppTest;

// Creates the object but does not place it; the test does that through Add. The cast is unchecked,
// so T::ClassId has to be the id that creates a T.
template <class T> T* New() { return static_cast<T*>(App::Get().CreateControl(T::ClassId)); }

} // namespace

TEST_F(GroundPanelsTest, EveryPanelEnablesTogglesAndAppliesAsItsClassSays) {
    const PanelCase cases[] = {
        {"Region",
         ClassIds::Region,
         [] {
             Region* region = New<Region>();
             region->Create({Vec3(600, 0, 600), Vec3(600, 0, 720), Vec3(720, 0, 720), Vec3(720, 0, 600)}, {});
             return region;
         },
         Region::GetDefaultProps(),
         Region::RowEditPoints,
         {{Region::RowSharpness, "edeeedee"}, {Region::RowHeight, "eeeeeeee"}},
         Region::RowHeight,
         "12",
         [](Object& o) { return std::to_string(int(static_cast<Region&>(o).GetTopologyHeight())); }},
        {"Path",
         ClassIds::Path,
         [] {
             Path* path = New<Path>();
             // Three points and three widths, one for each point. The edit sets the width to 48,
             // and the case reads the first channel value of the outline to see it.
             path->Create({Vec3(600, 0, 900), Vec3(840, 0, 900), Vec3(900, 0, 1000)}, {}, {36, 36, 36});
             return path;
         },
         Path::GetDefaultProps(),
         Region::RowEditPoints,
         {{Region::RowSharpness, "edeeedee"}, {Path::RowWidth, "edeeedee"}},
         Path::RowWidth,
         "48",
         [](Object& o) { return std::to_string(int(static_cast<Path&>(o).GetOutline()->GetChannelValue(0))); }},
        {"Slope",
         ClassIds::Slope,
         [] {
             Slope* slope = New<Slope>();
             slope->Create(Vec3(1344, 0, 1344), Vec3(1344, 0, 1464), 120);
             return slope;
         },
         Slope::GetDefaultProps(),
         Slope::RowEditPoints,
         {{Slope::RowRise, "eeeeeeee"}, {Slope::RowRun, "eeeeeeee"}},
         Slope::RowRise,
         "60",
         [](Object& o) {
             // The slope is checked through rows it derives rather than the one edited: a rise of
             // 60 over a run of 120 is a grade of 50%, and the arctangent of 0.5 is 26.6 degrees,
             // shown as 27.
             Props rows;
             o.GetProps(rows);
             return rows.GetString(Slope::RowAngle, "") + " " + rows.GetString(Slope::RowGrade, "");
         }},
        {"Height grid",
         ClassIds::HeightGrid,
         [] {
             HeightGrid* grid = New<HeightGrid>();
             grid->Create(Vec3(1800, 0, 1800), 240, 240, 0);
             return grid;
         },
         HeightGrid::GetDefaultProps(),
         HeightGrid::RowEditPoints,
         {{HeightGrid::RowHeight, "ddddedee"}},
         HeightGrid::RowHeight,
         "30",
         [](Object& o) { return std::to_string(int(static_cast<HeightGrid&>(o).GetNet().GetHeight(true))); }},
        {"Height map",
         ClassIds::HeightMap,
         [] {
             HeightMap* map = New<HeightMap>();
             // Starts at a width of 120, so the edit to 240 shows as a change. This is the case
             // without an edit-points toggle, hence the 0 in its row.
             map->LoadImage(HeightMap::DefaultImage, Vec3(900, 0, 1800), 120, 120, 0, 0);
             return map;
         },
         HeightMap::GetDefaultProps(),
         0,
         {{HeightMap::RowWidth, "ddddeeee"}, {HeightMap::RowLength, "ddddeeee"}, {HeightMap::RowHeight, "eeeeeeee"}},
         HeightMap::RowWidth,
         "240",
         [](Object& o) { return std::to_string(int(static_cast<HeightMap&>(o).GetRect().width)); }},
    };
    // What the object shows after the edit, in the order of the cases: entry k belongs to
    // cases[k], so the two lists must grow and be reordered together.
    const std::vector<std::string> edited = {"12", "48", "27\u00B0 50%", "30", "240"};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const PanelCase& c = cases[k];
        SCOPED_TRACE(c.name);
        Object* object = Add(c.make());
        for (bool tool : {true, false}) {
            for (size_t s = 0; s < 4; ++s) {
                // The state is entered first and a new panel is made for it each time. The checks
                // therefore cover what a panel enables when it is shown, not how an open panel
                // follows a change of state.
                Enter(PointStates[s], *object);
                std::unique_ptr<PropDlg> dlg(tool ? CreateToolPanel(c.classId, &c.table)
                                                  : CreateObjectPanel(c.classId, {object}));
                ASSERT_NE(nullptr, dlg);
                Show(dlg);
                // The tool panel uses columns 0 to 3 and the object panel 4 to 7. With "edeeedee",
                // the object panel in state 1 reads column 4 + 1 = 5, a 'd', so the row must be
                // disabled.
                const size_t column = (tool ? 0 : 4) + s;
                for (const auto& [row, expected] : c.expected) {
                    UIControl* control = dlg->FindControl(row);
                    ASSERT_NE(nullptr, control) << "row " << row;
                    EXPECT_EQ(expected[column] == 'e', control->IsEnabled())
                        << "row " << row << (tool ? " tool" : " object") << " state " << s;
                }
                if (c.toggle != 0) {
                    auto* toggle = dynamic_cast<UIToggleGroup*>(dlg->FindControl(c.toggle));
                    ASSERT_NE(nullptr, toggle);
                    // The tool panel has no object whose points could be edited, so its toggle
                    // shows neither state, as -1. In the object panel it is 0 when point editing
                    // is off and 1 in the other states.
                    EXPECT_EQ(tool ? -1 : (PointStates[s] == PointState::Off ? 0 : 1), toggle->GetState());
                } else {
                    for (const Prop& row : *dlg->GetRows()) {
                        EXPECT_NE(PropType::PropToggle, row.type) << "no toggle";
                    }
                }
            }
        }
        // The last state of the loop may leave point editing on with points selected. The toggle
        // check below needs it off, as its first click has to switch it on.
        scene->SetPointMode(false);
        scene->SelectPoints({});

        // The toggle switches the scene's point editing on and off again.
        if (c.toggle != 0) {
            std::unique_ptr<PropDlg> dlg(CreateObjectPanel(c.classId, {object}));
            Show(dlg);
            auto& toggle = *dynamic_cast<UIToggleGroup*>(dlg->FindControl(c.toggle));
            Platform::TestDriver::Click(toggle, {10, 10});
            EXPECT_TRUE(scene->IsPointMode());
            Platform::TestDriver::Click(toggle, {10, 10});
            EXPECT_FALSE(scene->IsPointMode());
        }

        // An edit of the tool panel changes the Add table only; one of the object panel is one undoable
        // step on the object.
        const std::string before = c.table.GetString(c.editRow, "");
        const std::string shownBefore = c.shown(*object);
        {
            // OnControl is called directly, without a click on the control, so the edit also works
            // on rows the tool panel shows disabled, such as the width of the height map. The
            // block ends this panel before the object panel is made.
            std::unique_ptr<PropDlg> dlg(CreateToolPanel(c.classId, &c.table));
            Show(dlg);
            dlg->OnControl(c.editRow, c.editText, true);
            // Holds only while the edit text differs from the default in the table, so choose
            // another text if a default changes to the same value.
            EXPECT_NE(before, c.table.GetString(c.editRow, ""));
            EXPECT_EQ(shownBefore, c.shown(*object));
            // Puts the old text back, as the table belongs to the class and later tests in the
            // same process would find the edit in it.
            dlg->OnControl(c.editRow, before.c_str(), true);
        }
        {
            std::unique_ptr<PropDlg> dlg(CreateObjectPanel(c.classId, {object}));
            Show(dlg);
            dlg->OnControl(c.editRow, c.editText, true);
            EXPECT_EQ(edited[k], c.shown(*object));
            ASSERT_NE(nullptr, App::Get().GetUndoName());
            EXPECT_STREQ("Property Change", App::Get().GetUndoName());
            // A single Undo has to bring the first value back, which proves that the edit was
            // recorded as one step and not as several.
            App::Get().Undo();
            EXPECT_EQ(shownBefore, c.shown(*object));
        }
        // Takes the object out of the selection, so that the next case starts with its own object
        // alone.
        object->SetSelected(false);
    }
}
