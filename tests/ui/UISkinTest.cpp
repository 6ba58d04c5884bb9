// The skin: loading its pieces, the background aligned to the main window wherever a window sits,
// the frame pieces in their places, the caption bar over its background and the slider track.
#include "ui/UISkin.h"

#include "platform/decode/ImageBmp.h"
#include "platform/font/Font.h"
#include "platform/ResourceIds.h"
#include "platform/window/Canvas.h"
#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"
#include "SkinTestSupport.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"
#include "ui/InterfaceText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

using Platform::Bitmap;
using Platform::Canvas;
using Platform::MakeRgb;
using Platform::Point;
using Platform::Rect;
using Platform::RgbMask;
using Platform::Size;

namespace {

// The data file system has to be open before the skin loads its pictures, and the skin goes before
// the file system is closed. SetUp and TearDown therefore run in mirrored order around the base
// class.
class UISkinTest : public SkinDataTest {
protected:
    void SetUp() override {
        SkinDataTest::SetUp();
        skin = std::make_unique<UISkin>();
    }
    void TearDown() override {
        skin.reset();
        SkinDataTest::TearDown();
    }

    // The background pixel that lies at a position relative to the main window's client origin.
    uint32_t PatternAt(int x, int y) const {
        const Bitmap& tile = skin->GetBackground();
        // The % operator keeps the sign of its left side, so n is added and the remainder taken
        // again: for n = 480, -1 becomes 479 and 480 becomes 0.
        auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
        return tile.GetPixel(wrap(x, tile.Width()), wrap(y, tile.Height())) & RgbMask;
    }

    // Works out the colour expected after one piece is laid over a pixel, channel by channel. It
    // goes through ShadeChannel, so the tests check where pieces land and not the shading formula
    // itself.
    static uint32_t Shaded(uint32_t colour, int shade) {
        return MakeRgb(ShadeChannel(Platform::RedOf(colour), shade), ShadeChannel(Platform::GreenOf(colour), shade),
                       ShadeChannel(Platform::BlueOf(colour), shade));
    }

    std::unique_ptr<UISkin> skin;
};

} // namespace

TEST_F(UISkinTest, LoadsEveryPieceAtItsSize) {
    // Constructing a skin is enough to make it the one the program finds through Get.
    EXPECT_EQ(skin.get(), UISkin::Get());
    EXPECT_EQ((Size{480, 480}), skin->GetBackground().GetSize());
    EXPECT_EQ(skin->GetBackgroundBrush().GetKind(), Platform::Brush::Kind::Pattern);
    // Edges and corners alternate. An edge piece is one pixel long in the direction it runs, as
    // its shade is the same all along the side, and a corner is a full square.
    const Size panel[8] = {{1, 8}, {16, 16}, {8, 1}, {16, 16}, {1, 8}, {16, 16}, {8, 1}, {16, 16}};
    const Size small[8] = {{1, 3}, {5, 5}, {3, 1}, {5, 5}, {1, 3}, {5, 5}, {3, 1}, {5, 5}};
    for (size_t i = 0; i < 8; ++i) {
        const SkinImage& p = *skin->GetPanelFrames()[i];
        const SkinImage& s = *skin->GetSmallFrames()[i];
        EXPECT_EQ(UISkin::PanelFrameIds[i], p.GetResourceId());
        EXPECT_EQ(panel[i], (Size{p.Width(), p.Height()})) << "panel piece " << i;
        EXPECT_EQ(small[i], (Size{s.Width(), s.Height()})) << "small piece " << i;
    }
    const std::pair<int, Size> images[] = {
        {SkinBitmapId::ColourWell, {86, 30}},        {SkinBitmapId::ThumbnailCell, {122, 137}},
        {SkinBitmapId::SmallPictureFrame, {86, 86}}, {SkinBitmapId::LargePictureFrame, {138, 138}},
        {SkinBitmapId::CheckWell, {16, 16}},         {SkinBitmapId::RadioWell, {16, 16}}};
    for (const auto& [id, size] : images) {
        const SkinImage* image = skin->FindBitmap(id);
        ASSERT_NE(nullptr, image) << id;
        EXPECT_EQ(size, (Size{image->Width(), image->Height()})) << id;
    }
    // An id that is not in the list gives null. A listed picture that failed to load gives an
    // empty image instead, as the next test shows.
    EXPECT_EQ(nullptr, skin->FindBitmap(SkinBitmapId::Background)) << "the background is not in the image list";
    EXPECT_EQ(nullptr, skin->FindBitmap(9999));
}

