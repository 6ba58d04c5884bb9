// The report's files: sizes as the list shows them, the list file and what it may name, the archive and
// its backups, the viewer's text test and hex dump, and the version notes of our programs.
#include "reporter/ReportFiles.h"
#include "reporter/ReportText.h"

#include "platform/system/Version.h"
#include "platform/system/VersionInfo.h"
#include "support/CommandOutput.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <utility>

namespace {

// The tests run the reporter's file functions on real files in a scratch folder, its text
// functions on literal bytes, and at the end the built programs themselves through a shell. The
// fixture gives the file tests two sibling folders, one for the program's own files and one for
// the crash. A test writes files there, and where needed a list file, then calls CollectFiles and
// checks what comes back or passes it on to BuildZip. The number format is state shared beyond a
// single fixture, so SetUp sets it before every file test.
class ReportFilesTest : public testing::Test {
protected:
    void SetUp() override {
        InitNumberFormat(NumberFormat{".", ","});
        // Both folders sit directly under the scratch folder, so a file written to the scratch
        // folder itself lies outside both, yet "../" from either one reaches it. The tests of
        // refused paths depend on this layout.
        folders.own = scratch.File("install");
        folders.crash = scratch.File("crash");
        std::filesystem::create_directories(folders.own);
        std::filesystem::create_directories(folders.crash);
    }
    // The list file belongs in the own folder, not the crash folder. Each call replaces the whole
    // list.
    void WriteList(const std::string& text) const { WriteWholeFile(folders.own + "/Snagwell.ini", text); }
    // Collects afresh on every call, so the result reflects the files on disk at that moment. The
    // order of CollectFiles is kept, and the comparisons below check it.
    std::vector<std::string> Listed() const {
        std::vector<std::string> paths;
        for (const auto& file : CollectFiles(folders)) {
            paths.push_back(file->path);
        }
        return paths;
    }

