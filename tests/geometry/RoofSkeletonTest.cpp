#include "geometry/RoofSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double Deg = Pi / 180.0;

struct Corner {
    double x;
    double z;
    double slope;
};

std::vector<SkeletonInputVertex> Polygon(const std::vector<Corner>& corners) {
    std::vector<SkeletonInputVertex> polygon;
    for (const Corner& c : corners) {
        polygon.push_back({c.x, 0.0, c.z, c.slope});
    }
    return polygon;
}

std::vector<Corner> Uniform(const std::vector<std::pair<double, double>>& points, double slope) {
    std::vector<Corner> corners;
    for (const auto& p : points) {
        corners.push_back({p.first, p.second, slope});
    }
    return corners;
}

bool BuildLines(const std::vector<SkeletonInputVertex>& polygon, std::vector<SkeletonLine>& lines,
                SkeletonTieOrder order = SkeletonTieOrder::FirstComputed) {
    RoofSkeleton skeleton;
    skeleton.SetTieOrder(order);
    skeleton.Build(polygon);
    return skeleton.Result(lines, polygon);
}

// The face of every edge of a roof, traced from the lines' links. Every point must stand on its edge's roof
// plane: tan(slope) times its distance from the edge's line, on the inside. Each face is returned as its
// points, sorted, so that two constructions can be compared.
std::vector<std::vector<std::pair<double, double>>> CheckFaces(const std::vector<SkeletonInputVertex>& polygon,
                                                               const std::vector<SkeletonLine>& lines,
                                                               const std::string& name) {
    std::vector<std::vector<std::pair<double, double>>> faces;
    const size_t n = polygon.size();
    // The faces tile the outline: their areas in the plan add up to its area.
    double outlineArea = 0.0;
    double faceArea = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const SkeletonInputVertex& a = polygon[i];
        const SkeletonInputVertex& b = polygon[(i + 1) % n];
        outlineArea += a.x.value * b.z.value - b.x.value * a.z.value;
    }
    for (size_t i = 0; i < n; ++i) {
        const SkeletonInputVertex& a = polygon[i];
        const SkeletonInputVertex& b = polygon[(i + 1) % n];
        std::vector<SkeletonPoint> face;
        if (!RoofSkeleton::TraceFace(lines, a.x.value, a.z.value, b.x.value, b.z.value, face)) {
            ADD_FAILURE() << name << ": edge " << i << " traces no face";
            continue;
        }
        EXPECT_GE(face.size(), 3u) << name << " edge " << i;
        EXPECT_TRUE(face[0].SamePlace({a.x, 0.0, a.z}) && face[1].SamePlace({b.x, 0.0, b.z})) << name;
        const double dx = b.x.value - a.x.value;
        const double dz = b.z.value - a.z.value;
        const double length = std::hypot(dx, dz);
        const double rise = std::tan(a.slope.value);
        std::vector<std::pair<double, double>> points;
        for (const SkeletonPoint& p : face) {
            // Inside is to the right of the edge's direction.
            const double distance = (dz * (p.x.value - a.x.value) - dx * (p.z.value - a.z.value)) / length;
            EXPECT_NEAR(p.y.value, rise * distance, 1e-6 * std::max(1.0, rise * length))
                << name << " edge " << i << " point (" << p.x.value << ", " << p.z.value << ")";
            points.emplace_back(std::round(p.x.value * 1e4), std::round(p.z.value * 1e4));
        }
        for (size_t j = 0; j < face.size(); ++j) {
            const SkeletonPoint& p = face[j];
            const SkeletonPoint& q = face[(j + 1) % face.size()];
            faceArea += p.x.value * q.z.value - q.x.value * p.z.value;
        }
        std::sort(points.begin(), points.end());
        faces.push_back(points);
    }
    EXPECT_NEAR(faceArea, outlineArea, 1e-6 * std::fabs(outlineArea)) << name << ": the faces do not tile the outline";
    return faces;
}

int LevelLines(const std::vector<SkeletonLine>& lines, double& longest) {
    int count = 0;
    longest = 0.0;
    for (const SkeletonLine& line : lines) {
        const double length = std::hypot(line.end.x.value - line.start.x.value, line.end.z.value - line.start.z.value);
        if (line.start.y.value > 1e-6 && std::fabs(line.end.y.value - line.start.y.value) < 1e-6 && length > 1e-6) {
            ++count;
            longest = std::max(longest, length);
        }
    }
    return count;
}

struct OutlineCase {
    const char* name;
    std::vector<Corner> corners;
    // -1: the result is empty.
    int lines;
    // The number of level ridges and the length of the longest, when given.
    int ridges = -1;
    double ridgeLength = 0.0;
};

