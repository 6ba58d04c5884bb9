// Decks: the railing gaps that stairs cut, balusters, the rows of posts down to the ground, outlines drawn
// either way round, the rebuild rules of drags and changes, the keys and their load defaults, values from
// documents that once divided by zero, and the boards' texture with its fallback.
#include "HardscapeFixture.h"

#include "core/Persist.h"
#include "document/ClassIds.h"
#include "geometry/PointList.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/WallAttachment.h"
#include "render/MeshBuilder.h"
#include "support/LargeOutlines.h"

#include <algorithm>
#include <cmath>
#include <set>

using hardscape::HardscapeTest;

namespace {

const std::vector<Vec3> Square = {Vec3(0, 0, 0), Vec3(120, 0, 0), Vec3(120, 0, 120), Vec3(0, 0, 120)};

std::vector<Vec3> Shifted(const std::vector<Vec3>& points, const Vec3& by) {
    std::vector<Vec3> out;
    for (const Vec3& p : points) {
        out.push_back(p + by);
    }
    return out;
}

// The parameters along edge 0 (x from 0 to 120) of the points the split put there, with their flags.
std::vector<std::pair<float, int>> EdgeZero(const std::vector<Vec3>& points, const std::vector<uint8_t>& flags) {
    std::vector<std::pair<float, int>> out;
    for (size_t i = 0; i < points.size() && points[i].z == 0.0f && points[i].x < 120.0f; ++i) {
        out.emplace_back(points[i].x / 120.0f, flags[i]);
    }
    return out;
}

class DeckTest : public HardscapeTest {
protected:
    void SetUp() override {
        HardscapeTest::SetUp();
        Deck::BuildDefaultProps();
        WritePartModels();
    }

    Deck* MakeDeck(const std::vector<Vec3>& points, float elevation = 24, bool railings = true, int32_t cap = 1) {
        auto* deck = Make<Deck>();
        deck->Create(points, Deck::DefaultTexture, elevation, 0, cap, railings);
        return deck;
    }

    static const ModelNode* DeckNode(Deck* deck) { return deck->GetModel()->FindNode("Deck"); }
    static size_t CapCount(Deck* deck) {
        size_t caps = 0;
        for (const auto& child : deck->GetModel()->GetRoot().GetChildren()) {
            caps += child->GetName() == "Cap" ? 1 : 0;
        }
        return caps;
    }
};

} // namespace

TEST_F(DeckTest, StairsCutTheirGapInTheRailing) {
    struct Case {
        const char* name;
        std::vector<DeckStairsGap> stairs;
        std::vector<std::pair<float, int>> edge;
    };
    const float t0 = 0.5f - 39.5f * 0.5f / 120.0f;
    const float t1 = 0.5f + 39.5f * 0.5f / 120.0f;
    const Case cases[] = {
        // The gap is the width and 1.75 on each side: 39.5 long.
        {"in the middle", {{1000, 0.5f, 36}}, {{0, 1}, {t0, 0}, {t1, 1}}},
        // At the edge's start the gap takes the railing's first piece.
        {"at the start", {{1000, 0.0f, 36}}, {{0, 0}, {39.5f * 0.5f / 120.0f, 1}}},
        // Within 3.5 of the end the short piece after the gap goes with it.
        {"near the end", {{1000, 0.95f, 36}}, {{0, 1}, {0.95f - (t1 - 0.5f), 0}}},
        // Both pieces after two gaps keep the railing the edge was drawn with.
        {"two on one edge",
         {{1000, 0.0f, 36}, {1000, 0.5f, 36}},
         {{0, 0}, {39.5f * 0.5f / 120.0f, 1}, {t0, 0}, {t1, 1}}},
        {"on no edge", {{999, 0.5f, 36}}, {{0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Vec3> points = Square;
        std::vector<uint8_t> flags(4, 1);
        SplitDeckEdgesAtStairs(c.stairs, points, flags, {1000, 1001, 1002, 1003});
        const auto edge = EdgeZero(points, flags);
        ASSERT_EQ(c.edge.size(), edge.size());
        for (size_t i = 0; i < edge.size(); ++i) {
            EXPECT_NEAR(c.edge[i].first, edge[i].first, 1e-4f) << i;
            EXPECT_EQ(c.edge[i].second, edge[i].second) << i;
        }
        EXPECT_EQ(points.size(), flags.size());
    }
    EXPECT_NEAR(0.3354f, t0, 1e-4f);
    EXPECT_NEAR(0.6646f, t1, 1e-4f);
}

TEST_F(DeckTest, StairsOnAnEdgeOfNoLengthCutNothing) {
    std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(120, 0, 120)};
    std::vector<uint8_t> flags(3, 1);
    SplitDeckEdgesAtStairs({{1000, 0.5f, 36}}, points, flags, {1000, 1001, 1002});
    EXPECT_EQ(3u, points.size());
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1}), flags);
    for (const Vec3& p : points) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
    }
}

