// The program's file dialogs: their filters, where they start, what they remember, and the current
// folder afterwards; and the open command on top of them.
#include "document/FileDialogs.h"

#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "platform/resource/ResourceStore.h"
#include "platform/ResourceIds.h"
#include "platform/system/FileSystem.h"
#include "platform/widgets/Dialog.h"
#include "platform/window/Input.h"
#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"
#include "SceneFixture.h"
#include "support/Files.h"
#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

class FileDialogsTest : public testing::Test {
protected:
    FileDialogsTest() {
        Platform::InitWindowing();
        // The dialog's layout comes from the program's resources; only it is taken, so that the texts of
        // the other tests stay the built-in ones.
        Platform::ResourceStore resources;
        if (resources.LoadFolder(BuiltDataPath("resources"))) {
            Platform::GetResources().SetDialog(DialogId::File, *resources.GetDialog(DialogId::File));
        }
        savedCurrent = std::filesystem::current_path();
        savedInstall = InstallFolder();
        SetInstallFolder(install);
        // The folders a build tree has, with nothing remembered from another test.
        SetDialogFolderPlace(DialogFolderPlace::InstallFolder);
    }
    ~FileDialogsTest() override {
        Platform::SetDialogObserver({});
        SetDialogFolderPlace(DialogFolderPlace::InstallFolder);
        SetInstallFolder(savedInstall);
        std::filesystem::current_path(savedCurrent);
    }
    // Answers the next file dialog by typing the name and pressing Enter, noting the folder it showed.
    void TypeIntoDialog(const std::string& name) {
        Platform::SetDialogObserver([this, name](Platform::Dialog& shown) {
            if (auto* dialog = dynamic_cast<Platform::FileDialog*>(&shown)) {
                shownFolder = dialog->GetFolder();
                Platform::TestDriver::TypeText(name);
                Platform::TestDriver::KeyDown(Platform::Key::Enter);
            }
        });
    }
    const ScratchFolder scratch;
    const std::string install = scratch.Path() + "/";
    std::string savedInstall;
    std::filesystem::path savedCurrent;
    std::string shownFolder;
};

} // namespace

TEST(FileDialogOptions, FilterTheKindAndAllFiles) {
    const auto save = MakeFileDialogOptions(Platform::FileDialogKind::Save, "Style files", ".sty", "");
    EXPECT_EQ(save.filter, "Style files (*.sty)|*.sty|All files (*.*)|*.*||");
    EXPECT_EQ(save.defaultExtension, "*.sty");
    EXPECT_EQ(save.flags, Platform::FileDialogFlags::OverwritePrompt | Platform::FileDialogFlags::PathMustExist);
    EXPECT_TRUE(save.initialFolder.empty());
    const auto open = MakeFileDialogOptions(Platform::FileDialogKind::Open, "Sample Water Gardens", ".qmd", "\\x\\y\\");
    EXPECT_EQ(open.flags, Platform::FileDialogFlags::FileMustExist);
    EXPECT_EQ(open.initialFolder, "/x/y/");
}

TEST_F(FileDialogsTest, ScreenShotsStartInTheirFolderThenInTheLastOneChosen) {
    TypeIntoDialog("first");
    std::string path;
    ASSERT_TRUE(ScreenshotDialog(path));
    EXPECT_EQ(path, install + "Screen Shots/first.bmp");
    EXPECT_EQ(shownFolder, install + "Screen Shots");
    EXPECT_EQ(Platform::HostPath(CurrentDirectory()), install);

    std::filesystem::create_directories(install + "elsewhere");
    TypeIntoDialog("../elsewhere/second");
    ASSERT_TRUE(ScreenshotDialog(path));
    EXPECT_EQ(path, install + "elsewhere/second.bmp");
    TypeIntoDialog("third");
    ASSERT_TRUE(ScreenshotDialog(path));
    EXPECT_EQ(path, install + "elsewhere/third.bmp");
}

