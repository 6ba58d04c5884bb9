// ZIP archives: deflated entries under bare names that another ZIP reader checks, and the files and paths
// an archive refuses.
#include "platform/system/Zip.h"

#include "support/CommandOutput.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

TEST(Zip, WritesDeflatedEntriesUnderBareNames) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch.Path() + "/deep/folder");
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        text += "line " + std::to_string(i) + " of the crash log\r\n";
    }
    WriteWholeFile(scratch.Path() + "/deep/folder/ERRORLOG.TXT", text);
    WriteWholeFile(scratch.Path() + "/empty.txt", "");
    const std::string path = scratch.Path() + "/report.zip";
    auto archive = Platform::ZipWriter::Create(path);
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(archive->AddFile("deep/folder/ERRORLOG.TXT", scratch.Path() + "/deep/folder/ERRORLOG.TXT"));
    EXPECT_TRUE(archive->AddFile("C:\\old\\empty.txt", scratch.Path() + "/empty.txt"));
    // A second entry of one name, a missing file, a folder and a FIFO are refused.
    EXPECT_FALSE(archive->AddFile("ERRORLOG.TXT", scratch.Path() + "/empty.txt"));
    EXPECT_FALSE(archive->AddFile("missing", scratch.Path() + "/missing"));
    EXPECT_FALSE(archive->AddFile("deep", scratch.Path() + "/deep"));
    ASSERT_EQ(mkfifo((scratch.Path() + "/fifo").c_str(), 0600), 0);
    EXPECT_FALSE(archive->AddFile("fifo", scratch.Path() + "/fifo"));
    EXPECT_EQ(archive->GetEntryCount(), 2);
    ASSERT_TRUE(archive->Close());
    EXPECT_LT(std::filesystem::file_size(path), text.size() / 4);
    EXPECT_EQ(CheckZipArchive(path), "None ['ERRORLOG.TXT', 'empty.txt'] [8, 8]\n");
}

TEST(Zip, RefusesPathsThatAreNotFilesAndWritesNothingEmpty) {
    ScratchFolder scratch;
    EXPECT_EQ(Platform::ZipWriter::Create(scratch.Path()), nullptr);
    EXPECT_EQ(Platform::ZipWriter::Create(scratch.Path() + "/no/such/folder/a.zip"), nullptr);
    ASSERT_EQ(mkfifo((scratch.Path() + "/fifo.zip").c_str(), 0600), 0);
    EXPECT_EQ(Platform::ZipWriter::Create(scratch.Path() + "/fifo.zip"), nullptr);

    const std::string path = scratch.Path() + "/none.zip";
    auto archive = Platform::ZipWriter::Create(path);
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(archive->Close());
    EXPECT_FALSE(std::filesystem::exists(path));

    // An archive that is not closed leaves nothing behind.
    archive = Platform::ZipWriter::Create(path);
    WriteWholeFile(scratch.Path() + "/a.txt", "a");
    ASSERT_TRUE(archive->AddFile("a.txt", scratch.Path() + "/a.txt"));
    archive.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The archive is as private as the crash files in it, also where an older archive was not; a link put in
// its place while it was made is replaced, and the file the link names stays as it was.
TEST(Zip, TheArchiveIsTheUsersAloneAndNeverWrittenThroughALink) {
    ScratchFolder scratch;
    WriteWholeFile(scratch.Path() + "/ERRORLOG.TXT", "a crash");
    const std::string older = scratch.Path() + "/older.zip";
    WriteWholeFile(older, "an older archive");
    chmod(older.c_str(), 0644);
    const std::string victim = scratch.Path() + "/victim.txt";
    WriteWholeFile(victim, "keep me");
    const std::string linked = scratch.Path() + "/linked.zip";
    for (const std::string& path : {scratch.Path() + "/new.zip", older, linked}) {
        SCOPED_TRACE(path);
        auto archive = Platform::ZipWriter::Create(path);
        ASSERT_NE(archive, nullptr);
        ASSERT_TRUE(archive->AddFile("ERRORLOG.TXT", scratch.Path() + "/ERRORLOG.TXT"));
        if (path == linked) {
            std::filesystem::create_symlink(victim, linked);
        }
        ASSERT_TRUE(archive->Close());
        EXPECT_FALSE(std::filesystem::is_symlink(path));
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(CheckZipArchive(path), "None ['ERRORLOG.TXT'] [8]\n");
    }
    EXPECT_EQ(ReadWholeFile(victim), "keep me");
}

} // namespace
