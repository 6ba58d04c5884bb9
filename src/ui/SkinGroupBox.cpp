// Skinned group boxes: the frame region, the frame and the title on its top edge.
#include "ui/SkinGroupBox.h"

#include "platform/font/Font.h"
#include "platform/resource/ControlStyle.h"
#include "platform/window/Region.h"
#include "ui/SkinControlsLocal.h"

using Platform::Canvas;
using Platform::Point;
using Platform::Rect;
namespace Style = Platform::ControlStyle;

SkinGroupBox::~SkinGroupBox() { Destroy(); }

bool SkinGroupBox::OnCreate() {
    ModifyStyle(Style::ButtonKindMask, Style::GroupBox | Style::OwnerDraw);
    // Below its siblings, so that the controls it frames draw over it.
    SetZOrder(Platform::ZOrder::Bottom);
    return true;
}

void SkinGroupBox::OnSize(Platform::Size) {
    UpdateRegion();
    Invalidate();
}

Rect SkinGroupBox::GetFrameRect() const {
    Rect frame = GetClientRect();
    if (!large) {
        frame.top += TitleLineHeight() / 2;
    }
    return frame;
}

Rect SkinGroupBox::GetTitleRect() const {
    const std::string title = SkinControlsLocal::Caption(*this, TitleCapacity);
    Platform::Font* font = GetInterfaceFont();
    if (large || title.empty() || font == nullptr) {
        return {};
    }
    const int lineHeight = TitleLineHeight();
    const int x = lineHeight + 3;
    return {x, 0, x + font->MeasureText(title).width + 3, lineHeight};
}

void SkinGroupBox::UpdateRegion() {
    // The frame band of the frame as it is drawn (the small box's frame starts half a line down, under
    // its title), and the title: everything else lets clicks and painting through to the controls.
    const Rect frame = GetFrameRect();
    Platform::Region ring(frame);
    ring.Subtract(frame.Inflate(-GetFrameWidth(), -GetFrameWidth()));
    if (const Rect title = GetTitleRect(); !title.IsEmpty()) {
        ring.Add(title.Inflate(3, 0));
    }
    const int b = GetBorderWidth();
    ring.Offset({b, b});
    SetRegion(ring);
}

int SkinGroupBox::TitleLineHeight() const {
    Platform::Font* font = GetInterfaceFont();
    return font != nullptr ? font->GetMetrics().height : 0;
}

void SkinGroupBox::OnPaint(Canvas& target) {
    const UISkin* skin = UISkin::Get();
    const Rect client = GetClientRect();
    if (skin == nullptr || client.IsEmpty()) {
        return;
    }
    const Point origin = ClientToScreen(Point{});
    Platform::Bitmap image(client.Width(), client.Height(), 0xFF000000);
    Canvas canvas(image);
    SkinControlsLocal::FillBackground(canvas, client, origin);
    const Rect frame = GetFrameRect();
    if (large) {
        skin->DrawPanelFrame(canvas, frame, origin + frame.TopLeft(), FrameKind::Whole);
    } else {
        skin->DrawSmallFrame(canvas, frame, origin + frame.TopLeft(), FrameKind::Whole);
    }
    if (const Rect titleRect = GetTitleRect(); !titleRect.IsEmpty()) {
        const std::string title = SkinControlsLocal::Caption(*this, TitleCapacity);
        // The frame does not run through the title.
        SkinControlsLocal::FillBackground(canvas, titleRect.Inflate(3, 0), origin);
        SkinControlsLocal::DrawLine(canvas, title, titleRect, SkinControlsLocal::TextColour(*this));
    }
    // The window's region lets only the frame and the title reach the window: the inside belongs to
    // the controls.
    target.Copy({0, 0}, image, image.GetBounds());
}

void SkinGroupBox::OnSetFont(Platform::Font* font, bool redraw) {
    Button::OnSetFont(font, redraw);
    UpdateRegion();
}

void SkinGroupBox::SetTitle(std::string_view title) {
    SetText(title);
    UpdateRegion();
    Invalidate();
}