// An installed program's folders are the system's: its screen shots start in "Screen Shots" of the user's
// pictures folder and its movies in the user's videos folder, each made when missing (the desktop's own
// names for them when the user's folders name them, else ~/Pictures and ~/Videos), and nothing is made in
// the install folder. Then each starts in the folder last chosen.
TEST_F(FileDialogsTest, AnInstalledProgramsScreenShotsAndMoviesStartAmongTheUsersFiles) {
    const std::string home = scratch.File("home");
    const std::string installed = scratch.File("usr/share/quillmere") + "/";
    std::filesystem::create_directories(installed + "data");
    std::filesystem::create_directories(home + "/.config");
    const ScopedEnvironment homeVariable("HOME", home);
    const ScopedEnvironment configVariable("XDG_CONFIG_HOME", home + "/.config");
    SetInstallFolder(installed);
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named by the user's folders" : "no user's folders");
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home + "/.config");
        std::string pictures = home + "/Pictures";
        std::string videos = home + "/Videos";
        if (named) {
            pictures = home + "/Bilder";
            videos = scratch.File("elsewhere/Filme");
            std::filesystem::create_directories(pictures);
            std::filesystem::create_directories(videos);
            WriteWholeFile(home + "/.config/user-dirs.dirs",
                           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"" + videos + "\"\n");
        }
        SetDialogFolderPlace(DialogFolderPlace::UserFolders);
        std::string path;
        TypeIntoDialog("walk");
        ASSERT_TRUE(ScreenshotDialog(path));
        EXPECT_EQ(shownFolder, pictures + "/Screen Shots");
        EXPECT_EQ(path, pictures + "/Screen Shots/walk.bmp");
        TypeIntoDialog("round");
        ASSERT_TRUE(MovieFileDialog(path));
        EXPECT_EQ(shownFolder, videos);
        EXPECT_EQ(path, videos + "/round.avi");
        EXPECT_EQ(ListTree(installed), std::vector<std::string>{"data"}) << "nothing new in the install folder";
        EXPECT_EQ(Platform::HostPath(CurrentDirectory()), installed);

        std::filesystem::create_directories(home + "/elsewhere");
        TypeIntoDialog("../../elsewhere/second");
        ASSERT_TRUE(ScreenshotDialog(path));
        TypeIntoDialog("third");
        ASSERT_TRUE(ScreenshotDialog(path));
        EXPECT_EQ(path, home + "/elsewhere/third.bmp");
    }
}

// A tree is written among the user's own data: its dialog starts in the tree folder there (made when
// missing), not in the installed data folder, and then in the folder last chosen.
TEST_F(FileDialogsTest, ModelsStartInTheUsersOwnTreeFolderThenInTheLastOneChosen) {
    const std::string own = scratch.File("own") + "/";
    DataFileSystem::Options options;
    options.installFolder = install;
    options.userFolder = own;
    const DataFileSystem files(options);
    std::filesystem::create_directories(install + "data/tree");
    TypeIntoDialog("tall");
    std::string path;
    ASSERT_TRUE(ModelFileDialog(path));
    EXPECT_EQ(path, own + "data/tree/tall.qvm");
    EXPECT_EQ(shownFolder, own + "data/tree");
    EXPECT_EQ(Platform::HostPath(CurrentDirectory()), install);

    std::filesystem::create_directories(install + "elsewhere");
    TypeIntoDialog(install + "elsewhere/pine");
    ASSERT_TRUE(ModelFileDialog(path));
    EXPECT_EQ(path, install + "elsewhere/pine.qvm");
    TypeIntoDialog("birch");
    ASSERT_TRUE(ModelFileDialog(path));
    EXPECT_EQ(path, install + "elsewhere/birch.qvm");
}

TEST_F(FileDialogsTest, CancelEmptiesThePathAndRestoresTheInstallFolder) {
    std::filesystem::create_directories(install + "Sample Water Gardens");
    Platform::SetDialogObserver([](Platform::Dialog& shown) { shown.EndDialog(Platform::DialogResult::Cancel); });
    std::string path = "stale";
    EXPECT_FALSE(OpenSampleDialog(path));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(Platform::HostPath(CurrentDirectory()), install);
}

TEST_F(FileDialogsTest, SavingAGardenStartsBesideTheCurrentFile) {
    std::filesystem::create_directories(install + "gardens");
    TypeIntoDialog("copy");
    std::string path;
    ASSERT_TRUE(DocumentSaveDialog(install + "gardens/pond.qmd", path));
    EXPECT_EQ(shownFolder, install + "gardens");
    EXPECT_EQ(path, install + "gardens/copy.qmd");
}

namespace fixture {

TEST_F(SceneTest, OpenCommandAsksFirstThenOpensTheChosenFile) {
    const std::string file = ScratchPath("sample.qmd");
    AddText({1, 0, 1});
    ASSERT_TRUE(scene->Save(file));
    scene->New();
    scene->SetModified(true);
    services.openPath = file;
    services.saveAnswer = 2; // cancel: nothing is opened
    EXPECT_FALSE(scene->OpenDocument());
    EXPECT_TRUE(scene->GetPath().empty());
    services.saveAnswer = 7; // no
    EXPECT_TRUE(scene->OpenDocument());
    EXPECT_EQ(scene->GetPath(), file);
    EXPECT_FALSE(scene->IsModified());
    services.openPath.clear(); // the dialog was cancelled
    EXPECT_FALSE(scene->OpenDocument());
    EXPECT_EQ(scene->GetPath(), file);
}

} // namespace fixture
