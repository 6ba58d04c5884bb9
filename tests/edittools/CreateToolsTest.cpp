// The Add tools: every tool adds its object from the user's gesture as one undo step, the chords of
// both buttons, the selection they take away and give back, the ghost of the click-placed tools, the
// rules of outline and path clicks and the sizes of the two-point terrain tools.
#include "CreateToolFixture.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "document/Blob.h"
#include "document/ClassIds.h"
#include "document/Object.h"
#include "document/Props.h"
#include "edittools/PlaceTools.h"
#include "edittools/ShapeTools.h"
#include "edittools/TerrainTools.h"
#include "objects/buildings/Building.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/HeightMap.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Tree.h"
#include "objects/landscape/TreeEditor.h"
#include "platform/window/Input.h"
#include "support/ScratchFolder.h"

#include <cstring>
#include <string>

namespace fixture {
namespace {

// How the user makes an object with each kind of tool.
enum class Gesture { Place, Outline, Path, TwoPoints, OnWall };

// What one tool must show and make. The command is checked twice: as the tool's own command id,
// and through its text as the name of the undo step. The cursor is the one the window was last
// given.
struct AddRow {
    int32_t toolClass;
    int32_t objectClass;
    int32_t command;
    int32_t cursor;
    Gesture gesture;
};

// A new Add tool needs a row here to be covered by the test that runs through the table. Its
// gesture must give enough points to finish the object, or the test finds nothing added.
const AddRow s_rows[] = {
    {ClassIds::AddAccessoryTool, ClassIds::Accessory, 1208, 13, Gesture::Place},
    {ClassIds::AddTreeTool, ClassIds::Tree, 1201, 13, Gesture::Place},
    {ClassIds::AddPlantTool, ClassIds::Plant, 1226, 13, Gesture::Place},
    {ClassIds::AddRockTool, ClassIds::Rock, 1212, 13, Gesture::Place},
    {ClassIds::AddLightTool, ClassIds::Light, 1216, 13, Gesture::Place},
    {ClassIds::AddPictureTool, ClassIds::Picture, 1223, 13, Gesture::Place},
    {ClassIds::AddTextTool, ClassIds::Text, 1228, 13, Gesture::Place},
    {ClassIds::AddTreeEditorTool, ClassIds::TreeEditor, 3109, 13, Gesture::Place},
    {ClassIds::AddDimensionTool, ClassIds::Dimension, 1227, 32, Gesture::Outline},
    {ClassIds::AddLotBoundaryTool, ClassIds::LotBoundary, 1225, 24, Gesture::Outline},
    {ClassIds::AddRealtimeCameraTool, ClassIds::RealtimeCamera, 3103, 31, Gesture::Outline},
    {ClassIds::AddRegionTool, ClassIds::Region, 1200, 25, Gesture::Outline},
    {ClassIds::AddRockBorderTool, ClassIds::RockBorder, 1224, 28, Gesture::Outline},
    {ClassIds::AddPathTool, ClassIds::Path, 1202, 26, Gesture::Path},
    {ClassIds::AddRetWallTool, ClassIds::RetWall, 1206, 20, Gesture::Outline},
    {ClassIds::AddEdgingTool, ClassIds::Edging, 1205, 27, Gesture::Outline},
    {ClassIds::AddFenceTool, ClassIds::Fence, 1211, 17, Gesture::Outline},
    {ClassIds::AddDeckTool, ClassIds::Deck, 1217, 18, Gesture::Outline},
    {ClassIds::AddHeightGridTool, ClassIds::HeightGrid, 1220, 22, Gesture::TwoPoints},
    {ClassIds::AddHeightMapTool, ClassIds::HeightMap, 1221, 23, Gesture::TwoPoints},
    {ClassIds::AddSlopeTool, ClassIds::Slope, 1219, 21, Gesture::TwoPoints},
    {ClassIds::AddFountainTool, ClassIds::Fountain, 1214, 13, Gesture::Place},
    {ClassIds::AddWaterfallTool, ClassIds::Waterfall, 1213, 13, Gesture::Place},
    {ClassIds::AddJumpingJetTool, ClassIds::JumpingJet, 1215, 13, Gesture::Place},
    {ClassIds::AddPondTool, ClassIds::Pond, 1204, 29, Gesture::Outline},
    {ClassIds::AddStreamTool, ClassIds::Stream, 1203, 30, Gesture::Path},
    {ClassIds::AddBuildingTool, ClassIds::Building, 1207, 14, Gesture::Outline},
    {ClassIds::AddDoorTool, ClassIds::Door, 1210, 13, Gesture::OnWall},
    {ClassIds::AddWindowTool, ClassIds::Window, 1209, 13, Gesture::OnWall},
    {ClassIds::AddBuildingLightTool, ClassIds::BuildingLight, 1222, 13, Gesture::OnWall},
};

class AddToolTest : public CreateToolTest {
protected:
    // A house of 200 by 200 with its corner at the point, in the scene outside any undo step.
    void AddHouse(const Vec3& corner) {
        auto* house = static_cast<Building*>(App::Get().CreateControl(ClassIds::Building));
        // The corners run around the square, z first. With the corner at (900, 0, 900) the house
        // reaches to 1100 both ways, so the point (1000, 0, 1000) that Perform clicks is in its
        // middle.
        house->Create({corner, corner + Vec3(0, 0, 200), corner + Vec3(200, 0, 200), corner + Vec3(200, 0, 0)}, 120, 0,
                      45, "", "", Building::DefaultTrimColor);
        scene->AddObject(house, true);
    }

