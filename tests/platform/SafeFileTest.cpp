// Files replaced through a new file and rename, and the private scratch folder.
#include "platform/SafeFile.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {} // namespace

TEST(SafeFile, ReplacesTheFileAndKeepsItsPermissions) {
    const ScratchFolder scratch;
    const std::string path = scratch.File("replaced.txt");
    std::ofstream(path) << "old";
    chmod(path.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(Platform::ReplaceFile(path, "new text", 8, &error)) << error;
    EXPECT_EQ(ReadWholeFile(path), "new text");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A folder that does not exist: nothing is made, and the reason is given.
    EXPECT_FALSE(Platform::ReplaceFile(scratch.File("no-such-folder/file.txt"), "x", 1, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch.File("no-such-folder")));
}

TEST(SafeFile, PrivateFolderIsTheUsersAlone) {
    const std::string& folder = Platform::PrivateTempFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(&Platform::PrivateTempFolder(), &folder); // one per run
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
}

// A file marked read-only is not replaced, whoever runs the program.
TEST(SafeFile, LeavesAReadOnlyFileAsItIs) {
    const ScratchFolder scratch;
    const std::string path = scratch.File("kept.qmd");
    std::ofstream(path) << "old";
    chmod(path.c_str(), 0444);
    std::string error;
    EXPECT_FALSE(Platform::ReplaceFile(path, "new", 3, &error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()), {}), 1);
}

// A save through a link replaces the file the link names, atomically, and the link stays a link.
TEST(SafeFile, WritesThroughALinkAndKeepsIt) {
    const ScratchFolder scratch;
    std::filesystem::create_directories(scratch.File("real"));
    const std::string target = scratch.File("real/garden.qmd");
    const std::string link = scratch.File("garden.qmd");
    std::ofstream(target) << "old";
    std::filesystem::create_symlink("real/garden.qmd", link);
    ASSERT_TRUE(Platform::ReplaceFile(link, "new", 3));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(target), "new");
    // A link to a file not there yet makes that file.
    const std::string dangling = scratch.File("later.qmd");
    std::filesystem::create_symlink("real/later.qmd", dangling);
    ASSERT_TRUE(Platform::ReplaceFile(dangling, "made", 4));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(ReadWholeFile(scratch.File("real/later.qmd")), "made");
}

// What a save killed before its rename left beside the file goes with the next save of that file;
// other files that only look alike stay.
TEST(SafeFile, TheNextSaveRemovesWhatAKilledSaveLeft) {
    const ScratchFolder scratch;
    const std::string path = scratch.File("garden.qmd");
    for (const char* name : {"garden.qmd.a1B2c3", "garden.qmd.QZ7w0x", "garden.qmd.backup", "other.qmd.a1B2c3"}) {
        std::ofstream(scratch.File(name)) << "left";
    }
    ASSERT_TRUE(Platform::ReplaceFile(path, "new", 3));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"garden.qmd", "garden.qmd.backup", "other.qmd.a1B2c3"}));
}
