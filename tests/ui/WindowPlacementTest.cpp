// The stored placement of the main window: what a record must be to be applied.
#include "ui/WindowPlacement.h"

#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

namespace {

WindowPlacementRecord Sample() {
    WindowPlacementRecord record;
    record.length = sizeof(WindowPlacementRecord);
    record.showState = WindowPlacementRecord::ShowNormal;
    record.normalLeft = 40;
    record.normalTop = 30;
    record.normalRight = 840;
    record.normalBottom = 670;
    return record;
}

TEST(WindowPlacement, ARecordReadsBackAsWritten) {
    const std::vector<uint8_t> bytes = WriteWindowPlacement(Sample());
    ASSERT_EQ(bytes.size(), 44u);
    const std::optional<WindowPlacementRecord> read = ReadWindowPlacement(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->normalLeft, 40);
    EXPECT_EQ(read->normalBottom, 670);
    EXPECT_EQ(read->showState, WindowPlacementRecord::ShowNormal);
}

TEST(WindowPlacement, OnlyAWholeRecordWithARectangleIsTaken) {
    std::vector<uint8_t> bytes = WriteWindowPlacement(Sample());
    bytes.push_back(0);
    EXPECT_FALSE(ReadWindowPlacement(bytes)) << "45 bytes";
    bytes.resize(40);
    EXPECT_FALSE(ReadWindowPlacement(bytes)) << "40 bytes";

    WindowPlacementRecord empty = Sample();
    empty.normalRight = empty.normalLeft;
    EXPECT_FALSE(ReadWindowPlacement(WriteWindowPlacement(empty)));
    WindowPlacementRecord wrongLength = Sample();
    wrongLength.length = 12;
    EXPECT_FALSE(ReadWindowPlacement(WriteWindowPlacement(wrongLength)));
}

// Run after run under a window manager: the desktop frames each new window with its frame's corner
// where the window was asked to be, so the window itself lands lower and to the right by the frame's
// title bar and border. What is stored must bring it back to the same place every time.
TEST(WindowPlacement, ComesBackToTheSamePlaceThroughAWindowManagersFrame) {
    ASSERT_TRUE(Platform::InitWindowing());
    const Platform::Rect frame{1, 20, 1, 5};
    WindowPlacementRecord record = Sample();
    Platform::Rect placed;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        Platform::Window window;
        ASSERT_TRUE(window.CreateTopLevel(nullptr, {0, 0, 320, 240}, Platform::WindowStyle::Caption, "Placed"));
        ApplyWindowPlacement(window, record);
        Platform::TestDriver::FrameWindow(window, frame);
        Platform::TestDriver::Pump();
        if (run == 0) {
            placed = window.GetWindowRect();
            EXPECT_EQ(placed, (Platform::Rect{41, 50, 841, 690}));
        }
        EXPECT_EQ(window.GetWindowRect(), placed);
        record = GetWindowPlacement(window);
        EXPECT_EQ(record.normalLeft, 40);
        EXPECT_EQ(record.normalTop, 30);
        EXPECT_EQ(record.normalRight, 840);
        EXPECT_EQ(record.normalBottom, 670);
        // A window framed already is moved inside its frame.
        ApplyWindowPlacement(window, record);
        EXPECT_EQ(window.GetWindowRect(), placed);
        window.Destroy();
    }
}

// The smallest size is the frame's: once the desktop has framed the window, the window itself may be
// smaller by the frame, so that a maximised window fits a desktop of 800 x 600.
TEST(WindowPlacement, TheSmallestSizeIsTheFramesOnceTheWindowIsFramed) {
    ASSERT_TRUE(Platform::InitWindowing());
    Platform::Window window;
    ASSERT_TRUE(window.CreateTopLevel(nullptr, {0, 0, 640, 640}, Platform::WindowStyle::Caption, "Framed"));
    window.SetMinimumSize({600, 600});
    EXPECT_EQ(window.GetMinimumSize(), (Platform::Size{600, 600})) << "no frame yet";
    Platform::TestDriver::FrameWindow(window, {1, 20, 1, 5});
    Platform::TestDriver::Pump();
    EXPECT_EQ(window.GetMinimumSize(), (Platform::Size{598, 575}));
    window.Destroy();
}

} // namespace
