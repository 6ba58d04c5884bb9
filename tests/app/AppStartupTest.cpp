// Start-up and shutdown of the whole program, headless: the single-instance lock, the log of start-up,
// the main window with the new document in the view of the software device, the placement stored on
// close, a garden dropped on the main window, and a shutdown that leaves no window, device or lock behind.
#include "InstallFolder.h"

#include "app/AppMenus.h"
#include "app/AppStartup.h"
#include "app/AppWin.h"
#include "app/BuildStamp.h"
#include "core/App.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "document/CommandIds.h"
#include "document/Scene.h"
#include "platform/system/FileSystem.h"
#include "platform/system/NamedMutex.h"
#include "platform/system/SafeFile.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/FileDialog.h"
#include "platform/widgets/RecentFileList.h"
#include "platform/window/Input.h"
#include "platform/window/TestDriver.h"
#include "render/backends/DeviceBackEnds.h"
#include "render/Device.h"
#include "support/CrashChild.h"
#include "support/Files.h"
#include "support/ProgramChild.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchUserSettings.h"
#include "support/XvfbDisplay.h"
#include "ui/PromptDlg.h"
#include "ui/TabBar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <unistd.h>
#include <vector>

namespace {

// An install folder of the test's own: the built data folder beside a fresh log.
class AppStartupTest : public testing::Test {
protected:
    void SetUp() override {
        AppStartup::Install();
        ASSERT_TRUE(install.Enter());
    }

    static std::string ReadLog() { return ReadWholeFile("log.txt"); }

    InstallFolder install;
    const ScratchUserSettings userSettings{install};
};

// Every prompt is read into the list and answered with Escape (Cancel), a file dialog is given the next
// path, any other dialog is closed with Escape.
void AnswerDialogs(std::vector<std::string>& boxes, const std::string& nextPath) {
    Platform::SetDialogObserver([&boxes, &nextPath](Platform::Dialog& shown) {
        if (auto* prompt = dynamic_cast<PromptDlg*>(&shown)) {
            boxes.push_back(prompt->GetMessage());
            Platform::TestDriver::KeyDown(Platform::Key::Escape);
        } else if (dynamic_cast<Platform::FileDialog*>(&shown) != nullptr) {
            Platform::TestDriver::TypeText(nextPath);
            Platform::TestDriver::KeyDown(Platform::Key::Enter);
        } else {
            Platform::TestDriver::KeyDown(Platform::Key::Escape);
        }
    });
}

std::vector<char*> Arguments(std::initializer_list<const char*> args) {
    std::vector<char*> argv{const_cast<char*>("Quillmere")};
    for (const char* arg : args) {
        argv.push_back(const_cast<char*>(arg));
    }
    return argv;
}

// The adapter is asked in a copy of the program only where the executable is the design program. A test
// program would run all its tests again in that copy, and what they start would outlive it.
TEST(AdapterProbe, AProgramThatIsNotTheDesignProgramStartsNoCopyOfItself) {
    const std::set<pid_t> before = CrashChild::Children();
    StartAdapterProbe();
    EXPECT_EQ(CrashChild::Children(), before);
    EndAdapterProbe();
}

TEST_F(AppStartupTest, ASecondInstanceEndsWithoutAWindow) {
    auto first = Platform::NamedMutex::Create("QuillmereMutex");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->Wait(0));
    std::vector<char*> argv = Arguments({});
    EXPECT_FALSE(App::Get().InitInstance(static_cast<int>(argv.size()), argv.data()));
    EXPECT_EQ(AppWin::Get(), nullptr);
    EXPECT_EQ(AppStartup::Get()->GetParts(), nullptr);
    first->Release();
}

