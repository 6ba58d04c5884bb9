/*
 * Checks the builders of triangle lists, strips and vertex arrays. Triangulation is judged by its
 * properties rather than by fixed triangles: the areas must add up to the polygon's and every
 * triangle must face the given normal. Outline cleaning, grid indices and seam strips are checked
 * against exact results or index rules, and lofts and tubes by their vertex positions, normals and
 * texture coordinates.
 */
#include "geometry/MeshHelpers.h"

#include "geometry/Plane.h"
#include "geometry/PointList.h"
#include "geometry/Rect.h"

#include "GeometryTestUtil.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The length of a cross product has no sign, so a flipped triangle still adds its area. Facing
// therefore needs a check of its own.
float TriangleArea(const Vec3& a, const Vec3& b, const Vec3& c) { return 0.5f * (b - a).Cross(c - a).Length(); }

std::vector<Vec3> Reversed(std::vector<Vec3> points) {
    std::reverse(points.begin(), points.end());
    return points;
}

// Ground-plane outlines (x, z) and what their triangulation must give.
struct Shape {
    std::string name;
    std::vector<Vec2> outline;
    // A simple outline of n corners gives n - 2 triangles once needless points are gone:
    // point_on_edge has five points, of which four count, so it gives 2.
    int triangles;
    float area;
};

// The table is a static inside a function because the test instantiation below asks for its size
// during static initialization. It is built on the first call, whatever the order of the globals.
const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2, 1.0f},
        {"triangle", {{0, 0}, {4, 0}, {0, 3}}, 1, 6.0f},
        {"l_hexagon", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 4, 3.0f},
        {"u_octagon", {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 6, 5.0f},
        {"arrow", {{0, 0}, {2, 1}, {4, 0}, {2, 4}}, 2, 6.0f},
        {"point_on_edge", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}, 2, 1.0f},
        {"repeated_point", {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}, 2, 4.0f},
        {"comb",
         {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
         10,
         11.0f},
    };
    return shapes;
}

// The plane a shape is laid in, by the normal it faces.
Vec3 Place(const Vec2& p, const Vec3& normal) {
    // The sign of the normal is ignored, so opposite normals receive the same points in the same
    // order. The winding of the triangles must then come from the normal, not from the outline.
    if (std::fabs(normal.x) > 0.5f) {
        return {0.0f, p.x, p.y};
    }
    if (std::fabs(normal.z) > 0.5f) {
        return {p.x, p.y, 0.0f};
    }
    return {p.x, 0.0f, p.y};
}

// The first parameter is an index into Shapes(), the second the normal the triangles must face.
class Triangulation : public testing::TestWithParam<std::tuple<size_t, Vec3>> {};

} // namespace

TEST_P(Triangulation, CoversTheShapeWithClockwiseTrianglesInEitherDirection) {
    const auto [which, normal] = GetParam();
    const Shape& shape = Shapes()[which];
    std::vector<Vec3> polygon;
    for (const Vec2& p : shape.outline) {
        polygon.push_back(Place(p, normal));
    }
    std::vector<Vec3> forward;
    std::vector<Vec3> backward;
    ASSERT_TRUE(TriangulateConcavePolygon(polygon, normal, forward)) << shape.name;
    ASSERT_TRUE(TriangulateConcavePolygon(Reversed(polygon), normal, backward)) << shape.name;
    // Compared exactly and in order, so the direction of the outline must not influence which ears
    // are cut or when.
    EXPECT_EQ(forward, backward) << shape.name;
    ASSERT_EQ(forward.size(), size_t(3 * shape.triangles)) << shape.name;
    float area = 0.0f;
    for (size_t i = 0; i < forward.size(); i += 3) {
        area += TriangleArea(forward[i], forward[i + 1], forward[i + 2]);
        // Both vectors have unit length, so a dot product near 1 means the same facing; a triangle
        // wound the other way would give -1.
        EXPECT_GT(TriangleNormal(forward[i], forward[i + 1], forward[i + 2]).Dot(normal), 0.99f)
            << shape.name << " triangle " << i / 3;
    }
    EXPECT_NEAR(area, shape.area, 1e-4f) << shape.name;
}