TEST_F(UISkinTest, AMissingPictureLeavesDrawingSafe) {
    // The skin from SetUp loaded its pictures from the real data folder. It is dropped before Open
    // replaces that file system, and a new one then loads with nothing to find.
    skin.reset();
    Open(BuildPath("tests")); // an install folder without a data folder
    skin = std::make_unique<UISkin>();
    EXPECT_TRUE(skin->GetBackground().IsEmpty());
    EXPECT_TRUE(skin->GetPanelFrames()[1]->IsEmpty());
    Bitmap target(40, 30, GreyPixel(50));
    Canvas canvas(target);
    // These calls have no expected pixels: the point is that each drawing method copes with empty
    // pictures and returns.
    skin->FillBackground(canvas, target.GetBounds(), {});
    skin->DrawPanelFrame(canvas, {0, 0, 40, 30}, {}, FrameKind::Whole);
    skin->DrawSmallFrame(canvas, {0, 0, 40, 30}, {}, FrameKind::TopStrip);
    skin->DrawTrack(canvas, {0, 0, 40, 16});
    skin->DrawButtonNormal(canvas, {0, 0, 40, 24}, "", 0, {});
    // The entry exists although its picture is missing, so callers can use a known id without a
    // null check.
    ASSERT_NE(nullptr, skin->FindBitmap(SkinBitmapId::ColourWell));
    EXPECT_TRUE(skin->FindBitmap(SkinBitmapId::ColourWell)->IsEmpty());
}

// Two skinned windows side by side, each filling its own client area with the background at its own
// screen position, show one continuous pattern anchored at the main window's client origin.
TEST_F(UISkinTest, BackgroundContinuesAcrossWindowsOfTheMainWindow) {
    // The 0 keeps a driver already chosen in the environment. The variable has to be set before
    // windowing starts, because SDL picks its video driver at that point.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ASSERT_TRUE(Platform::InitWindowing());
    class Panel : public Platform::Window {
    public:
        explicit Panel(UISkin& s) : skin(s) {}

    protected:
        // Passes the window's own screen position, from which the skin finds the offset to the
        // main window. The left child, at (7, 430), thus begins with the pattern's pixel (7, 430)
        // and not with (0, 0).
        void OnPaint(Canvas& canvas) override { skin.FillBackground(canvas, GetClientRect(), ClientToScreen(Point{})); }
        // Returning true says the background is dealt with, so OnPaint alone decides what the
        // window shows.
        bool OnEraseBackground(Canvas&) override { return true; }

    private:
        UISkin& skin;
    };
    Panel main(*skin);
    Panel left(*skin);
    Panel right(*skin);
    // The window is away from the screen's origin, and 130 and 70 are no multiples of 480, so a
    // pattern anchored to the screen instead of the window would show up as mismatches.
    ASSERT_TRUE(main.CreateTopLevel(nullptr, {130, 70, 830, 670},
                                    Platform::WindowStyle::Popup | Platform::WindowStyle::Visible));
    // Has to be set before the first painting, which Pump brings about, since the pattern is
    // aligned to this window.
    skin->SetMainWindow(&main);
    // Child rectangles that cross the texture's 480-pixel repeat.
    ASSERT_TRUE(left.CreateChild(main, {7, 430, 307, 530}, 1, Platform::WindowStyle::Visible));
    // Starts at x = 307, where the left child ends, but one pixel lower, so the two windows have
    // different offsets in both directions.
    ASSERT_TRUE(right.CreateChild(main, {307, 431, 600, 520}, 2, Platform::WindowStyle::Visible));
    Platform::TestDriver::Pump();
    Bitmap shown = Platform::TestDriver::ReadPixels(main);
    int mismatches = 0;
    // The area covers both children and parts of the main window around them, and it crosses the
    // repeat at x = 480 and at y = 480.
    for (int y = 420; y < 540; ++y) {
        for (int x = 0; x < 620; ++x) {
            if ((shown.GetPixel(x, y) & RgbMask) != PatternAt(x, y)) {
                ++mismatches;
            }
        }
    }
    EXPECT_EQ(0, mismatches);

    // Off-screen composition at a screen position continues the same pattern.
    Bitmap section(20, 10);
    Canvas canvas(section);
    // The 20 columns run from 475 to 494 and so cross the repeat: the last one shows the tile's
    // column 14.
    Point screen = main.ClientToScreen(Point{475, 3});
    skin->DrawPanelFrame(canvas, section.GetBounds(), screen, FrameKind::BackgroundOnly);
    EXPECT_EQ(PatternAt(475, 3), section.GetPixel(0, 0) & RgbMask);
    EXPECT_EQ(PatternAt(494, 12), section.GetPixel(19, 9) & RgbMask);
    // The skin outlives this local window, so it has to let go of the pointer before the window is
    // destroyed.
    skin->SetMainWindow(nullptr);
    main.Destroy();
    Platform::TestDriver::Pump();
}

