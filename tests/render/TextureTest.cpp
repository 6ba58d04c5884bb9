// Textures: loading with resizing and fallbacks, alpha and the colour key, nested level locks, mip
// chains and fades; cube textures; the processor-memory surfaces beneath them.
#include "render/Texture.h"

#include "core/App.h"
#include "core/ResourceLibrary.h"
#include "geometry/Random.h"
#include "render/TextureLibrary.h"
#include "render/TextureStore.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how named textures are fetched, created, changed, aged and numbered in sequences, and how
// the surfaces beneath them copy and filter. The fixture tests put images into an in-memory reader
// under a file name, fetch them through the library by that name, and then look at texels, flags,
// reference counts and the log. Because an image must be registered before the fetch that wants
// it, the order of those two steps decides whether a test sees the file or the default. The plain
// TextureStore tests at the end skip the library and work on surfaces and images directly.
struct SizeCase {
    int32_t width;
    int32_t height;
    int32_t expectedWidth;
    int32_t expectedHeight;
};

// Joins the shared fixture, which supplies the reader and the log, with a size parameter, so each
// case runs as a test of its own.
class TextureSizes : public RenderTest, public ::testing::WithParamInterface<SizeCase> {};

// Each side is treated on its own: raised to the next power of two, then held between 4 and 512.
// So 300x200 becomes 512x256, and 1x600 becomes 4x512, one side growing while the other shrinks.
TEST_P(TextureSizes, BecomePowersOfTwoFromFourTo512) {
    const SizeCase& c = GetParam();
    reader.AddImage("data\\photo.jpg", Platform::Image(c.width, c.height, 0xFF336699));
    Texture* texture = GetTexture("data\\photo.jpg", false);
    EXPECT_EQ(texture->GetWidth(), c.expectedWidth);
    EXPECT_EQ(texture->GetHeight(), c.expectedHeight);
    EXPECT_EQ(texture->GetFormat(), PixelFormat::X8R8G8B8);
    EXPECT_TRUE(texture->IsOwnImage());
    EXPECT_FALSE(texture->HasAlpha());
    EXPECT_EQ(texture->LevelCount(), FullMipCount(c.expectedWidth, c.expectedHeight));
    // The log writes the path with forward slashes although the texture was asked for with a
    // backslash, so the expected text has to use the logged form.
    std::string resized = "Resizing data/photo.jpg from " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                          " to " + std::to_string(c.expectedWidth) + "x" + std::to_string(c.expectedHeight);
    // Checks both directions: the message must be there when a side changed and must be absent
    // when none did, as for 64x16. The log is printed on failure.
    EXPECT_EQ(LogHas(resized), c.width != c.expectedWidth || c.height != c.expectedHeight) << Log();
}

// The cases cover rounding up (300x200), the upper cap (1024x1024), the lower limit (2x2), a size
// left alone (64x16), and both limits in one image (1x600).
INSTANTIATE_TEST_SUITE_P(Cases, TextureSizes,
                         ::testing::Values(SizeCase{300, 200, 512, 256}, SizeCase{1024, 1024, 512, 512},
                                           SizeCase{2, 2, 4, 4}, SizeCase{64, 16, 64, 16}, SizeCase{1, 600, 4, 512}));

// A missing file is not an error to the caller, who still gets a usable texture. IsOwnImage is
// what tells the borrowed default image from the texture's own, and the last read shows that the
// default was tried after the named file.
TEST_F(RenderTest, MissingTextureLoadsTheDefault) {
    Texture* texture = GetTexture("data\\nowhere.jpg", false);
    EXPECT_TRUE(LogHas("Texture data/nowhere.jpg not found, loading default"));
    EXPECT_FALSE(texture->IsOwnImage());
    EXPECT_EQ(texture->GetWidth(), 8);
    EXPECT_EQ(reader.reads.back(), Texture::DefaultFile);
    // The library hands out the one texture of a name, whatever its letter case.
    EXPECT_EQ(GetTexture("DATA\\NoWhere.JPG", false), texture);
}

TEST_F(RenderTest, MissingDefaultTextureEndsTheProgram) {
    // The threadsafe style starts the test program afresh for the child process instead of only
    // forking, so the exit is tested without depending on threads that already run. The reader is
    // removed inside the tested statement, so the parent process keeps its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetTextureFileReader(nullptr);
            GetTexture("data\\nowhere.jpg", false);
        },
        ::testing::ExitedWithCode(1), "Default texture data\\\\default\\\\default.jpg not found");
}

