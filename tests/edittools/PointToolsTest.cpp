// The point tools over a real region: picking points and edges, SHIFT, the drags of move, rotate and
// scale with their undo steps, CTRL-click insertion and its hint, objects that cannot edit their points,
// scrolling, and leaving a tool in the middle of a drag.
#include "CreateToolFixture.h"
#include "SurfaceToolWindow.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/Object.h"
#include "edittools/InsertionHint.h"
#include "edittools/PointTools.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/Region.h"
#include "platform/window/Input.h"

#include <cmath>

namespace fixture {
namespace {

// Drives the point-editing tools with simulated mouse and keyboard input over objects placed in a
// scene, then reads back point positions, selection flags, undo counts and cursor state. The
// fixture gives most tests the same square region, already selected and in point mode; screen
// positions for presses come from projecting world points, so the camera must be set first. Undo
// tests take the step count just before the action they measure. The later tests swap the tool
// window for one with a readable pixel surface, to compare it with the image it started with.
class PointToolTest : public CreateToolTest {
protected:
    // A square region from (960, 960) to (1296, 1296), its corners on the 24-unit grid, selected and
    // in point-edit mode.
    Region* AddSquare() {
        auto* region = static_cast<Region*>(App::Get().CreateControl(ClassIds::Region));
        const std::vector<Vec3> corners = {{960, 0, 960}, {1296, 0, 960}, {1296, 0, 1296}, {960, 0, 1296}};
        region->Create(corners, std::vector<float>(corners.size(), 1.0f));
        scene->AddObject(region, true);
        region->SetSelected(true);
        scene->SetPointMode(true);
        return region;
    }
    static Vec3 PointOf(Object* object, int32_t index) {
        Vec3 p;
        object->GetPoint(p, index);
        return p;
    }
    static std::vector<bool> SelectedPoints(Object* object) {
        std::vector<bool> selected;
        for (int32_t i = 0; i < object->GetPointCount(); ++i) {
            selected.push_back(object->IsPointSelected(i));
        }
        return selected;
    }
    // The offset is in screen pixels while the start is a world point. The pointer passes through
    // a halfway position 3 pixels off the straight line, so a tool gets two moves with the button
    // down before the release. The release repeats the last position and adds no motion of its
    // own.
    void Drag(const Vec3& from, const CursorPoint& by) {
        const CursorPoint p = ScreenOf(from);
        Move(p.x, p.y);
        Press(Left, p.x, p.y);
        Move(p.x + by.x / 2, p.y + by.y / 2 + 3);
        Move(p.x + by.x, p.y + by.y);
        Release(Left, p.x + by.x, p.y + by.y);
    }
};

TEST_F(PointToolTest, AClickOnAnEdgeSelectsBothEndsAndShiftTogglesThem) {
    Region* region = AddSquare();
    Choose(ClassIds::SubMoveTool);
    // (1128, 960) is the middle of the edge from corner 0 to corner 1, 168 units from either, so
    // the click can only mean the edge.
    Click({1128, 0, 960});
    EXPECT_EQ((std::vector<bool>{true, true, false, false}), SelectedPoints(region));
    Click({1296, 0, 1296});
    EXPECT_EQ((std::vector<bool>{false, false, true, false}), SelectedPoints(region)) << "a point alone";
    window.shiftDown = true;
    Click({1128, 0, 960});
    EXPECT_EQ((std::vector<bool>{true, true, true, false}), SelectedPoints(region));
    // With SHIFT still down, both ends of the edge are already selected, so the same click takes
    // both out and leaves corner 2 as it was.
    Click({1128, 0, 960});
    EXPECT_EQ((std::vector<bool>{false, false, true, false}), SelectedPoints(region));
    Click({1296, 0, 1296});
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), SelectedPoints(region));
}

