// The canvas: state stack, clipping and the pixel routines behind fills, lines, shapes, blits and text.
#include "platform/window/Canvas.h"

#include "platform/font/Font.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/Utf8.h"
#include "platform/window/StreamStore.h"
#include "platform/window/WindowLocal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Platform {

namespace {

constexpr uint32_t Opaque = 0xFF000000;

// The % operator keeps the sign of the value, so a negative remainder is lifted by m: Mod(-1, 8)
// is 7. Pattern fills need this left of and above the brush origin. m must be positive.
int Mod(int value, int m) {
    int r = value % m;
    return r < 0 ? r + m : r;
}

// Mixes each colour byte by coverage 0 to 255, with 127 added to round to the nearest: colour 200
// over 100 at coverage 128 gives (25600 + 12700 + 127) / 255 = 150. The result is opaque whatever
// dst held.
uint32_t BlendCoverage(uint32_t dst, uint32_t colour, int coverage) {
    auto mix = [&](int shift) {
        int d = int(dst >> shift) & 0xFF;
        int c = int(colour >> shift) & 0xFF;
        return uint32_t((c * coverage + d * (255 - coverage) + 127) / 255) << shift;
    };
    return Opaque | mix(16) | mix(8) | mix(0);
}

// Where to cut a word too wide for a line: after the last path separator whose part fits, else after the last
// whole code point that fits (at least one, so the cutting ends).
size_t WordCut(Font& font, std::string_view word, int width) {
    size_t fits = 0;
    size_t separator = 0;
    for (size_t at = 0; at < word.size();) {
        at = Utf8::NextBoundary(word, at);
        if (font.MeasureText(word.substr(0, at)).width > width) {
            break;
        }
        fits = at;
        // Comparing single bytes works in UTF-8, because an ASCII byte does not occur inside a
        // longer sequence.
        if (word[at - 1] == '/' || word[at - 1] == '\\') {
            separator = at;
        }
    }
    if (separator > 0) {
        return separator;
    }
    if (fits > 0) {
        return fits;
    }
    // Not even the first code point fits; it is handed out whole, so the caller's line still gets
    // shorter.
    return std::max<size_t>(1, Utf8::NextBoundary(word, 0));
}

} // namespace

Brush Brush::Solid(uint32_t colour) {
    Brush brush;
    brush.kind = Kind::Solid;
    brush.colour = colour & RgbMask;
    return brush;
}

Brush Brush::Pattern(const Bitmap& pattern) {
    Brush brush;
    // An empty bitmap gives a default brush, which keeps a zero width or height out of the Mod
    // calls in FillPhysical.
    if (pattern.IsEmpty()) {
        return brush;
    }
    brush.kind = Kind::Pattern;
    // The brush holds a Bitmap of its own made from the argument, so it does not depend on how
    // long the caller's object lives.
    brush.pattern = std::make_shared<const Bitmap>(pattern);
    return brush;
}

// Where a blit reads from: a pixel buffer, the part of it that may be read, and where logical (0, 0) of
// the source lies in it.
// What a blit does with each source pixel.
struct Canvas::BlitOp {
    enum class Kind { Copy, Transparent, Blend };
    Kind kind = Kind::Copy;
    uint32_t key = 0;         // Transparent: the colour left out
    int alpha = 255;          // Blend: the constant alpha
    bool sourceAlpha = false; // Blend: the source's own (premultiplied) alpha counts too
};

// The stride counts pixels, and bounds are in the buffer's coordinates, after offset has been
// added. Null pixels stand for a canvas without a target, on which Blit returns at once.
struct Canvas::Source {
    const uint32_t* pixels = nullptr;
    int stride = 0;
    Rect bounds;
    Point offset;
};

// The canvas keeps a pointer to the bitmap, which must outlive it. No surface owner is set on this
// path, so the destructor has no window to mark.
Canvas::Canvas(Bitmap& bitmap) : target(&bitmap), area(bitmap.GetBounds()), baseClip(bitmap.GetBounds()) {
    state.clip = baseClip;
}

Canvas::Canvas(Window& window, CanvasArea part) { InitWindow(window, part, nullptr); }

Canvas::Canvas(Window& window, const Region& clientClip) { InitWindow(window, CanvasArea::Client, &clientClip); }

Canvas::Canvas(Window& window, FrameBlocksOnly) { InitWindow(window, CanvasArea::Client, nullptr, true); }