TEST_F(UISkinTest, FramePiecesShadeOnlyTheRim) {
    const FrameSet& set = skin->GetPanelFrames();
    // Reads the shade from the piece itself, so the expected colours follow the art and no values
    // are written down here.
    auto shadeOf = [&](FramePiece piece, int x, int y) { return set[size_t(piece)]->GetShade(x, y); };
    Bitmap target(80, 50);
    Canvas canvas(target);
    skin->DrawPanelFrame(canvas, {10, 5, 70, 45}, {}, FrameKind::Whole); // 60 x 40, its top-left at (10, 5)
    // Coordinates are relative to the frame's top-left corner, the same ones PatternAt takes,
    // because the screen origin passed is (0, 0).
    auto at = [&](int x, int y) { return target.GetPixel(10 + x, 5 + y) & RgbMask; };
    // The screen origin given stands for the rectangle's top-left corner.
    EXPECT_EQ(Shaded(PatternAt(0, 0), shadeOf(FramePiece::TopLeft, 0, 0)), at(0, 0));
    // The corner square covers 44 to 59 across and 24 to 39 down, so the frame's last pixel is the
    // piece's (15, 15).
    EXPECT_EQ(Shaded(PatternAt(59, 39), shadeOf(FramePiece::BottomRight, 15, 15)), at(59, 39));
    EXPECT_EQ(Shaded(PatternAt(30, 0), shadeOf(FramePiece::TopEdge, 0, 0)), at(30, 0));
    // The bottom edge is 8 pixels high and starts at row 32, so row 39 is its row 7. Its single
    // column is repeated along the side, hence x = 0 in the piece.
    EXPECT_EQ(Shaded(PatternAt(30, 39), shadeOf(FramePiece::BottomEdge, 0, 7)), at(30, 39));
    EXPECT_EQ(Shaded(PatternAt(0, 20), shadeOf(FramePiece::LeftEdge, 0, 0)), at(0, 20));
    // The right edge starts at 60 - 8 = 52, which makes column 57 its column 5.
    EXPECT_EQ(Shaded(PatternAt(57, 20), shadeOf(FramePiece::RightEdge, 5, 0)), at(57, 20));
    // The inside keeps the plain background (where the corner squares do not reach: their neutral
    // shade 128 takes a step off light colours).
    for (Point p : {Point{8, 16}, Point{30, 20}, Point{43, 23}}) {
        // The points sit close to the limits: (8, 16) is the first pixel past the left edge and
        // below the corner square, and (43, 23) is the last one before the bottom-right corner at
        // (44, 24).
        EXPECT_EQ(PatternAt(p.x, p.y), at(p.x, p.y)) << p.x << "," << p.y;
    }
    // The bitmap starts out as zeros, and this pixel lies just outside the frame's corner at (10,
    // 5).
    EXPECT_EQ(0u, target.GetPixel(9, 4)) << "nothing outside the rectangle";

    // A strip: the top edge along the whole width, the background below it.
    skin->DrawPanelFrame(canvas, {0, 0, 80, 20}, {}, FrameKind::TopStrip);
    // Columns 0 and 79 are included because a strip has no corner pieces: the edge reaches both
    // ends. Row 12 is past the edge's 8 rows.
    for (int x : {0, 40, 79}) {
        EXPECT_EQ(Shaded(PatternAt(x, 2), shadeOf(FramePiece::TopEdge, 0, 2)), target.GetPixel(x, 2) & RgbMask);
        EXPECT_EQ(PatternAt(x, 12), target.GetPixel(x, 12) & RgbMask);
    }
    skin->DrawPanelFrame(canvas, {0, 0, 80, 20}, {}, FrameKind::BottomStrip);
    // In a bottom strip the edge piece lies at the top of the rectangle: row 0 shows the piece's
    // row 0.
    EXPECT_EQ(Shaded(PatternAt(40, 0), shadeOf(FramePiece::BottomEdge, 0, 0)), target.GetPixel(40, 0) & RgbMask);

    // Smaller than two corners: the four corners overlap, each shading what the ones before it left, the
    // edges have no room, and nothing falls outside the rectangle.
    struct Tiny {
        const FrameSet& set;
        int corner;
        Rect rect;
        bool small;
    };
    // Both rectangles are smaller than a single corner. The panel case is 12 x 9, so with a corner
    // of 16 the top-right piece starts at x = -4 and the bottom-left one at y = -7. They start
    // away from the bitmap's border, so drawing outside them would be seen.
    for (const Tiny& c : {Tiny{skin->GetPanelFrames(), UISkin::PanelCorner, {3, 2, 15, 11}, false},
                          Tiny{skin->GetSmallFrames(), UISkin::SmallCorner, {3, 2, 6, 4}, true}}) {
        Bitmap tiny(20, 14);
        Canvas tinyCanvas(tiny);
        if (c.small) {
            skin->DrawSmallFrame(tinyCanvas, c.rect, {}, FrameKind::Whole);
        } else {
            skin->DrawPanelFrame(tinyCanvas, c.rect, {}, FrameKind::Whole);
        }
        const int w = c.rect.Width();
        const int h = c.rect.Height();
        // The order is part of the expected result, as each piece shades what the ones before it
        // left. It has to match the order in which the skin draws its corners.
        const std::pair<FramePiece, Point> corners[] = {{FramePiece::TopLeft, {0, 0}},
                                                        {FramePiece::TopRight, {w - c.corner, 0}},
                                                        {FramePiece::BottomLeft, {0, h - c.corner}},
                                                        {FramePiece::BottomRight, {w - c.corner, h - c.corner}}};
        int wrong = 0;
        for (int y = 0; y < tiny.Height(); ++y) {
            for (int x = 0; x < tiny.Width(); ++x) {
                const int u = x - c.rect.left;
                const int v = y - c.rect.top;
                // Pixels outside the rectangle keep the zero the bitmap started with.
                uint32_t expected = 0;
                if (u >= 0 && v >= 0 && u < w && v < h) {
                    expected = PatternAt(u, v);
                    for (const auto& [piece, corner] : corners) {
                        const SkinImage& image = *c.set[size_t(piece)];
                        const int px = u - corner.x;
                        const int py = v - corner.y;
                        // Skips pieces that do not reach this pixel. With the top-right piece at x
                        // = -4, column 0 takes the piece's column 4, and its first four columns
                        // are cut off.
                        if (px >= 0 && py >= 0 && px < image.Width() && py < image.Height()) {
                            expected = Shaded(expected, image.GetShade(px, py));
                        }
                    }
                }
                if ((tiny.GetPixel(x, y) & RgbMask) != expected) {
                    ADD_FAILURE() << (c.small ? "small" : "panel") << " frame, pixel " << x << "," << y << ": "
                                  << std::hex << (tiny.GetPixel(x, y) & RgbMask) << " for " << expected;
                    // Gives up on the whole test after five wrong pixels, since a misplaced piece
                    // could otherwise report up to 280 of them.
                    if (++wrong == 5) {
                        return;
                    }
                }
            }
        }
    }
}

