// Skin bitmaps: the pixel buffer, the per-pixel operations with their clipping, the masked blend and
// drawing with the magenta key.
#include "ui/SkinBitmap.h"

#include "core/App.h"
#include "core/LogFile.h"
#include "platform/window/Canvas.h"
#include "SkinTestSupport.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

using Platform::Bitmap;
using Platform::MakeRgb;
using Platform::Point;
using Platform::Rect;

namespace {

// Checks SkinBitmap by running its operations on tiny bitmaps whose results can be worked out by
// hand. Multiply, AddSaturate and CopyRect are called on the source and leave their result in the
// destination's pixel buffer, so those tests read it with BufferAt. GetPixel reads the bitmap
// itself, which follows the buffer only after a write back. BlendMasked does that write back
// itself, so its results are read with GetPixel. The last test loads from the skin data and needs
// the SkinDataTest fixture.
void Fill(SkinBitmap& bitmap, uint32_t pixel) { bitmap.Fill(pixel); }

// The destination's buffer as the operations leave it, pixel (x, y).
uint32_t BufferAt(SkinBitmap& bitmap, int x, int y) { return bitmap.GetPixels()[y * bitmap.Width() + x]; }

} // namespace

TEST(SkinBitmap, PixelBufferIsReadOnceAndWrittenBackOnRequest) {
    SkinBitmap bitmap(2, 2);
    EXPECT_EQ(0, bitmap.GetResourceId());
    EXPECT_TRUE(bitmap.GetTextFormat() & Platform::TextFormat::SingleLine);
    Fill(bitmap, GreyPixel(10));
    // The same pointer must come back until the buffer is released, because callers keep it while
    // they edit pixels in place.
    uint32_t* pixels = bitmap.GetPixels();
    EXPECT_EQ(pixels, bitmap.GetPixels());
    pixels[3] = GreyPixel(99);
    EXPECT_EQ(GreyPixel(10), bitmap.GetPixel(1, 1)) << "the bitmap changes only when the buffer is put back";
    // The argument decides whether the buffer survives the write back: false keeps it for further
    // edits, true frees it. A pointer from GetPixels must not be used after the latter.
    bitmap.PutPixels(false);
    EXPECT_EQ(GreyPixel(99), bitmap.GetPixel(1, 1));
    EXPECT_TRUE(bitmap.HasPixelBuffer());
    bitmap.PutPixels(true);
    EXPECT_FALSE(bitmap.HasPixelBuffer());
    bitmap.SetPixel(0, 0, GreyPixel(7));
    EXPECT_EQ(GreyPixel(7), bitmap.GetPixels()[0]) << "after a release the buffer is read again";
}

TEST(SkinBitmap, OperationsChangeOnlyPixelsOnBothBitmaps) {
    // A 4 x 4 source reaching past a 3 x 3 destination, and source rectangles reaching past the source.
    struct Case {
        Point to;
        Rect from;
        Rect changed; // destination pixels that must change
    };
    // A source pixel lands at to + (its position - from's corner). In the second case source (0,
    // 0) lands at (2, 1), because from starts at (-2, -1). In the third only source column 3
    // reaches destination column 0. In the fourth the target starts just past the last pixel, so
    // nothing changes.
    for (const Case& c : {Case{{1, 1}, {0, 0, 4, 4}, {1, 1, 3, 3}}, Case{{0, 0}, {-2, -1, 2, 2}, {2, 1, 3, 3}},
                          Case{{-3, 0}, {0, 0, 4, 4}, {0, 0, 1, 3}}, Case{{3, 3}, {0, 0, 4, 4}, {}}}) {
        SkinBitmap source(4, 4);
        Fill(source, GreyPixel(128));
        SkinBitmap destination(3, 3);
        Fill(destination, GreyPixel(200));
        source.Multiply(destination, c.to, c.from);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 3; ++x) {
                // (128 * 200 + 255) >> 8 = 100
                EXPECT_EQ(GreyPixel(c.changed.Contains(Point{x, y}) ? 100 : 200), BufferAt(destination, x, y))
                    << "to " << c.to.x << "," << c.to.y << " pixel " << x << "," << y;
            }
        }
        // In the third case (0, 0) is 100 in the buffer, yet the bitmap must still show 200.
        EXPECT_EQ(GreyPixel(200), destination.GetPixel(0, 0)) << "the caller writes the destination back";
    }
}

TEST(SkinBitmap, AddSaturateAndCopy) {
    SkinBitmap source(1, 1);
    source.SetPixel(0, 0, 0x12000000u | MakeRgb(200, 10, 0));
    SkinBitmap destination(1, 1);
    Fill(destination, 0xFF000000u | MakeRgb(100, 20, 255));
    // Red is 200 + 100 = 300 and stops at 255 instead of wrapping; green is 10 + 20 = 30 and blue
    // 0 + 255 = 255.
    source.AddSaturate(destination, {0, 0}, {0, 0, 1, 1});
    EXPECT_EQ(0xFF000000u | MakeRgb(255, 30, 255), BufferAt(destination, 0, 0));
    // Works on the buffer the addition left behind, with no write back in between. The source's
    // alpha of 0x12 shows whether the top byte is carried over.
    source.CopyRect(destination, {0, 0}, {0, 0, 1, 1});
    EXPECT_EQ(0x12000000u | MakeRgb(200, 10, 0), BufferAt(destination, 0, 0)) << "the whole pixel is copied";
}