TEST_F(DeckTest, BalustersStandBetweenTheEndsOfARailing) {
    struct Case {
        float length;
        float spacing;
        int32_t balusters;
    };
    // Two rails of 24 vertices; a baluster has no bottom, 20.
    for (const Case c : {Case{120, 4, 24}, Case{4.5f, 4, 0}, Case{10, 4, 2}}) {
        SCOPED_TRACE(c.length);
        MeshBuilder builder(WeldMode::Plain);
        BuildDeckRailing(builder, Vec3(0, 30, 0), Vec3(c.length, 30, 0), 36, c.spacing);
        EXPECT_EQ(2 * 24 + c.balusters * 20, builder.GetVertexCount());
    }
    MeshBuilder rails(WeldMode::Plain);
    BuildDeckRailing(rails, Vec3(0, 30, 0), Vec3(120, 30, 0), 36, 4);
    const std::vector<MeshVertex>& v = rails.GetVertices();
    float top = -1e9f;
    float low = 1e9f;
    // The rails come after the balusters.
    for (size_t i = v.size() - 48; i < v.size(); ++i) {
        top = std::max(top, v[i].y);
        low = std::min(low, v[i].y);
    }
    EXPECT_NEAR(66, top, 1e-3f) << "the top rail's upper face at the rail height";
    EXPECT_NEAR(32.5f, low, 1e-3f) << "the bottom rail 2.5 to 4 above the deck";
}

TEST_F(DeckTest, ARailedSquareDeckHasItsPostsAndRowsOfGroundPosts) {
    Deck* deck =
        MakeDeck(Shifted({Vec3(0, 0, 0), Vec3(240, 0, 0), Vec3(240, 0, 240), Vec3(0, 0, 240)}, Vec3(600, 0, 600)));
    const auto meshes = MeshesOf(*DeckNode(deck));
    // Four railings, then the boards and the frame.
    ASSERT_EQ(6u, meshes.size());
    EXPECT_EQ(4u, CapCount(deck));
    // The ground posts are the only parts that reach the ground: their bottom corners, 1.75 round each.
    std::set<std::pair<int, int>> corners;
    for (const Vec3& p : PositionsOf(*meshes.back())) {
        if (std::fabs(p.y) < 1e-3f) {
            corners.insert({int(std::lround(p.x * 4)), int(std::lround(p.z * 4))});
        }
    }
    std::set<int> rows;
    for (const auto& corner : corners) {
        rows.insert(corner.second);
    }
    // Rows start 7 inside the box and, once a row holds two posts, come every 48.
    std::vector<float> centres;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        centres.push_back(float(*it++) / 4 + 1.75f);
    }
    ASSERT_EQ(5u, centres.size());
    for (size_t i = 0; i < centres.size(); ++i) {
        EXPECT_NEAR(607 + 48 * float(i), centres[i], 1e-3f);
    }
    // Each row: the first and the last try inside and four between them (226 x 0.0194).
    EXPECT_EQ(5u * 6u * 4u, corners.size());
}

