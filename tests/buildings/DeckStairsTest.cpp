// Deck stairs: the count of steps, the height found by the ray, moving along and between edges, stairs
// whose deck or edge is gone, the deck found again by position, how a deck and its stairs settle after a
// change or a drag, one-tread flights, and values that documents leave out.
#include "DocumentEdits.h"
#include "HardscapeFixture.h"

#include "core/Persist.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"

#include <cmath>

using hardscape::HardscapeTest;

namespace {

// A deck of 120 by 120. Points 0 and 1 span the edge along z = 600, where MakeStairs puts its
// stairs, and points 1 and 2 the edge along x = 720; the tests rely on this order.
const std::vector<Vec3> Square = {Vec3(600, 0, 600), Vec3(720, 0, 600), Vec3(720, 0, 720), Vec3(600, 0, 720)};

// Builds the stairs' default property table and writes the part models before a test makes any
// stairs. Tests call MakeDeck before MakeStairs, because the stairs look for their edge as they
// are made.
class DeckStairsTest : public HardscapeTest {
protected:
    void SetUp() override {
        HardscapeTest::SetUp();
        DeckStairs::BuildDefaultProps();
        WritePartModels();
    }

    Deck* MakeDeck(float elevation = 30, const std::vector<Vec3>& points = Square) {
        auto* deck = Make<Deck>();
        deck->Create(points, Deck::DefaultTexture, elevation, 0, 1, true);
        return deck;
    }

    // Stairs on the deck's edge along z = 600, half way.
    DeckStairs* MakeStairs(float width = 36, float height = 30, bool autoHeight = false, bool railings = true) {
        auto* stairs = Make<DeckStairs>();
        // The rise is at most 7 and the run 10, so the usual height of 30 gives five risers of 6
        // and four treads. One flag switches the railings of both sides.
        stairs->SetParams(Vec3(), width, 7, 10, autoHeight, height, railings, railings);
        // The point lies 10 in front of the edge at z = 600, midway between x = 600 and 720, so
        // that edge is clearly the nearest.
        stairs->AttachToNearestDeck(Vec3(660, 0, 590));
        return stairs;
    }

    // A rebuild replaces this node, so the tests compare its address before and after to tell
    // whether the deck was rebuilt.
    static const ModelNode* DeckNode(Deck* deck) { return deck->GetModel()->FindNode("Deck"); }
};

} // namespace

TEST_F(DeckStairsTest, StepsComeFromTheHeightTheRiseAndTheRun) {
    struct Case {
        float height;
        float rise;
        // One less than the number of risers: 36 / 7 is 5.14, which rounds up to six risers and
        // gives a count of 5.
        int32_t count;
        float stepRise;
        // Never below one here: the single step of 7 has a count of 0 and still one tread.
        int32_t treads;
        // The count times the run of 10, so 50 for five and 0 for the single step, although that
        // has a tread.
        float totalRun;
    };
    // Six risers of 6 and five treads; a single step of 7 with no run for railings.
    for (const Case c : {Case{36, 7, 5, 6, 5, 50}, Case{7, 7, 0, 7, 1, 0}}) {
        SCOPED_TRACE(c.height);
        const StairsSteps flight = CountStairs(c.height, c.rise, 10);
        EXPECT_EQ(c.count, flight.count);
        EXPECT_FLOAT_EQ(c.stepRise, flight.stepRise);
        EXPECT_EQ(c.treads, flight.treads);
        EXPECT_FLOAT_EQ(c.totalRun, flight.totalRun);
    }
}

