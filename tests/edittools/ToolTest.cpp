// The tool base: the camera drags on the middle and right buttons and on both buttons, the wheel, the
// arrow keys, the context menu of a right click and the mouse capture.
#include "ToolFixture.h"

#include "document/ClassIds.h"
#include "platform/window/Input.h"
#include "support/HeadlessViewWindow.h"

namespace fixture {
namespace {

// Differences of up to half a unit count as standing still, so rounding in a recomputed camera
// does not pass for motion.
bool Moved(const Vec3& a, const Vec3& b) { return a.Distance(b) > 0.5f; }

TEST_F(ToolTest, MiddleDragPansFromTheCameraAtThePress) {
    PlainTool plain;
    target = &plain;
    // Taken by value: it has to stay the camera at the press while the moves below change the
    // current one.
    const Camera before = CurrentCamera();
    EXPECT_TRUE(Press(Middle, 400, 300));
    EXPECT_TRUE(window.captured);
    EXPECT_EQ(Tool::PanCursor, window.cursors.back());
    EXPECT_TRUE(Move(500, 300));
    const Camera once = CurrentCamera();
    EXPECT_TRUE(Moved(before.at, once.at));
    // A pan slides the view level: eye and look-at point shift, but the eye keeps its height.
    EXPECT_NEAR(before.eye.y, once.eye.y, 1e-3f);
    // The drag is absolute: moving on and back lands where one move would.
    EXPECT_TRUE(Move(600, 350));
    EXPECT_TRUE(Move(500, 300));
    EXPECT_FALSE(Moved(once.at, CurrentCamera().at));
    EXPECT_TRUE(Release(Middle, 500, 300));
    EXPECT_FALSE(window.captured);
    EXPECT_EQ(Tool::ArrowCursor, window.cursors.back());
    // The kind is checked as well as the capture, because a kind left behind would make the next
    // move go on panning.
    EXPECT_EQ(Tool::CameraDragKind::None, target->GetCameraDrag());
    EXPECT_FALSE(Move(520, 300)) << "no drag after the release";
}

// The tool is called directly here. It is built with a context menu, so the empty menu list at the
// end shows that the drag suppressed the menu, not that there was none to ask for.
TEST_F(ToolTest, RightDragOrbitsInPerspectiveWithoutAMenu) {
    PlainTool tool(true);
    const Camera before = CurrentCamera();
    const CursorPoint press{400, 300};
    const CursorPoint moved{460, 300};
    EXPECT_TRUE(tool.OnRButtonDown(&press));
    EXPECT_TRUE(window.captured);
    EXPECT_TRUE(tool.OnMouseMove(&moved));
    // The move is what makes this an orbit. In the plan view the same press and move stay at
    // RightPressed, as the top-down test below shows.
    EXPECT_EQ(Tool::CameraDragKind::Orbit, tool.GetCameraDrag());
    EXPECT_EQ(Tool::OrbitCursor, window.cursors.back());
    const Camera& after = CurrentCamera();
    EXPECT_FALSE(Moved(before.at, after.at)) << "the eye turns about the look-at point";
    EXPECT_TRUE(Moved(before.eye, after.eye));
    // The eye travels on a sphere about the look-at point, so its distance from that point stays
    // the same apart from rounding.
    EXPECT_NEAR(before.at.Distance(before.eye), after.at.Distance(after.eye), 0.5f);
    EXPECT_TRUE(tool.OnRButtonUp(&moved));
    EXPECT_TRUE(window.menus.empty());
    EXPECT_FALSE(window.captured);
}

TEST_F(ToolTest, RightClickWithoutDragAsksForTheContextMenu) {
    PlainTool tool(true);
    const CursorPoint press{120, 80};
    // Press and release at one pixel: the pending right press never becomes an orbit, so the
    // release is a click and asks for the menu at that point.
    EXPECT_TRUE(tool.OnRButtonDown(&press));
    EXPECT_TRUE(tool.OnRButtonUp(&press));
    ASSERT_EQ(1u, window.menus.size());
    EXPECT_EQ(120, window.menus[0].x);
    EXPECT_EQ(80, window.menus[0].y);
    EXPECT_FALSE(window.captured);

    // A tool without a menu leaves the click to itself.
    PlainTool plain;
    target = &plain;
    EXPECT_TRUE(Press(Right, 120, 80));
    // False hands the release back to the tool, so that it can use the right click itself. The
    // capture taken at the press is given up all the same, and the menu count stays at the one
    // from the first half.
    EXPECT_FALSE(Release(Right, 120, 80));
    EXPECT_EQ(1u, window.menus.size());
    EXPECT_FALSE(window.captured);
}

// Without an orbit in the plan view nothing uses up the pending press. Even a move of 80 by 60
// pixels leaves it at RightPressed, and the release still counts as a click.
TEST_F(ToolTest, TopDownRightDragKeepsTheCameraAndStillOpensTheMenu) {
    LookTopDown();
    PlainTool tool(true);
    const Camera before = CurrentCamera();
    const CursorPoint press{400, 300};
    const CursorPoint moved{480, 360};
    EXPECT_TRUE(tool.OnRButtonDown(&press));
    EXPECT_TRUE(tool.OnMouseMove(&moved));
    EXPECT_EQ(Tool::CameraDragKind::RightPressed, tool.GetCameraDrag());
    EXPECT_FALSE(Moved(before.eye, CurrentCamera().eye));
    EXPECT_TRUE(tool.OnRButtonUp(&moved));
    EXPECT_EQ(1u, window.menus.size());
}

TEST_F(ToolTest, RightPressThenMiddlePressBecomesAPan) {
    PlainTool plain;
    target = &plain;
    const Camera before = CurrentCamera();
    EXPECT_TRUE(Press(Right, 400, 300));
    EXPECT_TRUE(Press(Middle, 400, 300));
    // The pan replaces the pending right press; the two do not run side by side.
    EXPECT_EQ(Tool::CameraDragKind::Pan, target->GetCameraDrag());
    EXPECT_TRUE(Move(400, 360));
    EXPECT_TRUE(Moved(before.at, CurrentCamera().at)) << "a pan moves the look-at point, an orbit does not";
    // Either button ends the pan: the right one goes up first, and the capture and the drag kind
    // are cleared although the middle button has not been released. The middle release that
    // follows finds no drag and must still report itself handled.
    EXPECT_TRUE(Release(Right, 400, 360));
    EXPECT_FALSE(window.captured);
    EXPECT_EQ(Tool::CameraDragKind::None, target->GetCameraDrag());
    EXPECT_TRUE(Release(Middle, 400, 360)) << "nothing runs: handled";
}

TEST_F(ToolTest, WheelZoomsOnlyWhileNoDragRuns) {
    PlainTool plain;
    target = &plain;
    const Camera before = CurrentCamera();
    EXPECT_TRUE(target->OnMouseWheel(-3));
    // The distance from the eye to the look-at point is the measure of zoom in these tests. Line
    // by line, the look-at point itself has to stay, or the zoom would also pan.
    const float closer = CurrentCamera().eye.Distance(CurrentCamera().at);
    EXPECT_LT(closer, before.eye.Distance(before.at));
    EXPECT_FALSE(Moved(before.at, CurrentCamera().at));

    EXPECT_TRUE(Press(Middle, 400, 300));
    // Read after the press, so that the comparison below covers the refused wheel turn and nothing
    // else.
    const Vec3 eye = CurrentCamera().eye;
    EXPECT_FALSE(target->OnMouseWheel(3));
    EXPECT_FALSE(Moved(eye, CurrentCamera().eye));
}

// The view's window as the viewport is: a cursor past an edge jumps to the other edge.
class WrappingViewWindow final : public HeadlessViewWindow {
public:
    WrappingViewWindow() : HeadlessViewWindow(800, 600) {}
    CursorPoint WrapCursor(const CursorPoint& point) override {
        ++wraps;
        // A point above the top edge, such as y = -1, comes back at 600, and any other at 0. The x
        // is 0 in both cases, as the test only needs to know whether a jump was asked for.
        return {0, point.y < 0 ? 600 : 0};
    }
    // Calls so far. The wheel test expects 0, since a zoom by wheel has no business moving the
    // cursor.
    int wraps = 0;
};

TEST_F(ToolTest, AWheelNotchIsAProportionalStepThatANotchBackUndoes) {
    WrappingViewWindow wrapping;
    // The view now points at a local object, which is why the last line of the test puts the
    // fixture's window back. The checks in between are EXPECT, which carry on after a failure; an
    // ASSERT would return early and skip that line.
    view->SetWindow(&wrapping);
    LookTopDown();
    PlainTool plain;
    target = &plain;
    const float whole = CurrentCamera().eye.Distance(CurrentCamera().at);
    // Towards the user: a step closer, not a jump to the closest zoom, and the cursor stays.
    EXPECT_TRUE(target->OnMouseWheel(-3));
    const float closer = CurrentCamera().eye.Distance(CurrentCamera().at);
    // The step is a ratio, not a length: from a distance of 1000 one notch leads to about 1000 /
    // 1.094 = 914, and the notch back multiplies by the same factor and returns to 1000.
    EXPECT_NEAR(whole / closer, 1.094f, 0.01f);
    EXPECT_EQ(wrapping.wraps, 0);
    EXPECT_TRUE(target->OnMouseWheel(3));
    // The tolerance scales with the distance, so the check is equally strict at any zoom.
    EXPECT_NEAR(CurrentCamera().eye.Distance(CurrentCamera().at), whole, whole * 1e-4f);
    // Away from the user zooms out, by the same factor.
    EXPECT_TRUE(target->OnMouseWheel(3));
    EXPECT_NEAR(CurrentCamera().eye.Distance(CurrentCamera().at) / whole, 1.094f, 0.01f);
    view->SetWindow(&viewWindow);
}

TEST_F(ToolTest, BothButtonsZoomAndLeaveNoCapture) {
    PlainTool plain;
    target = &plain;
    // Left held first: the right press during the move takes over as a zoom.
    window.leftDown = true;
    // No camera drag runs yet, so the left press is left to the tool and comes back unhandled.
    EXPECT_FALSE(Press(Left, 400, 300));
    window.rightDown = true;
    EXPECT_TRUE(Press(Right, 400, 300));
    const float distance = CurrentCamera().eye.Distance(CurrentCamera().at);
    EXPECT_TRUE(Move(400, 340));
    EXPECT_EQ(Tool::CameraDragKind::Zoom, target->GetCameraDrag());
    EXPECT_EQ(Tool::ZoomCursor, window.cursors.back());
    EXPECT_GT(CurrentCamera().eye.Distance(CurrentCamera().at), distance) << "dragging down moves away";
    window.rightDown = false;
    EXPECT_TRUE(Release(Right, 400, 340));
    window.leftDown = false;
    EXPECT_FALSE(Release(Left, 400, 340)) << "the zoom ended with the right button; the left release is the tool's";
    EXPECT_FALSE(window.captured);

    // Right held first: its pending press gives way and the capture it took is not left behind.
    EXPECT_TRUE(Press(Right, 400, 300));
    window.rightDown = true;
    window.leftDown = true;
    EXPECT_TRUE(Press(Left, 400, 300));
    EXPECT_TRUE(Move(400, 280));
    EXPECT_EQ(Tool::CameraDragKind::Zoom, target->GetCameraDrag());
    // The left button goes up first this time. In both orders it is the right button that ends the
    // zoom, so this release belongs to the running zoom and is handled, unlike the left release in
    // the first half.
    window.leftDown = false;
    EXPECT_TRUE(Release(Left, 400, 280)) << "the zoom runs until the right button goes up";
    window.rightDown = false;
    EXPECT_TRUE(Release(Right, 400, 280));
    EXPECT_FALSE(window.captured);
    EXPECT_TRUE(window.menus.empty());
}

TEST_F(ToolTest, ArrowKeysScrollTowardTheLaterKeyOfAnAxis) {
    PlainTool plain;
    target = &plain;
    const Vec3 start = CurrentCamera().at;
    EXPECT_TRUE(KeyDown(Platform::Key::Right));
    // Left is pressed after Right and still loses: the order of the presses does not decide which
    // key of an axis wins.
    EXPECT_TRUE(KeyDown(Platform::Key::Left));
    // Keys only set flags; the scrolling happens in the update.
    Update();
    const Vec3 scrolled = CurrentCamera().at;
    EXPECT_GT(scrolled.x, start.x) << "right wins over left";
    EXPECT_NEAR(start.z, scrolled.z, 1e-3f);
    EXPECT_TRUE(KeyUp(Platform::Key::Right));
    EXPECT_TRUE(KeyUp(Platform::Key::Left));
    // A key that is not an arrow is refused, so that others can use it.
    EXPECT_FALSE(KeyDown('A'));
    Update();
    EXPECT_FALSE(Moved(scrolled, CurrentCamera().at));
}

TEST_F(ToolTest, ChangingToolDuringADragReleasesTheCapture) {
    Choose(ClassIds::PanTool);
    EXPECT_TRUE(Press(Middle, 400, 300));
    // Fatal on purpose: without a capture to begin with, the last check would pass and prove
    // nothing.
    ASSERT_TRUE(window.captured);
    Choose(ClassIds::ZoomTool);
    EXPECT_FALSE(window.captured);
}

TEST_F(ToolTest, LeftClickDuringACameraDragIsSwallowed) {
    PlainTool plain;
    target = &plain;
    EXPECT_FALSE(Press(Left, 10, 10)) << "no drag: the tool's own business";
    EXPECT_FALSE(Release(Left, 10, 10));
    EXPECT_TRUE(Press(Middle, 400, 300));
    // Both halves of the click are reported as handled. If only the press were swallowed, the tool
    // would see a release without its press.
    EXPECT_TRUE(Press(Left, 10, 10));
    EXPECT_TRUE(Release(Left, 10, 10));
}

} // namespace
} // namespace fixture
