// Program path helpers: splitting, relative and absolute forms, folder creation and file kinds.
#include "core/Paths.h"

#include <gtest/gtest.h>

#include "platform/system/FileSystem.h"
#include "support/ScratchFolder.h"

namespace {

// Swaps the global install folder for a known one around each test that depends on it and puts the
// old one back afterwards. The relative and absolute conversions read that setting, so they run on
// this fixture, while splitting, folder creation and file kinds need no setting and are plain
// tests.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = InstallFolder();
        // The trailing backslash matters: absolute paths are expected to be this text with the
        // relative path joined on.
        SetInstallFolder("\\opt\\Qm\\");
    }
    void TearDown() override { SetInstallFolder(saved); }
    std::string saved;
};

TEST(Paths, SplitsIntoDriveFolderNameAndExtension) {
    // Both slash kinds separate folders, and the dot in "tree.v2" is not taken for an extension
    // because it stands before the last separator. Each part keeps its punctuation and case, so
    // joining the four gives the input back.
    PathParts parts = SplitPath("c:\\qm\\data/tree.v2\\oak.QVM");
    EXPECT_EQ(parts.drive, "c:");
    EXPECT_EQ(parts.directory, "\\qm\\data/tree.v2\\");
    EXPECT_EQ(parts.name, "oak");
    EXPECT_EQ(parts.extension, ".QVM");
    EXPECT_EQ(SplitPath("noext").extension, "");
    EXPECT_EQ(SplitPath("folder\\").name, "");
}

TEST_F(PathsTest, MakesPathsRelativeToTheInstallFolder) {
    struct Case {
        const char* path;
        const char* relative;
    } cases[] = {
        {".\\data\\default\\default.jpg", "data\\default\\default.jpg"},
        {"\\OPT\\qm\\data\\a.txt", "data\\a.txt"},
        {"/opt/Qm/data/a.txt", "data\\a.txt"},
        {"C:\\QM\\data\\b.txt", "data\\b.txt"},
        {"d:\\other\\c.txt", "d:\\other\\c.txt"},
        {"data\\d.txt", "data\\d.txt"},
        {"\\opt\\qmx\\e.txt", "\\opt\\qmx\\e.txt"},
    };
    // Matching ignores case and slash direction but needs whole folder names, so "qmx" is left
    // alone. The C: path loses its front up to "data" although it does not begin with the install
    // folder.
    for (const Case& c : cases) {
        EXPECT_EQ(MakeRelativePath(c.path), c.relative) << c.path;
    }
}

TEST_F(PathsTest, MakesPathsAbsolute) {
    EXPECT_EQ(MakeAbsolutePath("data\\a.txt"), "\\opt\\Qm\\data\\a.txt");
    // A leading backslash or a drive letter is enough to count as absolute, even in "d:a.txt",
    // which has no separator.
    EXPECT_EQ(MakeAbsolutePath("\\srv\\a.txt"), "\\srv\\a.txt");
    EXPECT_EQ(MakeAbsolutePath("d:a.txt"), "d:a.txt");
    EXPECT_EQ(MakeRelativePath(MakeAbsolutePath("data\\x\\y.fx")), "data\\x\\y.fx");
}

TEST(Paths, MakesDirectoriesParentsFirst) {
    ScratchFolder scratch;
    // The base is put in the program's backslash form first, since backslash parts are appended to
    // it.
    std::string base = ToProgramPath(scratch.Path());
    MakeDirectories(base + "\\one\\two\\three\\");
    EXPECT_TRUE(Platform::DirectoryExists(base + "\\one\\two\\three"));
    MakeDirectories(base + "\\one\\two"); // all there: nothing to do
    EXPECT_TRUE(Platform::DirectoryExists(base + "\\one\\two"));
}

TEST(Paths, CurrentDirectoryEndsWithABackslash) {
    std::string current = CurrentDirectory();
    // This must stop the test, because calling back() on an empty string is undefined.
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current.back(), '\\');
    EXPECT_EQ(current.find('/'), std::string::npos);
    EXPECT_TRUE(Platform::DirectoryExists(current));
}

TEST(Paths, FileKindsByExtension) {
    struct Case {
        const char* path;
        FileKind kind;
    } cases[] = {
        {"a.TGA", FileKind::Image},           {"a.jpg", FileKind::Image},     {"x\\a.dib", FileKind::Image},
        {"a.dds", FileKind::Texture},         {"a.prv", FileKind::Preview},   {"a.qvm", FileKind::Model},
        {"a.QMD", FileKind::Document},        {"a.rtf", FileKind::RichText},  {"a.txt", FileKind::Text},
        {"a.wav", FileKind::Sound},           {"a.qva", FileKind::Animation}, {"a.sty", FileKind::Style},
        {"a.fx", FileKind::Effect},           {"", FileKind::Unknown},        {"a.fxx", FileKind::Unknown},
        {"dir.jpg\\file", FileKind::Unknown},
    };
    // The whole extension is compared without regard to case, so "fxx" is not an effect, and the
    // ".jpg" of a folder does not count for the file in it.
    for (const Case& c : cases) {
        EXPECT_EQ(GetFileKind(c.path), c.kind) << c.path;
    }
}

} // namespace
