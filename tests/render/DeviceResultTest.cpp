// The render device's result codes: a failure without a recovery ends the program with the video-card
// message after logging the code and its description.
#include "render/DeviceResult.h"

#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace {

class DeviceResultTest : public LibrariesTest {
protected:
    void SetUp() override {
        // A forked child writes into the same log, which the parent reads afterwards.
        GTEST_FLAG_SET(death_test_style, "fast");
        OpenLibraries(nullptr);
    }
    void TearDown() override { CloseLibraries(); }
};

TEST_F(DeviceResultTest, FailuresEndWithTheVideoCardMessage) {
    CheckDeviceResult(ResultOk, "fine");
    CheckDeviceResult(1, "fine too");
    EXPECT_FALSE(LogHas("Device error"));
    EXPECT_EXIT(CheckDeviceResult(int32_t(0x8876086C), "invalid call"), ::testing::ExitedWithCode(1),
                "Error: Your video card reported an error\\.");
    EXPECT_TRUE(LogHas(" Device error 8876086CH: invalid call\r\n")) << Log();
    EXPECT_TRUE(LogHas(" Your video card reported an error.")) << Log();
    // Without a description the result's own name is logged.
    EXPECT_EXIT(CheckDeviceResult(ResultInvalidCall), ::testing::ExitedWithCode(1), "video card");
    EXPECT_TRUE(LogHas(" Device error 8A3D0001H: Invalid call\r\n")) << Log();
}

} // namespace
