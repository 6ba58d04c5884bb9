// Buttons: push buttons (one of them the dialog's default), check boxes, radio buttons and group boxes,
// chosen by the kind bits of the style (ControlStyle::PushButton and the rest). Owner-drawn buttons leave
// their painting to the owner's draw-item handler, or to a subclass's OnDrawItem.
#pragma once

#include "platform/widgets/Widget.h"
#include "platform/window/ButtonPress.h"

namespace Platform {

// Check states.
constexpr int32_t Unchecked = 0;
constexpr int32_t Checked = 1;
constexpr int32_t Indeterminate = 2;

class Button : public Widget {
public:
    uint32_t GetKind() const;
    bool IsPushButton() const;
    int32_t GetCheck() { return int32_t(Send(MessageKind::GetCheck)); }
    void SetCheck(int32_t state) { Send(MessageKind::SetCheck, state); }
    // Shows the ring of the button that Enter presses (dialogs move it to the focused push button).
    void SetDefault(bool isDefault);
    // The click as the user makes it: toggles a check box, checks a radio button, tells the parent. A
    // mouse click is posted; a key that clicks sends it at once, so that what is typed after the key
    // reaches the dialog after the click has been handled.
    enum class Delivery { Post, Send };
    void Click(Delivery delivery = Delivery::Post);

protected:
    void OnPaint(Canvas& canvas) override;
    void OnDrawItem(DrawItem& item) override;
    void OnLButtonDown(const MouseEvent& e) override;
    void OnLButtonDoubleClick(const MouseEvent& e) override { OnLButtonDown(e); }
    void OnMouseMove(const MouseEvent& e) override;
    void OnLButtonUp(const MouseEvent& e) override;
    void OnCaptureChanged(WindowId holder) override;
    void OnKeyDown(const KeyEvent& key) override;
    void OnKeyUp(const KeyEvent& key) override;
    int32_t OnGetDialogCode() override;
    void OnSetCheck(int32_t state) override;
    int32_t OnGetCheck() override { return check; }

private:
    void UncheckGroupSiblings();
    bool LooksPressed() const { return spaceDown || press.LooksPressed(); }
    ButtonPress press;      // the left button's press
    bool spaceDown = false; // space is held on the button
    int32_t check = Unchecked;
};

// The windows of a control's group: from the window with the group style at or before it, up to the
// next window with the group style.
std::vector<Window*> GetGroupMembers(Window& member);
// The buttons of one radio group, in order: from the group's first window (the one with the group
// style, walking back) to the window before the next group starts. Only radio buttons are listed.
std::vector<Window*> GetRadioGroup(Window& member);

} // namespace Platform