// All outlines run clockwise seen from above with z pointing up the page.
std::vector<OutlineCase> OutlineCases() {
    const double s = 30 * Deg;
    std::vector<OutlineCase> cases;
    // 400 by 200: four hips and one ridge of length L - W.
    cases.push_back({"rectangle", Uniform({{0, 0}, {0, 200}, {400, 200}, {400, 0}}, s), 9, 1, 200.0});
    cases.push_back({"square", Uniform({{0, 0}, {0, 300}, {300, 300}, {300, 0}}, s), 8, 0});
    cases.push_back({"triangle", Uniform({{0, 0}, {100, 250}, {300, 0}}, s), 6, 0});
    {
        // The short ends at 60 degrees against 30 on the long sides: each end's hips meet at
        // tan(30) / tan(60) = 1/3 of the half width from the end, so the ridge is 400 - 2 * 100 / 3 long.
        std::vector<Corner> c = Uniform({{0, 0}, {0, 200}, {400, 200}, {400, 0}}, s);
        c[0].slope = 60 * Deg;
        c[2].slope = 60 * Deg;
        cases.push_back({"steep short ends", c, 9, 1, 400.0 - 200.0 / 3.0});
    }
    // An L of a 200-wide and a 150-wide wing: one reflex corner, 2n - 3 skeleton lines.
    cases.push_back({"L", Uniform({{0, 0}, {0, 500}, {200, 500}, {200, 150}, {600, 150}, {600, 0}}, s), 15});
    cases.push_back(
        {"T", Uniform({{0, 300}, {0, 420}, {500, 420}, {500, 300}, {320, 300}, {320, 0}, {180, 0}, {180, 300}}, s),
         21});
    cases.push_back({"doubled corner", Uniform({{0, 0}, {0, 200}, {0, 200}, {400, 200}, {400, 0}}, s), 9, 1, 200.0});
    cases.push_back({"bowtie", Uniform({{0, 0}, {300, 300}, {300, 0}, {0, 300}}, s), -1});
    return cases;
}

} // namespace

TEST(RoofSkeleton, TableOfOutlines) {
    for (const OutlineCase& c : OutlineCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<SkeletonInputVertex> polygon = Polygon(c.corners);
        std::vector<SkeletonLine> lines;
        const bool valid = BuildLines(polygon, lines);
        if (c.lines == -1) {
            EXPECT_FALSE(valid);
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_TRUE(valid);
        if (c.lines >= 0) {
            EXPECT_EQ(static_cast<int>(lines.size()), c.lines);
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].id, static_cast<int32_t>(i));
        }
        if (c.ridges >= 0) {
            double longest = 0.0;
            EXPECT_EQ(LevelLines(lines, longest), c.ridges);
            EXPECT_NEAR(longest, c.ridgeLength, 1e-6);
        }
        // The doubled corner counts once, so its faces are traced over the corners without it.
        std::vector<SkeletonInputVertex> corners;
        for (const SkeletonInputVertex& v : polygon) {
            if (corners.empty() || !(corners.back().x.Equals(v.x) && corners.back().z.Equals(v.z))) {
                corners.push_back(v);
            }
        }
        const auto faces = CheckFaces(corners, lines, c.name);

        std::vector<SkeletonLine> reversed;
        ASSERT_TRUE(BuildLines(polygon, reversed, SkeletonTieOrder::LastComputed));
        EXPECT_EQ(reversed.size(), lines.size());
        EXPECT_EQ(CheckFaces(corners, reversed, c.name), faces) << "the tie order changed the faces";
    }
}

TEST(RoofSkeleton, FourHipsOfASquareMeetAtOnePoint) {
    const std::vector<SkeletonInputVertex> polygon = Polygon(Uniform({{0, 0}, {0, 300}, {300, 300}, {300, 0}}, Pi / 4));
    std::vector<SkeletonLine> lines;
    ASSERT_TRUE(BuildLines(polygon, lines));
    ASSERT_EQ(lines.size(), 8u);
    for (size_t i = 4; i < lines.size(); ++i) {
        const SkeletonPoint& top = lines[i].end.y.value > lines[i].start.y.value ? lines[i].end : lines[i].start;
        EXPECT_NEAR(top.x.value, 150.0, 1e-9);
        EXPECT_NEAR(top.z.value, 150.0, 1e-9);
        EXPECT_NEAR(top.y.value, 150.0, 1e-9);
    }
}

