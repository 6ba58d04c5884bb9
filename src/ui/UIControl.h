// The interface shared by the property panel and every control in it: the panel, its title and
// sections, the row groups and the edits and sliders inside them.
//
// Controls form a tree of owners: a row's owner is its section, a section's owner is the panel. Edits
// travel up the tree as OnControl(id, text, final) until they reach the panel (PropDlg::OnControl),
// which applies them and pushes every value down again with SetValue(text, final, notify = false).
// A text is final when the edit is complete (a typed value, a released slider); a slider drag sends
// non-final texts before its final one. Button, toggle, check box and radio rows also tell their
// owner OnButton(id) after a click.
#pragma once

#include "platform/Forward.h"

#include <cstdint>
#include <string>
#include <vector>

class UIControl {
public:
    UIControl(UIControl* ownerControl, int32_t controlId) : id(controlId), owner(ownerControl) {}
    virtual ~UIControl();
    UIControl(const UIControl&) = delete;
    UIControl& operator=(const UIControl&) = delete;

    virtual void OnButton(int32_t buttonId) { (void)buttonId; }
    // The window text of the control's window.
    virtual std::string GetValue();
    // Shows a value: the window text, repainted at once. With notify, a text that is not empty is
    // reported to the owner (an empty value never travels upwards).
    virtual void SetValue(const std::string& text, bool final, bool notify);
    // An edit from below; the base passes it to the owner.
    virtual void OnControl(int32_t childId, const std::string& text, bool final);
    virtual Platform::Window* GetWnd() = 0;
    // The panel's window, asked through the owners.
    virtual Platform::Window* GetPanelWnd();
    virtual void Enable(bool enable) = 0;
    virtual bool IsEnabled() = 0;
    void AddChild(UIControl* control) { children.push_back(control); }
    virtual bool IsSection() const { return false; }
    virtual void Layout() {}
    // The vertical offset a section adds when it places this control (a right-hand button sits beside
    // the left-hand one above it).
    virtual int32_t GetLayoutOffset() const { return 0; }
    // Whether the control takes the keyboard focus in the panel's Tab order (the number edits).
    virtual bool CanFocus() const { return false; }
    // Moves the focus on from a control; the panel does it, the others ask their owner.
    virtual void FocusNext(UIControl* control);
    virtual void RegisterFocusable(UIControl* control);
    virtual void SetFocus() {}
    // A click or other notification of a control window whose parent is this control's window: the
    // parent hands it back to the control that sent it. False when the control does not use it.
    virtual bool OnReflectedCommand(int32_t code) {
        (void)code;
        return false;
    }

    // The property id of the row the control shows (sub-controls: their own small id).
    int32_t GetRowId() const { return id; }
    UIControl* GetOwner() const { return owner; }
    const std::vector<UIControl*>& GetChildren() const { return children; }

protected:
    int32_t id;
    UIControl* owner;
    std::vector<UIControl*> children;
    // Destroying the control deletes its children (only the panel owns them).
    bool ownsChildren = false;
};
