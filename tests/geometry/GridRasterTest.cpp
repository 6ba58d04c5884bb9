#include "geometry/GridRaster.h"

#include "geometry/MeshHelpers.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

struct OwnedGrid {
    std::vector<int16_t> cells;
    Grid16 grid;

    OwnedGrid(int width, int height, int16_t fill = 0)
        : cells(size_t(width) * size_t(height), fill), grid{cells.data(), width, height} {}
    int At(int column, int row) const { return grid.At(column, row); }
};

// Columns of one row that differ from the fill value.
std::vector<int> WrittenColumns(const OwnedGrid& g, int row, int16_t fill) {
    std::vector<int> columns;
    for (int c = 0; c < g.grid.width; ++c) {
        if (g.At(c, row) != fill) {
            columns.push_back(c);
        }
    }
    return columns;
}

} // namespace

TEST(GridRaster, SmoothingOnePassSpreadsAnImpulseAndClearsTheBorder) {
    OwnedGrid g(5, 5);
    g.grid.At(2, 2) = 160;
    SmoothGrid16(g.grid, 1);
    EXPECT_EQ(g.At(2, 2), 40);
    EXPECT_EQ(g.At(1, 2), 20);
    EXPECT_EQ(g.At(2, 3), 20);
    EXPECT_EQ(g.At(1, 1), 10);
    EXPECT_EQ(g.At(3, 3), 10);

    OwnedGrid border(6, 4, 50);
    SmoothGrid16(border.grid, 3);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(border.At(c, 0), 0);
        EXPECT_EQ(border.At(c, 3), 0);
    }
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(border.At(0, r), 0);
        EXPECT_EQ(border.At(5, r), 0);
    }
    // The border kept its value during the passes, so the inner cells of a flat grid stay flat.
    EXPECT_EQ(border.At(2, 1), 50);
}

TEST(GridRaster, SmoothingDividesTowardsZeroSoNegativeValuesMirrorPositiveOnes) {
    for (int value : {15, 160, 7}) {
        OwnedGrid up(5, 5);
        OwnedGrid down(5, 5);
        up.grid.At(2, 2) = int16_t(value);
        down.grid.At(2, 2) = int16_t(-value);
        SmoothGrid16(up.grid, 2);
        SmoothGrid16(down.grid, 2);
        for (int i = 0; i < 25; ++i) {
            EXPECT_EQ(down.cells[size_t(i)], -up.cells[size_t(i)]) << "value " << value << " cell " << i;
        }
    }
    OwnedGrid g(3, 3);
    g.grid.At(1, 1) = -15;
    SmoothGrid16(g.grid, 1);
    EXPECT_EQ(g.At(1, 1), -3); // -60 / 16, not -4
}

// (q.x, s.x) and the first and last column written.
class GridSpanRounding : public testing::TestWithParam<std::tuple<float, float, int, int>> {};

TEST_P(GridSpanRounding, WritesTheExpectedColumns) {
    const auto [qx, sx, first, last] = GetParam();
    OwnedGrid g(16, 3, -1);
    FillGridSpan(g.grid, {sx, 1.0f, 0.0f}, {qx, 1.0f, 0.0f}, 1);
    std::vector<int> expected;
    for (int c = first; c <= last; ++c) {
        expected.push_back(c);
    }
    EXPECT_EQ(WrittenColumns(g, 1, -1), expected);
    EXPECT_EQ(WrittenColumns(g, 0, -1), std::vector<int>());
    EXPECT_EQ(g.At(first, 1), 16);
}

INSTANTIATE_TEST_SUITE_P(GridRaster, GridSpanRounding,
                         testing::Values(std::make_tuple(2.0f, 10.0f, 2, 9),   // ordinary: inwards
                                         std::make_tuple(10.0f, 2.0f, 1, 10),  // swapped: outwards
                                         std::make_tuple(4.3f, 4.4f, 3, 4),    // narrower than a cell centre
                                         std::make_tuple(-5.0f, 30.0f, 0, 15)) // held to the grid
);