TEST_F(PointToolTest, EachDragIsOneStepAndAClickThatChangesNothingIsNone) {
    Region* region = AddSquare();
    Choose(ClassIds::SubMoveTool);
    Click({960, 0, 960});
    // Counted after the first click, because selecting the corner may record a step of its own
    // that must not enter the comparison.
    const int32_t steps = UndoCount();
    Click({960, 0, 960});
    EXPECT_EQ(steps, UndoCount()) << "the same selection again";
    Drag({960, 0, 960}, {40, 0});
    EXPECT_EQ(steps + 1, UndoCount());
    EXPECT_EQ(CommandName(1306), UndoName());
    const Vec3 moved = PointOf(region, 0);
    EXPECT_GT(moved.x, 980.0f);
    EXPECT_FALSE(region->IsEditing());
    // One undo has to bring the corner back to x = 960, which shows that the two moves inside the
    // drag were not recorded separately.
    App::Get().Undo();
    EXPECT_NEAR(960.0f, PointOf(region, 0).x, 1e-3f);
    App::Get().Redo();
    EXPECT_NEAR(moved.x, PointOf(region, 0).x, 1e-3f);
}

TEST_F(PointToolTest, ScalingStopsAtAHundredthOfTheDistance) {
    Region* region = AddSquare();
    scene->SelectAll(true);
    Choose(ClassIds::SubScaleTool);
    Drag({960, 0, 960}, {0, 120});
    const Vec3 centre(1128, 0, 1128);
    for (int32_t i = 0; i < 4; ++i) {
        const Vec3 p = PointOf(region, i);
        // Each corner starts 168 units from the centre on both axes, so the smallest scale of 0.01
        // leaves 1.68 units. The drag is long enough to reach that limit, and the points must not
        // collapse onto the centre.
        EXPECT_NEAR(168.0f * 0.01f, std::fabs(p.x - centre.x), 1e-2f) << "point " << i;
        EXPECT_NEAR(168.0f * 0.01f, std::fabs(p.z - centre.z), 1e-2f) << "point " << i;
    }
}

TEST_F(PointToolTest, RotatingWithGridSnapKeepsThePointsOnTheGrid) {
    Region* region = AddSquare();
    scene->SelectAll(true);
    App::Get().GetSettings()->gridSnap = true;
    // Angle snap is off so that the grid alone decides where the turned points come to rest.
    App::Get().GetSettings()->angleSnap = false;
    Choose(ClassIds::SubRotateTool);
    Drag({960, 0, 960}, {-37, 0});
    bool turned = false;
    for (int32_t i = 0; i < 4; ++i) {
        const Vec3 p = PointOf(region, i);
        // std::remainder measures to the nearest multiple of 24, on either side. A coordinate of
        // 983.9999 gives about -0.0001 and passes, where fmod would give almost 24.
        EXPECT_NEAR(0.0f, std::remainder(p.x, 24.0f), 1e-3f) << "point " << i;
        EXPECT_NEAR(0.0f, std::remainder(p.z, 24.0f), 1e-3f) << "point " << i;
        turned = turned || std::fabs(p.x - 960.0f) > 1.0f;
    }
    EXPECT_TRUE(turned);
}

TEST_F(PointToolTest, ControlShowsTheHintAndAControlClickInsertsOnePointAsOneStep) {
    Region* region = AddSquare();
    Choose(ClassIds::SubMoveTool);
    auto* tool = static_cast<SubSelectTool*>(scene->GetTool());
    window.ctrlDown = true;
    MoveTo({1128, 0, 1296});
    EXPECT_TRUE(tool->IsHintShown());
    EXPECT_EQ(SubSelectTool::InsertCursor, window.cursors.back());
    // Taken after the hint is up, so the one step counted below belongs to the click and not to
    // the hover.
    const int32_t steps = UndoCount();
    Click({1128, 0, 1296});
    window.ctrlDown = false;
    EXPECT_EQ(5, region->GetPointCount());
    EXPECT_EQ(steps + 1, UndoCount()) << "no separate selection step";
    EXPECT_EQ(CommandName(5010), UndoName());
    App::Get().Undo();
    EXPECT_EQ(4, region->GetPointCount());
}

