// The skin: the one set of pictures every window of the program except the 3D view is painted from.
//
// One background texture lies under everything, aligned to the main window's client origin, so that
// panels, bars, dialogs and controls show one continuous surface wherever they sit. Frames, wells and
// the slider track are shading masks (SkinImage) laid over the background in an off-screen buffer;
// coloured pieces (button faces) are bitmaps drawn with magenta as the transparent key. Everything is
// composed off screen and reaches the target in one copy.
//
// Screen origins: FillBackground, AlignBrush, the caption bar and its painters take the screen position
// of the canvas's point (0, 0); DrawImage and the frames take the screen position of the piece they
// compose (its top-left corner), as the background there must continue the one around it.
#pragma once

#include "platform/Forward.h"
#include "platform/Rect.h"
#include "platform/ResourceIds.h"
#include "platform/window/Canvas.h"
#include "platform/window/Message.h"
#include "ui/SkinBitmap.h"
#include "ui/SkinImage.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

// The pieces of a frame set, in the order the set holds them.
enum class FramePiece { TopEdge, TopLeft, LeftEdge, BottomLeft, BottomEdge, BottomRight, RightEdge, TopRight };
using FrameSet = std::array<std::unique_ptr<SkinImage>, 8>;

// What a frame draws: its top edge as a strip along the top, its bottom edge piece as a strip along the
// top, the whole frame, or only the background.
enum class FrameKind { TopStrip = 0, BottomStrip = 1, Whole = 2, BackgroundOnly = 3 };

// The five button bars of the caption painters.
enum class ButtonBar { Pressed, Normal, Hover, Disabled, Checked };

class UISkin {
public:
    // Loads every piece of the skin: the background and its brush, the two frame sets, the button bars,
    // the slider track and the image list. The first skin made becomes the program's skin (Get).
    UISkin();
    ~UISkin();
    UISkin(const UISkin&) = delete;
    UISkin& operator=(const UISkin&) = delete;

    // The program's skin while it exists, else null.
    static UISkin* Get();

    // The window whose client origin anchors the background pattern (the main window); with none the
    // pattern is anchored at the screen's origin. Borrowed.
    void SetMainWindow(Platform::Window* window) { mainWindow = window; }
    Platform::Point GetPatternOrigin() const;

    // Shading masks on 32-bit buffers, clipped to the buffer.
    static void TileX(Platform::Bitmap& pixels, const SkinImage& image, int x, int y, int count);
    static void TileY(Platform::Bitmap& pixels, const SkinImage& image, int x, int y, int count);

    // Sets the canvas's brush origin so that the background pattern lines up with the main window.
    void AlignBrush(Platform::Canvas& canvas, Platform::Point screenOrigin) const;
    void FillBackground(Platform::Canvas& canvas, const Platform::Rect& rect, Platform::Point screenOrigin) const;
    // The answer to a control-colour request: for message boxes, dialogs and static texts the aligned
    // background (at the window's client origin when a window is given) with black text on a
    // transparent background; for every other kind a white brush, changing nothing.
    const Platform::Brush* OnCtlColor(Platform::Canvas& canvas, const Platform::Window* window,
                                      Platform::ControlKind kind) const;
    // A one-pixel frame, dark at the top and left, light at the bottom and right.
    static void DrawFrame(Platform::Canvas& canvas, const Platform::Rect& rect);
    // The background of the image's size with the image applied, at the position.
    void DrawImage(Platform::Canvas& canvas, const SkinImage& image, Platform::Point position,
                   Platform::Point screenOrigin) const;
    void DrawNineSlice(Platform::Canvas& canvas, const Platform::Rect& rect, Platform::Point screenOrigin,
                       const FrameSet& set, FrameKind kind, int cornerSize, int edgeSize) const;
    void DrawPanelFrame(Platform::Canvas& canvas, const Platform::Rect& rect, Platform::Point screenOrigin,
                        FrameKind kind) const;
    void DrawSmallFrame(Platform::Canvas& canvas, const Platform::Rect& rect, Platform::Point screenOrigin,
                        FrameKind kind) const;
    // A mask of the image list by resource id, or null.
    const SkinImage* FindBitmap(int resourceId) const;
    // The slider track over what the canvas already shows in the rectangle.
    void DrawTrack(Platform::Canvas& canvas, const Platform::Rect& rect) const;
    // A button bar (caps and a repeated middle, magenta transparent) over a solid background colour,
    // or over the skin background when the colour is 0, with the text centred in the rectangle whose
    // top-left corner is moved by the text offset.
    void DrawCaptionBar(Platform::Canvas& canvas, const Platform::Rect& rect, std::string_view text, ButtonBar bar,
                        uint32_t textColour, Platform::Point textOffset, uint32_t backgroundColour,
                        Platform::Point screenOrigin) const;

