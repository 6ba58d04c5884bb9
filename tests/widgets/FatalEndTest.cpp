// A fatal error ends the program at once with its message, whatever is still up. An ordinary exit would
// run the static destructors first and then the windows' shutdown at exit, whose handlers use what those
// destructors freed.
#include "platform/system/Diagnostics.h"
#include "platform/widgets/Accelerators.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Platform;

namespace {

// A window with a message filter of its own, given back when it is destroyed, as the main window does.
class FilteredWindow : public Window {
protected:
    bool OnCreate() override {
        filter = AddMessageFilter([](const Message&) { return false; });
        return true;
    }
    void OnDestroy() override { RemoveMessageFilter(filter); }

private:
    int filter = 0;
};

} // namespace

TEST(FatalEnd, AFatalErrorWithAWindowUpEndsWithItsMessageAlone) {
    // A fresh program for the child: the windows and the filters start in it, in this order.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            if (!InitWindowing()) {
                std::exit(2);
            }
            auto* window = new FilteredWindow; // still up when the program ends
            if (!window->CreateTopLevel(nullptr, {0, 0, 100, 80}, WindowStyle::Popup)) {
                std::exit(3);
            }
            Fatal("Out of %s", "order");
        },
        ::testing::ExitedWithCode(1), "^Error: Out of order\n$");
}