TEST(SkinBitmap, BlendMaskedMixesByTheMaskAndStaysOnTheDestination) {
    SkinBitmap source(3, 3);
    Fill(source, 0xFF000000u | MakeRgb(255, 0, 100));
    SkinBitmap mask(3, 3);
    Fill(mask, 0xFF000000u | MakeRgb(0, 0, 128)); // only the blue byte counts
    // Full red and green with no blue: taking the mask from either of those bytes would blend this
    // pixel completely and fail the checks below.
    mask.SetPixel(0, 0, 0xFF000000u | MakeRgb(255, 255, 0));
    SkinBitmap destination(4, 4);
    Fill(destination, 0xFF000000u | MakeRgb(0, 200, 100));
    // Offset (1, 1): source pixels of the last row and column are skipped; at (2, 2) the rest reaches
    // past the destination's edge and is cut there.
    source.BlendMasked(destination, {2, 2}, {0, 0, 3, 3}, mask, {1, 1});
    // Unlike Multiply, the blend leaves no buffer behind, so a pointer taken from the destination
    // earlier is no longer valid.
    EXPECT_FALSE(destination.HasPixelBuffer()) << "written back and released";
    const uint32_t untouched = 0xFF000000u | MakeRgb(0, 200, 100);
    EXPECT_EQ(untouched, destination.GetPixel(3, 3)) << "mask 0 leaves the destination";
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(untouched, destination.GetPixel(x, y));
        }
    }
    // 0 + (255 * 128 >> 8) = 127, 200 + (-200 * 128 >> 8) = 100, 100 unchanged.
    SkinBitmap inside(4, 4);
    Fill(inside, untouched);
    // A source pixel lands at the target point plus its position plus the offset, so source (1,
    // 1), with mask 128, arrives at (2, 2).
    source.BlendMasked(inside, {0, 0}, {0, 0, 3, 3}, mask, {1, 1});
    EXPECT_EQ(0xFF000000u | MakeRgb(127, 100, 100), inside.GetPixel(2, 2));
    EXPECT_EQ(untouched, inside.GetPixel(1, 1)) << "source (0, 0) has mask 0";
    EXPECT_EQ(untouched, inside.GetPixel(3, 3)) << "source (2, 2) falls past the rectangle with the offset";
    EXPECT_EQ(untouched, inside.GetPixel(0, 0));
}

TEST(SkinBitmap, DrawTransparentLeavesTheMagentaKeyOut) {
    SkinBitmap piece(3, 1);
    piece.SetPixel(0, 0, 0xFF000000u | SkinKeyColour);
    piece.SetPixel(1, 0, 0xFF000000u | MakeRgb(10, 20, 30));
    piece.SetPixel(2, 0, 0x00000000u | SkinKeyColour); // the alpha byte does not hide the key
    Bitmap target(5, 2, 0xFF000000u | MakeRgb(0, 255, 0));
    {
        Platform::Canvas canvas(target);
        piece.DrawTransparent(canvas, {1, 1});
        // The source rectangle picks only the middle pixel, which lands at (0, 0); its neighbour
        // at (1, 0) must keep the green background.
        piece.DrawTransparent(canvas, {0, 0}, Rect{1, 0, 2, 1});
    }
    EXPECT_EQ(MakeRgb(10, 20, 30), target.GetPixel(0, 0) & Platform::RgbMask);
    EXPECT_EQ(MakeRgb(0, 255, 0), target.GetPixel(1, 0) & Platform::RgbMask);
    EXPECT_EQ(MakeRgb(0, 255, 0), target.GetPixel(1, 1) & Platform::RgbMask);
    EXPECT_EQ(MakeRgb(10, 20, 30), target.GetPixel(2, 1) & Platform::RgbMask);
    EXPECT_EQ(MakeRgb(0, 255, 0), target.GetPixel(3, 1) & Platform::RgbMask);
}

TEST_F(SkinDataTest, LoadsAResourceAndMissesOneQuietly) {
    SkinBitmap face(2103, "OK", Platform::TextFormat::Center | Platform::TextFormat::VCenter);
    EXPECT_EQ(2103, face.GetResourceId());
    EXPECT_EQ((Platform::Size{10, 24}), face.GetSize());
    EXPECT_EQ("OK", face.GetCaption());
    // SingleLine is added to whatever format the caller passes, as it is for a bitmap made from a
    // size alone.
    EXPECT_EQ(Platform::TextFormat::Center | Platform::TextFormat::VCenter | Platform::TextFormat::SingleLine,
              face.GetTextFormat());
    const ScratchFolder scratch;
    const std::string logPath = scratch.File("skin_bitmap_log.txt");
    ASSERT_TRUE(App::Get().OpenLog(logPath.c_str()));
    SkinBitmap missing(987654, {}, 0);
    // The log is closed before its file is read back below.
    LogFile::Get().Close();
    EXPECT_TRUE(missing.IsEmpty());
    // A failed load leaves an empty bitmap with a null buffer. Callers have to check for null, but
    // PutPixels may still be called on it.
    EXPECT_EQ(nullptr, missing.GetPixels());
    missing.PutPixels(true);
    const std::string log = ReadWholeFile(logPath);
    EXPECT_NE(std::string::npos, log.find("Warning: Error reading data/ui/skin/987654.bmp")) << log;
}
