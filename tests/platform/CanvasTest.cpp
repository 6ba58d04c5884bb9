// Pixel-exact checks of the canvas on small bitmaps: fills and pattern origins, the line end-pixel rule,
// blits with a transparent key and with stretching, alpha blending, frames and clipping.
#include "platform/window/Canvas.h"

#include <gtest/gtest.h>

#include <string>

using namespace Platform;

namespace {

constexpr uint32_t O = 0xFF000000; // opaque alpha of drawn pixels
constexpr uint32_t Red = MakeRgb(255, 0, 0);
constexpr uint32_t Blue = MakeRgb(0, 0, 255);
constexpr uint32_t Magenta = MakeRgb(255, 0, 255);

// Renders a bitmap as rows of characters: '.' for the background, else the key of the colour.
std::string Picture(const Bitmap& bitmap, uint32_t background) {
    std::string out;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            uint32_t p = bitmap.GetPixel(x, y) & RgbMask;
            out += p == (background & RgbMask) ? '.' : p == Red ? 'R' : p == Blue ? 'B' : p == Magenta ? 'M' : '#';
        }
        out += '\n';
    }
    return out;
}

} // namespace

TEST(Canvas, PatternBrushFollowsTheBrushOriginNotTheLogicalOrigin) {
    Bitmap pattern(2, 2);
    pattern.SetPixel(0, 0, Red);
    pattern.SetPixel(1, 0, Blue);
    pattern.SetPixel(0, 1, Blue);
    pattern.SetPixel(1, 1, Red);
    Brush brush = Brush::Pattern(pattern);

    Bitmap target(4, 1);
    Canvas canvas(target);
    canvas.FillRect({0, 0, 4, 1}, brush);
    EXPECT_EQ("RBRB\n", Picture(target, 0));

    // The origin says which device pixel shows pattern pixel (0, 0).
    canvas.SetBrushOrigin({1, 0});
    canvas.FillRect({0, 0, 4, 1}, brush);
    EXPECT_EQ("BRBR\n", Picture(target, 0));
    canvas.SetBrushOrigin({-3, 1}); // negative origins wrap the same way: row 1, shifted by 3
    canvas.FillRect({0, 0, 4, 1}, brush);
    EXPECT_EQ("RBRB\n", Picture(target, 0));

    // Moving the logical origin moves where the fill lands, but not the pattern's alignment.
    canvas.SetBrushOrigin({0, 0});
    canvas.SetOrigin({1, 0});
    target.Fill(0);
    canvas.FillRect({0, 0, 2, 1}, brush);
    EXPECT_EQ(".BR.\n", Picture(target, 0));
}

TEST(Canvas, LinesLeaveOutTheirEndPixel) {
    struct Case {
        Point from, to;
        const char* picture;
    };
    const Case cases[] = {
        {{0, 0}, {4, 0}, "RRRR.\n.....\n.....\n.....\n.....\n"},
        {{4, 1}, {0, 1}, ".....\n.RRRR\n.....\n.....\n.....\n"},
        {{2, 0}, {2, 4}, "..R..\n..R..\n..R..\n..R..\n.....\n"},
        {{0, 0}, {4, 4}, "R....\n.R...\n..R..\n...R.\n.....\n"},
        {{3, 3}, {3, 3}, ".....\n.....\n.....\n.....\n.....\n"},
    };
    for (const Case& c : cases) {
        Bitmap target(5, 5);
        Canvas canvas(target);
        canvas.SetPen(Pen::Solid(Red));
        canvas.MoveTo(c.from);
        canvas.LineTo(c.to);
        EXPECT_EQ(c.picture, Picture(target, 0)) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
        EXPECT_EQ(c.to, canvas.GetPenPosition());
    }
    // A closed polyline draws each corner once and the square is complete.
    Bitmap target(4, 4);
    Canvas canvas(target);
    canvas.SetPen(Pen::Solid(Red));
    canvas.Polyline({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}});
    EXPECT_EQ("RRRR\nR..R\nR..R\nRRRR\n", Picture(target, 0));
}

TEST(Canvas, TransparentCopyKeepsTheTargetUnderTheKeyColour) {
    Bitmap source(3, 2);
    Canvas(source).FillSolid({0, 0, 3, 2}, Magenta);
    source.SetPixel(1, 0, O | Red);
    source.SetPixel(2, 1, 0x00000000 | Red); // the alpha byte does not matter for the key or the copy
    Bitmap target(4, 3);
    Canvas canvas(target);
    canvas.FillSolid({0, 0, 4, 3}, Blue);
    canvas.TransparentCopy({1, 1, 4, 3}, source, {0, 0, 3, 2}, Magenta);
    EXPECT_EQ("BBBB\nBBRB\nBBBR\n", Picture(target, 0));
}

