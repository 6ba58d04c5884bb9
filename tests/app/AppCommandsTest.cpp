// The main window's commands with a real document: the file commands through the file dialogs, undo
// and redo from the Edit menu, the enabling of both menus, the accelerators and the keyboard focus, and
// the walkthrough's guard on New.
#include "app/AppMenus.h"
#include "app/AppWin.h"
#include "app/BuildStamp.h"
#include "app/MainWindowServices.h"
#include "app/ToolTable.h"
#include "core/ClassRegistry.h"
#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "document/ClassIds.h"
#include "document/CommandIds.h"
#include "document/DocumentClasses.h"
#include "document/EngineClass.h"
#include "document/Scene.h"
#include "document/Tool.h"
#include "document/View.h"
#include "edittools/BuildingTools.h"
#include "edittools/EditToolClasses.h"
#include "edittools/HardscapeTools.h"
#include "edittools/PlaceTools.h"
#include "edittools/ShapeTools.h"
#include "edittools/TerrainTools.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/ambient/RealtimeCamera.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/BuildingLight.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/Openings.h"
#include "objects/buildings/RetWall.h"
#include "objects/landscape/Accessory.h"
#include "objects/landscape/Dimension.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/HeightMap.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/LotBoundary.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Picture.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Rock.h"
#include "objects/landscape/RockBorder.h"
#include "objects/landscape/Slope.h"
#include "objects/landscape/Text.h"
#include "objects/landscape/Tree.h"
#include "platform/decode/ImageFile.h"
#include "platform/desktop/Help.h"
#include "platform/font/Font.h"
#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"
#include "platform/system/FileSystem.h"
#include "platform/widgets/Accelerators.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/PrintDialog.h"
#include "platform/widgets/RecentFileList.h"
#include "platform/widgets/Widget.h"
#include "platform/window/BitmapFile.h"
#include "platform/window/Input.h"
#include "platform/window/TestDriver.h"
#include "render/Device.h"
#include "support/FakeDesktopBus.h"
#include "support/FakeProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/ScratchUserSettings.h"
#include "support/TestPaths.h"
#include "support/XvfbDisplay.h"
#include "ui/InterfaceText.h"
#include "ui/MovieDlg.h"
#include "ui/PanelClasses.h"
#include "ui/PanelColumn.h"
#include "ui/PromptDlg.h"
#include "ui/PropDlg.h"
#include "ui/StatusBar.h"
#include "ui/TabBar.h"
#include "ui/ToolButtonBar.h"
#include "ui/UISkin.h"
#include "ui/UIValueRows.h"
#include "ui/WizardDlg.h"
#include "XWindowsByTitle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace {

// An orbit tool, so that its button is one the program can use.
class OrbitTool : public Tool {
    ENGINE_CLASS(OrbitTool, Tool)

public:
    OrbitTool(int32_t index, uint32_t magic) : Tool(index, magic) {}
};

ClassInfoOf<OrbitTool> s_orbitInfo;

// A rotate tool with its help topic, so that the context help has a tool topic to find.
class RotateTool : public Tool {
    ENGINE_CLASS(RotateTool, Tool)

public:
    RotateTool(int32_t index, uint32_t magic) : Tool(index, magic) {}
    int32_t GetHelpTopic() const override { return 543; }
};

ClassInfoOf<RotateTool> s_rotateInfo;

// The walkthrough's tool, noting the keys that reach it.
class RealtimeTool : public Tool {
    ENGINE_CLASS(RealtimeTool, Tool)

public:
    RealtimeTool(int32_t index, uint32_t magic) : Tool(index, magic) {}
    bool OnKeyDown(int32_t key) override {
        s_keys.push_back(key);
        return true;
    }
    static inline std::vector<int32_t> s_keys;
};

ClassInfoOf<RealtimeTool> s_realtimeInfo;

class AnsweringPrompter : public Prompter {
public:
    int Show(const std::string& text, unsigned) override {
        texts.push_back(text);
        return answer;
    }
    std::vector<std::string> texts;
    int answer = PromptResult::No;
};

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Platform::InitWindowing());
        // The program's texts, menus and dialogs, loaded for each test and emptied after it: other
        // fixtures of this program empty them when they end.
        ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
        App& app = App::Get();
        app.SetShuttingDown(false);
        app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        RegisterDocumentClasses();
        RegisterLandscapeClasses();
        app.CreateSettings(nullptr);
        app.SetPrompter(&prompter);
        app.GetSwitches().software = true;
        // The skin and the interface font of the bars, from the build's data folder.
        DataFileSystem::Options options;
        options.installFolder = BuildPath();
        files = std::make_unique<DataFileSystem>(options);
        skin = std::make_unique<UISkin>();
        font = Platform::Font::Create("MS Shell Dlg", 8);
        SetInterfaceFont(font.get());
        window = std::make_unique<AppWin>(device);
        // The tests never start a browser.
        window->GetHelp().SetOpener([](std::string_view) { return false; });
        ASSERT_TRUE(window->CreateFrame());
        scene = static_cast<Scene*>(app.CreateControl(ClassIds::Scene));
        scene->SetServices(&services);
        window->GetView()->InstallServices();
        scene->InstallServices();
        window->GetView()->SetDocument(&scene->GetViewDocument());
        window->GetViewport()->SetScene(scene, &scene->GetViewDocument());
        scene->New();
        window->Show(Platform::ShowMode::Show);
        Pump();
    }
    void TearDown() override {
        Platform::SetDialogObserver({});
        View* view = window->GetView();
        window.reset();
        App& app = App::Get();
        app.DestroyControl(scene);
        app.DestroyControl(view);
        app.ClearUndo();
        app.FlushDeletes();
        device.reset();
        app.SetPrompter(nullptr);
        app.DeleteSettings();
        app.SetSettingsBackend(nullptr);
        app.GetSwitches().software = false;
        SetInterfaceFont(nullptr);
        font.reset();
        skin.reset();
        files.reset();
        Platform::GetResources().Clear();
        SetInstallFolder(savedInstall);
    }

    // The loop of the program: the main window's keys first, then the focused window.
    static void Pump() { Platform::PumpPendingFilteredMessages(); }

    Region* AddRegion(bool selected) {
        auto* region = static_cast<Region*>(App::Get().CreateControl(ClassIds::Region));
        region->SetSelected(selected);
        scene->AddObject(region, true);
        return region;
    }

    // The objects a document holds (the terrain's lightmap pass is made, not saved).
    size_t SavedObjects() const {
        const std::vector<Object*>& objects = scene->GetObjectList().GetObjects();
        return static_cast<size_t>(std::count_if(objects.begin(), objects.end(), [](const Object* object) {
            return (object->GetFlags() & ObjectFlags::Saved) != 0;
        }));
    }

    // The command's item in the main or the context menu. A command missing from the menu fails the test,
    // which goes on with a disabled item that no menu holds.
    const Platform::MenuItem& MainItem(int32_t command) { return Found(window->GetMainMenu(), command, "main"); }
    const Platform::MenuItem& ContextItem(int32_t command) {
        return Found(window->GetContextMenu(), command, "context");
    }
    static const Platform::MenuItem& Found(Platform::Menu* menu, int32_t command, const char* which) {
        const Platform::MenuItem* item = menu != nullptr ? menu->FindCommand(command) : nullptr;
        if (item == nullptr) {
            ADD_FAILURE() << "the " << which << " menu has no item of command " << command;
            static const Platform::MenuItem s_missing = [] {
                Platform::MenuItem missing;
                missing.disabled = true;
                return missing;
            }();
            return s_missing;
        }
        return *item;
    }
    // Whether the command is enabled in both menus; the test fails when the menus disagree.
    bool EnabledInBoth(int32_t command) {
        EXPECT_EQ(MainItem(command).disabled, ContextItem(command).disabled) << command;
        return !MainItem(command).disabled;
    }

    // Answers the next file dialog with a path typed into its name field.
    void AnswerFileDialog(const std::string& path) {
        Platform::SetDialogObserver([path](Platform::Dialog& shown) {
            if (dynamic_cast<Platform::FileDialog*>(&shown) != nullptr) {
                Platform::TestDriver::TypeText(path);
                Platform::TestDriver::KeyDown(Platform::Key::Enter);
            }
        });
    }

    std::string savedInstall = InstallFolder();
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<UISkin> skin;
    std::unique_ptr<Platform::Font> font;
    AnsweringPrompter prompter;
    MainWindowSceneServices services;
    std::unique_ptr<Device> device;
    std::unique_ptr<AppWin> window;
    Scene* scene = nullptr;
    const ScratchFolder scratchFolder;
    const std::string scratch = scratchFolder.Path();
    const ScratchUserSettings userSettings{scratchFolder};
};