TEST_F(PointToolTest, WithAHeightGridSelectedTheToolsOnlySelect) {
    auto* grid = static_cast<HeightGrid*>(App::Get().CreateControl(ClassIds::HeightGrid));
    grid->Create(Vec3(1128, 0, 1128), 336, 336, 0);
    scene->AddObject(grid, true);
    grid->SetSelected(true);
    scene->SetPointMode(true);
    // All three tools must refuse the edit in the same way: the command id falls back to 1311, the
    // drag leaves point 0 in place, and no drag is left running.
    for (int32_t toolClass : {ClassIds::SubMoveTool, ClassIds::SubRotateTool, ClassIds::SubScaleTool}) {
        auto* tool = static_cast<SubTransformTool*>(Choose(toolClass));
        EXPECT_FALSE(tool->IsEditable());
        EXPECT_EQ(1311, tool->GetCommandId()) << "the frame shows the Select command";
        ASSERT_GT(grid->GetPointCount(), 0);
        const Vec3 before = PointOf(grid, 0);
        Click(before);
        Drag(before, {60, 40});
        EXPECT_LT(before.Distance(PointOf(grid, 0)), 1e-3f);
        EXPECT_FALSE(tool->IsDragging());
    }
}

TEST_F(PointToolTest, OnlyAPointDragScrollsTheView) {
    AddSquare();
    Choose(ClassIds::SubMoveTool);
    Click({960, 0, 960});
    for (int32_t toolClass : {ClassIds::SubMoveTool, ClassIds::SubRotateTool, ClassIds::SubScaleTool}) {
        Choose(toolClass);
        const Vec3 at = CurrentCamera().at;
        KeyDown(Platform::Key::Right);
        Update();
        KeyUp(Platform::Key::Right);
        EXPECT_LT(at.Distance(CurrentCamera().at), 1e-3f) << "no arrow-key scrolling";
    }
    Choose(ClassIds::SubMoveTool);
    const CursorPoint p = ScreenOf({960, 0, 960});
    Move(p.x, p.y);
    Press(Left, p.x, p.y);
    // A short move with the button down comes first, so the pointer is already dragging the point
    // when it jumps to the edge of the view.
    Move(p.x + 10, p.y);
    Move(798, p.y);
    // The camera is read after the last mouse move, so the distance measured below comes from
    // Update alone.
    const Vec3 at = CurrentCamera().at;
    Update();
    EXPECT_GT(at.Distance(CurrentCamera().at), 1.0f) << "the drag near the edge scrolls";
    Release(Left, 798, p.y);
}

TEST_F(PointToolTest, LeavingAToolDuringADragCommitsTheDrag) {
    // The point tool of the drag and the tool chosen in the middle of it: R, S and T in point mode,
    // and an Add command.
    const std::pair<int32_t, int32_t> switches[] = {{ClassIds::SubMoveTool, ClassIds::SubRotateTool},
                                                    {ClassIds::SubRotateTool, ClassIds::SubScaleTool},
                                                    {ClassIds::SubScaleTool, ClassIds::SubMoveTool},
                                                    {ClassIds::SubMoveTool, ClassIds::AddRegionTool}};
    for (const auto& [dragging, next] : switches) {
        SCOPED_TRACE(testing::Message() << "from " << dragging << " to " << next);
        scene->New();
        App::Get().GetSettings()->gridSnap = false;
        LookTopDown();
        Region* region = AddSquare();
        scene->SelectAll(true);
        Choose(dragging);
        ASSERT_FALSE(scene->IsModified());
        // The step count and the unmodified flag are both taken before the press, so the single
        // step and the modified scene found later can only come from the interrupted drag.
        const int32_t steps = UndoCount();
        const Vec3 before = PointOf(region, 0);
        const CursorPoint p = ScreenOf(before);
        Move(p.x, p.y);
        Press(Left, p.x, p.y);
        Move(p.x + 10, p.y + 5);
        Move(p.x + 30, p.y + 40);
        ASSERT_TRUE(region->IsEditing());
        // No release is sent: changing the tool must itself end the edit, let go of the mouse
        // capture and record the step.
        Choose(next);
        EXPECT_FALSE(region->IsEditing());
        EXPECT_FALSE(window.captured);
        ASSERT_EQ(steps + 1, UndoCount());
        EXPECT_TRUE(scene->IsModified());
        const Vec3 moved = PointOf(region, 0);
        EXPECT_GT(before.Distance(moved), 1.0f);
        App::Get().Undo();
        EXPECT_LT(before.Distance(PointOf(region, 0)), 1e-3f);
    }
}

