// The 2D drawing layer: a canvas draws on a bitmap or on a window (into its top-level window's retained
// surface) with pens, brushes, blits and text. A canvas is a stack object. Its state (clip, origin, pen,
// brush, colours, font) has a save/restore stack; every operation clips its area once against the clip
// rectangles and then runs on physical pixels.
//
// Coordinates: drawing takes logical coordinates; device coordinates are logical ones plus the origin and
// count from the top-left corner of the bitmap or of the window's client area (its window rectangle for a
// canvas of the whole window). Brush origins are in device coordinates, so moving the origin does not
// shift a pattern.
#pragma once

#include "platform/font/Font.h"
#include "platform/Forward.h"
#include "platform/Rect.h"
#include "platform/window/Bitmap.h"
#include "platform/window/Region.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Platform {

struct Pen {
    bool visible = true;
    uint32_t colour = 0; // 0x00RRGGBB

    static Pen Solid(uint32_t colour) { return {true, colour}; }
    static Pen None() { return {false, 0}; }
};

class Brush {
public:
    enum class Kind { None, Solid, Pattern };

    Brush() = default; // no brush: fills paint nothing
    static Brush Solid(uint32_t colour);
    // A brush that repeats a bitmap; it keeps its own copy of the pixels.
    static Brush Pattern(const Bitmap& pattern);

    Kind GetKind() const { return kind; }
    uint32_t GetColour() const { return colour; }
    const Bitmap* GetPattern() const { return pattern.get(); }

private:
    Kind kind = Kind::None;
    uint32_t colour = 0;
    std::shared_ptr<const Bitmap> pattern;
};

enum class BackMode { Transparent, Opaque };
enum class CanvasArea { Client, Window };
// Makes a window canvas that only copies finished frames into the client area in blocks (CopyBlock,
// CopyBlocksToScreen, MarkDrawn, MarkDrawnOnScreen) and draws nothing else.
struct FrameBlocksOnly {};

// Flags of Canvas::DrawText.
namespace TextFormat {
constexpr uint32_t Left = 0x0000;
constexpr uint32_t Center = 0x0001;
constexpr uint32_t Right = 0x0002;
constexpr uint32_t Top = 0x0000;
constexpr uint32_t VCenter = 0x0004;
constexpr uint32_t Bottom = 0x0008;
constexpr uint32_t WordBreak = 0x0010;   // wrap lines at spaces to the rectangle's width
constexpr uint32_t SingleLine = 0x0020;  // line breaks in the text do not start new lines
constexpr uint32_t NoClip = 0x0100;      // draw beyond the rectangle
constexpr uint32_t CalcRect = 0x0400;    // only measure: the rectangle grows or shrinks to the text
constexpr uint32_t EndEllipsis = 0x8000; // lines too wide end in "..."
} // namespace TextFormat

class Canvas {
public:
    // A canvas over a bitmap; the bitmap must outlive it and keep its size.
    explicit Canvas(Bitmap& bitmap);
    // A canvas over what is visible of a window's client area (or of its whole window rectangle),
    // clipped by overlapping siblings, by visible children and by the window's region.
    explicit Canvas(Window& window, CanvasArea area = CanvasArea::Client);
    // The same, limited further to a region in client coordinates (the paint step uses the update region).
    Canvas(Window& window, const Region& clientClip);
    // A canvas over the visible client area for frames' blocks only: where the window's surface is to
    // take earlier frames' pixels from the screen (see CopyBlocksToScreen), it leaves them there, as the
    // blocks are about to replace them.
    Canvas(Window& window, FrameBlocksOnly);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // State stack: Save returns the depth before the save; Restore goes back one level.
    int Save();
    void Restore();

    void SetOrigin(Point origin) { state.origin = origin; }
    Point GetOrigin() const { return state.origin; }
    void IntersectClip(const Rect& rect);
    void ExcludeClip(const Rect& rect);
    // The bounds of the clip in logical coordinates.
    Rect GetClipBox() const;
    // The size of the bitmap, client area or window the canvas draws on.
    Size GetAreaSize() const { return area.GetSize(); }

