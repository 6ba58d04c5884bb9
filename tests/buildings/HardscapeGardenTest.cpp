// The test garden of the built hardscape, read from the bundled data: a railed deck on a slope with two
// stairs (one with railings) and the gaps they cut, every shipped fence style side by side on the flat,
// a fence stepped down the slope and a closed one round the upper terrace, retaining walls upright with a
// cap, level and leaning, and edging round a curved bed. Run with QM_UPDATE_FIXTURE=1 to write the garden
// again from the layout below; every run opens the fixture as the program does and checks what it built.
#include "HardscapeFixture.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "objects/buildings/Deck.h"
#include "objects/buildings/DeckStairs.h"
#include "objects/buildings/Fence.h"
#include "objects/buildings/RetWall.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Slope.h"
#include "objects/landscape/Terrain.h"
#include "platform/window/Screenshot.h"
#include "render/Device.h"
#include "render/RenderServices.h"
#include "support/BothDevices.h"
#include "support/Files.h"
#include "support/ImageDifference.h"
#include "support/LargeOutlines.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

using hardscape::HardscapeTest;

namespace {

constexpr float Pi = 3.1415927f;

// The shipped styles, in the order they stand along the south of the lot.
const char* const Styles[] = {"fence style3",  "fence style4", "privacy", "weathered privacy", "dog ear",
                              "gothic picket", "round top",    "ranch",   "low picket",        "french gothic picket"};

class HardscapeGardenTest : public HardscapeTest {
protected:
    void SetUp() override {
        HardscapeTest::SetUp();
        DeckStairs::BuildDefaultProps();
        // The garden is made of the bundled data, as the program reads it.
        files.reset();
        DataFileSystem::Options options;
        options.installFolder = BuildPath();
        files = std::make_unique<DataFileSystem>(options);
        renderServices = std::make_unique<RenderServices>();
    }
    void TearDown() override {
        renderServices.reset();
        HardscapeTest::TearDown();
    }

    template <class T> std::vector<T*> All(int32_t classId) const {
        std::vector<T*> out;
        for (Object* object : scene->GetObjectList().GetObjects()) {
            if (object->GetClassId() == classId) {
                out.push_back(static_cast<T*>(object));
            }
        }
        return out;
    }

    void Settle() {
        for (int i = 0; i < 3; ++i) {
            Frame();
        }
    }

    static float Ground(float x, float z) {
        return Terrain::GetSceneTerrain()->GetHeightAt(Vec3(x, 0, z), nullptr, nullptr);
    }
    // The lowest and the highest ground at the corners of a box's footprint.
    static std::pair<float, float> GroundUnder(const BoundingBox& box) {
        float low = 1e9f;
        float high = -1e9f;
        for (const float x : {box.min.x, box.max.x}) {
            for (const float z : {box.min.z, box.max.z}) {
                low = std::min(low, Ground(x, z));
                high = std::max(high, Ground(x, z));
            }
        }
        return {low, high};
    }

