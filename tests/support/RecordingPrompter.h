// A prompt that answers at once (OK, unless a test sets another answer) and keeps the texts it was asked
// to show, in order, with their flags.
#pragma once

#include "core/Prompter.h"

#include <string>
#include <vector>

class RecordingPrompter : public Prompter {
public:
    int Show(const std::string& text, unsigned shownFlags) override {
        texts.push_back(text);
        flags.push_back(shownFlags);
        return answer;
    }
    std::vector<std::string> texts;
    std::vector<unsigned> flags;
    int answer = 1;
};
