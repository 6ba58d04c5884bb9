// The Add tools of walls, edging, fences, decks and deck stairs over the real objects: what each passes to
// its object's set-up from the panel's defaults and the outline drawn.
#include "CreateToolFixture.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/DefaultPropTables.h"
#include "document/Props.h"
#include "edittools/HardscapeTools.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"
#include "platform/window/Input.h"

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

TEST_F(HardscapeToolTest, StairsHangOnlyOnADeckEdgeAndLeaveItWithTheMouse) {
    auto* deck = static_cast<Deck*>(App::Get().CreateControl(ClassIds::Deck));
    deck->Create({Vec3(1000, 0, 1000), Vec3(1240, 0, 1000), Vec3(1240, 0, 1240), Vec3(1000, 0, 1240)},
                 Deck::DefaultTexture, 30, 0, 1, true);
    scene->AddObject(deck, true);
    auto* tool = static_cast<AddDeckStairsTool*>(Choose(ClassIds::AddDeckStairsTool));
    ASSERT_NE(nullptr, tool);
    EXPECT_EQ(1218, tool->GetCommandId());
    // Over empty ground the ghost is on no deck: nothing is drawn and a click adds nothing.
    Click({1500, 0, 1500});
    auto* ghost = dynamic_cast<DeckStairs*>(tool->GetGhost());
    ASSERT_NE(nullptr, ghost);
    EXPECT_FALSE(ghost->HasDeck());
    EXPECT_TRUE(ObjectsOf(ClassIds::DeckStairs).empty());
    // Over the deck near its edge z = 1000 the ghost hangs there, with the panel's values.
    MoveTo({1120, 30, 1010});
    EXPECT_TRUE(ghost->HasDeck());
    EXPECT_NEAR(1000, ghost->GetTransform().GetTranslation().z, 1e-2f);
    EXPECT_FLOAT_EQ(36, ghost->GetShape().width);
    // Off the deck again it lets go: a stairs ghost that left the deck commits nothing.
    MoveTo({1500, 0, 1500});
    EXPECT_FALSE(ghost->HasDeck());
    EXPECT_EQ(std::vector<Handle>{}, deck->GetStairs());
    Click({1500, 0, 1500});
    EXPECT_TRUE(ObjectsOf(ClassIds::DeckStairs).empty());
    // Back on the deck a click commits the stairs as one step, attached to the deck.
    Click({1120, 30, 1010});
    const std::vector<Object*> stairs = ObjectsOf(ClassIds::DeckStairs);
    ASSERT_EQ(1u, stairs.size());
    EXPECT_EQ(deck, stairs[0]->GetParent());
    EXPECT_EQ(std::vector<Handle>{HandleOf(stairs[0])}, deck->GetStairs());
    EXPECT_EQ(CommandName(1218), UndoName());
    NextFrame();
    EXPECT_FALSE(deck->NeedsRebuild()) << "the deck cut its railing for the new stairs";
}

} // namespace fixture
