// The reporter's dialogs on a headless display, driven as a user would: the main dialog names the
// program, sends through a stand-in mail helper and says when it could not; the contents dialog lists the
// files, shows them as text or hex dump, and keeps the user's ticks only on Close.
#include "platform/ResourceIds.h"
#include "reporter/ReportContentsDlg.h"
#include "reporter/ReportDlg.h"

#include "platform/desktop/Shell.h"
#include "platform/resource/ResourceStore.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/MessageBox.h"
#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"
#include "support/CommandOutput.h"
#include "support/FakeProgram.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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
        WriteCrashFiles(folders.crash);
        ASSERT_TRUE(host.CreateTopLevel(nullptr, {0, 0, 300, 200}, WindowStyle::Popup | WindowStyle::Visible));
    }
    void TearDown() override {
        SetDialogObserver({});
        SetMessageBoxObserver({});
        host.Destroy();
        TestDriver::Pump();
    }
    // What the crash left: its log and its dump.
    static void WriteCrashFiles(const std::string& folder) {
        WriteWholeFile(folder + "/ERRORLOG.TXT", "Quillmere caused an Access Violation (0xc0000005) \r\n");
        WriteWholeFile(folder + "/CRASH.DMP", std::string("MDMP\x93\xa7\0\0", 8) + std::string(40, '\x01'));
    }
    static void Key(int32_t key) {
        TestDriver::KeyDown(key);
        TestDriver::KeyUp(key);
        TestDriver::Pump();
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
    EXPECT_EQ(dialog.GetItemText(ControlId::ReportHeader),
              "Quillmere has encountered a problem and needs to close.  We are sorry for the inconvenience.");
    auto* icon = dynamic_cast<ColorStatic*>(dialog.GetItem(ControlId::ReportIcon));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->HasIcon());
    ASSERT_EQ(dialog.GetFiles().size(), 2u);
    EXPECT_EQ(dialog.GetArchivePath(), folders.crash + "/Quillmere.zip");
    EXPECT_EQ(dialog.GetArchivedCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(dialog.GetArchivePath()));

    // Enter, Escape and F1 leave the dialog as it is; the note has the focus and takes Enter as a new line.
    EXPECT_EQ(Window::GetFocus(), dialog.GetItem(ControlId::ReportNote));
    TestDriver::TypeText("first");
    Key(Key::Enter);
    TestDriver::TypeText("second");
    Key(Key::Escape);
    Key(Key::F1);
    dialog.GetItem(ControlId::ReportHeader)->SetFocus();
    Key(Key::Enter);
    Key(Key::Escape);
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_EQ(dialog.GetItemText(ControlId::ReportNote), "first\nsecond");
    dialog.Destroy();
}

// The user's ways through the dialog, on the modal dialog as the reporter runs it.
class ReportDialogsByHand : public ReportDialogs {
protected:
    // How the user presses "Send Error Report": a click, or Space or Enter once Tab has brought the focus
    // to it from the note.
    enum class Press { Click, Space, Enter };

    // Runs the dialog modally; in it the user types the note (when there is one), `before` runs, and the
    // user presses Send; while the dialog stays up `after` runs. Returns what the dialog ended with.
    int RunAndSend(ReportDlg& dialog, const std::string& noteText, Press press,
                   const std::function<void(ReportDlg&)>& before = {},
                   const std::function<void(ReportDlg&)>& after = {}) {
        SetDialogObserver([&](Dialog& shown) {
            if (&shown != &dialog) {
                return;
            }
            Act(dialog, noteText, press, before, after);
            if (!dialog.IsEnded()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog.EndDialog(-2);
            }
        });
        return dialog.DoModal(&host);
    }
    // What the user does in the dialog: the note, then the press.
    void Act(ReportDlg& dialog, const std::string& noteText, Press press, const std::function<void(ReportDlg&)>& before,
             const std::function<void(ReportDlg&)>& after) {
        TestDriver::Pump();
        // Lines are typed, and Enter starts the next.
        for (size_t start = 0; start <= noteText.size();) {
            const size_t end = std::min(noteText.find('\n', start), noteText.size());
            TestDriver::TypeText(std::string_view(noteText).substr(start, end - start));
            TestDriver::Pump();
            if (end < noteText.size()) {
                Key(Key::Enter);
            }
            start = end + 1;
        }
        if (before) {
            before(dialog);
        }
        sendButton = dialog.GetItem(ControlId::SendReport);
        ASSERT_NE(sendButton, nullptr);
        if (press == Press::Click) {
            TestDriver::Click(*sendButton, {5, 5});
        } else {
            Key(Key::Tab);
            Key(Key::Tab);
            EXPECT_EQ(Window::GetFocus(), sendButton);
            Key(press == Press::Space ? int32_t(Key::Space) : int32_t(Key::Enter));
        }
        if (after && !dialog.IsEnded()) {
            after(dialog);
        }
    }
    // Answers every message box with Enter and keeps what it said. A dialog that keeps sending would show
    // box after box: after a few its Send button goes, so that the test still comes to an end.
    void AnswerMessageBoxes() {
        SetMessageBoxObserver([this](Window& box) {
            said.push_back(GetMessageBoxText(box));
            if (said.size() > 3 && sendButton != nullptr) {
                sendButton->Destroy();
            }
            TestDriver::KeyDown(Key::Enter);
        });
    }
    // The archives in the crash folder: the one sent and the older ones kept beside it.
    std::vector<std::string> Archives() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folders.crash)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Quillmere.zip", 0) == 0) {
                names.push_back(name);
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string PressName(Press press) {
        return press == Press::Click ? "click" : press == Press::Space ? "Space" : "Enter";
    }

    Window* sendButton = nullptr;
};

