// The test garden of the water features, as the README's run command opens it: a rimmed pond fed by a
// stream that runs down from a waterfall on a mound, a bell fountain in the pond and a jumping jet on its
// rim landing in it. Run with QM_UPDATE_FIXTURE=1 to write the garden again from the layout below; every
// run opens the fixture as the program does and starts its walkthrough.
#include "WaterFixture.h"

#include "document/ClassIds.h"
#include "document/ObjectCommands.h"
#include "geometry/ScalarMath.h"
#include "objects/ambient/RealtimeCamera.h"
#include "objects/ambient/Skybox.h"
#include "objects/landscape/Light.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Rock.h"
#include "objects/landscape/Terrain.h"
#include "objects/landscape/TreeEditor.h"
#include "objects/water/Fountain.h"
#include "objects/water/JumpingJet.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "objects/water/Waterfall.h"
#include "platform/window/Screenshot.h"
#include "render/BufferLock.h"
#include "render/TextureLibrary.h"
#include "support/BothDevices.h"
#include "support/EveryObjectPick.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>

namespace water {
namespace {

constexpr float Pi = 3.1415927f;
// The sun stands highest at noon, when the haze round the horizon is at its whitest.
constexpr int32_t TimeOfDayNoon = 2;
// At sunset the sun stands low in the west, in a glow of pink and orange.
constexpr int32_t TimeOfDaySunset = 4;
// The pond's middle, and the middle of the camera path round it (a little south, clear of the mound).
const Vec3 PondMiddle(1344, 0, 1290);
const Vec3 PathMiddle(1344, 0, 1230);

// A closed outline round the centre: an ellipse with a little wobble, so that it looks dug by hand.
std::vector<Vec3> Outline(const Vec3& centre, float rx, float rz, int points, float wobble) {
    std::vector<Vec3> out;
    for (int i = 0; i < points; ++i) {
        const float a = float(i) / float(points) * 2 * Pi;
        const float k = 1.0f + wobble * std::sin(a * 3.0f + 0.7f) * std::cos(a * 2.0f);
        out.emplace_back(centre.x + std::cos(a) * rx * k, 0, centre.z + std::sin(a) * rz * k);
    }
    return out;
}

class WaterGardenTest : public WaterTest {
protected:
    void SetUp() override {
        builtData = true;
        WaterTest::SetUp();
    }

    template <class T> std::vector<T*> All() const {
        std::vector<T*> out;
        for (Object* object : scene->GetObjectList().GetObjects()) {
            if (object->IsKindOf(T::ClassId)) {
                out.push_back(static_cast<T*>(object));
            }
        }
        return out;
    }

    // Opens the test garden on each device in turn, as the program opens it, with `place` adding to it,
    // runs its walk at the time of day given for `frames` frames and has `look` draw and judge pictures;
    // `another` makes a further device of the same kind, once `look` has let the first one go.
    void WalkOnBothDevices(int32_t timeOfDay, int frames,
                           const std::function<void(const char*, std::unique_ptr<Device>&, const DeviceMaker&)>& look,
                           const std::function<void()>& place = {}) {
        device.reset();
        OnBothDevices(*scene, 480, 360, [&](const char* name, const DeviceMaker& make) {
            std::unique_ptr<Device> drawing = make();
            if (!drawing) {
                ADD_FAILURE() << name << " device";
                return;
            }
            // The garden opens with the device current, as the program opens it: a solid colour becomes a
            // texture for the software device as its model loads.
            ASSERT_TRUE(scene->Open(FixturePath("fixtures/water-garden.qmd"))) << Log();
            if (place) {
                place();
            }
            Settle();
            ASSERT_TRUE(StartWalkthrough(timeOfDay)) << name;
            // The sky the pictures show is the time of day's, as the water's mirrored sky is.
            ASSERT_NE(Skybox::GetSceneSky(), nullptr) << name;
            ASSERT_EQ(Skybox::GetSceneSky()->GetTimeOfDayIndex(), timeOfDay) << name;
            for (int frame = 0; frame < frames; ++frame) {
                Frame(0.04f);
            }
            look(name, drawing, make);
            drawing.reset();
            scene->StopRealtime();
        });
    }

    // The garden's walk at the time of day on both devices, with a walker's picture (480 x 360) from the
    // eye toward the point kept in the scratch folder as the name followed by the device's and judged.
    void LookOnBothDevices(int32_t timeOfDay, const Vec3& eye, const Vec3& at, const std::string& picture,
                           const std::function<void(const char*, const Platform::Image&)>& judge,
                           const std::function<void()>& place = {}) {
        Transform walker;
        walker.SetLookAt(eye, at, Vec3(0, 1, 0));
        WalkOnBothDevices(
            timeOfDay, 25,
            [&](const char* name, std::unique_ptr<Device>& drawing, const DeviceMaker&) {
                const Platform::Image image = drawing->RenderToBitmap(walker, nullptr, 480, 360, 0xFF000000u);
                ASSERT_EQ(image.width, 480) << name;
                Platform::WritePng(Platform::Bitmap(image), scratch + "/" + picture + "_" + name + ".png");
                judge(name, image);
            },
            place);
    }

