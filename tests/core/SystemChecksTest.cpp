// The graphics-layer version check and the screen-saver blocker.
#include "core/SystemChecks.h"

#include "core/App.h"
#include "core/LogFile.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SystemChecks, VersionRule) {
    struct Case {
        uint32_t major;
        uint32_t minor;
        char letter;
        bool supported;
    };
    // From 9.1 up any letter will do, even none. For 9.0 the letter decides: c or later in either
    // case, so b, a blank and no letter fail. Below 9 no letter helps, as 8.1z shows.
    for (Case c : {Case{9, 0, 'b', false}, Case{9, 0, 'c', true}, Case{9, 0, 'C', true}, Case{9, 0, 'd', true},
                   Case{9, 1, ' ', true}, Case{10, 0, '\0', true}, Case{8, 1, 'z', false}, Case{9, 0, '\0', false},
                   Case{9, 0, ' ', false}}) {
        EXPECT_EQ(IsDirectXVersionSupported(c.major, c.minor, c.letter), c.supported)
            << c.major << "." << c.minor << c.letter;
    }
}

TEST(SystemChecks, GraphicsLayerPassesAndLogsItsVersion) {
    uint32_t major = 0;
    // Starts at something other than the expected 0, so the check below proves that the value was
    // written.
    uint32_t minor = 7;
    char letter = 0;
    ASSERT_TRUE(ReadDirectXVersion(&major, &minor, &letter));
    // The outputs may be null when only the answer is wanted.
    EXPECT_TRUE(ReadDirectXVersion(nullptr, nullptr, nullptr));
    EXPECT_EQ(major, 9u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(letter, 'c');

    ScratchFolder scratch;
    std::string logPath = scratch.Path() + "/log.txt";
    ASSERT_TRUE(App::Get().OpenLog(logPath.c_str()));
    // The result is kept and checked after the log is closed, so a failed check cannot leave the
    // log open.
    bool passed = CheckDirectXVersion();
    LogFile::Get().Close();
    EXPECT_TRUE(passed);
    // Read after Close, when everything logged has reached the file.
    std::string log = ReadWholeFile(logPath);
    size_t checking = log.find(" Checking DirectX version");
    EXPECT_NE(checking, std::string::npos) << log;
    EXPECT_GT(log.find(" DirectX version 9.0C (ok)"), checking) << log;
}

class RecordingInhibitor : public ScreenSaverInhibitor {
public:
    // Keeps each call in order, so extra calls show too.
    void SetInhibited(bool inhibited) override { calls.push_back(inhibited); }
    std::vector<bool> calls;
};

TEST(ScreenSaverBlocker, NestedHoldsBlockUntilTheLastRelease) {
    RecordingInhibitor desktop;
    ScreenSaverBlocker blocker(&desktop);
    blocker.Acquire();
    blocker.Acquire();
    blocker.Release();
    // Two holds and one release make a single call; the desktop hears only of the first hold and
    // the last release.
    EXPECT_EQ(desktop.calls, std::vector<bool>{true});
    blocker.Release();
    EXPECT_EQ(desktop.calls, (std::vector<bool>{true, false}));

    // An unpaired release does not leave the count below zero: the next hold still blocks.
    blocker.Release();
    blocker.Acquire();
    EXPECT_EQ(desktop.calls, (std::vector<bool>{true, false, true}));
    // Gives back the hold taken just above, so the count goes from 1 to 0.
    ReleaseScreenSaverBlock(blocker);
    EXPECT_EQ(blocker.GetCount(), 0);
}

TEST(ScreenSaverBlocker, DestructionGivesBackRemainingHoldsOnce) {
    RecordingInhibitor desktop;
    {
        ScreenSaverBlocker blocker(&desktop);
        blocker.Acquire();
        blocker.Acquire();
    }
    // One call ends both open holds.
    EXPECT_EQ(desktop.calls, (std::vector<bool>{true, false}));
    desktop.calls.clear();
    { ScreenSaverBlocker idle(&desktop); }
    // With no hold taken, destruction makes no call.
    EXPECT_TRUE(desktop.calls.empty());
}

} // namespace