TEST_F(ReportDialogsByHand, OnePressWithoutAnAddressIsOneAttemptAndItsOkCloses) {
    for (const Press press : {Press::Click, Press::Space, Press::Enter}) {
        SCOPED_TRACE(PressName(press));
        // A crash folder of its own for each way.
        folders.crash = scratch.File("crash-" + PressName(press));
        std::filesystem::create_directories(folders.crash);
        WriteCrashFiles(folders.crash);
        FakeProgram mail("xdg-email");
        said.clear();
        AnswerMessageBoxes();
        // The build's own mailbox names nobody until an installation builds with its own.
        ReportDlg dialog("Quillmere", folders);
        ASSERT_TRUE(IsPlaceholderAddress(ReportRecipient()));
        EXPECT_EQ(RunAndSend(dialog, "I added a pond.", press), DialogResult::Ok);
        EXPECT_FALSE(mail.WasRun());
        const std::string archive = folders.crash + "/Quillmere.zip";
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], "The error report was not sent: no address for error reports has been set for this "
                           "installation.\r\nThe report, with your description, is the file\r\n    '" +
                               archive + "'.");
        // The archive made as the dialog opened, kept beside the one made for the attempt.
        EXPECT_EQ(Archives(), (std::vector<std::string>{"Quillmere.zip", "Quillmere.zip.0001"}));
        EXPECT_EQ(CheckZipArchive(archive), "None ['ERRORLOG.TXT', 'CRASH.DMP', 'DESCRIPTION.TXT'] [8, 8, 8]\n");
    }
}

TEST_F(ReportDialogsByHand, TheFocusPassesOverTheButtonsWithoutPressingThem) {
    FakeProgram mail("xdg-email");
    AnswerMessageBoxes();
    ReportDlg dialog("Quillmere", folders);
    SendToTheMaker(dialog);
    SetDialogObserver([&](Dialog& shown) {
        if (&shown != &dialog) {
            return;
        }
        TestDriver::Pump();
        // From the note round the tab stops and back, both ways.
        const std::vector<int32_t> order = {ControlId::ReportContentsLink, ControlId::SendReport,
                                            ControlId::DontSendReport, ControlId::ReportNote};
        for (const int32_t id : order) {
            Key(Key::Tab);
            EXPECT_EQ(Window::GetFocus(), dialog.GetItem(id)) << id;
        }
        TestDriver::KeyDown(Key::Shift);
        for (auto id = order.rbegin() + 1; id != order.rend(); ++id) {
            Key(Key::Tab);
            EXPECT_EQ(Window::GetFocus(), dialog.GetItem(*id)) << *id;
        }
        TestDriver::KeyUp(Key::Shift);
        EXPECT_FALSE(dialog.IsEnded());
        EXPECT_TRUE(said.empty());
        EXPECT_EQ(Archives(), std::vector<std::string>{"Quillmere.zip"});
        // Don't Send is a button like the other: Space on it closes the dialog.
        Key(Key::Tab);
        Key(Key::Tab);
        EXPECT_EQ(Window::GetFocus(), dialog.GetItem(ControlId::DontSendReport));
        Key(Key::Space);
        if (!dialog.IsEnded()) {
            ADD_FAILURE() << "Space on Don't Send left the dialog open";
            dialog.EndDialog(-2);
        }
    });
    EXPECT_EQ(dialog.DoModal(&host), DialogResult::Cancel);
    EXPECT_FALSE(mail.WasRun());
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(Archives(), std::vector<std::string>{"Quillmere.zip"});
}