    static std::array<double, 3> MeanColour(const Platform::Image& image, int x0, int y0, int x1, int y1) {
        std::array<double, 3> sum{};
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = image.At(x, y);
                sum[0] += double((p >> 16) & 0xFF);
                sum[1] += double((p >> 8) & 0xFF);
                sum[2] += double(p & 0xFF);
            }
        }
        const double n = double((x1 - x0) * (y1 - y0));
        return {sum[0] / n, sum[1] / n, sum[2] / n};
    }

    void BuildGarden() {
        Settings& settings = *App::Get().GetSettings();
        settings.SetTimeOfDay(3);
        // The mound the waterfall stands on, north of the pond.
        auto* mound = Make<Region>();
        mound->Create(Outline(Vec3(1344, 0, 1700), 200, 150, 10, 0.08f), std::vector<float>(10, 0.0f));
        mound->SetProp(Region::RowMaterial, "data\\region\\bark_mulch.jpg", nullptr);
        mound->SetProp(Region::RowHeight, "30", nullptr);
        Settle();

        auto* pond = Make<Pond>();
        const std::vector<Vec3> rim = Outline(PondMiddle, 200, 140, 12, 0.1f);
        pond->Create(rim, std::vector<float>(rim.size(), 0.0f), 30.0f, 16.0f, false, "data\\rock\\rock35.jpg", true);
        pond->SetProp(Region::RowMaterial, "data\\region\\gravel_pea.jpg", nullptr);
        // No rocks where the stream comes in, on the pond's north side.
        pond->GetOutline()->Channel(0).values[2] = 0.0f;
        pond->GetOutline()->Channel(0).values[3] = 0.0f;
        pond->Rebuild(3);

        auto* waterfall = Make<Waterfall>();
        waterfall->Create("data\\waterfall\\waterfall1.qvm", Vec3(1344, 0, 1720), 0.0f);

        auto* stream = Make<Stream>();
        stream->Create({{1344, 0, 1652}, {1326, 0, 1540}, {1352, 0, 1470}, {1344, 0, 1418}}, {1, 0, 0, 1},
                       {30, 34, 40, 44});
        stream->SetProp(Region::RowMaterial, "data\\region\\gravel_river.jpg", nullptr);

        auto* fountain = Make<Fountain>();
        fountain->Create("data\\fountain\\bell.qvm", Vec3(1290, 0, 1280), 0.0f);

        // The jet on the south-east rim, turned until its arc lands in the pond.
        auto* jet = Make<JumpingJet>();
        jet->Create(Vec3(1545, 0, 1200), 60.0f, 0.0f, 1.5f, 1.0f, 0.5f, 45.0f);
        Settle();
        for (int yaw = 0; yaw < 360; yaw += 15) {
            jet->SetProp(Accessory::PropRotateY, std::to_string(yaw).c_str(), nullptr);
            jet->Setup();
            const Vec3 landing = jet->GetArcPoints().empty() ? Vec3() : jet->GetArcPoints().back();
            if (pond->GetCurve().Contains(Vec2(landing.x, landing.z)) && landing.Distance(Vec3(1545, 0, 1200)) > 60) {
                break;
            }
        }

        const struct {
            const char* model;
            Vec3 at;
        } plants[] = {
            {"data\\plant\\cattail.qvm", {1140, 0, 1330}},      {"data\\plant\\siberian iris.qvm", {1180, 0, 1180}},
            {"data\\plant\\reed.qvm", {1520, 0, 1350}},         {"data\\plant\\hosta.qvm", {1230, 0, 1620}},
            {"data\\plant\\ostrich fern.qvm", {1460, 0, 1660}}, {"data\\plant\\papyrus.qvm", {1410, 0, 1440}},
            {"data\\plant\\astilbe.qvm", {1260, 0, 1450}},      {"data\\plant\\blue fescue.qvm", {1600, 0, 1260}},
        };
        for (const auto& plant : plants) {
            Make<Plant>()->Create(plant.model, plant.at, 0.0f);
        }
        Make<Light>()->Create("data\\light\\Garden Light1.qvm", Vec3(1110, 0, 1210), 0.0f, 0xFFFFE0B0u);
        // A camera path that circles the pond at eye height, between its rim and the mound, every point
        // looking at the pond's middle. It starts on the south side, looking across the pond at the fall.
        std::vector<Vec3> path;
        std::vector<float> headings;
        std::vector<float> pitches;
        for (int i = 0; i < 6; ++i) {
            const float angle = float(i) * 1.0471976f;
            const Vec3 at = PathMiddle + Vec3(-std::sin(angle) * 440.0f, 0, -std::cos(angle) * 270.0f);
            path.push_back(at);
            headings.push_back(std::round(std::atan2(PondMiddle.x - at.x, PondMiddle.z - at.z) * 57.29578f));
            pitches.push_back(8.0f);
        }
        Make<RealtimeCamera>()->Create("Round the pond", path, headings, pitches);
        Settle();
        // The view the garden opens in, and where the walk begins: from the lawn south of the pond, looking
        // across the garden.
        view->SetCamera(View::PerspectiveMode, Vec3(1344, 130, 660), Vec3(1344, 50, 1400));
    }
};