TEST_F(MainWindowTest, FileCommandsRoundTripADocumentThroughTheDialogs) {
    AddRegion(false);
    const std::string path = scratch + "/pond.qmd";
    AnswerFileDialog(path);
    ASSERT_TRUE(window->ExecuteCommand(CommandIds::SaveAs));
    ASSERT_EQ(scene->GetPath(), path);
    EXPECT_FALSE(scene->IsModified());
    EXPECT_EQ(window->GetText(), "Tessaly Quillmere - pond.qmd");
    ASSERT_FALSE(window->GetRecentFiles().GetEntries().empty());
    EXPECT_EQ(window->GetRecentFiles().GetEntries().front(), path);
    const size_t objects = SavedObjects();

    // New asks nothing for a saved document and leaves only the ground and the sky.
    window->ExecuteCommand(CommandIds::New);
    EXPECT_TRUE(prompter.texts.empty());
    EXPECT_EQ(SavedObjects(), objects - 1);
    EXPECT_EQ(window->GetText(), "Tessaly Quillmere - Untitled");

    // A modified document asks first; Cancel keeps it.
    AddRegion(false);
    scene->SetModified(true);
    prompter.answer = PromptResult::Cancel;
    window->ExecuteCommand(CommandIds::Open);
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_NE(prompter.texts[0].find("Do you want to save your changes?"), std::string::npos);
    EXPECT_TRUE(scene->GetPath().empty());

    // No: the chosen file replaces it.
    prompter.answer = PromptResult::No;
    AnswerFileDialog(path);
    window->ExecuteCommand(CommandIds::Open);
    EXPECT_EQ(scene->GetPath(), path);
    EXPECT_EQ(SavedObjects(), objects);

    // The recent-file item opens it again.
    window->ExecuteCommand(CommandIds::New);
    EXPECT_NE(MainItem(CommandIds::FirstRecentFile).text.find("pond.qmd"), std::string::npos);
    EXPECT_FALSE(MainItem(CommandIds::FirstRecentFile).disabled);
    window->ExecuteCommand(CommandIds::FirstRecentFile);
    EXPECT_EQ(scene->GetPath(), path);
}

// A recent garden that is gone is told and leaves the list and the menu; one the user only declined to
// open stays.
TEST_F(MainWindowTest, ARecentGardenThatIsGoneLeavesTheList) {
    AddRegion(false);
    const std::string kept = scratch + "/kept.qmd";
    const std::string gone = scratch + "/gone.qmd";
    for (const std::string& path : {kept, gone}) {
        AnswerFileDialog(path);
        ASSERT_TRUE(window->ExecuteCommand(CommandIds::SaveAs));
    }
    const std::vector<std::string> before = window->GetRecentFiles().GetEntries();
    ASSERT_GE(before.size(), 2u);
    ASSERT_EQ(before[0], gone);
    ASSERT_EQ(before[1], kept);
    ASSERT_TRUE(Platform::DeleteFile(gone));

    // Declined at the save-changes question: the missing garden was never tried, and stays.
    scene->SetModified(true);
    prompter.answer = PromptResult::Cancel;
    window->ExecuteCommand(CommandIds::FirstRecentFile);
    EXPECT_EQ(window->GetRecentFiles().GetEntries(), before);

    prompter.texts.clear();
    prompter.answer = PromptResult::No;
    window->ExecuteCommand(CommandIds::FirstRecentFile);
    ASSERT_EQ(prompter.texts.size(), 2u) << "the save-changes question and what went wrong";
    EXPECT_NE(prompter.texts[1].find("The file does not exist."), std::string::npos) << prompter.texts[1];
    const std::vector<std::string> after(before.begin() + 1, before.end());
    EXPECT_EQ(window->GetRecentFiles().GetEntries(), after);
    EXPECT_NE(MainItem(CommandIds::FirstRecentFile).text.find("kept.qmd"), std::string::npos);
    EXPECT_EQ(window->GetMainMenu()->FindCommand(CommandIds::FirstRecentFile + int32_t(after.size())), nullptr)
        << "no item for the garden that is gone";
}

// The website command leaves the program as it is; while the address is the built-in placeholder it
// says that it is not set, and a browser that does not come up is told with the address.
TEST_F(MainWindowTest, TheWebsiteCommandStaysAndSaysWhatItCouldNotShow) {
    window->ExecuteCommand(CommandIds::Website);
    EXPECT_FALSE(window->IsMinimized());
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_NE(prompter.texts[0].find("has not been set"), std::string::npos) << prompter.texts[0];

    App::Get().GetSettingsBackend().SetString(SettingsScope::Machine, MachineProgramKey, "Website",
                                              "https://www.tessaly.co/garden");
    FakeProgram opener("xdg-open", 3);
    window->ExecuteCommand(CommandIds::Website);
    EXPECT_FALSE(window->IsMinimized());
    for (int i = 0; i < 500 && prompter.texts.size() < 2; ++i) {
        usleep(10000);
        Pump();
    }
    EXPECT_EQ(opener.Arguments(), std::vector<std::string>{"https://www.tessaly.co/garden"});
    ASSERT_EQ(prompter.texts.size(), 2u);
    EXPECT_NE(prompter.texts[1].find("https://www.tessaly.co/garden"), std::string::npos) << prompter.texts[1];
}

TEST_F(MainWindowTest, UndoAndRedoNameTheirCommandAndGreyWhenEmpty) {
    // The tool buttons of every category bar follow the menu items.
    auto buttonsAgree = [this] {
        for (int32_t bar = 0; bar < 5; ++bar) {
            for (int32_t command : {CommandIds::Undo, CommandIds::Redo}) {
                EXPECT_EQ(window->GetCategoryBar(bar)->GetState(command) == ToolButtonBar::Disabled,
                          MainItem(command).disabled)
                    << "bar " << bar << ", command " << command;
            }
        }
    };
    window->UpdateUI();
    EXPECT_EQ(MainItem(CommandIds::Undo).text, "&Undo \tCtrl+Z");
    EXPECT_TRUE(MainItem(CommandIds::Undo).disabled);
    EXPECT_TRUE(MainItem(CommandIds::Redo).disabled);
    buttonsAgree();

    AddRegion(false);
    window->ExecuteCommand(CommandIds::SelectAll);
    const std::string name = App::Get().GetUndoName() != nullptr ? App::Get().GetUndoName() : "";
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(MainItem(CommandIds::Undo).text, "&Undo " + name + "\tCtrl+Z");
    EXPECT_FALSE(MainItem(CommandIds::Undo).disabled);
    EXPECT_TRUE(MainItem(CommandIds::Redo).disabled);

    buttonsAgree();
    window->ExecuteCommand(CommandIds::Undo);
    buttonsAgree();
    EXPECT_TRUE(MainItem(CommandIds::Undo).disabled);
    EXPECT_EQ(MainItem(CommandIds::Redo).text, "&Redo " + name + "\tCtrl+Shift+Z");
    EXPECT_FALSE(MainItem(CommandIds::Redo).disabled);

    window->ExecuteCommand(CommandIds::Redo);
    EXPECT_FALSE(MainItem(CommandIds::Undo).disabled);
    EXPECT_TRUE(MainItem(CommandIds::Redo).disabled);
}

TEST_F(MainWindowTest, TheSelectionEnablesTheEditCommandsInBothMenus) {
    using namespace CommandIds;
    Region* first = AddRegion(false);
    Region* second = AddRegion(false);
    window->UpdateUI();
    for (int32_t command : {Cut, Copy, Delete, Group, Ungroup, BringToTop}) {
        EXPECT_FALSE(EnabledInBoth(command)) << command;
    }

    first->SetSelected(true);
    window->UpdateUI();
    EXPECT_TRUE(EnabledInBoth(Cut));
    EXPECT_TRUE(EnabledInBoth(Delete));
    EXPECT_FALSE(EnabledInBoth(Group)) << "one object is no group";

    // Two selected, one of them in a group: only one top-level object, so no Group.
    second->SetSelected(true);
    second->SetGroup(first->GetHandle());
    window->UpdateUI();
    EXPECT_FALSE(EnabledInBoth(Group));
    second->SetGroup(NullHandle);
    window->UpdateUI();
    EXPECT_TRUE(EnabledInBoth(Group));

    // The point-edit mode leaves only Delete.
    scene->SetPointMode(true);
    window->UpdateUI();
    EXPECT_FALSE(EnabledInBoth(Copy));
    EXPECT_FALSE(EnabledInBoth(Group));
    EXPECT_TRUE(EnabledInBoth(Delete));
}

TEST_F(MainWindowTest, ARegionInTheSelectionAllowsTheRenderOrder) {
    Region* region = AddRegion(true);
    EXPECT_TRUE(GetEditCommandState({region}, false, false).regionOrder);
    EXPECT_FALSE(GetEditCommandState({region}, true, false).regionOrder) << "not in the point-edit mode";
    EXPECT_FALSE(GetEditCommandState({scene->GetTerrain()}, false, false).regionOrder);
    EXPECT_TRUE(GetEditCommandState({}, false, true).paste);
    EXPECT_FALSE(GetEditCommandState({}, true, true).paste);
}