TEST_F(UISkinTest, ImagesAndTheTrackShadeWhatLiesUnder) {
    const SkinImage& well = *skin->FindBitmap(SkinBitmapId::CheckWell);
    Bitmap target(40, 20);
    Canvas canvas(target);
    // The first point is the place on the canvas and the second the screen position of that same
    // point, so canvas pixel (4, 2) takes the pattern's (100, 200). The background is laid down
    // first and then shaded by the image.
    skin->DrawImage(canvas, well, {4, 2}, {100, 200});
    EXPECT_EQ(Shaded(PatternAt(100, 200), well.GetShade(0, 0)), target.GetPixel(4, 2) & RgbMask);
    EXPECT_EQ(Shaded(PatternAt(108, 208), well.GetShade(8, 8)), target.GetPixel(12, 10) & RgbMask);
    // The image is 16 wide and starts at 4, so column 20 is the first one it must leave alone.
    EXPECT_EQ(0u, target.GetPixel(20, 2));

    // The track tints what the canvas shows: caps at both ends, the middle piece between.
    Bitmap slider(60, 16, GreyPixel(180));
    Canvas sliderCanvas(slider);
    skin->DrawTrack(sliderCanvas, {0, 0, 60, 16});
    // A second skin may exist next to the first without taking its place.
    UISkin second;
    EXPECT_EQ(skin.get(), UISkin::Get()) << "the first skin stays the program's skin";
    // Loaded apart from the skin, to have each piece's own shades to compare with.
    SkinImage left(2135), middle(2136), right(2134);
    EXPECT_EQ(Shaded(MakeRgb(180, 180, 180), left.GetShade(5, 8)), slider.GetPixel(5, 8) & RgbMask);
    EXPECT_EQ(Shaded(MakeRgb(180, 180, 180), middle.GetShade(0, 8)), slider.GetPixel(30, 8) & RgbMask);
    // The right cap starts at x = 44, which makes column 54 its column 10.
    EXPECT_EQ(Shaded(MakeRgb(180, 180, 180), right.GetShade(10, 7)), slider.GetPixel(54, 7) & RgbMask);
}