    void BuildGarden() {
        App::Get().GetSettings()->SetTimeOfDay(2); // noon
        // The ground rises 72 from z 1000 to z 1600, to an upper terrace.
        Make<Slope>()->Create(Vec3(1344, 0, 1000), Vec3(1344, 0, 1600), 72);
        Settle();

        // A deck half way up the slope, railed on every edge, with stairs down the slope (railed) and off
        // its east side (without railings).
        auto* deck = Make<Deck>();
        deck->Create({Vec3(1100, 0, 1180), Vec3(1400, 0, 1180), Vec3(1400, 0, 1420), Vec3(1100, 0, 1420)},
                     "data\\deck_fence\\cedar.jpg", 18, 0, 1, true);
        auto* front = Make<DeckStairs>();
        front->SetParams(Vec3(), 48, 7, 10, true, 36, true, true);
        front->AttachToNearestDeck(Vec3(1250, 0, 1170));
        auto* side = Make<DeckStairs>();
        side->SetParams(Vec3(), 36, 7, 11, true, 36, false, false);
        side->AttachToNearestDeck(Vec3(1410, 0, 1260));
        Settle();

        // Every shipped style on the flat along the south, a section and a half each.
        float x = 120;
        for (const char* style : Styles) {
            auto* fence = Make<Fence>();
            fence->Create({Vec3(x, 0, 420), Vec3(x + 200, 0, 420)}, "",
                          std::string("data\\deck_fence\\fence_style\\") + style + ".sty", 0, false, false);
            x += 240;
        }
        // Down the slope along the west, stepped; round the upper terrace, closed on its first point.
        Make<Fence>()->Create({Vec3(300, 0, 1750), Vec3(300, 0, 900)}, "", "data\\deck_fence\\fence_style\\privacy.sty",
                              0, true, false);
        Make<Fence>()->Create(
            {Vec3(1700, 0, 1800), Vec3(2300, 0, 1800), Vec3(2300, 0, 2300), Vec3(1700, 0, 2300), Vec3(1700, 0, 1800)},
            "", "data\\deck_fence\\fence_style\\gothic picket.sty", 0, false, false);

        // Walls across the slope: upright with a cap at its foot, then up the slope one level and one
        // leaning with the ground.
        auto wall = [&](const std::vector<Vec3>& points, bool upright, bool level, bool cap, const char* texture,
                        float height) {
            auto* w = Make<RetWall>();
            const size_t n = points.size();
            w->Create(points, std::vector<float>(n, 0.5f), false, std::vector<float>(n, 12.0f),
                      std::vector<float>(n, height), upright, level, cap);
            w->SetProp(RetWall::PropTexture, texture, nullptr);
            return w;
        };
        wall({Vec3(1560, 0, 1000), Vec3(1800, 0, 1000), Vec3(2100, 0, 1040)}, true, false, true,
             "data\\retwall\\fieldstone.jpg", 30);
        wall({Vec3(1900, 0, 1100), Vec3(1900, 0, 1450)}, true, true, true, "data\\retwall\\splitface_tan.jpg", 18);
        wall({Vec3(2100, 0, 1100), Vec3(2100, 0, 1450)}, false, false, false, "data\\retwall\\slate_drystack.jpg", 24);

        // A curved bed of mulch in front of the deck, edged with brick on edge.
        std::vector<Vec3> bed;
        for (int i = 0; i < 10; ++i) {
            const float a = float(i) / 10.0f * 2 * Pi;
            bed.emplace_back(800 + std::cos(a) * 150, 0, 700 + std::sin(a) * 90 * (1.0f + 0.2f * std::sin(2 * a)));
        }
        auto* region = Make<Region>();
        region->Create(bed, std::vector<float>(bed.size(), 0.0f));
        region->SetProp(Region::RowMaterial, "data\\region\\bark_mulch.jpg", nullptr);
        auto* edging = Make<Edging>();
        edging->Create(bed, std::vector<float>(bed.size(), 0.0f), true, std::vector<float>(bed.size(), 3.0f),
                       std::vector<float>(bed.size(), 4.0f));
        edging->SetProp(RetWall::PropTexture, "data\\retwall\\brick_edge.jpg", nullptr);
        Settle();
        view->SetCamera(View::PerspectiveMode, Vec3(1560, 150, 960), Vec3(1260, 40, 1260));
    }

    std::unique_ptr<RenderServices> renderServices;
};

} // namespace