    // The button painters: DrawCaptionBar with their bar, text colour and offset.
    void DrawButtonPressed(Platform::Canvas& canvas, const Platform::Rect& rect, std::string_view text,
                           uint32_t backgroundColour, Platform::Point screenOrigin) const;
    void DrawButtonNormal(Platform::Canvas& canvas, const Platform::Rect& rect, std::string_view text,
                          uint32_t backgroundColour, Platform::Point screenOrigin) const;
    void DrawButtonHover(Platform::Canvas& canvas, const Platform::Rect& rect, std::string_view text,
                         uint32_t backgroundColour, Platform::Point screenOrigin) const;
    void DrawButtonDisabled(Platform::Canvas& canvas, const Platform::Rect& rect, std::string_view text,
                            uint32_t backgroundColour, Platform::Point screenOrigin) const;
    void DrawButtonChecked(Platform::Canvas& canvas, const Platform::Rect& rect, std::string_view text,
                           uint32_t backgroundColour, Platform::Point screenOrigin) const;

    const SkinBitmap& GetBackground() const { return *background; }
    const Platform::Brush& GetBackgroundBrush() const { return backgroundBrush; }
    const FrameSet& GetPanelFrames() const { return panelFrames; }
    const FrameSet& GetSmallFrames() const { return smallFrames; }

    // The skin's pieces; a frame set's in FramePiece order.
    static constexpr std::array<int, 8> PanelFrameIds{SkinBitmapId::PanelTopEdge,    SkinBitmapId::PanelTopLeft,
                                                      SkinBitmapId::PanelLeftEdge,   SkinBitmapId::PanelBottomLeft,
                                                      SkinBitmapId::PanelBottomEdge, SkinBitmapId::PanelBottomRight,
                                                      SkinBitmapId::PanelRightEdge,  SkinBitmapId::PanelTopRight};
    static constexpr std::array<int, 8> SmallFrameIds{SkinBitmapId::SmallTopEdge,    SkinBitmapId::SmallTopLeft,
                                                      SkinBitmapId::SmallLeftEdge,   SkinBitmapId::SmallBottomLeft,
                                                      SkinBitmapId::SmallBottomEdge, SkinBitmapId::SmallBottomRight,
                                                      SkinBitmapId::SmallRightEdge,  SkinBitmapId::SmallTopRight};
    static constexpr std::array<int, 6> ImageListIds{SkinBitmapId::ColourWell,        SkinBitmapId::ThumbnailCell,
                                                     SkinBitmapId::SmallPictureFrame, SkinBitmapId::LargePictureFrame,
                                                     SkinBitmapId::CheckWell,         SkinBitmapId::RadioWell};
    // Left cap, middle, right cap of each bar, in ButtonBar order.
    static constexpr std::array<std::array<int, 3>, 5> ButtonBarIds{{
        {SkinBitmapId::PressedLeft, SkinBitmapId::PressedMiddle, SkinBitmapId::PressedRight},
        {SkinBitmapId::NormalLeft, SkinBitmapId::NormalMiddle, SkinBitmapId::NormalRight},
        {SkinBitmapId::HoverLeft, SkinBitmapId::HoverMiddle, SkinBitmapId::HoverRight},
        {SkinBitmapId::DisabledLeft, SkinBitmapId::DisabledMiddle, SkinBitmapId::DisabledRight},
        {SkinBitmapId::CheckedLeft, SkinBitmapId::CheckedMiddle, SkinBitmapId::CheckedRight},
    }};
    static constexpr std::array<int, 3> TrackIds{SkinBitmapId::TrackLeft, SkinBitmapId::TrackMiddle,
                                                 SkinBitmapId::TrackRight};
    static constexpr int PanelCorner = 16;
    static constexpr int PanelEdge = 8;
    static constexpr int SmallCorner = 5;
    static constexpr int SmallEdge = 3;

private:
    using BarPieces = std::array<std::unique_ptr<SkinBitmap>, 3>;

    // An off-screen buffer of the size filled with the background as it lies at that screen position.
    Platform::Bitmap ComposeBackground(Platform::Size size, Platform::Point screenOrigin) const;

    FrameSet panelFrames;
    FrameSet smallFrames;
    std::vector<std::unique_ptr<SkinImage>> imageList;
    std::unique_ptr<SkinBitmap> background;
    Platform::Brush backgroundBrush;
    std::array<BarPieces, 5> buttonBars;
    std::array<std::unique_ptr<SkinImage>, 3> track;
    Platform::Window* mainWindow = nullptr;
};
