// Skin bitmaps: loading, the pixel buffer and its operations, and drawing onto canvases.
#include "ui/SkinBitmap.h"

#include "platform/window/BitmapFile.h"
#include "platform/window/Canvas.h"
#include "ui/InterfaceText.h"
#include "ui/SkinResources.h"

#include <algorithm>

using Platform::Point;
using Platform::Rect;

// Loads skin pictures, combines them pixel by pixel and draws them with their captions. A bitmap
// and its buffer are two copies of the picture: GetPixels fills the buffer, BlendMasked and
// Combine change the destination's buffer, and PutPixels copies it back. The drawing methods read
// the bitmap, so a result still in the buffer does not show until PutPixels has run. BlendMasked
// writes back by itself; Multiply, AddSaturate and CopyRect leave that to the caller, so several
// can be chained.
SkinBitmap::SkinBitmap(int id, std::string text, uint32_t formatFlags)
    : caption(std::move(text)), textFormat(formatFlags | Platform::TextFormat::SingleLine), resourceId(id) {
    Platform::Bitmap loaded;
    LoadSkinResource(id, loaded);
    // The move replaces only the base part, so the caption, format and id set above stay.
    static_cast<Platform::Bitmap&>(*this) = std::move(loaded);
}

// A negative side counts as 0. The black fill is opaque, with 255 in the alpha byte.
SkinBitmap::SkinBitmap(int width, int height)
    : Platform::Bitmap(std::max(width, 0), std::max(height, 0), 0xFF000000),
      textFormat(Platform::TextFormat::SingleLine) {}

uint32_t* SkinBitmap::GetPixels() {
    if (buffer.empty() && !IsEmpty()) {
        // The pixels are read as one run of width times height values, with no padding between
        // rows. Later changes to the bitmap itself do not reach the buffer until it has been
        // released and made again.
        buffer.assign(Pixels(), Pixels() + size_t(Width()) * size_t(Height()));
    }
    return buffer.data();
}

void SkinBitmap::PutPixels(bool release) {
    if (buffer.empty()) {
        return;
    }
    // The copy writes as many values as the buffer holds, so the bitmap must still have the size
    // it had when the buffer was made. Anything drawn on the bitmap in between is overwritten.
    std::copy(buffer.begin(), buffer.end(), Pixels());
    if (release) {
        buffer.clear();
        // Clearing alone would keep the vector's capacity; this asks for the memory to be given
        // back.
        buffer.shrink_to_fit();
    }
}

namespace {

// The part of a source rectangle (in the source's pixels) that can be read from the source and written
// to the destination at the point; the point moves with the rectangle's clipped top-left corner.
Rect ClipTransfer(const Rect& source, Point& to, const Rect& sourceBounds, const Rect& destinationBounds) {
    // Along x, a source from -2 to 8 aimed at 5 loses its first two columns, so it reads from 0
    // and lands at 7. In a destination 12 wide only columns 0 to 5 of it remain.
    Rect src = source.Intersect(sourceBounds);
    if (src.IsEmpty()) {
        return {};
    }
    Point shifted = to + (src.TopLeft() - source.TopLeft());
    Rect dst = Rect::FromSize(shifted, src.GetSize()).Intersect(destinationBounds);
    if (dst.IsEmpty()) {
        return {};
    }
    // What the destination cuts off at the left or top must be skipped in the source too: aimed at
    // -3, reading starts three columns in and the point becomes 0.
    Point cut = dst.TopLeft() - shifted;
    to = dst.TopLeft();
    return Rect::FromSize(src.TopLeft() + cut, dst.GetSize());
}

int Channel(uint32_t pixel, int shift) { return int(pixel >> shift) & 0xFF; }

} // namespace

void SkinBitmap::BlendMasked(SkinBitmap& destination, Point destinationPoint, const Rect& source, SkinBitmap& mask,
                             Point offset) {
    const uint32_t* src = GetPixels();
    const uint32_t* msk = mask.GetPixels();
    uint32_t* dst = destination.GetPixels();
    if (!src || !msk || !dst) {
        // Leaving early still writes back and releases, so the destination has no buffer
        // afterwards on either path.
        destination.PutPixels(true);
        return;
    }
    int w = source.Width();
    int h = source.Height();
    for (int r = 0; r < h; ++r) {
        // The offset shortens the copy at its far end: with a height of 10 and an offset of 3,
        // rows 0 to 6 are drawn and land on rows 3 to 9.
        if (r + offset.y >= h) {
            break;
        }
        int sy = source.top + r;
        int dy = destinationPoint.y + offset.y + r;
        // The mask is read at the source position, so its height limits the rows as well. A row
        // outside is skipped rather than ending the loop, since later rows may be inside.
        if (sy < 0 || sy >= Height() || sy >= mask.Height() || dy < 0 || dy >= destination.Height()) {
            continue;
        }
        for (int k = 0; k < w; ++k) {
            if (k + offset.x >= w) {
                break;
            }
            int sx = source.left + k;
            int dx = destinationPoint.x + offset.x + k;
            if (sx < 0 || sx >= Width() || sx >= mask.Width() || dx < 0 || dx >= destination.Width()) {
                continue;
            }
            uint32_t s = src[size_t(sy) * size_t(Width()) + size_t(sx)];
            int m = Channel(msk[size_t(sy) * size_t(mask.Width()) + size_t(sx)], 0);
            uint32_t& d = dst[size_t(dy) * size_t(destination.Width()) + size_t(dx)];
            uint32_t out = d & 0xFF000000;
            for (int shift = 0; shift <= 16; shift += 8) {
                int dc = Channel(d, shift);
                int sc = Channel(s, shift);
                // With d 100 and s 200, a mask of 128 gives 150 and a mask of 0 keeps 100. A mask
                // of 255 gives 199, because the division is by 256.
                out |= uint32_t(dc + (((sc - dc) * m) >> 8)) << shift;
            }
            d = out;
        }
    }
    destination.PutPixels(true);
}

