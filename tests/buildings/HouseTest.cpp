// Houses: their keys, the gable flags by point selection, the delete and undo that take their windows along,
// point edits that re-attach a window, and the picking and placement of walls.
#include "DocumentEdits.h"
#include "HouseFixture.h"

#include "core/App.h"
#include "document/ObjectCommands.h"
#include "geometry/Plane.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/Openings.h"
#include "objects/buildings/WallAttachment.h"

#include <cmath>

using namespace house;

namespace {

std::string KeyValue(const std::string& block, const std::string& key) {
    const size_t at = block.find("\n" + key + "=");
    const size_t start = at == std::string::npos ? (block.rfind(key + "=", 0) == 0 ? 0 : std::string::npos) : at + 1;
    if (start == std::string::npos) {
        return "(none)";
    }
    const size_t value = start + key.size() + 1;
    return block.substr(value, block.find('\n', value) - value);
}

} // namespace

class HouseObjectTest : public HouseTest {
protected:
    Window* AddWindow(Building& house, float dist, int32_t wall = 0) {
        auto* window = static_cast<Window*>(App::Get().CreateControl(ClassIds::Window));
        window->Create(opening, Vec3(), 36.0f);
        WallAttachment record;
        record.parent = house.GetHandle();
        record.id = house.GetOutline()->GetPointId(wall);
        record.dist = dist;
        EXPECT_TRUE(window->AttachToWall(record));
        scene->AddObject(window, true);
        return window;
    }

    void SetUp() override {
        HouseTest::SetUp();
        opening = WriteOpening("window", 30, 48);
    }

    std::string opening;
};

TEST_F(HouseObjectTest, KeysRoundTrip) {
    Building* house = MakeHouse(Rectangle(), {0});
    house->SetProp(Building::PropHeight, "108", nullptr);
    house->SetProp(Building::PropPitch, "30", nullptr);
    const std::string block = SaveBlock(*house);
    EXPECT_EQ(KeyValue(block, "TrimColor"), "4294955686");
    EXPECT_EQ(KeyValue(block, "WallHeight"), "108.000000");
    EXPECT_EQ(KeyValue(block, "RoofPitch"), "30.000000");
    EXPECT_EQ(KeyValue(block, "RoofTexture"), "");

    auto* copy = LoadBlock<Building>(block);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTrimColor(), 0xFFFFD2A6u);
    EXPECT_FLOAT_EQ(copy->GetWallHeight(), 108.0f);
    EXPECT_FLOAT_EQ(copy->GetRoofPitch(), 30.0f);
    EXPECT_EQ(copy->GetRoofTextureName(), "");
    EXPECT_TRUE(copy->IsGableWall(copy->GetOutline()->GetPointId(0)));
    EXPECT_FALSE(copy->IsGableWall(copy->GetOutline()->GetPointId(1)));
    EXPECT_EQ(SaveBlock(*copy), block);

    // The panel's colour row carries the unsigned value and reads it back with wrap-around.
    std::string text;
    house->GetPropText(Building::PropTrimColor, text, nullptr);
    house->SetProp(Building::PropTrimColor, text.c_str(), nullptr);
    EXPECT_EQ(house->GetTrimColor(), 0xFFFFD2A6u);

    // A house read without its numbers has walls of no height; without texture keys it takes the defaults.
    std::string bare = block;
    for (const char* key : {"WallHeight", "RoofTexture", "WallTexture"}) {
        const size_t at = bare.find(std::string(key) + "=");
        bare.erase(at, bare.find('\n', at) + 1 - at);
    }
    auto* old = LoadBlock<Building>(bare);
    EXPECT_FLOAT_EQ(old->GetWallHeight(), 0.0f);
    EXPECT_EQ(old->GetRoofTextureName(), Building::DefaultRoofTexture);
    EXPECT_EQ(old->GetWallTextureName(), Building::DefaultWallTexture);
}

