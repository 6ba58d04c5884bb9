// The colour swatch and the colour text conversions.
#include "ui/ColorSwatch.h"

#include "core/TextFormat.h"
#include "platform/resource/ControlStyle.h"
#include "platform/ResourceIds.h"
#include "ui/SkinControlsLocal.h"

using Platform::Canvas;
using Platform::Point;
using Platform::Rect;

uint32_t ParseColorText(std::string_view text) {
    // Read as an unsigned number: the opaque colours are all above the largest int.
    return static_cast<uint32_t>(ParseInt(text));
}

std::string FormatColorText(uint32_t argb) { return FormatUInt(argb); }

ColorSwatch::~ColorSwatch() { Destroy(); }

bool ColorSwatch::Create(Platform::Window& parent, const Rect& rect, int32_t id, uint32_t value) {
    colour = value;
    namespace Style = Platform::ControlStyle;
    return CreateChild(parent, rect, id, Platform::WindowStyle::Visible | Style::Notify | Style::OwnerDraw);
}

void ColorSwatch::SetColor(uint32_t value) {
    colour = value;
    Invalidate();
}

void ColorSwatch::OnLButtonDown(const Platform::MouseEvent&) {
    // Sent, not posted: the parent opens the colour chooser before anything else happens.
    NotifyParent(Platform::Notify::Clicked, false);
}

void ColorSwatch::OnPaint(Canvas& target) {
    const Rect client = GetClientRect();
    const UISkin* skin = UISkin::Get();
    if (client.IsEmpty()) {
        return;
    }
    const Point origin = ClientToScreen(Point{});
    Platform::Bitmap well(WellWidth, WellHeight, 0xFF000000);
    {
        Canvas canvas(well);
        SkinControlsLocal::FillBackground(canvas, well.GetBounds(), origin);
        if (skin != nullptr) {
            if (const SkinImage* mask = skin->FindBitmap(SkinBitmapId::ColourWell)) {
                skin->DrawImage(canvas, *mask, {0, 0}, origin);
            }
        }
        if (colour != 0) {
            canvas.FillSolid(FillRect, ColorToRgb(colour));
        }
    }
    target.StretchCopy(client, well, well.GetBounds());
}
