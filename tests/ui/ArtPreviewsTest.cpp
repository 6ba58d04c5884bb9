// Art previews: preview paths, stored previews (BMP and JPEG, sizes, age), images scaled to thumbnails and
// their orientation, the per-user folder of a read-only installation, the cache's entries and handles, and
// the framing of model pictures.
#include "ArtTestSupport.h"

#include "core/App.h"
#include "core/LogFile.h"
#include "render/Model.h"
#include "render/ModelLibrary.h"
#include "render/Texture.h"
#include "support/Files.h"
#include "ui/ArtPreviews.h"
#include "ui/PreviewCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace art {
namespace {

constexpr uint32_t Blue = 0xFF3060C0;
constexpr uint32_t Red = 0xFFFF0000;
constexpr uint32_t Green = 0xFF20B040;

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class ArtPreviewTest : public LibrariesTest {
protected:
    void SetUp() override {
        reader.AddImage(Texture::DefaultFile, Platform::Image(8, 8, 0xFF808080));
        ASSERT_NO_FATAL_FAILURE(OpenLibraries(&reader));
        device = std::make_unique<PreviewDevice>();
        ASSERT_TRUE(device->Init(nullptr, nullptr));
        device->view = &view;
        art = std::make_unique<ArtInstall>(scratch);
        NewCache();
    }
    void TearDown() override {
        App::Get().DeleteLibraries();
        art.reset();
        device.reset();
        CloseLibraries();
    }
    // A new run: a new cache (and libraries) over the same files.
    void NewCache() {
        art->Open();
        auto owned = std::make_unique<PreviewCache>();
        cache = owned.get();
        App::Get().CreateLibraries(std::move(owned));
        cache->SetView(&view);
        cache->SetDeviceSource([this] { return device.get(); });
    }

    MemoryTextureReader reader;
    std::unique_ptr<PreviewDevice> device;
    std::unique_ptr<ArtInstall> art;
    RecordingView view;
    PreviewCache* cache = nullptr;
};

TEST(ArtPreviewPaths, ThePreviewLiesInThePreviewFolderBesideTheArt) {
    const struct {
        const char* art;
        const char* preview;
    } cases[] = {
        {"data\\plants\\oak.qvm", "data\\plants\\preview\\preview_oak.bmp"},
        {"data/tree/Red Oak.QVM", "data\\tree\\preview\\preview_Red Oak.bmp"},
        {"c:\\qm\\data\\terrain\\lawn.jpg", "c:\\qm\\data\\terrain\\preview\\preview_lawn.bmp"},
        {"data\\fence_style\\picket.sty", "data\\fence_style\\preview\\preview_picket.bmp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.preview, PreviewPath(c.art)) << c.art;
    }
    const struct {
        const char* preview;
        std::optional<std::string> jpeg;
    } jpegs[] = {
        {"data\\plants\\preview\\preview_oak.bmp", "data\\plants\\preview\\preview_oak.jpg"},
        {"DATA\\PREVIEW\\PREVIEW_OAK.BMP", "DATA\\PREVIEW\\PREVIEW_OAK.jpg"},
        // Only the extension: a folder may carry ".bmp" in its name.
        {"data\\old.bmp files\\preview\\preview_x.bmp", "data\\old.bmp files\\preview\\preview_x.jpg"},
        {"data\\plants\\preview\\preview_oak.png", std::nullopt},
        {"bmp", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : jpegs) {
        EXPECT_EQ(c.jpeg, JpegPreviewPath(c.preview)) << c.preview;
    }
}

TEST_F(ArtPreviewTest, AStoredPreviewIsA128BmpElseTheCornerOfALargeEnoughJpeg) {
    ArtInstall::WriteBmp(art->Install("data/plants/preview/preview_oak.bmp"), MarkedImage(128, 128, Blue, Red, 4));
    ArtInstall::WriteJpeg(art->Install("data/plants/preview/preview_elm.jpg"), MarkedImage(256, 200, Green, Red, 32));
    ArtInstall::WriteJpeg(art->Install("data/plants/preview/preview_ash.jpg"), MarkedImage(64, 64, Green, Red, 8));
    ArtInstall::WriteBmp(art->Install("data/plants/preview/preview_fir.bmp"), MarkedImage(64, 64, Blue, Red, 4));
    art->Open();

    std::unique_ptr<Platform::Bitmap> oak = LoadPreviewBitmap("data\\plants\\oak.qvm");
    ASSERT_NE(nullptr, oak);
    EXPECT_EQ(Red, oak->GetPixel(0, 0));
    EXPECT_EQ(Blue, oak->GetPixel(127, 127));

    // The JPEG stands in for a missing BMP; of a larger one the top-left corner, upright.
    std::unique_ptr<Platform::Bitmap> elm = LoadPreviewBitmap("data\\plants\\elm.qvm");
    ASSERT_NE(nullptr, elm);
    EXPECT_EQ(128, elm->Width());
    EXPECT_EQ(128, elm->Height());
    EXPECT_TRUE(Near(Red, elm->GetPixel(8, 8), 24)) << std::hex << elm->GetPixel(8, 8);
    EXPECT_TRUE(Near(Green, elm->GetPixel(100, 100), 24)) << std::hex << elm->GetPixel(100, 100);
    EXPECT_EQ(0xFF000000u, elm->GetPixel(100, 100) & 0xFF000000u);

    EXPECT_EQ(nullptr, LoadPreviewBitmap("data\\plants\\ash.qvm")) << "a 64 x 64 JPEG is no preview";
    EXPECT_EQ(nullptr, LoadPreviewBitmap("data\\plants\\fir.qvm")) << "nor is a BMP of another size";
    EXPECT_EQ(nullptr, LoadPreviewBitmap("data\\plants\\yew.qvm"));
}

TEST_F(ArtPreviewTest, PicturesStayUprightThroughScalingStoringAndReading) {
    // TGA files keep their rows top first, BMP files bottom first: the mark must stay top left in both.
    ArtInstall::WriteTga(art->Install("data/terrain/lawn.tga"), MarkedImage(256, 256, Green, Red, 64));
    ArtInstall::WriteBmp(art->Install("data/terrain/soil.bmp"), MarkedImage(64, 32, Blue, Red, 16));
    art->Open();
    const struct {
        const char* path;
        uint32_t colour;
    } cases[] = {{"data\\terrain\\lawn.tga", Green}, {"data\\terrain\\soil.bmp", Blue}};
    for (const auto& [path, colour] : cases) {
        std::unique_ptr<PreviewHandle> handle = App::Get().GetPreview(path);
        ASSERT_NE(nullptr, handle) << path;
        const Platform::Bitmap* made = handle->GetBitmap();
        ASSERT_NE(nullptr, made) << path;
        EXPECT_EQ(128, made->Width());
        EXPECT_TRUE(Near(Red, made->GetPixel(4, 4), 2)) << path << std::hex << " " << made->GetPixel(4, 4);
        EXPECT_TRUE(Near(colour, made->GetPixel(120, 120), 2)) << path;
        // Stored, and read back the same way up.
        std::unique_ptr<Platform::Bitmap> stored = LoadPreviewBitmap(path);
        ASSERT_NE(nullptr, stored) << path;
        EXPECT_EQ(made->GetPixel(4, 4), stored->GetPixel(4, 4));
        EXPECT_EQ(made->GetPixel(120, 120), stored->GetPixel(120, 120));
    }
}

TEST_F(ArtPreviewTest, ScalingFiltersLinearlyBothWays) {
    // A 2 x 1 image enlarged: the middle blends the two pixels.
    Platform::Image two(2, 1);
    two.At(0, 0) = 0xFF000000;
    two.At(1, 0) = 0xFFFFFFFF;
    const Platform::Image up = ScaleToPreview(two);
    ASSERT_EQ(128, up.width);
    EXPECT_EQ(0xFF000000u, up.At(0, 0));
    EXPECT_EQ(0xFFFFFFFFu, up.At(127, 127));
    EXPECT_TRUE(Near(0xFF808080, up.At(64, 64), 8)) << std::hex << up.At(64, 64);
    // A fine checker shrunk: every pixel counts, so the result is grey rather than a sampled colour.
    Platform::Image checker(512, 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            checker.At(x, y) = ((x + y) & 1) ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    const Platform::Image down = ScaleToPreview(checker);
    EXPECT_TRUE(Near(0xFF808080, down.At(50, 70), 8)) << std::hex << down.At(50, 70);
    EXPECT_TRUE(ScaleToPreview(Platform::Image()).IsEmpty());
}

TEST_F(ArtPreviewTest, AReadOnlyInstallGetsItsPreviewsInThePerUserFolderOnce) {
    ArtInstall::WriteJpeg(art->Install("data/terrain/lawn.jpg"), MarkedImage(64, 64, Green, Red, 8));
    ArtInstall::WriteBoxModel(art->Install("data/plant/oak.qvm"), BoundingBox(Vec3(-10, 0, -10), Vec3(10, 40, 10)));
    const std::vector<std::string> shipped = ListTree(art->GetInstall());
    std::filesystem::permissions(art->GetInstall(),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    NewCache();

    EXPECT_NE(nullptr, App::Get().GetPreview("data\\terrain\\lawn.jpg")->GetBitmap());
    EXPECT_NE(nullptr, App::Get().GetObjectPreview("data\\plant\\oak.qvm")->GetBitmap());
    EXPECT_EQ(1u, device->renders.size());
    EXPECT_EQ(shipped, ListTree(art->GetInstall())) << "nothing is made in the installation";
    EXPECT_TRUE(std::filesystem::exists(art->User("data/terrain/preview/preview_lawn.bmp")));
    EXPECT_TRUE(std::filesystem::exists(art->User("data/plant/preview/preview_oak.bmp")));

    // The next run reads what the first one stored.
    NewCache();
    EXPECT_NE(nullptr, App::Get().GetObjectPreview("data\\plant\\oak.qvm")->GetBitmap());
    EXPECT_EQ(1u, device->renders.size());

    // A per-user preview older than its art is made again.
    ArtInstall::Touch(art->User("data/plant/preview/preview_oak.bmp"), -60);
    NewCache();
    EXPECT_NE(nullptr, App::Get().GetObjectPreview("data\\plant\\oak.qvm")->GetBitmap());
    EXPECT_EQ(2u, device->renders.size());
    std::filesystem::permissions(art->GetInstall(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

TEST_F(ArtPreviewTest, AModelJustWrittenGetsItsPreviewMadeAgainAtOnce) {
    ArtInstall::WriteBoxModel(art->User("data/tree/mine.qvm"), BoundingBox(Vec3(-10, 0, -10), Vec3(10, 40, 10)));
    NewCache();
    auto before = App::Get().GetObjectPreview("data\\tree\\mine.qvm");
    ASSERT_NE(nullptr, before->GetBitmap());
    ASSERT_EQ(1u, device->renders.size());
    // The file is written again, twice as tall, and is newer than its stored preview; the cache's entry
    // gives way to a picture of the file as it now is, though the model library still holds the old one.
    ArtInstall::WriteBoxModel(art->User("data/tree/mine.qvm"), BoundingBox(Vec3(-10, 0, -10), Vec3(10, 80, 10)));
    ArtInstall::Touch(art->User("data/tree/preview/preview_mine.bmp"), -60);
    cache->RemakeObjectPreview("data\\tree\\mine.qvm");
    ASSERT_EQ(2u, device->renders.size());
    const float tanHalf = std::tan(view.fieldOfView * 0.5f);
    // Both 20 deep: the camera stands back by the 10 in front of the centre as well.
    EXPECT_NEAR(-(20.0f / tanHalf + 10.0f + 2.0f), device->renders[0].camera.inverse.GetTranslation().z, 1e-2f);
    EXPECT_NEAR(-(40.0f / tanHalf + 10.0f + 4.0f), device->renders[1].camera.inverse.GetTranslation().z, 1e-2f);
    auto after = App::Get().GetObjectPreview("data\\tree\\mine.qvm");
    EXPECT_NE(before->GetPosition(), after->GetPosition());
    EXPECT_NE(nullptr, after->GetBitmap());
    EXPECT_NE(nullptr, before->GetBitmap()) << "a handle to the old preview keeps it";
    EXPECT_EQ(2u, device->renders.size());
    // Stored, so the next run reads it rather than drawing the model.
    before.reset();
    after.reset();
    NewCache();
    EXPECT_NE(nullptr, App::Get().GetObjectPreview("data\\tree\\mine.qvm")->GetBitmap());
    EXPECT_EQ(2u, device->renders.size());
}

TEST_F(ArtPreviewTest, HandlesShareOneEntryThatAPurgeFreesOnlyWhenNoneHoldsIt) {
    ArtInstall::WriteBmp(art->Install("data/rock/preview/preview_rock30.bmp"), MarkedImage(128, 128, Blue, Red, 4));
    art->Open();
    auto first = App::Get().GetPreview("data\\rock\\rock30.jpg");
    auto second = App::Get().GetPreview("DATA\\ROCK\\ROCK30.JPG");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first->GetPosition(), second->GetPosition());
    EXPECT_EQ(2, cache->GetRefCount(first->GetPosition()));
    EXPECT_EQ("data\\rock\\rock30.jpg", second->GetName()) << "the name as first asked for";

    // The three getters find each other's entries.
    EXPECT_EQ(first->GetPosition(), App::Get().GetImagePreview("data\\rock\\rock30.jpg")->GetPosition());
    EXPECT_EQ(first->GetPosition(), App::Get().GetObjectPreview("data\\rock\\rock30.jpg")->GetPosition());

    const int32_t position = first->GetPosition();
    first.reset();
    cache->Purge();
    EXPECT_EQ(1u, cache->GetEntryCount());
    EXPECT_NE(nullptr, cache->GetBitmap(position));
    second.reset();
    cache->Purge();
    EXPECT_EQ(0u, cache->GetEntryCount());
    EXPECT_EQ(-1, cache->FindEntry("data\\rock\\rock30.jpg", 0));
    // The freed position is used again.
    EXPECT_EQ(position, App::Get().GetPreview("data\\rock\\rock30.jpg")->GetPosition());
}

TEST_F(ArtPreviewTest, AFailedPreviewIsRememberedWithoutABitmapUntilAPurge) {
    auto missing = App::Get().GetPreview("data\\terrain\\nothing.jpg");
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(nullptr, missing->GetBitmap());
    EXPECT_EQ(nullptr, App::Get().GetPreview("data\\terrain\\nothing.jpg")->GetBitmap());
    EXPECT_EQ(1u, CountOf(Log(), "Warning: Error reading data/terrain/nothing.jpg"));
    missing.reset();
    cache->Purge();
    App::Get().GetPreview("data\\terrain\\nothing.jpg");
    EXPECT_EQ(2u, CountOf(Log(), "Warning: Error reading data/terrain/nothing.jpg"));
}

TEST_F(ArtPreviewTest, AModelIsCentredAndSeenWholeOverWhiteWithThePreviewClipRange) {
    ArtInstall::WriteBoxModel(art->Install("data/tree/box.qvm"), BoundingBox(Vec3(10, 0, 20), Vec3(30, 40, 60)));
    ArtInstall::WriteBoxModel(art->Install("data/tree/rug.qvm"), BoundingBox(Vec3(-50, 0, -30), Vec3(50, 0.5f, 30)));
    art->Open();
    const float tanHalf = std::tan(view.fieldOfView * 0.5f);

    ASSERT_NE(nullptr, App::Get().GetObjectPreview("data\\tree\\box.qvm")->GetBitmap());
    ASSERT_EQ(1u, device->renders.size());
    const RenderSeen& box = device->renders[0];
    EXPECT_TRUE(box.root.NearlyEqual(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -20, -20, -40, 1), 1e-4f));
    // The larger of the half width (10) and the half height (20) fits the field of view at the face of the
    // box nearest to the camera, 20 in front of its centre, so that the whole box is in the picture.
    const Vec3 eye = box.camera.inverse.GetTranslation();
    EXPECT_NEAR(0.0f, eye.x, 1e-3f);
    EXPECT_NEAR(0.0f, eye.y, 1e-3f);
    EXPECT_NEAR(-(20.0f / tanHalf + 20.0f + 2.0f), eye.z, 1e-2f);
    EXPECT_EQ(ArtPreview::Background, box.background);
    EXPECT_EQ(128, box.width);
    EXPECT_EQ(128, box.height);
    EXPECT_EQ(1.0f, box.nearClip);
    EXPECT_EQ(1200.0f, box.farClip);
    ASSERT_EQ(2u, view.changes.size());
    EXPECT_EQ(std::make_pair(6.0f, 24000.0f), view.changes[1]) << "the view's clip range comes back";

    // Lower than 1.0: turned about x to face the camera, not moved.
    ASSERT_NE(nullptr, App::Get().GetObjectPreview("data\\tree\\rug.qvm")->GetBitmap());
    ASSERT_EQ(2u, device->renders.size());
    EXPECT_TRUE(device->renders[1].root.NearlyEqual(Matrix::RotationX(-1.5707963f), 1e-5f));
    // Turned upright, the rug is 60 high, 100 wide and half a unit deep, in front of the origin: h = 50.
    EXPECT_NEAR(-(50.0f / tanHalf + 0.5f + 5.0f), device->renders[1].camera.inverse.GetTranslation().z, 0.05f);
}

TEST_F(ArtPreviewTest, PartChoicesKeyTheirOwnPictureAndNeverCarryIntoTheNext) {
    ArtInstall::WriteBoxModel(art->Install("data/accessory/bench.qvm"), BoundingBox(Vec3(-5, 0, -5), Vec3(5, 10, 5)),
                              Green);
    art->Open();
    RecordingOverrides first(7);
    RecordingOverrides second(9);
    auto a = App::Get().GetObjectPreview("data\\accessory\\bench.qvm", &first);
    auto b = App::Get().GetObjectPreview("data\\accessory\\bench.qvm", &second);
    ASSERT_NE(nullptr, a->GetBitmap());
    EXPECT_NE(a->GetPosition(), b->GetPosition());
    EXPECT_EQ(a->GetPosition(), cache->FindEntry("data\\accessory\\bench.qvm", 7));
    EXPECT_EQ(2u, device->renders.size());
    // Each found the model's own colour, not what the other painted.
    ASSERT_EQ(1u, first.coloursFound.size());
    ASSERT_EQ(1u, second.coloursFound.size());
    EXPECT_EQ(Green, first.coloursFound[0]);
    EXPECT_EQ(Green, second.coloursFound[0]);
    // A picture with part choices is never stored, and never read from the stored preview.
    EXPECT_FALSE(std::filesystem::exists(art->User("data/accessory/preview/preview_bench.bmp")));
    ArtInstall::WriteBmp(art->User("data/accessory/preview/preview_bench.bmp"), MarkedImage(128, 128, Blue, Red, 4));
    RecordingOverrides third(11);
    App::Get().GetObjectPreview("data\\accessory\\bench.qvm", &third);
    EXPECT_EQ(3u, device->renders.size());
}

TEST_F(ArtPreviewTest, AHundredPreviewsOfOneModelKeepOneCopy) {
    ArtInstall::WriteBoxModel(art->Install("data/rock/model/rock1.qvm"), BoundingBox(Vec3(-5, 0, -5), Vec3(5, 8, 5)));
    art->Open();
    for (uint32_t key = 1; key <= 100; ++key) {
        RecordingOverrides choices(key);
        EXPECT_NE(nullptr, App::Get().GetObjectPreview("data\\rock\\model\\rock1.qvm", &choices)->GetBitmap());
    }
    EXPECT_EQ(100u, device->renders.size());
    // The model and the one copy the previews draw.
    EXPECT_EQ(2u, App::Get().GetLibrary(App::ResourceKind::Model)->GetCount());
}

TEST_F(ArtPreviewTest, WithoutADeviceOrAModelFileThereIsNoPictureAndNothingIsStored) {
    ArtInstall::WriteBoxModel(art->Install("data/plant/fern.qvm"), BoundingBox(Vec3(-5, 0, -5), Vec3(5, 8, 5)));
    art->Open();
    cache->SetDeviceSource([] { return nullptr; });
    EXPECT_EQ(nullptr, App::Get().GetObjectPreview("data\\plant\\fern.qvm")->GetBitmap());
    cache->SetDeviceSource([this] { return device.get(); });
    // A missing model file: the default model stands in for objects, but it is no picture of this file.
    EXPECT_EQ(nullptr, App::Get().GetObjectPreview("data\\plant\\gone.qvm")->GetBitmap());
    EXPECT_TRUE(device->renders.empty());
    EXPECT_TRUE(ListTree(art->GetUser()).empty());
}

TEST_F(ArtPreviewTest, AProgramWithoutTheInterfacesLibraryGetsNoPreviews) {
    App::Get().CreateLibraries();
    EXPECT_EQ(nullptr, App::Get().GetPreviewLibrary());
    EXPECT_EQ(nullptr, App::Get().GetPreview("data\\terrain\\lawn.jpg"));
    EXPECT_EQ(nullptr, App::Get().GetObjectPreview("data\\plant\\oak.qvm"));
    EXPECT_EQ(nullptr, App::Get().GetImagePreview("data\\fence\\picket.sty"));
}

} // namespace
} // namespace art