TEST_F(DeckStairsTest, AutoHeightReachesTheGroundOrOneRise) {
    struct Case {
        float elevation;
        float height;
    };
    // A deck at 30 gives a height of 30. At 3 the drop is less than the rise of 7, so the height
    // is held at one full rise.
    for (const Case c : {Case{30, 30}, Case{3, 7}}) {
        SCOPED_TRACE(c.elevation);
        // Both cases use the same square, so the first deck has to go or the second stairs could
        // attach to it.
        scene->New();
        Frame();
        MakeDeck(c.elevation);
        // The height passed, 36, differs from both expected values, so a result of 36 would show
        // that the automatic height was not applied.
        DeckStairs* stairs = MakeStairs(36, 36, true);
        ASSERT_TRUE(stairs->HasDeck());
        EXPECT_NEAR(c.height, stairs->GetShape().height, 1e-2f);
    }
}

TEST_F(DeckStairsTest, AFlightReachesTheGroundFromTheDeckTop) {
    Deck* deck = MakeDeck(30);
    DeckStairs* stairs = MakeStairs(36, 30, false, true);
    const BoundingBox box = stairs->GetModel()->GetBounds();
    EXPECT_NEAR(0, box.min.y, 1e-2f) << "the foot on the ground";
    // The flight leaves the edge at z = 600 towards smaller z: 40 of treads and 1 of nosing end at
    // 559.
    EXPECT_NEAR(600 - 4 * 10 - 1, box.min.z, 1e-2f) << "four treads and the nosing, off the deck";
    EXPECT_LE(box.max.z, 600 + 1.5f) << "the rails end at the deck's edge";
    // Railing posts outside both sides of the flight, their caps half a unit wider.
    EXPECT_NEAR(660 - 18 - 4, box.min.x, 1e-2f);
    // Half the width of 36 plus 4 for post and cap on either side, so the model spans x from 638
    // to 682.
    EXPECT_NEAR(660 + 18 + 4, box.max.x, 1e-2f);
    EXPECT_EQ(deck, stairs->GetParent());
}

TEST_F(DeckStairsTest, OneTreadHasNoRailingAndNothingBelowItsFoot) {
    MakeDeck(7);
    // Railings are asked for, but a height of 7 at a rise of 7 is a single step with no run to
    // carry them.
    DeckStairs* stairs = MakeStairs(36, 7, false, true);
    ASSERT_TRUE(stairs->HasDeck());
    EXPECT_EQ(nullptr, stairs->GetModel()->FindNode("Cap")) << "no railing, no post, no cap";
    const BoundingBox box = stairs->GetModel()->GetBounds();
    EXPECT_NEAR(0, box.min.y, 1e-2f);
    // The bare half width, 642, without the 4 that a post and its cap would add.
    EXPECT_NEAR(660 - 18, box.min.x, 1e-2f);
}

TEST_F(DeckStairsTest, AMoveSlidesAlongTheEdgeAndSwitchesToANearerOne) {
    MakeDeck();
    DeckStairs* stairs = MakeStairs();
    const int32_t first = stairs->GetStoredAttachment().id;
    Matrix along;
    // Dropped 20 off the edge at z = 600, the stairs keep x = 700 and are pulled back onto the
    // edge.
    along.Translate(700, 0, 580);
    stairs->ApplyTransform(along);
    EXPECT_EQ(first, stairs->GetStoredAttachment().id);
    EXPECT_NEAR(700, stairs->GetTransform().GetTranslation().x, 1e-2f);
    EXPECT_NEAR(600, stairs->GetTransform().GetTranslation().z, 1e-2f) << "on the edge, not where it was dropped";
    Matrix other;
    // This point is 20 from the edge at x = 720 but about 92 from the nearest point of the old
    // edge, so the stairs change over and land at (720, 690).
    other.Translate(740, 0, 690);
    stairs->ApplyTransform(other);
    EXPECT_NE(first, stairs->GetStoredAttachment().id);
    EXPECT_NEAR(720, stairs->GetTransform().GetTranslation().x, 1e-2f);
    EXPECT_NEAR(690, stairs->GetTransform().GetTranslation().z, 1e-2f);
}

