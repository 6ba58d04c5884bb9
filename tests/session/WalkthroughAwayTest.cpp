// Alt with a key in the full-screen walkthrough, under a desktop's window manager (openbox on an X server of
// the test's own): the program leaves full screen and is minimised, and stays so; the walk itself waits.
// The activation that leaving full screen hands back to the main window is not the user's return: only
// when the user brings the window back does the full-screen walk come back. Keys and the activation reach
// the program through the X server (xdotool), as from the user's keyboard and the desktop's task list. Run
// in a child of the test program whose display is that X server.
#include "core/App.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "document/Scene.h"
#include "platform/system/SettingsStore.h"
#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"
#include "render/Device.h"
#include "support/CrashChild.h"
#include "support/Files.h"
#include "support/ProgramChild.h"
#include "support/XvfbDisplay.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "support/XWindowManager.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// The X library's macro of that name would stand for the program's own.
#undef None

extern char** environ;

namespace {

constexpr const char* MarkerLine = "The test activates the main window";

// Runs a program with the arguments and waits for it; its exit code, -1 when it did not run.
int RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The window of a client with that title anywhere in the tree (a window manager puts each client into a
// frame of its own), 0 when there is none.
::Window FindClient(Display* display, ::Window under, const std::string& title) {
    char* name = nullptr;
    if (XFetchName(display, under, &name) != 0 && name != nullptr) {
        const bool same = title == name;
        XFree(name);
        if (same) {
            return under;
        }
    }
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    ::Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        found = FindClient(display, children[i], title);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

// The ICCCM state the window manager gives the client: 1 normal, 3 iconic, 0 none yet.
long WmState(Display* display, ::Window client) {
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long state = 0;
    if (XGetWindowProperty(display, client, wmState, 0, 2, False, wmState, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr) {
        if (count > 0) {
            state = static_cast<long>(reinterpret_cast<unsigned long*>(data)[0]);
        }
        XFree(data);
    }
    return state;
}

TEST(WalkthroughAwayChild, DISABLED_Run) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // The welcome screen would wait for the user.
    auto key = Platform::SettingsKey::Create(Platform::SettingsScope::User, UserSettingsKey);
    ASSERT_TRUE(key != nullptr && key->SetInteger("ShowIntro", 0));

    ASSERT_TRUE(StartProgramInChild({"-software"}));
    App& app = App::Get();
    Scene* scene = Scene::Get();
    ASSERT_NE(scene, nullptr);
    // No lighting to wait for.
    app.GetSettings()->shadowQuality = 0;
    ::Window mainWindow = 0;
    ASSERT_TRUE(RunFor(10000, [&] {
        mainWindow = FindClient(display, DefaultRootWindow(display), "Tessaly Quillmere - Untitled");
        return mainWindow != 0 && WmState(display, mainWindow) == NormalState;
    })) << "the main window is not shown";

    ASSERT_TRUE(scene->StartRealtime());
    Device* device = Device::GetCurrent();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(RunFor(10000, [&] {
        return device->IsFullscreen() && Platform::Window::GetActive() == device->GetFullscreenWindow();
    })) << "the walk does not hold the activation full screen";

    ASSERT_EQ(RunProgram({"xdotool", "key", "alt+x"}), 0);
    RunFor(5000, [] { return false; });
    EXPECT_EQ(WmState(display, mainWindow), IconicState) << "5 s after Alt+X the main window is not minimised";
    EXPECT_FALSE(device->IsFullscreen());
    EXPECT_TRUE(scene->IsRealtime()) << "the walk waits for the user";

    app.Log("%s", MarkerLine);
    ASSERT_EQ(RunProgram({"xdotool", "windowactivate", std::to_string(mainWindow)}), 0);
    EXPECT_TRUE(RunFor(10000, [&] { return device->IsFullscreen(); })) << "the full-screen walk does not come back";
    EXPECT_EQ(WmState(display, mainWindow), NormalState);
    EXPECT_TRUE(scene->IsRealtime());

    scene->StopRealtime();
    app.ExitInstance();
    XCloseDisplay(display);

    // The log's walk lines reach it when the walk ends.
    const std::string log = ReadWholeFile(std::string(std::getenv(CrashChild::InstallVariable)) + "/log.txt");
    const size_t away = log.find("Sys key 88 pressed. Minimizing app");
    const size_t marker = log.find(MarkerLine);
    ASSERT_NE(away, std::string::npos) << log;
    ASSERT_NE(marker, std::string::npos) << log;
    const size_t returning = log.find("Returning to fullscreen mode", away);
    EXPECT_GT(returning, marker) << "the walk came back before the user brought the window back:\n" << log;
    EXPECT_NE(returning, std::string::npos) << log;
}

TEST(WalkthroughAway, AltWithAKeyMinimisesUntilTheUserComesBack) {
    XvfbDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    XWindowManager manager(display.Name());
    ASSERT_TRUE(manager.IsRunning()) << "openbox did not start (the test needs Debian's openbox)";
    RunProgramChild(display.Name(), "WalkthroughAwayChild.DISABLED_Run");
}

} // namespace