void SkinBitmap::Combine(SkinBitmap& destination, Point destinationPoint, const Rect& source, PixelOp op) {
    Point to = destinationPoint;
    // Clipping once up front keeps the row pointers below in range, so the inner loop needs no
    // checks. It also rules out empty bitmaps, whose buffers hold no pixels.
    Rect src = ClipTransfer(source, to, GetBounds(), destination.GetBounds());
    if (src.IsEmpty()) {
        return;
    }
    const uint32_t* from = GetPixels();
    uint32_t* into = destination.GetPixels();
    for (int r = 0; r < src.Height(); ++r) {
        const uint32_t* srow = from + size_t(src.top + r) * size_t(Width()) + size_t(src.left);
        uint32_t* drow = into + size_t(to.y + r) * size_t(destination.Width()) + size_t(to.x);
        for (int k = 0; k < src.Width(); ++k) {
            uint32_t s = srow[k];
            uint32_t d = drow[k];
            // A copy takes the source's alpha byte along; the other two operations keep the
            // destination's.
            if (op == PixelOp::Copy) {
                drow[k] = s;
                continue;
            }
            uint32_t out = d & 0xFF000000;
            for (int shift = 0; shift <= 16; shift += 8) {
                int sc = Channel(s, shift);
                int dc = Channel(d, shift);
                // Adding 255 before the shift makes white neutral: 255 times 100 plus 255, shifted
                // by 8, is 100 again, and black still gives 0. Sums stop at 255, so 200 and 100
                // give 255 rather than spilling into the next channel.
                int value = op == PixelOp::Multiply ? (sc * dc + 255) >> 8 : std::min(sc + dc, 255);
                out |= uint32_t(value) << shift;
            }
            drow[k] = out;
        }
    }
}

void SkinBitmap::Multiply(SkinBitmap& destination, Point destinationPoint, const Rect& source) {
    Combine(destination, destinationPoint, source, PixelOp::Multiply);
}

void SkinBitmap::AddSaturate(SkinBitmap& destination, Point destinationPoint, const Rect& source) {
    Combine(destination, destinationPoint, source, PixelOp::AddSaturate);
}

void SkinBitmap::CopyRect(SkinBitmap& destination, Point destinationPoint, const Rect& source) {
    Combine(destination, destinationPoint, source, PixelOp::Copy);
}

void SkinBitmap::DrawCaption(Platform::Canvas& canvas, const Rect& rect) const {
    if (caption.empty()) {
        return;
    }
    // The canvas belongs to the caller, so its font is put back after the text is drawn.
    Platform::Font* previous = canvas.GetFont();
    canvas.SetFont(GetInterfaceFont());
    Rect box = rect;
    canvas.DrawText(caption, box, textFormat);
    canvas.SetFont(previous);
}

void SkinBitmap::Draw(Platform::Canvas& canvas, const Rect& rect, std::optional<Point> sourcePoint) const {
    canvas.Copy(rect.TopLeft(), *this, Rect::FromSize(sourcePoint.value_or(Point{}), rect.GetSize()));
    DrawCaption(canvas, rect);
}

void SkinBitmap::StretchDraw(Platform::Canvas& canvas, const Rect& destination, std::optional<Rect> source) const {
    canvas.StretchCopy(destination, *this, source.value_or(GetBounds()));
    DrawCaption(canvas, destination);
}

void SkinBitmap::DrawTransparent(Platform::Canvas& canvas, Point point, std::optional<Rect> source) const {
    Rect from = source.value_or(GetBounds());
    Platform::TransparentBlt(canvas, *this, point.x, point.y, from, SkinKeyColour);
    if (!caption.empty()) {
        // DrawCaption uses the canvas's back mode as it finds it, so the mode is switched around
        // the call to keep the text from painting a box over the picture.
        Platform::BackMode previous = canvas.GetBackMode();
        canvas.SetBackMode(Platform::BackMode::Transparent);
        DrawCaption(canvas, Rect::FromSize(point, GetSize()));
        canvas.SetBackMode(previous);
    }
}
