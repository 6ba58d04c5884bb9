// The skinned scroll bar: its groove and thumb, dragging and paging.
#include "ui/SkinScrollBar.h"

#include "platform/window/Canvas.h"
#include "ui/SkinControlsLocal.h"

#include <algorithm>

using Platform::Canvas;
using Platform::Point;
using Platform::Rect;

namespace {

// The thumb's colours: the leaf green of the skin's buttons, with a darker rim.
constexpr uint32_t ThumbFace = Platform::MakeRgb(206, 216, 190);
constexpr uint32_t ThumbRim = Platform::MakeRgb(104, 122, 92);
constexpr uint32_t ThumbLight = Platform::MakeRgb(244, 246, 234);
// Keeps the thumb large enough to grab when the page is a tiny part of the range.
constexpr int MinimumThumb = 20;

} // namespace

SkinScrollBar::SkinScrollBar(Handler onScroll) : handler(std::move(onScroll)) {}

SkinScrollBar::~SkinScrollBar() { Destroy(); }

// With maximum 99 and page 10 the limit is 90, where units 90 to 99 fill the last page.
int32_t SkinScrollBar::GetLimit() const { return std::max(0, maximum - page + 1); }

void SkinScrollBar::SetScrollInfo(int32_t newMaximum, int32_t newPage, int32_t newPosition) {
    // Maximum and page must be stored before the position is clamped, because GetLimit reads both.
    maximum = std::max(0, newMaximum);
    page = std::max(1, newPage);
    position = std::clamp(newPosition, 0, GetLimit());
    if (IsCreated()) {
        Invalidate();
    }
}

// Does not call the handler, so the owner can call it from inside the handler without starting
// another request.
int32_t SkinScrollBar::SetPosition(int32_t newPosition) {
    const int32_t limited = std::clamp(newPosition, 0, GetLimit());
    if (limited != position) {
        position = limited;
        if (IsCreated()) {
            Invalidate();
        }
    }
    return position;
}

Rect SkinScrollBar::ThumbRect() const {
    const Rect client = GetClientRect();
    const int range = GetLimit();
    const int track = std::max(client.Height() - 4, 1);
    const int total = range + page;
    // In a bar 104 high the track is 100. Maximum 99 and page 10 give a length of 10, raised to
    // 20, which leaves a travel of 80; position 45 of 90 puts the top at 2 + 40 = 42.
    const int length = total > 0 ? std::max(MinimumThumb, track * page / total) : track;
    const int travel = std::max(track - length, 0);
    const int top = range > 0 ? 2 + travel * position / range : 2;
    return {2, top, client.Width() - 2, top + std::min(length, track)};
}

void SkinScrollBar::OnPaint(Canvas& target) {
    SkinControlsLocal::PaintComposed(*this, target, [&](Canvas& canvas, Point origin) {
        const Rect client = GetClientRect();
        if (const UISkin* skin = UISkin::Get()) {
            skin->DrawSmallFrame(canvas, client, origin, FrameKind::Whole);
        }
        const Rect thumb = ThumbRect();
        canvas.FillSolid(thumb.Inflate(-1, -1), ThumbFace);
        canvas.Draw3dRect(thumb, ThumbRim, ThumbRim);
        canvas.FillSolid({thumb.left + 1, thumb.top + 1, thumb.right - 1, thumb.top + 2}, ThumbLight);
    });
}

void SkinScrollBar::OnLButtonDown(const Platform::MouseEvent& e) {
    const Rect thumb = ThumbRect();
    if (thumb.Contains(e.point)) {
        dragging = true;
        // Remembers where the thumb was gripped, so that it does not jump to the pointer on the
        // first move.
        grabOffset = e.point.y - thumb.top;
        SetCapture();
        return;
    }
    if (handler) {
        handler(e.point.y < thumb.top ? Request::PageUp : Request::PageDown, position);
    }
}

void SkinScrollBar::OnMouseMove(const Platform::MouseEvent& e) {
    if (!dragging) {
        return;
    }
    const Rect client = GetClientRect();
    const Rect thumb = ThumbRect();
    // The inverse of ThumbRect: with a travel of 80 and a limit of 90, a thumb top brought to 42
    // gives 40 * 90 / 80 = 45. The lower bound of 1 avoids dividing by zero when the thumb fills
    // the track.
    const int travel = std::max(client.Height() - 4 - thumb.Height(), 1);
    const int top = e.point.y - grabOffset - 2;
    if (handler) {
        // The position is only proposed here; the thumb moves once the owner sets it.
        handler(Request::ThumbTrack, std::clamp(top * GetLimit() / travel, 0, GetLimit()));
    }
}

void SkinScrollBar::OnLButtonUp(const Platform::MouseEvent&) {
    dragging = false;
    if (GetCapture() == this) {
        ReleaseCapture();
    }
}

// Losing the capture to another window ends the drag, since the button release may then never
// arrive here.
void SkinScrollBar::OnCaptureChanged(Platform::WindowId holder) {
    if (holder != GetId()) {
        dragging = false;
    }
}
