// Skinned edits, value labels and plain static texts.
#include "ui/SkinEdit.h"

#include "platform/resource/ControlStyle.h"
#include "ui/SkinControlsLocal.h"

#include <algorithm>

using Platform::Canvas;
using Platform::Point;
using Platform::Rect;
namespace Style = Platform::ControlStyle;

namespace {

// Shared by the three Create methods here. Visible is added to whatever style the caller passes,
// and the font is set only once the child window exists; when creation fails no font is set and
// the caller gets false.
bool CreateWithFont(Platform::Window& window, Platform::Window& parent, const Rect& rect, int32_t id, uint32_t style,
                    std::string_view text) {
    if (!window.CreateChild(parent, rect, id, Platform::WindowStyle::Visible | style, text)) {
        return false;
    }
    Platform::Theme::SetWindowFont(window, GetInterfaceFont(), false);
    return true;
}

// Asks the parent for the background of a static text; the skin's when the parent has no answer.
void FillStaticBackground(Platform::Window& control, Canvas& canvas, Point origin) {
    Platform::ControlColour request;
    request.canvas = &canvas;
    request.control = control.GetId();
    request.kind = Platform::ControlKind::Static;
    // Colour and back mode are set before the parent is asked, so whatever its handler puts on the
    // canvas is not overwritten here.
    canvas.SetTextColour(NormalTextColour);
    canvas.SetBackMode(Platform::BackMode::Transparent);
    if (Platform::Window* parent = control.GetParent()) {
        Platform::Message message(parent->GetId(), Platform::MessageKind::ControlColour);
        message.source = control.GetId();
        message.data = &request;
        // The request is a local reached through message.data, so the handler must have filled in
        // its brush by the time this call returns; the test below reads it at once.
        Platform::SendMessage(message);
    }
    if (request.brush != nullptr) {
        canvas.FillRect(control.GetClientRect(), *request.brush);
    } else {
        SkinControlsLocal::FillBackground(canvas, control.GetClientRect(), origin);
    }
}

} // namespace

// ---- SkinEdit ----

SkinEdit::~SkinEdit() { Destroy(); }

bool SkinEdit::Create(Platform::Window& parent, const Rect& rect, int32_t id, std::string_view text) {
    return CreateWithFont(*this, parent, rect, id, Style::AutoHScroll, text);
}

// Create already passes this style; adding it here as well covers a window that was made by
// another route.
bool SkinEdit::OnCreate() {
    ModifyStyle(0, Style::AutoHScroll);
    return Edit::OnCreate();
}

void SkinEdit::OnPaint(Canvas& canvas) {
    Edit::OnPaint(canvas);
    // The skin's frame in place of the field's own.
    UISkin::DrawFrame(canvas, GetClientRect());
}

// ---- SkinLabel ----

SkinLabel::~SkinLabel() { Destroy(); }

// Sunken is what makes OnPaint draw the frame; a label with neither Sunken nor Border shows bare
// text.
bool SkinLabel::Create(Platform::Window& parent, const Rect& rect, int32_t id, std::string_view text) {
    return CreateWithFont(*this, parent, rect, id, Style::Sunken | Style::OwnerDraw, text);
}

bool SkinLabel::OnCreate() {
    ModifyStyle(0, Style::OwnerDraw);
    return true;
}

void SkinLabel::OnPaint(Canvas& target) {
    SkinControlsLocal::PaintComposed(*this, target, [&](Canvas& canvas, Point) {
        Rect r = GetClientRect();
        const bool framed = (GetStyle() & (Style::Sunken | Platform::WindowStyle::Border)) != 0;
        if (framed) {
            UISkin::DrawFrame(canvas, r);
            // Only the sides are inset, to keep the text off the frame: a label 100 wide leaves 2
            // to 98 for it, at full height.
            r = r.Inflate(-2, 0);
        }
        SkinControlsLocal::DrawLine(canvas, SkinControlsLocal::Capped(GetText(), TextCapacity), r,
                                    SkinControlsLocal::TextColour(*this));
    });
}

// ---- SkinStatic ----

SkinStatic::~SkinStatic() { Destroy(); }

bool SkinStatic::Create(Platform::Window& parent, const Rect& rect, int32_t id, std::string_view text) {
    return CreateWithFont(*this, parent, rect, id, 0, text);
}

void SkinStatic::OnPaint(Canvas& target) {
    const Rect client = GetClientRect();
    // Leaves before a bitmap without any area would be made.
    if (client.IsEmpty()) {
        return;
    }
    Platform::Bitmap composed(client.Width(), client.Height(), 0xFF000000);
    Canvas canvas(composed);
    // The corner's screen position matters only for the skin fallback; a brush from the parent
    // fills without it.
    FillStaticBackground(*this, canvas, ClientToScreen(Point{}));
    using namespace Platform::TextFormat;
    // AlignCenter is tested before AlignRight and so wins if both are set; with neither the text
    // stays at the left.
    uint32_t format = layout == Layout::Wrapped ? WordBreak : SingleLine | VCenter;
    if (GetStyle() & Style::AlignCenter) {
        format |= Center;
    } else if (GetStyle() & Style::AlignRight) {
        format |= Right;
    }
    // An Image style without a picture falls through to the text.
    if ((GetStyle() & Style::Image) && !GetImage().IsEmpty()) {
        // A picture, centred, with its alpha over the background.
        const Platform::Bitmap& picture = GetImage();
        // A picture 40 wide in a client 100 wide starts at 30; one 140 wide would start at -20 and
        // is moved to 0, so its left part stays visible.
        Platform::Theme::DrawImage(canvas,
                                   {std::max(0, (client.Width() - picture.Width()) / 2),
                                    std::max(0, (client.Height() - picture.Height()) / 2)},
                                   picture);
    } else {
        canvas.SetFont(Platform::Theme::FontOf(*this));
        Platform::Theme::DrawLabel(canvas, GetText(), client, format, SkinControlsLocal::TextColour(*this));
    }
    target.Copy({0, 0}, composed, composed.GetBounds());
}
