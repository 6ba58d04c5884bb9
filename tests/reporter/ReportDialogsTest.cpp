// The reporter's dialogs on a headless display, driven as a user would: the main dialog names the
// program, sends through a stand-in mail helper and says when it could not; the contents dialog lists the
// files, shows them as text or hex dump, and keeps the user's ticks only on Close.
#include "reporter/ReportContentsDlg.h"
#include "reporter/ReportDlg.h"

#include "platform/Clipboard.h"
#include "platform/Input.h"
#include "platform/MessageBox.h"
#include "platform/ResourceStore.h"
#include "platform/Shell.h"
#include "platform/TestDriver.h"
#include "platform/Window.h"
#include "support/CommandOutput.h"
#include "support/FakeProgram.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Platform;

namespace {

class ReportDialogs : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(InitWindowing());
        static bool s_loaded = GetResources().LoadFolder(BuiltDataPath("resources"));
        ASSERT_TRUE(s_loaded);
    }
    void SetUp() override {
        InitNumberFormat(NumberFormat{".", ","});
        folders.own = scratch.File("install");
        folders.crash = scratch.File("crash");
        std::filesystem::create_directories(folders.own);
        std::filesystem::create_directories(folders.crash);
        // The program's headers and notes are all the reporter reads of it.
        std::string head(64 * 1024, '\0');
        std::ifstream(BuildPath("Quillmere"), std::ios::binary).read(head.data(), std::streamsize(head.size()));
        WriteWholeFile(folders.own + "/Quillmere", head);
        WriteWholeFile(folders.crash + "/ERRORLOG.TXT", "Quillmere caused an Access Violation (0xc0000005) \r\n");
        WriteWholeFile(folders.crash + "/CRASH.DMP", std::string("MDMP\x93\xa7\0\0", 8) + std::string(40, '\x01'));
        ASSERT_TRUE(host.CreateTopLevel(nullptr, {0, 0, 300, 200}, WindowStyle::Popup | WindowStyle::Visible));
    }
    void TearDown() override {
        SetDialogObserver({});
        SetMessageBoxObserver({});
        host.Destroy();
        TestDriver::Pump();
    }
    static void Key(int32_t key) {
        TestDriver::KeyDown(key);
        TestDriver::KeyUp(key);
        TestDriver::Pump();
    }
    // Answers every message box with Enter, keeping what it said.
    void AnswerMessageBoxes() {
        SetMessageBoxObserver([this](Window& box) {
            said.push_back(GetMessageBoxText(box));
            TestDriver::KeyDown(Key::Enter);
        });
    }

    // A dialog that sends to a mailbox of its own rather than the build's placeholder.
    static void SendToTheMaker(ReportDlg& dialog) { dialog.SetRecipient("smtp:" + std::string(s_maker)); }

    static constexpr const char* s_maker = "crash-reports@quillmere-gardens.net";
    ScratchFolder scratch;
    ReportFolders folders;
    Window host;
    std::vector<std::string> said;
};

TEST_F(ReportDialogs, NamesTheProgramAndPacksItsFiles) {
    ReportDlg dialog("/some/where/Quillmere", folders);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    TestDriver::Pump();
    EXPECT_EQ(dialog.GetText(), "Quillmere");
    EXPECT_EQ(dialog.GetItemText(ReportDlg::HeaderLabel),
              "Quillmere has encountered a problem and needs to close.  We are sorry for the inconvenience.");
    auto* icon = dynamic_cast<ColorStatic*>(dialog.GetItem(ReportDlg::IconLabel));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->HasIcon());
    ASSERT_EQ(dialog.GetFiles().size(), 2u);
    EXPECT_EQ(dialog.GetArchivePath(), folders.crash + "/Quillmere.zip");
    EXPECT_EQ(dialog.GetArchivedCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(dialog.GetArchivePath()));

    // Enter, Escape and F1 leave the dialog as it is; the note has the focus and takes Enter as a new line.
    EXPECT_EQ(Window::GetFocus(), dialog.GetItem(ReportDlg::NoteEdit));
    TestDriver::TypeText("first");
    Key(Key::Enter);
    TestDriver::TypeText("second");
    Key(Key::Escape);
    Key(Key::F1);
    dialog.GetItem(ReportDlg::HeaderLabel)->SetFocus();
    Key(Key::Enter);
    Key(Key::Escape);
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_EQ(dialog.GetItemText(ReportDlg::NoteEdit), "first\nsecond");
    dialog.Destroy();
}