TEST_F(MainWindowTest, TheRenderOrderCommandsReorderTheSelectedRegionsAsOneUndoStep) {
    Region* lower = AddRegion(false);
    Region* upper = AddRegion(false);
    lower->AllocatePriority();
    upper->AllocatePriority();
    ASSERT_LT(lower->GetRenderPriority(), upper->GetRenderPriority());
    window->UpdateUI();
    EXPECT_FALSE(EnabledInBoth(CommandIds::BringToTop));

    lower->SetSelected(true);
    window->UpdateUI();
    ASSERT_TRUE(EnabledInBoth(CommandIds::BringToTop));
    ASSERT_TRUE(EnabledInBoth(CommandIds::SendToBottom));
    EXPECT_TRUE(window->ExecuteCommand(CommandIds::BringToTop));
    EXPECT_GT(lower->GetRenderPriority(), upper->GetRenderPriority());
    EXPECT_EQ(MainItem(CommandIds::Undo).text, "&Undo Bring to Top\tCtrl+Z");
    window->ExecuteCommand(CommandIds::Undo);
    EXPECT_LT(lower->GetRenderPriority(), upper->GetRenderPriority());
}

TEST_F(MainWindowTest, ThePointEditingToolsPressTheirObjectToolsButtons) {
    EXPECT_EQ(ToolCommandShown(ClassIds::SubMoveTool), CommandIds::Move);
    EXPECT_EQ(ToolCommandShown(ClassIds::SubRotateTool), CommandIds::Rotate);
    EXPECT_EQ(ToolCommandShown(ClassIds::SubScaleTool), CommandIds::Scale);
    EXPECT_EQ(window->GetToolCommand(ClassIds::AddPondTool), 1204);
    EXPECT_EQ(window->GetToolCommand(ClassIds::SubMoveTool), 0) << "not in the table itself";
    EXPECT_EQ(window->GetClassImage(ClassIds::Pond), 29);
    EXPECT_EQ(window->GetClassImage(ClassIds::Terrain), -1);

    // Move in the point-edit mode makes the point tool current.
    scene->SetPointMode(true);
    window->ExecuteCommand(CommandIds::Move);
    ASSERT_NE(scene->GetTool(), nullptr);
    EXPECT_EQ(scene->GetTool()->GetClassId(), ClassIds::SubMoveTool);
    scene->SetPointMode(false);
    window->ExecuteCommand(CommandIds::Rotate);
    EXPECT_EQ(scene->GetTool()->GetClassId(), ClassIds::RotateTool);
}

TEST_F(MainWindowTest, AcceleratorsActOnlyWhileTheViewHasTheFocus) {
    Region* region = AddRegion(true);
    Platform::Edit field;
    ASSERT_TRUE(field.CreateChild(*window->GetPropertyPanel(), {4, 4, 120, 24}, 100,
                                  Platform::WindowStyle::Visible | Platform::WindowStyle::TabStop));
    field.SetFocus();
    Platform::TestDriver::KeyDown(Platform::Key::Delete);
    Platform::TestDriver::KeyUp(Platform::Key::Delete);
    Pump();
    EXPECT_TRUE(scene->HasObject(region)) << "Delete in a field edits the field";

    window->GetViewport()->SetFocus();
    Platform::TestDriver::KeyDown(Platform::Key::Delete);
    Platform::TestDriver::KeyUp(Platform::Key::Delete);
    Pump();
    scene->FlushQueues();
    EXPECT_FALSE(scene->HasObject(region));

    // Ctrl+G toggles the grid snap and its tick.
    Settings& settings = *App::Get().GetSettings();
    const bool snap = settings.gridSnap;
    Platform::TestDriver::KeyDown(Platform::Key::Control);
    Platform::TestDriver::KeyDown('G');
    Platform::TestDriver::KeyUp('G');
    Platform::TestDriver::KeyUp(Platform::Key::Control);
    Pump();
    EXPECT_EQ(settings.gridSnap, !snap);
    EXPECT_EQ(MainItem(CommandIds::GridSnap).checked, !snap);
}

TEST_F(MainWindowTest, NewDoesNothingWhileTheWalkthroughRuns) {
    Region* region = AddRegion(false);
    scene->SetModified(true);
    ASSERT_TRUE(scene->StartRealtime());
    window->ExecuteCommand(CommandIds::New);
    EXPECT_TRUE(prompter.texts.empty());
    EXPECT_TRUE(scene->HasObject(region));
    scene->StopRealtime();
}

TEST_F(MainWindowTest, PrintReachesTheViewWhichAsksForThePrinterOutsideTheWalkthrough) {
    window->UpdateUI();
    EXPECT_FALSE(MainItem(CommandIds::Print).disabled);
    int dialogs = 0;
    Platform::SetDialogObserver([&dialogs](Platform::Dialog& shown) {
        if (shown.GetItem(ControlId::PrintCopies) != nullptr) {
            ++dialogs;
        }
        Platform::TestDriver::KeyDown(Platform::Key::Escape);
    });
    // Ctrl+P in the view is the menu's Print.
    window->GetViewport()->SetFocus();
    Platform::TestDriver::KeyDown(Platform::Key::Control);
    Platform::TestDriver::KeyDown('P');
    Platform::TestDriver::KeyUp('P');
    Platform::TestDriver::KeyUp(Platform::Key::Control);
    Pump();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(window->GetView()->GetPrintBitmap(), nullptr);

    // Confirmed, the page gets the frame the device rendered, at the viewport's size.
    struct ConfirmingPrinter : ViewPrinter {
        bool ShowPrintDialog() override { return true; }
        void PrintPage(const Platform::Bitmap& frame) override { size = frame.GetSize(); }
        Platform::Size size;
    } printer;
    window->GetView()->Update(); // the frame loop's device check brings the device to the window's size
    window->GetView()->Print(printer);
    const Rect client = window->GetView()->GetClientRect();
    EXPECT_EQ(printer.size.width, client.right - client.left);
    EXPECT_EQ(printer.size.height, client.bottom - client.top);
    ASSERT_TRUE(scene->StartRealtime());
    window->ExecuteCommand(CommandIds::Print);
    EXPECT_EQ(dialogs, 1);
    scene->StopRealtime();
}

// The walkthrough starts after its settings dialog: Cancel keeps the garden in the editor, OK starts
// the walk (without a camera path the user walks).
TEST_F(MainWindowTest, TheWalkthroughCommandStartsTheWalkthroughAfterItsSettings) {
    Settings* settings = App::Get().GetSettings();
    settings->shadowQuality = 0;
    settings->rtCameraEnabled = true;
    window->UpdateUI();
    EXPECT_FALSE(MainItem(CommandIds::Walkthrough).disabled);
    for (const int answer : {Platform::DialogResult::Cancel, Platform::DialogResult::Ok}) {
        Platform::SetDialogObserver([answer](Platform::Dialog& shown) {
            shown.Send(Platform::MessageKind::Command, answer, Platform::Notify::Clicked);
        });
        EXPECT_TRUE(window->ExecuteCommand(CommandIds::Walkthrough));
        EXPECT_EQ(answer == Platform::DialogResult::Ok, scene->IsRealtime()) << answer;
    }
    EXPECT_FALSE(settings->rtCameraEnabled);
    scene->StopRealtime();
}

// With automatic camera control the walk started by the command and OK of its settings flies the camera
// path chosen there, frame by frame, and no other: the view leaves the path's first point along the path.
TEST_F(MainWindowTest, TheAutomaticWalkFliesTheCameraPathChosenInItsSettings) {
    RegisterAmbientClasses();
    for (const float x : {100.0f, 1500.0f}) {
        auto* camera = static_cast<RealtimeCamera*>(App::Get().CreateControl(ClassIds::RealtimeCamera));
        camera->Create("Camera", {{x, 0, 100}, {x + 400, 0, 100}, {x + 400, 0, 500}}, {90, 0, 270}, {0, 0, 0});
        scene->AddObject(camera, true);
    }
    // The dialog lists the cameras in the scene's order; the second is chosen.
    std::vector<RealtimeCamera*> cameras;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (object->IsKindOf(ClassIds::RealtimeCamera)) {
            cameras.push_back(static_cast<RealtimeCamera*>(object));
        }
    }
    ASSERT_EQ(cameras.size(), 2u);
    RealtimeCamera* chosen = cameras[1];
    float heading = 0.0f;
    float pitch = 0.0f;
    const Vec3 first = chosen->GetPointView(0, heading, pitch);
    const Vec3 second = chosen->GetPointView(1, heading, pitch);
    Settings* settings = App::Get().GetSettings();
    settings->shadowQuality = 0;
    settings->fullScreenAllowed = false;
    settings->rtCameraEnabled = true;
    settings->rtCameraIndex = 1;
    // The walkthrough's own tool shows the perspective; this program's stand-in for it does not.
    window->GetView()->SetViewMode(View::PerspectiveMode);
    Platform::SetDialogObserver([](Platform::Dialog& shown) {
        shown.Send(Platform::MessageKind::Command, Platform::DialogResult::Ok, Platform::Notify::Clicked);
    });
    ASSERT_TRUE(window->ExecuteCommand(CommandIds::Walkthrough));
    Platform::SetDialogObserver({});
    ASSERT_TRUE(scene->IsRealtime());
    EXPECT_TRUE(chosen->IsPlaying());
    EXPECT_FALSE(cameras[0]->IsPlaying());

    // The program's frames, 25 a second for 4 seconds.
    App& app = App::Get();
    static uint32_t s_clockMs = 0;
    app.SetClock([] { return s_clockMs += 40; }, [](uint32_t) {}, [](uint32_t) {});
    app.SetFixedStep(0.04f);
    app.SetFrameHost(window.get());
    app.AddActiveControl(scene);
    std::vector<Vec3> eyes;
    for (int frame = 0; frame < 100; ++frame) {
        app.Frame();
        eyes.push_back(window->GetView()->GetCurrentCamera().eye);
    }
    app.RemoveActiveControl(scene);
    app.SetFrameHost(nullptr);
    app.SetFixedStep(0.0f);
    app.SetClock(nullptr, nullptr, nullptr);
    scene->StopRealtime();

    EXPECT_LT(eyes.front().Distance(first), 5.0f) << "the walk starts at the path's first point";
    EXPECT_GT(eyes.back().Distance(first), 50.0f) << "and flies on from it";
    // Along the path's first stretch, ever nearer its second point.
    for (size_t i = 1; i < eyes.size(); ++i) {
        EXPECT_LT(eyes[i].Distance(second), eyes[i - 1].Distance(second) + 0.01f) << "frame " << i;
    }
}

