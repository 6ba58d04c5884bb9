// The desktop helpers: string parts, line splitting and cursor wrapping.
#include "app/document/DesktopHelpers.h"

#include "app/document/DocumentStrings.h"

#include <gtest/gtest.h>

TEST(DesktopHelpers, SplitsResourceStringsIntoTheirParts) {
    EXPECT_EQ(FormatResourceString(DocumentStringId::AddFormat, DocumentStringId::ObjectName), "Add Object");
    EXPECT_EQ(ResourceStringFirstPart(DocumentStringId::Cut), "Cut");
    EXPECT_EQ(ResourceStringSecondPart(DocumentStringId::Cut), "Cut the selection and put it on the clipboard");
    EXPECT_EQ(ResourceStringThirdPart(DocumentStringId::Cut), "");
    EXPECT_EQ(ResourceStringFirstPart(DocumentStringId::Select), "Select"); // no newline: the whole text
    EXPECT_EQ(ResourceStringSecondPart(DocumentStringId::Select), "");
}

TEST(DesktopHelpers, SplitLinesCountsAFinalLineWithoutNewline) {
    std::vector<std::string> lines{"kept"};
    EXPECT_EQ(SplitLines("a\nb", lines), 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "a", "b"}));
    EXPECT_EQ(SplitLines("", lines), 0);
    EXPECT_EQ(SplitLines("x\n\ny\n", lines), 3);
    EXPECT_EQ(lines.back(), "y");
    EXPECT_EQ(lines[lines.size() - 2], "");
}

TEST(DesktopHelpers, WrapsTheCursorToTheOppositeEdge) {
    const Platform::Rect rect{100, 50, 400, 250};
    EXPECT_EQ(WrapCursorInView({405, 100}, rect, true, false), (Platform::Point{-305, 0}));
    EXPECT_EQ(WrapCursorInView({405, 100}, rect, false, true), (Platform::Point{0, 0}));
    EXPECT_EQ(WrapCursorInView({200, 40}, rect, true, true), (Platform::Point{0, 210}));
    EXPECT_EQ(WrapCursorInView({200, 100}, rect, true, true), (Platform::Point{0, 0}));
}

TEST(DesktopHelpers, FillsDwords) {
    uint32_t values[4] = {1, 2, 3, 4};
    EXPECT_EQ(FillDwords(values, 0xABCDu, 3), 0xABCDu);
    EXPECT_EQ(values[2], 0xABCDu);
    EXPECT_EQ(values[3], 4u);
}
