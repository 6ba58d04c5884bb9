// The property panels of the placed objects and marks over the real objects: which rows each panel
// enables in its tool form (over the class's Add table) and in its object form, with point editing off and
// on, without and with points selected; the edit-points toggles of rock borders, dimensions and lot
// boundaries; and the help topics of each.
#include "PanelsFixture.h"

#include "core/App.h"
#include "core/ClassRegistry.h"
#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "document/ClassIds.h"
#include "document/DocumentClasses.h"
#include "document/PanelFactory.h"
#include "objects/landscape/Accessory.h"
#include "objects/landscape/Dimension.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/LotBoundary.h"
#include "objects/landscape/Picture.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Rock.h"
#include "objects/landscape/RockBorder.h"
#include "objects/landscape/Terrain.h"
#include "objects/landscape/Text.h"
#include "objects/landscape/Tree.h"
#include "objects/landscape/TreeEditor.h"
#include "platform/font/Font.h"
#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"
#include "platform/system/SafeFile.h"
#include "platform/widgets/FileDialog.h"
#include "platform/window/Input.h"
#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"
#include "render/DataTextureReader.h"
#include "render/ModelLibrary.h"
#include "render/Texture.h"
#include "support/HeadlessScene.h"
#include "support/HeadlessViewWindow.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "ui/ClassPanels.h"
#include "ui/InterfaceText.h"
#include "ui/PanelClasses.h"
#include "ui/UIFloatGroup.h"
#include "ui/UIGroups.h"
#include "ui/UIHost.h"
#include "ui/UISkin.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace panels;

using PlacedPanelsTest = ObjectPanelsTest;

// An open path of two legs, each 100 long, that meet at a right angle in the middle point. The
// rock border, dimension and lot boundary are made from it, and its three points give the point
// states something to select.
const std::vector<Vec3> Line = {Vec3(1000, 0, 1000), Vec3(1100, 0, 1000), Vec3(1100, 0, 1100)};

} // namespace

