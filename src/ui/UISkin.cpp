// The skin: loading its pieces, the aligned background and the off-screen composition of frames,
// wells, the slider track and button bars.
#include "ui/UISkin.h"

#include "platform/ResourceIds.h"
#include "platform/window/Window.h"
#include "ui/InterfaceText.h"

#include <algorithm>

using Platform::Bitmap;
using Platform::Canvas;
using Platform::Point;
using Platform::Rect;

namespace {

// Loads the skin's pictures in the constructor and paints from them. DrawImage, DrawNineSlice and
// DrawCaptionBar fill a buffer with background, lay masks or bitmaps over it and copy it to the
// canvas once, so no half-drawn state shows. The background joins up between windows because
// AlignBrush sets the brush origin from the main window's position and the screen origin the
// caller passes; a wrong origin shows as a seam. DrawTrack starts from the canvas's own pixels
// instead. The five button painters are DrawCaptionBar with fixed arguments.
UISkin* s_skin = nullptr;

constexpr uint32_t FrameDark = Platform::MakeRgb(73, 52, 36);
constexpr uint32_t FrameLight = Platform::MakeRgb(255, 228, 187);

// The ids must come in FramePiece order, because Piece later uses the enum value as the index.
void LoadFrameSet(FrameSet& set, const std::array<int, 8>& ids) {
    for (size_t i = 0; i < set.size(); ++i) {
        set[i] = std::make_unique<SkinImage>(ids[i]);
    }
}

const SkinImage& Piece(const FrameSet& set, FramePiece piece) { return *set[size_t(piece)]; }

} // namespace

UISkin::UISkin() {
    background = std::make_unique<SkinBitmap>(SkinBitmapId::Background, std::string(), 0);
    // The brush is made from the loaded bitmap, so the background has to be loaded first.
    backgroundBrush = Platform::Brush::Pattern(*background);
    LoadFrameSet(panelFrames, PanelFrameIds);
    LoadFrameSet(smallFrames, SmallFrameIds);
    for (size_t bar = 0; bar < buttonBars.size(); ++bar) {
        for (size_t piece = 0; piece < 3; ++piece) {
            buttonBars[bar][piece] = std::make_unique<SkinBitmap>(ButtonBarIds[bar][piece], std::string(), 0);
        }
    }
    for (size_t piece = 0; piece < track.size(); ++piece) {
        track[piece] = std::make_unique<SkinImage>(TrackIds[piece]);
    }
    for (int id : ImageListIds) {
        imageList.push_back(std::make_unique<SkinImage>(id));
    }
    // A later skin does not replace the first one; it can still be used through its own reference.
    if (!s_skin) {
        s_skin = this;
    }
}

UISkin::~UISkin() {
    // Destroying a skin that was never registered leaves the registered one in place.
    if (s_skin == this) {
        s_skin = nullptr;
    }
}

UISkin* UISkin::Get() { return s_skin; }

Point UISkin::GetPatternOrigin() const {
    // Until the main window exists the origin is (0, 0), so what is painted before then is
    // anchored to the screen.
    if (mainWindow && mainWindow->IsCreated()) {
        return mainWindow->ClientToScreen(Point{});
    }
    return {};
}

// Repeats the image at steps of one pixel, whatever its width: x 16 and count 68 tint at columns
// 16 to 83. An image wider than one pixel would shade the same pixels repeatedly. A zero or
// negative count draws nothing.
void UISkin::TileX(Bitmap& pixels, const SkinImage& image, int x, int y, int count) {
    for (int i = 0; i < count; ++i) {
        TintBitmap(pixels, image, x + i, y);
    }
}

void UISkin::TileY(Bitmap& pixels, const SkinImage& image, int x, int y, int count) {
    for (int i = 0; i < count; ++i) {
        TintBitmap(pixels, image, x, y + i);
    }
}

// With the main window's client origin at (100, 50) and the canvas at (130, 70), the brush origin
// is (-30, -20), so the canvas's corner shows pattern point (30, 20).
void UISkin::AlignBrush(Canvas& canvas, Point screenOrigin) const {
    // The pattern's (0, 0) sits on the main window's client origin: a device point p, at screen
    // position screenOrigin + p, shows the pattern at (screenOrigin + p - main origin).
    canvas.SetBrushOrigin(GetPatternOrigin() - screenOrigin);
}

void UISkin::FillBackground(Canvas& canvas, const Rect& rect, Point screenOrigin) const {
    AlignBrush(canvas, screenOrigin);
    canvas.FillRect(rect, backgroundBrush);
}

