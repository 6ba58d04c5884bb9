// The log, the fatal-error exit, error boxes and prompts. Fatal paths run in child processes.
#include "core/App.h"

#include <gtest/gtest.h>

#include "core/LogFile.h"
#include "core/Prompter.h"
#include "core/StringTable.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Each test gets its own log file in a scratch folder, but App and LogFile are shared by the whole
// program, so whatever a test changes in them must be put back.
class AppLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fast style forks at the EXPECT_EXIT line, so the child inherits the open log and the
        // same scratch folder, and the parent can read what the child wrote.
        GTEST_FLAG_SET(death_test_style, "fast");
        logPath = scratch.Path() + "/log.txt";
        ASSERT_TRUE(App::Get().OpenLog(logPath.c_str()));
    }
    // Runs before the members are destroyed, so the log is closed while its folder still exists.
    // The realtime flag and the fatal message box are not reset here; tests that set them must do
    // it themselves.
    void TearDown() override {
        LogFile::Get().Close();
        App::Get().SetShuttingDown(false);
        App::Get().SetPrompter(nullptr);
    }
    // Reads the file and not the buffer, so an empty result means that nothing has been written
    // out yet.
    std::string Log() const { return ReadWholeFile(logPath); }

    ScratchFolder scratch;
    std::string logPath;
};

TEST_F(AppLogTest, WritesTimeStampedLinesWithCrLf) {
    App::Get().Log("Warning: Error reading %s", "data\\a.txt");
    App::Get().Log("App::Run");
    std::string log = Log();
    // The data path is shown as the host writes paths.
    std::string first = " Warning: Error reading data/a.txt\r\n";
    // Each line opens with an 8-character time, colons at 2 and 5, then a space; the 11 counts "
    // App::Run" and its CR LF.
    ASSERT_EQ(log.size(), 8 + first.size() + 8 + 11);
    EXPECT_EQ(log.substr(2, 1), ":");
    EXPECT_EQ(log.substr(5, 1), ":");
    EXPECT_EQ(log.substr(8, first.size()), first);
    EXPECT_EQ(log.substr(log.size() - 11), " App::Run\r\n");
}

TEST_F(AppLogTest, CutsOverlongLinesToTheBufferWithoutSplittingCharacters) {
    // With the six bytes added below, the text is 4096 long, over the 4095 allowed for the whole
    // line even before time and line end are counted.
    std::string text(4090, 'a');
    text += "\xC3\xA9\xC3\xA9\xC3\xA9"; // three two-byte characters across the limit
    App::Get().Log("%s", text.c_str());
    std::string log = Log();
    EXPECT_LE(log.size(), 4095u);
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    std::string kept = log.substr(9, log.size() - 11);
    EXPECT_EQ(kept.size() % 2, 0u) << "a UTF-8 sequence was cut"; // 4090 a's and whole pairs
}

// FatalError runs in the test's own process here: if it did not return while shutting down, the
// whole test program would end. The prompt answers Cancel, although YesNo without a prompter
// otherwise gives Yes.
TEST_F(AppLogTest, LogsNothingWhileShuttingDown) {
    App::Get().SetShuttingDown(true);
    App::Get().Log("dropped");
    App::Get().ErrorBox(StringId::ErrorOpening, "x.qmd");
    EXPECT_EQ(App::Get().ShowPrompt(StringId::CancelWizard, nullptr, PromptFlags::YesNo), PromptResult::Cancel);
    App::Get().FatalError("second fatal error"); // returns at once
    EXPECT_EQ(Log(), "");
}

// While realtime logging is on, lines stay in the buffer; switching it off writes them, and later
// lines reach the file at once.
TEST_F(AppLogTest, DefersFlushesDuringTheWalkthrough) {
    App::Get().SetRealtimeLogging(true);
    App::Get().Log("*** Starting Realtime ***");
    EXPECT_EQ(Log(), "");
    App::Get().SetRealtimeLogging(false);
    EXPECT_NE(Log().find("*** Starting Realtime ***"), std::string::npos);
    App::Get().Log("after");
    EXPECT_NE(Log().find("after\r\n"), std::string::npos);
}

// The pattern is matched against the child's stderr, where the text follows "Error: "; the log
// line carries the text alone.
TEST_F(AppLogTest, FatalErrorLogsShowsAndExitsWithOne) {
    EXPECT_EXIT(App::Get().FatalError("Texture %s already exists", "a.jpg"), ::testing::ExitedWithCode(1),
                "Error: Texture a.jpg already exists");
    EXPECT_NE(Log().find(" Texture a.jpg already exists\r\n"), std::string::npos);
}

TEST_F(AppLogTest, FatalErrorWithoutTextShowsNothing) {
    const char* empty = "";
    EXPECT_EXIT(App::Get().FatalError(empty, 0), ::testing::ExitedWithCode(1), "^$");
    EXPECT_NE(Log().find(" Terminating without message\r\n"), std::string::npos);
    EXPECT_EXIT(App::Get().FatalError(nullptr), ::testing::ExitedWithCode(1), "^$");
}

