// The property panels of retaining walls, edging, decks, deck stairs and fences over the real objects:
// which rows each enables in its tool form and its object form, the edit-points toggles, the help topics,
// and the fence's button that saves its style.
#include "landscapeui/PanelsFixture.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/Prompter.h"
#include "document/ClassIds.h"
#include "document/PanelFactory.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"
#include "platform/system/SafeFile.h"
#include "platform/widgets/FileDialog.h"
#include "platform/window/Input.h"
#include "platform/window/TestDriver.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "ui/UIGroups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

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
         PanelHelp::RetWall,
         {{RetWall::PropWidth, "edeede"},
          {RetWall::PropSharpness, "edeede"},
          {RetWall::PropHeight, "edeede"},
          {RetWall::PropClosed, "---eee"},
          {RetWall::PropTexture, "eeeeee"}}},
        {"Level retaining wall",
         ClassIds::RetWall,
         [](ObjectPanelsTest& t) { return MakeWall(t, true); },
         RetWall::GetDefaultProps,
         RetWall::PropEditPoints,
         PanelHelp::RetWall,
         {{RetWall::PropWidth, "edeede"}, {RetWall::PropHeight, "edeedd"}}},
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
         PanelHelp::Edging,
         {{RetWall::PropWidth, "edeede"},
          {RetWall::PropSharpness, "edeede"},
          {RetWall::PropHeight, "edeede"},
          {RetWall::PropLevel, "------"},
          {RetWall::PropCapTexture, "------"}}},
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
         PanelHelp::Fence,
         {{Fence::PropStyleFile, "eeeeee"},
          {Fence::PropTexture, "eeeeee"},
          {Fence::PropStepped, "eeeeee"},
          {Fence::PropSwitchSides, "eeeeee"},
          {Fence::PropSaveStyle, "---eee"}}},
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
         PanelHelp::Deck,
         {{Deck::PropRailing, "eeeedd"},
          {Deck::PropTexture, "eeeeee"},
          {Deck::PropElevation, "eeeeee"},
          {Deck::PropCapStyle, "eeeeee"}}},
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
         PanelHelp::DeckStairs,
         {{DeckStairs::PropHeight, "dddeee"},
          {DeckStairs::PropWidth, "eeeeee"},
          {DeckStairs::PropAutoHeight, "eeeeee"},
          {DeckStairs::PropRightRailing, "eeeeee"}}},
    };
    for (const PanelCase& c : cases) {
        CheckRules(c);
    }
}

// The Add tool's panel has no fence whose style it could save: its button asks for no file.
TEST_F(HardscapePanelsTest, AFenceToolPanelIgnoresTheSaveButton) {
    int dialogs = 0;
    Platform::SetDialogObserver([&](Platform::Dialog& shown) {
        ++dialogs;
        shown.EndDialog(Platform::DialogResult::Cancel);
    });
    std::unique_ptr<PropDlg> tool = Show(CreateToolPanel(ClassIds::Fence, &Fence::GetDefaultProps()));
    ASSERT_NE(nullptr, tool);
    tool->OnButton(Fence::PropSaveStyle);
    Platform::SetDialogObserver({});
    EXPECT_EQ(0, dialogs);
}