TEST_F(MainWindowTest, CommandsWithoutTheirPartStayGreyed) {
    window->UpdateUI();
    // Tools, dialogs and help that the program does not have.
    for (int32_t command : {1204, 1303}) {
        EXPECT_TRUE(MainItem(command).disabled) << command;
        EXPECT_FALSE(window->ExecuteCommand(command)) << command;
    }
    for (int32_t command : {CommandIds::New, CommandIds::Save, CommandIds::TopDown, CommandIds::About, CommandIds::Move,
                            CommandIds::GridSnap}) {
        EXPECT_FALSE(MainItem(command).disabled) << command;
    }
}

TEST_F(MainWindowTest, CloseAsksToSaveAndCancelKeepsTheWindow) {
    scene->SetModified(true);
    prompter.answer = PromptResult::Cancel;
    window->Send(Platform::MessageKind::Close);
    EXPECT_TRUE(window->IsCreated());
    ASSERT_EQ(prompter.texts.size(), 1u);
    prompter.answer = PromptResult::No;
    window->Send(Platform::MessageKind::Close);
    EXPECT_FALSE(window->IsCreated());
    EXPECT_FALSE(Platform::TestDriver::Pump()) << "closing ends the program";
}

TEST_F(MainWindowTest, TheMenuShowsTheItemsPromptAndThenTheToolsAgain) {
    window->UpdateUI();
    const std::string toolPrompt = window->GetStatusText();
    auto& listener = static_cast<Platform::MenuListener&>(*window);
    listener.OnMenuSelect(CommandIds::Save);
    EXPECT_EQ(window->GetStatusText(), "Save the water garden");
    // Open opens the document dialog; the samples have a command of their own.
    listener.OnMenuSelect(CommandIds::Open);
    EXPECT_EQ(window->GetStatusText(), "Open a saved water garden");
    listener.OnMenuSelect(CommandIds::OpenSample);
    EXPECT_EQ(window->GetStatusText(), "Open one of the sample water gardens");
    listener.OnMenuSelect(-1);
    EXPECT_EQ(window->GetStatusText(), toolPrompt);
    listener.OnMenuSelect(CommandIds::Save);
    listener.OnMenuSelect(0);
    EXPECT_EQ(window->GetStatusText(), "") << "a sub-menu clears the text";
}

TEST_F(MainWindowTest, AnEmptyPanelIsKeptAndAnotherReplacesIt) {
    PropDlg* empty = window->GetPropertyPanel();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(empty->GetControlId(), PropDlg::ChildId);
    EXPECT_EQ(empty->GetClientRect().Width(), PropDlg::Width);
    window->SetPropertyPanel(nullptr);
    EXPECT_EQ(window->GetPropertyPanel(), empty);

    Props rows;
    rows.Add(Prop(1, "x", PropType::PropStatic));
    window->SetPropertyPanel(std::make_unique<PropDlg>(&rows, 0));
    EXPECT_FALSE(window->GetPropertyPanel()->IsEmpty());
    window->SetPropertyPanel(nullptr);
    EXPECT_TRUE(window->GetPropertyPanel()->IsEmpty());

    // The walkthrough hides the panels and the menu bar; showing them makes a panel again.
    window->ShowPanels(false);
    EXPECT_EQ(window->GetPropertyPanel(), nullptr);
    window->ShowPanels(true);
    ASSERT_NE(window->GetPropertyPanel(), nullptr);
    EXPECT_TRUE(window->GetPropertyPanel()->IsEmpty());
}

} // namespace

namespace {

TEST_F(MainWindowTest, TheToolBarsShowTheCurrentToolAndTheViewMode) {
    scene->SetToolOf(ClassIds::SubMoveTool);
    window->UpdateUI();
    ToolButtonBar& viewBar = *window->GetViewBar();
    EXPECT_EQ(viewBar.GetState(CommandIds::Move), ToolButtonBar::Checked);
    EXPECT_EQ(viewBar.GetState(CommandIds::Rotate), ToolButtonBar::Normal);
    EXPECT_EQ(viewBar.GetState(CommandIds::Pan), ToolButtonBar::Disabled) << "no pan tool in the program yet";
    EXPECT_EQ(window->GetCategoryBar(3)->GetState(1204), ToolButtonBar::Disabled) << "no pond tool yet";

    // Orbit has no use looking straight down.
    window->ExecuteCommand(CommandIds::Perspective);
    EXPECT_EQ(viewBar.GetState(CommandIds::Orbit), ToolButtonBar::Normal);
    EXPECT_TRUE(MainItem(CommandIds::Perspective).checked);
    window->ExecuteCommand(CommandIds::TopDown);
    EXPECT_EQ(viewBar.GetState(CommandIds::Orbit), ToolButtonBar::Disabled);
    EXPECT_TRUE(MainItem(CommandIds::TopDown).checked);
    EXPECT_FALSE(MainItem(CommandIds::Perspective).checked);
    EXPECT_EQ(window->GetViewTabs()->GetSelectedId(), CommandIds::TopDown);
}

TEST_F(MainWindowTest, TabsSwitchTheCategoryBarAndTheView) {
    TabBar& categories = *window->GetCategoryTabs();
    Platform::TestDriver::Click(categories, categories.GetTabRect(3).TopLeft() + Platform::Point{6, 6});
    Pump();
    EXPECT_EQ(categories.GetSelectedId(), 1903);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(window->GetCategoryBar(i)->IsVisible(), i == 3) << i;
    }

    TabBar& views = *window->GetViewTabs();
    window->ExecuteCommand(CommandIds::Perspective);
    Platform::TestDriver::Click(views, views.GetTabRect(0).TopLeft() + Platform::Point{6, 6});
    Pump();
    EXPECT_TRUE(window->GetView()->IsTopDown());
    // The walkthrough's tab cannot start it and does not stay selected.
    Platform::TestDriver::Click(views, views.GetTabRect(2).TopLeft() + Platform::Point{6, 6});
    Pump();
    EXPECT_EQ(views.GetSelectedId(), CommandIds::TopDown);
}

TEST_F(MainWindowTest, TheLayoutStacksTheBarsAroundTheView) {
    window->Show(Platform::ShowMode::Maximize);
    Pump();
    const Platform::Rect client = window->GetClientRect();
    const Platform::Rect status = window->GetStatusBar()->GetRectInParent();
    const Platform::Rect tabs = window->GetCategoryTabs()->GetRectInParent();
    const Platform::Rect bar = window->GetCategoryBar(0)->GetRectInParent();
    const Platform::Rect viewBar = window->GetViewBar()->GetRectInParent();
    const Platform::Rect viewTabs = window->GetViewTabs()->GetRectInParent();
    const Platform::Rect view = window->GetViewRect();
    const Platform::Rect panel = window->ScreenToClient(window->GetPropertyPanel()->GetWindowRect());
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(bar.top, tabs.bottom + AppWin::PanelGap);
    EXPECT_EQ(viewBar.top, bar.bottom);
    EXPECT_EQ(view.left, viewBar.right + AppWin::PanelGap);
    EXPECT_EQ(view.top, bar.bottom + AppWin::PanelGap);
    EXPECT_EQ(view.bottom, viewTabs.top);
    EXPECT_EQ(viewTabs.bottom, status.top - AppWin::PanelGap);
    // The panel's column holds the panel and, at its right, the scroll bar a tall panel shows.
    EXPECT_EQ(panel.right, client.right - AppWin::PanelGap - PanelColumn::ScrollBarWidth);
    EXPECT_EQ(panel.Width(), PropDlg::Width);
    EXPECT_EQ(view.right, panel.left - 2 * AppWin::PanelGap);

    // The walkthrough hides every bar; the view takes their room.
    window->ShowPanels(false);
    EXPECT_FALSE(window->GetStatusBar()->IsVisible());
    EXPECT_FALSE(window->GetViewBar()->IsVisible());
    EXPECT_LT(window->GetViewRect().top, view.top);
    window->ShowPanels(true);
    EXPECT_TRUE(window->GetCategoryBar(0)->IsVisible());
    EXPECT_FALSE(window->GetCategoryBar(1)->IsVisible());
}

} // namespace

