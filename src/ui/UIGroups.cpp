// The panel's title, its sections and the label, button and toggle rows.
#include "ui/UIGroups.h"

#include "core/App.h"
#include "platform/font/Font.h"
#include "platform/resource/ControlStyle.h"
#include "platform/ResourceIds.h"
#include "platform/window/Canvas.h"
#include "ui/SkinControlsLocal.h"
#include "ui/UIHost.h"
#include "ui/UIPanelLocal.h"

#include <algorithm>

using Platform::Canvas;
using Platform::Point;
using Platform::Rect;

// ---- UITitleGroup ----

UITitleGroup::UITitleGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& text,
                           int32_t objectClassId)
    : UIControl(ownerControl, rowId), caption(text), classId(objectClassId) {
    Platform::Font* titleFont = UIPanelLocal::TitleFont();
    const int lineHeight = titleFont != nullptr ? titleFont->GetMetrics().lineHeight : 0;
    // The height leaves room for the taller of the icon and the caption line plus the 3-pixel bar
    // that OnPaint draws at the bottom. With a character height of 16 and a caption line of 20 it
    // is 16 * 2 / 8 + max(36, 23) = 40. The bottom of the rectangle passed in is not used.
    const int height = UIPanelLocal::CharHeight() * 2 / 8 + std::max(IconHeight, lineHeight + 3);
    Platform::Window* parent = ownerControl != nullptr ? ownerControl->GetWnd() : nullptr;
    if (parent == nullptr || !CreateChild(*parent, {rect.left, rect.top, rect.right, rect.top + height}, 0, 0)) {
        App::Get().FatalError("Error creating title group window");
        return;
    }
    // OnPaint draws from the caption member; the window text is what the inherited GetValue
    // returns.
    SetText(caption);
    Show(Platform::ShowMode::ShowNoActivate);
    Update();
}

UITitleGroup::~UITitleGroup() { Destroy(); }

// Runs once, on the first paint. The flag is set before anything can fail, so a class without a
// picture is looked up once and the title then stays without an icon. Frames lie in pairs, so
// class image 3 is cut from the strip at x = 3 * 2 * 39 = 234.
void UITitleGroup::MakeIcon() {
    iconMade = true;
    const int32_t index = GetUIHost().GetClassImage(classId);
    SkinBitmap* strip = UIPanelLocal::ToolImages();
    SkinBitmap* mask = UIPanelLocal::ToolImageMask();
    if (index < 0 || strip == nullptr || mask == nullptr || strip->IsEmpty() || mask->IsEmpty()) {
        return;
    }
    icon = std::make_unique<SkinBitmap>(IconWidth, IconHeight);
    const Rect client = GetClientRect();
    // This must be the same position at which OnPaint draws the icon, because the background under
    // it is filled for that spot on the screen. A client height of 40 gives y = 20 - 18 = 2.
    const Point at{0, client.Height() / 2 - IconHeight / 2};
    {
        Canvas canvas(*icon);
        SkinControlsLocal::FillBackground(canvas, icon->GetBounds(), ClientToScreen(at));
    }
    // Each icon of the strip has a normal and a disabled frame side by side.
    strip->BlendMasked(*icon, {0, 0}, Rect::FromSize({index * 2 * IconWidth, 0}, {IconWidth, IconHeight}), *mask,
                       {0, 0});
}

void UITitleGroup::OnPaint(Canvas& target) {
    if (!iconMade) {
        MakeIcon();
    }
    SkinControlsLocal::PaintComposed(*this, target, [&](Canvas& canvas, Point origin) {
        const Rect client = GetClientRect();
        Platform::Font* titleFont = UIPanelLocal::TitleFont();
        const int captionWidth = titleFont != nullptr ? titleFont->MeasureText(caption).width : 0;
        // The icon gives way to the caption, decided anew at each paint. In a title 215 pixels
        // wide a caption of 172 still leaves 215 - 172 - 43 = 0 and keeps the icon; one of 173
        // drops it and starts at 4.
        iconShown = icon != nullptr && client.Width() - captionWidth - TextIndent >= 0;
        textLeft = 4;
        if (iconShown) {
            icon->Draw(canvas, Rect::FromSize({0, client.Height() / 2 - IconHeight / 2}, {IconWidth, IconHeight}));
            textLeft = TextIndent;
        }
        if (const UISkin* skin = UISkin::Get()) {
            const Rect bar{0, client.Height() - 3, client.Width(), client.Height()};
            skin->DrawSmallFrame(canvas, bar, origin + bar.TopLeft(), FrameKind::TopStrip);
        }
        canvas.SetFont(titleFont);
        canvas.SetTextColour(CaptionColour);
        canvas.SetBackMode(Platform::BackMode::Transparent);
        // The text box ends where the bar begins, so the caption is centred in the space above the
        // bar.
        Rect box{textLeft, 0, client.Width(), client.Height() - 3};
        using namespace Platform::TextFormat;
        canvas.DrawText(caption, box, SingleLine | VCenter);
    });
}

