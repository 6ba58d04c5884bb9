// A prompt that answers OK at once and keeps the texts it was asked to show, in order.
#pragma once

#include "core/Prompter.h"

#include <string>
#include <vector>

class RecordingPrompter : public Prompter {
public:
    int Show(const std::string& text, unsigned flags) override {
        (void)flags;
        texts.push_back(text);
        return 1;
    }
    std::vector<std::string> texts;
};