TEST_F(WaterGardenTest, TheTestGardenOpensWholeAndItsWaterRuns) {
    const std::string fixture = FixturePath("fixtures/water-garden.qmd");
    if (std::getenv("QM_UPDATE_FIXTURE") != nullptr) {
        BuildGarden();
        ASSERT_TRUE(scene->Save(fixture, false));
        scene->New();
    }
    ASSERT_TRUE(scene->Open(fixture)) << Log();
    std::map<std::string, int> counts;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        ++counts[object->GetClassName()];
    }
    EXPECT_EQ(counts["Pond"], 1);
    EXPECT_EQ(counts["Stream"], 1);
    EXPECT_EQ(counts["Waterfall"], 1);
    EXPECT_EQ(counts["Fountain"], 1);
    EXPECT_EQ(counts["JumpingJet"], 1);
    EXPECT_EQ(counts["RealtimeCamera"], 1);
    Settle();
    Pond* pond = All<Pond>().front();
    ASSERT_NE(pond->GetWaterSurface(), nullptr);
    EXPECT_FALSE(pond->GetRockModel()->GetRoot().GetMeshes().empty()) << "the rim has its rocks";
    EXPECT_LT(pond->GetWaterLevel(), 0.0f);
    Stream* stream = All<Stream>().front();
    ASSERT_NE(stream->GetWaterSurface(), nullptr);
    EXPECT_GT(stream->GetBankA().front().y, stream->GetBankA().back().y) << "the stream runs down from the mound";
    EXPECT_TRUE(All<Fountain>().front()->RestsOnWater());

    ASSERT_TRUE(StartWalkthrough(3));
    EXPECT_GT(pond->GetWaterSurface()->GetColumns(), 16);
    EXPECT_GT(stream->GetWaterSurface()->GetLinkCount(), 0u) << "the stream hands its ripples into the pond";
    Waterfall* waterfall = All<Waterfall>().front();
    EXPECT_NE(waterfall->GetModel()->FindNode("waterfall0"), nullptr);
    EXPECT_FALSE(waterfall->GetPools().empty());
    EXPECT_NE(All<Fountain>().front()->GetModel()->FindNode("WaterMesh"), nullptr);
    JumpingJet* jet = All<JumpingJet>().front();
    ASSERT_FALSE(jet->GetArcPoints().empty());
    const Vec3 landing = jet->GetArcPoints().back();
    EXPECT_TRUE(pond->GetCurve().Contains(Vec2(landing.x, landing.z))) << "the jet lands in the pond";
    EXPECT_NE(App::Get().ResolveHandle(jet->GetSplashRipple()), nullptr) << "and ripples its water";
    for (int frame = 0; frame < 30; ++frame) {
        Frame(0.04f);
    }
    EXPECT_GT(scene->GetEffectCount(), 3);
}