// Each case pairs a maker for a real object with its class's Add table, since the tool form is
// built from the table and the object form from the object. The objects pile up in one scene, most
// of them at the same spot; that does not mix up the panels, because each object panel is given
// only its own case's object.
TEST_F(PlacedPanelsTest, EveryPanelEnablesItsRowsByItsRulesInBothForms) {
    const PanelCase cases[] = {
        {"Accessory",
         ClassIds::Accessory,
         [](ObjectPanelsTest& t) {
             auto* o = t.Make<Accessory>();
             o->SetPlacement(Accessory::DefaultModel, Vec3(1000, 0, 1000), Vec3(), Vec3(), 0, true, true);
             return o;
         },
         Accessory::GetDefaultProps,
         0,
         PanelHelp::PlacedModel,
         {{Accessory::PropModel, "eeeeee"},
          {Accessory::PropAlignToTerrain, "eeeeee"},
          {Accessory::PropElevation, "eeeeee"}}},
        {"Plant",
         ClassIds::Plant,
         [](ObjectPanelsTest& t) {
             auto* o = t.Make<Plant>();
             o->Create(Plant::DefaultModel, Vec3(1000, 0, 1000), 0);
             return o;
         },
         Plant::GetDefaultProps,
         0,
         PanelHelp::Plant,
         {{Accessory::PropModel, "eeeeee"}, {Accessory::PropElevation, "eeeeee"}}},
        {"Tree",
         ClassIds::Tree,
         [](ObjectPanelsTest& t) {
             auto* o = t.Make<Tree>();
             o->Create(Tree::DefaultModel, Vec3(1000, 0, 1000), 0);
             return o;
         },
         Tree::GetDefaultProps,
         0,
         PanelHelp::Tree,
         {{Accessory::PropModel, "eeeeee"}, {Accessory::PropElevation, "eeeeee"}}},
        // A rock's panel has the rotations about X and Z but never align to terrain: they stay usable.
        {"Rock",
         ClassIds::Rock,
         [](ObjectPanelsTest& t) {
             // The strings "---eee" require the width, rotation and aspect rows to be missing from
             // the tool form altogether; a row that was there but disabled would fail. Only the
             // material row is expected in both forms.
             auto* o = t.Make<Rock>();
             o->Create(Rock::DefaultModel, Vec3(1000, 0, 1000), 0, Rock::DefaultTexture);
             return o;
         },
         Rock::GetDefaultProps,
         0,
         PanelHelp::Rock,
         {{Rock::PropMaterial, "eeeeee"},
          {Accessory::PropWidth, "---eee"},
          {Accessory::PropRotateX, "---eee"},
          {Accessory::PropRotateZ, "---eee"},
          {Accessory::PropAspect, "---eee"}}},
        {"Light",
         ClassIds::Light,
         [](ObjectPanelsTest& t) {
             auto* o = t.Make<Light>();
             o->Create(Light::DefaultModel, Vec3(1000, 0, 1000), 0, Light::DefaultColor);
             return o;
         },
         Light::GetDefaultProps,
         0,
         PanelHelp::Light,
         {{Accessory::PropModel, "eeeeee"}, {Light::PropColor, "eeeeee"}}},
        // The corner sharpness acts on the selected points in point editing.
        {"Rock border",
         ClassIds::RockBorder,
         [](ObjectPanelsTest& t) {
             // "edeede" reads the same for both forms: enabled with point editing off, disabled
             // with it on and nothing selected, enabled again once point 0 is selected. The tool
             // form therefore has to follow the scene's point state too, even though its toggle
             // shows -1.
             auto* o = t.Make<RockBorder>();
             o->Create(Line, {}, 18, false, false, RockBorder::DefaultTexture);
             return o;
         },
         RockBorder::GetDefaultProps,
         RockBorder::PropEditPoints,
         PanelHelp::RockBorder,
         {{RockBorder::PropSharpness, "edeede"},
          {RockBorder::PropRockSize, "eeeeee"},
          {RockBorder::PropClosed, "eeeeee"}}},
        {"Picture",
         ClassIds::Picture,
         [](ObjectPanelsTest& t) {
             auto* o = t.Make<Picture>();
             o->Create(Picture::DefaultTexture, Vec3(1000, 0, 1000), 120, 120, 0, 0, true, true);
             return o;
         },
         Picture::GetDefaultProps,
         0,
         PanelHelp::Picture,
         {{Picture::PropWidth, "eeeeee"}, {Picture::PropFacing, "eeeeee"}}},
        {"Text",
         ClassIds::Text,
         [](ObjectPanelsTest& t) {
             auto* o = t.Make<Text>();
             o->Create(Vec3(1000, 0, 1000), "Label", Text::GetDefaultFontIndex(), 0, 0xFFFFFFFF, 12, 0, 0);
             return o;
         },
         Text::GetDefaultProps,
         0,
         PanelHelp::Text,
         {{Text::PropText, "eeeeee"}, {Text::PropFont, "eeeeee"}, {Text::PropAngle, "eeeeee"}}},
        {"Dimension",
         ClassIds::Dimension,
         [](ObjectPanelsTest& t) {
             auto* o = t.Make<Dimension>();
             o->Create(Line, 0xFFFFFF40, 48);
             return o;
         },
         Dimension::GetDefaultProps,
         Dimension::PropEditPoints,
         PanelHelp::Dimension,
         {{Dimension::PropLineColor, "eeeeee"}, {Dimension::PropElevation, "eeeeee"}}},
        {"Lot boundary",
         ClassIds::LotBoundary,
         [](ObjectPanelsTest& t) {
             // Area and acres are expected only in the object form, where there is a real outline
             // to measure; the colour row is in both.
             auto* o = t.Make<LotBoundary>();
             o->Create(Line, 0xFF0000FF);
             return o;
         },
         LotBoundary::GetDefaultProps,
         LotBoundary::PropEditPoints,
         PanelHelp::LotBoundary,
         {{LotBoundary::PropColor, "eeeeee"}, {LotBoundary::PropArea, "---eee"}, {LotBoundary::PropAcres, "---eee"}}},
    };
    for (const PanelCase& c : cases) {
        CheckRules(c);
    }
}