const Platform::Brush* UISkin::OnCtlColor(Canvas& canvas, const Platform::Window* window,
                                          Platform::ControlKind kind) const {
    using Platform::ControlKind;
    if (kind != ControlKind::MessageBox && kind != ControlKind::Dialog && kind != ControlKind::Static) {
        // Static, so the returned pointer stays valid after the call and is shared by all
        // requests.
        static const Platform::Brush s_white = Platform::Brush::Solid(Platform::MakeRgb(255, 255, 255));
        return &s_white;
    }
    // Without a created window the brush origin stays as the canvas had it.
    if (window && window->IsCreated()) {
        AlignBrush(canvas, window->ClientToScreen(Point{}));
    }
    canvas.SetTextColour(NormalTextColour);
    canvas.SetBackMode(Platform::BackMode::Transparent);
    return &backgroundBrush;
}

void UISkin::DrawFrame(Canvas& canvas, const Rect& rect) { canvas.Draw3dRect(rect, FrameDark, FrameLight); }

Bitmap UISkin::ComposeBackground(Platform::Size size, Point screenOrigin) const {
    // Negative sizes become 0, so the buffer is never asked for with a negative dimension.
    Bitmap section(std::max(size.width, 0), std::max(size.height, 0), 0xFF000000);
    Canvas canvas(section);
    FillBackground(canvas, section.GetBounds(), screenOrigin);
    return section;
}

void UISkin::DrawImage(Canvas& canvas, const SkinImage& image, Point position, Point screenOrigin) const {
    if (image.IsEmpty()) {
        return;
    }
    // The buffer's (0, 0) is the image's corner, so screenOrigin must be the screen position of
    // the image and not of the canvas.
    Bitmap section = ComposeBackground({image.Width(), image.Height()}, screenOrigin);
    TintBitmap(section, image, 0, 0);
    canvas.Copy(position, section, section.GetBounds());
}

void UISkin::DrawNineSlice(Canvas& canvas, const Rect& rect, Point screenOrigin, const FrameSet& set, FrameKind kind,
                           int cornerSize, int edgeSize) const {
    int w = rect.Width();
    int h = rect.Height();
    if (w <= 0 || h <= 0) {
        return;
    }
    const int a = cornerSize;
    const int b = edgeSize;
    Bitmap section = ComposeBackground({w, h}, screenOrigin);
    switch (kind) {
    case FrameKind::TopStrip:
        // The strip is composed at y = 0 of the buffer, which is the top of the rectangle; the
        // bottom strip below does the same with its own piece.
        TileX(section, Piece(set, FramePiece::TopEdge), 0, 0, w);
        break;
    case FrameKind::BottomStrip:
        TileX(section, Piece(set, FramePiece::BottomEdge), 0, 0, w);
        break;
    case FrameKind::Whole:
        // A rectangle smaller than two corners gets overlapping pieces; the tint stays on the buffer.
        TintBitmap(section, Piece(set, FramePiece::TopLeft), 0, 0);
        // For a 100 by 60 panel frame with corner 16, the right corners start at x = 84 and the
        // bottom ones at y = 44.
        TintBitmap(section, Piece(set, FramePiece::TopRight), w - a, 0);
        TintBitmap(section, Piece(set, FramePiece::BottomLeft), 0, h - a);
        TintBitmap(section, Piece(set, FramePiece::BottomRight), w - a, h - a);
        // Edges fill the gap between corners: in the same 100 by 60 frame the top edge covers 68
        // columns from x = 16 and the sides 28 rows from y = 16. With edge size 8 the bottom edge
        // starts at y = 52 and the right edge at x = 92. Below two corners in size the count is
        // negative and the edge is left out.
        TileX(section, Piece(set, FramePiece::TopEdge), a, 0, w - 2 * a);
        TileX(section, Piece(set, FramePiece::BottomEdge), a, h - b, w - 2 * a);
        TileY(section, Piece(set, FramePiece::LeftEdge), 0, a, h - 2 * a);
        TileY(section, Piece(set, FramePiece::RightEdge), w - b, a, h - 2 * a);
        break;
    // Nothing is laid on, but the composed background is still copied and covers what was in the
    // rectangle.
    case FrameKind::BackgroundOnly:
        break;
    }
    canvas.Copy(rect.TopLeft(), section, section.GetBounds());
}

void UISkin::DrawPanelFrame(Canvas& canvas, const Rect& rect, Point screenOrigin, FrameKind kind) const {
    DrawNineSlice(canvas, rect, screenOrigin, panelFrames, kind, PanelCorner, PanelEdge);
}

void UISkin::DrawSmallFrame(Canvas& canvas, const Rect& rect, Point screenOrigin, FrameKind kind) const {
    DrawNineSlice(canvas, rect, screenOrigin, smallFrames, kind, SmallCorner, SmallEdge);
}

// The result belongs to the skin and must not outlive it. Only images of ImageListIds are
// searched, not frame or track pieces.
const SkinImage* UISkin::FindBitmap(int resourceId) const {
    for (const auto& image : imageList) {
        if (image->GetResourceId() == resourceId) {
            return image.get();
        }
    }
    return nullptr;
}