TEST_F(ReportDialogs, DontSendKeepsTheArchive) {
    ReportDlg dialog("Quillmere", folders);
    SetDialogObserver([](Dialog& shown) {
        if (shown.GetControlId() == 0 && shown.GetTemplate().caption == "Tessaly, Inc. Snagwell") {
            shown.GetItem(ReportDlg::DontSendButton)->SetFocus();
            TestDriver::KeyDown(Key::Space);
            TestDriver::KeyUp(Key::Space);
        }
    });
    EXPECT_EQ(dialog.DoModal(&host), DialogResult::Cancel);
    EXPECT_TRUE(std::filesystem::exists(folders.crash + "/Quillmere.zip"));
}

TEST_F(ReportDialogs, SendHandsTheArchiveAndTheNoteToTheMailProgram) {
    FakeProgram mail("xdg-email");
    AnswerMessageBoxes();
    ReportDlg dialog("Quillmere", folders);
    SendToTheMaker(dialog);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    dialog.SetItemText(ReportDlg::NoteEdit, "I added a pond.");
    dialog.OnSend();
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.GetResult(), DialogResult::Ok);
    EXPECT_TRUE(said.empty());
    const std::string archive = folders.crash + "/Quillmere.zip";
    EXPECT_EQ(
        mail.Arguments(),
        (std::vector<std::string>{"--utf8", "--to", s_maker, "--subject", "Error report for Quillmere", "--body",
                                  "I added a pond.\n\nThe error report is the file " + archive, "--attach", archive}));
    // The archive sent is a fresh one, with the description; the one made when the dialog opened is kept.
    EXPECT_EQ(CheckZipArchive(archive), "None ['ERRORLOG.TXT', 'CRASH.DMP', 'DESCRIPTION.TXT'] [8, 8, 8]\n");
    EXPECT_TRUE(std::filesystem::exists(archive + ".0001"));
}

TEST_F(ReportDialogs, AMailProgramThatFailsGivesTheNotSentMessage) {
    FakeProgram mail("xdg-email", 3);
    AnswerMessageBoxes();
    ReportDlg dialog("Quillmere", folders);
    SendToTheMaker(dialog);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    dialog.SetItemText(ReportDlg::NoteEdit, "It froze when I added a waterfall.\nThen it closed.");
    dialog.OnSend();
    EXPECT_TRUE(mail.WasRun());
    ASSERT_EQ(said.size(), 1u);
    const std::string archive = folders.crash + "/Quillmere.zip";
    EXPECT_EQ(said[0],
              "The error report was not sent.  Please send the file\r\n    '" + archive + "'\r\nto " + s_maker + ".");
    EXPECT_TRUE(dialog.IsEnded());
    // The file the user is asked to send says what the user wrote.
    EXPECT_NE(CheckZipArchive(archive).find("'DESCRIPTION.TXT'"), std::string::npos);
    EXPECT_EQ(CommandOutput("python3 -c \"import sys, zipfile; "
                            "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('DESCRIPTION.TXT').decode())\" '" +
                            archive + "'"),
              "It froze when I added a waterfall.\nThen it closed.\n");
}

TEST_F(ReportDialogs, APlaceholderMailboxIsRefusedAndTheReportKept) {
    FakeProgram mail("xdg-email");
    AnswerMessageBoxes();
    ReportDlg dialog("Quillmere", folders);
    dialog.SetRecipient("smtp:error-reports@tessaly.example");
    ASSERT_TRUE(dialog.CreateModeless(&host));
    dialog.SetItemText(ReportDlg::NoteEdit, "I added a pond.");
    dialog.OnSend();
    EXPECT_FALSE(mail.WasRun());
    const std::string archive = folders.crash + "/Quillmere.zip";
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "The error report was not sent: no address for error reports has been set for this "
                       "installation.\r\nThe report, with your description, is the file\r\n    '" +
                           archive + "'.");
    EXPECT_EQ(CheckZipArchive(archive), "None ['ERRORLOG.TXT', 'CRASH.DMP', 'DESCRIPTION.TXT'] [8, 8, 8]\n");
    EXPECT_TRUE(dialog.IsEnded());
    // The build's own address is such a placeholder until an installation builds with its own.
    EXPECT_TRUE(IsPlaceholderAddress(ReportRecipient()));
}

TEST_F(ReportDialogs, NothingToSendAsksForAFileOrANoteAndStays) {
    FakeProgram mail("xdg-email");
    AnswerMessageBoxes();
    ReportDlg dialog("Quillmere", folders);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    for (auto& file : dialog.GetFiles()) {
        file->send = false;
    }
    dialog.OnSend();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Please select a file to send, or enter  \r\na message describing the problem.");
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_FALSE(mail.WasRun());
    dialog.Destroy();
}

