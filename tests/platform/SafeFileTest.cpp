// Files replaced through a new file and rename, and the private scratch folder.
#include "platform/SafeFile.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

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