// The boards of a round deck drawn with many points reach its edge: the clean-up of its outline for the
// triangles keeps every point it drops within a tenth of the outline it keeps, rather than letting the kept
// outline creep inside the circle (it was a fifteen-sided polygon here).
TEST_F(DeckTest, ARoundDeckOfManyPointsHasItsBoardsToItsEdge) {
    std::vector<Vec3> circle;
    for (int i = 0; i < 4000; ++i) {
        const float a = 6.2831853f * float(i) / 4000.0f;
        circle.emplace_back(900 + 300 * std::cos(a), 0, 900 + 300 * std::sin(a));
    }
    Deck* deck = MakeDeck(circle, 24, false);
    const auto meshes = MeshesOf(*DeckNode(deck));
    ASSERT_EQ(2u, meshes.size()) << "the boards and the frame";
    const std::vector<MeshVertex> boards = meshes.front()->GetVertices();
    const std::vector<uint16_t> corners = meshes.front()->GetIndices();
    double top = 0;
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        const MeshVertex& a = boards[corners[t]];
        if (a.ny > 0.5f) {
            const MeshVertex& b = boards[corners[t + 1]];
            const MeshVertex& c = boards[corners[t + 2]];
            top += PolygonArea({Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z), Vec3(c.x, 0, c.z)});
        }
    }
    EXPECT_NEAR(top, PolygonArea(circle), 1e-3 * PolygonArea(circle));
}

// A deck of many railed corners, opened as a document: a post at every corner and every ground post (which
// come last) however many meshes the frame takes, and nothing left out for want of room. Its ground posts
// are those of the same outline without railings, whose frame fits one mesh.
TEST_F(DeckTest, ADeckOfManyCornersKeepsEveryPost) {
    constexpr int Points = 2000;
    // The corners of the posts' boxes on the ground, and the posts whose top stands above the deck's rails.
    struct Posts {
        std::set<std::pair<long, long>> onTheGround;
        size_t railing = 0;
    };
    auto open = [&](bool railings) {
        std::string document = LargeOutlines::Document(LargeOutlines::Kind::Deck, Points);
        if (!railings) {
            for (size_t at = 0; (at = document.find(",0=1.000000\n", at)) != std::string::npos;) {
                document.replace(at, 11, ",0=0.000000");
            }
        }
        const std::string log = OpenSettled(document);
        EXPECT_EQ(log.find("would pass"), std::string::npos) << log.substr(0, 2000);
        Posts posts;
        const std::vector<Object*> decks = ObjectsOf(ClassIds::Deck);
        if (decks.size() != 1u) {
            ADD_FAILURE() << decks.size() << " decks";
            return posts;
        }
        const float postTop = static_cast<Deck*>(decks[0])->GetDeckTop() + 36 + 2.5f;
        for (const Mesh* mesh : MeshesOf(*DeckNode(static_cast<Deck*>(decks[0])))) {
            for (const MeshVertex& v : mesh->GetVertices()) {
                if (std::fabs(v.y) < 1e-3f) {
                    posts.onTheGround.insert({std::lround(v.x * 4), std::lround(v.z * 4)});
                }
                // The top face of a post: four corners.
                posts.railing += std::fabs(v.y - postTop) < 1e-3f && v.ny > 0.99f ? 1 : 0;
            }
        }
        posts.railing /= 4;
        return posts;
    };
    const Posts plain = open(false);
    EXPECT_EQ(plain.railing, 0u);
    EXPECT_GT(plain.onTheGround.size(), 4u * 400u) << "rows of ground posts across the deck";
    const Posts railed = open(true);
    EXPECT_EQ(railed.railing, size_t(Points));
    EXPECT_TRUE(railed.onTheGround == plain.onTheGround)
        << railed.onTheGround.size() << " corners of ground posts, " << plain.onTheGround.size() << " without railings";
}

// A deck whose boards take more triangles than one mesh holds: a circle of 30,000 points with a tooth at
// every other one. Its boards, top and underside, cover the outline all the same, in meshes of their own.
TEST_F(DeckTest, BoardsOfMoreTrianglesThanAMeshHoldsCoverTheOutline) {
    std::vector<Vec3> teeth;
    for (int i = 0; i < 30000; ++i) {
        const float a = 6.2831853f * float(i) / 30000.0f;
        const float radius = i % 2 == 0 ? 600.0f : 601.0f;
        teeth.emplace_back(1344 + radius * std::cos(a), 0, 1344 + radius * std::sin(a));
    }
    const size_t logged = Log().size();
    Deck* deck = MakeDeck(teeth, 24, false);
    EXPECT_EQ(Log().find("would pass", logged), std::string::npos) << Log().substr(logged, 2000);
    double top = 0;
    double underside = 0;
    for (const Mesh* mesh : MeshesOf(*DeckNode(deck))) {
        const std::vector<MeshVertex> vertices = mesh->GetVertices();
        const std::vector<uint16_t> corners = mesh->GetIndices();
        for (size_t t = 0; t + 2 < corners.size(); t += 3) {
            const MeshVertex& a = vertices[corners[t]];
            const MeshVertex& b = vertices[corners[t + 1]];
            const MeshVertex& c = vertices[corners[t + 2]];
            const double area = PolygonArea({Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z), Vec3(c.x, 0, c.z)});
            // The boards face up at the deck top and down at the frame's foot (where the ground posts
            // start, facing up).
            if (a.ny > 0.5f && std::fabs(a.y - deck->GetDeckTop()) < 1e-3f) {
                top += area;
            } else if (a.ny < -0.5f && std::fabs(a.y - (deck->GetDeckTop() - 9.5f)) < 1e-3f) {
                underside += area;
            }
        }
    }
    EXPECT_NEAR(top, PolygonArea(teeth), 1e-3 * PolygonArea(teeth));
    EXPECT_NEAR(underside, PolygonArea(teeth), 1e-3 * PolygonArea(teeth));
}