TEST_F(AppLogTest, FatalErrorDuringTheWalkthroughStillReachesTheLog) {
    App::Get().SetRealtimeLogging(true);
    EXPECT_EXIT(App::Get().FatalError("late"), ::testing::ExitedWithCode(1), "late");
    // The parent's flag is still on, as only the child ended. The message was never in the
    // parent's buffer, so finding it proves that the child wrote out its own before exiting.
    App::Get().SetRealtimeLogging(false);
    EXPECT_NE(Log().find(" late\r\n"), std::string::npos);
}

// The argument itself holds conversions. Were the finished text used as a format a second time, %s
// and %d would read arguments that do not exist. The box set here prints to stderr, so the pattern
// can check caption and text.
TEST_F(AppLogTest, FatalErrorIdShowsPercentSignsOfTheArgument) {
    App::Get().SetFatalMessageBox(
        [](const char* caption, const char* text) { std::fprintf(stderr, "[%s] [%s]\n", caption, text); });
    EXPECT_EXIT(App::Get().FatalErrorId(StringId::ErrorOpening, "100%s %d.qmd"), ::testing::ExitedWithCode(1),
                "\\[Error\\] \\[Error opening 100%s %d.qmd\\]");
    App::Get().SetFatalMessageBox(nullptr);
}

TEST_F(AppLogTest, LowerFloorsLogAndEndThroughTheApp) {
    Platform::Logf("Platform says %d", 7);
    EXPECT_NE(Log().find(" Platform says 7\r\n"), std::string::npos);
    EXPECT_EXIT(Platform::Fatal("Matrix is non-invertable"), ::testing::ExitedWithCode(1),
                "Error: Matrix is non-invertable");
    EXPECT_NE(Log().find(" Matrix is non-invertable\r\n"), std::string::npos);
}

// Answers No, which is not the default of a plain YesNo prompt, so a test can tell this answer
// from the one given without a prompter. Only the last text and flags are kept.
class RecordingPrompter : public Prompter {
public:
    int Show(const std::string& text, unsigned flags) override {
        shown = text;
        shownFlags = flags;
        return PromptResult::No;
    }
    std::string shown;
    unsigned shownFlags = 0;
};

TEST_F(AppLogTest, PromptsGoThroughThePrompterOrTakeTheDefault) {
    RecordingPrompter prompter;
    App::Get().SetPrompter(&prompter);
    EXPECT_EQ(App::Get().ShowPrompt(StringId::CancelWizard, nullptr, PromptFlags::YesNo | PromptFlags::IconQuestion),
              PromptResult::No);
    EXPECT_EQ(prompter.shown, "Are you sure you want to cancel the wizard?");
    App::Get().ErrorBox(StringId::NotAWaterGarden, "a.qmd");
    EXPECT_EQ(prompter.shown, "File a.qmd is not a valid water garden.");
    EXPECT_EQ(prompter.shownFlags, PromptFlags::IconError);
    EXPECT_NE(Log().find(" File a.qmd is not a valid water garden.\r\n"), std::string::npos);

    // The prompter is a local and dies before TearDown runs, so App must let go of it here.
    // Without one, YesNo gives its first button, Yes, and the question is found in the log.
    App::Get().SetPrompter(nullptr);
    EXPECT_EQ(App::Get().ShowPrompt(StringId::CancelWizard, nullptr, PromptFlags::YesNo), PromptResult::Yes);
    EXPECT_NE(Log().find("Are you sure you want to cancel the wizard?"), std::string::npos);
}

// DefaultButton2 and DefaultButton3 count along the buttons: the second of OkCancel is Cancel, the
// second of YesNo is No. With neither flag the first button is taken, and the icon flag changes
// nothing.
TEST(Prompter, DefaultButtons) {
    struct Case {
        unsigned flags;
        int button;
    } cases[] = {
        {PromptFlags::Ok, PromptResult::Ok},
        {PromptFlags::OkCancel | PromptFlags::DefaultButton2, PromptResult::Cancel},
        {PromptFlags::YesNo | PromptFlags::IconQuestion, PromptResult::Yes},
        {PromptFlags::YesNoCancel | PromptFlags::DefaultButton3, PromptResult::Cancel},
        {PromptFlags::YesNo | PromptFlags::DefaultButton2, PromptResult::No},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultPromptButton(c.flags), c.button) << c.flags;
    }
}

TEST(StringTable, HoldsTheCoreTexts) {
    EXPECT_STREQ(LoadString(StringId::ErrorCaption), "Error");
    EXPECT_STREQ(LoadString(StringId::ErrorWriting), "Error writing %s. Is disk full?");
    EXPECT_STREQ(LoadString(StringId::AllFiles), "All files");
    EXPECT_STREQ(LoadString(StringId::VideoCardError),
                 "Your video card reported an error. This usually indicates the card or its driver does not support "
                 "the OpenGL 3.3 features required for 3D graphics. See \"Display and graphics\" on the Settings "
                 "page of the program's help for what you can do.");
    EXPECT_STREQ(LoadString(99999), "");
}

} // namespace

