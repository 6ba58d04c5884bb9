// The pan, zoom and orbit tools: their left-button drags, their commands and cursors, the wheel and the
// arrow keys while they are current, and the orbit tool in the plan view.
#include "edittools/ViewTools.h"

#include "ToolFixture.h"

#include "core/ClassRegistry.h"
#include "document/ClassIds.h"
#include "platform/window/Input.h"

namespace fixture {
namespace {

bool Moved(const Vec3& a, const Vec3& b) { return a.Distance(b) > 0.5f; }

// One row for each view tool, so that the three share a single test body. The command and the
// cursor are what the tool has to report and show once it is current.
struct ViewToolCase {
    int32_t classId;
    int32_t command;
    int32_t cursor;
    bool movesTarget; // the pan moves the look-at point, zoom and orbit keep it
};

class ViewToolDrag : public ToolTest, public testing::WithParamInterface<ViewToolCase> {};

TEST_P(ViewToolDrag, LeftDragMovesTheCameraFromThePress) {
    const ViewToolCase c = GetParam();
    EXPECT_FALSE(ClassRegistry::Get().IsPlaceholder(c.classId)) << "the main window offers registered tools";
    Tool* tool = scene->SetToolOf(c.classId);
    ASSERT_NE(nullptr, tool);
    EXPECT_EQ(c.command, tool->GetCommandId());
    EXPECT_EQ(c.cursor, window.cursors.back()) << "shown on activation";

    const Camera before = CurrentCamera();
    // Here the left button belongs to the tool itself, unlike with the plain tool of the base
    // tests, which leaves it unhandled.
    EXPECT_TRUE(Press(Left, 400, 300));
    EXPECT_TRUE(window.captured);
    EXPECT_FALSE(scene->OnMouseWheel(2)) << "no wheel during the drag";
    EXPECT_TRUE(Move(460, 340));
    const Camera after = CurrentCamera();
    EXPECT_TRUE(Moved(before.eye, after.eye));
    // Compared as equal and not just as true: for zoom and orbit the look-at point is required to
    // stay.
    EXPECT_EQ(c.movesTarget, Moved(before.at, after.at));
    EXPECT_TRUE(Release(Left, 460, 340));
    EXPECT_FALSE(window.captured);
    EXPECT_FALSE(Move(500, 300)) << "no drag after the release";
    // With the drag over, a second release is nobody's and comes back unhandled.
    EXPECT_FALSE(Release(Left, 500, 300));
    EXPECT_FALSE(Moved(after.eye, CurrentCamera().eye));

    // The wheel zooms again once no drag runs; the arrow keys only set their flags.
    EXPECT_TRUE(scene->OnMouseWheel(2));
    const Camera wheeled = CurrentCamera();
    EXPECT_TRUE(scene->OnKeyDown(Platform::Key::Right));
    scene->Update();
    // The key was accepted, yet the update does not scroll while a view tool is current. With a
    // plain tool the same key and update move the look-at point.
    EXPECT_FALSE(Moved(wheeled.at, CurrentCamera().at));
}

INSTANTIATE_TEST_SUITE_P(ViewTools, ViewToolDrag,
                         testing::Values(ViewToolCase{ClassIds::PanTool, 1303, Tool::PanCursor, true},
                                         ViewToolCase{ClassIds::ZoomTool, 1304, Tool::ZoomCursor, false},
                                         ViewToolCase{ClassIds::OrbitTool, 1305, Tool::OrbitCursor, false}));

TEST_F(ToolTest, OrbitToolDoesNothingTopDown) {
    LookTopDown();
    Choose(ClassIds::OrbitTool);
    const Camera before = CurrentCamera();
    // The press is handled but starts nothing: no capture is taken, so the move and the release
    // that follow are not the tool's.
    EXPECT_TRUE(Press(Left, 400, 300));
    EXPECT_FALSE(window.captured);
    EXPECT_FALSE(Move(480, 360));
    EXPECT_FALSE(Release(Left, 480, 360));
    EXPECT_FALSE(Moved(before.eye, CurrentCamera().eye));
}

TEST_F(ToolTest, ViewToolKeepsTheMiddleAndRightDrags) {
    Choose(ClassIds::ZoomTool);
    const Camera before = CurrentCamera();
    EXPECT_TRUE(Press(Middle, 400, 300));
    EXPECT_TRUE(Move(400, 360));
    EXPECT_TRUE(Moved(before.at, CurrentCamera().at)) << "the middle button pans, it does not zoom";
    // The distance is unchanged, which a zoom could not leave so.
    EXPECT_NEAR(before.eye.Distance(before.at), CurrentCamera().eye.Distance(CurrentCamera().at), 0.5f);
    EXPECT_TRUE(Release(Middle, 400, 360));
    EXPECT_EQ(Tool::ZoomCursor, window.cursors.back()) << "the tool's own cursor comes back";
}

TEST_F(ToolTest, RightPressDuringALeftPanIsRefused) {
    Choose(ClassIds::PanTool);
    EXPECT_TRUE(Press(Left, 400, 300));
    EXPECT_FALSE(Press(Right, 400, 300));
    // The left pan is the tool's own drag, not a camera drag of the base, so the kind stays None.
    // The refused right press must not set it either.
    EXPECT_EQ(Tool::CameraDragKind::None, scene->GetTool()->GetCameraDrag());
    const Vec3 at = CurrentCamera().at;
    EXPECT_TRUE(Move(400, 360));
    EXPECT_TRUE(Moved(at, CurrentCamera().at)) << "the pan goes on";
    // If this release gave up the capture, the left pan would lose the mouse while its button is
    // still down.
    EXPECT_FALSE(Release(Right, 400, 360)) << "the capture is the pan's";
    EXPECT_TRUE(window.captured);
    EXPECT_TRUE(Release(Left, 400, 360));
    EXPECT_FALSE(window.captured);
}

} // namespace
} // namespace fixture