// Format and alpha flag are separate matters. A TGA gets a format with alpha even when every texel
// is opaque, but HasAlpha is set only when some texel is not. The same holed image stored as PNG
// loses its alpha, so the file type decides and not the content.
TEST_F(RenderTest, OnlyTgaFilesKeepTheirAlpha) {
    reader.AddImage("data\\opaque.tga", Platform::Image(4, 4, 0xFF00FF00));
    Platform::Image holed(4, 4, 0xFF00FF00);
    holed.At(1, 2) = 0x8000FF00;
    reader.AddImage("data\\holed.tga", holed);
    reader.AddImage("data\\holed.png", holed);

    Texture* opaque = GetTexture("data\\opaque.tga", false);
    EXPECT_EQ(opaque->GetFormat(), PixelFormat::A8R8G8B8);
    EXPECT_FALSE(opaque->HasAlpha());

    Texture* tga = GetTexture("data\\holed.tga", false);
    EXPECT_TRUE(tga->HasAlpha());
    EXPECT_EQ(tga->GetImage()->GetLevel(0)->GetPixel(1, 2), 0x8000FF00u);

    Texture* png = GetTexture("data\\holed.png", false);
    EXPECT_EQ(png->GetFormat(), PixelFormat::X8R8G8B8);
    EXPECT_FALSE(png->HasAlpha());
}