TEST_F(UISkinTest, CaptionBarShowsItsBackgroundThroughTheKey) {
    SkinBitmap leftCap(2103, {}, 0);
    // The checks at the target's corner mean something only if the cap lets the background through
    // there.
    ASSERT_EQ(SkinKeyColour, leftCap.GetPixel(0, 0) & RgbMask) << "the cap's outer corner is transparent";
    SkinBitmap middle(2104, {}, 0);
    Bitmap target(50, 24);
    Canvas canvas(target);
    // The caption is empty so that no text covers the sample at (25, 12). A colour of 0 means the
    // skin's own background shows through the key colour, here from screen position (30, 40).
    skin->DrawButtonNormal(canvas, {0, 0, 50, 24}, "", 0, {30, 40});
    EXPECT_EQ(PatternAt(30, 40), target.GetPixel(0, 0) & RgbMask);
    EXPECT_EQ(middle.GetPixel(0, 12) & RgbMask, target.GetPixel(25, 12) & RgbMask);
    const uint32_t colour = MakeRgb(0x12, 0x34, 0x56);
    // A colour other than 0 takes the place of the pattern behind the bar, while the middle piece,
    // which has no key colour at this spot, stays as it was.
    skin->DrawButtonNormal(canvas, {0, 0, 50, 24}, "", colour, {30, 40});
    EXPECT_EQ(colour, target.GetPixel(0, 0) & RgbMask);
    EXPECT_EQ(colour, target.GetPixel(49, 23) & RgbMask);
    EXPECT_EQ(middle.GetPixel(0, 12) & RgbMask, target.GetPixel(25, 12) & RgbMask);
}

