// The shipped birds: each model reads from its own file with every bone bound, every clip reads from its
// own file and fits every model, and no pose of any clip pulls a vertex far from the bird. A contact
// sheet of each bird at four times of every clip, drawn by the software device and by OpenGL where it
// runs, goes into the scratch folder (birds_<species>.png, birds_<species>_gl.png); with QM_KEEP_SCRATCH
// set they stay for a look.
#include "wildlife/WildlifeFixture.h"

#include "core/App.h"
#include "objects/ambient/WildlifeCreator.h"
#include "objects/water/Fountain.h"
#include "platform/window/Screenshot.h"
#include "platform/window/Window.h"
#include "render/Animation.h"
#include "render/backends/DeviceBackEnds.h"
#include "render/DataTextureReader.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using wildlife::WildlifeTest;

class BirdContentTest : public WildlifeTest {
protected:
    void SetUp() override {
        builtData = true;
        WaterTest::SetUp();
    }
    static std::string ModelPath(int32_t species) {
        return std::string(Bird::Folder) + Bird::SpeciesNames[species] + ".qvm";
    }
    bool DrawContactSheets(bool hardware);
    static std::string ClipPath(int32_t slot) { return std::string(Bird::Folder) + Bird::ClipFiles[slot]; }
    // The model posed by the clip at the time (seconds into it).
    void Pose(AnimationPlayer& player, Animation* clip, float time) {
        player.Play(clip, true, 0.0f);
        if (time > 0.0f) {
            RunFixedFrame(time);
        }
        player.Update();
    }
};

TEST_F(BirdContentTest, EveryBirdReadsItsOwnModelAndEveryClipFitsIt) {
    const int32_t unbound = CountLogLines("Unable to bind");
    const int32_t misfits = CountLogLines("is not compatible");
    for (int32_t species = 0; species < 3; ++species) {
        Model* model = GetModelInstance(ModelPath(species), "");
        ResourceRef<Model> held(model);
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->GetSource(), nullptr);
        EXPECT_NE(model->GetSource()->GetFlags() & ModelFlags::FromOwnFile, 0u) << ModelPath(species);
        model->UpdateTransforms();
        const Vec3 size = model->GetBounds().GetSize();
        // Under its species' scale, a bird the size of the real one: 6 to 13 inches long.
        const float length = size.z * Bird::SpeciesScales[species];
        EXPECT_GT(length, 6.0f) << ModelPath(species);
        EXPECT_LT(length, 14.0f) << ModelPath(species);
        std::vector<Mesh*> meshes;
        model->CollectMeshes(meshes);
        EXPECT_GE(meshes.size(), 8u) << "plumage in several colours";

        AnimationPlayer player(model);
        for (int32_t slot = 0; slot < Bird::ClipCount; ++slot) {
            Animation* clip = GetAnimation(ClipPath(slot));
            ASSERT_NE(clip, nullptr);
            EXPECT_TRUE(clip->IsFromOwnFile()) << ClipPath(slot);
            EXPECT_GT(clip->GetLength(), 0.2f) << ClipPath(slot);
            for (float part : {0.0f, 0.3f, 0.6f, 0.9f}) {
                Pose(player, clip, part * clip->GetLength());
                const BoundingBox box = model->GetBounds();
                // Nothing flies off: every posed vertex stays within a wingspan of the bird.
                EXPECT_GT(box.min.y, -60.0f) << ClipPath(slot) << " at " << part;
                EXPECT_LT(box.max.y, 360.0f) << ClipPath(slot) << " at " << part;
                EXPECT_LT(box.GetSize().x, 420.0f) << ClipPath(slot) << " at " << part;
            }
        }
    }
    EXPECT_EQ(CountLogLines("Unable to bind"), unbound);
    EXPECT_EQ(CountLogLines("is not compatible"), misfits);
}

// The sheet drawn by one device back end; false when that device cannot be made here.
bool BirdContentTest::DrawContactSheets(bool hardware) {
    DataTextureReader dataReader;
    SetTextureFileReader(&dataReader);
    device.reset();
    Platform::Window window;
    if (!Platform::InitWindowing() || !window.CreateTopLevel(nullptr, {0, 0, 200, 150}, Platform::WindowStyle::Popup)) {
        SetTextureFileReader(&reader);
        return false;
    }
    constexpr int32_t TileW = 200;
    constexpr int32_t TileH = 150;
    // The models load after the device is made, so that their buffers are the device's.
    Model* shown = nullptr;
    DeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) { shown->Draw(context); };
    std::unique_ptr<Device> soft = hardware ? GetDeviceBackEnds().hardware(hooks) : GetDeviceBackEnds().software(hooks);
    if (!soft->Init(&window, nullptr)) {
        soft.reset();
        window.Destroy();
        SetTextureFileReader(&reader);
        return false;
    }
    for (int32_t species = 0; species < 3; ++species) {
        ResourceRef<Model> model(GetModelInstance(ModelPath(species), ""));
        EXPECT_TRUE(model);
        if (!model) {
            break;
        }
        shown = model.Get();
        // Seen from the side and a little in front, facing left.
        model->GetRoot().SetMatrix(Matrix::RotationY(3.14159265f * 0.5f));
        Transform look;
        look.SetLookAt(Vec3(-70, 150, -270), Vec3(0, 62, 0), Vec3(0, 1, 0));
        AnimationPlayer player(model.Get());
        Platform::Image sheet(TileW * 4, TileH * Bird::ClipCount, 0xFFFFFFFFu);
        for (int32_t slot = 0; slot < Bird::ClipCount; ++slot) {
            Animation* clip = GetAnimation(ClipPath(slot));
            for (int32_t column = 0; column < 4; ++column) {
                Pose(player, clip, clip->GetLength() * float(column) / 4.0f);
                const Platform::Image tile = soft->RenderToBitmap(look, nullptr, TileW, TileH, 0xFFD8E4ECu);
                if (tile.width != TileW || tile.height != TileH) {
                    ADD_FAILURE() << "no picture from the device";
                    continue;
                }
                int32_t drawn = 0;
                for (int32_t y = 0; y < TileH; ++y) {
                    for (int32_t x = 0; x < TileW; ++x) {
                        const uint32_t p = tile.At(x, y);
                        drawn += (p & 0xFFFFFFu) != 0xD8E4ECu ? 1 : 0;
                        sheet.At(column * TileW + x, slot * TileH + y) = p;
                    }
                }
                EXPECT_GT(drawn, 800) << ClipPath(slot) << " " << column << ": the bird shows";
            }
        }
        Platform::WritePng(Platform::Bitmap(sheet),
                           scratch + "/birds_" + Bird::SpeciesNames[species] + (hardware ? "_gl" : "") + ".png");
    }
    soft.reset();
    window.Destroy();
    SetTextureFileReader(&reader);
    return true;
}

