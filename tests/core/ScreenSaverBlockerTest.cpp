// The screen-saver blocker: nested holds and stray releases.
#include "core/ScreenSaverBlocker.h"

#include "core/App.h"
#include "core/LogFile.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingInhibitor : public ScreenSaverInhibitor {
public:
    // Keeps each call in order, so a repeated or missing call shows as well as a wrong value.
    void SetInhibited(bool inhibited) override { calls.push_back(inhibited); }
    std::vector<bool> calls;
};

TEST(ScreenSaverBlocker, NestedHoldsBlockUntilTheLastRelease) {
    RecordingInhibitor desktop;
    ScreenSaverBlocker blocker(&desktop);
    blocker.Acquire();
    blocker.Acquire();
    blocker.Release();
    // Two holds and one release give a single call: only the step from 0 to 1 reaches the desktop,
    // not 1 to 2 or back.
    EXPECT_EQ(desktop.calls, std::vector<bool>{true});
    blocker.Release();
    EXPECT_EQ(desktop.calls, (std::vector<bool>{true, false}));

    // An unpaired release does not leave the count below zero: the next hold still blocks.
    blocker.Release();
    // From a count of -1 this hold would only reach 0, and the third call would not come.
    blocker.Acquire();
    EXPECT_EQ(desktop.calls, (std::vector<bool>{true, false, true}));
}

TEST(ScreenSaverBlocker, DestructionGivesBackRemainingHoldsOnce) {
    RecordingInhibitor desktop;
    {
        ScreenSaverBlocker blocker(&desktop);
        blocker.Acquire();
        blocker.Acquire();
    }
    // Two holds were open at the end of the block, yet the destructor makes one call.
    EXPECT_EQ(desktop.calls, (std::vector<bool>{true, false}));
    desktop.calls.clear();
    { ScreenSaverBlocker idle(&desktop); }
    // A blocker that never held anything leaves the desktop alone.
    EXPECT_TRUE(desktop.calls.empty());
}

} // namespace