TEST_F(HouseObjectTest, GableRoofBySelectedPoints) {
    Building* house = MakeHouse(Rectangle());
    Window* window = AddWindow(*house, 0.5f, 0);
    window->SetProp(Window::PropElevation, "500", nullptr);
    std::string before;
    window->GetPropText(Window::PropElevation, before, nullptr);
    EXPECT_FLOAT_EQ(std::stof(before), 120.0f - 48.0f);

    // In point-edit mode with both ends of the first wall selected, that wall takes the flag.
    scene->SetPointMode(true);
    house->SetPointSelected(0, true);
    house->SetPointSelected(1, true);
    ASSERT_EQ(house->GetOutline()->CountSelectedSegments(), 1);
    house->SetProp(Building::PropGable, "1", nullptr);
    std::string text;
    house->GetPropText(Building::PropGable, text, nullptr);
    EXPECT_FLOAT_EQ(std::stof(text), 1.0f);
    scene->SetPointMode(false);
    EXPECT_TRUE(house->IsGableWall(house->GetOutline()->GetPointId(0)));
    EXPECT_FALSE(house->IsGableWall(house->GetOutline()->GetPointId(1)));
    // The window on the gable wall may rise to twice the wall height.
    std::string after;
    window->GetPropText(Window::PropElevation, after, nullptr);
    EXPECT_FLOAT_EQ(std::stof(after), 240.0f - 48.0f);
    // The walls carry the gable triangle: four walls, the corner posts and the gable.
    EXPECT_EQ(MeshCount(*house->GetModel(), "Walls"), 6u);
}

TEST_F(HouseObjectTest, DeleteAndUndoTakeTheWindowsAlong) {
    Building* house = MakeHouse(Rectangle());
    std::vector<Window*> windows = {AddWindow(*house, 0.25f), AddWindow(*house, 0.5f, 1), AddWindow(*house, 0.75f, 2)};
    EXPECT_EQ(house->GetWallObjects().size(), 3u);
    scene->Select({house});
    scene->DeleteSelection();
    Frame();
    EXPECT_FALSE(scene->HasObject(house));
    for (Window* window : windows) {
        EXPECT_FALSE(scene->HasObject(window));
    }
    App::Get().Undo();
    Frame();
    EXPECT_TRUE(scene->HasObject(house));
    ASSERT_EQ(house->GetWallObjects().size(), 3u);
    for (Window* window : windows) {
        EXPECT_TRUE(scene->HasObject(window));
        EXPECT_EQ(window->GetBuilding(), house);
    }
    EXPECT_FALSE(LogHas("Deleting orphaned wall object"));
}

TEST_F(HouseObjectTest, PointEditsReattachAWindow) {
    Building* house = MakeHouse(Rectangle());
    ControlPointOutline& outline = *house->GetOutline();
    Window* window = AddWindow(*house, 0.8f, 1);
    EXPECT_LT(window->GetTransform().GetTranslation().Distance(Vec3(384, 36, 240)), 1e-3f);

    // A point inserted into the window's wall (the top one, from x 0 to 480) halves it: the rebuild places
    // the window by its wall and parameter on the shorter wall, and it stays on the wall nearest there.
    OutlinePointRecord record;
    record.index = 2;
    record.localPoint = Vec3(240, 0, 240);
    record.id = outline.GetNextId();
    record.sharpness = 1.0f;
    record.channelValues = {0.0f};
    house->InsertPointRecord(2, record, true);
    ASSERT_EQ(outline.GetPointCount(), 5);
    EXPECT_EQ(window->GetStoredAttachment().id, outline.GetPointId(1));
    EXPECT_LT(window->GetTransform().GetTranslation().Distance(Vec3(192, 36, 240)), 1e-3f);

    // The start point of its wall deleted: the window stays put through the rebuild, then re-attaches to the
    // wall whose line passes nearest, the rest of the top wall, from (240, 240) on: it stands on that wall's
    // line before its start.
    ASSERT_TRUE(house->DeletePoint(1, true));
    EXPECT_EQ(window->GetBuilding(), house);
    EXPECT_EQ(window->GetStoredAttachment().id, outline.GetPointId(1));
    EXPECT_NEAR(window->GetStoredAttachment().dist, -0.2f, 1e-5f);
    EXPECT_LT(window->GetTransform().GetTranslation().Distance(Vec3(192, 36, 240)), 1e-3f);
    EXPECT_EQ(house->GetWallObjects().size(), 1u);
}