namespace {

// Notes the help topics the scene asks for.
class HelpServices : public MainWindowSceneServices {
public:
    void ShowHelpTopic(int32_t topic) override { topics.push_back(topic); }
    std::vector<int32_t> topics;
};

TEST_F(MainWindowTest, TheHelpKeyAsksForTheContextHelp) {
    HelpServices help;
    scene->SetServices(&help);
    window->GetViewport()->SetFocus();
    Platform::TestDriver::KeyDown(Platform::Key::F1);
    Platform::TestDriver::KeyUp(Platform::Key::F1);
    Pump();
    EXPECT_EQ(help.topics.size(), 1u);
    // Without the crash-test switch CTRL changes nothing.
    Platform::TestDriver::KeyDown(Platform::Key::Control);
    Platform::TestDriver::KeyDown(Platform::Key::F1);
    Platform::TestDriver::KeyUp(Platform::Key::F1);
    Platform::TestDriver::KeyUp(Platform::Key::Control);
    Pump();
    EXPECT_EQ(help.topics.size(), 2u);
    scene->SetServices(&services);
}

// Notes the pages that the help would show, instead of starting a browser.
std::vector<std::string>& WatchHelp(AppWin& window) {
    static std::vector<std::string> s_opened;
    s_opened.clear();
    window.GetHelp().SetOpener([](std::string_view url) {
        s_opened.emplace_back(url);
        return true;
    });
    return s_opened;
}

// The page of a help URL, with its anchor.
std::string PageOf(const std::string& url) { return url.substr(url.rfind('/') + 1); }

TEST_F(MainWindowTest, HelpCommandsOpenTheirPagesOutsideTheWalkthrough) {
    std::vector<std::string>& opened = WatchHelp(*window);
    window->UpdateUI();
    const int32_t commands[] = {CommandIds::HelpContents, CommandIds::HelpIndex, CommandIds::HelpSearch,
                                CommandIds::ContextHelp};
    for (const int32_t command : commands) {
        EXPECT_FALSE(MainItem(command).disabled) << command;
        EXPECT_TRUE(window->ExecuteCommand(command)) << command;
    }
    window->ShowHelpTopic(547);
    // F1 on an item of an open menu closes the menu and shows the contents; the item does not run.
    const int32_t objects = scene->GetObjectList().GetCount();
    Platform::SetMenuObserver([](Platform::Window&) {
        Platform::TestDriver::KeyDown(Platform::Key::Down);
        Platform::TestDriver::KeyDown(Platform::Key::F1);
    });
    window->ShowContextMenu(window->ClientToScreen(Platform::Point{300, 300}));
    Platform::SetMenuObserver({});
    EXPECT_EQ(scene->GetObjectList().GetCount(), objects);
    std::vector<std::string> pages;
    for (const std::string& url : opened) {
        EXPECT_EQ(url.rfind("file://" + BuildPath("help/"), 0), 0u) << url;
        pages.push_back(PageOf(url));
    }
    // The context help of an almost empty scene is the getting-started topic.
    EXPECT_EQ(pages, (std::vector<std::string>{"index.html", "keywords.html", "search.html", "overview.html#start",
                                               "editing.html#group", "index.html"}));

    opened.clear();
    ASSERT_TRUE(scene->StartRealtime());
    for (const int32_t command : commands) {
        window->ExecuteCommand(command);
    }
    window->ShowHelpTopic(547);
    window->OnHelp(true);
    window->OnHelp(false);
    // F1 in the walkthrough is the walkthrough's own key.
    RealtimeTool::s_keys.clear();
    App::Get().AddActiveControl(scene);
    window->GetViewport()->SetFocus();
    Platform::TestDriver::KeyDown(Platform::Key::F1);
    Platform::TestDriver::KeyUp(Platform::Key::F1);
    Pump();
    App::Get().RemoveActiveControl(scene);
    EXPECT_EQ(RealtimeTool::s_keys, std::vector<int32_t>{Platform::Key::F1});
    scene->StopRealtime();
    EXPECT_TRUE(opened.empty());
}

TEST_F(MainWindowTest, ContextHelpPrefersTheToolThenThePanelThenTheSceneSize) {
    std::vector<std::string>& opened = WatchHelp(*window);
    scene->SetToolOf(ClassIds::RotateTool);
    window->ExecuteCommand(CommandIds::ContextHelp);
    scene->SetToolOf(ClassIds::MoveTool);
    // A panel that shows rows gives its own topic; an empty one gives none.
    class GroupPanel : public PropDlg {
    public:
        using PropDlg::PropDlg;
        int32_t GetHelpTopic() const override { return 547; }
    };
    Props groupRows;
    groupRows.Add(Prop(0, "Edit Group", PropType::PropTitle));
    AddRegion(true);
    window->SetPropertyPanel(std::make_unique<GroupPanel>(&groupRows, ClassIds::Group));
    window->ExecuteCommand(CommandIds::ContextHelp);
    window->SetPropertyPanel(nullptr);
    window->ExecuteCommand(CommandIds::ContextHelp);
    AddRegion(false);
    window->ExecuteCommand(CommandIds::ContextHelp);
    std::vector<std::string> pages;
    for (const std::string& url : opened) {
        pages.push_back(PageOf(url));
    }
    // Three objects (the terrain, the sky, a region) are few; four are more than a few.
    EXPECT_EQ(pages, (std::vector<std::string>{"editing.html#rotate", "editing.html#group", "overview.html#start",
                                               "editing.html#several"}));
}

TEST_F(MainWindowTest, TheActivationReachesTheAppThroughTheQueue) {
    ASSERT_NE(Device::GetCurrent(), nullptr);
    window->Send(Platform::MessageKind::Activate, 0);
    EXPECT_TRUE(App::Get().IsAppActive()) << "the change waits for the loop";
    Pump();
    EXPECT_FALSE(App::Get().IsAppActive());
    window->Send(Platform::MessageKind::Activate, 1);
    Pump();
    EXPECT_TRUE(App::Get().IsAppActive());
}

// Going full screen under a window manager: the main window loses the activation before the full-screen
// window has it. The walkthrough stays full screen and the program active, whichever of the two the
// program hears first.
TEST_F(MainWindowTest, GoingFullScreenKeepsTheWalkthroughFullScreenAndTheProgramActive) {
    Settings& settings = *App::Get().GetSettings();
    settings.shadowQuality = 0;
    settings.fullScreenAllowed = true;
    ASSERT_TRUE(scene->StartRealtime());
    Device* current = Device::GetCurrent();
    ASSERT_NE(current, nullptr);
    Platform::Window* fullscreen = current->GetFullscreenWindow();
    ASSERT_NE(fullscreen, nullptr);
    current->SetFullscreen(true);
    Platform::TestDriver::GiveFocus(*window);
    Pump();

    // The deactivation alone, just after going full screen: the activation is set back on the full-screen
    // window.
    window->Send(Platform::MessageKind::Activate, 0);
    Pump();
    EXPECT_TRUE(current->IsFullscreen());
    EXPECT_EQ(Platform::Window::GetActive(), fullscreen);
    EXPECT_TRUE(App::Get().IsAppActive());

    // Both steps of the window manager.
    Platform::TestDriver::GiveFocus(*window);
    Pump();
    Platform::TestDriver::TakeFocus(*window);
    Platform::TestDriver::GiveFocus(*fullscreen);
    Pump();
    EXPECT_TRUE(current->IsFullscreen());
    EXPECT_TRUE(App::Get().IsAppActive());
    scene->StopRealtime();
    Pump();
}

// A desktop gives a maximised window less than the screen (its title bar and panels take the rest). The
// walkthrough, in a window or full screen, and the movie put the window back where it was when they end:
// every bar, the panel and the view are where they were before it.
TEST_F(MainWindowTest, TheLayoutAfterAWalkthroughIsTheLayoutBeforeIt) {
    const Platform::Rect screen = Platform::GetScreenRect();
    window->Show(Platform::ShowMode::Maximize);
    Pump();
    Platform::TestDriver::DragFrameTo(*window, {screen.Width(), screen.Height() - 19});
    Pump();
    // The client area, then each child window's rectangle (or "hidden").
    auto layout = [this] {
        auto text = [](const Platform::Rect& r) {
            return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                   std::to_string(r.bottom);
        };
        std::vector<std::string> rects{text(window->GetClientRect())};
        for (const Platform::Window* child = window->GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            rects.push_back(child->IsVisible() ? text(child->GetRectInParent()) : "hidden");
        }
        return rects;
    };
    ASSERT_EQ(window->GetClientRect().Height(), screen.Height() - 19);
    const std::vector<std::string> before = layout();
    Settings& settings = *App::Get().GetSettings();
    settings.shadowQuality = 0;
    for (const bool fullScreen : {false, true}) {
        settings.fullScreenAllowed = fullScreen;
        ASSERT_TRUE(scene->StartRealtime());
        Device* current = Device::GetCurrent();
        if (fullScreen) {
            current->SetFullscreen(true);
        }
        Pump();
        scene->StopRealtime();
        if (fullScreen) {
            current->SetFullscreen(false);
        }
        Pump();
        EXPECT_EQ(layout(), before) << (fullScreen ? "full screen" : "in a window");
        EXPECT_TRUE(window->GetStatusBar()->IsVisible());
    }
}

TEST_F(MainWindowTest, HelpCommandsShowTheVersionAndTheSupportContact) {
    std::string version;
    Platform::SetDialogObserver([&version](Platform::Dialog& shown) {
        version = shown.GetItemText(ControlId::AboutVersion);
        Platform::TestDriver::KeyDown(Platform::Key::Enter);
    });
    window->ExecuteCommand(CommandIds::About);
    EXPECT_NE(version.find("1.3"), std::string::npos) << version;
    // The day this program was built, not a date of long ago.
    EXPECT_NE(version.find(GetBuildStamp()), std::string::npos) << version;
    EXPECT_EQ(version.find("2005"), std::string::npos) << version;

    // The built-in contact is a placeholder until the installation sets its own.
    window->ExecuteCommand(CommandIds::TechnicalSupport);
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(prompter.texts[0], "The address of technical support has not been set for this installation.");
    App::Get().GetSettingsBackend().SetString(SettingsScope::Machine, MachineProgramKey, "SupportContact",
                                              "help@quillmere-gardens.net");
    window->ExecuteCommand(CommandIds::TechnicalSupport);
    ASSERT_EQ(prompter.texts.size(), 2u);
    EXPECT_EQ(prompter.texts[1].find("For technical support, write to help@quillmere-gardens.net."), 0u)
        << prompter.texts[1];

    // The website is a setting: anything but a web address is not handed to the desktop.
    App::Get().GetSettingsBackend().SetString(SettingsScope::Machine, MachineProgramKey, "Website", "/bin/sh");
    window->ExecuteCommand(CommandIds::Website);
    EXPECT_FALSE(window->IsMinimized());
}

} // namespace