void Canvas::InitWindow(Window& window, CanvasArea part, const Region* clientClip, bool blocksOnly) {
    SurfaceTarget found;
    if (!GetSurfaceTarget(window, part, found)) {
        return; // a canvas with nothing to draw on: every operation does nothing
    }
    // Whatever draws on the surface, or reads it as a blit's source, sees the frames that went to the
    // screen alone; frames' blocks replace them instead.
    frameBlocksOnly = blocksOnly;
    if (!frameBlocksOnly) {
        WindowInternals::TakeOwedPixels(*found.topLevel);
    }
    target = found.surface;
    surfaceOwner = found.topLevel;
    area = found.area;
    device = found.area.TopLeft();
    baseClip = found.visible;
    // The caller's region is in client coordinates while the base clip is in surface coordinates:
    // with device at (10, 30), client x 0 to 50 becomes 10 to 60. Intersecting means the region
    // can narrow the visible part but not widen it.
    if (clientClip) {
        Region clip = *clientClip;
        clip.Offset(device);
        baseClip.Intersect(clip);
    }
    state.clip = baseClip;
}

// Reports what was written just once, when the canvas goes away. The relaxed flag orders nothing
// between threads, so calls of CopyBlock on other threads must have finished before this runs.
Canvas::~Canvas() {
    if (!surfaceOwner) {
        return;
    }
    if (!drew && drewOnScreen == nullptr && blocksWrote.load(std::memory_order_relaxed)) {
        // Blocks left unmarked are drawn where they went all the same.
        MarkDrawnOnScreen(screen);
    }
    // Drawing on the surface takes precedence: the screen alone is marked as written only when
    // nothing else was drawn through this canvas.
    if (drew) {
        MarkSurfaceDirty(surfaceOwner);
    } else if (drewOnScreen != nullptr) {
        WindowInternals::MarkScreenWritten(*surfaceOwner, drewOnScreen);
    }
}

// Call this before CopyBlock, which streams to the screen only once this has set the pointer. The
// clip is handed to OweToScreen as it stands now, so it should be settled first. The returned
// pointer is the one MarkDrawnOnScreen compares; it is null for a bitmap canvas.
const void* Canvas::CopyBlocksToScreen() {
    screen = target != nullptr && surfaceOwner != nullptr
                 ? GetNativePixels(WindowInternals::Native(*surfaceOwner), target->GetSize(), screenPitch)
                 : nullptr;
    screenOnly = frameBlocksOnly && screen != nullptr &&
                 WindowInternals::OweToScreen(*surfaceOwner, state.clip, screen, screenPitch);
    return screen;
}

// Only the pointer that CopyBlocksToScreen last returned counts as drawn on the screen. Null or
// another pointer marks the surface as drawn instead, which the destructor then reports as dirty.
void Canvas::MarkDrawnOnScreen(const void* shown) {
    if (shown != nullptr && shown == screen) {
        drewOnScreen = shown;
    } else {
        drew = true;
    }
}

int Canvas::Save() {
    saved.push_back(state);
    // The result is the index of the saved state: the first Save returns 0. Restore takes no index
    // and undoes only the latest Save.
    return int(saved.size()) - 1;
}

void Canvas::Restore() {
    if (saved.empty()) {
        Logf("Canvas::Restore: nothing saved");
        return;
    }
    state = std::move(saved.back());
    saved.pop_back();
}

// The clip is kept in physical coordinates, so the rectangle is converted with the origin in force
// now; moving the origin later does not move the clip.
void Canvas::IntersectClip(const Rect& rect) { state.clip.Intersect(ToPhysical(rect)); }

void Canvas::ExcludeClip(const Rect& rect) { state.clip.Subtract(ToPhysical(rect)); }

Rect Canvas::GetClipBox() const {
    Point shift = state.origin + device;
    // Undoes the shift of ToPhysical: with origin (5, 5) and device (10, 30), a clip starting at x
    // 20 is reported from x 5. The box may also cover parts that ExcludeClip removed.
    return state.clip.GetBounds().Offset(-shift.x, -shift.y);
}

void Canvas::SetPixel(Point p, uint32_t colour) {
    Point q = ToPhysical(p);
    PlotPixel(q.x, q.y, Opaque | (colour & RgbMask));
}

