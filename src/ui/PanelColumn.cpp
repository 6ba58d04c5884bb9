// The panel column: placing the panel at its scroll position, the wheel and the scroll bar.
#include "ui/PanelColumn.h"

#include "platform/window/Canvas.h"
#include "platform/window/Input.h"
#include "ui/PropDlg.h"
#include "ui/SkinControlsLocal.h"
#include "ui/SkinScrollBar.h"

#include <algorithm>

using Platform::Canvas;
using Platform::Point;
using Platform::Rect;

// Shows one panel in a column and scrolls it by moving the panel's window up behind the column's
// edge. The bar's requests, the wheel and reveal messages all go through ScrollTo, which limits
// the position and calls Update. Update places the panel and the bar from scrollPos and
// contentHeight, and also runs after a resize, a new panel or a layout message.
PanelColumn::PanelColumn()
    : bar(std::make_unique<SkinScrollBar>([this](SkinScrollBar::Request request, int32_t track) {
          // A page is the column's height less a little, so that a line of the last page stays in view.
          const int32_t page = std::max(GetClientRect().Height() - Platform::WheelDelta / 3, 1);
          switch (request) {
          case SkinScrollBar::Request::PageUp:
              ScrollTo(scrollPos - page);
              break;
          case SkinScrollBar::Request::PageDown:
              ScrollTo(scrollPos + page);
              break;
          case SkinScrollBar::Request::ThumbTrack:
              ScrollTo(track);
              break;
          default:
              break;
          }
      })) {}

PanelColumn::~PanelColumn() {
    // The bar is a child window whose callback uses this column, so it goes before the column's
    // own window.
    bar.reset();
    Destroy();
}

bool PanelColumn::Create(Platform::Window& parent) {
    // The one-pixel sizes here and below are placeholders: Update gives the bar its real place,
    // and shows it only when there is something to scroll.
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

// Content of 900 in a column of 600 gives 300; content that fits gives 0.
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
    // The range may have shrunk since the last call: at 300 of 900, growing the column from 600 to
    // 700 leaves a range of 200, and the position follows.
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
    bar->SetScrollInfo(contentHeight - 1, client.Height(), scrollPos);
    bar->Show(scrolls ? Platform::ShowMode::ShowNoActivate : Platform::ShowMode::Hide);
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
    // Turning the wheel forward, a positive delta, moves towards the top. Multiplying before
    // dividing keeps the share of a partial notch.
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
        // Scrolls no further than needed: with a page of 600 at position 0, a bottom of 750
        // scrolls to 150. The top is tested first, so it wins when both ends are out of view.
        if (top < scrollPos) {
            ScrollTo(top);
        } else if (bottom > scrollPos + page) {
            ScrollTo(bottom - page);
        }
        return 1;
    }
    return 0;
}
