/*
 * Turns the button set and default-button bits of prompt flags into the id of the default button.
 */
#include "core/Prompter.h"

int DefaultPromptButton(unsigned flags) {
    using namespace PromptResult;
    static constexpr int s_buttons[][3] = {
        {Ok, Ok, Ok},      {Ok, Cancel, Cancel}, {Abort, Retry, Ignore},
        {Yes, No, Cancel}, {Yes, No, No},        {Retry, Cancel, Cancel},
    };
    unsigned set = flags & PromptFlags::ButtonMask;
    unsigned which = (flags & PromptFlags::DefaultButtonMask) >> 8;
    if (set >= sizeof s_buttons / sizeof s_buttons[0]) {
        set = 0;
    }
    // YesNo with DefaultButton2 (0x104) takes row 4, column 1: No. A column past the third falls
    // back to the first.
    return s_buttons[set][which < 3 ? which : 0];
}