// Eight shapes with six normals each give 48 tests.
INSTANTIATE_TEST_SUITE_P(MeshHelpers, Triangulation,
                         testing::Combine(testing::Range(size_t(0), Shapes().size()),
                                          testing::Values(Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(-1, 0, 0),
                                                          Vec3(0, 0, 1), Vec3(0, 0, -1))),
                         [](const testing::TestParamInfo<std::tuple<size_t, Vec3>>& param) {
                             // Test names may hold only letters, digits and underscores, so a sign
                             // is written as p or n: square facing -Y becomes square_ny.
                             const Vec3 n = std::get<1>(param.param);
                             const char* facing = n.x > 0.5f    ? "px"
                                                  : n.x < -0.5f ? "nx"
                                                  : n.y > 0.5f  ? "py"
                                                  : n.y < -0.5f ? "ny"
                                                  : n.z > 0.5f  ? "pz"
                                                                : "nz";
                             return Shapes()[std::get<0>(param.param)].name + "_" + facing;
                         });

TEST(MeshHelpers, TriangulationRefusesDegenerateOutlines) {
    std::vector<Vec3> out;
    // Three kinds of refusal follow: corners that all lie within 0.1 of each other, fewer than
    // three points, and points on one line.
    EXPECT_FALSE(
        TriangulateConcavePolygon({{0, 0, 0}, {0.05f, 0, 0}, {0.05f, 0, 0.05f}, {0, 0, 0.08f}}, {0, 1, 0}, out));
    EXPECT_FALSE(TriangulateConcavePolygon({{0, 0, 0}, {1, 0, 0}}, {0, 1, 0}, out));
    EXPECT_FALSE(TriangulateConcavePolygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 0}, out));
    // Checked before the figure eight, so the test promises nothing about what a self-crossing
    // outline leaves in the output.
    EXPECT_TRUE(out.empty());
    // A figure eight crosses itself.
    EXPECT_FALSE(TriangulateConcavePolygon({{0, 0, 0}, {4, 0, 4}, {4, 0, 0}, {0, 0, 4}}, {0, 1, 0}, out));
}

namespace {

// Ground-plane outlines with holes, as the letters of a font have them.
struct HoledShape {
    std::string name;
    std::vector<Vec2> outline;
    std::vector<std::vector<Vec2>> holes;
    // The outline's area less that of the holes. For blocked_bridge the notch takes 0.4 x 3.5 / 2
    // = 0.7 and the hole 1.5 x 1 = 1.5 from the square of 36.
    float area;
};

// Built on first use for the same reason as Shapes().
const std::vector<HoledShape>& HoledShapes() {
    static const std::vector<HoledShape> shapes = {
        {"ring", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}}, 12.0f},
        // Two holes one above the other, as in a B, and one of them running the other way.
        {"two_holes",
         {{0, 0}, {4, 0}, {4, 7}, {0, 7}},
         {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {{1, 6}, {3, 6}, {3, 4}, {1, 4}}},
         20.0f},
        // The tip of a notch stands between the hole and the corner the ray from the hole points to, so the
        // bridge goes to the tip instead.
        {"blocked_bridge",
         {{0, 0}, {6, 0}, {6, 6}, {4, 6}, {3.8f, 2.5f}, {3.6f, 6}, {0, 6}},
         {{{1, 2}, {2.5f, 2}, {2.5f, 3}, {1, 3}}},
         36.0f - 0.7f - 1.5f},
        {"side_by_side",
         {{0, 0}, {7, 0}, {7, 3}, {0, 3}},
         {{{1, 1}, {3, 1}, {3, 2}, {1, 2}}, {{4, 1}, {6, 1}, {6, 2}, {4, 2}}},
         17.0f},
    };
    return shapes;
}

bool InsideXZ(const std::vector<Vec2>& polygon, const Vec3& p) {
    std::vector<Vec3> points;
    for (const Vec2& q : polygon) {
        points.push_back({q.x, 0, q.y});
    }
    return PointInPolygonXZ(points, Vec2(p.x, p.z));
}