// Clicks the real toggle control of each class twice and checks that the scene's mode and the
// toggle's state change together. The second click also leaves point editing off, so the next
// object starts from the same state as the first.
TEST_F(PlacedPanelsTest, TheTogglesOfRockBordersDimensionsAndLotsSwitchPointEditing) {
    auto* border = Make<RockBorder>();
    border->Create(Line, {}, 18, false, false, RockBorder::DefaultTexture);
    auto* dimension = Make<Dimension>();
    dimension->Create(Line, 0xFFFFFF40, 48);
    auto* lot = Make<LotBoundary>();
    lot->Create(Line, 0xFF0000FF);
    const std::pair<Object*, int32_t> toggles[] = {{border, RockBorder::PropEditPoints},
                                                   {dimension, Dimension::PropEditPoints},
                                                   {lot, LotBoundary::PropEditPoints}};
    for (const auto& [object, row] : toggles) {
        SCOPED_TRACE(object->GetClassName());
        // The object of the previous round is still selected, so it is dropped first to leave one
        // selected object for each panel.
        scene->DeselectAll();
        object->SetSelected(true);
        std::unique_ptr<PropDlg> dlg = Show(object->CreatePropDlg({object}));
        auto* toggle = dynamic_cast<UIToggleGroup*>(dlg->FindControl(row));
        ASSERT_NE(nullptr, toggle);
        // The same panel stays open across both clicks, so the toggle has to update itself from 0
        // to 1 and back without the panel being made again.
        Platform::TestDriver::Click(*toggle, {10, 10});
        EXPECT_TRUE(scene->IsPointMode());
        EXPECT_EQ(1, toggle->GetState());
        Platform::TestDriver::Click(*toggle, {10, 10});
        EXPECT_FALSE(scene->IsPointMode());
        EXPECT_EQ(0, toggle->GetState());
    }
}

// Hands the new text straight to the panel's handler instead of typing it into the row, so this
// covers the way from the panel to the object and not the control's own input.
TEST_F(PlacedPanelsTest, AnEditInTheObjectPanelReachesTheObject) {
    auto* rock = Make<Rock>();
    rock->Create(Rock::DefaultModel, Vec3(1000, 0, 1000), 0, Rock::DefaultTexture);
    rock->SetSelected(true);
    std::unique_ptr<PropDlg> dlg = Show(rock->CreatePropDlg({rock}));
    dlg->OnControl(Accessory::PropWidth, "40", true);
    EXPECT_NEAR(rock->GetSize().x, 40.0f, 1e-3f);
    // The rock's width was not touched before the edit, so one Undo has to bring it all the way
    // back to the natural width. An edit that needed a second Undo to get there would fail here.
    App::Get().Undo();
    EXPECT_NEAR(rock->GetSize().x, rock->GetNaturalSize().x, 1e-3f) << "one undoable step";
}

// The designer's default trunk and branch end heights lie above their rows' maximum: the rows show them as
// the tree has them.
TEST_F(PlacedPanelsTest, TheTreeDesignersHeightsShowTheTreesOwnValues) {
    auto* tree = Make<TreeEditor>();
    tree->PlaceAt(Vec3(1000, 0, 1000));
    scene->Select({tree});
    std::unique_ptr<PropDlg> dlg = Show(tree->CreatePropDlg({tree}));
    ASSERT_NE(nullptr, dlg);
    // Both heights are expected to be 140. The expected text goes through the same kind of length
    // formatting as the row, so the check does not spell out a unit, and a row that limited the
    // value to its maximum would show a different text.
    for (const int32_t row : {TreeEditor::PropTrunkHeight, TreeEditor::PropBranchEndHeight}) {
        auto* number = dynamic_cast<UIFloatGroup*>(dlg->FindControl(row));
        ASSERT_NE(nullptr, number) << row;
        EXPECT_EQ(FormatMeasurement(UnitKind::Length, 140.0f, 0), number->GetEdit().GetShownText()) << row;
    }
}

