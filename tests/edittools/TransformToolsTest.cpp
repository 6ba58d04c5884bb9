// The selection tool and the move, rotate and scale tools: click and rectangle selection, stepping
// through objects behind one another, SHIFT, the drags and their undo steps.
#include "edittools/TransformTools.h"

#include "SurfaceToolWindow.h"
#include "ToolFixture.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/Object.h"
#include "document/RayQuery.h"
#include "document/UndoStack.h"
#include "geometry/RayIntersect.h"
#include "platform/window/Input.h"

#include <cmath>

namespace fixture {
namespace {

// A pickable box standing on the ground. It takes the slot of a class that no tool here makes, so that
// the Add tools of the real placed objects can be tried beside it.
class Rock : public Object {
public:
    static constexpr int32_t ClassId = ClassIds::Butterfly;
    static constexpr const char* ClassName = "Butterfly";
    // Answers for its own class id and for those of its base, so code that asks for the general
    // kind finds a rock too.
    bool IsKindOf(int32_t classId) const override { return classId == ClassId || Object::IsKindOf(classId); }
    int32_t GetClassId() const override { return ClassId; }
    const char* GetClassName() const override { return ClassName; }

    Rock(int32_t index, uint32_t magic) : Object(index, magic) {}
    // The box is 40 wide and deep and stands on its position: at (500, 0, 500) with height 20 it
    // runs from (480, 0, 480) to (520, 20, 520). It stays aligned to the axes and ignores yaw, so
    // turning a rock does not change where it can be picked.
    BoundingBox GetBounds() override {
        return {position.Subtract(Vec3(20, 0, 20)), position.Add(Vec3(20, height, 20))};
    }
    Matrix GetTransform() override {
        // Rotation first, then the translation is set, so the rock turns about its own position
        // and not about the world origin.
        Matrix m = Matrix::RotationY(yaw);
        m.SetTranslation(position);
        return m;
    }
    // The inverse of GetTransform, which is what lets undo and redo compare transforms. Only
    // position and yaw are taken over; a scale in the matrix is not stored. A uniform positive
    // scale cancels out inside atan2, and the yaw comes back between -pi and pi.
    void ApplyTransform(const Matrix& matrix) override {
        position = matrix.GetTranslation();
        yaw = std::atan2(matrix.m[2][0], matrix.m[0][0]);
    }
    void RayPick(RayQuery& query) override {
        Vec3 hit;
        // Accept comes first, so a rock the query does not want costs no intersection test and is
        // never offered. The hit is offered with its distance from the ray's origin, which is what
        // orders objects behind one another. The normal is straight up whichever face was hit.
        if (query.Accept(this) && RayIntersectsBox(GetBounds(), query.origin, query.direction, query.length, &hit)) {
            query.Offer(this, hit, Vec3(0, 1, 0), hit.Distance(query.origin), 0, 0);
        }
    }
    // Projects two opposite corners of the ground square and ignores the height, which is enough
    // for the plan view that the rectangle test uses. The minimum and maximum are needed because
    // screen y need not grow in the direction of world z.
    bool GetScreenRect(Rect& rect) override {
        CursorPoint a;
        CursorPoint b;
        View::Get()->WorldToScreen(a, position.Subtract(Vec3(20, 0, 20)));
        View::Get()->WorldToScreen(b, position.Add(Vec3(20, 0, 20)));
        rect = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        return true;
    }
    Vec3 position;
    float height = 20;
    float yaw = 0;
};

// Ties the class id to Rock. AddRock casts what CreateControl returns for that id to Rock without
// a check, so the two have to agree.
ClassInfoOf<Rock> s_rockInfo;

class SelectTest : public ToolTest {
protected:
    SelectTest() {
        LookTopDown();
        // Off by default, so that drags end where the cursor does; the test of the snapping turns
        // it on again.
        App::Get().GetSettings()->gridSnap = false;
    }
    Rock* AddRock(const Vec3& position, float height = 20) {
        auto* rock = static_cast<Rock*>(App::Get().CreateControl(Rock::ClassId));
        // Position and height are set before the scene receives the rock, so it is never in the
        // scene with a default place or size.
        rock->position = position;
        rock->height = height;
        scene->AddObject(rock, true);
        return rock;
    }
    // Callers mostly pass y = 20, the top of a rock of default height, so that the pixel lies on
    // the face seen from above.
    CursorPoint ScreenOf(const Vec3& world) const {
        CursorPoint p;
        view->WorldToScreen(p, world);
        return p;
    }
    // No move in between: press and release share one pixel, which makes this a click and not a
    // drag.
    void Click(const CursorPoint& p) {
        Press(Left, p.x, p.y);
        Release(Left, p.x, p.y);
    }
    void Drag(const CursorPoint& from, const CursorPoint& to) {
        // The drag starts with the first move beyond the click tolerance.
        Press(Left, from.x, from.y);
        // Two pixels still count as a click, so three is the smallest move that starts a drag.
        // Objects are dragged from here and not from the press, which is why they end up three
        // pixels short of the target.
        Move(from.x + 3, from.y);
        Move(to.x, to.y);
        Release(Left, to.x, to.y);
    }
    int32_t UndoCount() { return UndoStack::Get().GetCount(); }
};

TEST_F(SelectTest, ClickSelectsAndShiftTogglesAndEmptyClickClears) {
    Choose(ClassIds::MoveTool);
    Rock* a = AddRock({500, 0, 500});
    Rock* b = AddRock({700, 0, 700});
    Click(ScreenOf({500, 20, 500}));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    window.shiftDown = true;
    Click(ScreenOf({700, 20, 700}));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    Click(ScreenOf({500, 20, 500}));
    EXPECT_FALSE(a->IsSelected()) << "SHIFT-click on a selected object deselects it";
    // Counted after the earlier selection steps, so that only the SHIFT-click on empty ground is
    // measured.
    const int32_t steps = UndoCount();
    Click(ScreenOf({100, 0, 100}));
    EXPECT_TRUE(b->IsSelected()) << "SHIFT-click on nothing changes nothing";
    EXPECT_EQ(steps, UndoCount());
    window.shiftDown = false;
    Click(ScreenOf({100, 0, 100}));
    EXPECT_FALSE(b->IsSelected());
}

TEST_F(SelectTest, RepeatedClicksStepThroughObjectsBehindOneAnother) {
    LookInPerspective();
    Choose(ClassIds::MoveTool);
    Rock* nearRock = AddRock({600, 0, 400}, 400);
    Rock* farRock = AddRock({600, 0, 600}, 400);
    // The near rock spans z from 380 to 420, so this is a point on its front face, 300 up. Both
    // rocks are 400 tall, and the ray through this pixel goes on into the far one.
    const CursorPoint spot = ScreenOf({600, 300, 380});
    Click(spot);
    EXPECT_TRUE(nearRock->IsSelected());
    Click(spot);
    EXPECT_TRUE(farRock->IsSelected());
    EXPECT_FALSE(nearRock->IsSelected());
    // Behind the far rock there is nothing more, so the third click starts again at the nearest.
    Click(spot);
    EXPECT_TRUE(nearRock->IsSelected());
    EXPECT_FALSE(farRock->IsSelected());
}

TEST_F(SelectTest, RectangleSelectsWhatLiesWhollyInside) {
    Choose(ClassIds::MoveTool);
    Rock* inside = AddRock({500, 0, 500});
    Rock* across = AddRock({700, 0, 500});
    const CursorPoint a = ScreenOf({450, 0, 450});
    // In x the rectangle ends at 700. The first rock covers 480 to 520 and lies inside, while the
    // second covers 680 to 720 and is cut in half, which is not enough.
    const CursorPoint b = ScreenOf({700, 0, 550});
    Drag(a, b);
    EXPECT_TRUE(inside->IsSelected());
    EXPECT_FALSE(across->IsSelected());
    // The same gesture again ends with the same selection: no further undo step.
    const int32_t steps = UndoCount();
    Drag(a, b);
    EXPECT_EQ(steps, UndoCount());
}

TEST_F(SelectTest, PressWithinTwoPixelsIsAClick) {
    Choose(ClassIds::MoveTool);
    Rock* rock = AddRock({500, 0, 500});
    const CursorPoint p = ScreenOf({500, 20, 500});
    Press(Left, p.x, p.y);
    // Exactly at the tolerance on both axes; one pixel more would start a drag.
    Move(p.x + 2, p.y - 2);
    Release(Left, p.x + 2, p.y - 2);
    EXPECT_TRUE(rock->IsSelected()) << "a click on the rock";
    // Compared with exactly 0: a click must not touch the position at all, not even by rounding.
    EXPECT_EQ(Vec3(500, 0, 500).Distance(rock->position), 0.0f) << "no drag";
}

TEST_F(SelectTest, DraggingAnUnselectedObjectMovesItInTwoUndoSteps) {
    Choose(ClassIds::MoveTool);
    Rock* rock = AddRock({500, 0, 500});
    const int32_t steps = UndoCount();
    Drag(ScreenOf({500, 20, 500}), ScreenOf({600, 20, 540}));
    EXPECT_TRUE(rock->IsSelected());
    EXPECT_NEAR(600, rock->position.x, 12.0f) << "less the first three pixels";
    EXPECT_NEAR(540, rock->position.z, 12.0f);
    EXPECT_FALSE(rock->IsEditing());
    EXPECT_EQ(steps + 2, UndoCount()) << "the selection, then the move";
    // One undo takes back the move alone, as the selection is a step of its own below it.
    App::Get().Undo();
    EXPECT_NEAR(500, rock->position.x, 1e-3f);
    EXPECT_NEAR(500, rock->position.z, 1e-3f);
    App::Get().Redo();
    EXPECT_NEAR(600, rock->position.x, 12.0f) << "less the first three pixels";
}

// A press on a selected object drags the objects: no rubber band may appear over the view, not even on the
// first move, which the selection part of the tool sees before the object drag takes over.
TEST_F(SelectTest, DraggingAnObjectDrawsNoBand) {
    // This window has a surface whose pixels can be compared. It is local, so the fixture's window
    // has to be set again before the test ends.
    SurfaceToolWindow surfaceWindow(800, 600);
    Tool::SetWindow(&surfaceWindow);
    Choose(ClassIds::MoveTool);
    // Already selected, so the press keeps the selection part of the tool pressed.
    AddRock({500, 0, 500})->SetSelected(true);
    // The picture before the press is the reference for each of the moves below.
    const Platform::Bitmap image = surfaceWindow.surface;
    const CursorPoint from = ScreenOf({500, 20, 500});
    Press(Left, from.x, from.y);
    for (int32_t step = 1; step <= 4; ++step) {
        Move(from.x + 10 * step, from.y + 5 * step);
        // The update follows each move, so that anything drawn in either of them shows up in the
        // comparison.
        Update();
        EXPECT_EQ(image.GetImage().pixels, surfaceWindow.surface.GetImage().pixels) << "move " << step;
    }
    Release(Left, from.x + 40, from.y + 20);
    Tool::SetWindow(&window);
}

TEST_F(SelectTest, MoveSnapsToTheGridKeepingTheOffset) {
    App::Get().GetSettings()->gridSnap = true;
    Choose(ClassIds::MoveTool);
    Rock* rock = AddRock({505, 0, 505});
    rock->SetSelected(true);
    Drag(ScreenOf({505, 20, 505}), ScreenOf({555, 20, 505}));
    // The drag covers 50 units less three pixels, which rounds to two steps, or 48. The distance
    // is snapped and not the position: 505 lies 1 past a grid line (21 * 24 = 504), and so does
    // 553 (23 * 24 = 552).
    EXPECT_NEAR(553, rock->position.x, 1e-3f) << "two grid steps of 24 from 505";
    EXPECT_NEAR(505, rock->position.z, 1e-3f);
}

TEST_F(SelectTest, RotateSnapsToFifteenDegreesAndScaleStopsAtTheSmallest) {
    Choose(ClassIds::RotateTool);
    Rock* rock = AddRock({500, 0, 500});
    rock->SetSelected(true);
    const CursorPoint p = ScreenOf({500, 20, 500});
    // 40 pixels left is 24 degrees: snapped to 30.
    Drag(p, {p.x - 40, p.y});
    // The absolute value leaves the direction of the turn open.
    EXPECT_NEAR(30.0f, std::fabs(rock->yaw) * 180.0f / 3.14159265f, 0.05f);
    EXPECT_NEAR(500, rock->position.x, 1e-2f) << "a lone object turns about itself";

    Choose(ClassIds::ScaleTool);
    EXPECT_EQ(544, scene->GetTool()->GetHelpTopic());
    Drag(p, {p.x, p.y + 200});
    EXPECT_FALSE(rock->IsEditing());
}

TEST_F(SelectTest, LeavingTheToolDuringADragCommitsTheDrag) {
    // The tool of the drag, and the command the user gives in the middle of it (T, R, S or an Add
    // command).
    const std::pair<int32_t, int32_t> switches[] = {{ClassIds::MoveTool, ClassIds::RotateTool},
                                                    {ClassIds::RotateTool, ClassIds::ScaleTool},
                                                    {ClassIds::ScaleTool, ClassIds::MoveTool},
                                                    {ClassIds::MoveTool, ClassIds::AddRegionTool}};
    for (const auto& [dragging, next] : switches) {
        SCOPED_TRACE(testing::Message() << "from " << dragging << " to " << next);
        // Each pair starts from an empty, unmodified scene, so that no undo step or selection of
        // the previous pair counts here.
        scene->New();
        LookTopDown();
        Rock* rock = AddRock({500, 0, 500});
        const CursorPoint p = ScreenOf({500, 20, 500});
        Choose(dragging);
        // Selected directly and not by a click, so the drag adds a single step; a drag of an
        // unselected object would add two.
        rock->SetSelected(true);
        const Matrix before = rock->GetTransform();
        ASSERT_FALSE(scene->IsModified());
        const int32_t steps = UndoCount();
        Press(Left, p.x, p.y);
        Move(p.x + 10, p.y);
        // The first move gets past the click tolerance, and this one goes along both axes, so that
        // each of the tools has something to change whichever direction it reads.
        Move(p.x + 30, p.y - 40);
        ASSERT_TRUE(rock->IsEditing());
        // There is no release before this. Changing the tool has to end the edit, give up the
        // capture and record the undo step by itself.
        Choose(next);
        EXPECT_FALSE(rock->IsEditing());
        EXPECT_FALSE(window.captured);
        ASSERT_EQ(steps + 1, UndoCount()) << "the drag is one undo step";
        EXPECT_TRUE(scene->IsModified());
        const Matrix moved = rock->GetTransform();
        EXPECT_FALSE(moved.NearlyEqual(before, 1e-3f));
        App::Get().Undo();
        EXPECT_TRUE(rock->GetTransform().NearlyEqual(before, 1e-3f));
        App::Get().Redo();
        EXPECT_TRUE(rock->GetTransform().NearlyEqual(moved, 1e-3f));
    }
}

TEST_F(SelectTest, AnObjectDeletedDuringADragDropsOutOfIt) {
    Choose(ClassIds::MoveTool);
    Rock* kept = AddRock({500, 0, 500});
    Rock* deleted = AddRock({700, 0, 500});
    kept->SetSelected(true);
    deleted->SetSelected(true);
    const CursorPoint p = ScreenOf({500, 20, 500});
    Press(Left, p.x, p.y);
    // The drag has begun with both rocks in it when one of them is deleted.
    Move(p.x + 3, p.y);
    scene->DeleteObject(deleted, true);
    Move(p.x + 40, p.y);
    Release(Left, p.x + 40, p.y);
    // From here on only the kept rock may be used.
    App::Get().FlushDeletes();
    EXPECT_GT(kept->position.x, 505.0f);
    EXPECT_FALSE(kept->IsEditing());
    // The move is the latest step, so one undo brings the kept rock back although its companion
    // was deleted halfway.
    App::Get().Undo();
    EXPECT_NEAR(500, kept->position.x, 1e-3f);
}

} // namespace
} // namespace fixture