// The parameter is an index into HoledShapes().
class HoledTriangulation : public testing::TestWithParam<size_t> {};

} // namespace

TEST_P(HoledTriangulation, CoversTheShapeAndLeavesTheHolesOpen) {
    const HoledShape& shape = HoledShapes()[GetParam()];
    // The outline and holes are laid out alike for both normals, so the triangles must turn over
    // with the normal alone.
    for (const Vec3 normal : {Vec3(0, 1, 0), Vec3(0, -1, 0)}) {
        std::vector<Vec3> outer;
        for (const Vec2& p : shape.outline) {
            outer.push_back({p.x, 0, p.y});
        }
        std::vector<std::vector<Vec3>> holes;
        for (const auto& hole : shape.holes) {
            holes.emplace_back();
            for (const Vec2& p : hole) {
                holes.back().push_back({p.x, 0, p.y});
            }
        }
        std::vector<Vec3> triangles;
        ASSERT_TRUE(TriangulatePolygonWithHoles(outer, holes, normal, triangles)) << shape.name;
        float area = 0.0f;
        for (size_t i = 0; i < triangles.size(); i += 3) {
            area += TriangleArea(triangles[i], triangles[i + 1], triangles[i + 2]);
            EXPECT_GT(TriangleNormal(triangles[i], triangles[i + 1], triangles[i + 2]).Dot(normal), 0.99f)
                << shape.name << " triangle " << i / 3;
            // The centroid always lies inside its triangle, which catches a triangle filling a
            // hole. One that only reaches partly into a hole may keep its centroid outside, and
            // then the area sum shows the excess.
            const Vec3 centre = (triangles[i] + triangles[i + 1] + triangles[i + 2]) * (1.0f / 3.0f);
            EXPECT_TRUE(InsideXZ(shape.outline, centre)) << shape.name;
            for (const auto& hole : shape.holes) {
                EXPECT_FALSE(InsideXZ(hole, centre)) << shape.name << " triangle " << i / 3 << " in a hole";
            }
        }
        EXPECT_NEAR(area, shape.area, 1e-3f) << shape.name;
    }
}

INSTANTIATE_TEST_SUITE_P(MeshHelpers, HoledTriangulation, testing::Range(size_t(0), HoledShapes().size()),
                         [](const testing::TestParamInfo<size_t>& param) { return HoledShapes()[param.param].name; });

TEST(MeshHelpers, RemoveClosePointsDropsRepeatsAndPointsOnTheLine) {
    std::vector<Vec3> points = {{0, 0, 0}, {0.01f, 0, 0}, {5, 0, 0}, {10, 0, 0.02f}, {10, 0, 10}, {0, 0, 10}};
    std::vector<int> removed;
    EXPECT_EQ(RemoveClosePoints(points, &removed, 0.1f), 4);
    // Positions refer to the list as it stands at each removal. The repeat at 1 goes first, (5, 0,
    // 0) moves down to 1, and it goes next because it is only 0.01 off the line to (10, 0, 0.02).
    EXPECT_EQ(removed, (std::vector<int>{1, 1}));
    EXPECT_EQ(points, (std::vector<Vec3>{{0, 0, 0}, {10, 0, 0.02f}, {10, 0, 10}, {0, 0, 10}}));

    // The closing edge counts: the first point repeats the last, and a lone point stays.
    std::vector<Vec3> closing = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0.05f, 0, 0}};
    EXPECT_EQ(RemoveClosePoints(closing, nullptr, 0.1f), 3);
    std::vector<Vec3> lone = {{1, 2, 3}};
    // The next point round from a lone point is itself, at distance 0, and that must not count as
    // a repeat.
    EXPECT_EQ(RemoveClosePoints(lone, nullptr, 0.1f), 1);
    // Once the walk comes round, the first points go when they lie on the line from the last point to the
    // point after them, at position 0.
    std::vector<Vec3> round = {{5, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}, {2, 0, 0}};
    removed.clear();
    EXPECT_EQ(RemoveClosePoints(round, &removed, 0.1f), 4);
    // (2, 0, 0) at 5 lies between (0, 0, 0) and (5, 0, 0). With it gone, (5, 0, 0) at 0 lies
    // between the new last point and (10, 0, 0).
    EXPECT_EQ(removed, (std::vector<int>{5, 0}));
    EXPECT_EQ(round, (std::vector<Vec3>{{10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}}));

    EXPECT_TRUE(Vec3NearlyEqual({1, 1, 1}, {1.05f, 0.95f, 1}, 0.1f));
    // A difference equal to the tolerance is not near.
    EXPECT_FALSE(Vec3NearlyEqual({0, 0, 0}, {0.5f, 0, 0}, 0.5f));
}

