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
    std::string reason;
    ASSERT_TRUE(Platform::ReplaceFile(path, "new text", 8, &reason)) << reason;
    EXPECT_EQ(ReadWholeFile(path), "new text");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A folder that does not exist: nothing is made, and the reason is given.
    EXPECT_FALSE(Platform::ReplaceFile(scratch.File("no-such-folder/file.txt"), "x", 1, &reason));
    EXPECT_FALSE(reason.empty());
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
    std::string reason;
    EXPECT_FALSE(Platform::ReplaceFile(path, "new", 3, &reason));
    EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;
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

// A file the program names itself takes the place of a link put at its path, and the file the link names
// stays as it was; its permissions are those its kind asks for, over those of a file it replaces.
TEST(SafeFile, TheProgramsOwnFileTakesALinksPlaceWithItsOwnPermissions) {
    const ScratchFolder scratch;
    const std::string victim = scratch.File("victim.txt");
    std::ofstream(victim) << "keep me";
    chmod(victim.c_str(), 0644);
    const Platform::ReplaceOptions own{.followLinks = false, .mode = std::nullopt};
    const Platform::ReplaceOptions privateOwn{.followLinks = false, .mode = 0600};
    struct Case {
        const char* name;
        bool link;     // a link to the victim stands at the path
        bool existing; // a file of 0644 stands there
        Platform::ReplaceOptions options;
        mode_t mode;
    };
    const mode_t mask = umask(0);
    umask(mask);
    const Case cases[] = {
        {"linked.png", true, false, own, mode_t(0666 & ~mask)},
        {"linked.zip", true, false, privateOwn, 0600},
        {"existing.zip", false, true, privateOwn, 0600},
        {"new.zip", false, false, privateOwn, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.File(c.name);
        if (c.link) {
            std::filesystem::create_symlink(victim, path);
        } else if (c.existing) {
            std::ofstream(path) << "old";
            chmod(path.c_str(), 0644);
        }
        std::string error;
        ASSERT_TRUE(Platform::ReplaceFile(path, "new", 3, c.options, &error)) << error;
        EXPECT_FALSE(std::filesystem::is_symlink(path));
        EXPECT_EQ(ReadWholeFile(path), "new");
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode);
    }
    EXPECT_EQ(ReadWholeFile(victim), "keep me");
    struct stat info {};
    ASSERT_EQ(stat(victim.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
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