namespace {

TEST_F(MainWindowTest, BothMenusShowTheKeysThatMoveRotateAndScale) {
    for (const auto& [command, key] : {std::pair<int32_t, const char*>{CommandIds::Move, "\tT"},
                                       {CommandIds::Rotate, "\tR"},
                                       {CommandIds::Scale, "\tS"}}) {
        EXPECT_TRUE(MainItem(command).text.ends_with(key)) << MainItem(command).text;
        EXPECT_TRUE(ContextItem(command).text.ends_with(key)) << ContextItem(command).text;
    }
}

TEST_F(MainWindowTest, TheContextMenuRunsTheChosenCommandOutsideTheWalkthrough) {
    Region* region = AddRegion(true);
    int shown = 0;
    // Delete is the fourth item of the context menu.
    Platform::SetMenuObserver([&shown](Platform::Window& popup) {
        ++shown;
        const Platform::Rect item = Platform::GetPopupItemRect(popup, 3);
        const Platform::Point point = item.TopLeft() + Platform::Point{8, item.Height() / 2};
        Platform::TestDriver::MouseMove(popup, point);
        Platform::TestDriver::MouseDown(popup, point);
        Platform::TestDriver::MouseUp(popup, point);
    });
    window->ShowContextMenu(window->ClientToScreen(Platform::Point{300, 300}));
    scene->FlushQueues();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(scene->HasObject(region));

    ASSERT_TRUE(scene->StartRealtime());
    window->ShowContextMenu(window->ClientToScreen(Platform::Point{300, 300}));
    EXPECT_EQ(shown, 1) << "no menu during the walkthrough";
    scene->StopRealtime();
    Platform::SetMenuObserver({});
}

TEST_F(MainWindowTest, EachAddCommandMakesItsToolAndItsPanelCurrent) {
    // The Add tools of the program, and the tables and panels of their objects.
    for (ClassInfo* info : {&AddAccessoryTool::GetClassInfo(),     &AddTreeTool::GetClassInfo(),
                            &AddPlantTool::GetClassInfo(),         &AddRockTool::GetClassInfo(),
                            &AddLightTool::GetClassInfo(),         &AddPictureTool::GetClassInfo(),
                            &AddTextTool::GetClassInfo(),          &AddDimensionTool::GetClassInfo(),
                            &AddLotBoundaryTool::GetClassInfo(),   &AddRegionTool::GetClassInfo(),
                            &AddRockBorderTool::GetClassInfo(),    &AddPathTool::GetClassInfo(),
                            &AddHeightGridTool::GetClassInfo(),    &AddHeightMapTool::GetClassInfo(),
                            &AddSlopeTool::GetClassInfo(),         &AddRetWallTool::GetClassInfo(),
                            &AddEdgingTool::GetClassInfo(),        &AddFenceTool::GetClassInfo(),
                            &AddDeckTool::GetClassInfo(),          &AddBuildingTool::GetClassInfo(),
                            &AddDoorTool::GetClassInfo(),          &AddWindowTool::GetClassInfo(),
                            &AddBuildingLightTool::GetClassInfo(), &AddDeckStairsTool::GetClassInfo()}) {
        ClassRegistry::Get().Register(info);
    }
    for (auto build :
         {&Accessory::BuildDefaultProps, &Tree::BuildDefaultProps,          &Plant::BuildDefaultProps,
          &Rock::BuildDefaultProps,      &Light::BuildDefaultProps,         &Picture::BuildDefaultProps,
          &Text::BuildDefaultProps,      &Dimension::BuildDefaultProps,     &LotBoundary::BuildDefaultProps,
          &Region::BuildDefaultProps,    &RockBorder::BuildDefaultProps,    &Path::BuildDefaultProps,
          &Slope::BuildDefaultProps,     &HeightGrid::BuildDefaultProps,    &HeightMap::BuildDefaultProps,
          &RetWall::BuildDefaultProps,   &Edging::BuildDefaultProps,        &Fence::BuildDefaultProps,
          &Deck::BuildDefaultProps,      &Building::BuildDefaultProps,      &Door::BuildDefaultProps,
          &Window::BuildDefaultProps,    &BuildingLight::BuildDefaultProps, &DeckStairs::BuildDefaultProps}) {
        build();
    }
    RegisterPanelClasses();
    window->UpdateUI();
    int32_t enabled = 0;
    for (const ToolEntry& entry : GetToolTable()) {
        if (entry.objectClassId == 0) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "command " << entry.commandId);
        const bool built = !ClassRegistry::Get().IsPlaceholder(entry.toolClassId);
        EXPECT_EQ(built, window->IsCommandAvailable(entry.commandId));
        if (!built) {
            continue;
        }
        ++enabled;
        ASSERT_TRUE(window->ExecuteCommand(entry.commandId));
        auto* tool = dynamic_cast<CreateTool*>(scene->GetTool());
        ASSERT_NE(nullptr, tool);
        EXPECT_EQ(entry.toolClassId, tool->GetClassId());
        PropDlg* panel = window->GetPropertyPanel();
        ASSERT_NE(nullptr, panel);
        EXPECT_EQ(entry.objectClassId, panel->GetClassId());
        EXPECT_EQ(&tool->GetDefaults(), panel->GetRows());
        EXPECT_EQ(window->GetToolCommand(entry.toolClassId), ToolCommandShown(tool->GetClassId()));
    }
    EXPECT_EQ(24, enabled);
    window->ExecuteCommand(CommandIds::Move);
}

} // namespace

namespace {

// The main window over the program's own point tools, camera class and panels.
class PointDragTest : public MainWindowTest {
protected:
    void SetUp() override {
        // Before the document's stand-ins can take the tools' places.
        RegisterEditToolClasses();
        RegisterAmbientClasses();
        MainWindowTest::SetUp();
        // The classes' one-time set-up, as start-up runs it: the camera hands its panel the point's view.
        ClassRegistry::Get().InitClasses();
        RegisterPanelClasses();
    }
};

// The camera's panel follows a point being dragged: its view from the selected point moves with the
// point while the button is still down, as the viewport hands the mouse to the point tool.
TEST_F(PointDragTest, TheCameraPanelFollowsAPointBeingDragged) {
    auto* camera = static_cast<RealtimeCamera*>(App::Get().CreateControl(ClassIds::RealtimeCamera));
    camera->Create("Pond walk", {{800, 0, 800}, {1400, 0, 800}, {1100, 0, 1300}}, {0, 90, 180}, {0, 0, 0});
    scene->AddObject(camera, true);
    camera->SetSelected(true);
    scene->SetPointMode(true);
    camera->GetOutline()->SetPointSelected(1, true);
    scene->Update();
    ASSERT_EQ(scene->GetTool()->GetClassId(), ClassIds::SubMoveTool);
    PropDlg* panel = window->GetPropertyPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetClassId(), ClassIds::RealtimeCamera);
    auto* row = dynamic_cast<UICameraGroup*>(panel->FindControl(RealtimeCamera::RowView));
    ASSERT_NE(row, nullptr);
    // What the panel shows, and the view from where the selected point is now (the panel takes it as text,
    // to six decimals).
    const auto shown = [row] { return row->GetView().GetView().matrix; };
    const auto fromPoint = [camera](Vec3& at) {
        float yaw = 0;
        float pitch = 0;
        EXPECT_TRUE(camera->GetSelectedPointView(at, yaw, pitch));
        Transform view;
        view.SetView(at, yaw, pitch);
        return view.matrix;
    };
    Vec3 start;
    ASSERT_TRUE(shown().NearlyEqual(fromPoint(start), 1e-2f));