// A finely drawn round outline loses the points that lie on the line between their neighbours, but every
// point it loses stays within the tolerance of the outline it keeps: the kept outline does not creep inside
// the curve, however many points in a row go (it kept 12 points of the 10,000).
TEST(MeshHelpers, RemoveClosePointsKeepsEveryPointNearTheOutlineItKeeps) {
    // Neighbouring points are about 3.77 or 0.377 apart, and each is off the line between its
    // neighbours by only about 0.012 or 0.0001. A test against the nearest neighbours alone would
    // thus let every point go, one after another.
    for (const int count : {1000, 10000}) {
        std::vector<Vec3> circle;
        for (int i = 0; i < count; ++i) {
            const float a = 6.2831853f * float(i) / float(count);
            circle.emplace_back(600 * std::cos(a), 0, 600 * std::sin(a));
        }
        std::vector<Vec3> kept = circle;
        RemoveClosePoints(kept, nullptr, 0.1f);
        ASSERT_GE(kept.size(), 3u);
        float farthest = 0;
        for (const Vec3& p : circle) {
            float nearest = 9999999.0f;
            for (size_t k = 0; k < kept.size(); ++k) {
                // The remainder joins the last kept point to the first, so the closing edge is
                // measured too.
                nearest = std::min(nearest, p.Distance(ClosestPointOnSegment(p, kept[k], kept[(k + 1) % kept.size()])));
            }
            farthest = std::max(farthest, nearest);
        }
        EXPECT_LT(farthest, 0.1f) << count << " points, " << kept.size() << " kept";
    }
}

// Large polygons of many reflex corners, a comb of teeth and a spiral arm, clip to ears that cover them
// exactly: a point that the test for points inside an ear missed would give overlapping triangles, whose
// areas add up to more than the polygon's.
TEST(MeshHelpers, LargePolygonsClipIntoTrianglesThatCoverThemExactly) {
    // The zigzag runs between z = 0 and 30 under a flat edge at z = 60. Its peaks at 30 push into
    // the polygon and are the reflex corners. The area is 2999 x (60 - 15) = 134955.
    std::vector<Vec3> comb;
    for (int i = 0; i < 3000; ++i) {
        comb.push_back({float(i), 0, i % 2 == 0 ? 0.0f : 30.0f});
    }
    comb.push_back({2999, 0, 60});
    comb.push_back({0, 0, 60});
    std::vector<Vec3> spiral;
    // The arm runs outwards and then back 6 units nearer the centre. Each turn gains 8 x 6.28,
    // about 50 units, so the arm never meets its next turn.
    for (int i = 0; i < 600; ++i) {
        const float a = 0.1f * float(i);
        spiral.push_back({(100 + 8 * a) * std::cos(a), 0, (100 + 8 * a) * std::sin(a)});
    }
    for (int i = 599; i >= 0; --i) {
        const float a = 0.1f * float(i);
        spiral.push_back({(94 + 8 * a) * std::cos(a), 0, (94 + 8 * a) * std::sin(a)});
    }
    for (const std::vector<Vec3>* polygon : {&comb, &spiral}) {
        std::vector<Vec3> triangles;
        ASSERT_TRUE(TriangulateConcavePolygon(*polygon, Vec3(0, 1, 0), triangles)) << polygon->size();
        // No corner may be dropped or left over: the comb's 3002 points give 3000 triangles and
        // the spiral's 1200 give 1198.
        ASSERT_EQ(triangles.size(), 3 * (polygon->size() - 2));
        // Summed in double so that rounding over thousands of triangles stays far below the
        // tolerance.
        double area = 0;
        for (size_t t = 0; t < triangles.size(); t += 3) {
            area += PolygonArea({triangles[t], triangles[t + 1], triangles[t + 2]});
        }
        EXPECT_NEAR(area, PolygonArea(*polygon), 1e-3 * PolygonArea(*polygon)) << polygon->size();
    }
}

