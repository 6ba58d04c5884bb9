// The program's file dialogs: their filters, where they start, what they remember, and the current
// folder afterwards; and the open command on top of them.
#include "document/FileDialogs.h"

#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "platform/FileSystem.h"
#include "platform/Input.h"
#include "platform/ResourceStore.h"
#include "platform/TestDriver.h"
#include "platform/widgets/Dialog.h"
#include "platform/Window.h"
#include "SceneFixture.h"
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
            Platform::GetResources().SetDialog(4500, *resources.GetDialog(4500));
        }
        savedCurrent = std::filesystem::current_path();
        savedInstall = InstallFolder();
        SetInstallFolder(install);
    }
    ~FileDialogsTest() override {
        Platform::SetDialogObserver({});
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