    // A perspective camera looking level across the lot: the top of the view shows only sky.
    void LookAcross() { view->SetCamera(View::PerspectiveMode, Vec3(1344, 100, -3000), Vec3(1344, 100, 0)); }

    // Makes one object with the clicks its kind of tool needs, on the corners of a 300-unit
    // square. A right click adds its own point before it finishes, so an outline gets four points
    // from three left clicks and a path three from two. The corners are far enough apart that no
    // click falls under the rules for clicks close to an earlier point.
    void Perform(Gesture gesture) {
        const Vec3 a(1000, 0, 1000);
        const Vec3 b(1300, 0, 1000);
        const Vec3 c(1300, 0, 1300);
        const Vec3 d(1000, 0, 1300);
        switch (gesture) {
        case Gesture::Place:
            Click(a);
            break;
        case Gesture::Outline:
            Click(a);
            Click(b);
            Click(c);
            RightClick(d);
            break;
        case Gesture::Path:
            Click(a);
            Click(b);
            RightClick(c);
            break;
        case Gesture::TwoPoints:
            Click(a);
            Click(c);
            break;
        case Gesture::OnWall:
            // On the roof of a house standing around the first point.
            Click(a);
            break;
        }
    }
};

// Runs each row of the table through the whole life of a tool: chosen, panel asked for, gesture,
// commit, hand-over and undo. Each round starts from a new scene, so exactly one object of the
// class can be expected.
TEST_F(AddToolTest, EveryToolAddsItsObjectAsOneStepAndHandsOverToMove) {
    for (const AddRow& row : s_rows) {
        SCOPED_TRACE(testing::Message() << "tool " << row.toolClass);
        scene->New();
        LookTopDown();
        // Emptied before the tool is chosen, so the single request expected below can only come
        // from this choice.
        PanelRequests().clear();
        if (row.gesture == Gesture::OnWall) {
            AddHouse({900, 0, 900});
        }
        Tool* tool = Choose(row.toolClass);
        ASSERT_NE(nullptr, tool);
        EXPECT_EQ(row.command, tool->GetCommandId());
        tool->SetCursor();
        EXPECT_EQ(row.cursor, window.cursors.back());
        ASSERT_EQ(1u, PanelRequests().size()) << "the tool shows its panel";
        EXPECT_EQ(row.objectClass, PanelRequests()[0].classId);
        // Compares addresses, not values: the panel must edit the very table the tool makes its
        // objects from, or the user's changes would not reach them.
        EXPECT_EQ(&static_cast<CreateTool*>(tool)->GetDefaults(), PanelRequests()[0].rows);
        // Counted after the house is in place and the tool chosen, so the difference of one
        // belongs to the gesture alone.
        const int32_t steps = UndoCount();
        Perform(row.gesture);
        const std::vector<Object*> added = ObjectsOf(row.objectClass);
        ASSERT_EQ(1u, added.size());
        EXPECT_TRUE(added[0]->IsSelected());
        EXPECT_EQ(steps + 1, UndoCount());
        EXPECT_EQ(CommandName(row.command), UndoName());
        EXPECT_FALSE(window.captured);
        EXPECT_EQ(row.toolClass, scene->GetTool()->GetClassId()) << "the tool stays until the next frame";
        NextFrame();
        EXPECT_EQ(ClassIds::MoveTool, scene->GetTool()->GetClassId());
        // The undo comes after the hand-over, so it is checked with the move tool current. For a
        // wall object the house stays, as only objects of the row's class are counted.
        App::Get().Undo();
        EXPECT_TRUE(ObjectsOf(row.objectClass).empty());
    }
}

// CTRL counts at the moment of each commit, not when the tool was chosen. The first two clicks
// share one frame, and the tool being current after it shows that neither of them asked for a
// hand-over.
TEST_F(AddToolTest, ControlHeldAtTheCommitKeepsTheTool) {
    Choose(ClassIds::AddTreeTool);
    window.ctrlDown = true;
    Click({1000, 0, 1000});
    Click({1200, 0, 1000});
    NextFrame();
    EXPECT_EQ(ClassIds::AddTreeTool, scene->GetTool()->GetClassId());
    EXPECT_EQ(2u, ObjectsOf(ClassIds::Tree).size());
    // Released before the click: the tool hands over after the commit.
    window.ctrlDown = false;
    Click({1400, 0, 1000});
    NextFrame();
    EXPECT_EQ(ClassIds::MoveTool, scene->GetTool()->GetClassId());
    EXPECT_EQ(3u, ObjectsOf(ClassIds::Tree).size());
}

// An armed tool holds the selection it took away until it is left. Here it is left without a
// commit, so the tree must come back selected exactly as it was.
TEST_F(AddToolTest, LeavingAnArmedToolGivesTheSelectionBack) {
    Choose(ClassIds::AddTreeTool);
    Click({1000, 0, 1000});
    NextFrame();
    Object* tree = ObjectsOf(ClassIds::Tree).at(0);
    ASSERT_TRUE(tree->IsSelected());
    Choose(ClassIds::AddRegionTool);
    EXPECT_FALSE(tree->IsSelected()) << "the armed tool takes the selection away";
    // One point is already set, so Escape has to drop an unfinished outline as well as leave the
    // tool. The change to the move tool is immediate: no frame runs before the check.
    Click({1000, 0, 1200});
    EXPECT_TRUE(KeyDown(Platform::Key::Escape));
    EXPECT_EQ(ClassIds::MoveTool, scene->GetTool()->GetClassId());
    EXPECT_TRUE(tree->IsSelected());
    EXPECT_TRUE(ObjectsOf(ClassIds::Region).empty());
}

// The second choice of the tree tool takes the selection off the first tree before the click. The
// undo step must therefore hold the selection from before the tool was armed, not the empty one at
// the time of the commit.
TEST_F(AddToolTest, UndoOfAControlAddRestoresTheSelectionOfBefore) {
    Choose(ClassIds::AddTreeTool);
    Click({1000, 0, 1000});
    NextFrame();
    Object* first = ObjectsOf(ClassIds::Tree).at(0);
    Choose(ClassIds::AddTreeTool);
    window.ctrlDown = true;
    Click({1300, 0, 1000});
    window.ctrlDown = false;
    ASSERT_EQ(2u, ObjectsOf(ClassIds::Tree).size());
    // The tool is still armed here because CTRL was down at the click, so this undo also has to
    // leave it for the move tool.
    App::Get().Undo();
    EXPECT_EQ(1u, ObjectsOf(ClassIds::Tree).size());
    EXPECT_TRUE(first->IsSelected());
    EXPECT_EQ(ClassIds::MoveTool, scene->GetTool()->GetClassId());
}

// The selection an armed tool gives back is kept by handle: an object that an undo took out of the scene
// (and that the dropped redo entry frees later) does not come back selected.
TEST_F(AddToolTest, TheSelectionGivenBackSkipsObjectsNoLongerInTheScene) {
    Choose(ClassIds::AddTreeTool);
    window.ctrlDown = true;
    Click({1000, 0, 1000});
    window.ctrlDown = false;
    Object* added = ObjectsOf(ClassIds::Tree).at(0);
    // The pointer may be used only while the redo entry keeps the object alive. The handle can
    // still be asked about after the object is freed, and then resolves to null.
    const Handle handle = added->GetHandle();
    // Ctrl+Z while the tool is still armed, with the new object as its saved selection.
    App::Get().Undo();
    EXPECT_FALSE(scene->HasObject(added));
    // Reading the object is still allowed here: it is out of the scene, but the redo entry holds
    // it.
    EXPECT_FALSE(added->IsSelected());
    Choose(ClassIds::AddRegionTool);
    // Arming and leaving another tool makes one more round of taking and giving back a selection
    // while the undone tree is out of the scene.
    KeyDown(Platform::Key::Escape);
    // A new step drops the redo entry, which frees the object.
    Choose(ClassIds::AddTreeTool);
    Click({1500, 0, 1500});
    NextFrame();
    // Deleted objects wait in a queue, so the handle is sure to be dead only after the flush.
    App::Get().FlushDeletes();
    EXPECT_EQ(nullptr, App::Get().ResolveHandle(handle));
    std::vector<Object*> selected;
    scene->GetSelection(selected, true);
    // Exactly one object is selected, the tree just added. A second entry would mean that the
    // undone tree had come back with the selection.
    ASSERT_EQ(1u, selected.size());
    EXPECT_TRUE(scene->HasObject(selected[0]));
}

// The chord of right and then left belongs to the camera, even over a tool that takes both
// buttons. The first half drags with it and expects a zoom; the second half presses and releases
// without a move, where the tool could mistake it for a click.
TEST_F(AddToolTest, RightThenLeftZoomsAndAddsNothing) {
    LookInPerspective();
    Choose(ClassIds::AddRegionTool);
    const CursorPoint p = ScreenOf({1000, 0, 1000});
    // Kept by value before the drag, to measure how far the zoom moves the eye.
    const Vec3 eye = CurrentCamera().eye;
    Press(Right, p.x, p.y);
    // The test keeps the window's button state in step with the events itself: down after each
    // press, up before each release.
    window.rightDown = true;
    Press(Left, p.x, p.y);
    window.leftDown = true;
    EXPECT_FALSE(scene->OnMouseWheel(1)) << "a pending right press refuses the wheel";
    // Two moves of 20 pixels each, both with the two buttons down, so the drag has room to become
    // a zoom.
    Move(p.x, p.y + 20);
    Move(p.x, p.y + 40);
    EXPECT_EQ(Tool::CameraDragKind::Zoom, scene->GetTool()->GetCameraDrag());
    EXPECT_GT(eye.Distance(CurrentCamera().eye), 1.0f);
    EXPECT_FALSE(scene->OnMouseWheel(1)) << "no wheel during a zoom";
    window.leftDown = false;
    Release(Left, p.x, p.y + 40);
    window.rightDown = false;
    Release(Right, p.x, p.y + 40);
    EXPECT_FALSE(window.captured);
    auto* tool = static_cast<AddShapeTool*>(scene->GetTool());
    EXPECT_TRUE(tool->GetPoints().empty());
    // Without a move the chord still adds nothing, and its right release finishes nothing.
    Click({1000, 0, 1000});
    Click({1300, 0, 1000});
    Click({1300, 0, 1300});
    const CursorPoint q = ScreenOf({1000, 0, 1300});
    Press(Right, q.x, q.y);
    Press(Left, q.x, q.y);
    Release(Left, q.x, q.y);
    Release(Right, q.x, q.y);
    // Still three points: the left press of the chord has not added a fourth, and the right
    // release has neither added one nor closed the outline.
    EXPECT_EQ(3u, tool->GetPoints().size());
    EXPECT_TRUE(ObjectsOf(ClassIds::Region).empty());
    EXPECT_FALSE(window.captured);
    Update();
    EXPECT_EQ(ClassIds::AddRegionTool, scene->GetTool()->GetClassId());
}

TEST_F(AddToolTest, TheGhostLeavesTheGroundAndComesBackWithTheCurrentDefaults) {
    Props& table = Tree::GetDefaultProps();
    // Find gives the place of the row with this id, and a negative number would not be a place in
    // the table, so it is checked before the table is read.
    const int32_t row = table.Find(6);
    ASSERT_GE(row, 0);
    // The defaults are one table for the class, shared with the tests that follow, so the old text
    // is kept and written back at the end.
    const std::string saved = table[row].value;
    auto* tool = static_cast<PlaceTool*>(Choose(ClassIds::AddTreeTool));
    MoveTo({1000, 0, 1000});
    // The cast checks two things at once: it gives null both when there is no ghost and when the
    // ghost is of another class.
    auto* ghost = dynamic_cast<Tree*>(tool->GetGhost());
    ASSERT_NE(nullptr, ghost);
    EXPECT_FALSE(scene->HasObject(ghost)) << "the ghost is drawn by the tool, not in the scene";
    EXPECT_NEAR(1000, ghost->GetPos().x, 1.0f);
    // Toward the sky no ground is under the mouse: the ghost goes, and a click commits nothing.
    LookAcross();
    // Row 0 is the top of the view, where this level camera sees only sky.
    Move(400, 0);
    EXPECT_EQ(nullptr, tool->GetGhost());
    Press(Left, 400, 0);
    Release(Left, 400, 0);
    EXPECT_TRUE(ObjectsOf(ClassIds::Tree).empty());
    // Changed while there is no ghost, so the value can reach the next one only by being read when
    // that ghost is made.
    table[row].value = "30";
    LookTopDown();
    MoveTo({1100, 0, 1000});
    // The ghost has to be fetched again: the earlier pointer belongs to the one that went away
    // over the sky.
    ghost = dynamic_cast<Tree*>(tool->GetGhost());
    ASSERT_NE(nullptr, ghost);
    EXPECT_FLOAT_EQ(30.0f, ghost->GetElevation()) << "a new ghost takes the defaults of now";
    table[row].value = saved;
}

// Follows one value through the designed tree: from the table into a new ghost, then into the same
// ghost after a change, and last into the object that the click adds.
TEST_F(AddToolTest, TheDesignedTreesGhostTakesThePanelsValues) {
    auto* tool = static_cast<PlaceTool*>(Choose(ClassIds::AddTreeEditorTool));
    Props& table = tool->GetDefaults();
    const int32_t row = table.Find(10); // "# sides"
    ASSERT_GE(row, 0);
    const std::string saved = table[row].value;
    table[row].value = "4";
    MoveTo({1000, 0, 1000});
    auto* ghost = dynamic_cast<TreeEditor*>(tool->GetGhost());
    ASSERT_NE(nullptr, ghost);
    EXPECT_EQ(4, ghost->GetDesign().trunkNumSides);
    // With no rebuild waiting, the triangle count read next belongs to the mesh with four sides.
    EXPECT_FALSE(ghost->IsRebuildPending());
    const int32_t fourSides = ghost->GetTriangleCount();
    // A value changed while the ghost follows the mouse reaches it at the next move.
    table[row].value = "5";
    MoveTo({1100, 0, 1000});
    // It is still the same ghost, so the new value has updated it in place and was not brought in
    // by a fresh one.
    ASSERT_EQ(ghost, tool->GetGhost());
    EXPECT_EQ(5, ghost->GetDesign().trunkNumSides);
    // The design alone could change while the old mesh stayed. A different number of triangles
    // shows that the mesh was built again.
    EXPECT_NE(fourSides, ghost->GetTriangleCount());
    EXPECT_NEAR(1100, ghost->GetPos().x, 1.0f);
    Click({1100, 0, 1000});
    const std::vector<Object*> added = ObjectsOf(ClassIds::TreeEditor);
    ASSERT_EQ(1u, added.size());
    EXPECT_EQ(5, static_cast<TreeEditor*>(added[0])->GetDesign().trunkNumSides);
    table[row].value = saved;
}

// Walks one outline through the rules for close clicks, Backspace and Enter. The counts go 1, 2, 2
// for the clicks, back to 1 with Backspace, and then to 3, which is enough for Enter to make the
// region.
TEST_F(AddToolTest, OutlineClicksFollowTheSpotRules) {
    auto* tool = static_cast<AddShapeTool*>(Choose(ClassIds::AddRegionTool));
    Click({1000, 0, 1000});
    Click({1000, 0, 1000});
    EXPECT_EQ(2u, tool->GetPoints().size()) << "with one point a second click on it adds another";
    Click({1001, 0, 1001});
    EXPECT_EQ(2u, tool->GetPoints().size()) << "within 8 pixels of the last point";
    KeyDown(Platform::Key::Backspace);
    EXPECT_EQ(1u, tool->GetPoints().size());
    Click({1300, 0, 1000});
    Click({1300, 0, 1300});
    // The 1000 stands on both sides, so this checks only the height of the first point: it must be
    // 0.1 to within 0.5, that is between -0.4 and 0.6.
    EXPECT_NEAR(1000.1f, tool->GetPoints()[0].y + 1000.0f, 0.5f);
    EXPECT_TRUE(KeyDown(Platform::Key::Enter)); // 3 points: the region is made
    EXPECT_EQ(1u, ObjectsOf(ClassIds::Region).size());
    KeyDown(Platform::Key::Backspace); // nothing left to take back
}

// The same spot is clicked twice with different results. With two points the click is an ordinary
// third point, which Backspace removes again; once three real points stand, a click near the first
// one closes the outline and makes the region.
TEST_F(AddToolTest, AClickOnTheFirstPointClosesTheOutline) {
    auto* tool = static_cast<AddShapeTool*>(Choose(ClassIds::AddRegionTool));
    Click({1000, 0, 1000});
    Click({1300, 0, 1000});
    Click({1000, 0, 1000});
    EXPECT_EQ(3u, tool->GetPoints().size()) << "the first point closes only an outline of three";
    KeyDown(Platform::Key::Backspace);
    Click({1300, 0, 1300});
    // About 2.8 units from the first point: the closing click has to be near it, not exactly on
    // it.
    Click({1002, 0, 1002});
    auto regions = ObjectsOf(ClassIds::Region);
    ASSERT_EQ(1u, regions.size());
    EXPECT_EQ(3, regions[0]->GetPointCount()) << "the closing click adds no point";
}

// Enter works only when the object has its least number of points: two for those that can be a
// single line, three for the deck and the region, which enclose an area.
TEST_F(AddToolTest, EnterFinishesAnOutlineOnlyWithItsLeastPoints) {
    struct Case {
        int32_t toolClass;
        int32_t objectClass;
        bool finishesWithTwo;
    };
    const Case cases[] = {{ClassIds::AddDimensionTool, ClassIds::Dimension, true},
                          {ClassIds::AddLotBoundaryTool, ClassIds::LotBoundary, true},
                          {ClassIds::AddRockBorderTool, ClassIds::RockBorder, true},
                          {ClassIds::AddRetWallTool, ClassIds::RetWall, true},
                          {ClassIds::AddEdgingTool, ClassIds::Edging, true},
                          {ClassIds::AddFenceTool, ClassIds::Fence, true},
                          {ClassIds::AddDeckTool, ClassIds::Deck, false},
                          {ClassIds::AddRegionTool, ClassIds::Region, false}};
    // The scene is not emptied between rounds. That does no harm, because each round counts only
    // objects of its own class and no class comes twice.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.toolClass);
        Choose(c.toolClass);
        Click({1000, 0, 1000});
        Click({1300, 0, 1000});
        KeyDown(Platform::Key::Enter);
        EXPECT_EQ(c.finishesWithTwo ? 1u : 0u, ObjectsOf(c.objectClass).size());
        // Lets a tool that has committed hand over before the next one is chosen. A tool that
        // refused to finish stays armed with its two points until the next choice replaces it.
        NextFrame();
    }
}

TEST_F(AddToolTest, AClosedDimensionEndsOnItsFirstPoint) {
    Choose(ClassIds::AddDimensionTool);
    Click({1000, 0, 1000});
    Click({1300, 0, 1000});
    Click({1300, 0, 1300});
    Click({1000, 0, 1000});
    auto dimensions = ObjectsOf(ClassIds::Dimension);
    ASSERT_EQ(1u, dimensions.size());
    // Three clicked points and the first one again. A region drops the closing click, but a
    // dimension is a line and needs the repeated point to have its last side.
    ASSERT_EQ(4, dimensions[0]->GetPointCount());
    Vec3 first;
    Vec3 last;
    dimensions[0]->GetPoint(first, 0);
    dimensions[0]->GetPoint(last, 3);
    EXPECT_LT(first.Distance(last), 1e-3f);
}

// Two points are enough for a dimension, so a right click on the ground could finish this one.
// Over the sky the click has no point to give, and it must then not finish with the two it has
// either.
TEST_F(AddToolTest, ARightClickOffTheGroundNeitherAddsNorFinishes) {
    LookAcross();
    auto* tool = static_cast<AddShapeTool*>(Choose(ClassIds::AddDimensionTool));
    // The camera is set before this, as both screen points hold only for the view they were
    // projected with.
    const CursorPoint a = ScreenOf({1000, 0, 1000});
    const CursorPoint b = ScreenOf({1600, 0, 1000});
    for (const CursorPoint& p : {a, b}) {
        Move(p.x, p.y);
        Press(Left, p.x, p.y);
        Release(Left, p.x, p.y);
    }
    Move(400, 0);
    Press(Right, 400, 0);
    Release(Right, 400, 0);
    EXPECT_EQ(2u, tool->GetPoints().size());
    EXPECT_TRUE(ObjectsOf(ClassIds::Dimension).empty());
}

TEST_F(AddToolTest, APathEndsAtItsLastClickWithinSixteenPixels) {
    // A right click near the last clicked point ends the path there; farther away at the mouse.
    const struct {
        Vec3 finish;
        int32_t points;
    } cases[] = {{{1302, 0, 1002}, 2}, {{1300, 0, 1300}, 3}};
    for (const auto& c : cases) {
        // (1302, 0, 1002) is about 2.8 units from the last click, so the path keeps its two
        // points. (1300, 0, 1300) is 300 units away and becomes a third.
        Choose(ClassIds::AddPathTool);
        Click({1000, 0, 1000});
        Click({1300, 0, 1000});
        RightClick(c.finish);
        auto paths = ObjectsOf(ClassIds::Path);
        ASSERT_EQ(1u, paths.size());
        EXPECT_EQ(c.points, paths[0]->GetPointCount());
        // Takes the path out again, so that the next round also finds exactly one.
        App::Get().Undo();
    }
}

// A drawn path's ends are sharp and its other points take the tool's corner sharpness, so over the whole
// path the row has no one value and shows none; a point of its own shows its value.
TEST_F(AddToolTest, APathsCornerSharpnessDiffersAtItsEnds) {
    Choose(ClassIds::AddPathTool);
    Click({1000, 0, 1000});
    Click({1300, 0, 1000});
    Click({1300, 0, 1300});
    // Close to the last click, so it ends the path without a fourth point: points 0 and 2 are the
    // ends and 1 is the only corner.
    RightClick({1302, 0, 1302});
    const std::vector<Object*> paths = ObjectsOf(ClassIds::Path);
    ASSERT_EQ(1u, paths.size());
    Object& path = *paths[0];
    ASSERT_EQ(3, path.GetPointCount());
    // Reads the row as a panel would show it. The text starts empty and stays so when the points
    // asked about have no common value.
    auto sharpness = [&path] {
        std::string text;
        Blob blob;
        path.GetPropText(Region::RowSharpness, text, &blob);
        return text;
    };
    EXPECT_EQ("", sharpness()) << "the points differ";
    // In point mode the row speaks for the selected points instead of the whole path.
    scene->SetPointMode(true);
    const struct {
        int32_t point;
        const char* shown;
    } cases[] = {{0, "100.000000"}, {1, "0.000000"}, {2, "100.000000"}};
    for (const auto& c : cases) {
        for (int32_t i = 0; i < 3; ++i) {
            // Sets all three flags each time, so exactly one point is selected and the one of the
            // round before is let go.
            path.SetPointSelected(i, i == c.point);
        }
        EXPECT_EQ(c.shown, sharpness()) << c.point;
    }
    scene->SetPointMode(false);
}

// The last point of a path being drawn floats with the mouse and may be replaced by a move, while
// clicked points must stay. The test zooms out until two clicked points are less than 8 pixels
// apart, where a rule that goes by screen distance could take one for the other.
TEST_F(AddToolTest, AMoveNeverSwallowsAClickedPathPoint) {
    auto* tool = static_cast<AddPathTool*>(Choose(ClassIds::AddPathTool));
    // From 600 units up, the 30 units between the two clicks are wide enough on the screen to
    // count as two points.
    view->SetCamera(View::TopDownMode, Vec3(1000, 600, 1000), Vec3(1000, 0, 1000));
    Click({1000, 0, 1000});
    Click({1030, 0, 1000});
    // Two clicked points and the floating one that follows the mouse.
    ASSERT_EQ(3u, tool->GetPoints().size());
    // Zoomed far out, the two clicked points lie on one spot of the screen.
    view->SetCamera(View::TopDownMode, Vec3(1344, 20000, 1344), Vec3(1344, 0, 1344));
    const CursorPoint a = ScreenOf({1000, 0, 1000});
    const CursorPoint b = ScreenOf({1030, 0, 1000});
    // Compares squares: 64 is 8 pixels squared, so the two points are closer than the distance
    // within which clicks are merged.
    ASSERT_LT((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y), 64);
    MoveTo({2000, 0, 1000});
    MoveTo({2200, 0, 1200});
    ASSERT_EQ(3u, tool->GetPoints().size());
    // Point 1 keeps its place at 1030 after both moves, and only point 2 has gone along, to about
    // 2200.
    EXPECT_NEAR(1030.0f, tool->GetPoints()[1].x, 2.0f);
    EXPECT_GT(tool->GetPoints()[2].x, 2100.0f);
}

TEST_F(AddToolTest, BackspaceTakesBackPathPoints) {
    auto* tool = static_cast<AddPathTool*>(Choose(ClassIds::AddPathTool));
    // With no points yet Backspace has nothing to remove and must leave the tool as it is.
    KeyDown(Platform::Key::Backspace);
    EXPECT_TRUE(tool->GetPoints().empty());
    Click({1000, 0, 1000});
    // One click gives two points: the clicked one and the floating one after it.
    ASSERT_EQ(2u, tool->GetPoints().size());
    KeyDown(Platform::Key::Backspace);
    EXPECT_TRUE(tool->GetPoints().empty()) << "with 1 or 2 points all go";
    // The drawn ribbon has to go with the points, or a piece of path would stay on the screen with
    // nothing behind it.
    EXPECT_TRUE(tool->GetRibbon().empty());
    Click({1000, 0, 1000});
    Click({1300, 0, 1000});
    MoveTo({1300, 0, 1300});
    ASSERT_EQ(3u, tool->GetPoints().size());
    KeyDown(Platform::Key::Backspace);
    ASSERT_EQ(2u, tool->GetPoints().size()) << "the floating point goes";
    MoveTo({1200, 0, 1200});
    // Still two: the point clicked at (1300, 0, 1000) has become the floating one and now follows
    // the mouse, so only the first click is fixed.
    ASSERT_EQ(2u, tool->GetPoints().size()) << "the next move takes the last clicked point's place";
    EXPECT_NEAR(1200.0f, tool->GetPoints()[1].x, 5.0f);
}

// The size comes from the distance between the two points along each axis, kept within limits. For
// the height grid 1000 by 10 becomes 600 by 24: the long side is cut to 600 and the short one
// raised to 24. The height map keeps its 1400, so its upper limit is not 600. SHIFT makes both
// sides as long as the longer one.
TEST_F(AddToolTest, TwoPointToolsSizeTheirObjects) {
    struct Case {
        int32_t toolClass;
        Vec3 second;
        bool shift;
        float width;
        float length;
    };
    const Case cases[] = {
        {ClassIds::AddHeightGridTool, {2000, 0, 1010}, false, 600, 24},
        {ClassIds::AddHeightGridTool, {2000, 0, 1010}, true, 600, 600},
        {ClassIds::AddHeightMapTool, {1010, 0, 2400}, false, 24, 1400},
        {ClassIds::AddHeightMapTool, {1010, 0, 2400}, true, 1400, 1400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << c.toolClass << (c.shift ? " with SHIFT" : ""));
        scene->New();
        App::Get().GetSettings()->gridSnap = false;
        // Close enough that ten units along one axis show.
        const Vec3 middle = Vec3(1000, 0, 1000).Add(c.second).MulScalar(0.5f);
        view->SetCamera(View::TopDownMode, middle.Add(Vec3(0, 1800, 0)), middle);
        auto* tool = static_cast<TwoPointTool*>(Choose(c.toolClass));
        const CursorPoint start = ScreenOf({1000, 0, 1000});
        Move(start.x, start.y);
        Press(Left, start.x, start.y);
        Release(Left, start.x, start.y);
        // SHIFT is down only during the move and up again before the press, so the square must
        // already be in the tool's second point.
        window.shiftDown = c.shift;
        MoveTo(c.second);
        window.shiftDown = false;
        ASSERT_EQ(2u, tool->GetPoints().size());
        // The tool has moved its second point away from the mouse to keep the size within limits.
        // The last press goes to that point, so it confirms the size on show and does not ask for
        // a new one.
        const CursorPoint end = ScreenOf(tool->GetPoints()[1]);
        // The press alone commits; the object is looked up before any release is sent.
        Press(Left, end.x, end.y);
        Object* made =
            ObjectsOf(c.toolClass == ClassIds::AddHeightGridTool ? ClassIds::HeightGrid : ClassIds::HeightMap).at(0);
        const BoundingBox box = made->GetBounds();
        EXPECT_NEAR(c.width, box.max.x - box.min.x, 4.0f);
        EXPECT_NEAR(c.length, box.max.z - box.min.z, 4.0f);
    }
}

// Clicks that lie too close leave the tool waiting for its second point. Backspace then drops the
// first one too, so the next click is a new start and not the end of the old pair.
TEST_F(AddToolTest, ASecondClickNearTheFirstWaitsAndBackspaceStartsAgain) {
    auto* tool = static_cast<TwoPointTool*>(Choose(ClassIds::AddSlopeTool));
    Click({1000, 0, 1000});
    Click({1004, 0, 1004});
    EXPECT_TRUE(ObjectsOf(ClassIds::Slope).empty()) << "less than 16 pixels apart";
    KeyDown(Platform::Key::Backspace);
    EXPECT_TRUE(tool->GetPoints().empty());
    Click({1300, 0, 1300});
    // The click has set the start at 1300 and also the second point, which follows the mouse until
    // the next click.
    ASSERT_EQ(2u, tool->GetPoints().size());
    EXPECT_NEAR(1300.0f, tool->GetPoints()[0].x, 5.0f) << "the next click starts again";
    // The second point lies on the lower side of the first along both axes, and a slope is still
    // made.
    Click({1000, 0, 1000});
    EXPECT_EQ(1u, ObjectsOf(ClassIds::Slope).size());
}

// An object that notes, when it is destroyed, whether an Add tool was still current.
class Witness : public Object {
public:
    static constexpr int32_t ClassId = ClassIds::Fish;
    static constexpr const char* ClassName = "Fish";
    Witness(int32_t index, uint32_t magic) : Object(index, magic) {}
    ~Witness() override {
        // The scene may already be gone when the object is destroyed, so both the scene and its
        // tool are checked for null.
        const Tool* tool = Scene::Get() != nullptr ? Scene::Get()->GetTool() : nullptr;
        destroyedUnderAddTool = tool != nullptr && tool->IsKindOf(ClassIds::AddRegionTool);
    }
    bool IsKindOf(int32_t classId) const override { return classId == ClassId || Object::IsKindOf(classId); }
    int32_t GetClassId() const override { return ClassId; }
    const char* GetClassName() const override { return ClassName; }
    BoundingBox GetBounds() override { return {}; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix&) override {}
    // Belongs to the class and not to the object, because the test reads it after the object has
    // been destroyed.
    static inline bool destroyedUnderAddTool = false;
};

// Made before the tests run, so that CreateControl can make a Witness from its class id.
ClassInfoOf<Witness> s_witnessInfo;

// An armed tool remembers the selected objects to give them back. New and Open destroy the
// objects, so the tool has to be left first, while what it remembers still exists. Both ways of
// emptying the scene are tried in turn.
TEST_F(AddToolTest, NewAndOpenLeaveAnArmedToolBeforeAnyObjectGoes) {
    ScratchFolder folder;
    const std::string saved = folder.File("empty.qmd");
    ASSERT_TRUE(scene->Save(saved, false));
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "Open" : "New");
        auto* witness = static_cast<Witness*>(App::Get().CreateControl(Witness::ClassId));
        scene->AddObject(witness, true);
        // Selected before the tool is chosen, so the tool takes this very object away as its saved
        // selection.
        witness->SetSelected(true);
        Choose(ClassIds::AddRegionTool);
        // Starts as true, and only the destructor of the witness can make it false. The check
        // below therefore fails too if the object was never destroyed.
        Witness::destroyedUnderAddTool = true;
        if (open) {
            ASSERT_TRUE(scene->Open(saved));
        } else {
            scene->New();
        }
        // Runs the waiting deletes, so the destructor has written its answer before it is read.
        App::Get().FlushDeletes();
        EXPECT_FALSE(Witness::destroyedUnderAddTool);
        EXPECT_EQ(ClassIds::MoveTool, scene->GetTool()->GetClassId());
    }
}

} // namespace
} // namespace fixture
