// The contents dialog's viewer: an edit control whose text can be selected, scrolled and copied, but not
// changed by typing.
#pragma once

#include "platform/widgets/Edit.h"

#include <cstdint>

class ReadOnlyEdit : public Platform::Edit {
public:
    // Whether a key-down reaches the edit: the keys that move, select and scroll (and F1 to F24 and the
    // like), and C while Ctrl is held; not backspace, space, delete, the digits and letters, the keypad
    // and the punctuation keys.
    static bool PassesKey(int32_t key, bool control);

protected:
    bool OnCreate() override;
    void OnKeyDown(const Platform::KeyEvent& key) override;
    void OnChar(uint32_t) override {}
};