TEST_F(RenderTest, AlphaRequestKeysMagentaOut) {
    Platform::Image keyed(4, 4, 0xFF123456);
    keyed.At(0, 0) = ColorKeyMagenta;
    reader.AddImage("data\\sprite.bmp", keyed);
    reader.AddImage("data\\later.bmp", keyed);

    Texture* texture = GetTexture("data\\sprite.bmp", true);
    EXPECT_TRUE(texture->HasAlpha());
    EXPECT_EQ(texture->GetFormat(), PixelFormat::A8R8G8B8);
    // Only the alpha byte is compared here, while the neighbouring texel must come through whole,
    // which shows that keying touches nothing but the magenta.
    EXPECT_EQ(texture->GetImage()->GetLevel(0)->GetPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(texture->GetImage()->GetLevel(0)->GetPixel(1, 0), 0xFF123456u);

    // A texture first fetched without alpha gets its magenta keyed out when alpha is asked later.
    Texture* later = GetTexture("data\\later.bmp", false);
    EXPECT_FALSE(later->HasAlpha());
    EXPECT_EQ(GetTexture("data\\later.bmp", true), later);
    EXPECT_TRUE(later->HasAlpha());
    // Alpha is cleared but the colour bits stay magenta. The texture came in without alpha, so the
    // later request must change the loaded image itself, and do so in the same object that earlier
    // callers already hold.
    EXPECT_EQ(later->GetImage()->GetLevel(0)->GetPixel(0, 0), 0x00FF00FFu);
}

// A level's lock is counted: a second lock returns the same address, and UnlockLevel returns how
// many locks remain, so the level stays locked until the count reaches 0.
TEST_F(RenderTest, NestedLevelLocksCount) {
    Texture* texture = CreateTexture("$nested", 8, 8, 0, PixelFormat::A8R8G8B8);
    uint32_t pitch = 0;
    uint8_t* first = texture->LockLevel(LockWrite, &pitch, 0);
    ASSERT_NE(first, nullptr);
    // Eight texels of four bytes make a row of 32 bytes.
    EXPECT_EQ(pitch, 32u);
    EXPECT_EQ(texture->LockLevel(LockRead, nullptr, 0), first);
    EXPECT_EQ(texture->UnlockLevel(0), 1);
    EXPECT_TRUE(texture->GetImage()->IsLevelLocked(0));
    EXPECT_EQ(texture->UnlockLevel(0), 0);
    EXPECT_FALSE(texture->GetImage()->IsLevelLocked(0));
    // Unlocking once too often, or unlocking a level that was never locked, returns 0 and does not
    // push the count below zero. A level that does not exist gives a null address.
    EXPECT_EQ(texture->UnlockLevel(0), 0);
    EXPECT_EQ(texture->UnlockLevel(3), 0);
    EXPECT_EQ(texture->LockLevel(LockWrite, nullptr, 99), nullptr);
    {
        // The scoped lock holds a reference besides the level lock, so the count goes from 1 to 2
        // and the texture cannot go away under it. Both are given back at the closing brace.
        TextureLock lock(texture, LockWrite, 1);
        EXPECT_NE(lock.GetBits(), nullptr);
        EXPECT_EQ(texture->GetRefCount(), 2);
        EXPECT_TRUE(texture->GetImage()->IsLevelLocked(1));
    }
    EXPECT_FALSE(texture->GetImage()->IsLevelLocked(1));
    EXPECT_EQ(texture->GetRefCount(), 1);

    // Unloading a locked texture unlocks it and forgets the lock records.
    texture->LockLevel(LockWrite, nullptr, 0);
    texture->Unload();
    EXPECT_EQ(texture->GetImage(), nullptr);
    EXPECT_FALSE(texture->IsLoaded());
}

TEST_F(RenderTest, CreatingATextureTwiceIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CreateTexture("$twice", 4, 4, 1, PixelFormat::A8R8G8B8);
    // Names clash without regard to letter case, so $TWICE collides with $twice. The dollar sign
    // is escaped because the expected message is a regular expression, where a bare one would mean
    // the end of the text.
    EXPECT_EXIT(CreateTexture("$TWICE", 4, 4, 1, PixelFormat::A8R8G8B8), ::testing::ExitedWithCode(1),
                "Texture \\$TWICE already exists");
}

TEST_F(RenderTest, MipsAreRefilledFromTheTopLevel) {
    Texture* texture = CreateTexture("$mips", 4, 4, 0, PixelFormat::X8R8G8B8);
    ASSERT_EQ(texture->LevelCount(), 3);
    Surface* top = texture->GetImage()->GetLevel(0);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // A checkerboard puts two white and two black texels in every 2x2 block, so each
            // average is 510 / 4 = 127.5, which rounds up to 128, or 0x80. The level below
            // averages four equal greys and keeps that value.
            top->SetPixel(x, y, ((x + y) % 2) ? 0xFFFFFFFF : 0xFF000000);
        }
    }
    // A stale level 1 must not leak into level 2.
    Surface* middle = texture->GetImage()->GetLevel(1);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 2; ++x) {
            middle->SetPixel(x, y, 0xFFFF0000);
        }
    }
    texture->GenerateMips(TextureFilter::Linear);
    EXPECT_EQ(texture->GetImage()->GetLevel(1)->GetPixel(0, 0), 0xFF808080u);
    EXPECT_EQ(texture->GetImage()->GetLevel(2)->GetPixel(0, 0), 0xFF808080u);
}

TEST_F(RenderTest, MipAlphaFadesFromTransparentToOpaque) {
    reader.AddImage("data\\detail.jpg", Platform::Image(128, 128, 0xFF4080C0));
    Texture* texture = GetTexture("data\\detail.jpg", false);
    ASSERT_EQ(texture->LevelCount(), 8);
    texture->FadeMipAlpha();
    // Alpha rises quickly at first and then levels off. Levels 0 to 6 match 255 * (1 - ((7 -
    // level) / 7)^2) with the fraction dropped: level 2 gives 255 * 24 / 49 = 124.9, so 124. The
    // last level ends at 254, not 255.
    const uint32_t expected[8] = {0, 67, 124, 171, 208, 234, 249, 254};
    for (int32_t level = 0; level < 8; ++level) {
        uint32_t texel = texture->GetImage()->GetLevel(level)->GetPixel(0, 0);
        EXPECT_EQ(texel >> 24, expected[level]) << level;
        EXPECT_EQ(texel & 0xFFFFFF, 0x4080C0u);
    }
    EXPECT_EQ(texture->GetFlags() & (TextureHasAlpha | TextureMipAlphaFaded), TextureHasAlpha | TextureMipAlphaFaded);
    // A second fade does nothing; unloading forgets it.
    texture->GetImage()->GetLevel(1)->SetPixel(0, 0, 0xFF000000);
    // The black texel just written to level 1 serves as a marker: a fade that ran again would
    // replace its alpha of 255 with 67.
    texture->FadeMipAlpha();
    EXPECT_EQ(texture->GetImage()->GetLevel(1)->GetPixel(0, 0), 0xFF000000u);
    texture->Unload();
    EXPECT_EQ(texture->GetFlags() & TextureMipAlphaFaded, 0);
}