// A lock file that cannot be made (no runtime folder, and no settings folder to fall back on) is not
// another instance: the program starts, runs without the hand-over and tells the user why.
TEST_F(AppStartupTest, AStartThatCannotMakeItsLockRunsAndSaysWhy) {
    App& app = App::Get();
    app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    // A file where the settings folder should be: no folder can be made below it, whoever runs the test.
    const std::string blocked = install.File("not-a-folder");
    WriteWholeFile(blocked, "");
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR");
    const ScopedEnvironment config("XDG_CONFIG_HOME", blocked);
    std::vector<std::string> boxes;
    Platform::SetDialogObserver([&boxes](Platform::Dialog& shown) {
        if (auto* prompt = dynamic_cast<PromptDlg*>(&shown)) {
            boxes.push_back(prompt->GetMessage());
        }
        Platform::TestDriver::KeyDown(Platform::Key::Escape);
    });
    std::vector<char*> argv = Arguments({"-software"});
    const bool started = app.InitInstance(static_cast<int>(argv.size()), argv.data());
    Platform::SetDialogObserver({});
    EXPECT_TRUE(started);
    EXPECT_NE(AppWin::Get(), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Quillmere could not make its lock file (", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(blocked), std::string::npos) << boxes[0];
    if (started) {
        app.ExitInstance();
    }
    app.SetSettingsBackend(nullptr);
}

namespace {

// The text of a garden with one text object, as the automatic save writes its recovery copy.
const std::string RecoveredGarden = "FileVersion=102\r\n[SceneObjects]=0\r\n[Class]=Text\r\nIndex=7\r\nMagic=9\r\n"
                                    "Index=-1\r\nMagic=0\r\nPos=5,6,7\r\nFilterCount=0\r\nViewSetting=1\r\n";

} // namespace

// A recovery copy left by a run that did not end normally is offered once at start: No discards it,
// Yes opens it as the garden it was made from, with its changes still to save; closing the program
// with those changes let go ends the copy.
TEST_F(AppStartupTest, ALeftRecoveryCopyIsOfferedAtStart) {
    App& app = App::Get();
    app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    const ScopedEnvironment state("XDG_STATE_HOME", install.File("state"));
    const std::string folder = install.File("state/Tessaly/Quillmere/recovery");
    std::filesystem::create_directories(folder);
    const std::string garden = install.File("pond.qmd");
    auto leaveCopy = [&] {
        WriteWholeFile(folder + "/pond.qmd", RecoveredGarden);
        WriteWholeFile(folder + "/pond.qmd.path", garden + "\n");
    };
    // The recovery question is answered with the button given; the save question on closing with No.
    std::vector<std::string> boxes;
    int32_t answer = 0;
    Platform::SetDialogObserver([&](Platform::Dialog& shown) {
        auto* prompt = dynamic_cast<PromptDlg*>(&shown);
        if (prompt == nullptr) {
            Platform::TestDriver::KeyDown(Platform::Key::Escape);
            return;
        }
        boxes.push_back(prompt->GetMessage());
        const bool recovery = (prompt->GetFlags() & PromptFlags::ButtonMask) == PromptFlags::YesNo;
        shown.Send(Platform::MessageKind::Command, recovery ? answer : PromptDlg::ButtonsOf(prompt->GetFlags())[1],
                   Platform::Notify::Clicked);
    });
    const std::vector<int32_t> yesNo = PromptDlg::ButtonsOf(PromptFlags::YesNo);
    std::vector<char*> argv = Arguments({"-software"});

    leaveCopy();
    answer = yesNo[1];
    ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Quillmere did not end normally last time. The automatic save kept the unsaved changes to " +
                            garden + ".\nDo you want to open the recovery copy? No discards it.");
    EXPECT_FALSE(std::filesystem::exists(folder + "/pond.qmd"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/pond.qmd.path"));
    EXPECT_TRUE(Scene::Get()->GetPath().empty());
    app.ExitInstance();

    leaveCopy();
    answer = yesNo[0];
    ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
    ASSERT_EQ(boxes.size(), 2u);
    Scene& scene = *Scene::Get();
    EXPECT_EQ(scene.GetPath(), garden);
    EXPECT_TRUE(scene.IsModified());
    EXPECT_NE(scene.WriteDocumentText().find("Pos=5.000000,6.000000,7.000000"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder + "/pond.qmd"));
    AppWin::Get()->Post(Platform::MessageKind::Close);
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[2].find("Do you want to save your changes?"), std::string::npos) << boxes[2];
    EXPECT_FALSE(std::filesystem::exists(folder + "/pond.qmd"));
    EXPECT_FALSE(std::filesystem::exists(garden));
    Platform::SetDialogObserver({});
    app.ExitInstance();
    app.SetSettingsBackend(nullptr);
}

// The files a user keeps beside a garden stay through the program's starts and its saves, whatever their
// names and ages. A save killed before its rename leaves its new file beside the document: a start
// removes those beside the recent documents once they are old, and leaves a fresh one, which may be
// another running instance's save.
TEST_F(AppStartupTest, TheUsersFilesBesideAGardenOutlastStartsAndSaves) {
    App& app = App::Get();
    app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    const std::string garden = install.File("garden.qmd");
    WriteWholeFile(garden, RecoveredGarden);
    Platform::RecentFileList recent;
    recent.Add(garden);
    recent.Save();
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    std::set<std::string> kept{"garden.qmd"};
    for (const char* name : {"garden.qmd.Backup", "garden.qmd.BACKUP", "garden.qmd.OLD001", "garden.qmd.2024v1",
                             "garden.qmd.v2copy", "garden.qmd.bak", "garden.qmd~", ".garden.qmd.swp"}) {
        WriteWholeFile(install.File(name), "the user's own");
        std::filesystem::last_write_time(install.File(name), old);
        kept.insert(name);
    }
    std::string killed;
    std::string running;
    for (std::string* left : {&killed, &running}) {
        const int fd = Platform::CreateTemporaryBeside(garden, *left);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    std::filesystem::last_write_time(killed, old);
    kept.insert(std::filesystem::path(running).filename().string());
    auto besideTheGarden = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(install.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.find("garden.qmd") != std::string::npos) {
                names.insert(name);
            }
        }
        return names;
    };

    std::vector<char*> argv = Arguments({"-software", garden.c_str()});
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
        EXPECT_EQ(besideTheGarden(), kept);
        for (int save = 0; save < 3; ++save) {
            AppWin::Get()->ExecuteCommand(CommandIds::Save);
            EXPECT_EQ(besideTheGarden(), kept);
        }
        EXPECT_EQ(Scene::Get()->GetPath(), garden);
        app.ExitInstance();
    }
    EXPECT_EQ(ReadWholeFile(install.File("garden.qmd.BACKUP")), "the user's own");
    app.SetSettingsBackend(nullptr);
}