TEST_F(DeckTest, GroundTooCloseToTheFrameGetsNoPost) {
    Deck* deck = MakeDeck(Shifted(Square, Vec3(600, 0, 600)), 10);
    // 10 above the ground, the frame's 9.5 leave half a unit: no post.
    for (const Vec3& p : PositionsOf(*MeshesOf(*DeckNode(deck)).back())) {
        EXPECT_GT(p.y, 0.4f);
    }
}

TEST_F(DeckTest, EitherWayRoundTheDeckIsTheSameAndItsStairsDescendAway) {
    std::vector<Vec3> reversed = Square;
    std::reverse(reversed.begin(), reversed.end());
    for (const auto& points : {Square, reversed}) {
        Deck* deck = MakeDeck(Shifted(points, Vec3(600, 0, 600)));
        const BoundingBox box = deck->GetModel()->GetBounds();
        // The caps, 4.5 wide, overhang the corners' posts.
        EXPECT_NEAR(600 - 2.25f, box.min.x, 1e-3f);
        EXPECT_NEAR(720 + 2.25f, box.max.z, 1e-3f);
        EXPECT_NEAR(24 + 36 + 2.5f + 1, box.max.y, 1e-3f);
        const auto meshes = MeshesOf(*DeckNode(deck));
        ASSERT_EQ(6u, meshes.size());
        // The boards' top faces up, the frame out.
        const std::vector<MeshVertex> boards = meshes[4]->GetVertices();
        EXPECT_GT(boards[0].ny, 0.9f);
        int32_t frameFaces = 0;
        for (const MeshVertex& v : meshes[5]->GetVertices()) {
            if (std::fabs(v.x - 600) < 1e-3f && std::fabs(v.nx) > 0.9f) {
                EXPECT_LT(v.nx, 0.0f);
                ++frameFaces;
            }
        }
        EXPECT_GT(frameFaces, 0);
        for (const Mesh* mesh : meshes) {
            EXPECT_EQ(0, CountBackwardTriangles(*mesh));
        }

        // Stairs on the edge along z = 600: their local -Z points to -z, off the deck.
        WallAttachment attachment;
        const float gap = deck->PickEdge(Vec3(660, 24, 590), Vec3(660, 25, 590), attachment);
        EXPECT_NEAR(10, gap, 1e-3f);
        Matrix m;
        ASSERT_TRUE(deck->GetStairsTransform(m, attachment));
        const Vec3 origin = Vec3(0, 0, 0).Transform(m);
        const Vec3 down = Vec3(0, 0, -1).Transform(m) - origin;
        EXPECT_NEAR(660, origin.x, 1e-3f);
        EXPECT_NEAR(600, origin.z, 1e-3f);
        EXPECT_NEAR(24, origin.y, 1e-3f) << "on the deck top";
        EXPECT_NEAR(-1, down.z, 1e-4f);
        EXPECT_NEAR(0, down.x, 1e-4f);
    }
}