TEST_F(RenderTest, MipContrastFadesTowardsGrey) {
    reader.AddImage("data\\near.jpg", Platform::Image(128, 128, 0xFFFF0010));
    Texture* texture = GetTexture("data\\near.jpg", false);
    texture->FadeMipContrast(true);
    // The gains fall evenly as 255 * (7 - level) / 7 with the fraction dropped, so level 1 has 218
    // and level 7 has 0, which leaves plain grey 128 whatever the colour was.
    const int32_t gains[8] = {255, 218, 182, 145, 109, 72, 36, 0};
    for (int32_t level = 0; level < 8; ++level) {
        uint32_t texel = texture->GetImage()->GetLevel(level)->GetPixel(0, 0);
        int32_t g = gains[level];
        // Each channel's distance from 128 is scaled by the gain over 256. At level 3 red is 128 +
        // ((145 * 127) >> 8) = 128 + 71 = 199. For channels below 128 the shift rounds down, away
        // from grey, so the expected values must be computed with the same shift and not a
        // division.
        uint32_t red = uint32_t(128 + ((g * (255 - 128)) >> 8)) & 0xFF;
        uint32_t green = uint32_t(128 + ((g * (0 - 128)) >> 8)) & 0xFF;
        uint32_t blue = uint32_t(128 + ((g * (0x10 - 128)) >> 8)) & 0xFF;
        EXPECT_EQ(texel & 0xFFFFFF, (red << 16) | (green << 8) | blue) << level;
    }
    // Unlike the alpha fade, fading the contrast leaves the texture opaque, so the alpha flag must
    // stay clear.
    EXPECT_EQ(texture->GetFlags() & (TextureMipContrastFaded | TextureHasAlpha), TextureMipContrastFaded);

    reader.AddImage("data\\flat.jpg", Platform::Image(4, 4, 0xFF000000));
    Texture* flat = GetTexture("data\\flat.jpg", false);
    // With false even the top level is faded, whereas with true level 0 of the texture above kept
    // a gain of 255.
    flat->FadeMipContrast(false);
    // Gain 89: 128 + ((89 * -128) >> 8) = 128 - 45.
    EXPECT_EQ(flat->GetImage()->GetLevel(0)->GetPixel(0, 0) & 0xFF, 83u);
}

TEST_F(RenderTest, SetAlphaDecidesTheAlphaFlag) {
    reader.AddImage("data\\leaf.tga", Platform::Image(4, 4, 0x80102030));
    Texture* texture = GetTexture("data\\leaf.tga", false);
    EXPECT_TRUE(texture->HasAlpha());
    // The colour argument is 0, which no texel has, yet every texel becomes opaque: with false as
    // the last argument the colour does not limit the change. The flag follows the new alpha, not
    // the file's.
    texture->SetAlpha(255, 0, false);
    EXPECT_FALSE(texture->HasAlpha());
    EXPECT_EQ(texture->GetImage()->GetLevel(0)->GetPixel(3, 3), 0xFF102030u);
    texture->SetAlpha(0, 0x102030, true);
    EXPECT_TRUE(texture->HasAlpha());
    // Level 2 is the 1x1 end of the 4x4 chain, so the change has to reach every level and not just
    // the top.
    EXPECT_EQ(texture->GetImage()->GetLevel(2)->GetPixel(0, 0), 0x00102030u);
}

TEST_F(RenderTest, AgedTextureReloadsOnNextUse) {
    reader.AddImage("data\\aged.jpg", Platform::Image(16, 16, 0xFF000000));
    Texture* texture = GetTexture("data\\aged.jpg", false);
    App& app = App::Get();
    app.SetCurrentTime(2600);
    app.AgeResources();
    EXPECT_FALSE(texture->IsLoaded());
    // Asking for the image does not load it again, so the unloaded state can be seen here. This
    // must come before GetWidth, which counts as a use and sets the last use to the current time.
    EXPECT_EQ(texture->GetImage(), nullptr);
    EXPECT_EQ(texture->GetWidth(), 16);
    EXPECT_EQ(texture->GetLastUse(), 2600u);
}

