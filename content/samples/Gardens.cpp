// The layouts of the sample water gardens. Every garden stands on the default ground (2688 units a side,
// its middle at 1344, 1344), in inches, with +z to the north.
#include "Gardens.h"

#include "Layout.h"
#include "SampleStage.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ControlPointOutline.h"
#include "document/SceneQueries.h"
#include "document/View.h"
#include "geometry/Matrix.h"
#include "geometry/Vector.h"
#include "objects/ambient/RealtimeCamera.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/Openings.h"
#include "objects/buildings/RetWall.h"
#include "objects/landscape/Accessory.h"
#include "objects/landscape/HeightGrid.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/Path.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Rock.h"
#include "objects/landscape/Slope.h"
#include "objects/landscape/Tree.h"
#include "objects/water/Fountain.h"
#include "objects/water/JumpingJet.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "objects/water/Waterfall.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace Samples {
namespace {

Settings& GetSettings() { return *App::Get().GetSettings(); }

// The times of day, as the settings number them.
constexpr int32_t Morning = 1;
constexpr int32_t Noon = 2;
constexpr int32_t Sunset = 4;

// The walkthrough's time of day and ambient sound, which the document keeps in its settings. The sound is
// named rather than left to follow the time of day, so that it stays with the garden when the user tries
// another time.
void Walkthrough(int32_t timeOfDay, const char* sound) {
    Settings& settings = GetSettings();
    settings.SetTimeOfDay(timeOfDay);
    settings.ambientSound = std::string("data\\sound\\ambient\\") + sound;
}

// Shrubs of the names in a loose border along the line from a to b, each a little off it.
void ShrubBorder(SampleStage& stage, std::initializer_list<const char*> names, const Vec3& a, const Vec3& b, int count,
                 uint32_t seed) {
    const std::vector<const char*> list(names);
    for (int i = 0; i < count; ++i) {
        const float t = (float(i) + 0.5f) / float(count);
        const float off = (Scatter(seed + uint32_t(i)) - 0.5f) * 30.0f;
        const Vec3 at = a + (b - a) * t;
        TreeAt(stage, list[size_t(i) % list.size()], At(at.x + off, at.z - off),
               std::floor(Scatter(seed * 7u + uint32_t(i)) * 360.0f));
    }
}

// The garden's camera path: a loop of points round the water on an ellipse, each looking at the water a
// little below the eye, and each a walker's eye height above the ground under it, so that on a sloping
// lot the path climbs with the ground instead of running into the hill. The walkthrough flies it from
// the start.
void CameraLoop(SampleStage& stage, const char* name, const Vec3& water, float rx, float rz, int points,
                float startDegrees) {
    std::vector<Vec3> loop;
    std::vector<float> headings;
    std::vector<float> pitches;
    for (int i = 0; i < points; ++i) {
        const float a = (startDegrees + 360.0f * float(i) / float(points)) * Pi / 180.0f;
        const Vec3 at = At(water.x + std::cos(a) * rx, water.z + std::sin(a) * rz);
        Vec3 towards(water.x - at.x, 0, water.z - at.z);
        towards.Normalize();
        // The turn about the vertical that takes the camera's forward (+z) onto the water's direction, in
        // whichever sense the camera turns.
        float heading = std::atan2(towards.x, towards.z);
        if (Vec3(0, 0, 1).TransformDirection(Matrix::RotationY(heading)).Dot(towards) < 0.0f) {
            heading = -heading;
        }
        // A look down of about eight degrees, in the sense that lowers the forward direction.
        float pitch = 0.14f;
        if (Vec3(0, 0, 1).TransformDirection(Matrix::RotationX(pitch)).y > 0.0f) {
            pitch = -pitch;
        }
        loop.push_back(at);
        headings.push_back(std::round(heading * 180.0f / Pi));
        pitches.push_back(std::round(pitch * 180.0f / Pi));
    }
    auto* camera = stage.Make<RealtimeCamera>();
    camera->Create(name, loop, headings, pitches);
    std::vector<float>& elevations = camera->GetOutline()->Channel(RealtimeCamera::Elevation).values;
    for (size_t i = 0; i < loop.size() && i < elevations.size(); ++i) {
        const float ground =
            SurfaceHeightAt(loop[i], nullptr, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
        elevations[i] = Half(ground + RealtimeCamera::DefaultElevation);
    }
    camera->OnOutlineChanged();
    Settings& settings = GetSettings();
    settings.rtCameraEnabled = true;
    settings.rtCameraIndex = 0;
}

// ---- A small backyard: a kidney pond with a rock rim, fed over a waterfall on a planted mound ----
void Backyard(SampleStage& stage) {
    Walkthrough(Noon, "country.wav");
    Ground(stage, Box(744, 744, 1944, 1944), "data\\region\\lawn_fine.jpg", 1.0f);
    // The planted bed and the mound behind the pond.
    Ground(stage, Outline(Vec3(1344, 0, 1660), 330, 190, 12, 0.06f), "data\\region\\bark_mulch.jpg");
    Ground(stage, Outline(Vec3(1344, 0, 1700), 200, 130, 10, 0.08f), "data\\region\\bark_mulch.jpg", 0.0f, 30);
    stage.Settle();

    Pond* pond = Water(stage, Kidney(Vec3(1320, 0, 1300), 230, 150, 14), 30.0f, "data\\region\\gravel_pea.jpg",
                       "data\\rock\\rock35.jpg");
    // The stream's mouth on the north rim.
    BareRim(*pond, {3, 4});

    auto* waterfall = stage.Make<Waterfall>();
    waterfall->Create("data\\waterfall\\waterfall1.qvm", At(1344, 1720), 0.0f);
    auto* stream = stage.Make<Stream>();
    stream->Create({At(1344, 1652), At(1328, 1560), At(1350, 1500), At(1340, 1440)}, {1, 0, 0, 1}, {30, 32, 36, 40});
    stream->SetProp(Region::RowMaterial, "data\\region\\gravel_river.jpg", nullptr);

    // A path of stepping slabs from the lawn's south side round the pond's east end.
    Walk(stage, {At(1344, 760), At(1400, 980), At(1590, 1120), At(1640, 1340), At(1560, 1560)}, 36,
         "data\\region\\flagstone.jpg");

    Drift(stage, {"hosta", "astilbe", "ostrich fern", "heuchera"}, Vec3(1344, 0, 1660), 280, 150, 200, 340, 9, 11);
    Drift(stage, {"siberian iris", "cattail", "rush"}, Vec3(1320, 0, 1300), 265, 185, 160, 230, 4, 21, 8);
    Drift(stage, {"daylily", "blue fescue", "lavender"}, Vec3(1320, 0, 1300), 270, 190, 260, 320, 5, 31, 8);
    // The maple and the dogwood stand clear of the line the camera path flies round the pond.
    TreeAt(stage, "japanese maple", At(1180, 1580));
    TreeAt(stage, "rhododendron", At(1560, 1700), 40);
    TreeAt(stage, "azalea", At(1490, 1760), 120);
    TreeAt(stage, "white birch", At(1000, 1820));
    TreeAt(stage, "dogwood", At(1640, 1480));
    RockAt(stage, 3, At(1470, 1640), "data\\rock\\rock35.jpg", 30);
    RockAt(stage, 7, At(1220, 1610), "data\\rock\\rock35.jpg", 200);
    // The yard's fence and the shrub border inside it.
    auto* fence = stage.Make<Fence>();
    fence->Create({At(760, 760), At(760, 1928), At(1928, 1928), At(1928, 760)}, "",
                  "data\\deck_fence\\fence_style\\dog ear.sty", 0.0f, false, false);
    ShrubBorder(stage, {"Leucothoe1", "hydrangea", "holly", "azalea"}, At(820, 1880), At(1860, 1880), 12, 501);
    ShrubBorder(stage, {"rhododendron", "Leucothoe1", "boxwood"}, At(820, 900), At(820, 1800), 7, 511);
    ShrubBorder(stage, {"hydrangea", "holly", "Leucothoe1"}, At(1870, 1800), At(1870, 900), 7, 521);
    AccessoryAt(stage, "bench1", At(1000, 1180), 90);
    LampAt(stage, At(1450, 1010));
    LampAt(stage, At(1620, 1460));
    CameraLoop(stage, "Round the pond", Vec3(1330, 0, 1400), 470, 400, 8, 270);
    stage.Settle();
}

// ---- A formal garden: a rectangular pool with a fountain, clipped hedges, paths, edging and a deck ----
void Formal(SampleStage& stage) {
    Walkthrough(Morning, "morning birds.wav");
    Ground(stage, Box(864, 744, 1824, 1944), "data\\region\\lawn_rye.jpg", 1.0f);
    // The gravel court round the pool, and the walks on the garden's axes.
    Ground(stage, Box(1104, 1104, 1584, 1584), "data\\region\\decomposed_granite.jpg", 1.0f);
    Walk(stage, {At(1344, 760), At(1344, 1104)}, 60, "data\\region\\brick_pavers.jpg", 1.0f);
    Walk(stage, {At(1584, 1344), At(1760, 1344)}, 60, "data\\region\\brick_pavers.jpg", 1.0f);
    Walk(stage, {At(928, 1344), At(1104, 1344)}, 60, "data\\region\\brick_pavers.jpg", 1.0f);
    stage.Settle();

    Pond* pool = Water(stage, Box(1224, 1254, 1464, 1434), 24.0f, "data\\region\\slate_pavers.jpg",
                       "data\\rock\\rock33.jpg", 10.0f, 1.0f);
    BareRimAll(*pool);
    // A stone kerb round the pool.
    auto* kerb = stage.Make<Edging>();
    const std::vector<Vec3> rim = Box(1216, 1246, 1472, 1442);
    kerb->Create(rim, std::vector<float>(rim.size(), 1.0f), true, std::vector<float>(rim.size(), 8.0f),
                 std::vector<float>(rim.size(), 6.0f));
    kerb->SetProp(RetWall::PropTexture, "data\\retwall\\limestone_cap.jpg", nullptr);

    auto* fountain = stage.Make<Fountain>();
    fountain->Create("data\\fountain\\cascade.qvm", At(1344, 1344), 0.0f);

    // Clipped box hedges along the court's sides, two staggered rows thick and broken by the walks.
    for (int row = 0; row < 2; ++row) {
        const float inset = float(row) * 14.0f;
        const float shift = float(row) * 11.0f;
        for (float along = 1124 + shift; along <= 1564; along += 22) {
            if (std::fabs(along - 1344) < 50) {
                continue;
            }
            TreeAt(stage, "boxwood", At(along, 1124 + inset));
            TreeAt(stage, "boxwood", At(along, 1564 - inset));
            TreeAt(stage, "boxwood", At(1124 + inset, along));
            TreeAt(stage, "boxwood", At(1564 - inset, along));
        }
    }
    // Columns at the court's corners and lavender in the pool's corners.
    for (const Vec3& corner : Box(1084, 1084, 1604, 1604)) {
        TreeAt(stage, "italian cypress", corner);
    }
    for (const Vec3& corner : Box(1190, 1220, 1498, 1468)) {
        PlantAt(stage, "lavender", corner);
    }

    // The deck at the north end of the axis, looking down the pool.
    constexpr float DeckHeight = 18.0f;
    auto* deck = stage.Make<Deck>();
    deck->Create(Box(1224, 1640, 1464, 1800), "data\\deck_fence\\redwood.jpg", DeckHeight, 0.0f, 1, false);
    Walk(stage, {At(1344, 1584), At(1344, 1640)}, 60, "data\\region\\brick_pavers.jpg", 1.0f);
    AccessoryAt(stage, "bench2", At(1344, 1760), 180, DeckHeight);
    AccessoryAt(stage, "planter1", At(1250, 1670), 0, DeckHeight);
    AccessoryAt(stage, "planter1", At(1438, 1670), 0, DeckHeight);
    // Borders of roses' stand-ins and grasses against the lawn.
    Drift(stage, {"salvia", "shasta daisy", "veronica"}, Vec3(1344, 0, 1344), 580, 580, 200, 250, 6, 41, 6);
    Drift(stage, {"salvia", "shasta daisy", "veronica"}, Vec3(1344, 0, 1344), 580, 580, 290, 340, 6, 43, 6);
    LampAt(stage, At(1300, 1080));
    LampAt(stage, At(1388, 1080));
    CameraLoop(stage, "Round the pool", Vec3(1344, 0, 1344), 330, 330, 8, 270);
    stage.Settle();
}

// ---- A sloping lot: a stream runs down a shaped hillside into a pond, with stepping stones ----
void Hillside(SampleStage& stage) {
    // The morning sun shades the ground's slopes the most of the times of day, in the walkthrough's
    // shadows and in the editing views alike, and this garden is its slopes.
    Walkthrough(Morning, "wind bell.wav");
    Ground(stage, Box(744, 744, 1944, 2104), "data\\region\\lawn_meadow.jpg", 1.0f);
    // The lot rises 72 inches to the north over the hill's run, and two height grids shape the hillside:
    // banks on each side of the stream's course, which keeps to the slope itself.
    auto* slope = stage.Make<Slope>();
    slope->Create(At(1344, 1480), At(1344, 2080), 72.0f);
    for (float z : {1640.0f, 1960.0f}) {
        auto* grid = stage.Make<HeightGrid>();
        grid->Create(At(1344, z), 600, 320, 0.0f);
        for (int row = 1; row < 4; ++row) {
            for (int column : {1, 3}) {
                grid->GetNet().SetPointHeight(row * 5 + column, row == 2 ? 16.0f : 10.0f);
            }
        }
        grid->Rebuild(1);
    }
    stage.Settle();

    Pond* pond = Water(stage, Outline(Vec3(1344, 0, 1230), 240, 160, 14, 0.1f, 1.9f), 30.0f,
                       "data\\region\\gravel_river.jpg", "data\\rock\\rock30.jpg");
    BareRim(*pond, {3, 4});
    auto* stream = stage.Make<Stream>();
    stream->Create({At(1336, 2060), At(1362, 1900), At(1324, 1740), At(1358, 1580), At(1346, 1470), At(1340, 1372)},
                   {1, 0, 0, 0, 0, 1}, {26, 30, 34, 38, 42, 46});
    stream->SetProp(Region::RowMaterial, "data\\region\\gravel_river.jpg", nullptr);
    // Stepping stones across the stream on the middle terrace, and a path up the hill beside it.
    AccessoryAt(stage, "steppingstones1", At(1326, 1740), 90);
    Walk(stage, {At(1000, 1020), At(1060, 1400), At(1120, 1760), At(1180, 2060)}, 40, "data\\region\\wood_chips.jpg");
    Walk(stage, {At(1120, 1760), At(1318, 1760), At(1520, 1780)}, 30, "data\\region\\wood_chips.jpg");
    for (int i = 0; i < 8; ++i) {
        const float z = 1460 + float(i) * 80;
        RockAt(stage, 1 + i % 5, At(1430 + Scatter(51u + uint32_t(i)) * 40, z), "data\\rock\\rock30.jpg",
               Scatter(61u + uint32_t(i)) * 360);
        RockAt(stage, 6 + i % 5, At(1240 - Scatter(71u + uint32_t(i)) * 40, z + 30), "data\\rock\\rock30.jpg",
               Scatter(81u + uint32_t(i)) * 360);
    }
    Drift(stage, {"ostrich fern", "maidenhair fern", "hosta", "ligularia"}, Vec3(1344, 0, 1760), 150, 300, 100, 260, 12,
          91, 14);
    Drift(stage, {"siberian iris", "sedge", "rush", "papyrus"}, Vec3(1344, 0, 1230), 275, 195, 190, 350, 7, 101, 8);
    // Meadow perennials on the east bank, either side of the cross path, and north-east of the pond.
    Drift(stage, {"black eyed susan", "feather reed grass", "coneflower", "daylily"}, Vec3(1344, 0, 1760), 190, 290,
          -75, -15, 5, 111, 10);
    Drift(stage, {"coneflower", "fountain grass", "black eyed susan", "lupine"}, Vec3(1344, 0, 1760), 190, 290, 15, 75,
          5, 121, 10);
    Drift(stage, {"fountain grass", "black eyed susan", "shasta daisy"}, Vec3(1344, 0, 1230), 300, 220, 10, 80, 5, 131,
          10);
    // Shrubs along the top of the lot, parted where the stream rises.
    ShrubBorder(stage, {"juniper", "azalea", "rhododendron"}, At(880, 2070), At(1250, 2070), 5, 531);
    ShrubBorder(stage, {"holly", "juniper", "azalea"}, At(1430, 2070), At(1880, 2070), 6, 541);
    TreeAt(stage, "white pine", At(1000, 2000));
    TreeAt(stage, "sugar maple", At(1700, 2040));
    TreeAt(stage, "fir", At(1820, 1820));
    TreeAt(stage, "white birch", At(1640, 1560));
    TreeAt(stage, "juniper", At(1560, 1880));
    TreeAt(stage, "weeping willow", At(1820, 1180));
    AccessoryAt(stage, "bench2", At(1040, 1180), 70);
    CameraLoop(stage, "Down the stream", Vec3(1344, 0, 1500), 300, 520, 8, 270);
    stage.Settle();
}

// ---- A koi garden at dusk: a deep pond, a bridge over its waist, lanterns and lamps ----
void Koi(SampleStage& stage) {
    // Sunset rather than night: the lamps and lanterns are lit in the walkthrough, and the editing views,
    // which the time's own light shades, still show the garden.
    Walkthrough(Sunset, "frogs.wav");
    // A koi pond is stocked well: the walkthrough's most wildlife, and with it the most fish.
    GetSettings().wildlifeAmt = 3;
    Ground(stage, Box(744, 864, 1944, 1824), "data\\region\\moss.jpg", 1.0f);
    Ground(stage, Outline(Vec3(1344, 0, 1344), 520, 360, 16, 0.05f), "data\\region\\gravel_river.jpg");
    stage.Settle();
    Water(stage, Peanut(Vec3(1344, 0, 1344), 320, 190, 18, 0.62f), 60.0f, "data\\region\\cobbles.jpg",
          "data\\rock\\rock32.jpg", 20.0f);
    // The bridge spans the waist from bank to bank, north to south, drawn out to reach over the rim's
    // rocks; it stands on the pond's floor, so it is raised until its feet are at the level of the banks.
    stage.Settle();
    auto* bridge = stage.Make<Accessory>();
    bridge->SetPlacement("data\\accessory\\bridge1.qvm", At(1344, 1344), Vec3(176, 56, 48), Vec3(), 0.0f, false, false);
    Turn(*bridge, 90);
    bridge->SetProp(Accessory::PropElevation, std::to_string(Half(-bridge->GetGroundHeight(false))).c_str(), nullptr);
    // The stepping path that leads to the bridge from both sides.
    Walk(stage, {At(1344, 900), At(1330, 1060), At(1344, 1200)}, 30, "data\\region\\slate_pavers.jpg");
    Walk(stage, {At(1344, 1488), At(1370, 1640), At(1344, 1800)}, 30, "data\\region\\slate_pavers.jpg");
    for (const Vec3& at : {At(1290, 1180), At(1400, 1500), At(1010, 1400), At(1690, 1280)}) {
        AccessoryAt(stage, "lantern1", at, Scatter(uint32_t(at.x)) * 90);
    }
    // Lamps along the paths and spots under the maples.
    for (const Vec3& at : {At(1300, 960), At(1390, 1080), At(1310, 1640), At(1400, 1760)}) {
        LampAt(stage, at);
    }
    LampAt(stage, At(980, 1150), true, 45);
    LampAt(stage, At(1720, 1560), true, 225);
    TreeAt(stage, "japanese maple", At(1000, 1100));
    TreeAt(stage, "japanese maple", At(1740, 1600), 120);
    TreeAt(stage, "white pine", At(900, 1650));
    TreeAt(stage, "white pine", At(1820, 1000), 70);
    TreeAt(stage, "azalea", At(1120, 1620));
    TreeAt(stage, "azalea", At(1560, 1080), 200);
    TreeAt(stage, "rhododendron", At(1650, 1700));
    for (int i = 0; i < 6; ++i) {
        RockAt(stage, 1 + (i * 3) % 15, At(1000 + float(i) * 130, 1650 + Scatter(201u + uint32_t(i)) * 80),
               "data\\rock\\rock32.jpg", Scatter(211u + uint32_t(i)) * 360);
    }
    Drift(stage, {"mondo grass", "sedge", "painted fern", "hosta"}, Vec3(1344, 0, 1344), 350, 225, 20, 160, 10, 221,
          10);
    Drift(stage, {"forest grass", "mondo grass", "maidenhair fern", "variegated hosta"}, Vec3(1344, 0, 1344), 350, 225,
          200, 340, 10, 231, 10);
    Drift(stage, {"moss"}, Vec3(1344, 0, 1344), 480, 330, 0, 330, 12, 241, 20);
    CameraLoop(stage, "Round the koi pond", Vec3(1344, 0, 1344), 440, 300, 10, 270);
    stage.Settle();
}

// ---- A front garden: the house behind a fenced lot, retaining walls, a jumping jet and a bird bath ----
void Front(SampleStage& stage) {
    Walkthrough(Morning, "morning birds.wav");
    Ground(stage, Box(864, 744, 1824, 1584), "data\\region\\lawn_fine.jpg", 1.0f);
    // The drive and the front walk.
    Walk(stage, {At(1700, 744), At(1700, 1500)}, 110, "data\\region\\cobbles.jpg", 1.0f);
    Walk(stage, {At(1200, 744), At(1200, 1000), At(1300, 1180), At(1300, 1500)}, 42, "data\\region\\brick_pavers.jpg");
    stage.Settle();

    auto* house = stage.Make<Building>();
    house->Create(Box(1040, 1500, 1620, 1860), 120.0f, 18.0f, 35.0f, "data\\building\\roof\\roof44.jpg",
                  "data\\building\\wall\\wall3.jpg", 0xFFF2EEE4u);
    stage.Settle();
    auto* door = stage.Make<Door>();
    door->Create("data\\building\\door\\door2.qvm", At(1300, 1500), Door::DefaultElevation);
    door->AttachToNearestWall(At(1300, 1500));
    for (float x : {1120.0f, 1200.0f, 1420.0f, 1520.0f}) {
        auto* window = stage.Make<Window>();
        window->Create("data\\building\\window\\window2.qvm", At(x, 1500), Window::DefaultElevation);
        window->AttachToNearestWall(At(x, 1500));
    }

    // Low picket fence along the street with the walk and the drive left open, a privacy fence on the sides.
    auto* street = stage.Make<Fence>();
    street->Create({At(880, 760), At(1170, 760)}, "", "data\\deck_fence\\fence_style\\low picket.sty", 0.0f, false,
                   false);
    auto* street2 = stage.Make<Fence>();
    street2->Create({At(1230, 760), At(1640, 760)}, "", "data\\deck_fence\\fence_style\\low picket.sty", 0.0f, false,
                    false);
    auto* side = stage.Make<Fence>();
    side->Create({At(880, 760), At(880, 1700), At(1040, 1700)}, "", "data\\deck_fence\\fence_style\\dog ear.sty", 0.0f,
                 false, false);

    // Two curved stone retaining walls hold a raised bed on each side of the walk.
    const struct {
        std::vector<Vec3> line;
    } beds[] = {{{At(940, 1020), At(1040, 1080), At(1140, 1060), At(1170, 980)}},
                {{At(1240, 1360), At(1400, 1300), At(1560, 1330), At(1630, 1400)}}};
    for (const auto& bed : beds) {
        auto* wall = stage.Make<RetWall>();
        wall->Create(bed.line, std::vector<float>(bed.line.size(), 0.0f), false,
                     std::vector<float>(bed.line.size(), 10.0f), std::vector<float>(bed.line.size(), 20.0f), true,
                     false, true);
        wall->SetProp(RetWall::PropTexture, "data\\retwall\\fieldstone.jpg", nullptr);
        wall->SetProp(RetWall::PropCapTexture, "data\\retwall\\bluestone_cap.jpg", nullptr);
    }
    Ground(stage, {At(940, 1030), At(1040, 1090), At(1140, 1070), At(1160, 1160), At(940, 1160)},
           "data\\region\\bark_mulch.jpg", 0.0f, 18);
    Ground(stage, {At(1250, 1370), At(1400, 1312), At(1560, 1342), At(1610, 1460), At(1260, 1460)},
           "data\\region\\bark_mulch.jpg", 0.0f, 18);
    stage.Settle();

    // The little pond of the jumping jet, in the lawn east of the walk.
    Pond* pond = Water(stage, Outline(Vec3(1450, 0, 1000), 130, 90, 12, 0.06f), 24.0f, "data\\region\\gravel_pea.jpg",
                       "data\\rock\\rock30.jpg", 12.0f);
    JetInto(stage, *pond, At(1590, 1000), 55.0f, 1.5f, 1.0f, 0.5f);
    AccessoryAt(stage, "birdbath1", At(1020, 880));
    Drift(stage, {"daylily", "coneflower", "black eyed susan", "lavender"}, Vec3(1050, 0, 1110), 60, 30, 0, 360, 7, 301,
          6);
    Drift(stage, {"hosta", "astilbe", "coreopsis", "salvia"}, Vec3(1430, 0, 1400), 130, 35, 0, 360, 9, 311, 6);
    Drift(stage, {"siberian iris", "blue fescue", "sedge"}, Vec3(1450, 0, 1000), 160, 120, 0, 330, 8, 321, 8);
    for (float x = 1070; x < 1600; x += 60) {
        if (std::fabs(x - 1300) > 50) {
            TreeAt(stage, "boxwood", At(x, 1470));
        }
    }
    TreeAt(stage, "flowering cherry", At(1000, 1300));
    TreeAt(stage, "dogwood", At(1560, 880), 90);
    TreeAt(stage, "arborvitae", At(920, 1600));
    TreeAt(stage, "arborvitae", At(920, 1500));
    LampAt(stage, At(1170, 900));
    LampAt(stage, At(1270, 1250));
    CameraLoop(stage, "Up the front walk", Vec3(1344, 0, 1100), 330, 270, 8, 270);
    stage.Settle();
}

// ---- A large estate: a chain of ponds joined by streams, a two-tier waterfall and woodland ----
void Estate(SampleStage& stage) {
    Walkthrough(Sunset, "bird chimes.wav");
    Ground(stage, Box(264, 264, 2424, 2424), "data\\region\\lawn_meadow.jpg", 1.0f);
    // The rise the waterfall drops from, in the north-west, and the woodland floor round it.
    Ground(stage, Outline(Vec3(800, 0, 2000), 380, 260, 14, 0.1f), "data\\region\\pine_needles.jpg");
    Ground(stage, Outline(Vec3(800, 0, 2050), 230, 150, 12, 0.08f), "data\\region\\pine_needles.jpg", 0.0f, 48);
    stage.Settle();

    Pond* upper = Water(stage, Outline(Vec3(820, 0, 1620), 200, 140, 14, 0.1f, 0.2f), 30.0f,
                        "data\\region\\gravel_pea.jpg", "data\\rock\\rock34.jpg");
    BareRim(*upper, {4, 5, 0});
    Pond* middle = Water(stage, Outline(Vec3(1400, 0, 1250), 300, 200, 16, 0.12f, 2.1f), 42.0f,
                         "data\\region\\gravel_river.jpg", "data\\rock\\rock34.jpg", 20.0f);
    BareRim(*middle, {8, 11});
    Pond* lower = Water(stage, Outline(Vec3(1900, 0, 700), 260, 170, 14, 0.1f, 1.1f), 36.0f,
                        "data\\region\\gravel_river.jpg", "data\\rock\\rock34.jpg", 18.0f);
    BareRim(*lower, {4, 5});

    auto* waterfall = stage.Make<Waterfall>();
    waterfall->Create("data\\waterfall\\waterfall3.qvm", At(800, 1940), 0.0f);
    auto* fall = stage.Make<Stream>();
    fall->Create({At(800, 1860), At(790, 1790), At(812, 1740)}, {1, 0, 1}, {30, 34, 40});
    fall->SetProp(Region::RowMaterial, "data\\region\\gravel_river.jpg", nullptr);
    auto* first = stage.Make<Stream>();
    first->Create({At(1010, 1600), At(1100, 1520), At(1170, 1430), At(1170, 1340)}, {1, 0, 0, 1}, {32, 34, 38, 42});
    first->SetProp(Region::RowMaterial, "data\\region\\gravel_river.jpg", nullptr);
    auto* second = stage.Make<Stream>();
    second->Create({At(1620, 1120), At(1700, 1000), At(1760, 900), At(1820, 850)}, {1, 0, 0, 1}, {34, 38, 42, 46});
    second->SetProp(Region::RowMaterial, "data\\region\\gravel_river.jpg", nullptr);
    // The walk fords the lower stream on stepping stones: a bridge's deck would read to the stream as
    // ground rising across its course and end its water there.
    AccessoryAt(stage, "steppingstones1", At(1700, 1000), 58);

    // The walk round the water, across the stream, with benches where it looks over the ponds.
    Walk(stage,
         {At(400, 400), At(900, 700), At(1300, 860), At(1600, 940), At(1700, 1000), At(1860, 1200), At(1800, 1540),
          At(1500, 1660), At(1200, 1900), At(1100, 2200)},
         48, "data\\region\\decomposed_granite.jpg");
    AccessoryAt(stage, "bench1", At(1560, 1580), 200);
    AccessoryAt(stage, "bench2", At(1290, 830), 20);
    AccessoryAt(stage, "arbour1", At(900, 700), 60);

    // Woodland in the west and north, specimen trees in the lawn, clear of the line the camera path flies.
    const char* woodland[] = {"white pine", "fir", "red oak", "sugar maple", "white birch", "blue spruce"};
    for (int i = 0; i < 28; ++i) {
        const float a = float(i) / 28.0f * Pi * 1.1f + Pi * 0.45f;
        const float r = 980.0f + Scatter(401u + uint32_t(i)) * 200.0f;
        TreeAt(stage, woodland[i % 6], At(1344 + std::cos(a) * r, 1344 + std::sin(a) * r * 0.9f),
               Scatter(411u + uint32_t(i)) * 360);
    }
    for (const Vec3& at : {At(1100, 1100), At(1900, 1400), At(1950, 1150), At(1500, 500), At(700, 1200)}) {
        TreeAt(stage, at.x > 1600 ? "weeping willow" : "magnolia", at);
    }
    TreeAt(stage, "japanese maple", At(1050, 1720));
    TreeAt(stage, "dogwood", At(560, 1850));
    Drift(stage, {"cattail", "reed", "siberian iris", "papyrus"}, Vec3(1400, 0, 1250), 330, 230, 200, 340, 10, 421, 10);
    Drift(stage, {"rush", "sedge", "siberian iris"}, Vec3(1900, 0, 700), 290, 200, 100, 250, 8, 431, 10);
    Drift(stage, {"ostrich fern", "hosta", "ligularia", "astilbe"}, Vec3(800, 0, 2000), 330, 220, 190, 350, 12, 441,
          14);
    Drift(stage, {"fountain grass", "feather reed grass", "pampas grass"}, Vec3(820, 0, 1620), 250, 190, 200, 340, 6,
          451, 10);
    for (int i = 0; i < 10; ++i) {
        RockAt(stage, 1 + i, At(600 + float(i) * 45, 1900 + Scatter(461u + uint32_t(i)) * 60), "data\\rock\\rock34.jpg",
               Scatter(471u + uint32_t(i)) * 360);
    }
    LampAt(stage, At(1480, 1560));
    LampAt(stage, At(1320, 900));
    CameraLoop(stage, "Round the estate", Vec3(1344, 0, 1300), 820, 760, 12, 270);
    stage.Settle();
}

} // namespace

const std::vector<SampleGarden>& GetSampleGardens() {
    static const std::vector<SampleGarden> gardens = {
        {"Backyard Pond", Backyard, Vec3(1344, 420, 760), Vec3(1344, 20, 1380)},
        {"Formal Pool", Formal, Vec3(1344, 360, 820), Vec3(1344, 20, 1400)},
        {"Hillside Stream", Hillside, Vec3(1150, 380, 760), Vec3(1344, 40, 1560)},
        {"Koi Garden", Koi, Vec3(1344, 380, 800), Vec3(1344, 10, 1380)},
        {"Front Garden", Front, Vec3(1344, 300, 500), Vec3(1344, 60, 1300)},
        {"Water Estate", Estate, Vec3(2100, 700, 100), Vec3(1344, 20, 1344)},
    };
    return gardens;
}

} // namespace Samples