TEST_F(DeckTest, AMoveDragFollowsAtOnceAndRebuildsOnceWhenReleased) {
    Deck* deck = MakeDeck(Shifted(Square, Vec3(600, 0, 600)));
    Frame();
    EXPECT_FALSE(deck->NeedsRebuild());
    const Model* model = deck->GetModel();
    const ModelNode* node = DeckNode(deck);
    deck->BeginEdit(EditKind::Drag);
    Matrix moved;
    moved.Translate(100, 0, 0);
    deck->ApplyTransform(moved);
    Frame();
    EXPECT_EQ(node, DeckNode(deck)) << "no rebuild during the drag";
    EXPECT_NEAR(700 - 2.25f, deck->GetModel()->GetBounds().min.x, 1e-3f) << "the built deck follows";
    deck->EndEdit();
    EXPECT_TRUE(deck->NeedsRebuild());
    Frame();
    EXPECT_FALSE(deck->NeedsRebuild());
    EXPECT_NE(node, DeckNode(deck));
    const ModelNode* rebuilt = DeckNode(deck);
    Frame();
    EXPECT_EQ(rebuilt, DeckNode(deck)) << "and nothing after";
    EXPECT_EQ(model, deck->GetModel());
}

TEST_F(DeckTest, KeysRoundTripAndMissingOnesTakeTheLoadDefaults) {
    Deck* deck = MakeDeck(Shifted(Square, Vec3(600, 0, 600)), 30, true, 2);
    deck->SetProp(Deck::PropRailSpacing, "6", nullptr);
    const std::string block = SaveBlock(*deck);
    auto* copy = LoadBlock<Deck>(block);
    EXPECT_EQ(block, SaveBlock(*copy));
    EXPECT_EQ(2, copy->GetShape().capStyle);
    EXPECT_FLOAT_EQ(6, copy->GetShape().railSpacing);

    std::string bare = block;
    for (const char* key : {"Elevation=", "CapStyle="}) {
        const size_t at = bare.find(key);
        bare.erase(at, bare.find('\n', at) + 1 - at);
    }
    auto* defaults = LoadBlock<Deck>(bare);
    EXPECT_EQ(0, defaults->GetShape().capStyle);
    EXPECT_FLOAT_EQ(0, defaults->GetShape().elevation);
    EXPECT_EQ(0u, CapCount(defaults)) << "cap style 0: no caps";
}

TEST_F(DeckTest, DocumentValuesAreHeldToTheirRanges) {
    Deck* deck = MakeDeck(Shifted(Square, Vec3(600, 0, 600)));
    std::string block = SaveBlock(*deck);
    auto set = [&block](const char* key, const char* value) {
        const size_t at = block.find(std::string(key) + "=");
        block.replace(at, block.find('\n', at) - at, std::string(key) + "=" + value);
    };
    set("Elevation", "9000");
    set("BoardDir", "-90");
    set("RailSpacing", "-1");
    set("RailHeight", "nan");
    auto* loaded = LoadBlock<Deck>(block);
    EXPECT_FLOAT_EQ(600, loaded->GetShape().elevation);
    EXPECT_FLOAT_EQ(270, loaded->GetShape().boardDir);
    EXPECT_FLOAT_EQ(0, loaded->GetShape().railSpacing) << "never negative, so no railing divides by zero";
    EXPECT_FLOAT_EQ(36, loaded->GetShape().railHeight) << "the constructor's value";
    EXPECT_EQ(6u, MeshesOf(*DeckNode(loaded)).size());
    loaded->SetProp(Deck::PropRailSpacing, "-5", nullptr);
    EXPECT_FLOAT_EQ(0, loaded->GetShape().railSpacing);
}

TEST_F(DeckTest, BoardsTakeTheirOwnTextureOrThePlainOne) {
    Platform::Image wood(4, 4);
    reader.AddImage("data\\deck_fence\\cedar.jpg", wood);
    reader.AddImage("data\\deck_fence\\board\\cedar_boards.jpg", wood);
    reader.AddImage("data\\deck_fence\\redwood.jpg", wood);
    Deck* deck = MakeDeck(Shifted(Square, Vec3(600, 0, 600)));
    deck->SetTexture("data\\deck_fence\\cedar.jpg");
    ASSERT_NE(nullptr, deck->GetBoardTexture());
    EXPECT_EQ("data\\deck_fence\\board\\cedar_boards.jpg", deck->GetBoardTexture()->GetName());
    deck->SetTexture("data\\deck_fence\\redwood.jpg");
    EXPECT_EQ(deck->GetTexture(), deck->GetBoardTexture()) << "no boards of its own: the plain texture";
    Frame();
    const auto meshes = MeshesOf(*DeckNode(deck));
    EXPECT_EQ(deck->GetTexture(), meshes[4]->material.baseTexture.Get());
}
