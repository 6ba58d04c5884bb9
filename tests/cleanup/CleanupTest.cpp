/*
 * Calls the cleanup tool's entry point in-process on throwaway folders, then checks its exit code
 * and which files are gone. The base fixture points the machine's settings store into a scratch
 * folder. A test then records an install folder there, lays out files, calls the tool and looks at
 * the disk. Three further fixtures build on it to run one body over many package roots, command
 * lines or states of the store. The store path, log sink, environment and working folder belong to
 * the whole process, so whatever is changed has to be put back before the next test.
 */
#include "tools/cleanup/Cleanup.h"

#include "platform/system/Diagnostics.h"
#include "platform/system/SettingsStore.h"
#include "support/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Platform::SettingsKey;
using Platform::SettingsScope;

namespace {

// The file holds its own name, so it is not empty. The temporary stream closes at the end of its
// statement, which puts the content on disk before the tool runs.
void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << path.filename().string();
}

void Quiet(const char*) {}

// A fresh scratch folder per test with an installation in it, and the machine's settings store pointed at
// a file of the test's own.
class CleanupTest : public ::testing::Test {
protected:
    // Setting the store path only names the file. It comes into being when a test writes to it, so
    // a test that skips SetDirectory runs the tool without a store.
    void SetUp() override {
        install = root / "install";
        outside = root / "outside";
        fs::create_directories(install);
        fs::create_directories(outside);
        Platform::SetSettingsStorePath(SettingsScope::Machine, (root / "machine.settings").string());
        Platform::SetLogSink(Quiet);
    }
    // Runs before the members are destroyed, so the store stops pointing into the scratch folder
    // while that folder still exists.
    void TearDown() override {
        Platform::SetLogSink(nullptr);
        Platform::SetSettingsStorePath(SettingsScope::Machine, {});
    }

    // A failed ASSERT leaves only this helper: the calling test is marked as failed but carries
    // on.
    void SetDirectory(const std::string& directory) {
        auto key = SettingsKey::Create(SettingsScope::Machine, "Software\\Tessaly\\Quillmere");
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->SetString("Directory", directory));
    }

    // Puts a program name in front, as main would receive it: Run({"UNINSTALL"}) passes a count of
    // 2 and Run({}) a count of 1. The vector is taken by value, so inserting does not alter the
    // caller's list.
    static int Run(std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "cleanup");
        return CleanupMain(int(arguments.size()), arguments.data());
    }

    // Has to stay above root, because members are initialised in the order of their declaration
    // and root reads its path.
    const ScratchFolder scratch;
    const fs::path root = scratch.Path();
    fs::path install;
    fs::path outside;
};

} // namespace

// Below data/ of the installation a file goes when its name begins with preview_, whatever its
// case, extension or folder. A folder goes when nothing is left in it, including one that was
// empty from the start.
TEST_F(CleanupTest, RemovesPreviewsEmptiedFoldersAndTheLog) {
    SetDirectory(install.string());
    Touch(install / "data/terrain/grass.jpg");
    Touch(install / "data/terrain/preview/preview_grass.bmp");
    Touch(install / "data/notes/preview_notes.txt");
    Touch(install / "data/model/plant/preview/PREVIEW_Fern.BMP");
    // Lies among previews but lacks the prefix, so it stays and keeps its folders.
    Touch(install / "data/model/plant/preview/keep_fern.bmp");
    Touch(install / "data/default.dat");
    Touch(install / "data/textures.dat");
    Touch(install / "data/.hidden/preview_x.bmp");
    Touch(install / "preview_beside.bmp");
    Touch(install / "log.txt");
    fs::create_directories(install / "data/empty/deeper");

    // Here 1 means that the tool accepted its argument and ran; 0 is the answer to a command line
    // it refuses.
    EXPECT_EQ(Run({"UNINSTALL"}), 1);

    EXPECT_FALSE(fs::exists(install / "data/terrain/preview"));
    EXPECT_TRUE(fs::exists(install / "data/terrain/grass.jpg"));
    EXPECT_FALSE(fs::exists(install / "data/notes"));
    EXPECT_FALSE(fs::exists(install / "data/model/plant/preview/PREVIEW_Fern.BMP"));
    EXPECT_TRUE(fs::exists(install / "data/model/plant/preview/keep_fern.bmp"));
    EXPECT_FALSE(fs::exists(install / "data/.hidden"));
    EXPECT_FALSE(fs::exists(install / "data/empty"));
    EXPECT_TRUE(fs::exists(install / "data/default.dat"));
    EXPECT_TRUE(fs::exists(install / "data/textures.dat"));
    EXPECT_TRUE(fs::exists(install / "preview_beside.bmp")); // only what lies below data/
    EXPECT_FALSE(fs::exists(install / "log.txt"));
}