// Takes physical coordinates. Being inside a clip rectangle is the only bounds check before the
// write, so the clip must stay within the target.
void Canvas::PlotPixel(int x, int y, uint32_t pixel) {
    if (!target) {
        return;
    }
    for (const Rect& r : state.clip.GetRects()) {
        if (r.Contains(Point{x, y})) {
            target->Row(y)[x] = pixel;
            drew = true;
            return;
        }
    }
}

// Fills x0 up to, not including, x1 in physical coordinates. The clip rectangles may split the
// row, so the search goes on after the first match.
void Canvas::PlotSpan(int x0, int x1, int y, uint32_t pixel) {
    if (!target || x1 <= x0) {
        return;
    }
    for (const Rect& r : state.clip.GetRects()) {
        if (y < r.top || y >= r.bottom) {
            continue;
        }
        int a = std::max(x0, r.left);
        int b = std::min(x1, r.right);
        if (a < b) {
            std::fill(target->Row(y) + a, target->Row(y) + b, pixel);
            drew = true;
        }
    }
}

void Canvas::FillPhysical(const Rect& physical, const Brush& brush) {
    if (!target || brush.GetKind() == Brush::Kind::None) {
        return;
    }
    for (const Rect& clipRect : state.clip.GetRects()) {
        Rect r = clipRect.Intersect(physical);
        if (r.IsEmpty()) {
            continue;
        }
        drew = true;
        if (brush.GetKind() == Brush::Kind::Solid) {
            uint32_t pixel = Opaque | brush.GetColour();
            for (int y = r.top; y < r.bottom; ++y) {
                std::fill(target->Row(y) + r.left, target->Row(y) + r.right, pixel);
            }
            continue;
        }
        // The pattern pixel of a device point p is pattern[(p - brush origin) mod size] on each axis.
        const Bitmap& pattern = *brush.GetPattern();
        int pw = pattern.Width();
        int ph = pattern.Height();
        for (int y = r.top; y < r.bottom; ++y) {
            // The pattern is anchored to the device and brush origins, not to the filled
            // rectangle, so separate fills next to each other join without a seam. The logical
            // origin plays no part.
            const uint32_t* src = pattern.Row(Mod(y - device.y - state.brushOrigin.y, ph));
            uint32_t* dst = target->Row(y);
            int x = r.left;
            int px = Mod(x - device.x - state.brushOrigin.x, pw);
            while (x < r.right) {
                // The row is copied in runs that end at the pattern's right edge: for a pattern 8
                // wide, px 6 and 20 pixels to fill, the runs are 2, 8, 8 and 2. Only the first run
                // can start inside the pattern.
                int run = std::min(r.right - x, pw - px);
                for (int k = 0; k < run; ++k) {
                    dst[x + k] = Opaque | src[px + k];
                }
                x += run;
                px = 0;
            }
        }
    }
}

void Canvas::FillRect(const Rect& rect, const Brush& brush) { FillPhysical(ToPhysical(rect.Normalized()), brush); }

void Canvas::FillSolid(const Rect& rect, uint32_t colour) { FillRect(rect, Brush::Solid(colour)); }