// A garden opened by a path with ".." in it and then by its full path is one recent entry, named by its
// absolute path without the steps, above the garden the list held before; two gardens whose names differ
// only in letter case are two files, and two entries.
TEST_F(AppStartupTest, TheRecentListNamesEachGardenOnceByItsFullPath) {
    App& app = App::Get();
    app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    std::filesystem::create_directories(install.File("gardens"));
    std::filesystem::create_directories(install.File("other"));
    const std::string earlier = install.File("earlier.qmd");
    const std::string lower = install.File("gardens/garden.qmd");
    const std::string upper = install.File("gardens/Garden.qmd");
    for (const std::string& garden : {earlier, lower, upper}) {
        WriteWholeFile(garden, RecoveredGarden);
    }
    Platform::RecentFileList recent;
    recent.Add(earlier);
    recent.Save();
    auto openAtStart = [&app](const std::string& document) {
        std::vector<char*> argv = Arguments({"-software", document.c_str()});
        ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
        app.ExitInstance();
    };
    // The same garden by its path from the current folder, through another folder, and by its full path.
    openAtStart("other/..//gardens/./garden.qmd");
    openAtStart(lower);
    recent.Load();
    EXPECT_EQ(recent.GetEntries(), (std::vector<std::string>{lower, earlier}));

    openAtStart(upper);
    recent.Load();
    EXPECT_EQ(recent.GetEntries(), (std::vector<std::string>{upper, lower, earlier}));
    app.SetSettingsBackend(nullptr);
}