TEST_F(UISkinTest, OnCtlColorAnswersStaticKindsWithTheBackground) {
    Bitmap target(4, 4);
    Canvas canvas(target);
    // Mode and text colour start at values other than the expected ones, so the checks show that
    // OnCtlColor changed them.
    canvas.SetBackMode(Platform::BackMode::Opaque);
    canvas.SetTextColour(MakeRgb(1, 2, 3));
    // The answer is the skin's own brush, not a copy, so it is the skin that owns it.
    EXPECT_EQ(&skin->GetBackgroundBrush(), skin->OnCtlColor(canvas, nullptr, Platform::ControlKind::Dialog));
    EXPECT_EQ(Platform::BackMode::Transparent, canvas.GetBackMode());
    EXPECT_EQ(NormalTextColour, canvas.GetTextColour());
    canvas.SetTextColour(MakeRgb(1, 2, 3));
    const Platform::Brush* edit = skin->OnCtlColor(canvas, nullptr, Platform::ControlKind::Edit);
    ASSERT_NE(nullptr, edit);
    // An edit field gets a white brush, and the text colour set just before stays.
    EXPECT_EQ(MakeRgb(255, 255, 255), edit->GetColour());
    EXPECT_EQ(MakeRgb(1, 2, 3), canvas.GetTextColour()) << "other kinds change nothing";
}

