// The garden wizard's fence around the lot and its placement map: the fence walk as a table, metric lot
// sides, the map's transform both ways, the first places of the symbols, clamping, the grab order, and
// shapes that are loaded only when their style changes.
#include "PanelTestSupport.h"

#include "core/Prompter.h"
#include "core/Settings.h"
#include "platform/resource/ResourceStore.h"
#include "support/RecordingPrompter.h"
#include "support/TestPaths.h"
#include "ui/GardenWizardPages.h"
#include "ui/LotPlacementMap.h"

#include <cmath>

namespace panel {
namespace {

class GardenWizardTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        ASSERT_TRUE(Platform::GetResources().LoadFolder(BuiltDataPath("resources")));
        App::Get().SetPrompter(&prompter);
    }
    void TearDown() override {
        App::Get().SetPrompter(nullptr);
        App::Get().GetSettings()->SetMetric(false);
        PanelTest::TearDown();
    }
    RecordingPrompter prompter;
};

std::vector<Vec3> Square(float x0, float z0, float x1, float z1) {
    return {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
}

bool Near(const Vec3& a, const Vec3& b) { return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.z - b.z) < 0.01f; }

TEST_F(GardenWizardTest, TheFenceWalksRoundTheHouse) {
    const Vec3 c{1344, 0, 1344};
    // The lot is 1200 x 1200 around c: corners (744, 1944), (1944, 1944), (1944, 744), (744, 744).
    struct Case {
        const char* name;
        std::vector<std::vector<Vec3>> obstacles;
        int points; // -1: no fence
        bool closed;
    };
    const Case cases[] = {
        {"inside the lot", {Square(1200, 1200, 1400, 1400)}, 5, true},
        {"over the first corner", {Square(700, 1900, 800, 2000)}, 5, false},
        {"over every corner", {Square(0, 0, 2688, 2688)}, -1, false},
        {"across one edge", {Square(1200, 1900, 1400, 2000)}, 6, false},
    };
    for (const Case& test : cases) {
        const auto line = LotFenceLine(1200, 1200, test.obstacles, c);
        if (test.points < 0) {
            EXPECT_FALSE(line.has_value()) << test.name;
            continue;
        }
        ASSERT_TRUE(line.has_value()) << test.name;
        EXPECT_EQ(size_t(test.points), line->size()) << test.name;
        EXPECT_EQ(test.closed, Near(line->front(), line->back())) << test.name;
    }
    // Across the top edge the fence stops 4 units short of the house on both sides.
    const auto line = LotFenceLine(1200, 1200, {Square(1200, 1900, 1400, 2000)}, c);
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(Near(line->front(), {1196, 0, 1944})) << line->front().x;
    EXPECT_TRUE(Near(line->back(), {1404, 0, 1944})) << line->back().x;
    // Over the first corner the walk starts from the next one.
    const auto rotated = LotFenceLine(1200, 1200, {Square(700, 1900, 800, 2000)}, c);
    ASSERT_TRUE(rotated.has_value());
    EXPECT_TRUE(Near((*rotated)[1], {744, 0, 744}));
}

TEST_F(GardenWizardTest, MetricLotsHaveWholeMetreSides) {
    EXPECT_FLOAT_EQ(600, LotSideUnits(50));
    App::Get().GetSettings()->SetMetric(true);
    for (const int feet : {50, 100, 150, 200}) {
        const float metres = LotSideUnits(feet) / 39.37008f;
        EXPECT_NEAR(std::round(metres), metres, 1e-4) << feet;
    }
    EXPECT_NEAR(590.55f, LotSideUnits(50), 0.01f);
}

TEST_F(GardenWizardTest, TheMapMapsTheGardenBothWays) {
    LotPlacementMap map;
    ASSERT_TRUE(map.Create(main, {0, 0, 336, 336}));
    struct Case {
        Vec3 world;
        Platform::Point pixels;
    };
    for (const Case& c : {Case{{0, 0, 0}, {0, 0}}, Case{{2688, 0, 0}, {336, 0}}, Case{{1344, 0, 1344}, {168, -168}},
                          Case{{-2688, 0, 2688}, {-336, -336}}}) {
        EXPECT_EQ(c.pixels, map.ToPixels(c.world)) << c.world.x << "," << c.world.z;
    }
    // The symbols start where the wizard expects them.
    EXPECT_TRUE(Near({1344, 0, 1344}, map.GetPondPosition()));
    EXPECT_TRUE(Near({1344, 0, 672}, map.GetHousePosition()));
    EXPECT_TRUE(Near({1344, 0, 1344}, map.GetFencePosition()));
    EXPECT_EQ(std::nullopt, LotPlacementMap::PixelOf(NAN, 0));
    EXPECT_EQ((Platform::Point{30000, -30000}), LotPlacementMap::PixelOf(1e9f, -1e30f));

    // A 200' x 200' lot is 2400 units: 300 of the map's 336 pixels.
    map.SetLotSize(200, 200);
    const LotPlacementMap::Bounds& fence = map.GetBounds(LotPlacementMap::FenceSymbol);
    EXPECT_EQ(300, fence.right - fence.left);
    // Dragged past an edge it stops there; the right and bottom edges win for a symbol larger than the map.
    EXPECT_EQ((Platform::Point{150, 168}), map.Clamp(LotPlacementMap::FenceSymbol, {-500, 168}));
    EXPECT_EQ((Platform::Point{185, 185}), map.Clamp(LotPlacementMap::FenceSymbol, {900, 900}));
    map.SetLotSize(200, 200);
    EXPECT_EQ((Platform::Point{168, 168}), map.GetPosition(LotPlacementMap::FenceSymbol));
    map.Destroy();
}

TEST_F(GardenWizardTest, AShapeWithoutOutlinesShowsOnlyItsLabelAndStaysPut) {
    LotPlacementMap map;
    ASSERT_TRUE(map.Create(main, {0, 0, 300, 300}));
    map.SetLotSize(100, 100);
    // A style that does not open leaves the pond without a shape: its label only, centre (0, 0, 0).
    map.SetPondStyle("data\\pond\\none such.sty");
    EXPECT_EQ(1u, prompter.texts.size());
    EXPECT_TRUE(map.GetBounds(LotPlacementMap::PondSymbol).IsEmpty());
    EXPECT_TRUE(Near({0, 0, 0}, map.GetPondCentre()));
    EXPECT_EQ((Platform::Point{10, 20}), map.Clamp(LotPlacementMap::PondSymbol, {10, 20}));
    // The same path (in any case) is not read again.
    map.SetPondStyle("DATA\\POND\\NONE SUCH.STY");
    EXPECT_EQ(1u, prompter.texts.size());
    // The fence is grabbed at its label and its line; nothing grabs the shapeless pond at its place.
    EXPECT_EQ(LotPlacementMap::FenceSymbol, map.SymbolAt({150, 150}));
    EXPECT_EQ(LotPlacementMap::NoSymbol, map.SymbolAt({5, 5}));
    map.Destroy();
}

} // namespace
} // namespace panel