    App& app = App::Get();
    app.AddActiveControl(scene);
    // The frame loop's device check brings the view to the window's size; the camera looks down on the path.
    window->GetView()->Update();
    View::Get()->SetViewMode(View::PerspectiveMode);
    View::Get()->SetCamera(View::PerspectiveMode, Vec3(1100, 1400, 300), Vec3(1100, 0, 1000));
    CursorPoint at;
    View::Get()->WorldToScreen(at, start);
    Viewport& viewport = *window->GetViewport();
    namespace TestDriver = Platform::TestDriver;
    TestDriver::MouseMove(viewport, {at.x, at.y});
    TestDriver::MouseDown(viewport, {at.x, at.y}, Platform::MouseButton::Left);
    TestDriver::MouseMove(viewport, {at.x + 20, at.y + 8});
    TestDriver::MouseMove(viewport, {at.x + 40, at.y + 16});
    Pump();
    Vec3 dragged;
    const Matrix following = fromPoint(dragged);
    EXPECT_GT(dragged.Distance(start), 10.0f) << "the point moved";
    EXPECT_TRUE(shown().NearlyEqual(following, 1e-2f)) << "before the button is released";
    TestDriver::MouseUp(viewport, {at.x + 40, at.y + 16});
    Pump();
    app.RemoveActiveControl(scene);
}

TEST_F(MainWindowTest, CreateMovieWithoutACameraOffersToPlaceOne) {
    prompter.answer = PromptResult::No;
    ASSERT_TRUE(window->ExecuteCommand(CommandIds::CreateMovie));
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_NE(prompter.texts[0].find("Movies require a realtime camera"), std::string::npos) << prompter.texts[0];
    EXPECT_EQ(scene->IsRecordingMovie(), false);
}

TEST_F(MainWindowTest, CreateMovieWithACameraRecordsAtTheChosenSizeAndAResizeAborts) {
    RegisterAmbientClasses();
    auto* camera = static_cast<RealtimeCamera*>(App::Get().CreateControl(ClassIds::RealtimeCamera));
    camera->Create("Pond walk", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, {0, 90, 180}, {0, 0, 0});
    scene->AddObject(camera, true);
    Settings& settings = *App::Get().GetSettings();
    settings.shadowQuality = 0;
    settings.fullScreenAllowed = true;
    // A stored width that is no multiple of 4 is rounded down.
    settings.movieRes[0] = 322;
    settings.movieRes[1] = 240;
    const std::string file = scratch + "/walk.avi";
    std::vector<std::string> names;
    Platform::SetDialogObserver([&](Platform::Dialog& shown) {
        if (auto* list = dynamic_cast<Platform::ComboBox*>(shown.GetItem(ControlId::CameraList));
            list != nullptr && shown.GetItem(ControlId::CompressionSetup) != nullptr) {
            for (int i = 0; i < list->GetCount(); ++i) {
                names.push_back(list->GetString(i));
            }
            shown.SetItemText(ControlId::MovieFile, file);
            shown.Send(Platform::MessageKind::Command, Platform::DialogResult::Ok, Platform::Notify::Clicked);
        }
    });
    ASSERT_TRUE(window->ExecuteCommand(CommandIds::CreateMovie));
    Platform::SetDialogObserver({});
    EXPECT_EQ(std::vector<std::string>{"Pond walk"}, names);
    ASSERT_TRUE(scene->IsRecordingMovie()) << (prompter.texts.empty() ? "" : prompter.texts[0]);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(camera->IsPlaying());
    EXPECT_FALSE(settings.fullScreenAllowed) << "the movie is recorded in a window";
    const Platform::Rect view = window->GetViewport()->GetRectInParent();
    EXPECT_EQ(320, view.Width());
    EXPECT_EQ(240, view.Height());

    // Resizing the window ends the recording as stopped: the movie is thrown away with 3505.
    const Platform::Rect frame = window->GetWindowRect();
    window->Move({frame.left, frame.top, frame.right + 40, frame.bottom + 30});
    Pump();
    scene->CheckMovieFinished();
    EXPECT_FALSE(scene->IsRealtime());
    scene->Update();
    EXPECT_FALSE(scene->IsRecordingMovie());
    ASSERT_FALSE(prompter.texts.empty());
    EXPECT_NE(prompter.texts.back().find("Movie creation aborted"), std::string::npos) << prompter.texts.back();
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(settings.fullScreenAllowed);
    EXPECT_FALSE(camera->IsPlaying());
}

TEST_F(MainWindowTest, PrintScreenShotPrintsTheChosenBitmapThroughThePrintJob) {
    const std::string path = scratch + "/shot.bmp";
    Platform::Bitmap shot(8, 6);
    ASSERT_TRUE(Platform::SaveBitmapFile(path, shot));
    int printDialogs = 0;
    Platform::SetDialogObserver([path, &printDialogs](Platform::Dialog& shown) {
        if (dynamic_cast<Platform::FileDialog*>(&shown) != nullptr) {
            Platform::TestDriver::TypeText(path);
            Platform::TestDriver::KeyDown(Platform::Key::Enter);
        } else if (shown.GetItem(ControlId::PrintCopies) != nullptr) {
            ++printDialogs;
            Platform::TestDriver::KeyDown(Platform::Key::Enter);
        }
    });
    FakeProgram lp("lp");
    // One printer, from a stand-in print service; lp's stand-in puts PATH back when it goes.
    const std::string tools = scratch + "/bin";
    std::filesystem::create_directories(tools);
    std::ofstream(tools + "/lpstat") << "#!/bin/sh\nif [ \"$1\" = -e ]; then echo Office; "
                                        "else echo 'system default destination: Office'; fi\n";
    std::filesystem::permissions(tools + "/lpstat", std::filesystem::perms::owner_all);
    setenv("PATH", (tools + ":" + std::getenv("PATH")).c_str(), 1);
    ASSERT_TRUE(window->ExecuteCommand(CommandIds::PrintScreenShot));
    Pump(); // the main window is active again after the dialogs
    EXPECT_EQ(printDialogs, 1);
    const std::vector<std::string> arguments = lp.Arguments();
    ASSERT_FALSE(arguments.empty());
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "shot.bmp"), arguments.end());

    // A file that is no bitmap is reported, and nothing is printed.
    const std::string bad = scratch + "/bad.bmp";
    std::ofstream(bad) << "not a bitmap";
    Platform::SetDialogObserver([bad](Platform::Dialog& shown) {
        if (dynamic_cast<Platform::FileDialog*>(&shown) != nullptr) {
            Platform::TestDriver::TypeText(bad);
            Platform::TestDriver::KeyDown(Platform::Key::Enter);
        }
    });
    prompter.texts.clear();
    window->ExecuteCommand(CommandIds::PrintScreenShot);
    Pump();
    EXPECT_EQ(printDialogs, 1);
    ASSERT_EQ(prompter.texts.size(), 1u);
    EXPECT_NE(prompter.texts[0].find("Error opening"), std::string::npos) << prompter.texts[0];
}

} // namespace
// The welcome screen's choice runs as its command: the sample and saved-garden cards open the file
// dialog, the empty-garden card asks the save question of New, the link and Escape do nothing.
TEST_F(MainWindowTest, TheWelcomeScreensChoiceRunsItsCommand) {
    EXPECT_TRUE(window->IsCommandAvailable(CommandIds::WelcomeMenu));
    struct Case {
        int result;
        bool modified;
        int fileDialogs;
        bool asksToSave;
    };
    const Case cases[] = {{0, false, 1, false}, {1, false, 1, false}, {6, false, 1, false}, {4, true, 0, false},
                          {-1, true, 0, false}, {3, true, 0, true},   {1, true, 0, true}};
    for (const Case& c : cases) {
        scene->SetModified(c.modified);
        prompter.texts.clear();
        prompter.answer = PromptResult::Cancel;
        int fileDialogs = 0;
        Platform::SetDialogObserver([&](Platform::Dialog& shown) {
            if (dynamic_cast<Platform::FileDialog*>(&shown) != nullptr) {
                ++fileDialogs;
            }
            shown.EndDialog(dynamic_cast<Platform::FileDialog*>(&shown) != nullptr ? Platform::DialogResult::Cancel
                                                                                   : c.result);
        });
        ASSERT_TRUE(window->ExecuteCommand(CommandIds::WelcomeMenu));
        EXPECT_EQ(c.fileDialogs, fileDialogs) << c.result;
        const bool asked = std::any_of(prompter.texts.begin(), prompter.texts.end(),
                                       [](const std::string& text) { return text.find("save") != std::string::npos; });
        EXPECT_EQ(c.asksToSave, asked) << c.result;
        // A cancelled question keeps the garden.
        EXPECT_EQ(c.modified, scene->IsModified()) << c.result;
    }
}

// The settings commands that have their dialogs or their answers are available.
TEST_F(MainWindowTest, TheSettingsCommandsAreAvailable) {
    for (const int32_t command : {CommandIds::SnapSettingsMenu, CommandIds::ProgramSettingsMenu, CommandIds::Wallpaper,
                                  CommandIds::ScreenSaver, CommandIds::WelcomeMenu, CommandIds::TerrainSettingsMenu}) {
        EXPECT_TRUE(window->IsCommandAvailable(command)) << command;
    }
}

