// Long computations (the lightmap build) show their progress in a window of the user interface and let
// the program answer its windows between their steps. The computation asks for a window here; the user
// interface installs the maker of its progress dialog, and until it does the window shows nothing.
#pragma once

#include <cstdint>
#include <memory>

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;

    // Shows the window with the title; the flag becomes false now and true when the user cancels (the
    // computation looks at it at its next progress update).
    virtual void Start(const char* title, bool* cancel) = 0;
    virtual void SetRange(int32_t steps) = 0;
    virtual void SetPos(int32_t position) = 0;
};

using ProgressWindowMaker = std::unique_ptr<ProgressWindow> (*)();
// Null restores the stand-in.
void SetProgressWindowMaker(ProgressWindowMaker maker);
std::unique_ptr<ProgressWindow> CreateProgressWindow();

// Handles every message that is waiting (the program's key filters first, as its loop does). When
// one of them is the request to quit, the request is posted again, for the program's loop to see
// once the computation has returned, and the result is false.
bool PumpMessages();
