/*
 * Checks the memory figures, names and paths the platform layer reports about the machine and
 * process running the tests. Figures are compared with bounds and with each other, since absolute
 * values differ between machines. The config folder test changes the process environment and puts
 * it back at its end.
 */
#include "platform/system/System.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(System, MemoryFiguresAreConsistent) {
    Platform::MemoryStatus status = Platform::GetMemoryStatus();
    EXPECT_GT(status.totalPhysical, 0u);
    EXPECT_GT(status.availablePhysical, 0u);
    EXPECT_LE(status.availablePhysical, status.totalPhysical);
    EXPECT_LE(status.memoryLoad, 100u);
    EXPECT_LE(status.freeSwap, status.totalSwap);
    EXPECT_GT(status.totalAddressSpace, 0u);
    // Strictly less, because the running program already occupies part of its address space.
    EXPECT_LT(status.availableAddressSpace, status.totalAddressSpace);
    EXPECT_GE(Platform::ProcessorCount(), 1);
}

TEST(System, NamesTheUser) { EXPECT_FALSE(Platform::UserName().empty()); }

TEST(System, FindsItsOwnExecutable) {
    std::string path = Platform::ExecutablePath();
    ASSERT_FALSE(path.empty());
    // Compares the files the two paths lead to, so differing path texts still match.
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "platform_tests");
}

TEST(System, ConfigFolderFollowsTheEnvironment) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    ASSERT_TRUE(config && home);
    // Copied before the setenv calls, which may invalidate the text getenv pointed to.
    std::string savedConfig = config;
    EXPECT_EQ(Platform::UserConfigFolder(), savedConfig + "/Tessaly/Quillmere/");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(Platform::UserConfigFolder(), std::string(home) + "/.config/Tessaly/Quillmere/");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Platform::UserConfigFolder(), std::string(home) + "/.config/Tessaly/Quillmere/");
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}