TEST(GridRaster, SpanInterpolatesHeightAtCellCentres) {
    OwnedGrid g(12, 1);
    FillGridSpan(g.grid, {10.0f, 8.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, 0);
    EXPECT_EQ(g.At(2, 0), 8);   // 0.5 x 16
    EXPECT_EQ(g.At(9, 0), 120); // 7.5 x 16
    // Heights too large for a cell are held to its range instead of wrapping.
    FillGridSpan(g.grid, {10.0f, 5000.0f, 0.0f}, {2.0f, 5000.0f, 0.0f}, 0);
    EXPECT_EQ(g.At(5, 0), 32767);
}

TEST(GridRaster, RasterizingClipsToTheInnerRectangleAndInterpolates) {
    // A square larger than the grid with the height growing along x, as two triangles of positive area.
    const std::vector<Vec3> vertices = {{-4, -4, -4}, {14, 14, -4}, {-4, -4, 14}, {14, 14, 14}};
    OwnedGrid g(10, 10, -1);
    RasterizePolygonToGrid(g.grid, vertices, {0, 1, 2, 1, 3, 2});
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            const bool border = r == 0 || c == 0 || r == 9 || c == 9;
            if (border) {
                EXPECT_EQ(g.At(c, r), -1) << c << "," << r;
            } else {
                EXPECT_NEAR(g.At(c, r), 16 * c + 8, 1) << c << "," << r;
            }
        }
    }
    // Given the other way round, as a vertex grid's triangles run, the spans round outwards: the inner cells
    // are the same, and the spans reach into the first and last columns but no row beyond the clip.
    OwnedGrid reversed(10, 10, -1);
    std::vector<uint16_t> indices(6);
    GridTriangleIndices(indices.data(), 2, 2);
    RasterizePolygonToGrid(reversed.grid, vertices, indices);
    for (int r = 1; r < 9; ++r) {
        for (int c = 1; c < 9; ++c) {
            EXPECT_NEAR(reversed.At(c, r), g.At(c, r), 1) << c << "," << r;
        }
        EXPECT_NE(reversed.At(0, r), -1);
    }
    EXPECT_TRUE(WrittenColumns(reversed, 0, -1).empty());
    EXPECT_TRUE(WrittenColumns(reversed, 9, -1).empty());
}

TEST(GridRaster, RasterizingAnInnerTriangleFillsTheRowsBetweenItsCorners) {
    // Corners at cell centres: rows 2 .. 6 are covered, each from the left edge to x = 6.5.
    const std::vector<Vec3> vertices = {{2.5f, 1, 2.5f}, {6.5f, 1, 2.5f}, {6.5f, 1, 6.5f}};
    OwnedGrid g(10, 10);
    RasterizePolygonToGrid(g.grid, vertices, {0, 1, 2});
    EXPECT_TRUE(WrittenColumns(g, 1, 0).empty());
    EXPECT_TRUE(WrittenColumns(g, 7, 0).empty());
    EXPECT_EQ(WrittenColumns(g, 3, 0), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(g.At(4, 3), 16);
    // A triangle naming a vertex that does not exist is refused.
    OwnedGrid untouched(10, 10);
    RasterizePolygonToGrid(untouched.grid, vertices, {0, 1, 7});
    EXPECT_TRUE(WrittenColumns(untouched, 3, 0).empty());
}

TEST(GridRaster, SurfaceBetweenRailsSpansThemInGridUnits) {
    SetGridCellSize(6.0f);
    const std::vector<Vec3> railA = {{0, 0, 0}, {0, 0, 960}};
    const std::vector<Vec3> railB = {{480, 12, 0}, {480, 12, 960}};
    std::vector<Vec3> vertices;
    std::vector<uint16_t> indices;
    const Vec3 origin(10, 0, 20);
    BuildGridSurface(railA, railB, vertices, indices, origin, 960, 960, 960);
    // 480 / 96 = 5 columns across, 960 / 96 = 10 rows along.
    ASSERT_EQ(vertices.size(), 50u);
    EXPECT_EQ(indices.size(), 6u * 9u * 4u);
    EXPECT_EQ(vertices[0], Vec3(-10, 0, -20));
    EXPECT_EQ(vertices[4], Vec3(70, 12, -20));
    EXPECT_NEAR(vertices[49].z, 140.0f, 1e-3f);
    EXPECT_NEAR(vertices[2].x, 30.0f, 1e-4f);
    EXPECT_NEAR(vertices[2].y, 6.0f, 1e-4f);

    // Rails closer than the spacing still give two columns and two rows.
    BuildGridSurface({{0, 0, 0}, {0, 0, 6}}, {{6, 0, 0}, {6, 0, 6}}, vertices, indices, {}, 6, 6, 6);
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
}

TEST(GridRaster, GridUnitsFollowTheCellSize) {
    SetGridCellSize(12.0f);
    EXPECT_EQ(ScaleToGridUnits({24, 5, -36}), Vec3(2, 5, -3));
    EXPECT_EQ(ScaleToWorldUnits({2, 5, -3}), Vec3(24, 5, -36));
    SetGridCellSize(0.0f); // refused
    EXPECT_EQ(ScaleToGridUnits({24, 5, -36}), Vec3(2, 5, -3));
    SetGridCellSize(6.0f);
}
