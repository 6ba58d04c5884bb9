// The read-only viewer.
#include "reporter/ReadOnlyEdit.h"

#include "platform/widgets/Widget.h"

// Lets the base edit see only the key-downs that PassesKey accepts, so backspace (8), space (32)
// and delete (46) never reach it. Read-only is set once the base control has been created.
bool ReadOnlyEdit::PassesKey(int32_t key, bool control) {
    if (key == 'C' && control) {
        return true;
    }
    return (key >= 0 && key <= 7) || (key >= 9 && key <= 31) || (key >= 33 && key <= 45) || key == 47 ||
           (key >= 91 && key <= 95) || (key >= 112 && key <= 183);
}

bool ReadOnlyEdit::OnCreate() {
    if (!Platform::Edit::OnCreate()) {
        return false;
    }
    SetReadOnly(true);
    return true;
}

void ReadOnlyEdit::OnKeyDown(const Platform::KeyEvent& key) {
    if (PassesKey(key.key, Platform::ControlHeld())) {
        Platform::Edit::OnKeyDown(key);
    }
}
