// Skinned tabs: their places, hover tracking with the mouse capture, clicks and painting.
#include "ui/TabBar.h"

#include "core/App.h"
#include "document/DocumentStrings.h"
#include "platform/window/Canvas.h"
#include "ui/BarsLocal.h"
#include "ui/InterfaceText.h"

using Platform::Canvas;
using Platform::Point;
using Platform::Rect;

namespace {

// Faces carry no caption; the bar writes the captions itself.
constexpr uint32_t FaceFormat = Platform::TextFormat::Center | Platform::TextFormat::VCenter;
// Tabs start this far from the bar's left edge, one pixel apart; the selected face, wider than the
// others, sits this much further left so that it overlaps both neighbours.
constexpr int FirstTabX = 4;
constexpr int TabGap = 1;
constexpr int SelectedShift = 3;
// A lowered caption is this much further down.
constexpr int CaptionDrop = 2;

} // namespace

TabBar::TabBar(Platform::Window& parent, int32_t firstCommandId, int32_t count, int32_t normalFaceId,
               int32_t selectedFaceId, int32_t hoverFaceId, bool offset)
    : normalFace(std::make_unique<SkinBitmap>(normalFaceId, std::string(), FaceFormat)),
      selectedFace(std::make_unique<SkinBitmap>(selectedFaceId, std::string(), FaceFormat)),
      hoverFace(std::make_unique<SkinBitmap>(hoverFaceId, std::string(), FaceFormat)), textOffset(offset) {
    const int w = normalFace->Width();
    const int h = normalFace->Height();
    for (int32_t i = 0; i < count; ++i) {
        const int x = FirstTabX + i * (w + TabGap);
        tabs.push_back({firstCommandId + i, DocumentStringFirstPart(firstCommandId + i), {x, 0, x + w, h}});
    }
    const int width = FirstTabX + std::max(count, 0) * (w + TabGap);
    if (!CreateChild(parent, {0, 0, width, h}, 0, 0)) {
        App::Get().FatalError("%s", BarsLocal::CreateFailedText);
    }
}

TabBar::~TabBar() { Destroy(); }

int32_t TabBar::GetHeight() const { return normalFace->Height(); }

void TabBar::SelectTab(int32_t commandId) {
    for (int32_t i = 0; i < int32_t(tabs.size()); ++i) {
        if (tabs[size_t(i)].commandId == commandId) {
            if (i != selected) {
                selected = i;
                Invalidate();
            }
            return;
        }
    }
}

int32_t TabBar::GetSelectedId() const {
    return selected >= 0 && selected < int32_t(tabs.size()) ? tabs[size_t(selected)].commandId : 0;
}

Rect TabBar::GetTabRect(int32_t index) const {
    return index >= 0 && index < int32_t(tabs.size()) ? tabs[size_t(index)].rect : Rect{};
}

const std::string& TabBar::GetTabCaption(int32_t index) const {
    static const std::string s_none;
    return index >= 0 && index < int32_t(tabs.size()) ? tabs[size_t(index)].caption : s_none;
}

int32_t TabBar::HitTest(Point p) const {
    for (int32_t i = 0; i < int32_t(tabs.size()); ++i) {
        if (tabs[size_t(i)].rect.Contains(p)) {
            return i;
        }
    }
    return -1;
}

void TabBar::OnSize(Platform::Size) { Invalidate(); }

void TabBar::OnLButtonDown(const Platform::MouseEvent& e) {
    const int32_t hit = HitTest(e.point);
    if (hit < 0) {
        return;
    }
    BarsLocal::PostCommand(*this, tabs[size_t(hit)].commandId);
    selected = hit;
    Invalidate();
}

void TabBar::OnMouseMove(const Platform::MouseEvent& e) {
    const int32_t hit = HitTest(e.point);
    if (hit == hover) {
        return;
    }
    // The capture tells the bar when the mouse has left it: the next move outside every tab
    // releases it again.
    hover = hit;
    if (hit >= 0) {
        if (GetCapture() != this) {
            SetCapture();
        }
    } else if (GetCapture() == this) {
        ReleaseCapture();
    }
    Invalidate();
}

void TabBar::OnCaptureChanged(Platform::WindowId newHolder) {
    if (newHolder != GetId() && hover != -1) {
        hover = -1;
        if (GetCapture() == this) {
            ReleaseCapture();
        }
        Invalidate();
    }
}

void TabBar::DrawTab(Canvas& canvas, int32_t index) const {
    const Tab& tab = tabs[size_t(index)];
    const bool isSelected = index == selected;
    if (isSelected) {
        selectedFace->DrawTransparent(canvas, tab.rect.TopLeft() - Point{SelectedShift, 0});
    } else if (index == hover) {
        hoverFace->DrawTransparent(canvas, tab.rect.TopLeft());
    } else {
        normalFace->DrawTransparent(canvas, tab.rect.TopLeft());
    }
    Platform::Font* font = GetInterfaceFont();
    if (!font || tab.caption.empty()) {
        return;
    }
    Rect box = tab.rect;
    // The view tabs lower the selected caption, the category tabs every other one.
    if (isSelected == textOffset) {
        box.top += CaptionDrop;
    }
    canvas.SetFont(font);
    canvas.SetTextColour(NormalTextColour);
    canvas.SetBackMode(Platform::BackMode::Transparent);
    canvas.DrawText(tab.caption, box,
                    Platform::TextFormat::Center | Platform::TextFormat::VCenter | Platform::TextFormat::SingleLine);
}

void TabBar::OnPaint(Canvas& target) {
    BarsLocal::PaintComposed(*this, target, [this](Canvas& canvas) {
        // The selected tab last, so that it lies over its neighbours.
        for (int32_t i = 0; i < int32_t(tabs.size()); ++i) {
            if (i != selected) {
                DrawTab(canvas, i);
            }
        }
        if (selected >= 0 && selected < int32_t(tabs.size())) {
            DrawTab(canvas, selected);
        }
    });
}
