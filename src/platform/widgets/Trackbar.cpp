// Trackbar.
#include "platform/widgets/Trackbar.h"

#include "platform/resource/ControlStyle.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"

#include <algorithm>

namespace Platform {

namespace {
// Maps a position in min..max to a thumb on a channel and back. GetThumbRect turns pos into pixels
// for painting and hit tests, and PositionAt does the reverse for drags. Mouse and keyboard input
// goes through MoveTo, which clamps, repaints and sends Changed, while SetRange and SetPosition
// stay silent. Scrolled follows once a drag, channel click or key press is finished.
constexpr int s_thumbLength = 10;
constexpr int s_thumbThickness = 18;
} // namespace

bool Trackbar::IsVertical() const { return GetStyle() & ControlStyle::Vertical; }

void Trackbar::SetRange(int minimum, int maximum) {
    // The limits may come in either order; the rest of the code relies on min <= max.
    min = std::min(minimum, maximum);
    max = std::max(minimum, maximum);
    pos = std::clamp(pos, min, max);
    Invalidate();
}

void Trackbar::SetPosition(int position) {
    pos = std::clamp(position, min, max);
    Invalidate();
}

Rect Trackbar::Channel() const {
    Rect r = GetClientRect();
    // Half the thumb plus 3 pixels, 8 in all, so that at either end the thumb stays 3 pixels
    // inside the window.
    int margin = s_thumbLength / 2 + 3;
    return IsVertical() ? Rect{r.left, r.top + margin, r.right, r.bottom - margin}
                        : Rect{r.left + margin, r.top, r.right - margin, r.bottom};
}

Rect Trackbar::GetThumbRect() const {
    Rect channel = Channel();
    // At least 1, because an empty range would otherwise divide by zero.
    int span = std::max(1, max - min);
    Rect r = GetClientRect();
    if (IsVertical()) {
        int y = channel.top + (channel.Height() - 1) * (pos - min) / span;
        int x = r.left + (r.Width() - s_thumbThickness) / 2;
        return {x, y - s_thumbLength / 2, x + s_thumbThickness, y - s_thumbLength / 2 + s_thumbLength};
    }
    // Width - 1 puts max on the channel's last pixel. In a client area 216 wide the channel is
    // 8..208, so position 50 of 0..100 gives 8 + 199 * 50 / 100 = 107 and a thumb from 102 to 112.
    int x = channel.left + (channel.Width() - 1) * (pos - min) / span;
    // With ticks on, the thumb moves up 3 pixels to make room for the marks below it, but never
    // above the client area.
    int top = r.top + std::max(0, (r.Height() - s_thumbThickness) / 2 - (ticks ? 3 : 0));
    return {x - s_thumbLength / 2, top, x - s_thumbLength / 2 + s_thumbLength, top + s_thumbThickness};
}

int Trackbar::PositionAt(Point p) const {
    Rect channel = Channel();
    int along = IsVertical() ? p.y - channel.top : p.x - channel.left;
    // The same width - 1 as in GetThumbRect, so the two agree: x = 107 in that example gives (99 *
    // 100 + 99) / 199 = 50. Left of the channel, along is negative and half the length is
    // subtracted instead, since integer division truncates toward zero.
    int length = std::max(1, (IsVertical() ? channel.Height() : channel.Width()) - 1);
    int span = max - min;
    // Rounded to the nearest position.
    int value = min + (along * span + (along >= 0 ? length / 2 : -length / 2)) / length;
    return std::clamp(value, min, max);
}

void Trackbar::MoveTo(int position) {
    position = std::clamp(position, min, max);
    // The parent hears Changed only for a real move, so pushing against a limit or dragging within
    // one position sends nothing.
    if (position != pos) {
        pos = position;
        Invalidate();
        NotifyParent(Notify::Changed);
    }
}

void Trackbar::OnLButtonDown(const MouseEvent& e) {
    SetFocus();
    Rect thumb = GetThumbRect();
    if (thumb.Contains(e.point)) {
        dragging = true;
        Point centre{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
        // Keeps the distance from the thumb's centre, which OnMouseMove takes off again; without
        // it the thumb would jump to centre itself under the mouse.
        grab = IsVertical() ? e.point.y - centre.y : e.point.x - centre.x;
        // Capture keeps the moves and the release coming when the mouse leaves the control.
        SetCapture();
        return;
    }
    // A click on the channel moves a page toward the point.
    bool before = IsVertical() ? e.point.y < thumb.top : e.point.x < thumb.left;
    MoveTo(pos + (before ? -page : page));
    // Sent even when the position was already at the limit.
    NotifyParent(Notify::Scrolled);
}

void Trackbar::OnMouseMove(const MouseEvent& e) {
    if (dragging) {
        Point p = e.point;
        (IsVertical() ? p.y : p.x) -= grab;
        MoveTo(PositionAt(p));
    }
}

void Trackbar::OnLButtonUp(const MouseEvent&) {
    if (dragging) {
        // Cleared before the capture is released, so that OnCaptureChanged does not report the end
        // of the same drag a second time.
        dragging = false;
        ReleaseCapture();
        NotifyParent(Notify::Scrolled);
    }
}

void Trackbar::OnCaptureChanged(WindowId holder) {
    // Another window took the capture, so no button-up will follow here; the drag ends at the
    // position reached.
    if (dragging && holder != GetId()) {
        dragging = false;
        NotifyParent(Notify::Scrolled);
    }
}

void Trackbar::OnKeyDown(const KeyEvent& key) {
    switch (key.key) {
    case Key::Left:
    case Key::Up:
        MoveTo(pos - 1);
        return;
    case Key::Right:
    case Key::Down:
        MoveTo(pos + 1);
        return;
    case Key::PageUp:
        MoveTo(pos - page);
        return;
    case Key::PageDown:
        MoveTo(pos + page);
        return;
    case Key::Home:
        MoveTo(min);
        return;
    case Key::End:
        MoveTo(max);
        return;
    default:
        // Keys the trackbar has no use for go on to the dialog.
        Widget::OnKeyDown(key);
        return;
    }
}

void Trackbar::OnKeyUp(const KeyEvent& key) {
    switch (key.key) {
    case Key::Left:
    case Key::Up:
    case Key::Right:
    case Key::Down:
    case Key::PageUp:
    case Key::PageDown:
    case Key::Home:
    case Key::End:
        // A held key can send many Changed notices but just one Scrolled, on release.
        NotifyParent(Notify::Scrolled);
        return;
    default:
        return;
    }
}

void Trackbar::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    // The whole client area is filled here because Widget's background erase draws nothing.
    canvas.FillSolid(r, Theme::Face);
    Rect channel = Channel();
    Rect thumb = GetThumbRect();
    bool enabled = IsEnabled();
    if (IsVertical()) {
        int x = (r.left + r.right) / 2;
        Rect groove{x - 2, channel.top, x + 2, channel.bottom};
        canvas.FillSolid(groove, 0xE0E0E0);
        canvas.Draw3dRect(groove, Theme::Shadow, Theme::Light);
    } else {
        // Taken from the thumb, not the client area, so the groove follows when ticks push the
        // thumb up.
        int y = (thumb.top + thumb.bottom) / 2;
        Rect groove{channel.left, y - 2, channel.right, y + 2};
        canvas.FillSolid(groove, 0xE0E0E0);
        canvas.Draw3dRect(groove, Theme::Shadow, Theme::Light);
        // Colours the channel from its start to the thumb's centre; the max keeps the rectangle
        // from turning inside out.
        canvas.FillSolid({channel.left + 1, y - 1, std::max(channel.left + 1, (thumb.left + thumb.right) / 2), y + 1},
                         enabled ? Theme::Accent : Theme::Shadow);
        if (ticks > 0 && max > min) {
            int span = max - min;
            for (int v = min; v <= max; v += ticks) {
                // The same formula as the thumb's, so marks line up with its centre. Marks count
                // from min, and max gets one only if a step lands on it: 0..100 by 30 marks 0, 30,
                // 60 and 90.
                int tx = channel.left + (channel.Width() - 1) * (v - min) / span;
                canvas.FillSolid({tx, thumb.bottom + 2, tx + 1, thumb.bottom + 5}, Theme::DarkShadow);
            }
        }
    }
    canvas.FillSolid(thumb, enabled ? (dragging ? 0xCCE4F7 : 0xF6F6F6) : Theme::Face);
    canvas.Draw3dRect(thumb, enabled ? Theme::Accent : Theme::Shadow, enabled ? Theme::Accent : Theme::Shadow);
    if (HasFocus()) {
        Theme::DrawFocusRect(canvas, r);
    }
}

} // namespace Platform