TEST_F(AppStartupTest, StartsShowsTheViewAndShutsDownCleanly) {
    App& app = App::Get();
    app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    std::vector<char*> argv = Arguments({"-software", "/FPS"});
    testing::internal::CaptureStderr();
    const bool started = app.InitInstance(static_cast<int>(argv.size()), argv.data());
    const std::string terminal = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(started);

    AppWin* window = AppWin::Get();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsMaximized());
    ASSERT_NE(Device::GetCurrent(), nullptr);
    EXPECT_TRUE(Device::GetCurrent()->IsSoftware());
    EXPECT_TRUE(app.GetSwitches().software);
    EXPECT_TRUE(app.GetSwitches().fps);
    ASSERT_EQ(app.GetActiveControls().size(), 2u);
    EXPECT_EQ(app.GetActiveControls()[0], app.ResolveHandle(app.GetViewHandle()));

    // The new document is the Scene, after the View; a few frames render it into the view.
    EXPECT_EQ(app.GetActiveControls()[1], Scene::Get());
    for (int i = 0; i < 3; ++i) {
        Platform::TestDriver::Pump();
        app.Frame();
    }
    Viewport* viewport = window->GetViewport();
    ASSERT_NE(viewport, nullptr);
    EXPECT_FALSE(viewport->redrawRequested);

    // Closing the main window ends the loop and stores the placement.
    window->Post(Platform::MessageKind::Close);
    EXPECT_EQ(app.Run(), 0);
    std::vector<uint8_t> placement;
    EXPECT_TRUE(app.GetSettingsBackend().GetBinary(SettingsScope::User, UserSettingsKey, "AppWindow", placement));
    EXPECT_EQ(placement.size(), 44u);

    app.ExitInstance();
    EXPECT_EQ(AppWin::Get(), nullptr);
    EXPECT_EQ(Device::GetCurrent(), nullptr);
    EXPECT_EQ(app.GetActiveControls().size(), 0u);
    auto again = Platform::NamedMutex::Create("QuillmereMutex");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->Wait(0));

    const std::string log = ReadLog();
    const std::string welcome =
        std::string("Welcome to Tessaly Quillmere, version 1.3 (build ") + GetBuildStamp() + ")";
    for (const std::string& line : {std::string("App::InitInstance"), std::string("Forcing software rendering"),
                                    std::string("Fps reporting enabled"), std::string("Viewport: Creating device"),
                                    std::string("New document"), welcome, std::string("App::Run")}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    // What the log says is true here: the build's own day, no device lost because the window was
    // sized, and no video memory claimed by a device that draws in the system's memory.
    EXPECT_EQ(log.find("2005"), std::string::npos);
    EXPECT_EQ(log.find("Device lost"), std::string::npos) << log;
    EXPECT_EQ(log.find("MB video memory"), std::string::npos) << log;
    // Start-up's progress went to the log only.
    EXPECT_EQ(terminal.find("App::InitInstance"), std::string::npos) << terminal;
    app.SetSettingsBackend(nullptr);
}

// The user who turned hardware acceleration off in the program settings gets the software device at the
// next start, without the command line asking for it; with the setting on, nothing forces it.
TEST_F(AppStartupTest, HardwareAccelerationTurnedOffStartsTheSoftwareDevice) {
    App& app = App::Get();
    for (const int allowed : {0, 1}) {
        SCOPED_TRACE(allowed);
        auto store = std::make_unique<MemorySettingsBackend>();
        store->SetInt(SettingsScope::User, UserSettingsKey, "HWAccelAllowed", allowed);
        app.SetSettingsBackend(std::move(store));
        std::vector<char*> argv = Arguments({});
        ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
        EXPECT_EQ(app.GetSwitches().software, allowed == 0);
        if (allowed == 0) {
            ASSERT_NE(Device::GetCurrent(), nullptr);
            EXPECT_TRUE(Device::GetCurrent()->IsSoftware());
        }
        app.ExitInstance();
        app.GetSwitches().software = false;
        app.SetSettingsBackend(nullptr);
    }
}

// The running program asks and reports through its prompt, which the user sees: a save that fails, a
// document that is refused, and the save question when the window closes with changes.
TEST_F(AppStartupTest, QuestionsAndErrorsReachTheUserInPrompts) {
    App& app = App::Get();
    app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    std::vector<char*> argv = Arguments({"-software"});
    ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
    AppWin& window = *AppWin::Get();
    Scene& scene = *Scene::Get();

    std::vector<std::string> boxes;
    std::string nextPath;
    AnswerDialogs(boxes, nextPath);
    auto answerFileDialog = [&nextPath](const std::string& path) { nextPath = path; };

    answerFileDialog("/proc/x.qmd");
    scene.SetModified(true);
    window.ExecuteCommand(CommandIds::SaveAs);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Error writing /proc/x.qmd. Is disk full?\nNo file can be made in that folder.");
    EXPECT_TRUE(scene.IsModified());

    // Not a document of this program: refused, and the open document stays.
    const std::string damaged = Platform::GetCurrentDirectory() + "/damaged.qmd";
    WriteWholeFile(damaged, "FileVersion=101\r\n");
    scene.New();
    answerFileDialog(damaged);
    window.ExecuteCommand(CommandIds::Open);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "File " + damaged + " is not a valid water garden.\nIt is not a document of file version 102.");
    EXPECT_TRUE(scene.GetPath().empty());

    // Closing with changes asks; Cancel keeps the program running.
    scene.SetModified(true);
    window.Post(Platform::MessageKind::Close);
    EXPECT_TRUE(Platform::TestDriver::Pump());
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[2].find("Do you want to save your changes?"), std::string::npos) << boxes[2];
    EXPECT_NE(AppWin::Get(), nullptr);
    EXPECT_TRUE(scene.IsModified());

    Platform::SetDialogObserver({});
    app.ExitInstance();
    app.SetSettingsBackend(nullptr);
}

