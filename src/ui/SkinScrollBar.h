// The skinned vertical scroll bar: a groove of the skin's small frame with a thumb that is dragged, and
// pages on a click beside the thumb. It keeps a range, a page and a position in its owner's units (pixels
// of the panel column, rows of the art browser's grid) and asks its owner to scroll; the owner moves its
// content and sets the position that resulted.
#pragma once

#include "platform/window/Window.h"

#include <cstdint>
#include <functional>

class SkinScrollBar : public Platform::Window {
public:
    enum class Request { LineUp, LineDown, PageUp, PageDown, ThumbTrack };
    // What the user asked for; with ThumbTrack the position the thumb was dragged to.
    using Handler = std::function<void(Request request, int32_t trackPosition)>;

    explicit SkinScrollBar(Handler handler);
    ~SkinScrollBar() override;

    // The range is 0 to maximum with page units visible at once; the position is kept between 0 and the
    // last position that still fills a page (maximum - page + 1, at least 0).
    void SetScrollInfo(int32_t maximum, int32_t page, int32_t position);
    // Sets the position within the limits; returns the position that resulted.
    int32_t SetPosition(int32_t position);
    int32_t GetPosition() const { return position; }
    int32_t GetMaximum() const { return maximum; }
    int32_t GetPage() const { return page; }
    // The last position: maximum - page + 1, at least 0.
    int32_t GetLimit() const;
    Platform::Rect ThumbRect() const;

    static constexpr int32_t Width = 10;

protected:
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas&) override { return true; }
    void OnLButtonDown(const Platform::MouseEvent& e) override;
    void OnMouseMove(const Platform::MouseEvent& e) override;
    void OnLButtonUp(const Platform::MouseEvent& e) override;
    void OnCaptureChanged(Platform::WindowId holder) override;

private:
    Handler handler;
    int32_t maximum = 0;
    int32_t page = 1;
    int32_t position = 0;
    bool dragging = false;
    int grabOffset = 0;
};