TEST(Canvas, StretchCopySamplesTheSourcePixelUnderEachTargetCentre) {
    Bitmap source(2, 2);
    source.SetPixel(0, 0, O | Red);
    source.SetPixel(1, 1, O | Blue);
    Bitmap target(4, 4);
    Canvas canvas(target);
    canvas.StretchCopy({0, 0, 4, 4}, source, {0, 0, 2, 2});
    EXPECT_EQ("RR..\nRR..\n..BB\n..BB\n", Picture(target, 0xFF000000));

    // Shrinking 4 to 2 takes source columns and rows 1 and 3.
    Bitmap stripes(4, 1);
    for (int x = 0; x < 4; ++x) {
        stripes.SetPixel(x, 0, O | (x % 2 ? Red : Blue));
    }
    Bitmap small(2, 1);
    Canvas(small).StretchCopy({0, 0, 2, 1}, stripes, {0, 0, 4, 1});
    EXPECT_EQ("RR\n", Picture(small, 0));

    // A transparent copy stretches the same way.
    Bitmap keyed(2, 1);
    keyed.SetPixel(0, 0, O | Magenta);
    keyed.SetPixel(1, 0, O | Red);
    Bitmap wide(4, 1, O | Blue);
    Canvas(wide).TransparentCopy({0, 0, 4, 1}, keyed, {0, 0, 2, 1}, Magenta);
    EXPECT_EQ("BBRR\n", Picture(wide, 0));
}

TEST(Canvas, CopyClipsAgainstSourceAndTargetAndHandlesOverlap) {
    Bitmap source(2, 2, O | Red);
    Bitmap target(3, 3);
    Canvas canvas(target);
    // Half of the source rectangle lies outside the source: those target pixels stay untouched.
    canvas.Copy({0, 0}, source, {1, 1, 3, 3});
    EXPECT_EQ("R..\n...\n...\n", Picture(target, 0));
    // Scrolling within one bitmap reads the pixels as they were before the copy.
    Bitmap row(4, 1);
    row.SetPixel(0, 0, O | Red);
    row.SetPixel(1, 0, O | Blue);
    Canvas scroll(row);
    scroll.Copy({1, 0}, row, {0, 0, 3, 1});
    EXPECT_EQ("RRB.\n", Picture(row, 0));
}

TEST(Canvas, AlphaBlendWithConstantAndPremultipliedSourceAlpha) {
    Bitmap source(1, 1, 0x80800000); // half-transparent red, premultiplied
    Bitmap target(1, 1, O | Blue);
    Canvas canvas(target);
    canvas.AlphaBlend({0, 0, 1, 1}, source, {0, 0, 1, 1}, 255, true);
    EXPECT_EQ(MakeRgb(0x80, 0, 0x7F), target.GetPixel(0, 0) & RgbMask);

    target.Fill(O | Blue);
    Bitmap opaque(1, 1, O | Red);
    canvas.AlphaBlend({0, 0, 1, 1}, opaque, {0, 0, 1, 1}, 64, false);
    EXPECT_EQ(MakeRgb(64, 0, 191), target.GetPixel(0, 0) & RgbMask);
}

TEST(Canvas, ThreeDFrameGivesTheOuterCornersToTheBottomRightColour) {
    Bitmap target(4, 3);
    Canvas canvas(target);
    canvas.Draw3dRect({0, 0, 4, 3}, Red, Blue);
    EXPECT_EQ("RRRB\nR..B\nBBBB\n", Picture(target, 0));
}

TEST(Canvas, ClipIntersectExcludeAndRestore) {
    Bitmap target(5, 1);
    Canvas canvas(target);
    canvas.Save();
    canvas.IntersectClip({1, 0, 5, 1});
    canvas.ExcludeClip({2, 0, 4, 1});
    EXPECT_EQ((Rect{1, 0, 5, 1}), canvas.GetClipBox());
    canvas.FillSolid({0, 0, 5, 1}, Red);
    EXPECT_EQ(".R..R\n", Picture(target, 0));
    canvas.Restore();
    canvas.FillSolid({0, 0, 1, 1}, Blue);
    EXPECT_EQ("BR..R\n", Picture(target, 0));
}

TEST(Canvas, PolygonAndEllipseFillInsideTheirOutline) {
    Bitmap target(5, 5);
    Canvas canvas(target);
    canvas.SetPen(Pen::Solid(Red));
    canvas.SetBrush(Brush::Solid(Blue));
    canvas.Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    EXPECT_EQ("RRRRR\nRBBBR\nRBBBR\nRBBBR\nRRRRR\n", Picture(target, 0));

    Bitmap round(5, 5);
    Canvas oval(round);
    oval.SetPen(Pen::Solid(Red));
    oval.SetBrush(Brush::Solid(Blue));
    oval.Ellipse({0, 0, 5, 5});
    EXPECT_EQ(".RRR.\nRBBBR\nRBBBR\nRBBBR\n.RRR.\n", Picture(round, 0));
}
