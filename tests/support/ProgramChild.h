// The design program in a child of the test program, on an X display of the test's own, as a user starts
// it: an install folder in a scratch folder with a copy of the built data (data paths may not leave the
// install folder through a link), state and settings folders of its own, SDL on that display and no
// session bus. The child runs one (disabled) test of the same program, which must pass.
#pragma once

#include "support/CrashChild.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline void RunProgramChild(const std::string& displayName, const std::string& gtestFilter) {
    ScratchFolder scratch;
    const std::string install = scratch.File("install");
    std::filesystem::create_directories(install);
    std::filesystem::copy(BuiltDataPath(), install + "/data", std::filesystem::copy_options::recursive);

    CrashChild::Options options;
    options.gtestFilter = gtestFilter;
    options.install = install;
    options.state = scratch.File("state");
    options.environment = {{"SDL_VIDEODRIVER", "x11"},
                           {"DISPLAY", displayName},
                           {"DBUS_SESSION_BUS_ADDRESS", ""},
                           {"XDG_CONFIG_HOME", scratch.File("config")}};
    const CrashChild::Outcome outcome = CrashChild::Run(options);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0) << "the child's test failed; its output is above";
}