TEST_F(DeckStairsTest, AWidthChangeRebuildsTheDeckOnceOnTheNextFrame) {
    Deck* deck = MakeDeck();
    DeckStairs* stairs = MakeStairs();
    // Two frames let the rebuilds caused by making the deck and stairs finish, so the node noted
    // next changes only through the width.
    Frame();
    Frame();
    const ModelNode* before = DeckNode(deck);
    stairs->SetProp(DeckStairs::PropWidth, "48", nullptr);
    // Setting the property only marks the deck; the work waits for the next frame.
    EXPECT_EQ(before, DeckNode(deck));
    Frame();
    const ModelNode* rebuilt = DeckNode(deck);
    EXPECT_NE(before, rebuilt);
    Frame();
    EXPECT_EQ(rebuilt, DeckNode(deck)) << "and nothing on the frame after";
}

TEST_F(DeckStairsTest, ADragAlongTheEdgeRebuildsTheDeckOnlyWhenReleased) {
    Deck* deck = MakeDeck();
    DeckStairs* stairs = MakeStairs();
    Frame();
    const ModelNode* before = DeckNode(deck);
    // Between BeginEdit and EndEdit the stairs follow each move while the deck is neither rebuilt
    // nor marked for it, even though frames run in between.
    stairs->BeginEdit(EditKind::Drag);
    for (float x : {640.0f, 650.0f, 680.0f}) {
        Matrix at;
        at.Translate(x, 0, 590);
        stairs->ApplyTransform(at);
        Frame();
        EXPECT_FALSE(deck->NeedsRebuild());
        EXPECT_EQ(before, DeckNode(deck));
    }
    // Ending the drag releases the rebuild that was held back, and the next frame carries it out.
    stairs->EndEdit();
    Frame();
    EXPECT_NE(before, DeckNode(deck));
}

TEST_F(DeckStairsTest, StairsWhoseDeckIsGoneDeleteThemselves) {
    Deck* deck = MakeDeck();
    DeckStairs* stairs = MakeStairs();
    // The pointer must not be used once the stairs are deleted, so the handle is taken first and
    // resolved at the end.
    const Handle handle = HandleOf(stairs);
    scene->DeleteObject(deck);
    // The stairs notice the missing deck while frames run, and pending deletions are flushed
    // before the handle is looked up.
    Frame();
    Frame();
    App::Get().FlushDeletes();
    EXPECT_EQ(nullptr, ResolveHandle(handle));
    EXPECT_NE(std::string::npos, Log().find("Deleting orphaned deck stairs"));
}

TEST_F(DeckStairsTest, StairsOnAnEdgeOfNoLengthKeepTheirPlace) {
    Deck* deck = MakeDeck();
    DeckStairs* stairs = MakeStairs();
    const Matrix placed = stairs->GetTransform();
    // The edge's end point moves onto its start.
    deck->GetOutline()->MovePoint(1, deck->GetOutline()->GetPoint(0));
    // An edge without length gives no direction to place the stairs by, so the rebuild must leave
    // the transform as it was and must not delete them.
    stairs->Rebuild();
    Frame();
    EXPECT_TRUE(scene->HasObject(stairs));
    EXPECT_TRUE(stairs->GetTransform().NearlyEqual(placed, 1e-3f));
}

TEST_F(DeckStairsTest, StairsFindARenumberedDeckByTheirPosition) {
    MakeDeck();
    DeckStairs* stairs = MakeStairs();
    std::string block = SaveBlock(*stairs);
    // The deck's handle in the attachment, after the stairs' own group keys, names nothing now.
    const size_t at = block.find("Index=", block.find("RightRailing"));
    ASSERT_NE(std::string::npos, at);
    // Replaces up to the end of the line, so the length of the old number does not matter.
    block.replace(at, block.find('\n', at) - at, "Index=777");
    // The loaded flight is a second object beside the first, which stays attached and serves as
    // the measure for the edge and distance found.
    auto* loaded = LoadBlock<DeckStairs>(block);
    ASSERT_TRUE(loaded->HasDeck());
    EXPECT_EQ(stairs->GetStoredAttachment().id, loaded->GetStoredAttachment().id);
    EXPECT_NEAR(stairs->GetStoredAttachment().dist, loaded->GetStoredAttachment().dist, 1e-4f);
}