// ---- UIGroup ----

UIGroup::UIGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& text, bool canCollapse)
    : UIControl(ownerControl, rowId), caption(text),
      collapsedHeader(std::make_unique<SkinBitmap>(SkinBitmapId::SectionHeader, text, 5)),
      expandedHeader(std::make_unique<SkinBitmap>(SkinBitmapId::SectionHeaderExpanded, text, 5)),
      collapsible(canCollapse), headerHeight(collapsedHeader->Height()) {
    Platform::Window* parent = ownerControl != nullptr ? ownerControl->GetWnd() : nullptr;
    // A header bitmap without height still gives a window one pixel high. This height is
    // provisional: Layout sets the real one from the rows.
    const int height = std::max(headerHeight, 1);
    if (parent == nullptr ||
        !CreateRow(*parent, {rect.left, rect.top, rect.right, rect.top + height}, 0, "Error creating uigroup window")) {
        return;
    }
    Platform::Theme::SetWindowFont(*this, GetInterfaceFont(), false);
    SetText(caption);
}

// The window goes while the headers and this class's overrides still exist, so a call made during
// its destruction finds a whole object.
UIGroup::~UIGroup() { Destroy(); }

Platform::Window* UIGroup::GetOwnerWnd() { return owner != nullptr ? owner->GetWnd() : nullptr; }

// The base class ignores a button click, so the section has to pass it on for the panel to hear of
// its rows' buttons.
void UIGroup::OnButton(int32_t buttonId) {
    if (owner != nullptr) {
        owner->OnButton(buttonId);
    }
}

void UIGroup::OnPaint(Canvas& target) {
    SkinControlsLocal::PaintComposed(*this, target, [&](Canvas& canvas, Point) {
        if (!collapsible) {
            return;
        }
        const Rect client = GetClientRect();
        canvas.SetPen(Platform::Pen::Solid(UIPanelLocal::SectionFrameColour));
        canvas.SetBrush(Platform::Brush());
        // The frame's top edge runs through the middle of the header, which is drawn last and so
        // lies over the line. A header 16 pixels high puts the edge at y = 8.
        const int top = headerHeight / 2;
        canvas.Draw3dRect({0, top, client.right, client.bottom}, UIPanelLocal::SectionFrameColour,
                          UIPanelLocal::SectionFrameColour);
        canvas.SetTextColour(NormalTextColour);
        canvas.SetFont(GetInterfaceFont());
        (expanded ? expandedHeader : collapsedHeader)->DrawTransparent(canvas, {6, 0});
    });
}

void UIGroup::OnLButtonDown(const Platform::MouseEvent& e) {
    if (collapsible && e.point.y >= 0 && e.point.y < headerHeight) {
        SetExpanded(!expanded);
    }
}

// The flag changes before the owner's Layout is called, because the section's own Layout reads it
// to show or hide the rows. Nothing is moved here, and asking for the present state causes no
// layout.
void UIGroup::SetExpanded(bool expand) {
    if (!collapsible || expand == expanded) {
        return;
    }
    expanded = expand;
    if (owner != nullptr) {
        owner->Layout();
    }
}

// Stacks the rows in the order they were added and fits the section's height to them. With a
// header of 16 and rows of 16 and 22 the rows go to y = 21 and 42, and the section ends at 42 + 22
// + 5 + 5 = 74; collapsed it is 16 + 5 = 21 high.
void UIGroup::Layout() {
    for (UIControl* child : children) {
        if (Platform::Window* window = child->GetWnd()) {
            // Expanding shows every row, including one that was hidden on its own.
            window->Show(expanded ? Platform::ShowMode::ShowNoActivate : Platform::ShowMode::Hide);
        }
    }
    int y = collapsible ? headerHeight + RowGap : RowGap;
    if (expanded) {
        for (UIControl* child : children) {
            Platform::Window* window = child->GetWnd();
            if (window == nullptr) {
                continue;
            }
            const Rect r = window->GetRectInParent();
            // A right-hand button moves back up by 27, the 22-pixel button above it plus the gap.
            // After a left-hand button at 21, y is 48, and 48 - 27 = 21 puts both on one line. A
            // change to the button height or RowGap must change RightHandOffset too.
            y += child->GetLayoutOffset();
            if (r.top != y) {
                window->Move(Rect::FromSize({r.left, y}, r.GetSize()));
            }
            y += r.Height() + RowGap;
        }
        y += RowGap;
    }
    const Rect mine = GetRectInParent();
    // The frame reaches down to the client's bottom, so a new height needs a repaint.
    if (mine.Height() != y) {
        Move(Rect::FromSize(mine.TopLeft(), {GetClientRect().Width(), y}));
        Invalidate();
    }
}

