// Fonts: the mapping of well-known family names to installed fonts, stable metrics of a fixed font
// file, measuring, and text layout and drawing on a canvas.
#include "platform/font/Font.h"

#include "platform/system/TextCase.h"
#include "platform/window/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Platform;

namespace {

// The fonts the tests pin (Debian's fonts-liberation2 and fonts-dejavu-core).
const std::string LiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// The bounding box of the pixels that differ from the background; empty when there are none.
Rect InkBox(const Bitmap& bitmap, uint32_t background) {
    Rect box;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            if ((bitmap.GetPixel(x, y) & RgbMask) != background) {
                box = box.Union({x, y, x + 1, y + 1});
            }
        }
    }
    return box;
}

// A white bitmap with a canvas that writes black text in the pinned font without a background.
class TextCanvas : public testing::Test {
protected:
    void SetUp() override {
        font = Font::CreateFromFile(LiberationSans, 11);
        ASSERT_TRUE(font);
        canvas.SetFont(font.get());
        canvas.SetTextColour(0);
        canvas.SetBackMode(BackMode::Transparent);
    }

    std::unique_ptr<Font> font;
    Bitmap target{100, 40, 0xFFFFFFFF};
    Canvas canvas{target};
};

} // namespace

TEST(Font, WellKnownFamiliesMapToInstalledFontsOfSimilarMetrics) {
    struct Case {
        const char* family;
        const char* file;
    };
    const Case cases[] = {
        {"MS Shell Dlg", "LiberationSans-Regular.ttf"}, {"MS Sans Serif", "LiberationSans-Regular.ttf"},
        {"Arial", "LiberationSans-Regular.ttf"},        {"arial", "LiberationSans-Regular.ttf"},
        {"Courier New", "LiberationMono-Regular.ttf"},  {"Trebuchet MS", "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        std::string path = Font::FindFontFile(c.family);
        EXPECT_NE(std::string::npos, path.find(c.file)) << c.family << " -> " << path;
    }
    EXPECT_NE(std::string::npos, Font::FindFontFile("Arial", FontWeight::Bold).find("LiberationSans-Bold.ttf"));
}

TEST(Font, MetricsOfTheInterfaceFontAreStable) {
    std::unique_ptr<Font> font = Font::Create("MS Shell Dlg", 8);
    ASSERT_TRUE(font);
    ASSERT_EQ(LiberationSans, font->GetFilePath());
    EXPECT_EQ(11, font->GetPixelSize()); // 8 points at 96 dots per inch
    const TextMetrics& m = font->GetMetrics();
    EXPECT_EQ(10, m.ascent);
    EXPECT_EQ(2, m.descent);
    EXPECT_EQ(12, m.height);
    EXPECT_EQ(1, m.internalLeading);
    EXPECT_EQ(6, m.averageCharWidth);
    EXPECT_EQ(12, m.lineHeight);
    EXPECT_EQ(58, font->MeasureText("Hello, World").width);
    EXPECT_EQ(0, font->MeasureText("").width);
    EXPECT_EQ(font->MeasureText("ab").width, font->MeasureText("a\nb").width); // line breaks take no room
}

// Bytes that are no well-formed UTF-8 (an overlong slash, a surrogate, a lead past F4) draw one
// replacement mark each, never the character they would spell.
TEST(Font, BadBytesMeasureAsOneReplacementMarkEach) {
    std::unique_ptr<Font> font = Font::Create("MS Shell Dlg", 8);
    ASSERT_TRUE(font);
    const int mark = font->MeasureText("\xEF\xBF\xBD").width;
    ASSERT_GT(mark, 0);
    const struct {
        const char* bytes;
        int marks;
    } cases[] = {{"\xC0\xAF", 2}, {"\xED\xA0\x80", 3}, {"\xF5\x80\x80\x80", 4}, {"\xE2\x82", 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(font->MeasureText(c.bytes).width, c.marks * mark) << c.bytes;
    }
}

TEST(Font, FamilyListIsSortedAndHoldsTheInstalledFonts) {
    std::vector<std::string> names = Font::GetFamilyNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.end(), std::adjacent_find(names.begin(), names.end()));
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "Liberation Sans"));
    EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "DejaVu Sans"));
}

TEST_F(TextCanvas, TextDrawsInsideItsCellWithTheTextColour) {
    canvas.TextOut({5, 4}, "Hello");
    Size extent = canvas.GetTextExtent("Hello");
    Rect ink = InkBox(target, 0xFFFFFF);
    EXPECT_TRUE(Rect::FromSize({5, 4}, extent).Contains(ink)) << ink.left << "," << ink.top << "," << ink.right;
    EXPECT_GT(ink.Width(), extent.width / 2);
    uint32_t darkest = 0xFFFFFF;
    for (int y = ink.top; y < ink.bottom; ++y) {
        for (int x = ink.left; x < ink.right; ++x) {
            darkest = std::min(darkest, target.GetPixel(x, y) & RgbMask);
        }
    }
    EXPECT_EQ(0u, darkest); // fully covered pixels take the text colour

    // An opaque background fills the text's cell.
    target.Fill(0xFFFFFFFF);
    canvas.SetBackMode(BackMode::Opaque);
    canvas.SetBackColour(MakeRgb(0, 0, 255));
    canvas.TextOut({0, 0}, "Hi");
    EXPECT_EQ(MakeRgb(0, 0, 255), target.GetPixel(canvas.GetTextExtent("Hi").width - 1, 11) & RgbMask);
    EXPECT_EQ(0xFFFFFFu, target.GetPixel(canvas.GetTextExtent("Hi").width, 11) & RgbMask);
}