// A garden dragged from a file manager and dropped on the main window opens, wherever the pointer was last
// seen (over the bars); of several files the first; after the question about unsaved changes; none while
// the walkthrough runs; and a file that is no garden is refused with the program's message.
TEST_F(AppStartupTest, AGardenDroppedOnTheMainWindowOpens) {
    App& app = App::Get();
    app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    std::vector<char*> argv = Arguments({"-software", "-window"});
    ASSERT_TRUE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
    AppWin& window = *AppWin::Get();
    Scene& scene = *Scene::Get();
    app.GetSettings()->shadowQuality = 0;

    std::vector<std::string> boxes;
    std::string nextPath;
    AnswerDialogs(boxes, nextPath);
    const std::string folder = Platform::GetCurrentDirectory();
    const std::string first = folder + "/first.qmd";
    const std::string second = folder + "/second.qmd";
    for (const std::string& path : {first, second}) {
        nextPath = path;
        window.ExecuteCommand(CommandIds::SaveAs);
        ASSERT_EQ(scene.GetPath(), path);
    }
    const std::string damaged = folder + "/notes.qmd";
    WriteWholeFile(damaged, "FileVersion=101\r\n");
    auto drop = [&window](const std::vector<std::string>& files) {
        Platform::TestDriver::MouseMove(*window.GetCategoryTabs(), {5, 5});
        Platform::TestDriver::DropFiles(window, files);
        Platform::TestDriver::Pump();
    };

    scene.New();
    drop({first, second});
    EXPECT_EQ(scene.GetPath(), first);
    EXPECT_TRUE(boxes.empty());

    // Unsaved changes are asked about first, and Cancel keeps the garden.
    scene.SetModified(true);
    drop({second});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Do you want to save your changes?"), std::string::npos) << boxes[0];
    EXPECT_EQ(scene.GetPath(), first);
    window.ExecuteCommand(CommandIds::Save);

    ASSERT_TRUE(scene.StartRealtime());
    drop({second});
    EXPECT_EQ(scene.GetPath(), first);
    scene.StopRealtime();
    EXPECT_EQ(boxes.size(), 1u);

    drop({damaged});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "File " + damaged + " is not a valid water garden.\nIt is not a document of file version 102.");
    EXPECT_EQ(scene.GetPath(), first);

    Platform::SetDialogObserver({});
    app.ExitInstance();
    app.SetSettingsBackend(nullptr);
}

} // namespace

namespace {

// The child: the program started on a display that cannot be opened; what it says on stderr goes to a
// file in its install folder.
TEST(NoDisplayChild, DISABLED_Start) {
    const char* install = std::getenv(CrashChild::InstallVariable);
    ASSERT_NE(install, nullptr);
    ASSERT_NE(std::freopen((std::string(install) + "/stderr.txt").c_str(), "w", stderr), nullptr);
    EXPECT_FALSE(StartProgramInChild({"-software"}));
}

// With no driver named and a display that cannot be opened, the program does not start where nobody
// sees it: it ends saying which display it could not open, on stderr and in its log.
TEST(AppStart, WithoutADisplayEndsSayingWhichOne) {
    const std::string display = UnusedDisplayName();
    ASSERT_FALSE(display.empty());
    ScratchFolder scratch;
    CrashChild::Options options = ProgramChildOptions(scratch, display, "NoDisplayChild.DISABLED_Start", "");
    options.environment.emplace_back("WAYLAND_DISPLAY", "");
    const CrashChild::Outcome outcome = CrashChild::Run(options);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0) << "the child's test failed; its output is above";
    const std::string said = "cannot open the display \"" + display + "\" (";
    const std::string stderrText = ReadWholeFile(options.install + "/stderr.txt");
    EXPECT_NE(stderrText.find("Quillmere needs a display and none could be opened: " + said), std::string::npos)
        << stderrText;
    const std::string log = ReadWholeFile(options.install + "/log.txt");
    EXPECT_NE(log.find(said), std::string::npos) << log;
}

} // namespace