TEST_F(BirdContentTest, AContactSheetOfEveryBirdAtFourTimesOfEveryClip) {
    EXPECT_TRUE(DrawContactSheets(false)) << "the software device draws everywhere";
    if (!DrawContactSheets(true)) {
        GTEST_SKIP() << "no OpenGL here: the software device's sheets only";
    }
}

} // namespace

namespace {

// The tiered fountain's bird part is a perch on the stone of its lowest basin's rim. It once lay over the
// basin's water, so the perch was the water's surface and a bird landing there sat on the water.
TEST_F(BirdContentTest, TheTieredFountainGivesAPerchOnItsRim) {
    auto* fountain = Make<Fountain>();
    ASSERT_NE(fountain, nullptr);
    const Vec3 at(1000, 0, 1000);
    fountain->Create("data\\fountain\\cascade.qvm", at, 0.0f);
    Settle();
    ASSERT_TRUE(StartWalkthrough());
    const PerchList* perches = scene->GetPerchList();
    ASSERT_NE(perches, nullptr);
    ASSERT_EQ(perches->GetPerches().size(), 1u);
    const Vec3 perch = perches->GetPerches()[0].position;
    const float ground = terrain->GetHeightAt(at, nullptr, nullptr);
    // The lowest basin holds its water 10.5 up, 33.5 round; its rim stands 12 to 12.5 up, 33 to 36 round.
    const float out = std::hypot(perch.x - at.x, perch.z - at.z);
    EXPECT_GT(out, 33.5f) << "over the basin's water";
    EXPECT_LT(out, 36.0f);
    EXPECT_GT(perch.y - ground, 11.5f) << "below the rim";
    scene->StopRealtime();
}

TEST_F(BirdContentTest, TheTestGardensWaterfallGivesPerchesAndBirdsLandOnThem) {
    // The look at the end is drawn by the software device, which must exist before the garden loads.
    DataTextureReader dataReader;
    SetTextureFileReader(&dataReader);
    device.reset();
    if (!Platform::InitWindowing()) {
        GTEST_SKIP() << "no windows here";
    }
    Platform::Window window;
    ASSERT_TRUE(window.CreateTopLevel(nullptr, {0, 0, 640, 480}, Platform::WindowStyle::Popup));
    DeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) { scene->Render(&context); };
    std::unique_ptr<Device> soft = GetDeviceBackEnds().software(hooks);
    ASSERT_TRUE(soft->Init(&window, nullptr));

    ASSERT_TRUE(scene->Open(FixturePath("../water/fixtures/water-garden.qmd"))) << Log();
    Settle();
    ASSERT_TRUE(StartWalkthrough());
    const PerchList* perches = scene->GetPerchList();
    ASSERT_NE(perches, nullptr);
    ASSERT_GE(perches->GetPerches().size(), 2u) << "the waterfall's two bird parts";
    SetEye(Vec3(1344, 60, 1000));
    WildlifeCreator(*scene, 3).Create(2);
    Frame();
    std::vector<Bird*> birds;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (object->IsKindOf(ClassIds::Bird)) {
            birds.push_back(static_cast<Bird*>(object));
        }
    }
    ASSERT_EQ(birds.size(), 2u);
    ASSERT_TRUE(RunUntil(
        [&] { return birds[0]->GetState() == BirdState::Perched && birds[1]->GetState() == BirdState::Perched; },
        30.0f));

    // Seen from above the pond, both birds sit on the rocks.
    const Vec3 middle = (birds[0]->GetPositionNow() + birds[1]->GetPositionNow()) * 0.5f;
    Transform look;
    look.SetLookAt(middle + Vec3(40, 70, -170), middle, Vec3(0, 1, 0));
    const Platform::Image with = soft->RenderToBitmap(look, nullptr, 640, 480, 0xFF000000u);
    for (Bird* bird : birds) {
        bird->SetModel(nullptr);
    }
    const Platform::Image without = soft->RenderToBitmap(look, nullptr, 640, 480, 0xFF000000u);
    ASSERT_EQ(with.width, 640);
    int32_t changed = 0;
    for (size_t i = 0; i < with.pixels.size(); ++i) {
        changed += with.pixels[i] != without.pixels[i] ? 1 : 0;
    }
    EXPECT_GT(changed, 150) << "the birds show";
    Platform::WritePng(Platform::Bitmap(with), scratch + "/birds_on_the_waterfall.png");
    scene->StopRealtime();
    soft.reset();
    window.Destroy();
    SetTextureFileReader(&reader);
}

} // namespace