// Presses Save twice on one panel over two trees: first with every write failing, which must end
// the run after one dialog and one message, then with normal writes, which must ask for both trees
// and leave both files.
TEST_F(PlacedPanelsTest, TheTreeDesignersSaveButtonStopsAtTheFirstTreeNotSaved) {
    class RecordingPrompter : public Prompter {
    public:
        // Answers at once, so no message waits for a user, and keeps the text for the check of the
        // error message.
        int Show(const std::string& text, unsigned) override {
            texts.push_back(text);
            return PromptResult::Ok;
        }
        std::vector<std::string> texts;
    } prompter;
    App::Get().SetPrompter(&prompter);
    auto* first = Make<TreeEditor>();
    auto* second = Make<TreeEditor>();
    first->PlaceAt(Vec3(1000, 0, 1000));
    second->PlaceAt(Vec3(1200, 0, 1000));
    // The file dialog's layout comes from the program's resources.
    Platform::ResourceStore resources;
    ASSERT_TRUE(resources.LoadFolder(BuiltDataPath("resources")));
    // The layout is put into the global resources, where the dialog looks it up; the fixture's
    // TearDown clears them again.
    Platform::GetResources().SetDialog(DialogId::File, *resources.GetDialog(DialogId::File));
    // The dialog starts below the install folder, which for this test is a scratch folder.
    const ScratchFolder scratch;
    SetInstallFolder(scratch.Path() + "/");
    scene->Select({first, second});
    std::vector<std::string> names = {"first", "second"};
    size_t dialogs = 0;
    // Runs as each dialog is shown, and answers a file dialog by typing a path and pressing Enter,
    // so that Save can go on without a user. Other dialogs are left alone and not counted.
    Platform::SetDialogObserver([&](Platform::Dialog& shown) {
        if (dynamic_cast<Platform::FileDialog*>(&shown) != nullptr) {
            // The names go by the running count of dialogs, not by tree. The failed press uses
            // "first" (0 % 2); the second press then gets "second" (1 % 2) for the first tree and
            // "first" (2 % 2) for the second. Both files appear in the end, but with the names
            // swapped between the trees.
            Platform::TestDriver::TypeText(scratch.Path() + "/" + names[dialogs++ % names.size()]);
            Platform::TestDriver::KeyDown(Platform::Key::Enter);
        }
    });
    // The first file cannot be written: the disk is full.
    Platform::SetReplaceFileWriteForTesting([](int, const void*, size_t) -> ssize_t {
        // The -1 reports the failed write and errno carries the reason, which the expected message
        // gives as its last sentence.
        errno = ENOSPC;
        return -1;
    });
    std::unique_ptr<PropDlg> dlg = Show(first->CreatePropDlg({first, second}));
    ASSERT_NE(nullptr, dlg);
    dlg->OnButton(TreeEditor::PropSave);
    // Real writing is restored before the checks, so a failed assertion cannot leave later tests
    // with a full disk, and the second press below can succeed.
    Platform::SetReplaceFileWriteForTesting(nullptr);
    EXPECT_EQ(1u, dialogs) << "the second tree is not tried";
    ASSERT_EQ(1u, prompter.texts.size());
    // The typed path had no extension, so the message also shows that saving adds ".qvm" to the
    // name.
    EXPECT_EQ("Error writing " + scratch.Path() + "/first.qvm. Is disk full?\nThe disk is full.", prompter.texts[0]);

    dlg->OnButton(TreeEditor::PropSave);
    // The count runs on from the first press: one dialog then and two now, one for each tree.
    EXPECT_EQ(3u, dialogs);
    EXPECT_TRUE(std::filesystem::exists(scratch.Path() + "/first.qvm"));
    EXPECT_TRUE(std::filesystem::exists(scratch.Path() + "/second.qvm"));
    // The observer refers to this test's local variables and the App holds a pointer to the local
    // prompter, so both are detached before those go out of scope.
    Platform::SetDialogObserver({});
    App::Get().SetPrompter(nullptr);
}
