/*
 * Checks how files, links and mail are handed to other programs, using fakes for xdg-open,
 * xdg-mime, xdg-email and a player that record the arguments they get. A test sets up its fakes
 * first, calls the Platform function, then compares what was recorded. Where a program's output
 * matters, CapturedTerminal diverts this process's output descriptors into scratch files, and
 * WaitUntilTold collects ended processes until the callback has fired. The terminal is restored
 * before the results are checked.
 */
#include "platform/desktop/Shell.h"

#include "platform/system/Process.h"
#include "support/FakeProgram.h"
#include "support/ScopedEnvironment.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

std::string Here() { return std::filesystem::current_path().string() + "/"; }

} // namespace

TEST(Shell, OpenPassesUrlsAndAbsolutePaths) {
    struct Case {
        std::string target;
        std::string passed; // empty: the current folder in front of the target
    };
    // Relative targets get the current folder in front, so one that starts with a dash cannot be
    // read as an option: in /work, --help is passed as /work/--help. c:notes is treated as a file
    // name despite its colon, while URLs and absolute paths go through unchanged.
    const Case cases[] = {
        {"https://example.org/help/topic 12.html?a=1;b=2", "https://example.org/help/topic 12.html?a=1;b=2"},
        {"file:///opt/quillmere/help/index.html", "file:///opt/quillmere/help/index.html"},
        {"/opt/quillmere/Sample Water Gardens/", "/opt/quillmere/Sample Water Gardens/"},
        {"-rf notes.html", ""},
        {"--help", ""},
        {"it's; \"odd\".qmd", ""},
        {"c:notes", ""},
    };
    for (const Case& c : cases) {
        FakeProgram fake("xdg-open");
        ASSERT_TRUE(Platform::ShellOpen(c.target)) << c.target;
        std::string passed = c.passed.empty() ? Here() + c.target : c.passed;
        EXPECT_EQ(fake.Arguments(), std::vector<std::string>{passed}) << c.target;
    }
    FakeProgram fake("xdg-open");
    EXPECT_FALSE(Platform::ShellOpen(""));
    EXPECT_FALSE(fake.WasRun());
}

// The standard output and error of this process, into files for a while (this process's own log lines
// among them).
class CapturedTerminal {
public:
    explicit CapturedTerminal(const ScratchFolder& scratch)
        : outPath(scratch.File("stdout")), errPath(scratch.File("stderr")) {
        // Text already buffered belongs to the old terminal; without the flush it would land in
        // the files.
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut = dup(STDOUT_FILENO);
        savedErr = dup(STDERR_FILENO);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // dup2 does not copy the close-on-exec flag, so started programs inherit the diverted
        // streams, while out and err themselves would not pass to them.
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        close(out);
        close(err);
    }
    // What reached them; the terminal is this process's own again.
    std::string End() {
        // A negative descriptor marks the streams as already restored, so the destructor can call
        // End after a test has; it then only reads the files again.
        if (savedOut >= 0) {
            std::fflush(stdout);
            std::fflush(stderr);
            dup2(savedOut, STDOUT_FILENO);
            dup2(savedErr, STDERR_FILENO);
            close(savedOut);
            close(savedErr);
            savedOut = savedErr = -1;
        }
        return ReadWholeFile(outPath) + ReadWholeFile(errPath);
    }
    // Restores the terminal when a failed ASSERT leaves the test early. The scratch folder must
    // outlive this object, because End reads from it.
    ~CapturedTerminal() { End(); }

private:
    std::string outPath;
    std::string errPath;
    int savedOut = -1;
    int savedErr = -1;
};

// Calls the collection of ended children until the application's end has been told.
void WaitUntilTold(const std::optional<bool>& told) {
    // Gives up after 1000 waits of 10 ms, about ten seconds; told then stays empty and the
    // caller's comparison fails instead of the test hanging.
    for (int i = 0; i < 1000 && !told; ++i) {
        Platform::CollectEndedProcesses();
        usleep(10000);
    }
}

// The desktop's data folders in a scratch folder: the user's own ("data") and one shared ("shared").
class DesktopApplications : public testing::Test {
protected:
    const ScratchFolder scratch;
    const ScopedEnvironment own{"XDG_DATA_HOME", scratch.File("data")};
    const ScopedEnvironment shared{"XDG_DATA_DIRS", scratch.File("shared")};
};

// A movie goes only to the desktop's player for its type, started from its entry with the movie as one
// argument; what the player writes never reaches this program's terminal, and its end is told.
TEST_F(DesktopApplications, AFileOfAKnownTypeGoesToTheDesktopsApplicationAlone) {
    scratch.Write("data/applications/qm-player.desktop",
                  "[Desktop Entry]\nType=Application\nName=Player\nExec=qm-test-player --fullscreen %U\n");
    // The spaces, the semicolon and the $(id) would be split or run if a shell saw this name, so
    // it shows that none is involved.
    const std::string movie = "/home/ann/Movies/koi; pond $(id).avi";
    // Both exits count as Started; the code only decides what the callback is told, true for 0 and
    // false for 3.
    for (const int exitCode : {0, 3}) {
        const FakeProgram desktop("xdg-mime", 0, {"qm-player.desktop\n", "a word from xdg-mime\n"});
        const FakeProgram player("qm-test-player", exitCode, {"frames and frames\n", "the player complains\n"});
        const FakeProgram opener("xdg-open");
        std::optional<bool> told;
        CapturedTerminal terminal(scratch);
        const Platform::OpenWithResult result =
            Platform::OpenWithDefaultApplication(movie, "video/x-msvideo", [&told](bool played) { told = played; });
        const std::vector<std::string> given = player.Arguments();
        WaitUntilTold(told);
        // Taken before the checks, so that failure messages reach the real terminal and not the
        // captured files.
        const std::string shown = terminal.End();
        for (const char* written : {"a word from xdg-mime", "frames and frames", "the player complains"}) {
            EXPECT_EQ(shown.find(written), std::string::npos) << shown;
        }
        EXPECT_EQ(result, Platform::OpenWithResult::Started);
        EXPECT_EQ(desktop.Arguments(), (std::vector<std::string>{"query", "default", "video/x-msvideo"}));
        EXPECT_EQ(given, (std::vector<std::string>{"--fullscreen", movie}));
        EXPECT_EQ(told, std::optional<bool>(exitCode == 0));
        EXPECT_FALSE(opener.WasRun());
    }
}