// ---- UIStaticGroup ----

UIStaticGroup::UIStaticGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& text,
                             const std::string& labelText)
    : UIControl(ownerControl, rowId) {
    Platform::Window* parent = ownerControl != nullptr ? ownerControl->GetWnd() : nullptr;
    if (parent == nullptr || !CreateRow(*parent, {rect.left, rect.top, rect.right, rect.top + 16}, rowId,
                                        "Error creating UIStatic group window")) {
        return;
    }
    // Label and value share this edge: a longer label narrows the value, whose right end stays at
    // 172.
    const int left = UIPanelLocal::ControlLeft(labelText, 172 - 40);
    label.Create(*this, {0, 0, left, 16}, 0, labelText);
    value.Create(*this, {left, 0, 172, 16}, 0, text);
    value.ModifyStyle(Platform::ControlStyle::Sunken, 0);
}

UIStaticGroup::~UIStaticGroup() { Destroy(); }

// Nothing is reported to the owner, even with notify, and an empty text simply clears the display.
void UIStaticGroup::SetValue(const std::string& text, bool, bool) {
    value.SetText(text);
    value.Invalidate();
}

void UIStaticGroup::Enable(bool enable) {
    Platform::Window::Enable(enable);
    label.Enable(enable);
    value.Enable(enable);
}

// ---- UIButtonGroup ----

UIButtonGroup::UIButtonGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, const std::string& caption,
                             bool rightHand)
    : SkinButton(0), UIControl(ownerControl, rowId), layoutOffset(rightHand ? RightHandOffset : 0) {
    Platform::Window* parent = ownerControl != nullptr ? ownerControl->GetWnd() : nullptr;
    // With rect.left at 0 the left-hand button covers 0 to 83 and the right-hand one 86 to 169,
    // which leaves 3 pixels between them.
    const int left = rightHand ? rect.left + LabelWidth : rect.left;
    if (parent != nullptr) {
        Create(*parent, {left, rect.top, left + 83, rect.top + 22}, rowId, caption);
    }
}

UIButtonGroup::~UIButtonGroup() { Destroy(); }

bool UIButtonGroup::OnReflectedCommand(int32_t code) {
    if (code != Platform::Notify::Clicked) {
        return false;
    }
    if (owner != nullptr) {
        owner->OnButton(id);
    }
    // The click counts as used even when there is no owner to tell.
    return true;
}

// ---- UIToggleGroup ----

UIToggleGroup::UIToggleGroup(UIControl* ownerControl, int32_t rowId, const Rect& rect, int32_t initial,
                             const std::string& caption)
    : UIControl(ownerControl, rowId) {
    Platform::Window* parent = ownerControl != nullptr ? ownerControl->GetWnd() : nullptr;
    if (parent != nullptr) {
        Create(*parent, {rect.left, rect.top, rect.left + LabelWidth, rect.top + 22}, rowId, caption);
    }
    SetState(initial);
}

UIToggleGroup::~UIToggleGroup() { Destroy(); }

void UIToggleGroup::SetState(int32_t value) {
    state = value;
    switch (value) {
    case 0:
        Platform::Window::Enable(true);
        SetChecked(false);
        break;
    case 1:
        Platform::Window::Enable(true);
        SetChecked(true);
        break;
    case -1:
        // The checked look is left alone, so a button that was down stays down while disabled.
        Platform::Window::Enable(false);
        break;
    // A value such as 2 changes neither look nor enabling now, but after the next click the button
    // shows up, since only 1 counts as down.
    default:
        break;
    }
}

bool UIToggleGroup::OnReflectedCommand(int32_t code) {
    if (code != Platform::Notify::Clicked) {
        return false;
    }
    // The button flipped its look on the press; the panel sets the state it really has.
    SetChecked(state == 1);
    // The owner is told last, so a SetState it makes in answer is not overwritten by the restored
    // look.
    if (owner != nullptr) {
        owner->OnButton(id);
    }
    return true;
}