TEST_F(HouseObjectTest, AWallPickBeyondItsEndKeepsTheParameter) {
    Building* house = MakeHouse(Rectangle());
    WallAttachment record;
    // Beyond the end of the long bottom wall (from (480, 0) to (0, 0)): its line is nearest.
    const float distance = house->PickWall(Vec3(-60, 0, 2), Vec3(-60, 1, 2), record);
    EXPECT_NEAR(distance, 2.0f, 1e-3f);
    EXPECT_EQ(record.id, house->GetOutline()->GetPointId(3));
    EXPECT_NEAR(record.dist, 540.0f / 480.0f, 1e-5f);
    // And a window placed there stands on the wall's line beyond the corner.
    auto* window = static_cast<Window*>(App::Get().CreateControl(ClassIds::Window));
    window->Create(opening, Vec3(), 36.0f);
    ASSERT_TRUE(window->AttachToWall(record));
    EXPECT_NEAR(window->GetTransform().GetTranslation().x, -60.0f, 1e-3f);
    scene->AddObject(window, true);
}

TEST_F(HouseObjectTest, WindowsFaceOutForEitherWinding) {
    for (const bool reversed : {false, true}) {
        std::vector<Vec3> points = Rectangle();
        if (reversed) {
            std::reverse(points.begin(), points.end());
        }
        Building* house = MakeHouse(points);
        ASSERT_EQ(PolygonNormal(house->GetFootprint()).y < 0, reversed);
        for (int32_t wall = 0; wall < 4; ++wall) {
            Window* window = AddWindow(*house, 0.5f, wall);
            const Matrix m = window->GetTransform();
            // The model's front is its -Z: it must point away from the house's middle.
            const Vec3 front = Vec3(-m._31, -m._32, -m._33);
            const Vec3 out = m.GetTranslation() - Vec3(240, m._42, 120);
            EXPECT_GT(front.Dot(out), 0.0f) << "wall " << wall << (reversed ? " reversed" : "");
            EXPECT_NEAR(m._42, 36.0f, 1e-3f);
        }
    }
}

TEST_F(HouseObjectTest, AWallOfNoLengthKeepsTheWindowWhereItIs) {
    Building* house = MakeHouse(Rectangle());
    Window* window = AddWindow(*house, 0.5f, 0);
    const Matrix before = window->GetTransform();
    // The wall's end point moved onto its start: the wall has no direction to face.
    Matrix placement;
    ASSERT_TRUE(house->MovePoint(1, house->GetOutline()->GetPoint(0), false));
    EXPECT_FALSE(house->GetWallObjectTransform(placement, window->GetStoredAttachment(), 36.0f));
    EXPECT_TRUE(placement.NearlyEqual(Matrix::Identity(), 1e-6f));
    house->Rebuild();
    const Matrix after = window->GetTransform();
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_TRUE(std::isfinite(after.m[r][c]));
        }
    }
    EXPECT_TRUE(after.NearlyEqual(before, 1e-3f));
}

// A window whose stored house names no object (a hand-edited or renumbered document) hangs on the nearest
// wall of the houses read before it; only a document without a house loses it, with the log line.
TEST_F(HouseObjectTest, AWindowWhoseHouseNamesNoObjectHangsOnTheNearestWallOnOpen) {
    Building* house = MakeHouse(Rectangle());
    AddWindow(*house, 0.5f, 1);
    const int32_t wall = house->GetOutline()->GetPointId(1);
    const std::string renamed = buildings::WithValueAfter(SavedDocument(), "Window", "Elevation", "Index", "777");
    ASSERT_FALSE(renamed.empty());

    const std::string log = OpenSettled(renamed);
    EXPECT_EQ(log.find("Deleting orphaned wall object"), std::string::npos) << log;
    std::vector<Object*> windows = ObjectsOf(ClassIds::Window);
    std::vector<Object*> houses = ObjectsOf(ClassIds::Building);
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_EQ(houses.size(), 1u);
    auto* window = static_cast<Window*>(windows[0]);
    EXPECT_EQ(window->GetBuilding(), houses[0]);
    EXPECT_EQ(static_cast<Building*>(houses[0])->GetWallObjects(), std::vector<Handle>{window->GetHandle()});
    EXPECT_EQ(window->GetStoredAttachment().id, wall);
    EXPECT_NEAR(window->GetStoredAttachment().dist, 0.5f, 1e-3f);

    EXPECT_NE(OpenSettled(buildings::WithoutBlocks(renamed, "Building")).find("Deleting orphaned wall object"),
              std::string::npos);
    EXPECT_TRUE(ObjectsOf(ClassIds::Window).empty());
}