    void SetPen(const Pen& pen) { state.pen = pen; }
    const Pen& GetPen() const { return state.pen; }
    void SetBrush(const Brush& brush) { state.brush = brush; }
    const Brush& GetBrush() const { return state.brush; }
    void SetBrushOrigin(Point deviceOrigin) { state.brushOrigin = deviceOrigin; }
    Point GetBrushOrigin() const { return state.brushOrigin; }
    void SetTextColour(uint32_t colour) { state.textColour = colour & RgbMask; }
    uint32_t GetTextColour() const { return state.textColour; }
    void SetBackColour(uint32_t colour) { state.backColour = colour & RgbMask; }
    uint32_t GetBackColour() const { return state.backColour; }
    void SetBackMode(BackMode mode) { state.backMode = mode; }
    BackMode GetBackMode() const { return state.backMode; }
    void SetFont(Font* font) { state.font = font; }
    Font* GetFont() const { return state.font; }

    void SetPixel(Point p, uint32_t colour);

    void FillRect(const Rect& rect, const Brush& brush);
    void FillSolid(const Rect& rect, uint32_t colour);
    // One-pixel lines with the pen. A line covers its start point but not its end point, so that lines
    // joined end to start draw every pixel once.
    void MoveTo(Point p) { state.penPos = p; }
    Point GetPenPosition() const { return state.penPos; }
    void LineTo(Point p);
    void Polyline(const std::vector<Point>& points);
    // Fills the inside (even-odd rule) with the brush and outlines the closed shape with the pen.
    void Polygon(const std::vector<Point>& points);
    // The ellipse inside the rectangle (right and bottom open), filled with the brush, outlined with the pen.
    void Ellipse(const Rect& rect);
    // A one-pixel frame: top and left edges in one colour, right and bottom edges in the other (the
    // top-right and bottom-left corner pixels belong to the right and bottom edges).
    void Draw3dRect(const Rect& rect, uint32_t topLeft, uint32_t bottomRight);

    // Blits. Sources are read from what the source shows (a window canvas reads its window's pixels
    // wherever they are, not only inside its clip); parts outside the source leave the target untouched.
    void Copy(Point to, const Canvas& source, const Rect& from);
    void Copy(Point to, const Bitmap& source, const Rect& from);
    // Copies a block of pixels held elsewhere: size.width x size.height pixels from `pixels` on, rows
    // `pitch` pixels apart, to the block at `to` (logical), for copying one large picture on several
    // threads at once: the call only reads the canvas's state and writes only the target's pixels of the
    // block, so threads may copy disjoint blocks of one canvas together. The pixels must not be the
    // canvas's own. Returns whether it wrote a pixel; the block does not count as drawn on the canvas
    // until MarkDrawn, called once on the canvas's own thread when every block is done. It writes the
    // target's rows past the caches (see StreamStore.h): it is for whole frames, which nothing reads
    // again soon.
    bool CopyBlock(Point to, const uint32_t* pixels, int pitch, Size size) const;
    void MarkDrawn() { drew = true; }
    // From here on CopyBlock writes its blocks into the window's pixels on the screen as well, where those
    // are 32-bit pixels of the surface's layout and size, so that the next present shows the frame without
    // copying the whole surface again. Called on the canvas's own thread before the blocks. Gives the
    // screen's pixels written to, or null when the blocks go to the surface only.
    //
    // On a FrameBlocksOnly canvas whose window shows all of its surface already (nothing drawn on it since
    // the last present), the blocks go to the screen's pixels only: the surface takes what of them lies in
    // this canvas's clip from the screen later, before anything draws on it, reads it or presents it
    // whole, and before it is resized. A frame is then written once on its way instead of twice.
    const void* CopyBlocksToScreen();
    // As MarkDrawn, for blocks that went to the screen pixels `screen` (as CopyBlocksToScreen gave them, on
    // this canvas or one before it): unless anything else is drawn, the next present only shows them.
    // Blocks that wrote pixels and were not marked count as drawn where they went when the canvas ends.
    void MarkDrawnOnScreen(const void* screen);
    // Nearest-pixel stretch of a source rectangle onto a target rectangle.
    void StretchCopy(const Rect& to, const Bitmap& source, const Rect& from);
    // Stretch copy that leaves out source pixels of the key colour (the alpha byte is ignored).
    void TransparentCopy(const Rect& to, const Bitmap& source, const Rect& from, uint32_t key);
    // Blends with a constant alpha (0 to 255) and, with sourceAlpha, the source's own alpha byte as well;
    // the source colours are then taken as already multiplied by their alpha.
    void AlphaBlend(const Rect& to, const Bitmap& source, const Rect& from, int constantAlpha, bool sourceAlpha);