TEST(MeshHelpers, GridTrianglesAndStrips) {
    uint16_t grid[12];
    // The returned pointer stands just past the last index written, so calls can follow one
    // another in one buffer. Three columns by two rows of vertices make two cells of six indices.
    EXPECT_EQ(GridTriangleIndices(grid, 3, 2), grid + 12);
    EXPECT_EQ(std::vector<uint16_t>(grid, grid + 12), (std::vector<uint16_t>{0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5}));

    EXPECT_EQ(TriStripIndexCount(2, 2), 4);
    // Two rows of cells take six indices each, and joining them takes two more.
    EXPECT_EQ(TriStripIndexCount(3, 3), 14);
    std::vector<uint16_t> strip(14);
    BuildTriStrip(strip.data(), 14, 5, Rect{1, 1, 4, 4});
    // The right and bottom of the rectangle are exclusive, so it covers vertices 1 to 3 each way,
    // starting at 1 x 5 + 1 = 6. The doubled 13 and 11 make triangles without area that carry the
    // strip to the next row.
    EXPECT_EQ(strip, (std::vector<uint16_t>{6, 11, 7, 12, 8, 13, 13, 11, 11, 16, 12, 17, 13, 18}));
    // 12 would hold the two rows but not the join; the count must match exactly.
    EXPECT_DEATH(BuildTriStrip(strip.data(), 12, 5, Rect{1, 1, 4, 4}), "Invalid # of indices passed to BuildTriStrip");
}

using StitchFunction = void (*)(uint16_t*, int, int, int);

// Which of a pair's indices lies on the stitched edge, and the row or column test of the edge and of the
// inner line beside it.
struct StitchCase {
    const char* name;
    StitchFunction function;
    // Whichever line has the smaller row or column number leads each pair: the edge itself at the
    // first row or column, the inner line at the last.
    bool edgeFirst;
    std::function<bool(int row, int column, int n)> onEdge;
    std::function<bool(int row, int column, int n)> onInner;
};

// Parameters: an index into the cases, then the vertices per side of this patch and of its
// neighbour.
class SeamStrip : public testing::TestWithParam<std::tuple<int, std::tuple<int, int>>> {};

