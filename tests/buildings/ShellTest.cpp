#include "HouseFixture.h"

#include "geometry/RayIntersect.h"
#include "objects/buildings/BuildingShell.h"

#include <algorithm>
#include <cmath>

using namespace house;

namespace {

enum class Roof { Flat, Hip, TwoGables, AllGables };

struct ShapeCase {
    const char* name;
    const std::vector<Vec3>& (*points)();
    // Two walls that face each other (or two walls of the triangle) as gable ends.
    std::set<int> opposite;
};

const ShapeCase Shapes[] = {
    {"rectangle", Rectangle, {0, 2}},
    {"square", Square, {0, 2}},
    {"L", Ell, {1, 4}},
    {"triangle", Triangle, {0, 1}},
};

std::set<int> AllOf(size_t n) {
    std::set<int> all;
    for (size_t i = 0; i < n; ++i) {
        all.insert(int(i));
    }
    return all;
}

// The sorted vertex positions of every mesh of a node, rounded, for comparing two builds.
std::vector<std::array<long, 3>> Signature(const ModelNode* node) {
    std::vector<std::array<long, 3>> all;
    if (node == nullptr) {
        return all;
    }
    for (const auto& mesh : node->GetMeshes()) {
        for (const MeshVertex& v : mesh->GetVertices()) {
            all.push_back({std::lround(v.x * 100), std::lround(v.y * 100), std::lround(v.z * 100)});
        }
    }
    std::sort(all.begin(), all.end());
    return all;
}

// The outward distance of a point from the wall from a to b of a clockwise footprint.
float OutwardOf(const Vec3& p, const Vec3& a, const Vec3& b) {
    Vec3 along = b - a;
    along.y = 0;
    along.Normalize();
    const Vec3 out = along.Cross(Vec3(0, 1, 0));
    return (p - a).Dot(out);
}

} // namespace

class ShellTest : public HouseTest {
protected:
    // The meshes hold textures of the libraries, which go with the fixture.
    void TearDown() override {
        model.SetRoot(std::make_unique<ModelNode>("", &model));
        HouseTest::TearDown();
    }

    bool Build(const std::vector<Vec3>& points, const std::set<int>& gables, float pitch, float elevation = 0.0f) {
        MakeOutline(outline, points, gables);
        model.InitEmpty();
        shell.roofPitch = pitch;
        shell.elevation = elevation;
        return BuildBuildingShell(model, outline, shell, floor);
    }

    ControlPointOutline outline;
    Model model{"Building1"};
    ShellStyle shell;
    float floor = -1.0f;
};

TEST_F(ShellTest, ShapesByRoofs) {
    for (const ShapeCase& shape : Shapes) {
        const std::vector<Vec3>& points = shape.points();
        const size_t n = points.size();
        for (const Roof roof : {Roof::Flat, Roof::Hip, Roof::TwoGables, Roof::AllGables}) {
            SCOPED_TRACE(std::string(shape.name) + " roof " + std::to_string(int(roof)));
            const std::set<int> gables =
                roof == Roof::TwoGables ? shape.opposite : (roof == Roof::AllGables ? AllOf(n) : std::set<int>());
            ASSERT_TRUE(Build(points, gables, roof == Roof::Flat ? 0.0f : 40.0f));
            EXPECT_FLOAT_EQ(floor, 0.0f);
            // All gables: the first wall takes the pitch, the others stand as gables under one sloped face.
            const size_t gableFaces = roof == Roof::TwoGables ? 2 : (roof == Roof::AllGables ? n - 1 : 0);
            // A wall each, the corner posts, and the gable triangles in one mesh.
            EXPECT_EQ(MeshCount(model, "Walls"), n + 1 + (gableFaces > 0 ? 1 : 0));
            // The flat slab alone; or the roof faces and the fascia with the soffits.
            EXPECT_EQ(MeshCount(model, "Roof"), roof == Roof::Flat ? 1u : 2u);
            EXPECT_EQ(Child(model, "Floor"), nullptr);

            std::vector<Vec3> footprint = points;
            std::vector<float> slopes(n, 40.0f * 0.017453292f);
            for (const int g : gables) {
                slopes[size_t(g)] = Shell::GableSlope;
            }
            if (roof == Roof::AllGables) {
                slopes[0] = 40.0f * 0.017453292f;
            }
            std::vector<RoofFace> faces;
            ASSERT_TRUE(BuildRoof(faces, footprint, slopes));
            ASSERT_EQ(faces.size(), n);
            EXPECT_EQ(size_t(std::count_if(faces.begin(), faces.end(), [](const RoofFace& f) { return f.IsGable(); })),
                      gableFaces);
            for (const RoofFace& face : faces) {
                EXPECT_GE(face.points.size(), 3u);
                EXPECT_GT(face.normal.y, 0.0f);
            }
        }
    }
}

