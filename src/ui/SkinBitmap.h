// One bitmap of the skin: a picture read from the program's bitmap resources (or an empty one of a
// given size) with an optional caption drawn over it, and pixel operations between such bitmaps.
//
// The pixel operations work on a separate buffer of the bitmap's pixels (32 bits, rows top down)
// that GetPixels makes on first use and PutPixels writes back, so that several operations can be
// chained before the result is shown. Every pixel operation is clipped to the bitmaps it touches.
#pragma once

#include "platform/Forward.h"
#include "platform/Rect.h"
#include "platform/window/Bitmap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The transparent key colour of skin pictures.
constexpr uint32_t SkinKeyColour = Platform::MakeRgb(255, 0, 255);

class SkinBitmap : public Platform::Bitmap {
public:
    // Loads the bitmap resource; the caption is drawn with the format flags (Platform::TextFormat)
    // plus single-line. A missing resource leaves an empty bitmap (logged by the lookup).
    SkinBitmap(int resourceId, std::string caption, uint32_t formatFlags);
    // An empty (black) bitmap of that size; no caption, single-line format, resource id 0.
    SkinBitmap(int width, int height);
    ~SkinBitmap() = default;
    SkinBitmap(const SkinBitmap&) = delete;
    SkinBitmap& operator=(const SkinBitmap&) = delete;

    int GetResourceId() const { return resourceId; }
    const std::string& GetCaption() const { return caption; }
    void SetCaption(std::string text) { caption = std::move(text); }
    uint32_t GetTextFormat() const { return textFormat; }

    // The pixel buffer: made and filled from the bitmap on the first call, the same buffer after.
    uint32_t* GetPixels();
    bool HasPixelBuffer() const { return !buffer.empty(); }
    // Writes the buffer back into the bitmap; with release the buffer is dropped (the next GetPixels
    // reads the bitmap again). Nothing without a buffer.
    void PutPixels(bool release);

    // Blends the source rectangle of this bitmap into the destination through a mask of this
    // bitmap's layout: each colour channel becomes d + ((s - d) * m >> 8), m being the mask's blue
    // byte at the source position. The source pixel (k, r) lands at destination point + offset +
    // (k, r); pixels whose offset position reaches past the source rectangle are skipped. The
    // destination is written back and its buffer released.
    void BlendMasked(SkinBitmap& destination, Platform::Point destinationPoint, const Platform::Rect& source,
                     SkinBitmap& mask, Platform::Point offset);
    // Per-pixel operations from the source rectangle into the destination's buffer at the point; the
    // caller writes the destination back with PutPixels.
    void Multiply(SkinBitmap& destination, Platform::Point destinationPoint, const Platform::Rect& source);
    void AddSaturate(SkinBitmap& destination, Platform::Point destinationPoint, const Platform::Rect& source);
    void CopyRect(SkinBitmap& destination, Platform::Point destinationPoint, const Platform::Rect& source);

    // Copies the bitmap from the source point to the rectangle, as large as the rectangle, then draws
    // the caption into the rectangle with the interface font (the canvas's colours and mode as set).
    void Draw(Platform::Canvas& canvas, const Platform::Rect& rect,
              std::optional<Platform::Point> sourcePoint = std::nullopt) const;
    // Stretches the source rectangle (the whole bitmap by default) onto the destination; caption as Draw.
    void StretchDraw(Platform::Canvas& canvas, const Platform::Rect& destination,
                     std::optional<Platform::Rect> source = std::nullopt) const;
    // Draws the source rectangle (the whole bitmap by default) at the point, leaving the key colour
    // out; the caption is drawn with a transparent background into the bitmap's size at the point.
    void DrawTransparent(Platform::Canvas& canvas, Platform::Point point,
                         std::optional<Platform::Rect> source = std::nullopt) const;

private:
    enum class PixelOp { Multiply, AddSaturate, Copy };
    void Combine(SkinBitmap& destination, Platform::Point destinationPoint, const Platform::Rect& source, PixelOp op);
    void DrawCaption(Platform::Canvas& canvas, const Platform::Rect& rect) const;

    std::string caption;
    uint32_t textFormat = 0;
    int resourceId = 0;
    std::vector<uint32_t> buffer; // empty until GetPixels
};