TEST(RoofSkeleton, GableEndsStandNearlyUpright) {
    // The near-vertical slope of a gable wall: the ridge runs almost to the gable's wall.
    const double gable = 1.5620697;
    std::vector<Corner> corners = Uniform({{0, 0}, {0, 240}, {480, 240}, {480, 0}}, 45 * Deg);
    corners[0].slope = gable;
    corners[2].slope = gable;
    const std::vector<SkeletonInputVertex> polygon = Polygon(corners);
    std::vector<SkeletonLine> lines;
    ASSERT_TRUE(BuildLines(polygon, lines));
    double longest = 0.0;
    EXPECT_EQ(LevelLines(lines, longest), 1);
    EXPECT_NEAR(longest, 480.0 - 2.0 * 120.0 / std::tan(gable), 1e-6);
    CheckFaces(polygon, lines, "gables");
}

TEST(RoofSkeleton, BadInputGivesNoRoof) {
    const std::vector<std::pair<double, double>> square = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const struct {
        const char* name;
        std::vector<Corner> corners;
    } cases[] = {
        {"two corners", Uniform({{0, 0}, {0, 100}}, 0.5)},
        {"no corners", {}},
        {"a corner not a number", {{0, 0, 0.5}, {nan, 100, 0.5}, {100, 100, 0.5}, {100, 0, 0.5}}},
        {"an infinite corner", {{0, 0, 0.5}, {0, inf, 0.5}, {100, 100, 0.5}, {100, 0, 0.5}}},
        {"a slope not a number", {{0, 0, 0.5}, {0, 100, nan}, {100, 100, 0.5}, {100, 0, 0.5}}},
        {"an upright slope", {{0, 0, 0.5}, {0, 100, Pi / 2}, {100, 100, 0.5}, {100, 0, 0.5}}},
        {"a negative slope", {{0, 0, 0.5}, {0, 100, -0.5}, {100, 100, 0.5}, {100, 0, 0.5}}},
        {"the last corner repeats the first", Uniform({{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}, 0.5)},
        {"anticlockwise", Uniform({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 0.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SkeletonInputVertex> polygon = Polygon(c.corners);
        std::vector<SkeletonLine> lines;
        EXPECT_FALSE(BuildLines(polygon, lines));
        EXPECT_TRUE(lines.empty());
    }
}

TEST(RoofSkeleton, SeededStarsWithRandomSlopesBuildValidRoofs) {
    std::mt19937 random(20240611);
    int built = 0;
    for (int trial = 0; trial < 1000; ++trial) {
        const int n = std::uniform_int_distribution<int>(5, 40)(random);
        std::uniform_real_distribution<double> radius(150.0, 600.0);
        std::uniform_real_distribution<double> slope(15 * Deg, 75 * Deg);
        // Angles of a star around its centre, spread so that no two corners share a direction; taken in
        // falling order, the outline runs clockwise.
        std::vector<double> angles;
        std::uniform_real_distribution<double> jitter(0.1, 0.9);
        for (int i = 0; i < n; ++i) {
            angles.push_back(2 * Pi * (i + jitter(random)) / n);
        }
        std::vector<Corner> corners;
        for (int i = n - 1; i >= 0; --i) {
            const double r = radius(random);
            corners.push_back({r * std::cos(angles[i]), r * std::sin(angles[i]), slope(random)});
        }
        const std::vector<SkeletonInputVertex> polygon = Polygon(corners);
        std::vector<SkeletonLine> lines;
        const std::string name = "star " + std::to_string(trial) + " of " + std::to_string(n) + " corners";
        if (!BuildLines(polygon, lines)) {
            ADD_FAILURE() << name << " built no roof";
            continue;
        }
        ++built;
        CheckFaces(polygon, lines, name);
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    EXPECT_EQ(built, 1000);
}

TEST(RoofSkeleton, RandomPointCloudsAlwaysEnd) {
    std::mt19937 random(77);
    for (int trial = 0; trial < 1000; ++trial) {
        const int n = std::uniform_int_distribution<int>(0, 64)(random);
        std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
        std::uniform_real_distribution<double> slope(-0.2, 1.7);
        std::vector<Corner> corners;
        for (int i = 0; i < n; ++i) {
            // Every so often a corner repeats the one before or lands on a coarse grid, for coincidences.
            if (i > 0 && trial % 7 == 0 && i % 3 == 0) {
                corners.push_back(corners.back());
                continue;
            }
            double x = coordinate(random);
            double z = coordinate(random);
            if (trial % 5 == 0) {
                x = std::round(x / 100.0) * 100.0;
                z = std::round(z / 100.0) * 100.0;
            }
            corners.push_back({x, z, slope(random)});
        }
        const std::vector<SkeletonInputVertex> polygon = Polygon(corners);
        std::vector<SkeletonLine> lines;
        RoofSkeleton skeleton;
        skeleton.Build(polygon);
        if (skeleton.Result(lines, polygon)) {
            EXPECT_GE(lines.size(), polygon.size());
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

namespace {

// The outline of a seeded polyomino of up to 45 cells on a grid: the shapes houses are drawn in, with their
// coincident events. Shapes with holes or with corners where two cells touch diagonally are skipped.
bool GridOutline(std::mt19937& random, double cell, std::vector<std::pair<double, double>>& points) {
    constexpr int G = 12;
    bool filled[G][G] = {};
    filled[G / 2][G / 2] = true;
    const int cells = std::uniform_int_distribution<int>(2, 45)(random);
    auto has = [&](int x, int z) { return x >= 0 && z >= 0 && x < G && z < G && filled[x][z]; };
    for (int k = 1; k < cells;) {
        const int x = static_cast<int>(random() % G);
        const int z = static_cast<int>(random() % G);
        if (!filled[x][z] && (has(x - 1, z) || has(x + 1, z) || has(x, z - 1) || has(x, z + 1))) {
            filled[x][z] = true;
            ++k;
        }
    }
    // Boundary edges with the inside on their right, as a map from each start to its end.
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> next;
    size_t edgeCount = 0;
    for (int x = 0; x < G; ++x) {
        for (int z = 0; z < G; ++z) {
            if (!filled[x][z]) {
                continue;
            }
            const std::pair<std::pair<int, int>, std::pair<int, int>> sides[4] = {
                {{x, z}, {x, z + 1}}, {{x, z + 1}, {x + 1, z + 1}}, {{x + 1, z + 1}, {x + 1, z}}, {{x + 1, z}, {x, z}}};
            const bool open[4] = {!has(x - 1, z), !has(x, z + 1), !has(x + 1, z), !has(x, z - 1)};
            for (int s = 0; s < 4; ++s) {
                if (open[s]) {
                    next[sides[s].first].push_back(sides[s].second);
                    ++edgeCount;
                }
            }
        }
    }
    std::vector<std::pair<int, int>> loop;
    std::pair<int, int> at = next.begin()->first;
    do {
        if (next[at].size() != 1) {
            return false;
        }
        loop.push_back(at);
        at = next[at][0];
    } while (at != loop.front() && loop.size() <= edgeCount);
    if (loop.size() != edgeCount) {
        return false;
    }
    points.clear();
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& p = loop[(i + n - 1) % n];
        const auto& c = loop[i];
        const auto& q = loop[(i + 1) % n];
        if ((c.first - p.first) * (q.second - c.second) != (c.second - p.second) * (q.first - c.first)) {
            points.emplace_back(c.first * cell, c.second * cell);
        }
    }
    return true;
}

} // namespace

TEST(RoofSkeleton, SeededGridOutlinesWithGablesBuildValidRoofs) {
    std::mt19937 random(1906);
    int built = 0;
    for (int trial = 0; built < 500 && trial < 5000; ++trial) {
        std::vector<std::pair<double, double>> points;
        if (!GridOutline(random, 96.0 + 12.0 * (trial % 5), points)) {
            continue;
        }
        // Alternately one pitch everywhere, one pitch with a quarter of the walls as gables, and a pitch per wall;
        // every second outline turned off the grid's axes.
        const double turn = trial % 2 ? 0.3 + trial % 7 : 0.0;
        std::vector<Corner> corners;
        for (const auto& p : points) {
            double slope = 35 * Deg;
            if (trial % 3 == 1 && random() % 4 == 0) {
                slope = 1.5620697;
            } else if (trial % 3 == 2) {
                slope = std::uniform_real_distribution<double>(20 * Deg, 70 * Deg)(random);
            }
            corners.push_back({p.first * std::cos(turn) - p.second * std::sin(turn),
                               p.first * std::sin(turn) + p.second * std::cos(turn), slope});
        }
        const std::vector<SkeletonInputVertex> polygon = Polygon(corners);
        const std::string name = "grid outline " + std::to_string(trial);
        std::vector<SkeletonLine> lines;
        std::vector<SkeletonLine> reversed;
        ASSERT_TRUE(BuildLines(polygon, lines)) << name;
        ASSERT_TRUE(BuildLines(polygon, reversed, SkeletonTieOrder::LastComputed)) << name;
        CheckFaces(polygon, lines, name);
        CheckFaces(polygon, reversed, name);
        ++built;
    }
    EXPECT_EQ(built, 500);
}