// Rays through the garden meet what a walk over every object meets, as the objects settle on the ground,
// are moved and sway and swim in the walkthrough: the scene's ray index is held to that walk.
TEST_F(WaterGardenTest, RaysMeetWhatAWalkOverEveryObjectMeets) {
    ASSERT_TRUE(scene->Open(FixturePath("fixtures/water-garden.qmd"))) << Log();
    // Rocks among the plants and on the pond's rim, as gardens have them.
    for (int i = 0; i < 12; ++i) {
        Make<Rock>()->SetPlacement("data\\rock\\model\\rock8.qvm", Vec3(1150.0f + 30 * i, 0, 1150.0f + 40 * (i % 6)),
                                   Vec3(), Vec3(0, 30.0f * i, 0), 0, false, true);
    }
    Settle();
    std::mt19937 random(11);
    const BoundingBox area(Vec3(900, -50, 900), Vec3(1800, 300, 1800));
    int hits = 0;
    const auto compare = [&](const std::string& when) {
        const std::vector<Object*>& objects = scene->GetObjectList().GetObjects();
        for (int i = 0; i < 400; ++i) {
            RayQuery indexed = RandomRay(random, area, objects[size_t(i) % objects.size()]);
            RayQuery walked = indexed;
            scene->GetObjectList().RayPick(indexed);
            PickEveryObject(scene->GetObjectList(), walked);
            ASSERT_TRUE(SamePick(indexed, walked)) << when << ", ray " << i;
            hits += walked.HasHit() ? 1 : 0;
        }
    };
    compare("opened");
    // Every third placed model moves, and the rays that follow at once find it where it went.
    int moved = 0;
    for (Object* object : std::vector<Object*>(scene->GetObjectList().GetObjects())) {
        if (object->IsKindOf(ClassIds::Accessory) && moved++ % 3 == 0) {
            Vec3 at;
            object->GetPosition(at);
            object->Move(object->GetTransform(), at, Vec3(float(moved % 7) * 9 - 27, 0, float(moved % 5) * 11 - 22));
        }
    }
    compare("moved");
    Settle();
    compare("settled");
    ASSERT_TRUE(StartWalkthrough(3));
    for (int frame = 0; frame < 20; ++frame) {
        Frame(0.04f);
        if (frame % 5 == 4) {
            compare("walkthrough frame " + std::to_string(frame));
        }
    }
    EXPECT_GT(hits, 500);
}

// The garden three seconds into its walkthrough, drawn by both devices as the program hands them down:
// each opens the garden and starts its walkthrough with its device current, as the program does. Every run writes the
// pictures into the test's scratch folder (garden_software.png, garden_hardware.png, and from a walker's eye
// garden_software_walker.png and garden_hardware_walker.png); with QM_KEEP_SCRATCH set they stay for a look.
TEST_F(WaterGardenTest, TheWalkthroughShowsWaterThatReadsAsWater) {
    Transform camera;
    camera.SetLookAt(Vec3(1420, 130, 1000), Vec3(1344, 10, 1360), Vec3(0, 1, 0));
    WalkOnBothDevices(
        TimeOfDayNoon, 75, [&](const char* name, std::unique_ptr<Device>& drawing, const DeviceMaker& another) {
            const uint32_t sky = 0xFF8CB4E6u;
            Platform::Image image = drawing->RenderToBitmap(camera, nullptr, 480, 360, sky);
            // At a walker's eye, across the pond from its south shore, the water still reads as water: the
            // sky above the horizon in it, not the white haze along the horizon itself.
            Transform walker;
            walker.SetLookAt(Vec3(1344, 60, 1040), Vec3(1344, 40, 1340), Vec3(0, 1, 0));
            Platform::Image walking = drawing->RenderToBitmap(walker, nullptr, 480, 360, sky);
            ASSERT_EQ(walking.width, 480) << name;
            Platform::WritePng(Platform::Bitmap(walking), scratch + "/garden_" + name + "_walker.png");
            drawing.reset();
            ASSERT_EQ(image.width, 480) << name;
            Platform::WritePng(Platform::Bitmap(image), scratch + "/garden_" + name + ".png");
            // Close looks at the waterfall, the stream's mouth, the jet and the fountain, for the eye only.
            const Vec3 views[4][2] = {{{1400, 90, 1480}, {1344, 30, 1680}},
                                      {{1420, 80, 1160}, {1380, 0, 1300}},
                                      {{1640, 50, 1080}, {1480, 15, 1240}},
                                      {{1230, 40, 1180}, {1290, 15, 1280}}};
            const char* const viewNames[4] = {"_waterfall.png", "_mouth.png", "_jet.png", "_fountain.png"};
            for (int v = 0; v < 4; ++v) {
                Transform close;
                close.SetLookAt(views[v][0], views[v][1], Vec3(0, 1, 0));
                if (std::unique_ptr<Device> again = another()) {
                    Platform::WritePng(Platform::Bitmap(again->RenderToBitmap(close, nullptr, 480, 360, sky)),
                                       scratch + "/garden_" + name + viewNames[v]);
                }
            }
            // The pond fills the middle of the picture: its water is blue from the sky it reflects.
            int blue = 0;
            for (int y = 200; y < 300; ++y) {
                for (int x = 140; x < 340; ++x) {
                    const uint32_t p = image.At(x, y);
                    blue += (p & 0xFF) > ((p >> 16) & 0xFF) + 20 ? 1 : 0;
                }
            }
            EXPECT_GT(blue, 200 * 100 / 2) << name;
            // The far half of the pond seen from a walker's eye, some 10 degrees down, mirrors about a third
            // of the sky above the horizon over its own blue: it must be blue, not the pale haze along the
            // horizon (whose red is high).
            int far = 0;
            int blueAsSky = 0;
            for (int y = 225; y < 260; ++y) {
                for (int x = 180; x < 460; ++x, ++far) {
                    const uint32_t p = walking.At(x, y);
                    const int r = int((p >> 16) & 0xFF);
                    const int b = int(p & 0xFF);
                    blueAsSky += b - r >= 35 && r < 130 ? 1 : 0;
                }
            }
            EXPECT_GT(blueAsSky, far / 2) << name << ": the far water is the horizon's haze";
        });
}