// No desktop lets a program set a movie as its screen saver: the command asks first, then says so, and
// why on the second line.
TEST_F(MainWindowTest, TheScreenSaverCommandConfirmsAndThenSaysItCannot) {
    prompter.answer = PromptResult::No;
    window->ExecuteCommand(CommandIds::ScreenSaver);
    ASSERT_EQ(1u, prompter.texts.size());
    EXPECT_NE(std::string::npos, prompter.texts[0].find("screen saver to play a movie"));
    prompter.texts.clear();
    prompter.answer = PromptResult::Yes;
    window->ExecuteCommand(CommandIds::ScreenSaver);
    ASSERT_EQ(2u, prompter.texts.size());
    const std::string unable = "Unable to set screen saver\n"
                               "This desktop offers programs no way to make a movie its screen saver.";
    EXPECT_EQ(unable, prompter.texts[1]);

    // From the dialog after a movie: the question names the movie and asks for none to be made.
    prompter.texts.clear();
    window->SetUpScreenSaver("/home/ann/Movies/koi pond.avi");
    ASSERT_EQ(2u, prompter.texts.size());
    EXPECT_NE(std::string::npos, prompter.texts[0].find("play koi pond.avi")) << prompter.texts[0];
    EXPECT_EQ(std::string::npos, prompter.texts[0].find("To create a movie")) << prompter.texts[0];
    EXPECT_EQ(unable, prompter.texts[1]);
}

// The wallpaper's picture is the program's own: a link put in its place is replaced by the picture, and
// the file it names is left as it was.
TEST_F(MainWindowTest, TheWallpaperIsNotWrittenThroughALinkInItsPlace) {
    const ScopedEnvironment data("XDG_DATA_HOME", scratch);
    window->GetView()->Update();
    const std::string picture = scratch + "/Tessaly/Quillmere/wallpaper.png";
    const std::string victim = scratch + "/notes.txt";
    WriteWholeFile(victim, "keep me");
    std::filesystem::create_directories(scratch + "/Tessaly/Quillmere");
    std::filesystem::create_symlink(victim, picture);
    FakeDesktopBus desktop(scratch, {});
    ASSERT_TRUE(desktop.IsServing());
    window->ExecuteCommand(CommandIds::Wallpaper);
    ASSERT_EQ(1u, desktop.WaitForCalls(1).size());
    EXPECT_EQ(ReadWholeFile(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(picture));
    const std::string bytes = ReadWholeFile(picture);
    Platform::Image written;
    EXPECT_TRUE(Platform::DecodeImage(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), picture, written));
}

// The wallpaper is the view's frame as a PNG in the user's data folder, handed to the desktop portal on
// the session bus; when the desktop does not take it, the user learns why on the message's second line.
TEST_F(MainWindowTest, TheWallpaperIsTheViewsFrameHandedToTheDesktop) {
    const ScopedEnvironment data("XDG_DATA_HOME", scratch);
    window->GetView()->Update();
    // Pumps until the desktop's answer has been told, or for as many hundredths of a second.
    const auto answered = [this](size_t prompts, int hundredths = 200) {
        for (int i = 0; i < hundredths && prompter.texts.size() < prompts; ++i) {
            Pump();
            usleep(10000);
        }
        return prompter.texts;
    };
    const std::string picture = scratch + "/Tessaly/Quillmere/wallpaper.png";
    {
        FakeDesktopBus desktop(scratch, {});
        ASSERT_TRUE(desktop.IsServing());
        window->ExecuteCommand(CommandIds::Wallpaper);
        const std::vector<std::string> calls = desktop.WaitForCalls(1);
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(0u, calls[0].find("SetWallpaperURI |file://" + picture + "|")) << calls[0];
        EXPECT_NE(std::string::npos, calls[0].find("set-on=background")) << calls[0];
        EXPECT_NE(std::string::npos, calls[0].find("show-preview=true")) << calls[0];
        const std::string bytes = ReadWholeFile(picture);
        Platform::Image written;
        ASSERT_TRUE(Platform::DecodeImage(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), picture, written));
        const Rect client = window->GetView()->GetClientRect();
        EXPECT_EQ(client.right - client.left, written.width);
        EXPECT_EQ(client.bottom - client.top, written.height);
        answered(1, 30);
        EXPECT_TRUE(prompter.texts.empty());
    }
    struct Case {
        FakeDesktopBus::Services services;
        bool bus;
        const char* reason;
    };
    const Case cases[] = {
        {{true, true, true, 1}, true, "The new wallpaper was not confirmed."},
        {{true, true, true, 2}, true, "The desktop could not take the picture."},
        {{true, true, false, 0}, true, "This desktop offers programs no way to set its wallpaper."},
        {{}, false, "This desktop offers programs no way to set its wallpaper."},
    };
    for (const Case& c : cases) {
        prompter.texts.clear();
        std::optional<FakeDesktopBus> desktop;
        std::optional<ScopedEnvironment> noBus;
        if (c.bus) {
            desktop.emplace(scratch, c.services);
        } else {
            noBus.emplace("DBUS_SESSION_BUS_ADDRESS");
            Platform::ReconnectDesktopSession();
        }
        window->ExecuteCommand(CommandIds::Wallpaper);
        const std::vector<std::string> told = answered(1);
        ASSERT_EQ(1u, told.size()) << c.reason;
        EXPECT_EQ(std::string("Unable to set wallpaper\n") + c.reason, told[0]);
    }
    Platform::ReconnectDesktopSession();
}

// A wizard's question whether to cancel belongs to the wizard: it is transient for the wizard's window, and
// the wizard takes no input while it asks, so a click on the wizard's Cancel opens no second question.
// Run on an X server of the test's own, whose windows say whom they are transient for.
TEST_F(MainWindowTest, DISABLED_AWizardsCancelQuestionBelongsToTheWizardChild) {
    PromptDlgPrompter shownPrompts;
    App::Get().SetPrompter(&shownPrompts);
    struct Case {
        int32_t command;
        const char* wizardTitle;
    };
    for (const Case c :
         {Case{CommandIds::PondWizard, "Pond Wizard"}, Case{CommandIds::GardenWizard, "Water Garden Wizard"}}) {
        SCOPED_TRACE(c.wizardTitle);
        WizardDlg* wizard = nullptr;
        int questions = 0;
        unsigned long promptOwner = 0;
        unsigned long wizardWindow = 0;
        Platform::SetDialogObserver([&](Platform::Dialog& shown) {
            if (auto* frame = dynamic_cast<WizardDlg*>(&shown)) {
                wizard = frame;
                frame->Next();
                Platform::TestDriver::Click(*frame->GetItem(Platform::DialogResult::Cancel), {10, 5});
                return;
            }
            auto* prompt = dynamic_cast<PromptDlg*>(&shown);
            ASSERT_NE(prompt, nullptr);
            if (wizard == nullptr || ++questions > 1) {
                // The garden wizard's question about the current garden, or a second question.
                shown.EndDialog(PromptResult::No);
                return;
            }
            Platform::TestDriver::Pump();
            wizardWindow = XWindowsByTitle::Find(c.wizardTitle);
            promptOwner = XWindowsByTitle::TransientFor(shown.GetText());
            Platform::TestDriver::Click(*wizard->GetItem(Platform::DialogResult::Cancel), {10, 5});
            Platform::TestDriver::Pump();       // what the click posted
            shown.EndDialog(PromptResult::Yes); // the wizard ends
        });
        ASSERT_TRUE(window->ExecuteCommand(c.command));
        Platform::SetDialogObserver({});
        ASSERT_NE(wizard, nullptr);
        EXPECT_NE(wizardWindow, 0u);
        EXPECT_EQ(wizardWindow, promptOwner) << "the question is transient for the wizard";
        EXPECT_EQ(1, questions) << "the wizard's Cancel does nothing while its question shows";
        EXPECT_TRUE(window->IsEnabled());
    }
    App::Get().SetPrompter(&prompter);
}

TEST(WizardQuestion, AWizardsCancelQuestionBelongsToTheWizard) {
    RunChildOnOwnDisplay("MainWindowTest.DISABLED_AWizardsCancelQuestionBelongsToTheWizardChild");
}

// A garden whose file name is not UTF-8 (a Latin-1 name from another system) is named in the title the
// desktop shows, its undecodable byte replaced. Run on an X server of the test's own.
TEST_F(MainWindowTest, DISABLED_TheTitleNamesAGardenWhoseNameIsNotUtf8Child) {
    Pump();
    const unsigned long shown = XWindowsByTitle::Find("Tessaly Quillmere - Untitled");
    ASSERT_NE(0u, shown);
    const std::string path = scratch + "/Teich f\xFCr Koi.qmd";
    ASSERT_TRUE(scene->Save(path, false));
    window->ExecuteCommand(CommandIds::New);
    ASSERT_TRUE(scene->Open(path));
    Pump();
    Platform::TestDriver::Pump();
    EXPECT_EQ("Tessaly Quillmere - Teich f\xEF\xBF\xBDr Koi.qmd", XWindowsByTitle::TitleOf(shown));
}

TEST(GardenTitle, TheTitleNamesAGardenWhoseNameIsNotUtf8) {
    RunChildOnOwnDisplay("MainWindowTest.DISABLED_TheTitleNamesAGardenWhoseNameIsNotUtf8Child");
}