TEST_F(CleanupTest, RemovesThePreviewsTheProgramMadeForTheUserAndNothingTheUserSaved) {
    const fs::path base = root / "userdata";
    const fs::path user = base / "Tessaly/Quillmere";
    Touch(user / "data/plant/preview/preview_oak.bmp");
    Touch(user / "data/plant/preview/Preview_Elm.JPG");
    Touch(user / "data/terrain/preview/preview_lawn.bmp");
    Touch(user / "data/tree/preview_my tree.qvm"); // a saved tree whose name happens to begin so
    Touch(user / "data/tree/preview/notes.txt");
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards the pointer
    // serves only to tell whether the variable was set.
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", base.c_str(), 1);
    EXPECT_EQ(Run({"uninstall"}), 1) << "the installation's key is missing: only the user's previews go";
    EXPECT_FALSE(fs::exists(user / "data/plant"));
    EXPECT_FALSE(fs::exists(user / "data/terrain"));
    EXPECT_TRUE(fs::exists(user / "data/tree/preview_my tree.qvm"));
    EXPECT_TRUE(fs::exists(user / "data/tree/preview/notes.txt"));

    // Once nothing is left, the folders go too.
    fs::remove_all(user / "data/tree");
    Touch(user / "data/rock/model/preview/preview_rock1.bmp");
    EXPECT_EQ(Run({"UNINSTALL"}), 1);
    // Emptied folders are removed upwards from the preview folder, through data and both program
    // folders, but not the base folder that XDG_DATA_HOME names.
    EXPECT_FALSE(fs::exists(base / "Tessaly"));
    EXPECT_TRUE(fs::exists(base));
    // An unset variable is unset again rather than set to nothing. The checks above are EXPECTs,
    // so a failing one still lets the test get here.
    if (saved != nullptr) {
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST_F(CleanupTest, RemovesTheDataFolderWhenItEndsUpEmpty) {
    // Without a trailing '/', with one, and with a path far beyond the old 260-character limit.
    std::string deep(40, 'd');
    // Seven names of 40 characters, each with a separator, add 7 * 41 = 287 characters, so this
    // path passes 260 whatever the scratch folder's length. The file below data adds as many
    // again.
    fs::path far = install / deep / deep / deep / deep / deep / deep / deep;
    const std::pair<fs::path, std::string> cases[] = {{install, ""}, {install, "/"}, {far, ""}};
    for (const auto& [folder, suffix] : cases) {
        SetDirectory(folder.string() + suffix);
        // The first two cases share one folder, so the tree is laid out anew for each pass.
        Touch(folder / "data/terrain/preview/preview_grass.bmp");
        Touch(folder / "data" / deep / deep / deep / deep / deep / deep / deep / "preview_far.bmp");
        Touch(folder / "log.txt");
        EXPECT_EQ(Run({"UNINSTALL"}), 1);
        EXPECT_FALSE(fs::exists(folder / "data")) << folder << suffix;
        EXPECT_FALSE(fs::exists(folder / "log.txt")) << folder << suffix;
        // The install folder itself stays, even with nothing left in it.
        EXPECT_TRUE(fs::exists(folder)) << folder << suffix;
    }
}

TEST_F(CleanupTest, NeverReachesThroughSymbolicLinks) {
    SetDirectory(install.string());
    Touch(outside / "preview_outside.bmp");
    Touch(outside / "preview/preview_deep.bmp");
    Touch(outside / "log.txt");
    // Also creates data/terrain, which must exist before the links can be placed in it.
    Touch(install / "data/terrain/preview_inside.bmp");
    fs::create_directory_symlink(outside, install / "data/terrain/linked");
    // The link's own name matches the preview rule, yet the link is left in place as well as its
    // target.
    fs::create_symlink(outside / "preview_outside.bmp", install / "data/terrain/preview_link.bmp");
    fs::create_symlink(outside / "log.txt", install / "log.txt");

    EXPECT_EQ(Run({"UNINSTALL"}), 1);

    EXPECT_FALSE(fs::exists(install / "data/terrain/preview_inside.bmp"));
    // is_symlink looks at the link itself, whereas exists would follow it and report on the
    // target.
    EXPECT_TRUE(fs::is_symlink(install / "data/terrain/linked"));
    EXPECT_TRUE(fs::is_symlink(install / "data/terrain/preview_link.bmp"));
    EXPECT_TRUE(fs::is_symlink(install / "log.txt"));
    for (const char* name : {"preview_outside.bmp", "preview/preview_deep.bmp", "log.txt"}) {
        EXPECT_TRUE(fs::exists(outside / name)) << name;
    }
}

// Here data itself is the link. Walking through it would remove both the preview and the empty
// folder on the other side.
TEST_F(CleanupTest, LeavesALinkedDataFolderAlone) {
    SetDirectory(install.string());
    Touch(outside / "terrain/preview/preview_grass.bmp");
    fs::create_directories(outside / "empty");
    fs::create_directory_symlink(outside, install / "data");

    EXPECT_EQ(Run({"UNINSTALL"}), 1);

    EXPECT_TRUE(fs::is_symlink(install / "data"));
    EXPECT_TRUE(fs::exists(outside / "terrain/preview/preview_grass.bmp"));
    EXPECT_TRUE(fs::exists(outside / "empty"));
}

// dpkg working on a system below a root of its own names the root in DPKG_ROOT; the recorded folder is that
// system's path. Each case: the root as given (null: not set), whether the tool cleans below the root (or,
// without one, the recorded folder itself), and whether it cleans at all.
struct PackageRoot {
    // The test puts the scratch folder in front of a value that begins with '/'; other values are
    // passed as written.
    const char* root;
    bool belowRoot;
    bool cleans;
};

// Takes WithParamInterface rather than TestWithParam, because CleanupTest already brings the
// ::testing::Test base.
class CleanupPackageRootTest : public CleanupTest, public ::testing::WithParamInterface<PackageRoot> {
protected:
    void TearDown() override {
        unsetenv("DPKG_ROOT");
        CleanupTest::TearDown();
    }
};

TEST_P(CleanupPackageRootTest, CleansTheInstallBelowTheRoot) {
    const PackageRoot& param = GetParam();
    const fs::path system = root / "system";
    // relative_path drops the leading '/': an install folder /tmp/x/install becomes
    // system/tmp/x/install. Joined as an absolute path, it would replace system altogether.
    const fs::path below = system / install.relative_path();
    SetDirectory(install.string());
    // Both places get the same files, so cleaning the wrong one shows.
    for (const fs::path& folder : {install, below}) {
        Touch(folder / "data/terrain/preview/preview_grass.bmp");
        Touch(folder / "log.txt");
    }
    fs::path working = fs::current_path();
    // From here the relative root "system" would lead to a real tree, so that case shows that the
    // tool declines it rather than fails to find it.
    fs::current_path(root);
    if (param.root != nullptr) {
        setenv("DPKG_ROOT", param.root[0] == '/' ? (root.string() + param.root).c_str() : param.root, 1);
    }
    int exitCode = Run({"UNINSTALL"});
    fs::current_path(working);
    EXPECT_EQ(exitCode, 1);
    const fs::path cleaned = param.belowRoot ? below : install;
    const fs::path kept = param.belowRoot ? install : below;
    // The file must exist exactly when the case does not clean. For the relative root, cleans is
    // false and both trees have to be whole.
    EXPECT_NE(fs::exists(cleaned / "log.txt"), param.cleans);
    EXPECT_NE(fs::exists(cleaned / "data"), param.cleans);
    EXPECT_TRUE(fs::exists(kept / "log.txt"));
    EXPECT_TRUE(fs::exists(kept / "data/terrain/preview/preview_grass.bmp"));
}

INSTANTIATE_TEST_SUITE_P(Roots, CleanupPackageRootTest,
                         ::testing::Values(PackageRoot{nullptr, false, true}, PackageRoot{"", false, true},
                                           PackageRoot{"/system", true, true}, PackageRoot{"/system//", true, true},
                                           PackageRoot{"system", false, false}));

struct CommandLine {
    std::vector<const char*> arguments;
    int exitCode;
};

class CleanupCommandLineTest : public CleanupTest, public ::testing::WithParamInterface<CommandLine> {};

TEST_P(CleanupCommandLineTest, RunsOnlyForTheOneArgument) {
    SetDirectory(install.string());
    Touch(install / "data/preview_a.bmp");
    EXPECT_EQ(Run(GetParam().arguments), GetParam().exitCode);
    // The preview is the only file in data, so the folder goes when the tool runs and stays when
    // it answers 0.
    EXPECT_EQ(fs::exists(install / "data"), GetParam().exitCode == 0);
}

INSTANTIATE_TEST_SUITE_P(Arguments, CleanupCommandLineTest,
                         ::testing::Values(CommandLine{{"UNINSTALL"}, 1}, CommandLine{{"uninstall"}, 1},
                                           CommandLine{{"UnInstall"}, 1}, CommandLine{{}, 0},
                                           CommandLine{{"UNINSTALL", "UNINSTALL"}, 0}, CommandLine{{"UNINSTAL"}, 0},
                                           CommandLine{{"UNINSTALLX"}, 0}, CommandLine{{""}, 0},
                                           CommandLine{{"/UNINSTALL"}, 0}));

// Each set-up of the store that names no usable install folder; the working folder holds an installation
// of its own, which a path built from an empty or relative value would reach.
enum class StoreSetup {
    NoStore,
    DamagedStore,
    OtherKey,
    NoValue,
    EmptyValue,
    IntegerValue,
    RelativeValue,
    MissingFolder
};

// The value indexes the array, so the names must keep the order of the enum, and a new set-up
// needs an entry in both and in the list of values below.
std::string StoreSetupName(const ::testing::TestParamInfo<StoreSetup>& info) {
    const char* names[] = {"NoStore",    "DamagedStore", "OtherKey",      "NoValue",
                           "EmptyValue", "IntegerValue", "RelativeValue", "MissingFolder"};
    return names[int(info.param)];
}

class CleanupStoreTest : public CleanupTest, public ::testing::WithParamInterface<StoreSetup> {};

TEST_P(CleanupStoreTest, TouchesNothingWithoutAnInstallFolder) {
    fs::path working = fs::current_path();
    fs::current_path(root);
    Touch(root / "data/preview_here.bmp");
    Touch(root / "log.txt");
    // The relative value "install" would lead here from the working folder, and two of the set-ups
    // record this folder under a wrong key or value name.
    Touch(root / "install/data/preview_here.bmp");
    switch (GetParam()) {
    case StoreSetup::NoStore:
        break;
    case StoreSetup::DamagedStore: // it would name the working folder, were it not missing its first line
        std::ofstream(root / "machine.settings")
            << "[Software\\Tessaly\\Quillmere]\n\"Directory\"=text:\"" << root.string() << "\"\n";
        break;
    case StoreSetup::OtherKey:
        ASSERT_TRUE(SettingsKey::Create(SettingsScope::Machine, "Software\\Tessaly\\Other")
                        ->SetString("Directory", install.string()));
        break;
    case StoreSetup::NoValue:
        ASSERT_TRUE(SettingsKey::Create(SettingsScope::Machine, "Software\\Tessaly\\Quillmere")
                        ->SetString("Folder", install.string()));
        break;
    case StoreSetup::EmptyValue:
        SetDirectory("");
        break;
    case StoreSetup::IntegerValue:
        ASSERT_TRUE(
            SettingsKey::Create(SettingsScope::Machine, "Software\\Tessaly\\Quillmere")->SetInteger("Directory", 1));
        break;
    case StoreSetup::RelativeValue:
        SetDirectory("install");
        break;
    case StoreSetup::MissingFolder:
        SetDirectory((root / "gone").string());
        break;
    }
    int exitCode = Run({"UNINSTALL"});
    fs::current_path(working);
    // Finding no folder to clean is no error: the code is the same as after a full cleaning.
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(fs::exists(root / "data/preview_here.bmp"));
    EXPECT_TRUE(fs::exists(root / "log.txt"));
    EXPECT_TRUE(fs::exists(root / "install/data/preview_here.bmp"));
    // The tool only reads the store: even a damaged one stays as it was.
    EXPECT_EQ(fs::exists(root / "machine.settings"), GetParam() != StoreSetup::NoStore);
    EXPECT_FALSE(fs::exists(root / "machine.settings.corrupt"));
}

INSTANTIATE_TEST_SUITE_P(Store, CleanupStoreTest,
                         ::testing::Values(StoreSetup::NoStore, StoreSetup::DamagedStore, StoreSetup::OtherKey,
                                           StoreSetup::NoValue, StoreSetup::EmptyValue, StoreSetup::IntegerValue,
                                           StoreSetup::RelativeValue, StoreSetup::MissingFolder),
                         StoreSetupName);
