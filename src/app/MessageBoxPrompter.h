// The program's questions and notices as the windowing layer's message box over the main window: the
// buttons and the icon that the prompt flags choose, the program's name as the caption.
#pragma once

#include "core/Prompter.h"

#include <string>

class MessageBoxPrompter final : public Prompter {
public:
    int Show(const std::string& text, unsigned flags) override;
};