// A texture made in memory has no file to come back from: once nobody holds it, aging deletes it, so that
// objects that each make one (region masks, labels, lightmap sheets) leave nothing behind them.
TEST_F(RenderTest, TextureMadeInMemoryGoesWithTheAgingAfterItsLastHolder) {
    App& app = App::Get();
    ResourceLibrary& library = *app.GetLibrary(App::ResourceKind::Texture);
    const size_t before = library.GetCount();
    // The reference kept here is the only difference between the two textures; the second one is
    // left to the library alone.
    ResourceRef<Texture> held = CreateTexture("$held", 64, 64, 0, PixelFormat::A4R4G4B4);
    CreateTexture("$dropped", 64, 64, 0, PixelFormat::A4R4G4B4);
    app.SetCurrentTime(2600);
    app.AgeResources();
    EXPECT_EQ(FindTexture("$dropped"), nullptr);
    ASSERT_EQ(FindTexture("$held"), held.Get());
    EXPECT_TRUE(held->IsLoaded());
    held.Release();
    // The clock has not moved since the first pass, so giving up the reference is all that makes
    // this pass delete the texture.
    app.AgeResources();
    EXPECT_EQ(FindTexture("$held"), nullptr);
    EXPECT_EQ(library.GetCount(), before);
    // The name is free again.
    EXPECT_NE(CreateTexture("$held", 4, 4, 1, PixelFormat::A8R8G8B8), nullptr);
}

// Builds six faces whose sides halve per level but never drop below 1. Each image is coloured face
// * 16 + level, so a texel tells where it came from: face 3, level 2 is 50, or 0x32.
std::array<std::vector<Platform::Image>, 6> CubeFaces(int32_t size, int32_t levels) {
    std::array<std::vector<Platform::Image>, 6> faces;
    for (int32_t face = 0; face < 6; ++face) {
        for (int32_t level = 0; level < levels; ++level) {
            int32_t side = std::max(1, size >> level);
            faces[size_t(face)].emplace_back(side, side, 0xFF000000u | uint32_t(face * 16 + level));
        }
    }
    return faces;
}

TEST_F(RenderTest, CubeTexturesLoadTheirFacesOrTheDefault) {
    reader.AddCube("data\\sky\\day.dds", CubeFaces(16, 5));
    CubeTexture* cube = GetCubeTexture("data\\sky\\day.dds");
    ASSERT_NE(cube->GetImage(), nullptr);
    EXPECT_TRUE(cube->HasOwnImage());
    EXPECT_EQ(cube->GetImage()->GetSize(), 16);
    EXPECT_EQ(cube->GetImage()->GetLevelCount(), 5);
    EXPECT_EQ(cube->GetImage()->GetFace(3, 2)->GetPixel(0, 0), 0xFF000032u);
    EXPECT_EQ(GetCubeTexture("DATA\\SKY\\DAY.DDS"), cube);

    // A damaged cube (faces of different level counts) counts as missing.
    auto uneven = CubeFaces(8, 4);
    // Face 5 now has three levels while the others have four.
    uneven[5].pop_back();
    reader.AddCube("data\\sky\\uneven.dds", uneven);
    CubeTexture* damaged = GetCubeTexture("data\\sky\\uneven.dds");
    EXPECT_TRUE(LogHas("Cube texture data/sky/uneven.dds not found, loading default"));
    EXPECT_TRUE(LogHas("Default cube texture data/default/default_cube.dds not found"));
    // No default cube is registered yet, so there is nothing to fall back on. Unlike a missing
    // default texture this does not end the program: the cube counts as loaded and has a null
    // image, which users of a cube must expect.
    EXPECT_EQ(damaged->GetImage(), nullptr);
    EXPECT_TRUE(damaged->IsLoaded());

    // Registered only now, since the checks above depend on the default being absent.
    reader.AddCube(CubeTexture::DefaultFile, CubeFaces(4, 3));
    CubeTexture* missing = GetCubeTexture("data\\sky\\none.dds");
    ASSERT_NE(missing->GetImage(), nullptr);
    EXPECT_FALSE(missing->HasOwnImage());
    EXPECT_EQ(missing->GetImage()->GetSize(), 4);
}