// The hint over a small surface: whatever it did, once it is gone the pixels are the image's again.
TEST(InsertionHint, PutsBackEveryPixelItCovered) {
    SurfaceToolWindow window;
    Tool::SetWindow(&window);
    const Platform::Bitmap original = window.surface;
    // The sequences cover a single spot, overlapping moves where the old hint must be put back
    // before the new one is drawn, and positions with negative coordinates, where part or all of
    // the hint falls outside the surface.
    const std::vector<std::vector<CursorPoint>> sequences = {
        {{20, 20}},   {{20, 20}, {23, 21}, {40, 30}}, {{2, 2}, {-3, 10}, {63, 47}, {66, 50}},
        {{-20, -20}}, {{31, 0}, {31, 1}, {32, 47}},
    };
    for (const auto& moves : sequences) {
        InsertionHint hint;
        for (const CursorPoint& at : moves) {
            hint.Show(at);
            if (at.x >= 0 && at.x < window.width && at.y >= 0 && at.y < window.height) {
                // The mask keeps the low 24 bits, so the top byte of the pixel does not take part
                // in the comparison.
                EXPECT_EQ(InsertionHint::FillColour, window.surface.GetPixel(at.x, at.y) & 0xFFFFFF);
            }
        }
        hint.Hide();
        for (int32_t y = 0; y < window.height; ++y) {
            for (int32_t x = 0; x < window.width; ++x) {
                ASSERT_EQ(original.GetPixel(x, y), window.surface.GetPixel(x, y)) << x << "," << y;
            }
        }
    }
    // The window is a local of this test, so the tools must not keep a pointer to it once the test
    // returns.
    Tool::SetWindow(nullptr);
}

class PointToolSurfaceTest : public PointToolTest {
protected:
    // The base constructor has already run, so this registration replaces the one for the plain
    // window.
    PointToolSurfaceTest() { Tool::SetWindow(&surfaceWindow); }
    // This body runs before the members are destroyed and before the base destructor, so the tools
    // have the base window again by the time surfaceWindow goes away.
    ~PointToolSurfaceTest() override { Tool::SetWindow(&window); }
    bool SurfaceIsOriginal() const {
        for (int32_t y = 0; y < surfaceWindow.height; ++y) {
            for (int32_t x = 0; x < surfaceWindow.width; ++x) {
                if (original.GetPixel(x, y) != surfaceWindow.surface.GetPixel(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
    SurfaceToolWindow surfaceWindow{800, 600};
    // Members are initialised in the order they are declared, so this has to stay below
    // surfaceWindow. It holds the image from before any tool draws.
    Platform::Bitmap original = surfaceWindow.surface;
};

TEST_F(PointToolSurfaceTest, TheHintMovesAndGoesWithoutLeavingPixelsBehind) {
    Region* region = AddSquare();
    Choose(ClassIds::SubMoveTool);
    // The tools now read their keys from surfaceWindow, so setting the flag on the base window
    // would have no effect here.
    surfaceWindow.ctrlDown = true;
    MoveTo({1128, 0, 1296});
    const CursorPoint hint = ScreenOf({1128, 0, 1296});
    EXPECT_EQ(InsertionHint::FillColour, surfaceWindow.surface.GetPixel(hint.x, hint.y) & 0xFFFFFF);
    // This spot lies on the edge x = 1296, between corners 1 and 2, so the hint travels from one
    // edge to another before it goes.
    MoveTo({1296, 0, 1100});
    MoveTo({1128, 0, 1128}); // inside, off the outline: the hint goes
    EXPECT_TRUE(SurfaceIsOriginal());
    MoveTo({1128, 0, 1296});
    Click({1128, 0, 1296}); // the insertion puts the hint's pixels back too
    EXPECT_EQ(5, region->GetPointCount());
    EXPECT_TRUE(SurfaceIsOriginal());
}

} // namespace
} // namespace fixture