TEST_P(SeamStrip, SnapsToTheNeighboursVerticesAndWalksTheInnerLine) {
    static const StitchCase cases[] = {
        {"first row", StitchStripFirstRow, true, [](int r, int, int) { return r == 0; },
         [](int r, int, int) { return r == 1; }},
        {"last row", StitchStripLastRow, false, [](int r, int, int n) { return r == n - 1; },
         [](int r, int, int n) { return r == n - 2; }},
        {"first column", StitchStripFirstColumn, true, [](int, int c, int) { return c == 0; },
         [](int, int c, int) { return c == 1; }},
        {"last column", StitchStripLastColumn, true, [](int, int c, int n) { return c == n - 1; },
         [](int, int c, int n) { return c == n - 2; }},
    };
    const auto [which, sizes] = GetParam();
    const auto [n, m] = sizes;
    const StitchCase& c = cases[which];
    const int count = StitchStripIndexCount(n, m);
    // With equal sides there is a pair for each edge vertex, 66 indices for 33. With a coarser
    // neighbour there is one pair fewer, 8 indices for sides of 5 and 3.
    EXPECT_EQ(count, 2 * (m == n ? n : n - 1));
    std::vector<uint16_t> out(static_cast<size_t>(count));
    c.function(out.data(), count, n, m);
    // How many of this patch's edges one edge of the neighbour spans: (33 - 1) / (17 - 1) = 2, and
    // 8 for sides of 9 and 2, where only the corners are shared.
    const int step = (n - 1) / (m - 1);
    for (int k = 0; k < count / 2; ++k) {
        const int edge = out[size_t(2 * k + (c.edgeFirst ? 0 : 1))];
        const int inner = out[size_t(2 * k + (c.edgeFirst ? 1 : 0))];
        // The patch has n x n vertices stored row by row, so division gives the row and the
        // remainder the column.
        EXPECT_TRUE(c.onEdge(edge / n, edge % n, n)) << c.name << " pair " << k;
        EXPECT_TRUE(c.onInner(inner / n, inner % n, n)) << c.name << " pair " << k;
        // Along the edge only every step-th vertex exists on the neighbour's side.
        const int along = c.onEdge(edge / n, 0, n) && c.onEdge(edge / n, n - 1, n) ? edge % n : edge / n;
        EXPECT_EQ(along % step, 0) << c.name << " pair " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(MeshHelpers, SeamStrip,
                         testing::Combine(testing::Range(0, 4),
                                          testing::Values(std::make_tuple(33, 17), std::make_tuple(33, 33),
                                                          std::make_tuple(17, 5), std::make_tuple(33, 5),
                                                          std::make_tuple(5, 3), std::make_tuple(9, 2))));

TEST(MeshHelpers, SeamStripOfASmallPatch) {
    std::vector<uint16_t> out(8);
    StitchStripFirstRow(out.data(), 8, 5, 3);
    // Edge vertices 1 and 3 are missing on the neighbour's side, so only 0, 2 and 4 appear. The
    // inner line walks 6, 7, 8 and then repeats 8 to close at the corner.
    EXPECT_EQ(out, (std::vector<uint16_t>{0, 6, 2, 7, 2, 8, 4, 8}));
    StitchStripLastRow(out.data(), 8, 5, 3);
    EXPECT_EQ(out, (std::vector<uint16_t>{16, 20, 17, 22, 18, 22, 18, 24}));
    EXPECT_DEATH(StitchStripFirstRow(out.data(), 6, 5, 3), "StitchStripFirstRow");
    // Four edges cannot be shared out evenly over the neighbour's three, so these sizes are
    // refused.
    EXPECT_DEATH(StitchStripFirstRow(out.data(), 8, 5, 4), "StitchStripFirstRow");
}

TEST(MeshHelpers, LoftSpansTheRailsWithNormalsThatAgreeWithItsTriangles) {
    const std::vector<Vec3> railA = {{0, 0, 0}, {6, 0, 0}, {12, 0, 0}};
    const std::vector<Vec3> railB = {{0, 0, 4}, {12, 0, 4}};
    MeshArrays loft;
    // Three columns across and four rows along, stored row by row. The rails need not have the
    // same number of points, as each is sampled by its length.
    ASSERT_TRUE(BuildLoftArrays(railA, railB, 3, 4, 0.5f, false, LoftMapping::Across, loft));
    ASSERT_EQ(loft.vertices.size(), 12u);
    ASSERT_EQ(loft.indices.size(), 36u);
    // Row 1 of rows 0 to 3, last column: a third of the way along railB, 12 / 3 = 4.
    ExpectNear(loft.vertices[1 * 3 + 2].position, {4, 0, 4});
    ExpectNear(loft.vertices[3 * 3 + 1].position, {12, 0, 2});
    EXPECT_NEAR(loft.vertices[3 * 3 + 1].u, 6.0f, 1e-5f); // 12 x 0.5
    EXPECT_NEAR(loft.vertices[3 * 3 + 1].v, 1.0f, 1e-5f); // 4 x 0.5 x 0.5
    for (size_t i = 0; i < loft.indices.size(); i += 3) {
        const PlainMeshVertex& a = loft.vertices[loft.indices[i]];
        const PlainMeshVertex& b = loft.vertices[loft.indices[i + 1]];
        const PlainMeshVertex& c = loft.vertices[loft.indices[i + 2]];
        const Vec3 face = TriangleNormal(a.position, b.position, c.position);
        EXPECT_NEAR(face.Dot(a.normal), 1.0f, 1e-5f);
        EXPECT_NEAR(face.Dot(c.normal), 1.0f, 1e-5f);
    }

    MeshArrays none;
    // An empty rail has nothing to sample, and a single column forms no triangles.
    EXPECT_FALSE(BuildLoftArrays(railA, {}, 3, 4, 1.0f, false, LoftMapping::Across, none));
    EXPECT_FALSE(BuildLoftArrays(railA, railB, 1, 4, 1.0f, false, LoftMapping::Across, none));
}

TEST(MeshHelpers, ClosedLoftJoinsTheNormalsOfItsFirstAndLastRows) {
    // A round wall: both rails go once round the same circle, at the foot and at the top.
    std::vector<Vec3> foot;
    std::vector<Vec3> top;
    for (int i = 0; i <= 8; ++i) {
        // The remainder makes the ninth point equal to the first to the last bit, so the rails
        // close without a gap.
        const float a = float(i % 8) * 0.785398f;
        foot.push_back({10 * std::cos(a), 0, 10 * std::sin(a)});
        top.push_back({10 * std::cos(a), 20, 10 * std::sin(a)});
    }
    MeshArrays wall;
    ASSERT_TRUE(BuildLoftArrays(foot, top, 3, 9, 1.0f, true, LoftMapping::Vertical, wall));
    for (int k = 0; k < 3; ++k) {
        const PlainMeshVertex& first = wall.vertices[size_t(k)];
        // Row 8 repeats the positions of row 0 as separate vertices, so their normals agree only
        // if the faces on both sides of the seam are joined.
        const PlainMeshVertex& last = wall.vertices[size_t(8 * 3 + k)];
        ExpectNear(first.normal, last.normal);
        // Each face beside the seam is turned 22.5 degrees from the radius, so a normal taken from
        // one side only would give about 0.92.
        EXPECT_GT(std::fabs(first.normal.x), 0.98f); // about along the radius at angle 0
        EXPECT_NEAR(first.v, first.position.y, 1e-5f);
    }
}

TEST(MeshHelpers, TubeRingsSurroundThePath) {
    const std::vector<Vec3> path = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}};
    MeshArrays tube;
    ASSERT_TRUE(BuildTubeArrays(path, 4, {1.0f, 2.0f, 3.0f}, tube));
    // Each ring has 4 + 1 vertices, the last repeating the first so that u can reach 1 at the
    // seam. Two bands of four sides with two triangles each make the 16 triangles.
    EXPECT_EQ(tube.vertices.size(), 15u);
    EXPECT_EQ(tube.indices.size(), 16u * 3u);
    for (int ring = 0; ring < 3; ++ring) {
        for (int k = 0; k <= 4; ++k) {
            const PlainMeshVertex& v = tube.vertices[size_t(ring * 5 + k)];
            // The radii are 1, 2 and 3, one for each path point, and the ring at the bend keeps
            // its radius without being stretched.
            EXPECT_NEAR(v.position.Distance(path[size_t(ring)]), float(ring + 1), 1e-4f) << ring << "," << k;
            EXPECT_NEAR(v.v, float(ring) * 0.5f, 1e-6f);
            EXPECT_NEAR(v.u, float(k) / 4.0f, 1e-6f);
        }
        ExpectNear(tube.vertices[size_t(ring * 5 + 4)].position, tube.vertices[size_t(ring * 5)].position);
    }
    // The first ring stands across its direction of travel (+z).
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(tube.vertices[size_t(k)].position.z, 0.0f, 1e-5f);
    }
    EXPECT_EQ(std::vector<uint16_t>(tube.indices.begin(), tube.indices.begin() + 6),
              (std::vector<uint16_t>{0, 5, 1, 1, 5, 6}));
    EXPECT_EQ(*std::max_element(tube.indices.begin(), tube.indices.end()), 14);

    MeshArrays none;
    // Refused because three path points need three radii; the single point below gives no
    // direction to set a ring across.
    EXPECT_FALSE(BuildTubeArrays(path, 4, {1.0f, 2.0f}, none));
    EXPECT_FALSE(BuildTubeArrays({{0, 0, 0}}, 4, {1.0f}, none));
}