TEST_F(RenderTest, TextureSequencesNumberFramesUntilOneIsMissing) {
    // Frame 04 is left out on purpose: the sequence must stop at the gap and never reach 05.
    for (const char* name :
         {"fx\\drop00.tga", "fx\\drop01.tga", "fx\\drop02.tga", "fx\\drop03.tga", "fx\\drop05.tga"}) {
        reader.AddImage(name, Platform::Image(4, 4, 0xFF204060));
    }
    std::vector<ResourceRef<Texture>> textures;
    const auto names = [&textures] {
        std::vector<std::string> found;
        for (const auto& texture : textures) {
            found.push_back(texture->GetName());
        }
        return found;
    };
    // Gives the list an entry beforehand, to show that loading a sequence replaces the contents
    // and does not append to them.
    textures.emplace_back(GetTexture("left over", false));
    LoadTextureSequence("fx\\drop%02d.tga", textures);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"fx\\drop00.tga", "fx\\drop01.tga", "fx\\drop02.tga", "fx\\drop03.tga"}));
    // The list holds the textures: the library's own reference and the list's.
    EXPECT_EQ(textures[0]->GetRefCount(), 2);
    // The end of the sequence is looked for, never loaded, and so not logged as missing.
    EXPECT_FALSE(LogHas("drop")) << Log();
    EXPECT_EQ(FindTexture("fx\\drop04.tga"), nullptr);

    // A missing first frame is reported.
    LoadTextureSequence("fx\\rain%02d.tga", textures);
    EXPECT_EQ(names(), (std::vector<std::string>{"default.tga"}));
    EXPECT_TRUE(LogHas("Texture fx/rain00.tga not found, loading default")) << Log();
    // A name without a number format is taken as one single texture.
    LoadTextureSequence("fx\\drop03.tga", textures);
    EXPECT_EQ(names(), (std::vector<std::string>{"fx\\drop03.tga"}));
    // Other percent signs in a name are not formats.
    reader.AddImage("fx\\100%s00.tga", Platform::Image(4, 4, 0xFF204060));
    // Only the %02d is filled in and the %s stays as text, so a pattern must not be handed to a
    // printf-style call as it stands.
    LoadTextureSequence("fx\\100%s%02d.tga", textures);
    EXPECT_EQ(names(), (std::vector<std::string>{"fx\\100%s00.tga"}));
    textures.clear();
}