TEST_F(ShellTest, GablesStandOnTheirWallsWithNoFasciaUnderThem) {
    ASSERT_TRUE(Build(Rectangle(), {0, 2}, 45.0f));
    const ModelNode* roof = Child(model, "Roof");
    ASSERT_NE(roof, nullptr);
    ASSERT_EQ(roof->GetMeshes().size(), 2u);
    // The gable walls are x = 0 and x = 480; the rakes overhang them, so nothing of the fascia stays in their
    // planes.
    for (const Vec3& p : PositionsOf(*roof->GetMeshes()[1], roof->GetMatrix())) {
        EXPECT_GT(std::fabs(p.x), 1.0f) << p.x << " " << p.y << " " << p.z;
        EXPECT_GT(std::fabs(p.x - 480.0f), 1.0f);
    }
    // The gable triangles: in the wall material on the walls, from the wall top up to the ridge.
    const ModelNode* walls = Child(model, "Walls");
    const Mesh& gables = *walls->GetMeshes().back();
    float top = 0.0f;
    for (const Vec3& p : PositionsOf(gables)) {
        EXPECT_TRUE(std::fabs(p.x) < 1.1f || std::fabs(p.x - 480.0f) < 1.1f) << p.x;
        EXPECT_GE(p.y, shell.wallHeight - 1e-3f);
        top = std::max(top, p.y);
    }
    EXPECT_NEAR(top, shell.wallHeight + 120.0f, 0.5f);
}

TEST_F(ShellTest, FlatBelowTheThreshold) {
    for (const float pitch : {0.0f, 0.01f}) {
        ASSERT_TRUE(Build(Rectangle(), {}, pitch));
        const ModelNode* roof = Child(model, "Roof");
        ASSERT_EQ(roof->GetMeshes().size(), 1u);
        EXPECT_FLOAT_EQ(roof->GetMatrix()._42, shell.wallHeight);
        for (const Vec3& p : PositionsOf(*roof->GetMeshes()[0])) {
            EXPECT_FLOAT_EQ(p.y, 0.0f);
        }
    }
}

TEST_F(ShellTest, PointsTooCloseLeaveNoShell) {
    // One edge of the triangle is shorter than 2: its end points are one, and two points do not make a house.
    const std::vector<Vec3> thin = {{0, 0, 0}, {0, 0, 1.5f}, {300, 0, 0}};
    EXPECT_FALSE(Build(thin, {}, 45.0f));
    EXPECT_TRUE(LogHas("Invalid building shape"));
    EXPECT_TRUE(model.GetRoot().GetChildren().empty());
}

TEST_F(ShellTest, FloorSlabOnlyAboveOneInch) {
    ASSERT_TRUE(Build(Rectangle(), {}, 45.0f, 1.0f));
    EXPECT_EQ(Child(model, "Floor"), nullptr);
    EXPECT_FLOAT_EQ(floor, 1.0f);
    ASSERT_TRUE(Build(Rectangle(), {}, 45.0f, 1.5f));
    const ModelNode* slab = Child(model, "Floor");
    ASSERT_NE(slab, nullptr);
    EXPECT_FLOAT_EQ(slab->GetMatrix()._42, 1.5f);
    // The outline's points come to the floor.
    for (int32_t i = 0; i < outline.GetPointCount(); ++i) {
        EXPECT_FLOAT_EQ(outline.GetPoint(i).y, 1.5f);
    }
}

TEST_F(ShellTest, BothWindingsBuildTheSameShell) {
    for (const ShapeCase& shape : Shapes) {
        SCOPED_TRACE(shape.name);
        const std::vector<Vec3>& points = shape.points();
        const size_t n = points.size();
        ASSERT_TRUE(Build(points, shape.opposite, 35.0f));
        const auto walls = Signature(Child(model, "Walls"));
        const auto roof = Signature(Child(model, "Roof"));
        // The same walls the other way round: the wall from point i to i + 1 is the one from reversed point
        // n - 2 - i to n - 1 - i.
        std::vector<Vec3> reversed(points.rbegin(), points.rend());
        std::set<int> flags;
        for (const int g : shape.opposite) {
            flags.insert(int((2 * n - 2 - size_t(g)) % n));
        }
        ASSERT_TRUE(Build(reversed, flags, 35.0f));
        EXPECT_EQ(Signature(Child(model, "Walls")), walls);
        EXPECT_EQ(Signature(Child(model, "Roof")), roof);
    }
}

