// Paths: the ribbon around the centre line, the width channel and its limits, the rows without a
// height, and the re-draping after the ground changed.
#include "GroundFixture.h"

#include "document/RayQuery.h"
#include "objects/landscape/Path.h"

using fixture::GroundTest;

namespace {

// Each test builds its own path on the fixture's ground, on the line z = 600 wherever it has two
// points, so the expected bounds follow from the width alone.
class PathTest : public GroundTest {
protected:
    // Create takes one corner value and one width per point, so both vectors are sized from the
    // points; the path is complete before Add hands it to the scene.
    Path* NewPath(const std::vector<Vec3>& points, float width = 36.0f) {
        Path* path = Make<Path>();
        // Sharp corners keep the ribbon a plain strip.
        path->Create(points, std::vector<float>(points.size(), 1.0f), std::vector<float>(points.size(), width));
        Add(path);
        return path;
    }
};

// Keeps the order of the rows, so comparing with a literal list catches a moved row as well as a
// missing or extra one.
std::vector<int32_t> RowIds(const Props& rows) {
    std::vector<int32_t> ids;
    for (const Prop& row : rows) {
        ids.push_back(row.id);
    }
    return ids;
}

} // namespace

TEST_F(PathTest, ATwoPointPathIsARibbonOfItsWidth) {
    Path* path = NewPath({Vec3(600, 0, 600), Vec3(840, 0, 600)});
    const Polyline& ribbon = path->GetRibbon();
    EXPECT_EQ(ribbon.points.size(), 128u);
    EXPECT_TRUE(ribbon.closed);
    const BoundingBox bounds = path->GetBounds();
    // Half the width lies on each side of z = 600, so the ribbon spans 582 to 618. That also
    // decides the Contains checks: 615 is inside, 620 is 2 beyond the edge.
    EXPECT_NEAR(bounds.max.z - bounds.min.z, 36.0f, 0.01f);
    EXPECT_NEAR(bounds.min.x, 600.0f, 0.01f);
    EXPECT_NEAR(bounds.max.x, 840.0f, 0.01f);
    // The mask and the pick follow the ribbon, not the centre line.
    EXPECT_TRUE(ribbon.Contains(Vec2(700, 615)));
    EXPECT_FALSE(ribbon.Contains(Vec2(700, 620)));
    EXPECT_EQ(path->GetCurve().points.size(), 128u);
}

TEST_F(PathTest, ItsRowsHaveAWidthAndNoHeight) {
    Path* path = NewPath({Vec3(600, 0, 600), Vec3(840, 0, 600)});
    Props rows;
    path->GetProps(rows);
    EXPECT_EQ(RowIds(rows), (std::vector<int32_t>{8, 3, 4, 6, 7, 9}));
    EXPECT_EQ(rows[0].value, "Edit Path");
    // Find turns a row id into a position in the list; the id itself is no index.
    EXPECT_EQ(rows[rows.Find(Path::RowWidth)].value, "36.000000");
    EXPECT_EQ(rows[rows.Find(Path::RowWidth)].params, "1,0,12.000000,360.000000,12.000000,120.000000,Width:");
    const Props& table = Path::GetDefaultProps();
    EXPECT_EQ(RowIds(table), (std::vector<int32_t>{8, 3, 4, 6, 7, 9}));
    EXPECT_EQ(table[0].value, "Add Path");
    EXPECT_EQ(table.GetString(Path::RowMaterial, ""), "data\\region\\patio3.jpg");
    // The path has its own default material, and the region's table must keep its own beside it.
    EXPECT_EQ(Region::GetDefaultProps().GetString(Region::RowMaterial, ""), "data\\region\\grass13.jpg");
    EXPECT_EQ(path->GetGroundTexture()->GetName(), "data\\region\\patio3.jpg");
}

TEST_F(PathTest, AWidthOutsideTheLimitsIsRefusedWithoutARebuild) {
    Path* path = NewPath({Vec3(600, 0, 600), Vec3(840, 0, 600)});
    // The frame settles what creation left to do. Without it the path could still be dirty, and
    // the checks below could not tell a refused width from an accepted one.
    Frame();
    const uint32_t revision = path->GetMask().GetTexture()->GetImage()->GetRevision();
    // The row allows 12 to 360: 400 is above it, 11.5 just below, and -36 would pass if only its
    // size counted.
    for (const char* width : {"400", "11.5", "-36"}) {
        path->SetProp(Path::RowWidth, width, nullptr);
        EXPECT_FALSE(path->IsDirty()) << width;
    }
    EXPECT_EQ(path->GetMask().GetTexture()->GetImage()->GetRevision(), revision);
    std::string text;
    path->GetPropText(Path::RowWidth, text, nullptr);
    EXPECT_EQ(text, "36.000000");
    // An accepted width marks the path dirty, yet the bounds answer at once without a frame: 570
    // to 630.
    path->SetProp(Path::RowWidth, "60", nullptr);
    EXPECT_TRUE(path->IsDirty());
    EXPECT_NEAR(path->GetBounds().max.z - path->GetBounds().min.z, 60.0f, 0.01f);
}

TEST_F(PathTest, TheRibbonIsDrapedAgainInTheFrameAfterTheGroundChanged) {
    Path* path = NewPath({Vec3(600, 0, 600), Vec3(840, 0, 600)});
    Frame();
    ASSERT_EQ(path->GetBounds().max.y, 0.0f);
    // The bump is given as 16 * 24 = 384 and comes out 24 high, so 16 steps make one unit. Its box
    // covers z from 560 to 640, more than the ribbon's 582 to 618.
    AddBump(fixture::GroundBox(650, 560, 800, 640), 16 * 24);
    Frame();
    EXPECT_NEAR(path->GetBounds().max.y, 24.0f, 0.01f);
    float highest = 0.0f;
    for (const Vec3& p : path->GetRibbon().points) {
        highest = std::max(highest, p.y);
    }
    EXPECT_NEAR(highest, 24.0f, 0.01f);
}

TEST_F(PathTest, APathOfOnePointHasNoPatch) {
    Path* path = NewPath({Vec3(600, 0, 600)});
    EXPECT_TRUE(path->GetRibbon().points.empty());
    EXPECT_FALSE(path->GetBounds().IsValid());
    // The ray goes straight down through the only point and is given to the path itself, not the
    // scene, so a null hit can only mean that the path offered nothing.
    RayQuery query(Vec3(600, 100, 600), Vec3(600, -100, 600), RayQueryFlags::Objects, nullptr, nullptr, nullptr,
                   RayCaller::Selection);
    path->RayPick(query);
    EXPECT_EQ(query.hitObject, nullptr);
    // A raised one-point path changes no ground either.
    path->SetProp(Region::RowHeight, "30", nullptr);
    EXPECT_EQ(path->GetHeightDeltas(), nullptr);
}