// The fence panel's Save style... writes the fence's style into the per-user style folder, CR LF and a
// data path the document finds again; the style row then shows and applies it. A save that fails, or a
// name in another folder, tells the user and leaves the fence on its old style.
TEST_F(HardscapePanelsTest, SaveStyleWritesToTheUsersFolderAndTheStyleRowTakesIt) {
    const ScratchFolder scratch;
    const std::string user = scratch.Path() + "/user";
    files.reset();
    DataFileSystem::Options options;
    options.installFolder = BuildPath();
    options.userFolder = user;
    files = std::make_unique<DataFileSystem>(options);
    struct Answers : Prompter {
        int Show(const std::string& text, unsigned) override {
            texts.push_back(text);
            return PromptResult::Ok;
        }
        std::vector<std::string> texts;
    } prompter;
    App::Get().SetPrompter(&prompter);
    // The messages and the file dialog's layout come from the program's resources.
    ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
    std::string answer;
    Platform::SetDialogObserver([&](Platform::Dialog& shown) {
        if (dynamic_cast<Platform::FileDialog*>(&shown) != nullptr) {
            Platform::TestDriver::TypeText(answer);
            Platform::TestDriver::KeyDown(Platform::Key::Enter);
        }
    });

    auto* fence = Make<Fence>();
    fence->Create(Line, "", Fence::DefaultStyleFile, 0, false, false);
    fence->SetProp(Fence::PropPostHeight, "60", nullptr);
    std::unique_ptr<PropDlg> dlg = Show(fence->CreatePropDlg({fence}));
    ASSERT_NE(nullptr, dlg);
    const std::string folder = user + "/data/deck_fence/fence_style/";

    // Somewhere else: refused, with the folder that works.
    answer = scratch.Path() + "/elsewhere.sty";
    dlg->OnButton(Fence::PropSaveStyle);
    ASSERT_EQ(1u, prompter.texts.size());
    EXPECT_EQ("Fence styles are kept in " + folder +
                  ", where the design finds them again. Please save the style there.",
              prompter.texts[0]);
    EXPECT_FALSE(std::filesystem::exists(answer));
    EXPECT_EQ(Fence::DefaultStyleFile, fence->GetStyleFile());

    // A full disk: told, and the old style stays.
    answer = folder + "full.sty";
    Platform::SetReplaceFileWriteForTesting([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    dlg->OnButton(Fence::PropSaveStyle);
    Platform::SetReplaceFileWriteForTesting(nullptr);
    ASSERT_EQ(2u, prompter.texts.size());
    EXPECT_EQ("Error writing " + answer + ". Is disk full?\nThe disk is full.", prompter.texts[1]);
    EXPECT_FALSE(std::filesystem::exists(answer));
    EXPECT_EQ(Fence::DefaultStyleFile, fence->GetStyleFile());

    // A good save: thirteen CR LF lines, the data path in the fence and in the style row.
    answer = folder + "tall.sty";
    dlg->OnButton(Fence::PropSaveStyle);
    EXPECT_EQ(2u, prompter.texts.size());
    const std::string text = ReadWholeFile(answer);
    EXPECT_EQ(0u, text.rfind("[Class]=Fence\r\nPostHeight=60.000000\r\n", 0)) << text;
    EXPECT_EQ(13, std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(13, std::count(text.begin(), text.end(), '\r'));
    EXPECT_EQ("data\\deck_fence\\fence_style\\tall.sty", fence->GetStyleFile());
    std::string shown;
    fence->GetPropText(Fence::PropStyleFile, shown, nullptr);
    EXPECT_EQ("data\\deck_fence\\fence_style\\tall.sty", shown);
    EXPECT_FLOAT_EQ(60, fence->GetStyle().postHeight) << "the style read back from the user's folder";
    EXPECT_EQ(2u, prompter.texts.size()) << "the saved style opens";

    // Saved under a shipped style's name, the user's style is the one a new fence reads.
    fence->SetProp(Fence::PropPostHeight, "50", nullptr);
    answer = folder + "fence style3.sty";
    dlg->OnButton(Fence::PropSaveStyle);
    EXPECT_EQ(Fence::DefaultStyleFile, fence->GetStyleFile());
    auto* again = Make<Fence>();
    again->Create(Line, "", Fence::DefaultStyleFile, 0, false, false);
    EXPECT_FLOAT_EQ(50, again->GetStyle().postHeight);
    EXPECT_EQ(2u, prompter.texts.size());

    Platform::SetDialogObserver({});
    App::Get().SetPrompter(nullptr);
}
