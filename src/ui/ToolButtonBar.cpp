// Skinned tool buttons: the bar's layout, the state images of each button, pressing with the mouse
// capture, the hover timer, tool tips and painting.
#include "ui/ToolButtonBar.h"

#include "core/App.h"
#include "document/DocumentStrings.h"
#include "platform/font/Font.h"
#include "platform/widgets/ToolTip.h"
#include "platform/window/Canvas.h"
#include "platform/window/Input.h"
#include "ui/BarsLocal.h"
#include "ui/InterfaceText.h"

using Platform::Canvas;
using Platform::Point;
using Platform::Rect;

namespace {

// Builds a strip of icon buttons whose pictures are composed once in the constructor, so that
// painting only chooses one of four images and copies it. Mouse presses, mouse moves and a timer
// feed three shared values, pressed, hover and inside, and pressed and hover are indices into the
// button list, with -1 for none. While a button is held the mouse is captured and hover tracking
// rests; the release, or the loss of the capture, ends that phase. States set through SetChecked
// outrank the mouse when an image is chosen.
constexpr uint32_t HoverTimerId = 1;
constexpr uint32_t HoverIntervalMs = 100;

// The state images of a button, by index.
enum ImageIndex { NormalImage = 0, HoverImage = 1, PressedImage = 2, DisabledImage = 3 };

} // namespace

ToolButtonBar::ToolButtonBar(Platform::Window& parent, const std::vector<ToolButtonItem>& items, SkinBitmap& face,
                             SkinBitmap& faceMask, SkinBitmap& icons, SkinBitmap& iconMask, int32_t width,
                             bool isVertical, Point position)
    : cellWidth(width), cellHeight(face.Height()), vertical(isVertical) {
    // The spacing follows the interface font: d between cells and along the near edge, twice that
    // before the first cell.
    const int d = GetInterfaceFont() ? Platform::FontCharSize(*GetInterfaceFont()).width * 2 / 4 : 0;
    // With an interface font 8 wide, d is 4 and e is 8. Three cells 30 wide in a row then give a
    // width of 4 + 3 * 34 = 106.
    const int e = 2 * d;
    const int n = int(items.size());
    const Platform::Size size = vertical ? Platform::Size{cellWidth + e, d + n * (cellHeight + d)}
                                         : Platform::Size{d + n * (d + cellWidth), cellHeight + e};
    if (!CreateChild(parent, Rect::FromSize(position, size), 0, 0)) {
        App::Get().FatalError("%s", BarsLocal::CreateFailedText);
        return;
    }
    // Tips are optional: when their window cannot be made the pointer goes back to null, and each
    // later use tests it.
    toolTip = std::make_unique<Platform::ToolTip>();
    if (!toolTip->Create(*this)) {
        App::Get().Log("Error creating tooltip.");
        toolTip.reset();
    }
    // In the row of the example above the cells start at 8, 42 and 76, and the last one ends at
    // 106, exactly on the bar's right edge.
    Rect cell = Rect::FromSize(vertical ? Point{e, e} : Point{e, d}, {cellWidth, cellHeight});
    const Point step = vertical ? Point{0, d + cellHeight} : Point{d + cellWidth, 0};
    for (const ToolButtonItem& item : items) {
        // An empty cell adds no button, yet the step below still moves past it and leaves a gap.
        // Button indices therefore differ from item indices after the first such gap.
        if (item.iconIndex >= 0) {
            ToolButton button;
            button.commandId = item.commandId;
            button.cell = cell;
            // Each image holds the background as it lies under the cell now; the images are made once.
            const Point screen = ClientToScreen(cell.TopLeft());
            for (int s = NormalImage; s <= DisabledImage; ++s) {
                auto image = std::make_unique<SkinBitmap>(cellWidth, cellHeight);
                {
                    // The inner scope ends the canvas before the blends below work on the same
                    // bitmap.
                    Canvas canvas(*image);
                    BarsLocal::FillBackground(canvas, image->GetBounds(), screen);
                }
                face.BlendMasked(*image, {0, 0}, Rect::FromSize({s * cellWidth, 0}, {cellWidth, cellHeight}), faceMask,
                                 {0, 0});
                // Each icon takes two frames, and only the disabled image uses the second. With
                // cells 30 wide, icon 3 is read from x = 180, or from 210 when disabled.
                const int iconX = 2 * item.iconIndex * cellWidth + (s == DisabledImage ? cellWidth : 0);
                icons.BlendMasked(*image, {0, 0}, Rect::FromSize({iconX, 0}, {cellWidth, cellHeight}), iconMask,
                                  s == PressedImage ? Point{1, 1} : Point{0, 0});
                button.images[size_t(s)] = std::move(image);
            }
            if (toolTip) {
                toolTip->AddTool(*this, cell, DocumentStringFirstPart(item.commandId), item.commandId);
            }
            buttons.push_back(std::move(button));
        }
        cell = cell.Offset(step);
    }
}

// Destroying the window here, before the members go, lets OnDestroy still use toolTip.
ToolButtonBar::~ToolButtonBar() { Destroy(); }

bool ToolButtonBar::OnCreate() {
    SetTimer(HoverTimerId, HoverIntervalMs);
    return true;
}

void ToolButtonBar::OnDestroy() {
    KillTimer(HoverTimerId);
    if (toolTip) {
        toolTip->RemoveTools(*this);
    }
}

// Stops at the first match, so a second button with the same command keeps its state. An unknown
// command changes nothing and causes no repaint.
void ToolButtonBar::SetChecked(int32_t commandId, int32_t state) {
    for (ToolButton& button : buttons) {
        if (button.commandId == commandId) {
            button.state = state;
            Invalidate();
            return;
        }
    }
}

