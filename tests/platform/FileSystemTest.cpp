// Host file-system helpers: wildcard listing, folder and file operations, and the case-insensitive,
// contained lookup of backslash data paths.
#include "platform/system/FileSystem.h"

#include "support/ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class FileSystemTest : public ::testing::Test {
protected:
    // An ASSERT returns only from the function it stands in, so a failed open leaves Touch but not
    // the calling test, which goes on without the file.
    void Touch(const std::string& relative, const char* text = "x") {
        FILE* file = std::fopen((root + "/" + relative).c_str(), "wb");
        ASSERT_NE(file, nullptr) << relative;
        std::fputs(text, file);
        std::fclose(file);
    }
    // Makes one level only, so a parent must be made by an earlier call: "data" before
    // "data/Default".
    void Folder(const std::string& relative) { ASSERT_TRUE(Platform::CreateDirectory(root + "/" + relative)); }

    const ScratchFolder scratch;
    // Initialised from scratch, so it must stay declared after it; members are built in the order
    // of their declaration.
    const std::string root = scratch.Path();
};

TEST_F(FileSystemTest, ListsWithWildcardsSortedAndCaseInsensitive) {
    Touch("b.dat");
    Touch("A.DAT");
    Touch("notes.txt");
    Touch("noext");
    Folder("sub.dat");
    std::vector<std::string> names;
    for (const auto& entry : Platform::ListDirectory(root, "*.dat")) {
        // The added slash lets one comparison check names, order and the folder flag together.
        names.push_back(entry.name + (entry.isDirectory ? "/" : ""));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.DAT", "b.dat", "sub.dat/"}));
    EXPECT_EQ(Platform::ListDirectory(root, "*.*").size(), 5u); // also the name without a dot
    EXPECT_TRUE(Platform::ListDirectory(root + "/missing", "*.*").empty());
}

TEST(FileSystem, MatchesWildcards) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"default.dat", "*.dat", true},
        {"DEFAULT.DAT", "*.dat", true},
        {"a.dat.bak", "*.dat", false},
        {"noext", "*.*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"archive1.dat", "a*1*.d?t", true},
        {"", "*", true},
        {"x", "", false},
    };
    // For "archive1.dat" against "a*1*.d?t" the first star takes "rchive", the second takes
    // nothing and the question mark takes the "a" of "dat". A question mark needs exactly one
    // character, which is why "ac" fails "a?c".
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::MatchWildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
    }
}

TEST_F(FileSystemTest, CreatesAndDeletes) {
    EXPECT_TRUE(Platform::CreateDirectory(root + "\\made\\"));
    EXPECT_TRUE(Platform::CreateDirectory(root + "/made")); // already there
    EXPECT_TRUE(Platform::DirectoryExists(root + "\\made"));
    // Only the last part of a path is created; a missing parent makes the call fail.
    EXPECT_FALSE(Platform::CreateDirectory(root + "/no/parent"));
    Touch("made/one.txt");
    EXPECT_TRUE(Platform::FileExists(root + "\\made\\one.txt"));
    EXPECT_FALSE(Platform::FileExists(root + "/made"));
    EXPECT_TRUE(Platform::DeleteFile(root + "\\made\\one.txt"));
    EXPECT_FALSE(Platform::FileExists(root + "/made/one.txt"));
    EXPECT_FALSE(Platform::DeleteFile(root + "/made/one.txt"));
}

TEST_F(FileSystemTest, ChangesTheCurrentDirectory) {
    // The current directory belongs to the whole process, so it is put back before the test ends;
    // otherwise later tests would resolve relative paths against this scratch folder.
    std::string before = Platform::GetCurrentDirectory();
    ASSERT_TRUE(Platform::ChangeDirectory(root));
    EXPECT_EQ(Platform::GetCurrentDirectory(), root);
    ASSERT_TRUE(Platform::ChangeDirectory(before));
    EXPECT_FALSE(Platform::ChangeDirectory(root + "/missing"));
}

TEST_F(FileSystemTest, FindsBackslashPathsWithoutRegardToCase) {
    Folder("data");
    Folder("data/Default");
    Touch("data/Default/default.JPG");
    // The result carries the spelling found on disk with forward slashes, not the spelling that
    // was asked for.
    EXPECT_EQ(Platform::FindRelativePath(root, "data\\default\\default.jpg"), root + "/data/Default/default.JPG");
    EXPECT_EQ(Platform::FindRelativePath(root, ".\\DATA/default\\\\DEFAULT.jpg"), root + "/data/Default/default.JPG");
    EXPECT_EQ(Platform::FindRelativePath(root, "data\\default\\missing.jpg"), "");
    // AllowNew forgives a missing last part only, which keeps the spelling of the request; the
    // folders before it must exist, so "nofolder" below is still refused.
    EXPECT_EQ(Platform::FindRelativePath(root, "data\\default\\new.jpg", Platform::PathLookup::AllowNew),
              root + "/data/Default/new.jpg");
    EXPECT_EQ(Platform::FindRelativePath(root, "data\\nofolder\\new.jpg", Platform::PathLookup::AllowNew), "");
}

TEST_F(FileSystemTest, PrefersTheExactNameThenTheFirstInOrder) {
    Touch("Same.txt", "upper");
    Touch("same.txt", "lower");
    Touch("SAME.txt", "caps");
    EXPECT_EQ(Platform::FindRelativePath(root, "same.txt"), root + "/same.txt");
    // No name matches exactly, so byte order decides: capitals sort before small letters, giving
    // SAME.txt, Same.txt, same.txt. The test needs a file system that keeps these three names
    // apart.
    EXPECT_EQ(Platform::FindRelativePath(root, "sAmE.txt"), root + "/SAME.txt");
}

TEST_F(FileSystemTest, NeverLeavesTheBaseFolder) {
    Folder("base");
    Folder("base/data");
    Touch("secret.txt");
    Touch("base/data/inside.txt");
    std::string base = root + "/base";
    ASSERT_EQ(symlink((root + "/secret.txt").c_str(), (base + "/data/out.txt").c_str()), 0);
    ASSERT_EQ(symlink(root.c_str(), (base + "/data/up").c_str()), 0);
    ASSERT_EQ(symlink("inside.txt", (base + "/data/in.txt").c_str()), 0);
    ASSERT_EQ(symlink((root + "/nowhere.txt").c_str(), (base + "/data/dangling.txt").c_str()), 0);
    // AllowNew is the more lenient lookup, so a refusal here cannot be put down to a file that
    // merely does not exist. The links "out.txt" and "up" lie inside the base but lead out of it.
    for (const char* refused : {"..\\secret.txt", "data\\..\\..\\secret.txt", "\\etc\\passwd", "/etc/passwd",
                                "c:\\secret.txt", "data\\out.txt", "data\\up\\secret.txt", "data\\UP\\new.txt"}) {
        EXPECT_EQ(Platform::FindRelativePath(base, refused, Platform::PathLookup::AllowNew), "") << refused;
    }
    // The link exists while its target does not. Taking it for a new file would let a later write
    // create nowhere.txt outside the base.
    EXPECT_EQ(Platform::FindRelativePath(base, "data\\dangling.txt", Platform::PathLookup::AllowNew), "");
    // A link whose target stays inside the base is allowed, and the path of the link itself comes
    // back, not that of inside.txt.
    EXPECT_EQ(Platform::FindRelativePath(base, "data\\in.txt"), base + "/data/in.txt");
    EXPECT_EQ(Platform::FindRelativePath(base, ""), "");
}

} // namespace