namespace {

// The default log, opened from an install folder of the test's own, with the state folder in it too.
class DefaultLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = Platform::GetCurrentDirectory();
        install = scratch.Path() + "/install";
        state = scratch.Path() + "/state";
        std::filesystem::create_directories(install);
        ASSERT_TRUE(Platform::ChangeDirectory(install));
        const char* old = std::getenv("XDG_STATE_HOME");
        // Copied before setenv, which may invalidate the pointer from getenv.
        savedState = old != nullptr ? old : "";
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    }
    // Leaves the install folder before the scratch folder is destroyed. A variable that was unset
    // or empty comes back unset.
    void TearDown() override {
        LogFile::Get().Close();
        Platform::ChangeDirectory(saved);
        if (savedState.empty()) {
            unsetenv("XDG_STATE_HOME");
        } else {
            setenv("XDG_STATE_HOME", savedState.c_str(), 1);
        }
    }

    ScratchFolder scratch;
    std::string saved;
    std::string savedState;
    std::string install;
    std::string state;
};

} // namespace

// A link put in the log's place is not followed: the file it names keeps its bytes, and the log goes to
// the user's state folder instead.
TEST_F(DefaultLogTest, ALinkInTheLogsPlaceIsNotFollowed) {
    const std::string victim = scratch.Path() + "/victim.txt";
    WriteWholeFile(victim, "precious");
    std::filesystem::create_symlink(victim, install + "/log.txt");
    ASSERT_TRUE(App::Get().OpenLog());
    App::Get().Log("started");
    EXPECT_EQ(ReadWholeFile(victim), "precious");
    const std::string moved = state + "/Tessaly/Quillmere/log.txt";
    EXPECT_EQ(LogFile::Get().GetPath(), moved);
    EXPECT_NE(ReadWholeFile(moved).find(" started\r\n"), std::string::npos);
}

// Where the default log goes: beside the program in a build tree; for an installed program, whose folders
// are the system's, in the user's state folder even when the install folder would take it (as it does
// for root).
TEST_F(DefaultLogTest, TheDefaultLogGoesToItsPlace) {
    const struct {
        LogFile::Place place;
        std::string expected;
    } cases[] = {
        {LogFile::Place::InstallFolder, install + "/log.txt"},
        {LogFile::Place::StateFolder, state + "/Tessaly/Quillmere/log.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Cleared at the start of a pass, not at its end, so that the state folder of the last
        // pass remains for the permission check after the loop.
        std::filesystem::remove_all(state);
        ASSERT_TRUE(LogFile::Get().Open(nullptr, c.place));
        App::Get().Log("started");
        LogFile::Get().Close();
        EXPECT_NE(ReadWholeFile(c.expected).find(" started\r\n"), std::string::npos);
        EXPECT_EQ(ListTree(install), c.place == LogFile::Place::InstallFolder ? std::vector<std::string>{"log.txt"}
                                                                              : std::vector<std::string>{});
        std::filesystem::remove(install + "/log.txt");
    }
    // The state folder is made for the user alone.
    EXPECT_EQ(std::filesystem::status(state + "/Tessaly/Quillmere").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

// A log that cannot be written (a full disk) says so once, however many lines fail.
TEST_F(DefaultLogTest, AFailedWriteIsReportedOnce) {
    // On Linux /dev/full opens normally and fails each write for lack of space.
    ASSERT_TRUE(LogFile::Get().Open("/dev/full"));
    std::string failure;
    EXPECT_FALSE(LogFile::Get().TakeFailure(failure));
    App::Get().Log("one");
    App::Get().Log("two");
    ASSERT_TRUE(LogFile::Get().TakeFailure(failure));
    EXPECT_NE(failure.find("/dev/full"), std::string::npos) << failure;
    // The failure was taken above; a further failed line must not raise it again.
    App::Get().Log("three");
    EXPECT_FALSE(LogFile::Get().TakeFailure(failure));
}

// The crash capture's last words: what the walkthrough left in the buffer, the last line, and the file
// let go; nothing more reaches it, and a closed log takes nothing.
TEST_F(AppLogTest, LastWordsWriteTheBufferAndTheFatalLineAndClose) {
    App::Get().SetRealtimeLogging(true);
    App::Get().Log("*** Starting Realtime ***");
    EXPECT_EQ(Log(), "");
    LogFile::WriteLastWords();
    EXPECT_FALSE(LogFile::Get().IsOpen());
    App::Get().Log("after the crash");
    App::Get().SetRealtimeLogging(false);
    const std::string log = Log();
    const size_t first = log.find(" *** Starting Realtime ***\r\n");
    ASSERT_EQ(first, 8u) << log;
    // Skips the 28 bytes of the first line after its time; what is left must be one line, 8 of
    // time and 34 of text with CR LF.
    const std::string last = log.substr(first + 28);
    ASSERT_EQ(last.size(), 8u + 34u) << log;
    EXPECT_EQ(last.substr(2, 1), ":");
    EXPECT_EQ(last.substr(8), " Fatal error. Calling crash dump\r\n");
    // A second call finds the log closed and must add nothing.
    LogFile::WriteLastWords();
    EXPECT_EQ(Log(), log);
}