TEST_F(ReportDialogs, ALongProgramNameIsNoTrouble) {
    FakeProgram mail("xdg-email");
    AnswerMessageBoxes();
    const std::string name(600, 'q');
    ReportDlg dialog(name, folders);
    SendToTheMaker(dialog);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    EXPECT_EQ(dialog.GetText(), name);
    dialog.SetItemText(ReportDlg::NoteEdit, "It crashed.");
    dialog.OnSend();
    // No file system takes a file name this long, so the note goes alone.
    const std::vector<std::string> arguments = mail.Arguments();
    ASSERT_EQ(arguments.size(), 7u);
    EXPECT_EQ(arguments[4], "Error report for " + name);
    EXPECT_EQ(arguments[6], "It crashed.");
}

TEST_F(ReportDialogs, TheLinkOpensTheContentsAndTheIconTheFolder) {
    FakeProgram opener("xdg-open");
    ReportDlg dialog("Quillmere", folders);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    TestDriver::Pump();
    int contentsShown = 0;
    SetDialogObserver([&](Dialog& shown) {
        if (shown.GetTemplate().caption == "Problem Report Contents") {
            ++contentsShown;
            TestDriver::KeyDown(Key::Escape);
        }
    });
    Window* link = dialog.GetItem(ReportDlg::ContentsLink);
    TestDriver::Click(*link, {2, 2});
    TestDriver::Pump();
    EXPECT_EQ(contentsShown, 1);
    Window* icon = dialog.GetItem(ReportDlg::IconLabel);
    TestDriver::Click(*icon, {5, 5});
    TestDriver::Pump();
    EXPECT_EQ(opener.Arguments(), (std::vector<std::string>{folders.crash}));
    // Over the icon the dialog shows the hand.
    SetCursorPos(icon->ClientToScreen(Point{10, 10}));
    TestDriver::Pump();
    dialog.Send(MessageKind::Timer, ReportDlg::HoverTimer);
    EXPECT_TRUE(dialog.IsHovering());
    SetCursorPos(dialog.ClientToScreen(Point{5, 200}));
    dialog.Send(MessageKind::Timer, ReportDlg::HoverTimer);
    EXPECT_FALSE(dialog.IsHovering());
    dialog.Destroy();
}

class ReportContents : public ReportDialogs {
protected:
    void SetUp() override {
        ReportDialogs::SetUp();
        files = CollectFiles(folders);
        ASSERT_EQ(files.size(), 2u);
    }
    ReportFileList files;
};

TEST_F(ReportContents, CloseKeepsTheTicksAndEscapeForgetsThem) {
    for (int32_t key : {Key::Escape, Key::Enter}) {
        ReportContentsDlg dialog(files);
        SetDialogObserver([key](Dialog& shown) {
            auto* list = dynamic_cast<ListView*>(shown.GetItem(ReportContentsDlg::FileList));
            ASSERT_NE(list, nullptr);
            TestDriver::Click(*list, list->GetCheckBoxRect(0).TopLeft() + Point{3, 3});
            EXPECT_FALSE(list->IsChecked(0));
            TestDriver::KeyDown(key);
        });
        EXPECT_EQ(dialog.DoModal(&host), key == Key::Enter ? DialogResult::Ok : DialogResult::Cancel);
        EXPECT_EQ(files[0]->send, key == Key::Escape) << key;
        EXPECT_TRUE(files[1]->send);
    }
}

TEST_F(ReportContents, ListsTheFilesWithTheirColumns) {
    ReportContentsDlg dialog(files);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    ListView& list = dialog.GetList();
    ASSERT_EQ(list.GetColumnCount(), 5);
    ASSERT_EQ(list.GetRowCount(), 2);
    EXPECT_TRUE(list.IsChecked(0));
    EXPECT_EQ(list.GetCell(0, 1), "ERRORLOG.TXT");
    EXPECT_EQ(list.GetCell(0, 2), "Crash log");
    EXPECT_EQ(list.GetCell(0, 3), "Text Document");
    EXPECT_EQ(list.GetCell(1, 4), "1 KB ");
    const int w = list.GetClientRect().Width() - 2;
    EXPECT_EQ(list.GetColumnWidth(0), w * 9 / 64);
    EXPECT_EQ(list.GetColumnWidth(1), w * 18 / 64);
    EXPECT_EQ(list.GetColumnWidth(0) + list.GetColumnWidth(1) + list.GetColumnWidth(2) + list.GetColumnWidth(3) +
                  list.GetColumnWidth(4),
              w - 2);
    EXPECT_EQ(dialog.GetItemText(ReportContentsDlg::HeaderLabel),
              "    Please uncheck any files you do not wish to send.");
    EXPECT_EQ(dialog.GetHeader().GetTextColor(), 0x0000FFu);
    dialog.Destroy();
}

