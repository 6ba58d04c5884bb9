// The Add tools of walls, edging, fences, decks and deck stairs over the real objects: what each passes to
// its object's set-up from the panel's defaults and the outline drawn.
#include "CreateToolFixture.h"

#include "core/ClassIds.h"
#include "document/DefaultPropTables.h"
#include "document/Props.h"
#include "edittools/HardscapeTools.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"
#include "platform/Input.h"

namespace fixture {
namespace {

class HardscapeToolTest : public CreateToolTest {
protected:
    // The tests change the Add tables; the next test finds them as they were built.
    ~HardscapeToolTest() override { ResetDefaultProps(); }

    template <class T> T* Only(int32_t classId) {
        const std::vector<Object*> objects = ObjectsOf(classId);
        EXPECT_EQ(1u, objects.size());
        return objects.empty() ? nullptr : dynamic_cast<T*>(objects.front());
    }
};

} // namespace

TEST_F(HardscapeToolTest, AWallIsUprightAndCappedWithTheDefaultsLevelWidthsAndHeights) {
    Props& table = RetWall::GetDefaultProps();
    table[table.Find(RetWall::PropLevel)].value = "1";
    table[table.Find(RetWall::PropWidth)].value = "18";
    table[table.Find(RetWall::PropHeight)].value = "30";
    Choose(ClassIds::AddRetWallTool);
    Click({1000, 0, 1000});
    Click({1300, 0, 1000});
    KeyDown(Platform::Key::Enter);
    auto* wall = Only<RetWall>(ClassIds::RetWall);
    ASSERT_NE(nullptr, wall);
    EXPECT_TRUE(wall->IsUpright());
    EXPECT_TRUE(wall->IsLevel());
    EXPECT_TRUE(wall->UsesCap());
    EXPECT_FALSE(wall->GetOutline()->IsClosed());
    EXPECT_FLOAT_EQ(18, wall->GetOutline()->Channel(RetWall::WidthChannel).values[1]);
    EXPECT_FLOAT_EQ(30, wall->GetOutline()->Channel(RetWall::HeightChannel).values[0]);
}

TEST_F(HardscapeToolTest, AClickOnTheFirstPointClosesAWallAndEdging) {
    for (int32_t tool : {ClassIds::AddRetWallTool, ClassIds::AddEdgingTool}) {
        SCOPED_TRACE(testing::Message() << "tool " << tool);
        scene->New();
        Choose(tool);
        Click({1000, 0, 1000});
        Click({1300, 0, 1000});
        Click({1300, 0, 1300});
        Click({1001, 0, 1001});
        const std::vector<Object*> walls =
            ObjectsOf(tool == ClassIds::AddRetWallTool ? ClassIds::RetWall : ClassIds::Edging);
        ASSERT_EQ(1u, walls.size());
        EXPECT_TRUE(walls[0]->GetOutline()->IsClosed());
        EXPECT_EQ(3, walls[0]->GetPointCount());
        NextFrame();
    }
}

TEST_F(HardscapeToolTest, EdgingHasNoCapAndItsOwnRanges) {
    Choose(ClassIds::AddEdgingTool);
    Click({1000, 0, 1000});
    RightClick({1300, 0, 1000});
    auto* edging = Only<Edging>(ClassIds::Edging);
    ASSERT_NE(nullptr, edging);
    EXPECT_FALSE(edging->UsesCap());
    EXPECT_FALSE(edging->IsLevel());
    EXPECT_FLOAT_EQ(24, edging->GetOutline()->Channel(RetWall::WidthChannel).max);
    EXPECT_FLOAT_EQ(2, edging->GetOutline()->Channel(RetWall::WidthChannel).values[0]);
    EXPECT_FLOAT_EQ(6, edging->GetOutline()->Channel(RetWall::HeightChannel).values[0]);
}

TEST_F(HardscapeToolTest, AClosedFenceEndsOnItsFirstPointOnce) {
    struct Case {
        const char* name;
        std::vector<Vec3> clicks;
        int32_t points;
    };
    const Case cases[] = {
        // The click on the first point closes the outline, and the fence gets its first point again.
        {"closed by the first point", {{1000, 0, 1000}, {1300, 0, 1000}, {1300, 0, 1300}, {1001, 0, 1001}}, 4},
        // A right click on the first point ends there already: no point is added twice.
        {"ended on the first point", {{1000, 0, 1000}, {1300, 0, 1000}, {1000, 0, 1000}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->New();
        Choose(ClassIds::AddFenceTool);
        for (size_t i = 0; i + 1 < c.clicks.size(); ++i) {
            Click(c.clicks[i]);
        }
        if (c.points == 4) {
            Click(c.clicks.back());
        } else {
            RightClick(c.clicks.back());
        }
        auto* fence = Only<Fence>(ClassIds::Fence);
        ASSERT_NE(nullptr, fence);
        ASSERT_EQ(c.points, fence->GetPointCount());
        Vec3 first;
        Vec3 last;
        fence->GetPoint(first, 0);
        fence->GetPoint(last, c.points - 1);
        EXPECT_LT(first.Distance(last), 1e-3f);
        NextFrame();
    }
}

TEST_F(HardscapeToolTest, ANewFenceStandsOnTheGroundWithTheDefaultsStyle) {
    Choose(ClassIds::AddFenceTool);
    Click({1000, 0, 1000});
    RightClick({1300, 0, 1000});
    auto* fence = Only<Fence>(ClassIds::Fence);
    ASSERT_NE(nullptr, fence);
    EXPECT_FLOAT_EQ(0, fence->GetLayout().elevation);
    EXPECT_EQ(Fence::DefaultStyleFile, fence->GetStyleFile());
    EXPECT_EQ(Fence::DefaultTexture, fence->GetTextureName());
    EXPECT_FALSE(fence->GetLayout().stepped);
    EXPECT_FALSE(fence->GetOutline()->IsClosed());
}

} // namespace fixture