// Paints a panel with every kind of skin piece over the background and writes it out as
// skin_sample.bmp in the ui tests' work folder of the build, for a person to look at.
TEST_F(UISkinTest, ComposedSample) {
    std::unique_ptr<Platform::Font> font = Platform::Font::Create("MS Shell Dlg", 8);
    // The font is a local of this test, so the pointer is cleared again before the test ends.
    SetInterfaceFont(font.get());
    Bitmap sample(420, 330);
    Canvas canvas(sample);
    skin->FillBackground(canvas, sample.GetBounds(), {});
    // Each piece is given its own place on the canvas as its screen position, so the pattern runs
    // on through the whole sample.
    skin->DrawPanelFrame(canvas, {0, 0, 420, 36}, {0, 0}, FrameKind::BottomStrip);
    skin->DrawPanelFrame(canvas, {8, 44, 250, 292}, {8, 44}, FrameKind::Whole);
    skin->DrawSmallFrame(canvas, {266, 50, 412, 150}, {266, 50}, FrameKind::Whole);
    struct Tab {
        int id;
        int x;
    };
    // Tabs lie 101 pixels apart, at 12, 113 and 214. The selected one is drawn 3 pixels further
    // left, at 211.
    for (Tab tab : {Tab{2052, 12}, Tab{2049, 113}, Tab{2050, 211}}) {
        SkinBitmap face(tab.id, {}, 0);
        face.DrawTransparent(canvas, {tab.x, 12});
    }
    canvas.SetFont(font.get());
    canvas.SetBackMode(Platform::BackMode::Transparent);
    for (auto [x, text] : {std::pair{12, "Building"}, std::pair{113, "Terrain"}, std::pair{211, "Landscape"}}) {
        // Adds the 3 pixels back for the selected tab, so its caption is centred from 214 on,
        // where the tab itself begins.
        Rect box{x + (x == 211 ? 3 : 0), 14, x + 100, 36};
        canvas.DrawText(
            text, box, Platform::TextFormat::Center | Platform::TextFormat::VCenter | Platform::TextFormat::SingleLine);
    }
    using Painter = void (UISkin::*)(Canvas&, const Rect&, std::string_view, uint32_t, Point) const;
    const std::pair<Painter, const char*> buttons[] = {{&UISkin::DrawButtonPressed, "Pressed"},
                                                       {&UISkin::DrawButtonNormal, "Normal"},
                                                       {&UISkin::DrawButtonHover, "Hover"},
                                                       {&UISkin::DrawButtonDisabled, "Disabled"},
                                                       {&UISkin::DrawButtonChecked, "Checked"}};
    int y = 64;
    for (const auto& [painter, label] : buttons) {
        // A button paints itself in its own client coordinates, from (0, 0).
        Rect r{24, y, 130, y + 24};
        // Save and Restore keep the shifted origin from reaching the pieces drawn later. The last
        // argument still names the button's place on the sample, so its background matches the
        // surroundings.
        canvas.Save();
        canvas.SetOrigin(r.TopLeft());
        (skin.get()->*painter)(canvas, Rect{0, 0, r.Width(), r.Height()}, label, 0, r.TopLeft());
        canvas.Restore();
        y += 30;
    }
    skin->DrawImage(canvas, *skin->FindBitmap(SkinBitmapId::ColourWell), {144, 64}, {144, 64});
    // Fills the first well 5 pixels inside its 86 x 30 border; the second one below stays empty
    // for comparison.
    canvas.FillSolid({149, 69, 225, 89}, MakeRgb(70, 130, 180));
    skin->DrawImage(canvas, *skin->FindBitmap(SkinBitmapId::ColourWell), {144, 100}, {144, 100});
    for (int i = 0; i < 4; ++i) {
        const int checkIds[] = {2087, 2088, 2097, 2086};
        const int radioIds[] = {2114, 2115, 2116, 2113};
        Point c{280, 66 + i * 20};
        Point r{350, 66 + i * 20};
        // The well shades the background first and the mark goes over it; the other way round, the
        // well would tint the mark.
        skin->DrawImage(canvas, *skin->FindBitmap(SkinBitmapId::CheckWell), c, c);
        SkinBitmap(checkIds[i], {}, 0).DrawTransparent(canvas, c);
        skin->DrawImage(canvas, *skin->FindBitmap(SkinBitmapId::RadioWell), r, r);
        SkinBitmap(radioIds[i], {}, 0).DrawTransparent(canvas, r);
    }
    skin->DrawTrack(canvas, {270, 166, 410, 182});
    skin->DrawImage(canvas, *skin->FindBitmap(SkinBitmapId::SmallPictureFrame), {144, 150}, {144, 150});
    skin->DrawImage(canvas, *skin->FindBitmap(SkinBitmapId::LargePictureFrame), {270, 190}, {270, 190});
    // Tool buttons: face state s with an icon blended over it, the disabled icon on the disabled face.
    SkinBitmap faces(2070, {}, 0);
    SkinBitmap faceMask(2129, {}, 0);
    SkinBitmap icons(2128, {}, 0);
    SkinBitmap iconMask(2130, {}, 0);
    const int iconOf[4] = {29, 25, 16, 41};
    for (int s = 0; s < 4; ++s) {
        SkinBitmap cell(39, 36);
        Point at{24 + s * 44, 240};
        Canvas cellCanvas(cell);
        // The cell is composed off-screen at its later position, so its background joins the
        // sample's without a visible edge once copied.
        skin->FillBackground(cellCanvas, cell.GetBounds(), at);
        faces.BlendMasked(cell, {0, 0}, {s * 39, 0, s * 39 + 39, 36}, faceMask, {0, 0});
        // The icon strip holds two frames per icon, normal and then disabled. Icon 29 starts at 2
        // * 29 * 39 = 2262; icon 41, drawn for state 3, uses its second frame at 3198 + 39 = 3237.
        int x = 2 * iconOf[s] * 39 + (s == 3 ? 39 : 0);
        icons.BlendMasked(cell, {0, 0}, {x, 0, x + 39, 36}, iconMask, s == 2 ? Point{1, 1} : Point{0, 0});
        canvas.Copy(at, cell, cell.GetBounds());
    }
    // View tabs hang below a panel: normal, hover and the selected one, wider, 3 pixels further left.
    skin->DrawPanelFrame(canvas, {0, 296, 420, 300}, {0, 296}, FrameKind::TopStrip);
    // The first two tabs are 93 pixels apart, so the third would be at 198 and is drawn at 195.
    for (Tab tab : {Tab{2053, 12}, Tab{2054, 105}, Tab{2055, 195}}) {
        SkinBitmap(tab.id, {}, 0).DrawTransparent(canvas, {tab.x, 300});
    }
    // Must come before the end of the test, where the font is destroyed, or the interface would be
    // left with a dangling pointer.
    SetInterfaceFont(nullptr);
    const ScratchFolder scratch;
    EXPECT_TRUE(Platform::WriteBmpFile(scratch.File("skin_sample.bmp").c_str(), sample.GetImage()));
}

