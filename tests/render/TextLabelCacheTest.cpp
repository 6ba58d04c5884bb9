// Label textures: one texture per text without regard to case, least recently used entries reused,
// sizes capped at 512 and only pure black made transparent.
#include "render/TextLabelCache.h"

#include "core/App.h"
#include "render/TextureLibrary.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Seven pixels a character, fourteen high; the glyphs are white with a grey first column, as a
// smoothed edge would be, and a black gap after every character.
class BlockFonts : public LabelFonts {
public:
    bool MeasureText(int32_t, const char* text, int32_t& width, int32_t& height) override {
        if (std::strcmp(text, "unmeasurable") == 0) {
            return false;
        }
        width = int32_t(std::strlen(text)) * 7;
        height = 14;
        return true;
    }
    void DrawText(int32_t, const char* text, Surface& target) override {
        ++drawn;
        int32_t width = std::min(target.width, int32_t(std::strlen(text)) * 7);
        int32_t height = std::min(target.height, 14);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                int32_t column = x % 7;
                target.SetPixel(x, y, column == 0 ? 0xFF808080 : column == 6 ? 0xFF000000 : 0xFFFFFFFF);
            }
        }
    }
    int drawn = 0;
};

class TextLabelTest : public RenderTest {
protected:
    BlockFonts fonts;
};

TEST_F(TextLabelTest, RendersATextureNamedAfterTheText) {
    TextLabelCache cache(&fonts);
    int32_t size[2] = {0, 0};
    Texture* texture = cache.Render(0, "Pond", size);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(size[0], 28);
    EXPECT_EQ(size[1], 14);
    EXPECT_EQ(FindTexture("__text__Pond"), texture);
    EXPECT_EQ(texture->GetWidth(), 32);
    EXPECT_EQ(texture->GetHeight(), 16);
    EXPECT_EQ(texture->GetFormat(), PixelFormat::A8R8G8B8);
    const Surface* level = texture->GetImage()->GetLevel(0);
    EXPECT_EQ(level->GetPixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(level->GetPixel(0, 1), 0xFF808080u);
    EXPECT_EQ(level->GetPixel(6, 1), 0x00000000u);
    EXPECT_EQ(level->GetPixel(30, 15), 0x00000000u);

    // Another letter case finds the same entry; the first rendering stands.
    int32_t again[2] = {0, 0};
    EXPECT_EQ(cache.Render(1, "POND", again), texture);
    EXPECT_EQ(again[0], 28);
    EXPECT_EQ(fonts.drawn, 1);
}

TEST_F(TextLabelTest, WideTextsAreCappedAt512) {
    TextLabelCache cache(&fonts);
    std::string wide(100, 'x');
    int32_t size[2] = {0, 0};
    Texture* texture = cache.Render(0, wide.c_str(), size);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(size[0], 700);
    EXPECT_EQ(texture->GetWidth(), 512);
}

TEST_F(TextLabelTest, UnmeasurableTextGivesNothing) {
    TextLabelCache cache(&fonts);
    int32_t size[2] = {-1, -1};
    EXPECT_EQ(cache.Render(0, "unmeasurable", size), nullptr);
    EXPECT_EQ(size[0], -1);
    EXPECT_EQ(FindTexture("__text__unmeasurable"), nullptr);
}

TEST_F(TextLabelTest, TheLeastRecentlyUsedEntryIsReused) {
    TextLabelCache cache(&fonts);
    App& app = App::Get();
    int32_t size[2];
    for (int32_t i = 0; i < TextLabelCache::EntryCount; ++i) {
        app.SetCurrentTime(uint32_t(1000 + i));
        ASSERT_NE(cache.Render(0, ("label " + std::to_string(i)).c_str(), size), nullptr);
    }
    // "label 0" is used again, so "label 1" is now the one used longest ago.
    FindTexture("__text__label 0")->Touch();
    app.SetCurrentTime(5000);
    int drawnBefore = fonts.drawn;
    ASSERT_NE(cache.Render(0, "label 128", size), nullptr);
    EXPECT_EQ(fonts.drawn, drawnBefore + 1);
    // The evicted text is drawn anew; the kept one comes from the cache.
    cache.Render(0, "label 0", size);
    EXPECT_EQ(fonts.drawn, drawnBefore + 1);
    cache.Render(0, "label 1", size);
    EXPECT_EQ(fonts.drawn, drawnBefore + 2);
}

TEST_F(TextLabelTest, ARenderedAgainTextureIsRemadeInPlace) {
    Texture* before = nullptr;
    int32_t size[2];
    {
        TextLabelCache first(&fonts);
        before = first.Render(0, "Deck", size);
    }
    EXPECT_EQ(before->GetRefCount(), 1);
    TextLabelCache second(&fonts);
    EXPECT_EQ(second.Render(0, "Deck", size), before);
    EXPECT_EQ(before->GetRefCount(), 2);
    EXPECT_EQ(before->GetImage()->GetLevel(0)->GetPixel(2, 2), 0xFFFFFFFFu);
}

} // namespace