TEST_F(HardscapeGardenTest, TheTestGardenOpensWholeAndStandsOnItsGround) {
    const std::string fixture = FixturePath("fixtures/hardscape-garden.qmd");
    if (std::getenv("QM_UPDATE_FIXTURE") != nullptr) {
        BuildGarden();
        ASSERT_TRUE(scene->Save(fixture, false));
        scene->New();
    }
    ASSERT_TRUE(scene->Open(fixture));
    Settle();
    EXPECT_TRUE(prompter.texts.empty()) << "every style and file opens: " << ::testing::PrintToString(prompter.texts);
    std::map<std::string, int> counts;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        ++counts[object->GetClassName()];
    }
    EXPECT_EQ(1, counts["Deck"]);
    EXPECT_EQ(2, counts["DeckStairs"]);
    EXPECT_EQ(int(std::size(Styles)) + 2, counts["Fence"]);
    EXPECT_EQ(3, counts["RetWall"]);
    EXPECT_EQ(1, counts["Edging"]);

    // The deck stands on the slope with both stairs on it, each reaching the ground from the deck top.
    Deck* deck = All<Deck>(ClassIds::Deck).front();
    EXPECT_GT(Ground(1250, 1420), Ground(1250, 1180) + 20) << "the deck is on the slope";
    int railed = 0;
    for (DeckStairs* stairs : All<DeckStairs>(ClassIds::DeckStairs)) {
        ASSERT_EQ(deck, stairs->GetDeck());
        railed += stairs->GetShape().leftRailing ? 1 : 0;
        const BoundingBox box = stairs->GetModel()->GetBounds();
        const Vec3 foot = stairs->GetModel()->GetRoot().GetMatrix().GetTranslation();
        EXPECT_NEAR(deck->GetDeckTop(), foot.y, 1e-2f) << "hung at the deck top";
        const auto [low, high] = GroundUnder(box);
        EXPECT_LE(box.min.y, high + 1.0f) << "the foot reaches the ground";
        EXPECT_GE(box.min.y, low - 8.0f) << "and goes no deeper than a step into it";
    }
    EXPECT_EQ(1, railed);

    // Every fence is built: the style fences on the flat from their post at the start, the stepped one
    // in level sections down the slope, the closed one without an end post of its own.
    for (Fence* fence : All<Fence>(ClassIds::Fence)) {
        SCOPED_TRACE(fence->GetStyleFile());
        const auto& meshes = fence->GetModel()->GetRoot().GetMeshes();
        EXPECT_FALSE(meshes.empty());
        const BoundingBox box = fence->GetModel()->GetBounds();
        EXPECT_NEAR(Ground(box.min.x, box.min.z), box.min.y, 1.0f) << "no post floats or is buried";
    }

    // The walls: one upright with a cap, the level one flat on top, the leaning one following the ground.
    RetWall* capped = nullptr;
    RetWall* level = nullptr;
    RetWall* leaning = nullptr;
    for (RetWall* wall : All<RetWall>(ClassIds::RetWall)) {
        (wall->IsLevel() ? level : wall->IsUpright() ? capped : leaning) = wall;
    }
    ASSERT_TRUE(capped != nullptr && level != nullptr && leaning != nullptr);
    EXPECT_TRUE(capped->UsesCap());
    EXPECT_TRUE(level->IsUpright());
    EXPECT_NEAR(Ground(1900, 1450) + 18, level->GetModel()->GetBounds().max.y - 2.0f, 1.0f)
        << "flat at the highest ground plus its height, under its cap";
    const BoundingBox lean = leaning->GetModel()->GetBounds();
    EXPECT_GT(lean.max.y - lean.min.y, 24.0f + 30.0f) << "it climbs the slope";
    EXPECT_FALSE(All<RetWall>(ClassIds::Edging).front()->GetModel()->GetRoot().GetMeshes().empty());
}

