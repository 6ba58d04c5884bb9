// The stored placement of the main window: what a record must be to be applied.
#include "ui/WindowPlacement.h"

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

} // namespace