// At sunset a walker on the pond's east shore looks west, toward the glow round the low sun, and down at
// the water before their feet. Seen that steeply water mirrors little of the sky: the near water shows its
// own blue, not the glow's pink, on both devices.
TEST_F(WaterGardenTest, NearWaterTowardTheSunsetShowsTheWaterNotTheGlow) {
    LookOnBothDevices(TimeOfDaySunset, Vec3(1600, 60, 1300), Vec3(1420, 20, 1300), "sunset_near",
                      [&](const char* name, const Platform::Image& image) {
                          const std::array<double, 3> near = MeanColour(image, 160, 300, 320, 350);
                          EXPECT_GT(near[2], near[0]) << name << ": the near water is the glow's colour, " << near[0]
                                                      << " " << near[1] << " " << near[2];
                      });
}

// A walker east of the stream looks west across it toward the sunset, the pond beside it to the left. The
// stream is water as the pond is: seen some 10 degrees down both show their own blue with a little of the
// sky, not the glow round the sun, and the stream (a little less clear than the pond) is no brighter than
// the pond at the same height in the picture by much more than that, on both devices.
TEST_F(WaterGardenTest, AStreamTowardTheSunsetIsWaterAsThePondBesideIt) {
    LookOnBothDevices(TimeOfDaySunset, Vec3(1600, 60, 1450), Vec3(1340, 10, 1450), "sunset_stream",
                      [&](const char* name, const Platform::Image& image) {
                          // The stream crosses the picture's right half a little below the horizon; the pond fills the
                          // left.
                          const std::array<double, 3> stream = MeanColour(image, 300, 191, 400, 195);
                          const std::array<double, 3> pond = MeanColour(image, 40, 191, 130, 195);
                          for (const auto& [what, colour] : {std::pair{"stream", stream}, std::pair{"pond", pond}}) {
                              EXPECT_GT(colour[2], colour[0]) << name << ": the " << what << " mirrors the glow, "
                                                              << colour[0] << " " << colour[1] << " " << colour[2];
                          }
                          EXPECT_LT(stream[0] + stream[1] + stream[2], 1.3 * (pond[0] + pond[1] + pond[2]))
                              << name << ": the stream is paler than the pond";
                      });
}

// A lavender on the lawn south of the pond, seen at noon from a walker's eye a few steps away: its leafy
// clump reads as grey-green foliage on the lawn, not as a pale plate laid on it. Both devices light its
// leaves about as bright as they are painted, so the plate was the painting's own pale grey.
TEST_F(WaterGardenTest, ALavenderFromAWalkersEyeIsNoPalePlate) {
    LookOnBothDevices(
        TimeOfDayNoon, Vec3(1344, 60, 980), Vec3(1344, 8, 1060), "lavender",
        [&](const char* name, const Platform::Image& image) {
            // Pale is light in every channel: the lawn is far from it (its blue is low), and so are the spikes.
            int pale = 0;
            for (int y = 150; y < 250; ++y) {
                for (int x = 160; x < 320; ++x) {
                    const uint32_t p = image.At(x, y);
                    pale += std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) > 110 ? 1 : 0;
                }
            }
            EXPECT_LT(pale, 400) << name << ": the clump's leaves are a pale plate (" << pale << " pale pixels)";
        },
        [&] { Make<Plant>()->Create("data\\plant\\lavender.qvm", Vec3(1344, 0, 1060), 0.0f); });
}