TEST_F(ReportContents, ADoubleClickShowsTextAsTextAndBinaryAsADump) {
    ReportContentsDlg dialog(files);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    TestDriver::Pump();
    ListView& list = dialog.GetList();
    const Point row0{list.GetCheckBoxRect(0).right + 40, list.GetCheckBoxRect(0).top + 4};
    TestDriver::MouseDown(list, row0);
    TestDriver::MouseUp(list, row0);
    TestDriver::MouseDown(list, row0, MouseButton::Left, 2);
    TestDriver::MouseUp(list, row0);
    TestDriver::Pump();
    EXPECT_EQ(dialog.GetViewer().GetText(), "Quillmere caused an Access Violation (0xc0000005) \n");
    EXPECT_EQ(dialog.GetItemText(ReportContentsDlg::NameLabel), "ERRORLOG.TXT");
    EXPECT_EQ(dialog.GetItemText(ReportContentsDlg::DescriptionLabel), "Crash log");

    dialog.ShowFile(*files[1]);
    EXPECT_EQ(dialog.GetViewer().GetText().substr(0, 77),
              "0x00000000: 504d444d 0000a793 01010101 01010101 MDMP............\n"
              "0x00000010: ");
    // A vanished file shows nothing and keeps the labels.
    std::filesystem::remove(files[0]->path);
    dialog.ShowFile(*files[0]);
    EXPECT_EQ(dialog.GetItemText(ReportContentsDlg::NameLabel), "CRASH.DMP");
    dialog.Destroy();
}

TEST_F(ReportContents, HexDumpsCoverWholeLines) {
    ReportContentsDlg dialog(files);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    struct Case {
        size_t count;
        size_t lines;
    };
    for (const Case c : {Case{16, 1}, Case{17, 2}, Case{32, 2}, Case{33, 3}}) {
        std::vector<uint8_t> bytes(c.count + 32, 0);
        for (size_t i = 0; i < c.count; ++i) {
            bytes[i] = uint8_t('a' + i % 26);
        }
        dialog.ShowHexDump(bytes.data(), c.count);
        const std::string text = dialog.GetViewer().GetText();
        EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\n')), c.lines + 1) << c.count;
        if (c.count == 33) {
            EXPECT_NE(text.find("0x00000020: 00000067 00000000 00000000 00000000 g...............\n"),
                      std::string::npos)
                << text;
        }
    }
    // The bytes of a word read in reverse order; the characters in file order.
    uint8_t abcd[36] = {'A', 'B', 'C', 'D'};
    dialog.ShowHexDump(abcd, 4);
    EXPECT_EQ(dialog.GetViewer().GetText(), "0x00000000: 44434241 00000000 00000000 00000000 ABCD............\n\n");
    dialog.Destroy();
}

TEST_F(ReportContents, TheViewerShowsTheFirst64KiBAndCannotBeTypedInto) {
    std::string big;
    while (big.size() < 70 * 1024) {
        big += "water garden log line\n";
    }
    WriteWholeFile(folders.crash + "/ERRORLOG.TXT", big);
    ReportContentsDlg dialog(files);
    ASSERT_TRUE(dialog.CreateModeless(&host));
    dialog.ShowFile(*files[0]);
    ReadOnlyEdit& viewer = dialog.GetViewer();
    EXPECT_EQ(viewer.GetText(), big.substr(0, 65536));

    viewer.SetFocus();
    viewer.SetSelection(0, 5);
    TestDriver::KeyDown(Key::Control);
    Key('C');
    TestDriver::KeyUp(Key::Control);
    EXPECT_EQ(GetClipboardText(), "water");
    for (int32_t key : {int32_t(Key::Delete), int32_t(Key::Backspace), int32_t('X'), int32_t(Key::Space)}) {
        Key(key);
    }
    TestDriver::TypeText("typed");
    EXPECT_EQ(viewer.GetText(), big.substr(0, 65536));

    struct KeyCase {
        int32_t key;
        bool control;
        bool passes;
    };
    const KeyCase keys[] = {
        {Key::Backspace, false, false},
        {Key::Tab, false, true},
        {Key::Escape, false, true},
        {Key::Space, false, false},
        {Key::PageUp, false, true},
        {Key::Left, false, true},
        {Key::Delete, false, false},
        {47, false, true},
        {'0', false, false},
        {'C', false, false},
        {'C', true, true},
        {'A', true, false},
        {91, false, true},
        {96, false, false},
        {111, false, false},
        {Key::F1, false, true},
        {183, false, true},
        {186, false, false},
    };
    for (const KeyCase& k : keys) {
        EXPECT_EQ(ReadOnlyEdit::PassesKey(k.key, k.control), k.passes) << k.key << " " << k.control;
    }
    dialog.Destroy();
}

} // namespace