// Without an application for the type that this program can start, nothing at all gets the file.
TEST_F(DesktopApplications, AFileOfATypeWithoutAnApplicationGoesNowhere) {
    scratch.Write("shared/applications/w3m.desktop",
                  "[Desktop Entry]\nType=Application\nName=w3m\nExec=w3m %u\nTerminal=true\n");
    struct Case {
        const char* answer;
        int exitCode;
    };
    // No answer, an unknown entry, a terminal's program, and xdg-mime failing.
    for (const Case& c : {Case{"", 0}, Case{"qm-missing.desktop\n", 0}, Case{"w3m.desktop\n", 0}, Case{"", 4}}) {
        const FakeProgram desktop("xdg-mime", c.exitCode, {c.answer, {}});
        const FakeProgram opener("xdg-open");
        const FakeProgram browser("w3m");
        EXPECT_EQ(Platform::OpenWithDefaultApplication("/tmp/koi.avi", "video/x-msvideo"),
                  Platform::OpenWithResult::NoApplication)
            << c.answer;
        // Shows that the question was asked, so NoApplication comes from the answer and not from
        // giving up earlier.
        EXPECT_TRUE(desktop.WasRun());
        EXPECT_FALSE(opener.WasRun());
        EXPECT_FALSE(browser.WasRun());
    }
}

// What an opener writes does not reach the terminal either.
TEST(Shell, WhatAnOpenerWritesStaysOffTheTerminal) {
    const ScratchFolder scratch;
    const FakeProgram opener("xdg-open", 0, {"binary\x01\x02 garbage\n", "w3m: cannot show it\n"});
    std::optional<bool> told;
    CapturedTerminal terminal(scratch);
    ASSERT_TRUE(Platform::ShellOpen("/tmp/koi.avi", [&told](bool opened) { told = opened; }));
    opener.Arguments();
    WaitUntilTold(told);
    const std::string shown = terminal.End();
    EXPECT_EQ(shown.find("garbage"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("cannot show it"), std::string::npos) << shown;
    EXPECT_EQ(told, std::optional<bool>(true));
}

TEST(Shell, MailFieldsTravelAsOptionValues) {
    FakeProgram fake("xdg-email");
    Platform::MailMessage mail;
    mail.recipient = "-support@example.org";
    mail.subject = "--attach /etc/passwd";
    mail.body = "It crashed; \"twice\".\nSecond line $(id)";
    mail.attachment = "report file.zip";
    ASSERT_TRUE(Platform::ComposeMail(mail));
    // Each value is an argument of its own behind its option, so a subject of --attach /etc/passwd
    // stays a subject and attaches nothing. Only the relative attachment is changed, to an
    // absolute path.
    EXPECT_EQ(fake.Arguments(), (std::vector<std::string>{"--utf8", "--to", mail.recipient, "--subject", mail.subject,
                                                          "--body", mail.body, "--attach", Here() + mail.attachment}));
}

TEST(Shell, MailLeavesOutEmptyFieldsAndReportsFailure) {
    {
        FakeProgram fake("xdg-email");
        Platform::MailMessage mail;
        mail.body = "note only";
        ASSERT_TRUE(Platform::ComposeMail(mail));
        // A field left empty drops its option as well, so xdg-email gets no --to or --subject
        // without a value.
        EXPECT_EQ(fake.Arguments(), (std::vector<std::string>{"--utf8", "--body", "note only"}));
    }
    FakeProgram failing("xdg-email", 3);
    EXPECT_FALSE(Platform::ComposeMail({"support@example.org", "s", "b", "/opt/a.zip"}));
    EXPECT_TRUE(failing.WasRun());
}

TEST(Shell, PlaceholderAddressesAreThoseOfReservedDomains) {
    struct Case {
        const char* address;
        bool placeholder;
    };
    // The host decides, found behind a scheme, user name or mailbox, before a port, or inside
    // angle brackets, and without regard to case. Matching goes by whole labels from the right:
    // shop.example.org counts, but notexample.com only ends in the same letters and
    // example.community only begins with them.
    const Case cases[] = {
        {"https://www.tessaly.example/", true},
        {"http://Garden.EXAMPLE:8080/x", true},
        {"https://example.com", true},
        {"https://shop.example.org/pond?x=1", true},
        {"https://user@host.invalid/", true},
        {"support@tessaly.example", true},
        {"smtp:error-reports@tessaly.example", true},
        {"mailto:help@ponds.test", true},
        {"Support <help@ponds.test>", true},
        {"https://www.quillmere-gardens.net/", false},
        {"https://notexample.com/", false},
        {"https://example.community/", false},
        {"support@quillmere-gardens.net", false},
        {"smtp:reports@ponds.org", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::IsPlaceholderAddress(c.address), c.placeholder) << c.address;
    }
}