TEST_F(TextCanvas, DrawTextAlignsWrapsAndEndsWithAnEllipsis) {
    int width = font->MeasureText("OK").width;

    struct Case {
        uint32_t format;
        int left; // expected left edge of the text cell
        int top;
    };
    const Case cases[] = {
        {TextFormat::SingleLine, 0, 0},
        {TextFormat::SingleLine | TextFormat::Center | TextFormat::VCenter, (100 - width) / 2, (40 - 12) / 2},
        {TextFormat::SingleLine | TextFormat::Right | TextFormat::Bottom, 100 - width, 40 - 12},
    };
    for (const Case& c : cases) {
        target.Fill(0xFFFFFFFF);
        Rect rect{0, 0, 100, 40};
        EXPECT_EQ(12, canvas.DrawText("OK", rect, c.format));
        Rect ink = InkBox(target, 0xFFFFFF);
        // A glyph's ink may reach one pixel past its advance.
        EXPECT_TRUE(Rect::FromSize({c.left, c.top}, {width + 1, 12}).Contains(ink))
            << c.format << ": " << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom;
        EXPECT_FALSE(ink.IsEmpty());
    }

    // Word wrap breaks at spaces; measuring tells the size without drawing.
    target.Fill(0xFFFFFFFF);
    Rect measure{0, 0, font->MeasureText("one two").width, 0};
    EXPECT_EQ(24, canvas.DrawText("one two three", measure, TextFormat::WordBreak | TextFormat::CalcRect));
    EXPECT_EQ(24, measure.bottom);
    EXPECT_EQ(font->MeasureText("one two").width, measure.right);
    EXPECT_TRUE(InkBox(target, 0xFFFFFF).IsEmpty());
    Rect lines{0, 0, 100, 40};
    EXPECT_EQ(24, canvas.DrawText("first\r\nsecond", lines, TextFormat::CalcRect));

    // A word wider than the rectangle (a long path) is cut into lines that fit, after a separator where one
    // fits; nothing runs past the right edge.
    const std::string path = "/home/someone/Documents/gardens/the-back-garden-with-the-new-pond.qmd";
    Rect column{0, 0, font->MeasureText("/home/someone/").width + 2, 0};
    const int height =
        canvas.DrawText("Saving " + path + " failed.", column, TextFormat::WordBreak | TextFormat::CalcRect);
    EXPECT_GE(height, 12 * 4);
    EXPECT_LE(column.right, font->MeasureText("/home/someone/").width + 2);
    target.Fill(0xFFFFFFFF);
    Rect drawn{0, 0, column.right, 200};
    canvas.DrawText("Saving " + path + " failed.", drawn, TextFormat::WordBreak);
    EXPECT_LE(InkBox(target, 0xFFFFFF).right, column.right + 1);
    target.Fill(0xFFFFFFFF);

    // A line too wide for its rectangle ends in dots and stays inside it.
    std::string longText = "A rather long caption";
    Rect narrow{0, 0, 50, 12};
    canvas.DrawText(longText, narrow, TextFormat::SingleLine | TextFormat::EndEllipsis);
    Rect ink = InkBox(target, 0xFFFFFF);
    EXPECT_LE(ink.right, 50);
    EXPECT_GT(ink.right, 40); // the dots fill the end of the rectangle
}

TEST(Font, EnumFontNamesSortsWithoutRegardToCase) {
    std::vector<std::string> names{"kept"};
    EnumFontNames(names);
    ASSERT_GT(names.size(), 1u);
    EXPECT_EQ(names[0], "kept");
    EXPECT_TRUE(std::is_sorted(names.begin() + 1, names.end(),
                               [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; }));
}

// A character the font lacks (池, a Chinese ideograph, beside the Latin interface font) is drawn with
// the glyph of an installed font that has it: a full-width ideograph one em wide with many strokes, not
// the font's missing-glyph box, which still stands for a character that no installed font has.
TEST_F(TextCanvas, ACharacterTheFontLacksDrawsFromAFontThatHasIt) {
    const uint32_t ideograph = 0x6C60;    // 池
    const uint32_t unassigned = 0x10FFFD; // private use, in no font
    const Glyph& box = font->GetGlyph(unassigned);
    const Glyph& glyph = font->GetGlyph(ideograph);
    EXPECT_EQ(glyph.advance, font->GetPixelSize());
    EXPECT_NE(glyph.advance, box.advance);
    EXPECT_NE(glyph.coverage, box.coverage);
    canvas.TextOut({5, 4}, "\xE6\xB1\xA0");
    const Rect ink = InkBox(target, 0xFFFFFF);
    EXPECT_GE(ink.Width(), font->GetPixelSize() * 3 / 4);

    GlyphOutline outline;
    GlyphOutline boxOutline;
    ASSERT_TRUE(font->GetGlyphOutline(ideograph, 0.001f, outline));
    ASSERT_TRUE(font->GetGlyphOutline(unassigned, 0.001f, boxOutline));
    EXPECT_FLOAT_EQ(outline.advance, 1.0f);
    EXPECT_GT(outline.contours.size(), boxOutline.contours.size());
}