void UISkin::DrawTrack(Canvas& canvas, const Rect& rect) const {
    if (rect.IsEmpty()) {
        return;
    }
    Bitmap section(rect.Width(), rect.Height(), 0xFF000000);
    {
        Canvas sectionCanvas(section);
        // Takes the pixels already on the canvas, so the masks shade whatever was painted there;
        // the caller must paint the background first.
        sectionCanvas.Copy(Point{}, canvas, rect);
    }
    const SkinImage& left = *track[0];
    const SkinImage& middle = *track[1];
    const SkinImage& right = *track[2];
    TintBitmap(section, left, 0, 0);
    // Section coordinates: the rectangle's left edge is x = 0.
    int x = left.Width();
    int end = rect.Width() - right.Width();
    // A middle of width 0 would never advance x, so the step is at least 1.
    int step = std::max(middle.Width(), 1);
    for (; x < end; x += step) {
        TintBitmap(section, middle, x, 0);
    }
    // The right cap starts where the last middle ended. With width 100, caps of 10 and a middle of
    // 8, the middles start at 10, 18 and so on to 82, and the cap at 90. When the caps leave no
    // room, it follows the left cap directly.
    TintBitmap(section, right, x, 0);
    canvas.Copy(rect.TopLeft(), section, section.GetBounds());
}

void UISkin::DrawCaptionBar(Canvas& canvas, const Rect& rect, std::string_view text, ButtonBar bar, uint32_t textColour,
                            Point textOffset, uint32_t backgroundColour, Point screenOrigin) const {
    if (rect.IsEmpty()) {
        return;
    }
    Bitmap section(rect.Width(), rect.Height(), 0xFF000000);
    Canvas off(section);
    // 0 selects the skin background, so black with the value 0 cannot be had as a solid colour.
    if (backgroundColour != 0) {
        off.FillSolid(section.GetBounds(), backgroundColour);
    } else {
        // Here screenOrigin belongs to the canvas, so the rectangle's corner is added to get the
        // buffer's own screen position.
        FillBackground(off, section.GetBounds(), screenOrigin + rect.TopLeft());
    }
    const BarPieces& pieces = buttonBars[size_t(bar)];
    const SkinBitmap& left = *pieces[0];
    const SkinBitmap& middle = *pieces[1];
    const SkinBitmap& right = *pieces[2];
    left.DrawTransparent(off, Point{});
    int x = left.Width();
    int end = rect.Width() - right.Width();
    int step = std::max(middle.Width(), 1);
    for (; x < end; x += step) {
        middle.DrawTransparent(off, Point{x, 0});
    }
    right.DrawTransparent(off, Point{x, 0});
    if (!text.empty()) {
        off.SetBackMode(Platform::BackMode::Transparent);
        off.SetTextColour(textColour);
        off.SetFont(GetInterfaceFont());
        // Only the top-left corner moves, so centred text shifts by half the offset: (2, 2) moves
        // it about one pixel right and down.
        Rect box{textOffset.x, textOffset.y, rect.Width(), rect.Height()};
        using namespace Platform::TextFormat;
        off.DrawText(text, box, Center | VCenter | SingleLine);
    }
    canvas.Copy(rect.TopLeft(), section, section.GetBounds());
}

void UISkin::DrawButtonPressed(Canvas& canvas, const Rect& rect, std::string_view text, uint32_t backgroundColour,
                               Point screenOrigin) const {
    DrawCaptionBar(canvas, rect, text, ButtonBar::Pressed, NormalTextColour, {2, 2}, backgroundColour, screenOrigin);
}

void UISkin::DrawButtonNormal(Canvas& canvas, const Rect& rect, std::string_view text, uint32_t backgroundColour,
                              Point screenOrigin) const {
    DrawCaptionBar(canvas, rect, text, ButtonBar::Normal, NormalTextColour, {0, 0}, backgroundColour, screenOrigin);
}

void UISkin::DrawButtonHover(Canvas& canvas, const Rect& rect, std::string_view text, uint32_t backgroundColour,
                             Point screenOrigin) const {
    DrawCaptionBar(canvas, rect, text, ButtonBar::Hover, NormalTextColour, {0, 0}, backgroundColour, screenOrigin);
}

void UISkin::DrawButtonDisabled(Canvas& canvas, const Rect& rect, std::string_view text, uint32_t backgroundColour,
                                Point screenOrigin) const {
    DrawCaptionBar(canvas, rect, text, ButtonBar::Disabled, DisabledTextColour, {0, 0}, backgroundColour, screenOrigin);
}

void UISkin::DrawButtonChecked(Canvas& canvas, const Rect& rect, std::string_view text, uint32_t backgroundColour,
                               Point screenOrigin) const {
    // Uses the same text offset as the pressed button, so the caption does not jump when a pressed
    // button becomes checked.
    DrawCaptionBar(canvas, rect, text, ButtonBar::Checked, NormalTextColour, {2, 2}, backgroundColour, screenOrigin);
}