// Stairs whose stored deck names no object (a hand-edited or renumbered document) attach to the nearest deck
// edge under them when the document opens; only a document without a deck loses them, with the log line.
TEST_F(DeckStairsTest, StairsWhoseDeckNamesNoObjectFindTheNearestDeckOnOpen) {
    MakeDeck();
    // Kept as a copy, because opening the document below replaces the deck and stairs it came
    // from.
    const WallAttachment placed = MakeStairs()->GetStoredAttachment();
    const std::string renamed =
        buildings::WithValueAfter(SavedDocument(), "DeckStairs", "RightRailing", "Index", "777");
    ASSERT_FALSE(renamed.empty());

    const std::string log = OpenSettled(renamed);
    EXPECT_EQ(log.find("Deleting orphaned deck stairs"), std::string::npos) << log;
    std::vector<Object*> flights = ObjectsOf(ClassIds::DeckStairs);
    std::vector<Object*> decks = ObjectsOf(ClassIds::Deck);
    ASSERT_EQ(flights.size(), 1u);
    ASSERT_EQ(decks.size(), 1u);
    auto* stairs = static_cast<DeckStairs*>(flights[0]);
    EXPECT_EQ(stairs->GetDeck(), decks[0]);
    EXPECT_EQ(stairs->GetStoredAttachment().id, placed.id);
    EXPECT_NEAR(stairs->GetStoredAttachment().dist, placed.dist, 1e-3f);

    // The same text without its deck blocks: with no edge left to find, the stairs are removed and
    // the log says so.
    EXPECT_NE(OpenSettled(buildings::WithoutBlocks(renamed, "Deck")).find("Deleting orphaned deck stairs"),
              std::string::npos);
    EXPECT_TRUE(ObjectsOf(ClassIds::DeckStairs).empty());
}

TEST_F(DeckStairsTest, MissingValuesOfDocumentsAreHeldToTheRows) {
    MakeDeck();
    DeckStairs* stairs = MakeStairs();
    std::string block = SaveBlock(*stairs);
    for (const char* key : {"Rise=", "Width="}) {
        const size_t at = block.find(key);
        // Removes the whole line with its line break, so the key is missing and not merely empty.
        block.erase(at, block.find('\n', at) + 1 - at);
    }
    auto* loaded = LoadBlock<DeckStairs>(block);
    // A missing value ends at the smallest one its row allows, not at the 7 or 36 the stairs were
    // saved with.
    EXPECT_FLOAT_EQ(DeckStairs::MinStep, loaded->GetShape().rise) << "no rise of 0 to divide by";
    EXPECT_FLOAT_EQ(DeckStairs::MinWidth, loaded->GetShape().width);
    // Bounds that are not finite would show that a zero had reached the step calculation after
    // all.
    EXPECT_TRUE(std::isfinite(loaded->GetModel()->GetBounds().min.y));
}

TEST_F(DeckStairsTest, EveryFaceOfTheDeckAndItsStairsLooksOutward) {
    Deck* deck = MakeDeck(30);
    DeckStairs* stairs = MakeStairs(36, 30, false, true);
    for (Model* model : {deck->GetModel(), stairs->GetModel()}) {
        std::vector<Mesh*> meshes;
        model->CollectMeshes(meshes);
        // Without this check a model with no meshes would pass, since the loop below would have
        // nothing to count.
        ASSERT_FALSE(meshes.empty());
        for (const Mesh* mesh : meshes) {
            EXPECT_EQ(0, CountBackwardTriangles(*mesh)) << model->GetName();
        }
    }
}
