// The desktop's applications: which entries name an application the program can start, the argument
// vector that opens a file with one (the file one whole argument whatever its name holds), and where an
// application id's entry is found.
#include "platform/desktop/DesktopEntry.h"

#include "support/ScopedEnvironment.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

using Platform::DesktopApplication;

// A movie whose name a shell would take apart.
const std::string Movie = "/home/ann/My Movies/koi; pond $(id) \"%f\".avi";

std::string Entry(const std::string& keys) { return "# made by a test\n[Desktop Entry]\nType=Application\n" + keys; }

TEST(DesktopEntry, TheCommandOpensTheFileAsOneArgument) {
    struct Case {
        const char* exec;
        std::vector<std::string> command; // "FILE" stands for the movie
    };
    const Case cases[] = {
        {"player %f", {"player", "FILE"}},
        {"player --fullscreen %U", {"player", "--fullscreen", "FILE"}},
        {"  /opt/Player/bin/player   %u  ", {"/opt/Player/bin/player", "FILE"}},
        // Without a file code the file comes last; one file, however many codes.
        {"player", {"player", "FILE"}},
        {"player %F %F", {"player", "FILE"}},
        // Quoted words keep their blanks; a backslash makes ", `, $ and \ plain inside quotes.
        {R"("/opt/My Player/player" "--title=\"Koi\" \$HOME \\ \`x\`" %f)",
         {"/opt/My Player/player", "--title=\"Koi\" $HOME \\ `x`", "FILE"}},
        // The entry format's own escapes come first: \s is a blank, \\ one backslash.
        {R"(player "--name=a\sb" c\sd "--x=\\$" %f)", {"player", "--name=a b", "c", "d", "--x=$", "FILE"}},
        // %% is a percent sign; the codes for the icon, the name, the entry and the old ones go.
        {"player --volume=50%% %i %c %k %d %f", {"player", "--volume=50%", "FILE"}},
    };
    for (const Case& c : cases) {
        DesktopApplication application;
        std::string reason;
        ASSERT_TRUE(
            Platform::ParseDesktopEntry(Entry(std::string("Name=Player\nExec=") + c.exec + "\n"), application, &reason))
            << c.exec << ": " << reason;
        EXPECT_EQ(application.name, "Player");
        std::vector<std::string> expected = c.command;
        for (std::string& word : expected) {
            word = word == "FILE" ? Movie : word;
        }
        EXPECT_EQ(Platform::CommandToOpen(application, Movie), expected) << c.exec;
    }
}

TEST(DesktopEntry, OnlyApplicationsThisProgramCanStartAreTaken) {
    struct Case {
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Link\nURL=https://example.org/\n", "it is no application"},
        {"[Other Group]\nType=Application\nExec=player %f\n", "it is no application"},
        {Entry("Exec=player %f\nHidden=true\n"), "it is hidden"},
        {Entry("Exec=w3m %u\nTerminal=true\n"), "it runs in a terminal"},
        {Entry("Exec=player %f\nTryExec=qm-no-such-player\n"), "its program is not installed"},
        {Entry("DBusActivatable=true\n"), "it has no command"},
        {Entry("Exec=\"player %f\n"), "its command does not split into words"},
        {Entry("Exec=player %f\n") + "[Desktop Entry]\nExec=other %f\n", "it holds two [Desktop Entry] groups"},
    };
    for (const Case& c : cases) {
        DesktopApplication application;
        std::string reason;
        EXPECT_FALSE(Platform::ParseDesktopEntry(c.text, application, &reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
    // Keys of other groups and of other languages, and comments, change nothing.
    DesktopApplication application;
    ASSERT_TRUE(Platform::ParseDesktopEntry(Entry("Name=Player\nName[de]=Spieler\nExec = player %f\nTryExec=sh\n") +
                                                "[Desktop Action New]\nExec=other\nName=Other\n",
                                            application));
    EXPECT_EQ(application.name, "Player");
    EXPECT_EQ(application.command, (std::vector<std::string>{"player", "%f"}));
}

TEST(DesktopEntry, AnIdIsFoundInTheUsersFolderFirstThenInTheSharedOnes) {
    const ScratchFolder scratch;
    const ScopedEnvironment own("XDG_DATA_HOME", scratch.File("own"));
    const ScopedEnvironment shared("XDG_DATA_DIRS", scratch.File("none") + ":relative:" + scratch.File("shared"));
    scratch.Write("shared/applications/org.example.Player.desktop", Entry("Exec=shared %f\n"));
    scratch.Write("own/applications/org.example.Player.desktop", Entry("Exec=own %f\n"));
    scratch.Write("shared/applications/kde/player.desktop", Entry("Exec=kde %f\n"));
    scratch.Write("shared/applications/elsewhere.desktop", Entry("Exec=elsewhere %f\n"));
    EXPECT_EQ(Platform::FindDesktopEntry("org.example.Player.desktop"),
              scratch.File("own/applications/org.example.Player.desktop"));
    EXPECT_EQ(Platform::FindDesktopEntry("kde-player.desktop"), scratch.File("shared/applications/kde/player.desktop"));
    // Names that are no plain id never leave the applications folders.
    for (const char* id : {"missing.desktop", "../applications/elsewhere.desktop", "kde/player.desktop", ".desktop",
                           "player", "-player.desktop", "player.desktop\nx"}) {
        EXPECT_EQ(Platform::FindDesktopEntry(id), "") << id;
    }
}

} // namespace