    ScratchFolder scratch;
    ReportFolders folders;
};

TEST_F(ReportFilesTest, SizeTextsInWholeKilobytesGrouped) {
    struct Case {
        size_t bytes;
        const char* text;
    };
    // The text ends in a space, which is part of the expected value. 1536 bytes are 1.5 KB and
    // show as 2, while 1 and 511 bytes, under half a kilobyte, still show as 1 and not 0.
    const Case cases[] = {{1, "1 KB "}, {511, "1 KB "}, {1536, "2 KB "}, {1048576, "1,024 KB "}};
    for (const Case& c : cases) {
        const std::string path = scratch.File("sized");
        WriteWholeFile(path, std::string(c.bytes, 'x'));
        // The old content shows that the function replaces the text instead of appending to it.
        // The empty file below must clear it too, although the call returns false.
        std::string text = "stale";
        EXPECT_TRUE(GetFileSizeText(path, text)) << c.bytes;
        EXPECT_EQ(text, c.text) << c.bytes;
    }
    std::string text = "stale";
    WriteWholeFile(scratch.File("empty"), "");
    EXPECT_FALSE(GetFileSizeText(scratch.File("empty"), text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(GetFileSizeText(scratch.File("missing"), text));
    EXPECT_FALSE(GetFileSizeText(scratch.Path(), text));
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here. The
    // call therefore has to refuse it and return, as it does for the folder above.
    ASSERT_EQ(mkfifo(scratch.File("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(GetFileSizeText(scratch.File("fifo"), text));

    EXPECT_EQ(FormatGroupedNumber("1234567"), "1,234,567");
    EXPECT_EQ(FormatGroupedNumber("999"), "999");
    EXPECT_EQ(FormatGroupedNumber("12a"), "12a");
    // The second member is the grouping mark, so 1024 now reads "1.024". The change stays in force
    // after this test until the next SetUp puts the comma back.
    InitNumberFormat(NumberFormat{",", "."});
    EXPECT_EQ(FormatGroupedNumber("1024"), "1.024");
}

TEST_F(ReportFilesTest, WithoutAListFileTheCrashFilesAreSent) {
    WriteWholeFile(folders.crash + "/ERRORLOG.TXT", "log");
    WriteWholeFile(folders.crash + "/CRASH.DMP", "MDMP");
    const ReportFileList files = CollectFiles(folders);
    // An assertion that ends the test, because the indexing below would run past a shorter list.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0]->path, folders.crash + "/ERRORLOG.TXT");
    EXPECT_EQ(files[0]->description, "Crash log");
    EXPECT_EQ(files[0]->type, "Text Document");
    // The log holds three bytes, which show as the smallest size, 1 KB.
    EXPECT_EQ(files[0]->sizeText, "1 KB ");
    EXPECT_TRUE(files[0]->send);
    EXPECT_EQ(files[1]->description, "Crash Dump");
    EXPECT_EQ(files[1]->type, "DMP File");

    // An empty crash file is left out.
    WriteWholeFile(folders.crash + "/CRASH.DMP", "");
    EXPECT_EQ(Listed(), (std::vector<std::string>{folders.crash + "/ERRORLOG.TXT"}));
}

TEST_F(ReportFilesTest, TheListFileNamesTheFiles) {
    WriteWholeFile(folders.crash + "/ERRORLOG.TXT", "log");
    WriteWholeFile(folders.crash + "/CRASH.DMP", "MDMP");
    WriteWholeFile(folders.own + "/log.txt", "own log");
    WriteWholeFile(folders.crash + "/notes.txt", "notes");

    // File001 missing: the list is empty, whatever File002 says, and the crash files are sent.
    WriteList("[FilesToAdd]\nFile002=notes.txt,Notes,Text Document\n");
    EXPECT_EQ(Listed(), (std::vector<std::string>{folders.crash + "/ERRORLOG.TXT", folders.crash + "/CRASH.DMP"}));

    // Bare names: the crash folder first, then the own folder; an absolute path inside a folder is taken;
    // a value of two pieces ends the list.
    WriteList("; the report\n[filestoadd]\n"
              "  file001 = \"notes.txt,Notes,Text Document\"\n"
              "File002=log.txt,Program log,Text Document\r\n"
              "File003=" +
              folders.crash +
              "/CRASH.DMP,,Crash Dump,DMP File\n"
              "File004=ERRORLOG.TXT,Crash log\n"
              "File005=ERRORLOG.TXT,Crash log,Text Document\n");
    const ReportFileList files = CollectFiles(folders);
    // File004 has only a path and a description, so reading stops there and the otherwise complete
    // File005 is not reached.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0]->path, folders.crash + "/notes.txt");
    EXPECT_EQ(files[0]->description, "Notes");
    EXPECT_EQ(files[1]->path, folders.own + "/log.txt");
    EXPECT_EQ(files[1]->description, "Program log");
    EXPECT_EQ(files[2]->path, folders.crash + "/CRASH.DMP");
    // The value of File003 has an empty second piece. It is skipped, so "Crash Dump" after it
    // becomes the description.
    EXPECT_EQ(files[2]->description, "Crash Dump");

    // A missing file is skipped and the next key read.
    WriteList("[FilesToAdd]\nFile001=gone.txt,Gone,Text\nFile002=notes.txt,Notes,Text\n");
    EXPECT_EQ(Listed(), (std::vector<std::string>{folders.crash + "/notes.txt"}));
}

TEST_F(ReportFilesTest, FilesOutsideTheFoldersLinksOutAndFifosAreSkipped) {
    WriteWholeFile(folders.crash + "/ERRORLOG.TXT", "log");
    const std::string outside = scratch.File("secret.txt");
    WriteWholeFile(outside, "secret");
    // The link's own path lies in the crash folder, but its target does not. The target decides,
    // so the entry is refused.
    std::filesystem::create_symlink(outside, folders.crash + "/link.txt");
    // This link leads from one allowed folder into the other, so it is accepted. It is listed
    // under the link's path, not its target's.
    std::filesystem::create_symlink(folders.crash + "/ERRORLOG.TXT", folders.own + "/inside.txt");
    ASSERT_EQ(mkfifo((folders.crash + "/fifo.txt").c_str(), 0600), 0);
    // Five refused entries come before the good one, which shows that a refusal skips that entry
    // and does not end the list.
    WriteList("[FilesToAdd]\n"
              "File001=/etc/passwd,Users,Text\n"
              "File002=link.txt,Link out,Text\n"
              "File003=fifo.txt,A FIFO,Text\n"
              "File004=" +
              outside + ",Outside,Text\n" + "File005=../secret.txt,Up and out,Text\n" +
              "File006=inside.txt,A link inside,Text\n");
    // The capture must surround the collecting, since each refused file is reported on standard
    // error while the list is read.
    testing::internal::CaptureStderr();
    const std::vector<std::string> listed = Listed();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(listed, (std::vector<std::string>{folders.own + "/inside.txt"}));
    for (const char* name : {"/etc/passwd", "link.txt", "fifo.txt", "secret.txt"}) {
        EXPECT_NE(said.find(name), std::string::npos) << name << "\n" << said;
    }

    // A list file that is not a regular file is not read (a FIFO would wait forever).
    std::filesystem::remove(folders.own + "/Snagwell.ini");
    ASSERT_EQ(mkfifo((folders.own + "/Snagwell.ini").c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    // With the list unread, the crash folder's default files are taken. Only the log was written
    // in this test, so it stands alone.
    EXPECT_EQ(Listed(), (std::vector<std::string>{folders.crash + "/ERRORLOG.TXT"}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Snagwell.ini"), std::string::npos);
}

TEST_F(ReportFilesTest, TheArchiveIsNamedAfterTheProgramInTheCrashFolder) {
    // The folder comes from the first argument and only the last part of the program's path is
    // used. Its last extension is cut, so "garden.design.tool" gives "garden.design.zip", but a
    // leading dot starts no extension, and dots in the folder's name are left alone.
    EXPECT_EQ(ArchivePathFor("q-1.2", "Quillmere"), "q-1.2/Quillmere.zip");
    EXPECT_EQ(ArchivePathFor("/opt/q-1.2", "/elsewhere/garden.design.tool"), "/opt/q-1.2/garden.design.zip");
    EXPECT_EQ(ArchivePathFor("/c", ".hidden"), "/c/.hidden.zip");

    WriteWholeFile(folders.crash + "/ERRORLOG.TXT", std::string(5000, 'l'));
    WriteWholeFile(folders.crash + "/CRASH.DMP", std::string(3000, 'd'));
    WriteWholeFile(folders.own + "/log.txt", "own log");
    WriteList("[FilesToAdd]\nFile001=ERRORLOG.TXT,Crash log,Text\nFile002=CRASH.DMP,Crash Dump,DMP\n"
              "File003=log.txt,Log,Text\n");
    ReportFileList files = CollectFiles(folders);
    ASSERT_EQ(files.size(), 3u);
    const std::string archive = ArchivePathFor(folders.crash, "Quillmere");
    EXPECT_EQ(BuildZip(files, archive), 3);
    // Entries carry bare file names in list order, even though log.txt comes from the other
    // folder.
    EXPECT_EQ(CheckZipArchive(archive), "None ['ERRORLOG.TXT', 'CRASH.DMP', 'log.txt'] [8, 8, 8]\n");

    // Each new archive keeps the one before: .0001, then .0002.
    files[1]->send = false;
    EXPECT_EQ(BuildZip(files, archive), 2);
    EXPECT_EQ(CheckZipArchive(archive + ".0001"), "None ['ERRORLOG.TXT', 'CRASH.DMP', 'log.txt'] [8, 8, 8]\n");
    EXPECT_EQ(CheckZipArchive(archive), "None ['ERRORLOG.TXT', 'log.txt'] [8, 8]\n");
    EXPECT_EQ(BuildZip(files, archive), 2);
    EXPECT_EQ(CheckZipArchive(archive + ".0002"), "None ['ERRORLOG.TXT', 'log.txt'] [8, 8]\n");
    // Three builds leave two backups, because the first build found no archive to keep.
    EXPECT_FALSE(std::filesystem::exists(archive + ".0003"));

    // Nothing to send: the archive is kept as a backup and no new one is written.
    for (auto& file : files) {
        file->send = false;
    }
    const std::string before = ReadWholeFile(archive);
    EXPECT_EQ(BuildZip(files, archive), 0);
    EXPECT_EQ(ReadWholeFile(archive + ".0003"), before);
    // The archive is still in place beside its backup with the same bytes, so the backup is a copy
    // and not a rename.
    EXPECT_EQ(ReadWholeFile(archive), before);
}

TEST_F(ReportFilesTest, BackupsAreMadeNewAndNeverFollowALink) {
    const std::string archive = folders.crash + "/Quillmere.zip";
    WriteWholeFile(archive, "old archive");
    const std::string victim = scratch.File("victim");
    WriteWholeFile(victim, "keep");
    // The first backup name is taken by a link to an existing file. Writing through it would
    // overwrite that file, so the backup must move on to .0002.
    std::filesystem::create_symlink(victim, archive + ".0001");
    EXPECT_TRUE(BackupExistingFile(archive));
    EXPECT_EQ(ReadWholeFile(victim), "keep");
    EXPECT_EQ(ReadWholeFile(archive + ".0002"), "old archive");
    // With no file to keep, no backup is made and the result is false.
    EXPECT_FALSE(BackupExistingFile(folders.crash + "/none.zip"));
}

TEST(ReportText, TellsTextFromBinary) {
    struct Case {
        std::string bytes;
        size_t length; // of the bytes tested
        // The number of bytes outside low to high at which the data stops being text. The two
        // bytes of the accented letter fail a limit of 1 but pass a limit of 3, and a limit of 0
        // lets nothing pass.
        int others;
        int low;
        int high;
        int text;
    };
    const std::string plain = "A 20-byte text file\n";
    const Case cases[] = {
        {plain, plain.size(), 5, 32, 126, 1},
        {"tabs\tand\r\nbreaks\v\f", 19, 5, 32, 126, 1},
        {std::string("\x01\x02\x03\x04text", 8), 8, 5, 32, 126, 1},     // four others are allowed
        {std::string("\x01\x02\x03\x04\x05text", 9), 9, 5, 32, 126, 0}, // the fifth decides
        {"caf\xc3\xa9 au lait", 13, 1, 32, 126, 0},                     // bytes from 128 never count
        {"caf\xc3\xa9 au lait", 13, 3, 32, 126, 1},
        {plain, 0, 5, 32, 126, 0},
        {plain, plain.size(), 0, 32, 126, 0},
        {plain, plain.size(), 5, 126, 32, 0},
        {plain + std::string(3, '\0'), plain.size(), 5, 32, 126, 1}, // only the bytes given are tested
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTextData(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.length, c.others, c.low, c.high),
                  c.text)
            << c.bytes;
    }
    // A null pointer gives 0 even with a length of 10, so the pointer is checked before any byte
    // is read.
    EXPECT_EQ(IsTextData(nullptr, 10, 5, 32, 126), 0);
    // Only the first 10000 bytes are scanned.
    std::string late(10000, 'a');
    // Ten zero bytes would exceed the limit of 5 if they were scanned, but they start right after
    // the first 10000 bytes.
    late += std::string(10, '\0');
    EXPECT_EQ(IsTextData(reinterpret_cast<const uint8_t*>(late.data()), late.size(), 5, 32, 126), 1);
}

TEST(ReportText, ViewerTextHasOneBreakPerLineAndNoBrokenCharacters) {
    // A carriage return with a line feed, a carriage return alone and a line feed alone each
    // become one line feed.
    EXPECT_EQ(ViewerText("one\r\ntwo\rthree\n"), "one\ntwo\nthree\n");
    EXPECT_EQ(ViewerText("caf\xc3\xa9"), "caf\xc3\xa9");
    EXPECT_EQ(ViewerText("bad \xff byte"), "bad \xef\xbf\xbd byte");
    // Each bad byte gets its own replacement character, not each broken sequence: the two bytes of
    // a cut character give two, and the three bytes of the surrogate below give three.
    EXPECT_EQ(ViewerText("cut \xe2\x82"), "cut \xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(ViewerText("overlong \xc0\xaf"), "overlong \xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(ViewerText("surrogate \xed\xa0\x80"), "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");
}

// Our three programs carry their version notes; the reporter names a crashed program by its note.
TEST(ReportVersions, OurProgramsCarryTheirNotes) {
    struct Case {
        const char* program;
        const char* description;
        int icon;
    };
    const Case cases[] = {
        {"Quillmere", "Quillmere", 206}, {"Snagwell", "Snagwell", 128}, {"cleanup", "Quillmere clean-up", 0}};
    for (const Case& c : cases) {
        const Platform::VersionInfo info(BuildPath(c.program));
        // Ends the test at the first program without a note, since the checks below read from that
        // note.
        ASSERT_TRUE(info.IsPresent()) << c.program;
        EXPECT_EQ(info.GetFileDescription(), c.description);
        EXPECT_EQ(info.GetCompanyName(), "Tessaly, Inc.");
        EXPECT_EQ(info.GetProductName(), "Tessaly Quillmere");
        EXPECT_EQ(info.GetIconId(), c.icon);
        // The expected version is parsed from the program's own version text, so a new version
        // needs no change here.
        EXPECT_EQ(info.GetFileVersion(), Platform::ParseVersionText(Platform::ProgramVersion()));
    }
}

} // namespace

namespace {

// The program's output and exit code for a command line, without a display.
std::pair<std::string, int> RunReporter(const std::string& arguments) {
    // Starts at a value no test expects, so a code that was not filled in cannot pass for success.
    int code = -1;
    std::string output =
        CommandOutput("SDL_VIDEODRIVER=no-such-display '" + BuildPath("Snagwell") + "' " + arguments + " 2>&1", &code);
    return {output, code};
}

TEST(ReportProgram, EndsWithoutANameAndSaysWhereTheFilesLieWithoutADisplay) {
    EXPECT_EQ(RunReporter(""), (std::pair<std::string, int>{"", 0}));
    ScratchFolder scratch;
    WriteWholeFile(scratch.File("ERRORLOG.TXT"), "log");
    // The program is given with a path, but the message names only its last part, Quillmere.
    const auto [output, code] = RunReporter("'../elsewhere/Quillmere' '" + scratch.Path() + "'");
    EXPECT_EQ(code, 0);
    EXPECT_NE(output.find("Quillmere has encountered a problem and needed to close. The error report's files lie in " +
                          scratch.Path() + ":\n    " + scratch.File("ERRORLOG.TXT") + "\n"),
              std::string::npos)
        << output;
    const auto [refused, refusedCode] = RunReporter("Quillmere '" + scratch.File("none") + "'");
    // A missing display still ends with 0, because the user is told where the files lie. A missing
    // crash folder ends with 1.
    EXPECT_EQ(refusedCode, 1);
    EXPECT_NE(refused.find("There is no folder " + scratch.File("none") + " with a crash report."), std::string::npos);
}

} // namespace

namespace {

// Without a display it can open, the reporter says which one and where the files lie, instead of showing
// its dialog where nobody sees it; a driver the user names is the one it tries.
TEST(ReportProgram, SaysWhichDisplayItCannotOpen) {
    const std::string display = UnusedDisplayName();
    // An empty name would turn the first two cases into the one where no display is named, which
    // expects another message.
    ASSERT_FALSE(display.empty());
    ScratchFolder scratch;
    WriteWholeFile(scratch.File("ERRORLOG.TXT"), "log");
    // The environment text is passed to env, where -u removes a variable. The second case sets the
    // variables to empty instead and expects the same message as when they are removed. Three of
    // the messages stop at the opening bracket, so the reason after it is not checked.
    const struct {
        std::string environment;
        std::string said;
    } cases[] = {
        {"-u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=" + display, "cannot open the display \"" + display + "\" ("},
        {"SDL_VIDEODRIVER= WAYLAND_DISPLAY= DISPLAY=" + display, "cannot open the display \"" + display + "\" ("},
        {"-u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u DISPLAY",
         "cannot open the display: neither DISPLAY nor WAYLAND_DISPLAY names one\n"},
        {"SDL_VIDEODRIVER=no-such-display",
         "cannot open the display with the driver \"no-such-display\" that SDL_VIDEODRIVER names ("},
    };
    for (const auto& c : cases) {
        int code = -1;
        // The time limit ends a reporter that opened its dialog and waits for a user. timeout then
        // returns a code other than 0, so the check below fails instead of the test hanging.
        const std::string output = CommandOutput("timeout 120 env " + c.environment + " '" + BuildPath("Snagwell") +
                                                     "' Quillmere '" + scratch.Path() + "' 2>&1",
                                                 &code);
        EXPECT_EQ(code, 0) << c.environment;
        EXPECT_NE(output.find(c.said), std::string::npos) << c.environment << "\n" << output;
        EXPECT_NE(output.find("The error report's files lie in " + scratch.Path()), std::string::npos)
            << c.environment << "\n"
            << output;
    }
}

} // namespace