    // Text with the selected font and text colour; in opaque mode the text's box is first filled with
    // the background colour. Without a font nothing is drawn and extents are empty.
    void TextOut(Point p, std::string_view text);
    Size GetTextExtent(std::string_view text) const;
    TextMetrics GetTextMetrics() const;
    // Lays out and draws a text in a rectangle (see TextFormat); returns the height of the text. With
    // CalcRect it draws nothing and sets the rectangle's right and bottom edges to the text's size.
    int DrawText(std::string_view text, Rect& rect, uint32_t format);

private:
    struct Source;
    struct BlitOp;
    struct State {
        Region clip; // physical coordinates
        Point origin;
        Pen pen;
        Brush brush;
        Point brushOrigin;
        uint32_t textColour = 0;
        uint32_t backColour = 0xFFFFFF;
        BackMode backMode = BackMode::Opaque;
        Font* font = nullptr;
        Point penPos;
    };

    void InitWindow(Window& window, CanvasArea area, const Region* clientClip, bool frameBlocksOnly = false);
    Rect ToPhysical(const Rect& logical) const { return logical.Offset(state.origin + device); }
    Point ToPhysical(Point logical) const { return logical + state.origin + device; }
    Source SourceOf(const Canvas& canvas) const;
    Source SourceOf(const Bitmap& bitmap) const;
    void Blit(const Rect& to, const Source& source, const Rect& from, const BlitOp& op);
    // The one-to-one copy of source rectangle src onto physical rectangle dst (of src's size), limited to
    // the physical rows rowFrom to rowTo; whether it wrote a pixel.
    enum class RowWrites { Cached, Streamed };
    bool CopyPhysicalRows(const Rect& dst, const Source& source, const Rect& src, int rowFrom, int rowTo,
                          RowWrites writes = RowWrites::Cached) const;
    void FillPhysical(const Rect& physical, const Brush& brush);
    void PlotPixel(int x, int y, uint32_t colour);
    void PlotSpan(int x0, int x1, int y, uint32_t colour);
    void DrawLine(Point from, Point to, uint32_t colour);
    void DrawGlyphs(Point p, std::string_view text);

    Bitmap* target = nullptr;
    Rect area;                                    // physical rectangle of the bitmap, client area or window
    Point device;                                 // physical position of device (0, 0)
    Region baseClip;                              // what the canvas may draw on at all (physical)
    Window* surfaceOwner = nullptr;               // the top-level window whose surface this draws on
    bool drew = false;                            // something was drawn: the surface's owner must present it again
    uint32_t* screen = nullptr;                   // the screen's pixels CopyBlock writes as well, or null
    int screenPitch = 0;                          // their row length in pixels
    const void* drewOnScreen = nullptr;           // blocks went to these screen pixels and the surface alike
    bool frameBlocksOnly = false;                 // made for frames' blocks only
    bool screenOnly = false;                      // CopyBlock writes the screen's pixels and not the surface
    mutable std::atomic<bool> blocksWrote{false}; // CopyBlock wrote a pixel
    State state;
    std::vector<State> saved;
};

} // namespace Platform