void Canvas::DrawLine(Point from, Point to, uint32_t colour) {
    uint32_t pixel = Opaque | (colour & RgbMask);
    Point a = ToPhysical(from);
    Point b = ToPhysical(to);
    if (a.y == b.y) {
        // Horizontal lines are spans: from the start up to, not including, the end.
        if (a.x < b.x) {
            PlotSpan(a.x, b.x, a.y, pixel);
        } else if (a.x > b.x) {
            // Going left, the start pixel is still painted and the end is not: from x 10 to x 5
            // this fills 6 to 10. A line of zero length paints nothing.
            PlotSpan(b.x + 1, a.x + 1, a.y, pixel);
        }
        return;
    }
    // Bresenham's stepping; the loop stops before the end point.
    int dx = std::abs(b.x - a.x);
    int dy = -std::abs(b.y - a.y);
    int sx = a.x < b.x ? 1 : -1;
    int sy = a.y < b.y ? 1 : -1;
    // dy is negative, so one error term serves both axes and a single step may move in x and y
    // together. From (0, 0) to (4, 2) the loop plots (0, 0), (1, 1), (2, 1) and (3, 2).
    int err = dx + dy;
    int x = a.x;
    int y = a.y;
    while (x != b.x || y != b.y) {
        PlotPixel(x, y, pixel);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Canvas::LineTo(Point p) {
    if (state.pen.visible) {
        DrawLine(state.penPos, p, state.pen.colour);
    }
    // The position moves even with an invisible pen, so later lines start where they would have
    // with a visible one.
    state.penPos = p;
}

// Goes through LineTo for the pen's colour and visibility, then puts the pen position back. Since
// each line leaves out its end, the last point stays unpainted unless an earlier segment crosses
// it.
void Canvas::Polyline(const std::vector<Point>& points) {
    if (points.empty()) {
        return;
    }
    Point startPos = state.penPos;
    MoveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i) {
        LineTo(points[i]);
    }
    state.penPos = startPos;
}

void Canvas::Polygon(const std::vector<Point>& points) {
    if (points.size() < 2) {
        return;
    }
    if (state.brush.GetKind() != Brush::Kind::None && points.size() >= 3) {
        // Scan lines through pixel centres; a pixel is inside when its centre lies between an odd and an
        // even crossing (even-odd rule), which keeps shared edges from being filled twice.
        int top = points[0].y;
        int bottom = points[0].y;
        for (Point p : points) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        std::vector<double> crossings;
        for (int y = top; y < bottom; ++y) {
            // Vertices lie on whole numbers, so a line at y + 0.5 never meets one. Horizontal
            // edges therefore give no crossing, the division below has no zero divisor, and a
            // closed outline yields an even number of crossings.
            double cy = y + 0.5;
            crossings.clear();
            for (size_t i = 0; i < points.size(); ++i) {
                Point a = points[i];
                Point b = points[(i + 1) % points.size()];
                if ((a.y <= cy) != (b.y <= cy)) {
                    crossings.push_back(a.x + (cy - a.y) * double(b.x - a.x) / double(b.y - a.y));
                }
            }
            std::sort(crossings.begin(), crossings.end());
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // A pixel belongs to the span when its centre is at or after the left crossing and
                // before the right one. Crossings 2.3 and 5.5 give x0 = 2 and x1 = 5, so pixels 2
                // to 4 are filled.
                int x0 = int(std::ceil(crossings[i] - 0.5));
                int x1 = int(std::ceil(crossings[i + 1] - 0.5));
                if (x0 < x1) {
                    FillRect({x0, y, x1, y + 1}, state.brush);
                }
            }
        }
    }
    // The outline comes after the fill so that it stays on top. The modulus closes the shape; with
    // just two points the line is drawn both ways, which paints both ends.
    if (state.pen.visible) {
        for (size_t i = 0; i < points.size(); ++i) {
            DrawLine(points[i], points[(i + 1) % points.size()], state.pen.colour);
        }
    }
}

void Canvas::Ellipse(const Rect& rectIn) {
    Rect rect = rectIn.Normalized();
    if (rect.IsEmpty()) {
        return;
    }
    double cx = (rect.left + rect.right) / 2.0;
    double cy = (rect.top + rect.bottom) / 2.0;
    double rx = rect.Width() / 2.0;
    double ry = rect.Height() / 2.0;
    int rows = rect.Height();
    // The span of pixel centres inside the ellipse on each row (start > end for an empty row).
    std::vector<std::pair<int, int>> spans(size_t(rows), {1, 0});
    // All spans are worked out before any drawing, because the outline test also looks at the row
    // below. In a 4 by 4 rectangle at (0, 0), row 0 has half = 1.32 and the span 1 to 2, and row 1
    // has half = 1.94 and the span 0 to 3.
    for (int i = 0; i < rows; ++i) {
        double dy = (rect.top + i + 0.5 - cy) / ry;
        if (std::abs(dy) > 1.0) {
            continue;
        }
        double half = rx * std::sqrt(1.0 - dy * dy);
        int x0 = std::max(rect.left, int(std::ceil(cx - half - 0.5)));
        int x1 = std::min(rect.right - 1, int(std::floor(cx + half - 0.5)));
        spans[size_t(i)] = {x0, x1};
    }
    for (int i = 0; i < rows; ++i) {
        auto [x0, x1] = spans[size_t(i)];
        if (x0 > x1) {
            continue;
        }
        int y = rect.top + i;
        // The spans include their last pixel while rectangles leave out their right edge, hence x1
        // + 1.
        FillRect({x0, y, x1 + 1, y + 1}, state.brush);
        if (!state.pen.visible) {
            continue;
        }
        // An outline pixel is an inside pixel with a neighbour outside: the row's ends and the parts not
        // covered by the rows above and below.
        uint32_t pixel = Opaque | state.pen.colour;
        auto inside = [&](int row, int x) {
            if (row < 0 || row >= rows) {
                return false;
            }
            auto [a, b] = spans[size_t(row)];
            return x >= a && x <= b;
        };
        for (int x = x0; x <= x1; ++x) {
            // In the 4 by 4 case, row 0 is outline throughout since no row lies above it, while
            // row 1 has outline only at x 0 and 3.
            if (x == x0 || x == x1 || !inside(i - 1, x) || !inside(i + 1, x)) {
                Point q = ToPhysical(Point{x, y});
                PlotPixel(q.x, q.y, pixel);
            }
        }
    }
}

