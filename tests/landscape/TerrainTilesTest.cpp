#include "LandscapeFixture.h"

#include <cmath>
#include <map>
#include <set>

using fixture::TerrainTest;

namespace {

// The edges that a tile's drawn triangles lay along one of its sides, as (start, end) positions along the
// side with the heights at both ends.
struct BorderEdge {
    float from, to, heightFrom, heightTo;
    bool operator<(const BorderEdge& o) const { return std::tie(from, to) < std::tie(o.from, o.to); }
};

std::set<BorderEdge> BorderEdges(const Terrain& terrain, int32_t tx, int32_t ty, uint8_t level,
                                 const std::array<uint8_t, TileSideCount>& neighbours, int32_t side) {
    const int32_t n = TileLevelSide[level];
    std::vector<ColorVertex> vertices(static_cast<size_t>(n * n));
    terrain.FillTileVertices(vertices.data(), tx, ty, level);
    // The side's line: a fixed x (sides 2, 3) or z (sides 0, 1), in world units.
    const bool alongZ = side >= 2;
    const float line = alongZ ? (side == 2 ? tx : tx + 1) * 192.0f : (side == 1 ? ty : ty + 1) * 192.0f;
    auto onLine = [&](const ColorVertex& v) { return (alongZ ? v.x : v.z) == line; };
    auto along = [&](const ColorVertex& v) { return alongZ ? v.z : v.x; };
    std::set<BorderEdge> edges;
    for (int32_t list : SelectTileIndexLists(level, neighbours)) {
        const std::vector<uint16_t>& strip = GetTileIndexLists()[static_cast<size_t>(list)];
        for (size_t i = 0; i + 2 < strip.size(); ++i) {
            uint16_t t[3] = {strip[i], strip[i + 1], strip[i + 2]};
            if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) {
                continue;
            }
            for (int e = 0; e < 3; ++e) {
                const ColorVertex& a = vertices.at(t[e]);
                const ColorVertex& b = vertices.at(t[(e + 1) % 3]);
                if (onLine(a) && onLine(b) && along(a) != along(b)) {
                    const ColorVertex& lo = along(a) < along(b) ? a : b;
                    const ColorVertex& hi = along(a) < along(b) ? b : a;
                    edges.insert({along(lo), along(hi), lo.y, hi.y});
                }
            }
        }
    }
    return edges;
}

// The points where the edges meet, and whether the edges run unbroken from start to end.
std::set<float> BreakPoints(const std::set<BorderEdge>& edges, float start, float end, bool& whole) {
    std::set<float> points;
    float reached = start;
    whole = true;
    for (const BorderEdge& e : edges) {
        points.insert(e.from);
        points.insert(e.to);
        if (e.from > reached) {
            whole = false;
        }
        reached = std::max(reached, e.to);
    }
    whole = whole && reached == end;
    return points;
}

} // namespace

TEST(TerrainTiles, IndexListsHaveTheirCounts) {
    const std::vector<size_t> counts = {46, 574, 446, 34, 34, 34, 34, 32, 32, 32, 32, 2174, 1918,
                                        66, 66,  66,  66, 64, 64, 64, 64, 64, 64, 64, 64};
    ASSERT_EQ(GetTileIndexLists().size(), counts.size());
    for (size_t i = 0; i < counts.size(); ++i) {
        EXPECT_EQ(GetTileIndexLists()[i].size(), counts[i]) << "list " << i;
    }
}

struct LevelPair {
    uint8_t a;
    uint8_t b;
};
void PrintTo(const LevelPair& p, std::ostream* os) { *os << "levels " << int(p.a) << " and " << int(p.b); }

class TerrainSeams : public TerrainTest, public ::testing::WithParamInterface<LevelPair> {};

// Two neighbouring tiles drawn at any two levels lay the same edges, with the same heights, along the
// side they share, and neither leaves a gap along it: no cracks open between them.
TEST_P(TerrainSeams, SharedEdgesMatchBetweenLevels) {
    for (int32_t row = 0; row < terrain->GetRows(); ++row) {
        for (int32_t col = 0; col < terrain->GetColumns(); ++col) {
            terrain->BaseHeight(col, row) = int16_t(16 * 30 * std::sin(col * 0.37f + row * 0.23f));
        }
    }
    terrain->InvalidateRect(nullptr);
    terrain->RebuildDirty();
    const auto [la, lb] = GetParam();
    // A at (4, 4); B to its +x side (A's side 3, B's side 2) and, in a second round, to its +z side
    // (A's side 0, B's side 1).
    for (auto [dx, dz, sideA, sideB] : {std::array{1, 0, 3, 2}, std::array{0, 1, 0, 1}}) {
        std::array<uint8_t, TileSideCount> na{la, la, la, la};
        std::array<uint8_t, TileSideCount> nb{lb, lb, lb, lb};
        na[size_t(sideA)] = lb;
        nb[size_t(sideB)] = la;
        auto edgesA = BorderEdges(*terrain, 4, 4, la, na, sideA);
        auto edgesB = BorderEdges(*terrain, 4 + dx, 4 + dz, lb, nb, sideB);
        const float start = 4 * 192.0f; // tile 4 starts there on both axes
        bool wholeA = false, wholeB = false;
        EXPECT_EQ(BreakPoints(edgesA, start, start + 192, wholeA), BreakPoints(edgesB, start, start + 192, wholeB));
        EXPECT_TRUE(wholeA);
        EXPECT_TRUE(wholeB);
        ASSERT_EQ(edgesA.size(), edgesB.size());
        for (auto ia = edgesA.begin(), ib = edgesB.begin(); ia != edgesA.end(); ++ia, ++ib) {
            EXPECT_EQ(ia->heightFrom, ib->heightFrom);
            EXPECT_EQ(ia->heightTo, ib->heightTo);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, TerrainSeams,
                         ::testing::Values(LevelPair{0, 0}, LevelPair{0, 1}, LevelPair{0, 2}, LevelPair{1, 0},
                                           LevelPair{1, 1}, LevelPair{1, 2}, LevelPair{2, 0}, LevelPair{2, 1},
                                           LevelPair{2, 2}));

TEST(TerrainTiles, TilesBesideHiddenNeighboursKeepTheirBorderRing) {
    // A fine tile next to a coarse one and a hidden one: interior plus a seam on all four sides.
    std::array<uint8_t, TileSideCount> neighbours{0, NoTileLevel, 2, 2};
    EXPECT_EQ(SelectTileIndexLists(2, neighbours), (std::vector<int32_t>{12, 21, 14, 15, 16}));
    EXPECT_EQ(SelectTileIndexLists(1, {1, 1, 1, 1}), (std::vector<int32_t>{1}));
    EXPECT_EQ(SelectTileIndexLists(0, {2, 2, 2, 2}), (std::vector<int32_t>{0}));
}