TEST(TextureStore, CopiesConvertFormatsAndFilter) {
    Surface source(2, 2, PixelFormat::A8R8G8B8);
    source.SetPixel(0, 0, 0xFF000000);
    source.SetPixel(1, 0, 0xFFFFFFFF);
    source.SetPixel(0, 1, 0x00FF0000);
    source.SetPixel(1, 1, 0xFF0000FF);

    Surface narrow(2, 2, PixelFormat::A4R4G4B4);
    ASSERT_EQ(CopySurface(source, nullptr, narrow, nullptr, TextureFilter::Point), ResultOk);
    EXPECT_EQ(narrow.GetPixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(narrow.GetPixel(0, 1), 0x00FF0000u);

    Surface one(1, 1, PixelFormat::A8R8G8B8);
    ASSERT_EQ(CopySurface(source, nullptr, one, nullptr, TextureFilter::Linear), ResultOk);
    // The four alphas are 255, 255, 0 and 255, whose average of 191.25 becomes 191, or 0xBF.
    EXPECT_EQ(one.GetPixel(0, 0) >> 24, 0xBFu);
    // Formats read texel by texel average to the same result as the 32-bit rows read directly.
    Surface oneFromNarrow(1, 1, PixelFormat::A8R8G8B8);
    // Every channel of the source is 0 or 255, values that four bits hold without loss, so the two
    // averages can be compared exactly.
    ASSERT_EQ(CopySurface(narrow, nullptr, oneFromNarrow, nullptr, TextureFilter::Linear), ResultOk);
    EXPECT_EQ(oneFromNarrow.GetPixel(0, 0), one.GetPixel(0, 0));

    Surface wide(4, 4, PixelFormat::X8R8G8B8);
    ASSERT_EQ(CopySurface(source, nullptr, wide, nullptr, TextureFilter::Point), ResultOk);
    EXPECT_EQ(wide.GetPixel(3, 0), 0xFFFFFFFFu);
    // The source texel has alpha 0, but a format without alpha reads back as opaque.
    EXPECT_EQ(wide.GetPixel(0, 3), 0xFFFF0000u);

    // Unscaled between 32-bit surfaces: a rectangle lands where it is put, every texel as it was, alpha too,
    // and what lies outside it stays.
    Surface canvas(4, 3, PixelFormat::A8R8G8B8);
    canvas.SetPixel(0, 0, 0x12345678);
    // Rectangles are left, top, right, bottom, with the last two exclusive: this is the bottom row
    // of the source, two texels wide and one high, and the target place has the same size.
    Rect corner{0, 1, 2, 2};
    Rect place{2, 1, 4, 2};
    ASSERT_EQ(CopySurface(source, &corner, canvas, &place, TextureFilter::None), ResultOk);
    EXPECT_EQ(canvas.GetPixel(2, 1), 0x00FF0000u);
    EXPECT_EQ(canvas.GetPixel(3, 1), 0xFF0000FFu);
    EXPECT_EQ(canvas.GetPixel(0, 0), 0x12345678u);
    EXPECT_EQ(canvas.GetPixel(1, 1), 0u);
    EXPECT_EQ(canvas.GetPixel(2, 2), 0u);

    // Right and bottom reach 3 in a 2x2 source. Such a rectangle is refused, not clipped.
    Rect outside{1, 1, 3, 3};
    EXPECT_EQ(CopySurface(source, &outside, wide, nullptr, TextureFilter::Point), ResultInvalidCall);
    EXPECT_EQ(TextureImage::Create(0, 4, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed), nullptr);
    // The longer side sets the count: 512 halves nine times to reach 1, which makes ten levels.
    EXPECT_EQ(FullMipCount(512, 256), 10);
    EXPECT_EQ(FullMipCount(1, 1), 1);
}

TEST(TextureStore, MipChainsMatchTheAverageOfLevelZeroForEveryShapeAndFormat) {
    // Halving chains are refilled from the level above; others texel by texel from level 0. Both must give
    // the box average over level 0.
    const std::uint32_t saved = RandomSeed;
    // A fixed seed gives the same texels on every run, so a failure can be repeated. The earlier
    // seed is put back at the end for whatever runs later.
    RandomSeed = 4242;
    // The shapes mix sides that halve evenly down to 1, chains where one side reaches 1 long
    // before the other (32x4, 4x32, 1x8), one that turns odd after a step (12x6 to 6x3), and one
    // that is odd from the start (5x3).
    const std::pair<int32_t, int32_t> shapes[] = {{16, 16}, {32, 4}, {4, 32}, {1, 8}, {12, 6}, {5, 3}};
    for (const PixelFormat format : {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::A4R4G4B4,
                                     PixelFormat::R5G6B5, PixelFormat::R8G8B8}) {
        for (const auto& [width, height] : shapes) {
            auto image = TextureImage::Create(width, height, 0, 0, format, MemoryPool::Managed);
            ASSERT_NE(image, nullptr);
            Surface& top = *image->GetLevel(0);
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    top.SetPixel(x, y,
                                 uint32_t(RandomRaw()) << 17 ^ uint32_t(RandomRaw()) << 2 ^ uint32_t(RandomRaw()));
                }
            }
            image->GenerateMips(TextureFilter::Linear);
            for (int32_t level = 1; level < image->GetLevelCount(); ++level) {
                const Surface& made = *image->GetLevel(level);
                // The expected level is made in the same format and straight from level 0, so both
                // sides lose the same precision in storage, and any rounding error that builds up
                // from level to level shows as a difference.
                Surface expected(made.width, made.height, format);
                ASSERT_EQ(CopySurface(top, nullptr, expected, nullptr, TextureFilter::Linear), ResultOk);
                for (int32_t y = 0; y < made.height; ++y) {
                    for (int32_t x = 0; x < made.width; ++x) {
                        ASSERT_EQ(made.GetPixel(x, y), expected.GetPixel(x, y))
                            << int(format) << " " << width << "x" << height << " level " << level;
                    }
                }
            }
        }
    }
    RandomSeed = saved;
}

} // namespace
