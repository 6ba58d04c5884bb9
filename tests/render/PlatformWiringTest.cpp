// The renderer on the program's own services: textures and cube maps read from the built data folder
// through the data file system, label text drawn with the window layer's fonts, screenshots written as
// BMP files.
#include "render/CanvasLabelFonts.h"
#include "render/DataTextureReader.h"
#include "render/RenderServices.h"

#include "core/DataFileSystem.h"
#include "platform/decode/ImageFile.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"
#include "support/RenderTestSupport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class PlatformWiringTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        DataFileSystem::Options options;
        options.installFolder = BuildPath();
        files = std::make_unique<DataFileSystem>(options);
        // The library is given the address of a member, so the reader has to be taken out again
        // before this fixture is destroyed.
        SetTextureFileReader(&dataReader);
    }
    void TearDown() override {
        // The reader is uninstalled before the file system goes, so no texture can be read through
        // it in between.
        SetTextureFileReader(nullptr);
        files.reset();
        RenderTest::TearDown();
    }

    std::unique_ptr<DataFileSystem> files;
    DataTextureReader dataReader;
};

TEST_F(PlatformWiringTest, LoadsTheBundledDefaults) {
    Texture* texture = GetTexture("data\\default\\default.jpg", false);
    // Being its own image tells a file that was really read from one that shows the fallback,
    // which the missing texture below does.
    EXPECT_TRUE(texture->IsOwnImage());
    EXPECT_GE(texture->GetWidth(), Texture::MinSide);
    EXPECT_EQ(texture->GetFormat(), PixelFormat::X8R8G8B8);

    CubeTexture* cube = GetCubeTexture(CubeTexture::DefaultFile);
    ASSERT_NE(cube->GetImage(), nullptr);
    EXPECT_TRUE(cube->HasOwnImage());
    EXPECT_GT(cube->GetImage()->GetSize(), 0);
    // The expected level count is worked out from the cube's own size down to a side of 1, so the
    // test holds for a bundled file of another size.
    EXPECT_EQ(cube->GetImage()->GetLevelCount(), FullMipCount(cube->GetImage()->GetSize(), 1))
        << "the bundled cube map carries its full mip chain";

    Texture* missing = GetTexture("data\\nowhere\\gone.png", false);
    EXPECT_FALSE(missing->IsOwnImage());
    // A file that cannot be found still gives a usable texture, as wide as the default one but not
    // marked as its own image.
    EXPECT_EQ(missing->GetWidth(), texture->GetWidth());
}

TEST_F(PlatformWiringTest, LabelsAreDrawnWithTheWindowLayersFonts) {
    CanvasLabelFonts fonts;
    // The fonts are declared before the cache that gets their address, so they are destroyed after
    // it.
    TextLabelCache cache(&fonts);
    int32_t size[2] = {0, 0};
    Texture* texture = cache.Render(0, "Lily pond 12'", size);
    ASSERT_NE(texture, nullptr);
    EXPECT_GT(size[0], 40);
    EXPECT_GT(size[1], 8);
    int opaque = 0;
    int clear = 0;
    int grey = 0;
    const Surface* level = texture->GetImage()->GetLevel(0);
    for (int32_t y = 0; y < level->height; ++y) {
        for (int32_t x = 0; x < level->width; ++x) {
            uint32_t c = level->GetPixel(x, y);
            if ((c >> 24) == 0) {
                ++clear;
                // A fully transparent pixel must also be black, so no stray colour is left where
                // there is no text.
                EXPECT_EQ(c & 0xFFFFFF, 0u);
            } else {
                ++opaque;
                // A visible pixel counts as grey when its lowest channel is below 255; solid white
                // text, 0xFFFFFFFF, adds nothing.
                grey += (c & 0xFF) != 0xFF ? 1 : 0;
            }
        }
    }
    EXPECT_GT(opaque, 20);
    // The strokes of the letters cover less than half of the texture, so an opaque background
    // would fail here.
    EXPECT_GT(clear, opaque);
    EXPECT_GT(grey, 0) << "smoothed edges keep their alpha";
}

TEST_F(PlatformWiringTest, ScreenshotsAreBmpFiles) {
    device->SetViewportSize(50, 30);
    std::string path = scratch + "/shot.bmp";
    device->RequestScreenshot(path);
    RenderContext context{Transform(), Matrix()};
    // The request only names the file; the test reads it back after the scene has ended.
    device->EndScene(context);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Platform::Image image;
    ASSERT_TRUE(Platform::DecodeImage(bytes, "shot.bmp", image));
    EXPECT_EQ(image.width, 50);
    EXPECT_EQ(image.height, 30);
    // Pixel (49, 29) is the last one of the 50 by 30 image, so a wrong row length or a cut-off
    // file would show here. The mask drops the alpha byte.
    EXPECT_EQ(image.At(49, 29) & 0xFFFFFF, 0x808080u);
}

TEST_F(PlatformWiringTest, ServicesInstallTheReaderTheLabelsAndTheMaterialDefaults) {
    {
        // The services live only in this block, so the checks after it see what their destructor
        // leaves behind.
        RenderServices services;
        EXPECT_NE(GetTextureFileReader(), nullptr);
        EXPECT_EQ(GetTextLabelCache(), &services.GetLabelCache());
        Material material;
        ASSERT_NE(material.lightmapTexture.Get(), nullptr);
        EXPECT_TRUE(material.lightmapTexture->IsOwnImage());
        EXPECT_TRUE(material.farDetailTexture->IsOwnImage());
        // The near detail texture is compared with the library's entry for the default file, so
        // the material shares that texture and holds no second copy.
        EXPECT_EQ(material.nearDetailTexture.Get(), FindTexture(Material::DefaultNearDetailFile));
    }
    EXPECT_EQ(GetTextureFileReader(), nullptr);
    EXPECT_EQ(GetTextLabelCache(), nullptr);
    // A material made after the services are gone starts without a lightmap texture, since the
    // defaults were released with them.
    EXPECT_EQ(Material().lightmapTexture.Get(), nullptr);
}

} // namespace