// The jet's arc and the fountain's bell are thin water in the air, seen at noon from a walker's eye a few
// steps off: what lies behind them (the pond, its rocks, the lawn, the nozzle under the bell) shows through,
// and neither lays a dark colour over it as an opaque tube of deep water would. Their pixels are those that
// change when the water's part of the model is hidden.
TEST_F(WaterGardenTest, TheJetsArcAndTheFountainsBellAreClearWater) {
    struct Sheet {
        const char* name;
        int32_t classId;
        const char* part;
    };
    const std::vector<Sheet> sheets = {{"jet", JumpingJet::ClassId, "fx_jet"},
                                       {"bell", Fountain::ClassId, "WaterMesh"}};
    const auto luminance = [](uint32_t p) {
        return 0.299 * double((p >> 16) & 0xFF) + 0.587 * double((p >> 8) & 0xFF) + 0.114 * double(p & 0xFF);
    };
    WalkOnBothDevices(TimeOfDayNoon, 45, [&](const char* name, std::unique_ptr<Device>& drawing, const DeviceMaker&) {
        for (const Sheet& sheet : sheets) {
            Accessory* owner = nullptr;
            for (Object* object : scene->GetObjectList().GetObjects()) {
                owner = object->IsKindOf(sheet.classId) ? static_cast<Accessory*>(object) : owner;
            }
            ASSERT_NE(owner, nullptr) << sheet.name;
            ModelNode* water = owner->GetModel() != nullptr ? owner->GetModel()->FindNode(sheet.part) : nullptr;
            ASSERT_NE(water, nullptr) << name << ": " << sheet.name;
            // From the side, 120 units off the middle of the arc or 160 off the bell.
            Vec3 middle = owner->GetPos() + Vec3(0, 15, 0);
            Vec3 across(150, 0, -60);
            if (auto* jet = dynamic_cast<JumpingJet*>(owner)) {
                const std::vector<Vec3>& arc = jet->GetArcPoints();
                ASSERT_GT(arc.size(), 4u) << name;
                middle = arc[arc.size() / 2];
                const Vec3 along = arc.back() - arc.front();
                across = Vec3(-along.z, 0, along.x);
                across.Normalize();
                across = across * 120.0f;
            }
            Transform walker;
            walker.SetLookAt(Vec3(middle.x + across.x, 60, middle.z + across.z), middle, Vec3(0, 1, 0));
            const Platform::Image shown = drawing->RenderToBitmap(walker, nullptr, 480, 360, 0xFF000000u);
            const uint32_t flags = water->GetFlags();
            water->SetFlags(flags & ~ModelNodeFlags::Visible);
            const Platform::Image hidden = drawing->RenderToBitmap(walker, nullptr, 480, 360, 0xFF000000u);
            water->SetFlags(flags);
            ASSERT_EQ(shown.pixels.size(), hidden.pixels.size()) << name;
            Platform::WritePng(Platform::Bitmap(shown), scratch + "/" + sheet.name + "_" + name + ".png");
            int covered = 0;
            double darkened = 0.0;
            double changed = 0.0;
            for (size_t i = 0; i < shown.pixels.size(); ++i) {
                int change = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    change = std::max(change, std::abs(int((shown.pixels[i] >> shift) & 0xFF) -
                                                       int((hidden.pixels[i] >> shift) & 0xFF)));
                }
                if (change > 3) {
                    ++covered;
                    changed += change;
                    darkened += luminance(hidden.pixels[i]) - luminance(shown.pixels[i]);
                }
            }
            ASSERT_GT(covered, 300) << name << ": the " << sheet.name << " is in the picture";
            // Deep water's colour laid over them, nearly opaque, darkens what lies behind by some 15 to 30
            // levels and changes its most changed channel by some 50 to 60.
            EXPECT_LT(darkened / covered, 5.0) << name << ": the " << sheet.name << " darkens what lies behind it";
            EXPECT_LT(changed / covered, 45.0) << name << ": what lies behind the " << sheet.name << " is hidden";
        }
    });
}

// Both ways into the garden's walk begin with the garden in view: the camera path's first frame stands
// clear of everything and has the pond in the middle of the picture, and the walk from the view the garden
// opens in starts at eye height looking across the pond, not down at the grass.
TEST_F(WaterGardenTest, TheWalksBeginLookingAtThePond) {
    ASSERT_TRUE(scene->Open(FixturePath("fixtures/water-garden.qmd"))) << Log();
    Settle();
    const std::vector<RealtimeCamera*> cameras = All<RealtimeCamera>();
    ASSERT_EQ(cameras.size(), 1u);
    float heading = 0.0f;
    float pitch = 0.0f;
    const Vec3 start = cameras.front()->GetPointView(0, heading, pitch);
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (object->IsKindOf(ClassIds::Terrain) || object->IsKindOf(ClassIds::Region) ||
            object->IsKindOf(ClassIds::RealtimeCamera)) {
            continue;
        }
        const BoundingBox box = object->GetBounds();
        const bool inside = box.IsValid() && start.x > box.min.x - 24 && start.x < box.max.x + 24 &&
                            start.y > box.min.y && start.y < box.max.y + 24 && start.z > box.min.z - 24 &&
                            start.z < box.max.z + 24;
        EXPECT_FALSE(inside) << "the path starts within two feet of a " << object->GetClassName();
    }
    const Vec3 sight = Vec3(0, 0, 1).TransformDirection(Matrix::RotationX(pitch) * Matrix::RotationY(heading));
    Vec3 toPond = PondMiddle.Subtract(start);
    toPond.Normalize();
    EXPECT_GT(sight.Dot(toPond), std::cos(15.0f * Pi / 180.0f)) << "the pond is in the middle of the first frame";

    // The walk takes the opened view's direction at its own eye height.
    const Camera& opened = view->GetCamera(View::PerspectiveMode);
    Vec3 look = opened.at.Subtract(opened.eye);
    look.Normalize();
    const float down = PitchAngle(look) * 180.0f / Pi;
    EXPECT_GT(down, 0.0f);
    EXPECT_LT(down, 20.0f) << "looking across the garden";
    // From the walk's height that line of sight meets the ground beyond the pond's near rim.
    const float reach = App::Get().GetSettings()->rtViewWalkHeight / std::tan(down * Pi / 180.0f);
    const BoundingBox pond = All<Pond>().front()->GetBounds();
    EXPECT_GT(opened.eye.z + reach * look.z / std::hypot(look.x, look.z), pond.min.z);
}