// The garden at noon from above and from close by, drawn by both devices as the program hands them down,
// into the test's scratch folder (hardscape_<device>_<view>.png; QM_KEEP_SCRATCH keeps them for a look).
// Each picture shows the garden, not the sky.
TEST_F(HardscapeGardenTest, TheGardenDrawsOnBothDevices) {
    ASSERT_TRUE(scene->Open(FixturePath("fixtures/hardscape-garden.qmd")));
    Settle();
    const struct {
        const char* name;
        Vec3 eye;
        Vec3 target;
    } views[] = {
        {"plan", {1250, 2600, 1250}, {1250, 0, 1251}},   {"deck", {1560, 130, 1020}, {1260, 40, 1280}},
        {"stairs", {1200, 60, 1010}, {1260, 20, 1180}},  {"styles", {700, 110, 160}, {1000, 30, 420}},
        {"stepped", {520, 90, 980}, {300, 30, 1300}},    {"walls", {1760, 90, 860}, {1990, 30, 1150}},
        {"closed", {2000, 260, 1500}, {2000, 72, 2050}}, {"edging", {800, 110, 470}, {800, 0, 700}},
    };
    const uint32_t sky = 0xFF8CB4E6u;
    OnBothDevices(*scene, 480, 360, [&](const char* name, const DeviceMaker& make) {
        for (const auto& look : views) {
            SCOPED_TRACE(testing::Message() << name << " " << look.name);
            std::unique_ptr<Device> drawing = make();
            ASSERT_TRUE(drawing != nullptr);
            Transform camera;
            camera.SetLookAt(look.eye, look.target, Vec3(0, 1, 0));
            const Platform::Image image = drawing->RenderToBitmap(camera, nullptr, 480, 360, sky);
            ASSERT_EQ(480, image.width);
            Platform::WritePng(Platform::Bitmap(image), scratch + "/hardscape_" + name + "_" + look.name + ".png");
            int garden = 0;
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    garden += image.At(x, y) != sky ? 1 : 0;
                }
            }
            EXPECT_GT(garden, image.width * image.height / 2);
        }
    });
}

// A deck of 1,000 railed corners, opened as a document: its frame holds more vertices than the software
// device transforms in one go, and the software device, which the program takes on a machine without a
// graphics chip, draws it as the hardware device does. The two pictures of the deck's edge, with its frame,
// posts and ground posts, are held to what the look tests hold the two devices to (deck_<device>.png in
// the scratch folder).
TEST_F(HardscapeGardenTest, ALargeDecksFrameDrawsOnTheSoftwareDeviceAsOnTheHardware) {
    const std::string path = scratch + "/deck.qmd";
    WriteWholeFile(path, LargeOutlines::Document(LargeOutlines::Kind::Deck, 1000));
    ASSERT_TRUE(scene->Open(path));
    Settle();
    const std::vector<Deck*> decks = All<Deck>(ClassIds::Deck);
    ASSERT_EQ(1u, decks.size());
    size_t largest = 0;
    for (const auto& mesh : decks[0]->GetModel()->FindNode("Deck")->GetMeshes()) {
        largest = std::max(largest, size_t(mesh->GetVertexCount()));
    }
    EXPECT_GT(largest, 32768u) << "the frame passes the software device's vertex cache";
    const uint32_t sky = 0xFF8CB4E6u;
    std::map<std::string, Platform::Image> pictures;
    // A square picture: the software device's off-screen render is square whatever its size.
    OnBothDevices(*scene, 400, 400, [&](const char* name, const DeviceMaker& make) {
        std::unique_ptr<Device> drawing = make();
        ASSERT_TRUE(drawing != nullptr);
        Transform camera;
        camera.SetLookAt(Vec3(1344, 40, 600), Vec3(1344, 12, 760), Vec3(0, 1, 0));
        pictures[name] = drawing->RenderToBitmap(camera, nullptr, 400, 400, sky);
        Platform::WritePng(Platform::Bitmap(pictures[name]), scratch + "/deck_" + name + ".png");
    });
    ASSERT_EQ(2u, pictures.size());
    const Platform::Image& software = pictures["software"];
    const Platform::Image& hardware = pictures["hardware"];
    ASSERT_EQ(software.width, hardware.width);
    const double psnr = ImageDifference::Psnr(software, hardware);
    const ImageDifference::BlockError worst = ImageDifference::WorstBlock(software, hardware);
    std::printf("software against hardware device: %.2f dB, worst block at (%d, %d): %.2f\n", psnr, worst.x, worst.y,
                worst.mean);
    EXPECT_GE(psnr, ImageDifference::MinimumPsnr);
    EXPECT_LE(worst.mean, ImageDifference::MaximumBlockError)
        << "the block at (" << worst.x << ", " << worst.y << ") differs";
}