TEST_F(ShellTest, EavesReachOutElevenPointNine) {
    std::vector<float> slopes(4, 45.0f * 0.017453292f);
    std::vector<RoofFace> faces;
    ASSERT_TRUE(BuildRoof(faces, Rectangle(), slopes));
    EXPECT_EQ(Shell::NoLimit, MaxSafeOverhang(faces, 12.0f));
    ExtendRoofOverhang(faces, 12.0f);
    for (size_t i = 0; i < 4; ++i) {
        const Vec3& a = Rectangle()[i];
        const Vec3& b = Rectangle()[(i + 1) % 4];
        EXPECT_NEAR(OutwardOf(faces[i].points[0], a, b), 11.9f, 1e-3f);
        EXPECT_NEAR(OutwardOf(faces[i].points[1], a, b), 11.9f, 1e-3f);
        // Down the roof plane: 11.9 below the wall top at 45 degrees.
        EXPECT_NEAR(faces[i].points[0].y, -11.9f, 1e-3f);
    }
}

TEST_F(ShellTest, ANarrowCourtLimitsTheWholeOverhang) {
    // A U whose court is 16 wide: the eave at the bottom of the court, between two valleys, would vanish at
    // 8; every eave of the roof stops at 7.9.
    const std::vector<Vec3> u = {{0, 0, 0},     {0, 0, 300},   {200, 0, 300}, {200, 0, 100},
                                 {216, 0, 100}, {216, 0, 300}, {416, 0, 300}, {416, 0, 0}};
    std::vector<float> slopes(u.size(), 45.0f * 0.017453292f);
    std::vector<RoofFace> faces;
    ASSERT_TRUE(BuildRoof(faces, u, slopes));
    EXPECT_NEAR(MaxSafeOverhang(faces, 12.0f), 8.0f, 1e-3f);
    ExtendRoofOverhang(faces, 12.0f);
    for (size_t i = 0; i < u.size(); ++i) {
        EXPECT_NEAR(OutwardOf(faces[i].points[0], u[i], u[(i + 1) % u.size()]), 7.9f, 1e-3f) << i;
    }
}

TEST_F(ShellTest, OverhangMeetingsBeyondTheMoveDoNotLimit) {
    // Two eave ends whose paths pass closest at 5/6 of the move along one and 5/3 along the other: they never
    // meet on the way out. Held to 0..1 the second would stop at the end of its move, and the eave would seem
    // to vanish 11 out, short of the 12 asked.
    RoofFace face;
    face.points = {{0, 0, 0}, {30, 0, 0}, {15, 10, -10}};
    face.gableIds.assign(3, 0);
    face.offsetDirections = {{0, 1, 1}, {-1, 0, 1}, {}};
    const Vec3 endA = face.points[0] + face.offsetDirections[0] * 12.0f;
    const Vec3 endB = face.points[1] + face.offsetDirections[1] * 12.0f;
    Vec3 onA;
    Vec3 onB;
    float s = 0;
    float t = 0;
    ASSERT_TRUE(ClosestPointsOfLines(face.points[0], endA, face.points[1], endB, onA, onB, s, t));
    EXPECT_NEAR(s, 5.0f / 6.0f, 1e-4f);
    EXPECT_NEAR(t, 5.0f / 3.0f, 1e-4f);
    ASSERT_TRUE(ClosestPointsOfSegments(face.points[0], endA, face.points[1], endB, onA, onB, s, t));
    EXPECT_NEAR(((onA + onB) * 0.5f).z, 11.0f, 1e-3f);
    EXPECT_EQ(MaxSafeOverhang({face}, 12.0f), Shell::NoLimit);
}

TEST_F(ShellTest, EavesNeverMoveInward) {
    std::vector<float> slopes(4, 45.0f * 0.017453292f);
    std::vector<RoofFace> faces;
    ASSERT_TRUE(BuildRoof(faces, Rectangle(), slopes));
    const std::vector<RoofFace> before = faces;
    // An overhang below the margin: the eaves stay on the walls rather than moving in.
    ExtendRoofOverhang(faces, 0.05f);
    for (size_t i = 0; i < faces.size(); ++i) {
        for (size_t j = 0; j < faces[i].points.size(); ++j) {
            EXPECT_EQ(faces[i].points[j], before[i].points[j]);
        }
    }
}

TEST_F(ShellTest, NearlySymmetricFootprintsStillGetTheirRoof) {
    // Regular polygons and stars drawn in float corners: their skeleton events fall a hair apart.
    struct Star {
        int corners;
        float inner;
    };
    for (const Star star : {Star{6, 800}, Star{20, 1000}, Star{24, 950}, Star{48, 1000}}) {
        std::vector<Vec3> points;
        for (int i = 0; i < star.corners; ++i) {
            const float a = -6.2831853f * float(i) / float(star.corners);
            const float r = i % 2 == 0 ? 1000.0f : star.inner;
            points.push_back(Vec3(1344.0f + r * std::cos(a), 0, 1200.0f + r * std::sin(a)));
        }
        std::vector<RoofFace> faces;
        EXPECT_TRUE(BuildRoof(faces, points, std::vector<float>(points.size(), 0.6f)))
            << star.corners << " corners, inner " << star.inner;
        EXPECT_EQ(faces.size(), points.size());
    }
    EXPECT_FALSE(LogHas("cannot build roof")) << Log();
}
