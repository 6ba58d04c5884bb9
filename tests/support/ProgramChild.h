// The design program in a child of the test program, on an X display of the test's own, as a user starts
// it: an install folder in a scratch folder with a copy of the built data (data paths may not leave the
// install folder through a link), state and settings folders of its own, SDL on that display and no
// session bus. The child runs one (disabled) test of the same program, which must pass, and starts the
// program there.
#pragma once

#include "app/AppStartup.h"
#include "core/App.h"
#include "platform/system/Clock.h"
#include "platform/system/FileSystem.h"
#include "platform/window/TestDriver.h"
#include "support/CrashChild.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The program's frames for at most ms, as its message loop runs them, pausing pauseMs between them; true
// as soon as stop says so.
template <typename Stop> bool RunFor(uint32_t ms, Stop stop, uint32_t pauseMs = 20) {
    const uint32_t start = Platform::TickCountMs();
    while (Platform::TickCountMs() - start < ms) {
        Platform::TestDriver::Pump();
        App::Get().Frame();
        if (stop()) {
            return true;
        }
        Platform::SleepMs(pauseMs);
    }
    return false;
}

// The child's options: its install folder (scratch's "install", with the built data) and its state and
// settings folders in scratch, and SDL_VIDEODRIVER set to videoDriver (empty: the user names none).
inline CrashChild::Options ProgramChildOptions(const ScratchFolder& scratch, const std::string& displayName,
                                               const std::string& gtestFilter, const std::string& videoDriver) {
    const std::string install = scratch.File("install");
    std::filesystem::create_directories(install);
    std::filesystem::copy(BuiltDataPath(), install + "/data", std::filesystem::copy_options::recursive);

    CrashChild::Options options;
    options.gtestFilter = gtestFilter;
    options.install = install;
    options.state = scratch.File("state");
    options.environment = {{"SDL_VIDEODRIVER", videoDriver},
                           {"DISPLAY", displayName},
                           {"DBUS_SESSION_BUS_ADDRESS", ""},
                           {"XDG_CONFIG_HOME", scratch.File("config")}};
    return options;
}

inline void RunProgramChild(const std::string& displayName, const std::string& gtestFilter) {
    ScratchFolder scratch;
    const CrashChild::Outcome outcome = CrashChild::Run(ProgramChildOptions(scratch, displayName, gtestFilter, "x11"));
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0) << "the child's test failed; its output is above";
}

// The child's side, in the install folder the parent made: the program's start-up as its entry point runs
// it, with the command line's switches ("-software", "-window"); false when the program does not start.
inline bool StartProgramInChild(const std::vector<std::string>& switches) {
    const char* install = std::getenv(CrashChild::InstallVariable);
    if (install == nullptr || !Platform::ChangeDirectory(install)) {
        return false;
    }
    std::vector<std::string> arguments = {"Quillmere"};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    AppStartup::Install();
    return App::Get().InitInstance(int(arguments.size()), argv.data());
}
