// The panel column: placing the panel at its scroll position, the wheel and the scroll bar.
#include "ui/PanelColumn.h"

#include "platform/Canvas.h"
#include "platform/Input.h"
#include "ui/PropDlg.h"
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
constexpr int MinimumThumb = 20;

} // namespace

// The scroll bar: a groove of the skin's small frame with a thumb that is dragged, and pages on a
// click beside the thumb.
class PanelColumn::ScrollBar : public Platform::Window {
public:
    explicit ScrollBar(PanelColumn& column) : owner(column) {}
    ~ScrollBar() override { Destroy(); }

    Rect ThumbRect() const {
        const Rect client = GetClientRect();
        const int range = owner.GetScrollRange();
        const int page = owner.GetClientRect().Height();
        const int track = std::max(client.Height() - 4, 1);
        const int total = range + page;
        const int length = total > 0 ? std::max(MinimumThumb, track * page / total) : track;
        const int travel = std::max(track - length, 0);
        const int top = range > 0 ? 2 + travel * owner.GetScrollPos() / range : 2;
        return {2, top, client.Width() - 2, top + std::min(length, track)};
    }

protected:
    void OnPaint(Canvas& target) override {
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
    bool OnEraseBackground(Canvas&) override { return true; }
    void OnLButtonDown(const Platform::MouseEvent& e) override {
        const Rect thumb = ThumbRect();
        if (thumb.Contains(e.point)) {
            dragging = true;
            grabOffset = e.point.y - thumb.top;
            SetCapture();
            return;
        }
        const int page = std::max(owner.GetClientRect().Height() - Platform::WheelDelta / 3, 1);
        owner.ScrollTo(owner.GetScrollPos() + (e.point.y < thumb.top ? -page : page));
    }
    void OnMouseMove(const Platform::MouseEvent& e) override {
        if (!dragging) {
            return;
        }
        const Rect client = GetClientRect();
        const Rect thumb = ThumbRect();
        const int travel = std::max(client.Height() - 4 - thumb.Height(), 1);
        const int top = e.point.y - grabOffset - 2;
        owner.ScrollTo(top * owner.GetScrollRange() / travel);
    }
    void OnLButtonUp(const Platform::MouseEvent&) override {
        dragging = false;
        if (GetCapture() == this) {
            ReleaseCapture();
        }
    }
    void OnCaptureChanged(Platform::WindowId holder) override {
        if (holder != GetId()) {
            dragging = false;
        }
    }

private:
    PanelColumn& owner;
    bool dragging = false;
    int grabOffset = 0;
};

PanelColumn::PanelColumn() : bar(std::make_unique<ScrollBar>(*this)) {}

PanelColumn::~PanelColumn() {
    bar.reset();
    Destroy();
}

bool PanelColumn::Create(Platform::Window& parent) {
    if (!CreateChild(parent, {0, 0, 1, 1}, 0, Platform::WindowStyle::Visible)) {
        return false;
    }
    return bar->CreateChild(*this, {0, 0, ScrollBarWidth, 1}, 0, 0);
}

void PanelColumn::SetPanel(PropDlg* shown) {
    panel = shown;
    scrollPos = 0;
    contentHeight = panel != nullptr ? panel->GetContentHeight() : 0;
    Update();
}

int32_t PanelColumn::GetScrollRange() const { return std::max(0, contentHeight - GetClientRect().Height()); }

bool PanelColumn::IsScrollBarShown() const { return bar->IsVisible(); }

void PanelColumn::ScrollTo(int32_t position) {
    const int32_t limited = std::clamp(position, 0, GetScrollRange());
    if (limited != scrollPos) {
        scrollPos = limited;
        Update();
    }
}

void PanelColumn::Update() {
    const Rect client = GetClientRect();
    scrollPos = std::clamp(scrollPos, 0, GetScrollRange());
    if (panel != nullptr && panel->IsCreated()) {
        const Rect place = panel->GetRectInParent();
        const Rect wanted{0, -scrollPos, place.Width(), -scrollPos + place.Height()};
        if (place != wanted) {
            panel->Move(wanted);
        }
    }
    const bool scrolls = GetScrollRange() > 0;
    const Rect barRect{client.right - ScrollBarWidth, 0, client.right, client.bottom};
    if (bar->GetRectInParent() != barRect) {
        bar->Move(barRect);
    }
    bar->Show(scrolls ? Platform::ShowMode::ShowNoActivate : Platform::ShowMode::Hide);
    bar->Invalidate();
}

void PanelColumn::OnSize(Platform::Size) { Update(); }

bool PanelColumn::OnEraseBackground(Canvas& canvas) {
    SkinControlsLocal::FillBackground(canvas, GetClientRect(), ClientToScreen(Point{}));
    return true;
}

bool PanelColumn::OnMouseWheel(int32_t delta, const Platform::MouseEvent&) {
    if (GetScrollRange() == 0) {
        return false;
    }
    ScrollTo(scrollPos - delta * WheelStep / Platform::WheelDelta);
    return true;
}

int64_t PanelColumn::OnMessage(const Platform::Message& message) {
    if (message.kind == PanelLayoutMessage) {
        contentHeight = int32_t(message.param1);
        Update();
        return 1;
    }
    if (message.kind == PanelRevealMessage) {
        const int32_t top = int32_t(message.param1);
        const int32_t bottom = int32_t(message.param2);
        const int32_t page = GetClientRect().Height();
        if (top < scrollPos) {
            ScrollTo(top);
        } else if (bottom > scrollPos + page) {
            ScrollTo(bottom - page);
        }
        return 1;
    }
    return 0;
}