TEST_F(ReportDialogsByHand, SendHandsTheArchiveAndTheNoteToTheMailProgram) {
    FakeProgram mail("xdg-email");
    AnswerMessageBoxes();
    ReportDlg dialog("Quillmere", folders);
    SendToTheMaker(dialog);
    EXPECT_EQ(RunAndSend(dialog, "I added a pond.", Press::Click), DialogResult::Ok);
    EXPECT_TRUE(said.empty());
    const std::string archive = folders.crash + "/Quillmere.zip";
    EXPECT_EQ(
        mail.Arguments(),
        (std::vector<std::string>{"--utf8", "--to", s_maker, "--subject", "Error report for Quillmere", "--body",
                                  "I added a pond.\n\nThe error report is the file " + archive, "--attach", archive}));
    // The archive sent is a fresh one, with the description; the one made when the dialog opened is kept.
    EXPECT_EQ(CheckZipArchive(archive), "None ['ERRORLOG.TXT', 'CRASH.DMP', 'DESCRIPTION.TXT'] [8, 8, 8]\n");
    EXPECT_EQ(Archives(), (std::vector<std::string>{"Quillmere.zip", "Quillmere.zip.0001"}));
}

TEST_F(ReportDialogsByHand, AMailProgramThatFailsGivesTheNotSentMessage) {
    FakeProgram mail("xdg-email", 3);
    AnswerMessageBoxes();
    ReportDlg dialog("Quillmere", folders);
    SendToTheMaker(dialog);
    EXPECT_EQ(RunAndSend(dialog, "It froze when I added a waterfall.\nThen it closed.", Press::Space),
              DialogResult::Ok);
    EXPECT_TRUE(mail.WasRun());
    ASSERT_EQ(said.size(), 1u);
    const std::string archive = folders.crash + "/Quillmere.zip";
    EXPECT_EQ(said[0],
              "The error report was not sent.  Please send the file\r\n    '" + archive + "'\r\nto " + s_maker + ".");
    // The file the user is asked to send says what the user wrote.
    EXPECT_NE(CheckZipArchive(archive).find("'DESCRIPTION.TXT'"), std::string::npos);
    EXPECT_EQ(CommandOutput("python3 -c \"import sys, zipfile; "
                            "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('DESCRIPTION.TXT').decode())\" '" +
                            archive + "'"),
              "It froze when I added a waterfall.\nThen it closed.\n");
}

TEST_F(ReportDialogsByHand, NothingToSendAsksForAFileOrANoteAndStays) {
    FakeProgram mail("xdg-email");
    AnswerMessageBoxes();
    ReportDlg dialog("Quillmere", folders);
    const auto untickEverything = [](ReportDlg& shown) {
        for (auto& file : shown.GetFiles()) {
            file->send = false;
        }
    };
    bool stayed = false;
    const auto leave = [&](ReportDlg& shown) {
        stayed = !shown.IsEnded();
        TestDriver::Click(*shown.GetItem(ControlId::DontSendReport), {5, 5});
    };
    EXPECT_EQ(RunAndSend(dialog, "", Press::Enter, untickEverything, leave), DialogResult::Cancel);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Please select a file to send, or enter  \r\na message describing the problem.");
    EXPECT_FALSE(mail.WasRun());
}

TEST_F(ReportDialogsByHand, ALongProgramNameIsNoTrouble) {
    FakeProgram mail("xdg-email");
    AnswerMessageBoxes();
    const std::string name(600, 'q');
    ReportDlg dialog(name, folders);
    SendToTheMaker(dialog);
    EXPECT_EQ(
        RunAndSend(dialog, "It crashed.", Press::Click, [&](ReportDlg& shown) { EXPECT_EQ(shown.GetText(), name); }),
        DialogResult::Ok);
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
    Window* link = dialog.GetItem(ControlId::ReportContentsLink);
    TestDriver::Click(*link, {2, 2});
    TestDriver::Pump();
    EXPECT_EQ(contentsShown, 1);
    Window* icon = dialog.GetItem(ControlId::ReportIcon);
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
            auto* list = dynamic_cast<ListView*>(shown.GetItem(ControlId::ReportFileList));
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
    EXPECT_EQ(dialog.GetItemText(ControlId::ReportContentsHeader),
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
    EXPECT_EQ(dialog.GetItemText(ControlId::ReportFileName), "ERRORLOG.TXT");
    EXPECT_EQ(dialog.GetItemText(ControlId::ReportFileDescription), "Crash log");

    dialog.ShowFile(*files[1]);
    EXPECT_EQ(dialog.GetViewer().GetText().substr(0, 77),
              "0x00000000: 504d444d 0000a793 01010101 01010101 MDMP............\n"
              "0x00000010: ");
    // A vanished file shows nothing and keeps the labels.
    std::filesystem::remove(files[0]->path);
    dialog.ShowFile(*files[0]);
    EXPECT_EQ(dialog.GetItemText(ControlId::ReportFileName), "CRASH.DMP");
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
