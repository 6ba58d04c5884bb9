// The base of the standard controls: notifications to the parent, the codes a control gives the dialog
// manager, and the keys it leaves to its dialog (Tab, Enter, Escape and the arrows between buttons).
#pragma once

#include "platform/widgets/Forward.h"
#include "platform/window/Window.h"

#include <cstdint>

namespace Platform {

// Notification codes in a control's command message to its parent (param2).
namespace Notify {
constexpr int32_t Clicked = 0;
constexpr int32_t DoubleClicked = 1;
constexpr int32_t SelectionChanged = 2; // list box, combo box, list view selection
constexpr int32_t Changed = 3;          // edit text changed, trackbar moved, check box of a list row toggled
constexpr int32_t SetFocus = 4;
constexpr int32_t KillFocus = 5;
constexpr int32_t MaxText = 6; // an edit refused input beyond its limit
constexpr int32_t DropDown = 7;
constexpr int32_t CloseUp = 8;
constexpr int32_t Scrolled = 9; // trackbar: the thumb was released (the value is final)
} // namespace Notify

// Answers of the get-dialog-code message: what a control wants from the dialog manager.
namespace DialogCode {
constexpr int32_t WantArrows = 0x0001;
constexpr int32_t WantTab = 0x0002;
constexpr int32_t WantAllKeys = 0x0004; // Enter and Escape as well
constexpr int32_t DefaultPushButton = 0x0010;
constexpr int32_t PushButton = 0x0020;
constexpr int32_t RadioButton = 0x0040;
constexpr int32_t WantChars = 0x0080;
constexpr int32_t Static = 0x0100;
constexpr int32_t Button = 0x2000;
} // namespace DialogCode

class Widget : public Window {
public:
    // The nearest dialog the control sits in, or null.
    Dialog* GetDialog() const;
    int32_t GetDialogCode() { return int32_t(Send(MessageKind::GetDialogCode)); }

protected:
    // Tells the parent through a command message; sent at once, or posted to arrive after this handler.
    void NotifyParent(int32_t code, bool post = false);
    // Hands a key the control does not use to its dialog; true when the dialog took it.
    bool ForwardDialogKey(const KeyEvent& key);
    // Keys reach the control's own handling first; unhandled ones go to the dialog.
    void OnKeyDown(const KeyEvent& key) override { ForwardDialogKey(key); }
    // Repaints on enabling, focus changes and font changes, which every control shows.
    void OnEnable(bool) override { Invalidate(); }
    void OnSetFocus(WindowId) override;
    void OnKillFocus(WindowId) override;
    bool OnEraseBackground(Canvas&) override { return true; }
    bool HasFocus() const { return GetFocus() == this; }
    // Owner drawing: the record of the whole control, and the request to the parent to draw it.
    DrawItem MakeDrawItem(Canvas& canvas, const Rect& rect);
    void AskParentToDraw(DrawItem& item);
};

// Whether a modifier key is held for the key message being handled.
bool ShiftHeld();
bool ControlHeld();
bool AltHeld();

} // namespace Platform
