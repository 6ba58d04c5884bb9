// The mouse helpers: wrapping the cursor at the edges of a view.
#include "platform/window/Input.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(Input, WrapsTheCursorToTheOppositeEdge) {
    const Rect rect{100, 50, 400, 250};
    EXPECT_EQ(WrapCursorInView({405, 100}, rect, true, false), (Point{-305, 0}));
    EXPECT_EQ(WrapCursorInView({405, 100}, rect, false, true), (Point{0, 0}));
    EXPECT_EQ(WrapCursorInView({200, 40}, rect, true, true), (Point{0, 210}));
    EXPECT_EQ(WrapCursorInView({200, 100}, rect, true, true), (Point{0, 0}));
}