// The background repeats without a seam: across its edges it changes no more than between any two
// neighbouring rows or columns inside.
TEST_F(UISkinTest, BackgroundTilesWithoutASeam) {
    const Bitmap& tile = skin->GetBackground();
    // One size serves both directions because the tile is square, 480 x 480, as the loading test
    // checks.
    const int n = tile.Width();
    // Sums the differences of the three colour channels: from 0 for equal pixels up to 765 between
    // black and white.
    auto step = [&](int x0, int y0, int x1, int y1) {
        int d = 0;
        for (int c = 0; c < 3; ++c) {
            int shift = 8 * c;
            d += std::abs(int(tile.GetPixel(x0, y0) >> shift & 0xFF) - int(tile.GetPixel(x1, y1) >> shift & 0xFF));
        }
        return d;
    };
    double across = 0;
    double inside = 0;
    for (int i = 0; i < n; ++i) {
        // Compares the last column with the first and the last row with the first, the pairs that
        // meet when the tile repeats.
        across += step(n - 1, i, 0, i) + step(i, n - 1, i, 0);
        // The yardstick is the same number of steps between the two middle columns, 239 and 240,
        // and the two middle rows.
        inside += step(n / 2 - 1, i, n / 2, i) + step(i, n / 2 - 1, i, n / 2);
    }
    // The seam may be half as strong again as the middle. The added n, one unit for each position,
    // keeps an almost flat tile from failing on tiny differences: an inside sum of 2000 allows
    // just under 3480.
    EXPECT_LT(across, inside * 1.5 + n);
}

// The tool buttons' faces and icons come in strips of 39-pixel frames with masks of the same size.
TEST_F(UISkinTest, ToolButtonStripsHaveTheirFrames) {
    const std::pair<int, int> strips[] = {{2070, 2129}, {2128, 2130}};
    // The faces are four frames, 156 pixels, and the icons 45 pairs of normal and disabled, 3510
    // pixels.
    const int widths[] = {4 * 39, 45 * 2 * 39};
    for (int k = 0; k < 2; ++k) {
        SkinBitmap picture(strips[k].first, {}, 0);
        SkinBitmap mask(strips[k].second, {}, 0);
        EXPECT_EQ((Size{widths[k], 36}), picture.GetSize()) << strips[k].first;
        EXPECT_EQ(picture.GetSize(), mask.GetSize()) << strips[k].second;
    }
    // Every icon the tool bars use covers some of its face, normal and disabled.
    SkinBitmap mask(2130, {}, 0);
    // Icons 5 to 9 and 34 are not in the list, so a blank frame there does not fail the test.
    for (int icon : {0,  1,  2,  3,  4,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                     25, 26, 27, 28, 29, 30, 31, 32, 33, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44}) {
        for (int frame = 0; frame < 2; ++frame) {
            int covered = 0;
            for (int y = 0; y < 36; ++y) {
                for (int x = 0; x < 39; ++x) {
                    // Reads the blue channel as the coverage and counts a pixel when it is more
                    // than half covered. Frame 0 is the normal icon and frame 1 the disabled one.
                    covered += Platform::BlueOf(mask.GetPixel((2 * icon + frame) * 39 + x, y)) > 128;
                }
            }
            // More than 20 of a frame's 39 * 36 = 1404 pixels is a low bar: it catches blank or
            // shifted frames without judging the drawing.
            EXPECT_GT(covered, 20) << "icon " << icon << " frame " << frame;
        }
    }
}
