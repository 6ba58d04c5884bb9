// The widget base of the standard controls: parent notifications and the hand-over of dialog keys.
#include "platform/widgets/Widget.h"

#include "platform/widgets/Dialog.h"
#include "platform/window/Input.h"

namespace Platform {

// Links a control to the windows above it. Notifications and owner-draw requests go to the direct
// parent as messages, while unused keys go to the nearest enclosing dialog, found by walking up
// the parents. Without a parent or dialog these calls do nothing. The modifier helpers just query
// the key state.
bool ShiftHeld() { return IsKeyDown(Key::Shift); }
bool ControlHeld() { return IsKeyDown(Key::Control); }
bool AltHeld() { return IsKeyDown(Key::Alt); }

Dialog* Widget::GetDialog() const {
    // Starts at the parent, so a control that is itself a dialog does not find itself.
    for (Window* w = GetParent(); w; w = w->GetParent()) {
        if (auto* dialog = dynamic_cast<Dialog*>(w)) {
            return dialog;
        }
    }
    return nullptr;
}

void Widget::NotifyParent(int32_t code, bool post) {
    Window* parent = GetParent();
    if (!parent) {
        return;
    }
    if (post) {
        parent->Post(MessageKind::Command, GetControlId(), code, GetId());
    } else {
        // The parent's handler runs before this returns, so callers should have their own state up
        // to date first.
        parent->Send(MessageKind::Command, GetControlId(), code, GetId());
    }
}

bool Widget::ForwardDialogKey(const KeyEvent& key) {
    Dialog* dialog = GetDialog();
    // False when there is no dialog, so the caller can tell the key went unused.
    return dialog && dialog->HandleDialogKey(*this, key.key);
}

DrawItem Widget::MakeDrawItem(Canvas& canvas, const Rect& rect) {
    DrawItem item;
    item.canvas = &canvas;
    item.control = GetId();
    item.controlId = GetControlId();
    item.rect = rect;
    item.focused = HasFocus();
    item.disabled = !IsEnabled();
    return item;
}

void Widget::AskParentToDraw(DrawItem& item) {
    if (Window* parent = GetParent()) {
        Message message(parent->GetId(), MessageKind::DrawItem);
        // Only the address travels; the item must live until the parent has finished drawing.
        message.data = &item;
        message.source = GetId();
        SendMessage(message);
    }
}

void Widget::OnSetFocus(WindowId) {
    Invalidate();
    NotifyParent(Notify::SetFocus);
}

void Widget::OnKillFocus(WindowId) {
    Invalidate();
    NotifyParent(Notify::KillFocus);
}

} // namespace Platform
