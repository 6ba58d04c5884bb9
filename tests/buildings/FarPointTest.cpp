// Every object that builds along a line drawn on the ground, with one point of its line miles away (a
// damaged document, a slip of the keyboard): fences, retaining walls, edging, deck railings, paths and
// streams each build no more than their limits allow, so that such a document opens at once.
#include "HardscapeFixture.h"

#include "core/App.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"
#include "objects/landscape/Path.h"
#include "objects/water/RippleSurface.h"
#include "objects/water/Stream.h"
#include "objects/water/WaterClasses.h"

#include <algorithm>
#include <cmath>
#include <functional>

using hardscape::HardscapeTest;

namespace {

constexpr float Far = 4000000.0f;
constexpr const char* StyleFile = "data\\deck_fence\\fence_style\\test.sty";
// The far corner of the ground, the farthest a line within the garden reaches.
constexpr float GroundEdge = 2600.0f;

class FarPointTest : public HardscapeTest {
protected:
    void SetUp() override {
        HardscapeTest::SetUp();
        WritePartModels();
        // The usual style: posts every 96 with two rails and boards 6 wide.
        WriteDataFile(StyleFile, "[Class]=Fence\nPostHeight=72\nBoardWidth=6\nBoardHeight=72\nBoardSpacing=1\n"
                                 "BoardOffset=0\nPostSpacing=96\nRailOffset=8\nRailStyle=0\nBoardStyle=0\nCapStyle=1\n"
                                 "NumRails=2\nTexture=data\\deck_fence\\wood1.jpg\n");
        RegisterWaterClasses();
        Path::BuildDefaultProps();
        Stream::BuildDefaultProps();
    }

    static size_t VerticesOf(const ModelNode& node) {
        size_t count = 0;
        for (const Mesh* mesh : MeshesOf(node)) {
            count += size_t(mesh->GetVertexCount());
        }
        return count;
    }
};

} // namespace

