// Static texts, images and hyperlink labels.
#include "platform/widgets/Static.h"

#include "platform/desktop/Shell.h"
#include "platform/resource/ControlStyle.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"

namespace Platform {

// Paints labels, pictures and owner-drawn areas, and adds links that can be followed by mouse or
// keyboard. Static::OnPaint chooses by style: owner drawing first, then an image, then text.
// HyperLink paints through the same PaintText with an underline, and both its click and its keys
// end in Follow. The picture is premultiplied once here, so painting can use it directly.
void Static::SetImage(const Bitmap& picture) {
    image = Theme::Premultiplied(picture);
    Invalidate();
}

void Static::PaintText(Canvas& canvas, uint32_t ink, bool underline) {
    Rect r = GetClientRect();
    canvas.SetFont(Theme::FontOf(*this));
    uint32_t format = TextFormat::WordBreak;
    if (GetStyle() & ControlStyle::AlignCenter) {
        format |= TextFormat::Center;
    } else if (GetStyle() & ControlStyle::AlignRight) {
        format |= TextFormat::Right;
    }
    Theme::DrawLabel(canvas, GetText(), r, format, ink);
    if (underline) {
        Rect measure = r;
        // Measured without the mnemonic marker, which would otherwise add to the width of the
        // line.
        std::string plain = Theme::StripMnemonic(GetText());
        canvas.DrawText(plain, measure, format | TextFormat::CalcRect);
        // The line starts where the aligned text does and is never wider than the control. A text
        // 60 wide centred in 100 gives x = left + 20.
        int width = std::min(measure.Width(), r.Width());
        int x = r.left;
        if (format & TextFormat::Center) {
            x = r.left + (r.Width() - width) / 2;
        } else if (format & TextFormat::Right) {
            x = r.right - width;
        }
        // One pixel below the font's ascent, counted from the top of the control.
        int baseline = r.top + canvas.GetTextMetrics().ascent + 1;
        canvas.FillSolid({x, baseline, x + width, baseline + 1}, ink);
    }
}

void Static::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    canvas.FillSolid(r, Theme::Face);
    if (GetStyle() & ControlStyle::Sunken) {
        canvas.Draw3dRect(r, Theme::Shadow, Theme::Light);
        r = r.Inflate(-1, -1);
    }
    if (GetStyle() & ControlStyle::OwnerDraw) {
        DrawItem item = MakeDrawItem(canvas, r);
        OnDrawItem(item);
        return;
    }
    // With the image style but no picture set, painting falls through to the text.
    if ((GetStyle() & ControlStyle::Image) && !image.IsEmpty()) {
        // Images are drawn at their size, centred when the static is larger; alpha is honoured.
        Theme::DrawImage(canvas,
                         {r.left + std::max(0, (r.Width() - image.Width()) / 2),
                          r.top + std::max(0, (r.Height() - image.Height()) / 2)},
                         image);
        return;
    }
    PaintText(canvas, IsEnabled() ? Theme::Text : Theme::DisabledText, false);
}

void Static::OnLButtonDown(const MouseEvent&) {
    // Clicks reach the parent only when the static has the notify style.
    if (GetStyle() & ControlStyle::Notify) {
        NotifyParent(Notify::Clicked, true);
    }
}

bool HyperLink::OnCreate() {
    ModifyStyle(0, ControlStyle::Notify);
    return true;
}

void HyperLink::OnPaint(Canvas& canvas) {
    canvas.FillSolid(GetClientRect(), Theme::Face);
    PaintText(canvas, IsEnabled() ? (visited ? visitedColour : Theme::Link) : Theme::DisabledText, true);
    if (HasFocus()) {
        Theme::DrawFocusRect(canvas, GetClientRect());
    }
}

void HyperLink::Follow() {
    // Set before the repaint is requested, so that the link shows in its visited colour.
    visited = true;
    Invalidate();
    // A link without a target opens nothing but still notifies the parent, which can then act on
    // the click itself.
    if (!target.empty()) {
        ShellOpen(target);
    }
    NotifyParent(Notify::Clicked, true);
}

void HyperLink::OnLButtonDown(const MouseEvent&) {
    if (IsEnabled()) {
        Follow();
    }
}

void HyperLink::OnKeyDown(const KeyEvent& key) {
    if (key.key == Key::Space || key.key == Key::Enter) {
        Follow();
        return;
    }
    // Keys other than Space and Enter keep their usual handling.
    Widget::OnKeyDown(key);
}

bool HyperLink::OnSetCursor(WindowId) {
    SetCursor(Cursor::GetSystem(SystemCursor::Hand));
    return true;
}

} // namespace Platform