void ToolButtonBar::ClearChecked() {
    bool changed = false;
    for (ToolButton& button : buttons) {
        if (button.state != Normal) {
            button.state = Normal;
            changed = true;
        }
    }
    if (changed) {
        Invalidate();
    }
}

// An index outside the list gives an empty rectangle instead of reading past the end.
Rect ToolButtonBar::GetButtonRect(int32_t index) const {
    return index >= 0 && index < int32_t(buttons.size()) ? buttons[size_t(index)].cell : Rect{};
}

int32_t ToolButtonBar::GetButtonCommand(int32_t index) const {
    return index >= 0 && index < int32_t(buttons.size()) ? buttons[size_t(index)].commandId : -1;
}

int32_t ToolButtonBar::GetState(int32_t commandId) const {
    for (const ToolButton& button : buttons) {
        if (button.commandId == commandId) {
            return button.state;
        }
    }
    return Normal;
}

// A disabled button answers -1 like a gap between cells, which keeps it from being hovered or
// pressed.
int32_t ToolButtonBar::HitTest(Point p) const {
    for (int32_t i = 0; i < int32_t(buttons.size()); ++i) {
        if (buttons[size_t(i)].cell.Contains(p)) {
            return buttons[size_t(i)].state == Disabled ? -1 : i;
        }
    }
    return -1;
}

// The handlers receive an unpacked mouse event, so a message is put together again for the tool
// tip. They call this before their early returns, so the tip also sees events the buttons ignore.
void ToolButtonBar::RelayToToolTip(Platform::MessageKind kind, const Platform::MouseEvent& e) {
    if (!toolTip) {
        return;
    }
    Platform::Message message(GetId(), kind, 0, e.keys);
    message.point = e.point;
    toolTip->RelayEvent(message);
}

// Repainting only on a change matters because the timer calls this about ten times a second.
void ToolButtonBar::SetHover(int32_t index) {
    if (index != hover) {
        hover = index;
        Invalidate();
    }
}

void ToolButtonBar::OnSize(Platform::Size) { Invalidate(); }

void ToolButtonBar::OnLButtonDown(const Platform::MouseEvent& e) {
    RelayToToolTip(Platform::MessageKind::LButtonDown, e);
    const int32_t hit = HitTest(e.point);
    // A press that arrives while another button is still held is ignored.
    if (pressed != -1 || hit < 0) {
        return;
    }
    // With the capture held, the release reaches the bar even when the mouse has left it.
    SetCapture();
    pressed = hit;
    hover = -1;
    inside = true;
    Invalidate();
}

void ToolButtonBar::OnMouseMove(const Platform::MouseEvent& e) {
    RelayToToolTip(Platform::MessageKind::MouseMove, e);
    const int32_t hit = HitTest(e.point);
    if (pressed == -1) {
        SetHover(hit);
        return;
    }
    // Only the button that was pressed counts as a hit: sliding onto a neighbour shows neither as
    // pressed, and sliding back restores the pressed look.
    const bool over = hit == pressed;
    if (over != inside) {
        inside = over;
        Invalidate();
    }
}

void ToolButtonBar::OnLButtonUp(const Platform::MouseEvent& e) {
    RelayToToolTip(Platform::MessageKind::LButtonUp, e);
    if (pressed == -1) {
        return;
    }
    const ToolButton& button = buttons[size_t(pressed)];
    const int32_t commandId = button.commandId;
    // A button disabled while it was held down sends nothing either.
    const bool send = inside && button.state != Disabled;
    // The press is cleared before the capture is released, so an OnCaptureChanged caused by the
    // release finds nothing to cancel. The command and the decision to send were taken above, as
    // both depend on these values.
    pressed = -1;
    inside = false;
    hover = -1;
    if (GetCapture() == this) {
        ReleaseCapture();
    }
    if (send) {
        BarsLocal::PostCommand(*this, commandId);
    }
    Invalidate();
}

// Losing the capture to another window cancels the press without posting the command.
void ToolButtonBar::OnCaptureChanged(Platform::WindowId newHolder) {
    if (newHolder != GetId() && pressed != -1) {
        pressed = -1;
        hover = -1;
        inside = false;
        Invalidate();
    }
}

void ToolButtonBar::OnTimer(uint32_t timerId) {
    // GetCapture covers a capture held by another window too, so the buttons do not light up
    // during a drag elsewhere.
    if (timerId != HoverTimerId || GetCapture() || pressed != -1) {
        return;
    }
    // Catches the mouse leaving the bar, when no further move arrives here: the hit becomes -1 and
    // the hover look goes at the next tick.
    SetHover(HitTest(ScreenToClient(Platform::GetCursorPos())));
}

void ToolButtonBar::OnPaint(Canvas& target) {
    BarsLocal::PaintComposed(*this, target, [this](Canvas& canvas) {
        for (int32_t i = 0; i < int32_t(buttons.size()); ++i) {
            const ToolButton& button = buttons[size_t(i)];
            if (button.commandId == -1) {
                continue;
            }
            // The order of the tests sets the rank: disabled, then checked or held, then hover. A
            // held button with the mouse dragged off it falls through to the normal image, since
            // pressing has reset hover.
            int image = NormalImage;
            if (button.state == Disabled) {
                image = DisabledImage;
            } else if (button.state == Checked || (i == pressed && inside)) {
                image = PressedImage;
            } else if (i == hover) {
                image = HoverImage;
            }
            const SkinBitmap& picture = *button.images[size_t(image)];
            canvas.Copy(button.cell.TopLeft(), picture, picture.GetBounds());
        }
    });
}