// A new object as an Add tool makes it: set up first, then put into the scene by one undoable command.
template <class T> T* AddAsToolsDo(const std::function<void(T&)>& setUp) {
    auto* object = static_cast<T*>(App::Get().CreateControl(T::ClassId));
    setUp(*object);
    App::Get().PushCommand(std::make_unique<AddObjectCommand>(std::vector<Object*>{}, object, 0));
    return object;
}

// A pond, and a stream running into it from the north, added as the Add tools add them.
void AddPondAndStream() {
    AddAsToolsDo<Pond>([](Pond& pond) {
        const std::vector<Vec3> rim = Outline(Vec3(1344, 0, 1400), 120, 60, 10, 0.05f);
        pond.Create(rim, std::vector<float>(rim.size(), 0.0f), 30.0f, 16.0f, false, "data\\rock\\rock35.jpg", false);
    });
    AddAsToolsDo<Stream>([](Stream& stream) {
        stream.Create({{1344, 0, 1652}, {1330, 0, 1540}, {1344, 0, 1440}}, {1, 0, 1}, {30, 34, 40});
    });
}

// A garden looks the same after it is saved and opened again: a stream from a mound down to a pond, and
// then an object whose surface stands over the stream, added (and for some rows deleted again) as the
// tools do it, and the same garden opened from its saved file, seen from straight above as the plan shows
// them on the software device, give the same pixels. The stream's water settles on what stands there in both.
TEST_F(WaterGardenTest, AGardenLooksTheSameSavedAndOpenedAgain) {
    struct Case {
        const char* what;
        std::function<Object*()> add;
        bool deleted;
    };
    const auto waterfall = [] {
        return AddAsToolsDo<Waterfall>(
            [](Waterfall& fall) { fall.Create("data\\waterfall\\waterfall1.qvm", Vec3(1344, 0, 1720), 0.0f); });
    };
    const auto rock = [] {
        return AddAsToolsDo<Rock>([](Rock& stone) { stone.Create(Rock::DefaultModel, Vec3(1336, 0, 1560), 0.0f, ""); });
    };
    const auto tree = [] {
        return AddAsToolsDo<TreeEditor>([](TreeEditor& designed) { designed.PlaceAt(Vec3(1336, 0, 1560)); });
    };
    const Case cases[] = {
        {"a waterfall's basin over the stream's head", waterfall, false},
        {"a waterfall deleted again", waterfall, true},
        {"a rock on the stream", rock, false},
        {"a rock deleted again", rock, true},
        {"a designed tree on the stream", tree, false},
    };
    device.reset();
    Transform plan;
    plan.SetLookAt(Vec3(1344, 700, 1620), Vec3(1344, 0, 1620), Vec3(0, 0, 1));
    const std::string saved = scratch + "/built.qmd";
    OnBothDevices(*scene, 320, 320, [&](const char* name, const DeviceMaker& make) {
        if (std::string(name) != "software") {
            return;
        }
        std::unique_ptr<Device> drawing = make();
        ASSERT_NE(drawing, nullptr) << name;
        int row = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            scene->New();
            AddAsToolsDo<Region>([](Region& mound) {
                mound.Create(Outline(Vec3(1344, 0, 1700), 200, 150, 10, 0.08f), std::vector<float>(10, 0.0f));
                mound.SetProp(Region::RowMaterial, "data\\region\\bark_mulch.jpg", nullptr);
                mound.SetProp(Region::RowHeight, "30", nullptr);
            });
            Settle();
            AddPondAndStream();
            Settle();
            Object* standing = c.add();
            Settle();
            if (c.deleted) {
                App::Get().PushCommand(std::make_unique<RemoveObjectsCommand>(std::vector<Object*>{standing}, 0));
                Settle();
            }
            scene->DeselectAll();
            const Platform::Image built = drawing->RenderToBitmap(plan, nullptr, 320, 320, 0xFF000000u);
            ASSERT_TRUE(scene->Save(saved, false));
            App::Get().ClearUndo();
            scene->New();
            ASSERT_TRUE(scene->Open(saved)) << Log();
            Settle();
            const Platform::Image opened = drawing->RenderToBitmap(plan, nullptr, 320, 320, 0xFF000000u);
            const std::string suffix = std::to_string(row++) + "_" + name + ".png";
            Platform::WritePng(Platform::Bitmap(built), scratch + "/built_" + suffix);
            Platform::WritePng(Platform::Bitmap(opened), scratch + "/opened_" + suffix);
            ASSERT_EQ(built.width, 320) << name;
            ASSERT_EQ(opened.width, 320) << name;
            int differ = 0;
            for (size_t i = 0; i < built.pixels.size(); ++i) {
                differ += built.pixels[i] != opened.pixels[i] ? 1 : 0;
            }
            EXPECT_EQ(differ, 0) << name << ": pixels that differ after the garden was saved and opened";
        }
    });
}

