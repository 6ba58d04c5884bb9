// The control tree's base behaviour: values as window texts, edits passed to the owner.
#include "ui/UIControl.h"

#include "platform/window/Window.h"

UIControl::~UIControl() {
    if (ownsChildren) {
        // Later rows first: a section goes after the rows inside it.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            delete *it;
        }
    }
    children.clear();
}

std::string UIControl::GetValue() {
    Platform::Window* window = GetWnd();
    return window != nullptr ? window->GetText() : std::string();
}

void UIControl::SetValue(const std::string& text, bool final, bool notify) {
    if (Platform::Window* window = GetWnd()) {
        window->SetText(text);
        window->Invalidate();
        window->Update();
    }
    if (owner != nullptr && !text.empty() && notify) {
        owner->OnControl(id, text, final);
    }
}

void UIControl::OnControl(int32_t childId, const std::string& text, bool final) {
    if (owner != nullptr) {
        owner->OnControl(childId, text, final);
    }
}

Platform::Window* UIControl::GetPanelWnd() { return owner != nullptr ? owner->GetPanelWnd() : nullptr; }

void UIControl::FocusNext(UIControl* control) {
    if (owner != nullptr) {
        owner->FocusNext(control);
    }
}

void UIControl::RegisterFocusable(UIControl* control) {
    if (owner != nullptr) {
        owner->RegisterFocusable(control);
    }
}