void Canvas::Draw3dRect(const Rect& rectIn, uint32_t topLeft, uint32_t bottomRight) {
    Rect r = rectIn.Normalized();
    if (r.IsEmpty()) {
        return;
    }
    // The top and left strips stop one pixel short, so the top right and bottom left corners take
    // the bottomRight colour. In a rectangle one pixel wide or high, that colour is all that
    // shows.
    FillSolid({r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillSolid({r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillSolid({r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    FillSolid({r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

Canvas::Source Canvas::SourceOf(const Canvas& canvas) const {
    Source source;
    if (canvas.target) {
        source.pixels = canvas.target->Pixels();
        source.stride = canvas.target->Width();
        // Reading is limited by the canvas's area, not by its clip, so pixels its clip hides can
        // still be copied.
        source.bounds = canvas.area;
        source.offset = canvas.state.origin + canvas.device;
    }
    return source;
}

Canvas::Source Canvas::SourceOf(const Bitmap& bitmap) const {
    return {bitmap.Pixels(), bitmap.Width(), bitmap.GetBounds(), {0, 0}};
}

// The common path of the copies and blends. Target pixels whose source falls outside the source's
// bounds are left as they were. Empty rectangles are turned away first, which also keeps dw and dh
// from being zero in the divisions below.
void Canvas::Blit(const Rect& to, const Source& sourceIn, const Rect& from, const BlitOp& op) {
    if (!target || !sourceIn.pixels || to.IsEmpty() || from.IsEmpty()) {
        return;
    }
    Source source = sourceIn;
    // Reading from the pixels being written (scrolling within one window) needs a copy of the source.
    std::vector<uint32_t> scratch;
    // Sharing is recognised by equal buffer pointers. The whole target is copied, whatever the
    // size of the rectangles, so source coordinates stay valid unchanged; without the copy, rows
    // already written would be read again as source.
    if (source.pixels == target->Pixels()) {
        scratch.assign(source.pixels, source.pixels + size_t(target->Width()) * size_t(target->Height()));
        source.pixels = scratch.data();
    }
    Rect dst = ToPhysical(to);
    Rect src = from.Offset(source.offset);
    int dw = dst.Width();
    int dh = dst.Height();
    int sw = src.Width();
    int sh = src.Height();
    bool oneToOne = dw == sw && dh == sh;
    if (op.kind == BlitOp::Kind::Copy && oneToOne) {
        // The copy must stand on the left of ||: the other way round, a canvas already drawn on
        // would skip the copy altogether.
        drew = CopyPhysicalRows(dst, source, src, dst.top, dst.bottom) || drew;
        return;
    }
    // Target pixel k of a row samples source pixel (2k + 1) * sw / (2 * dw): the source pixel under the
    // target pixel's centre, which is the identity when the sizes agree.
    std::vector<int> columns(static_cast<size_t>(dw));
    // Stretching 2 source pixels to 4 gives columns 0, 0, 1, 1; shrinking 4 to 2 gives 1, 3. The
    // 64-bit product keeps large sizes from overflowing.
    for (int k = 0; k < dw; ++k) {
        columns[size_t(k)] = src.left + int((int64_t(2 * k + 1) * sw) / (2 * int64_t(dw)));
    }
    for (const Rect& clipRect : state.clip.GetRects()) {
        Rect r = clipRect.Intersect(dst);
        if (r.IsEmpty()) {
            continue;
        }
        for (int y = r.top; y < r.bottom; ++y) {
            int sy = src.top + int((int64_t(2 * (y - dst.top) + 1) * sh) / (2 * int64_t(dh)));
            if (sy < source.bounds.top || sy >= source.bounds.bottom) {
                continue;
            }
            const uint32_t* srow = source.pixels + ptrdiff_t(sy) * source.stride;
            uint32_t* drow = target->Row(y);
            for (int x = r.left; x < r.right; ++x) {
                // The lookup counts from the whole target's left edge, not the clipped one, so
                // clipping does not shift which source pixels are sampled.
                int sx = columns[size_t(x - dst.left)];
                if (sx < source.bounds.left || sx >= source.bounds.right) {
                    continue;
                }
                uint32_t s = srow[sx];
                drew = true;
                if (op.kind == BlitOp::Kind::Copy) {
                    drow[x] = s;
                } else if (op.kind == BlitOp::Kind::Transparent) {
                    // The source's top byte is left out of the comparison, so op.key must have a
                    // zero top byte, as TransparentCopy ensures.
                    if ((s & RgbMask) != op.key) {
                        drow[x] = s;
                    }
                } else {
                    uint32_t d = drow[x];
                    // With the source's own alpha the source colours are premultiplied: d = s * ca + d * (1 - sa).
                    int alpha = op.alpha;
                    // With constant alpha 255, a source byte 100 at source alpha 128 over 200
                    // gives (25500 + 25400 + 127) / 255 = 200. Without the source's alpha, sa
                    // equals the constant and both weights add up to 255.
                    int sa = op.sourceAlpha ? int(s >> 24) * alpha / 255 : alpha;
                    auto channel = [&](int shift) {
                        int sc = int(s >> shift) & 0xFF;
                        int dc = int(d >> shift) & 0xFF;
                        int v = (sc * alpha + dc * (255 - sa) + 127) / 255;
                        // A source brighter than its own alpha allows can pass 255; without the
                        // limit it would spill into the next channel.
                        return uint32_t(std::min(v, 255)) << shift;
                    };
                    drow[x] = channel(24) | channel(16) | channel(8) | channel(0);
                }
            }
        }
    }
}

bool Canvas::CopyPhysicalRows(const Rect& dst, const Source& source, const Rect& src, int rowFrom, int rowTo,
                              RowWrites writes) const {
    bool wrote = false;
    // The row range is in physical rows and is cut to the target rectangle, so a caller may copy
    // just a band of it.
    const Rect rows{dst.left, std::max(dst.top, rowFrom), dst.right, std::min(dst.bottom, rowTo)};
    if (rows.IsEmpty()) {
        return false;
    }
    for (const Rect& clipRect : state.clip.GetRects()) {
        const Rect r = clipRect.Intersect(rows);
        if (r.IsEmpty()) {
            continue;
        }
        // Target pixel (x, y) shows source pixel (x - dst.left + src.left, y - dst.top + src.top).
        const int sx0 = std::max(r.left - dst.left + src.left, source.bounds.left);
        const int sx1 = std::min(r.right - dst.left + src.left, source.bounds.right);
        if (sx0 >= sx1) {
            continue;
        }
        // If the source's bounds cut off the left part, the target start moves along: with
        // dst.left 10, src.left -3 and bounds from 0, sx0 is 0 and writing starts at x 13.
        const int dx0 = dst.left + (sx0 - src.left);
        for (int y = r.top; y < r.bottom; ++y) {
            const int sy = y - dst.top + src.top;
            if (sy < source.bounds.top || sy >= source.bounds.bottom) {
                continue;
            }
            uint32_t* to = target->Row(y) + dx0;
            const uint32_t* from = source.pixels + ptrdiff_t(sy) * source.stride + sx0;
            if (writes == RowWrites::Streamed) {
                // When the surface has been left to catch up later, the row goes to the screen
                // alone.
                if (!screenOnly) {
                    StreamPixels(to, from, size_t(sx1 - sx0));
                }
                // A block of a frame goes to the screen's pixels too, while it is in the cache.
                if (screen != nullptr) {
                    // The screen's pixels use the same coordinates as the surface, but their own
                    // pitch, counted in pixels.
                    StreamPixels(screen + ptrdiff_t(y) * screenPitch + dx0, from, size_t(sx1 - sx0));
                }
            } else {
                // memcpy needs ranges that do not overlap; Blit ensures this by copying a source
                // that shares the target's buffer.
                std::memcpy(to, from, size_t(sx1 - sx0) * sizeof(uint32_t));
            }
            wrote = true;
        }
    }
    if (writes == RowWrites::Streamed) {
        EndStreaming();
    }
    return wrote;
}

// Being const, this leaves drew alone and raises only the atomic flag. The caller may report the
// blocks through MarkDrawnOnScreen; otherwise the destructor does so. A pitch shorter than the
// block's width is refused.
bool Canvas::CopyBlock(Point to, const uint32_t* pixels, int pitch, Size size) const {
    if (!target || pixels == nullptr || size.width <= 0 || size.height <= 0 || pitch < size.width) {
        return false;
    }
    const Rect from{0, 0, size.width, size.height};
    const Source source{pixels, pitch, from, {0, 0}};
    const Rect dst = ToPhysical(Rect::FromSize(to, size));
    const bool wrote = CopyPhysicalRows(dst, source, from, dst.top, dst.bottom, RowWrites::Streamed);
    if (wrote) {
        blocksWrote.store(true, std::memory_order_relaxed);
    }
    return wrote;
}

void Canvas::Copy(Point to, const Canvas& source, const Rect& from) {
    Blit(Rect::FromSize(to, from.GetSize()), SourceOf(source), from, {});
}

void Canvas::Copy(Point to, const Bitmap& source, const Rect& from) {
    Blit(Rect::FromSize(to, from.GetSize()), SourceOf(source), from, {});
}

void Canvas::StretchCopy(const Rect& to, const Bitmap& source, const Rect& from) {
    Blit(to, SourceOf(source), from, {});
}

void Canvas::TransparentCopy(const Rect& to, const Bitmap& source, const Rect& from, uint32_t key) {
    Blit(to, SourceOf(source), from, {BlitOp::Kind::Transparent, key & RgbMask});
}

void Canvas::AlphaBlend(const Rect& to, const Bitmap& source, const Rect& from, int constantAlpha, bool sourceAlpha) {
    // The clamp keeps 255 - sa from going negative in the blend.
    Blit(to, SourceOf(source), from, {BlitOp::Kind::Blend, 0, std::clamp(constantAlpha, 0, 255), sourceAlpha});
}

TextMetrics Canvas::GetTextMetrics() const { return state.font ? state.font->GetMetrics() : TextMetrics{}; }

Size Canvas::GetTextExtent(std::string_view text) const { return state.font ? state.font->MeasureText(text) : Size{}; }

void Canvas::DrawGlyphs(Point p, std::string_view text) {
    Font* font = state.font;
    if (!font || !target) {
        return;
    }
    // The background is painted first, over the measured extent, as the glyphs are blended with
    // whatever lies beneath them.
    if (state.backMode == BackMode::Opaque) {
        Size extent = font->MeasureText(text);
        FillSolid(Rect::FromSize(p, extent), state.backColour);
    }
    Point pen = ToPhysical(p);
    // The given point is the top left of the text, so the baseline lies one ascent below it.
    int baseline = pen.y + font->GetMetrics().ascent;
    Rect bounds = state.clip.GetBounds();
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = Utf8::NextCodePoint(text, i);
        if (cp < 0x20) {
            continue; // control characters take no room
        }
        const Glyph& glyph = font->GetGlyph(cp);
        Rect box = Rect::FromSize({pen.x + glyph.left, baseline - glyph.top}, {glyph.width, glyph.height});
        // The pen advances before the visibility test, so glyphs outside the clip still push the
        // following ones along.
        pen.x += glyph.advance;
        if (!box.Intersects(bounds)) {
            continue;
        }
        for (const Rect& clipRect : state.clip.GetRects()) {
            Rect r = clipRect.Intersect(box);
            for (int y = r.top; y < r.bottom; ++y) {
                // Shifted by box.left so that cov can be indexed with the target's x: for box.left
                // 100, width 8 and the third row, cov[103] is coverage byte 16 + 3.
                const uint8_t* cov = glyph.coverage.data() + size_t(y - box.top) * size_t(glyph.width) - box.left;
                uint32_t* row = target->Row(y);
                for (int x = r.left; x < r.right; ++x) {
                    if (cov[x]) {
                        row[x] = BlendCoverage(row[x], state.textColour, cov[x]);
                        drew = true;
                    }
                }
            }
        }
    }
}

void Canvas::TextOut(Point p, std::string_view text) { DrawGlyphs(p, text); }

// Works in three steps: break into lines, shorten them if asked, then measure or draw. The result
// is the height of all lines together, even where the rectangle clips them; without a font it is
// 0.
int Canvas::DrawText(std::string_view text, Rect& rect, uint32_t format) {
    Font* font = state.font;
    if (!font) {
        return 0;
    }
    int width = rect.Width();
    // Break the text into lines: at line breaks unless single-line, and at spaces with word wrap.
    std::vector<std::string> lines;
    auto addParagraph = [&](std::string_view paragraph) {
        if (!(format & TextFormat::WordBreak) || font->MeasureText(paragraph).width <= width) {
            lines.emplace_back(paragraph);
            return;
        }
        std::string line;
        size_t i = 0;
        // The bound includes size() so that text ending in a space still yields its empty last
        // word; after the last word, i is size() + 1. If "aa bb" fits but "aa bb cc" does not, the
        // lines are "aa bb" and "cc", without the space between.
        while (i <= paragraph.size()) {
            size_t space = paragraph.find(' ', i);
            size_t end = space == std::string_view::npos ? paragraph.size() : space;
            std::string_view word = paragraph.substr(i, end - i);
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            if (!line.empty() && font->MeasureText(candidate).width > width) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = candidate;
            }
            // A word wider than the whole rectangle (a long path) is cut into lines of its own.
            while (font->MeasureText(line).width > width) {
                const size_t cut = WordCut(*font, line, width);
                // A single code point wider than the rectangle cannot be cut further and stays as
                // it is; without this exit the loop would not end.
                if (cut == 0 || cut >= line.size()) {
                    break;
                }
                lines.push_back(line.substr(0, cut));
                line.erase(0, cut);
            }
            i = end + 1;
        }
        lines.push_back(line);
    };
    // Line breaks are removed, not replaced by spaces: "a\nb" becomes "ab". Word wrap has no
    // effect here.
    if (format & TextFormat::SingleLine) {
        std::string flat;
        for (char c : text) {
            if (c != '\r' && c != '\n') {
                flat += c;
            }
        }
        lines.push_back(flat);
    } else {
        size_t start = 0;
        // Text ending in a line break gets an empty last line, and empty text gives one empty
        // line, so both count towards the height.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            std::string_view paragraph = text.substr(start, end - start);
            if (!paragraph.empty() && paragraph.back() == '\r') {
                paragraph.remove_suffix(1);
            }
            addParagraph(paragraph);
            start = end + 1;
        }
    }
    if (format & TextFormat::EndEllipsis) {
        for (std::string& line : lines) {
            if (font->MeasureText(line).width <= width) {
                continue;
            }
            // Drop whole code points from the end until the rest and the dots fit.
            while (!line.empty() && font->MeasureText(line + "...").width > width) {
                line.erase(Utf8::PreviousBoundary(line, line.size()));
            }
            line += "...";
        }
    }
    int lineHeight = font->GetMetrics().height;
    int total = lineHeight * int(lines.size());
    int widest = 0;
    for (const std::string& line : lines) {
        widest = std::max(widest, font->MeasureText(line).width);
    }
    // Only measures: the top left corner stays, the right and bottom edges are moved to fit, and
    // nothing is drawn. Wrapping has already used the width passed in.
    if (format & TextFormat::CalcRect) {
        rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }
    int y = rect.top;
    if (format & TextFormat::VCenter) {
        // Text taller than the rectangle starts above it: height 20 and total 30 give y = top - 5.
        y = rect.top + (rect.Height() - total) / 2;
    } else if (format & TextFormat::Bottom) {
        y = rect.bottom - total;
    }
    bool clip = !(format & TextFormat::NoClip);
    if (clip) {
        // The clip is narrowed only for these lines; the matching Restore below must run on the
        // same condition, or the state stack goes out of step.
        Save();
        IntersectClip(rect);
    }
    for (const std::string& line : lines) {
        int lineWidth = font->MeasureText(line).width;
        int x = rect.left;
        if (format & TextFormat::Center) {
            x = rect.left + (width - lineWidth) / 2;
        } else if (format & TextFormat::Right) {
            x = rect.right - lineWidth;
        }
        DrawGlyphs({x, y}, line);
        y += lineHeight;
    }
    if (clip) {
        Restore();
    }
    return total;
}

} // namespace Platform