// A garden opened after another draws as it drew when it was opened first, on both devices: the water of
// a waterfall's pools, whose model gives it no colours of its own, takes nothing of what the garden before
// drew (the colours of that garden's stream, gone with it).
TEST_F(WaterGardenTest, AGardenOpenedAfterAnotherDrawsAsItDidOpenedFirst) {
    device.reset();
    Transform plan;
    plan.SetLookAt(Vec3(1344, 700, 1620), Vec3(1344, 0, 1620), Vec3(0, 0, 1));
    const std::string streamGarden = scratch + "/stream.qmd";
    const std::string fallGarden = scratch + "/waterfall.qmd";
    OnBothDevices(*scene, 320, 320, [&](const char* name, const DeviceMaker& make) {
        std::unique_ptr<Device> drawing = make();
        ASSERT_NE(drawing, nullptr) << name;
        scene->New();
        AddPondAndStream();
        Settle();
        ASSERT_TRUE(scene->Save(streamGarden, false));
        scene->New();
        AddAsToolsDo<Waterfall>([](Waterfall& waterfall) {
            waterfall.Create("data\\waterfall\\waterfall1.qvm", Vec3(1344, 0, 1620), 0.0f);
        });
        Settle();
        ASSERT_TRUE(scene->Save(fallGarden, false));
        App::Get().ClearUndo();

        std::vector<Platform::Image> falls;
        for (const std::string& garden : {fallGarden, streamGarden, fallGarden}) {
            ASSERT_TRUE(scene->Open(garden)) << Log();
            Settle();
            const Platform::Image image = drawing->RenderToBitmap(plan, nullptr, 320, 320, 0xFF000000u);
            ASSERT_EQ(image.width, 320) << name;
            if (garden == fallGarden) {
                Platform::WritePng(Platform::Bitmap(image),
                                   scratch + "/waterfall_" + std::to_string(falls.size()) + "_" + name + ".png");
                falls.push_back(image);
            }
        }
        int differ = 0;
        for (size_t i = 0; i < falls[0].pixels.size(); ++i) {
            differ += falls[0].pixels[i] != falls[1].pixels[i] ? 1 : 0;
        }
        EXPECT_EQ(differ, 0) << name << ": pixels that differ when the garden is opened after the other";
    });
}

class SoftwareGardenTest : public WaterGardenTest {
protected:
    void SetUp() override {
        softwareDevice = true;
        WaterGardenTest::SetUp();
    }
};

// The software device draws the walkthrough's terrain from its coarsest tiles, whose triangles stand above
// the full grid at the foot of the mound: the stream's water lies over the ground as it is drawn there.
TEST_F(SoftwareGardenTest, TheStreamLiesOverTheCoarseGroundTheWalkthroughDraws) {
    ASSERT_TRUE(scene->Open(FixturePath("fixtures/water-garden.qmd"))) << Log();
    Settle();
    ASSERT_TRUE(StartWalkthrough(3));
    const Terrain* drawn = Terrain::GetSceneTerrain();
    ASSERT_NE(drawn, nullptr);
    ASSERT_TRUE(Terrain::DrawsEveryTileCoarse());
    std::vector<Stream*> streams = All<Stream>();
    ASSERT_EQ(streams.size(), 1u);
    const RippleSurface* water = streams.front()->GetWaterSurface();
    ASSERT_NE(water, nullptr);
    BufferLock vertices(water->GetVertexBuffer(), LockReadOnly);
    int32_t checked = 0;
    float lowest = 1e9f;
    for (int32_t i = 0; i < water->GetVertexCount(); ++i) {
        const MeshVertex& v = vertices.As<const MeshVertex>()[i];
        float ground = 0.0f;
        // Over the pond the strip hides below its water; only the part over the ground counts.
        if (v.z > 1450 && drawn->GetCoarseHeightAt(v.x, v.z, ground) && v.y < 70) {
            lowest = std::min(lowest, v.y - ground);
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GE(lowest, 1.9f);
}

} // namespace
} // namespace water