TEST_F(FarPointTest, ALineToAPointMilesAwayBuildsWithinItsLimits) {
    using Maker = std::function<Object*(const std::vector<Vec3>&)>;
    using Measure = std::function<size_t(Object*)>;
    struct Case {
        const char* name;
        Maker make;
        // How much the object built.
        Measure measure;
        // How much it builds with its point miles away; 0 for as much as with the point at the ground's edge.
        size_t far;
    };
    auto wall = [this](bool edging) {
        return [this, edging](const std::vector<Vec3>& points) -> Object* {
            const std::vector<float> ones(points.size(), 1.0f);
            const std::vector<float> widths(points.size(), 6.0f);
            const std::vector<float> heights(points.size(), 20.0f);
            if (edging) {
                auto* edge = Make<Edging>();
                edge->Create(points, ones, false, widths, heights);
                return edge;
            }
            auto* retWall = Make<RetWall>();
            retWall->Create(points, ones, false, widths, heights, true, false, true);
            return retWall;
        };
    };
    const Measure wallVertices = [](Object* o) { return VerticesOf(static_cast<RetWall*>(o)->GetModel()->GetRoot()); };
    const Case cases[] = {
        // Sections of 96 toward the far point until the fence has as many as any garden's, 1,024.
        {"fence",
         [this](const std::vector<Vec3>& points) -> Object* {
             auto* fence = Make<Fence>();
             fence->Create(points, "", StyleFile, 0, false, false);
             return fence;
         },
         [](Object* o) { return MeshesOf(static_cast<Fence*>(o)->GetModel()->GetRoot()).size(); }, 1024},
        // 200 divisions along, as for any wall longer than the ground is wide.
        {"retaining wall", wall(false), wallVertices, 0},
        {"edging", wall(true), wallVertices, 0},
        // The railings to and from the far corner spread 1,024 balusters (20 vertices each) between their
        // two rails (24 each), and so stay small enough to be drawn.
        {"deck railing",
         [this](const std::vector<Vec3>& points) -> Object* {
             auto* deck = Make<Deck>();
             deck->Create({points[0], points[2], points[1] + Vec3(600, 0, 0), points[1]}, Deck::DefaultTexture, 24, 0,
                          1, true);
             return deck;
         },
         [](Object* o) {
             const auto meshes = MeshesOf(*static_cast<Deck*>(o)->GetModel()->FindNode("Deck"));
             size_t largest = 0;
             // The railings of the four edges come before the boards and the frame.
             for (size_t i = 0; i < 4 && i < meshes.size(); ++i) {
                 largest = std::max(largest, size_t(meshes[i]->GetVertexCount()));
             }
             return largest;
         },
         2 * 24 + 1024 * 20},
        // A deck over a square reaching miles away stops its grid of ground posts after 16,384 places, five
        // times the most a deck over the whole ground holds.
        {"deck ground posts",
         [this](const std::vector<Vec3>& points) -> Object* {
             const float side = points[1].z - points[0].z;
             auto* deck = Make<Deck>();
             deck->Create({points[0], points[0] + Vec3(side, 0, 0), points[0] + Vec3(side, 0, side), points[1]},
                          Deck::DefaultTexture, 24, 0, 1, false);
             return deck;
         },
         [](Object* o) {
             // Each ground post's foot: four corners facing down on the ground.
             size_t feet = 0;
             for (const Mesh* mesh : MeshesOf(*static_cast<Deck*>(o)->GetModel()->FindNode("Deck"))) {
                 for (const MeshVertex& v : mesh->GetVertices()) {
                     feet += std::fabs(v.y) < 1e-3f && v.ny < -0.99f ? 1 : 0;
                 }
             }
             return feet / 4;
         },
         16384},
        // 64 ribbon points for each point of the centre line.
        {"path",
         [this](const std::vector<Vec3>& points) -> Object* {
             auto* path = Make<Path>();
             path->Create(points, {}, std::vector<float>(points.size(), 36.0f));
             return path;
         },
         [](Object* o) { return static_cast<Path*>(o)->GetRibbon().points.size(); }, 0},
        // A water grid of at most 180 rows.
        {"stream",
         [this](const std::vector<Vec3>& points) -> Object* {
             auto* stream = Make<Stream>();
             stream->Create(points, {}, std::vector<float>(points.size(), 42.0f));
             return stream;
         },
         [](Object* o) {
             const RippleSurface* water = static_cast<Stream*>(o)->GetWaterSurface();
             return water != nullptr ? size_t(water->GetRows()) : 0u;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = [](float z) {
            return std::vector<Vec3>{Vec3(600, 0, 600), Vec3(600, 0, z), Vec3(1200, 0, 600)};
        };
        Object* near = c.make(line(GroundEdge));
        ASSERT_NE(near, nullptr);
        Frame();
        const size_t atEdge = c.measure(near);
        EXPECT_GT(atEdge, 0u);
        scene->DeleteObject(near, true);
        Object* far = c.make(line(Far));
        ASSERT_NE(far, nullptr);
        Frame();
        EXPECT_EQ(c.measure(far), c.far != 0 ? c.far : atEdge);
        scene->DeleteObject(far, true);
        Frame();
    }
}

TEST_F(FarPointTest, AFenceToAPointMilesAwayRunsFromItsStartUntilItsLastSection) {
    auto* fence = Make<Fence>();
    fence->Create({Vec3(600, 0, 600), Vec3(600, 0, Far), Vec3(1200, 0, 600)}, "", StyleFile, 0, false, false);
    const auto sections = MeshesOf(fence->GetModel()->GetRoot());
    ASSERT_EQ(1024u, sections.size());
    // The fence is cut short at its far end: its sections run every 96 from its first point on.
    EXPECT_NEAR(600, BoxOf(*sections.front()).min.z, 3.0f);
    EXPECT_NEAR(600 + 96.0f * 1024, fence->GetModel()->GetBounds().max.z, 4.0f);
    const std::string log = Log();
    const std::string stop = "the fence stops after 1024 sections";
    EXPECT_NE(log.find(stop), std::string::npos);
    EXPECT_EQ(log.find(stop), log.rfind(stop)) << "once for one build";
}
