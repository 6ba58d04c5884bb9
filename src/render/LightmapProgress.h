// What the lightmap build shows while it works and how it learns that the user wants it to stop: a
// progress window with a bar and a Cancel button, the program's message pump, and the millisecond clock
// that spaces the two out. The user interface supplies the window over its progress dialog; tests supply
// fakes that cancel on cue and a clock of their own.
#pragma once

#include <cstdint>

class LightmapProgress {
public:
    virtual ~LightmapProgress() = default;

    // Shows the window with the title; the Cancel button is not pressed yet.
    virtual void Start(const char* title) = 0;
    // The bar runs from 0 to steps.
    virtual void SetRange(int32_t steps) = 0;
    virtual void SetPos(int32_t position) = 0;
    // Handles the messages that wait, Cancel's among them. False when one of them asked the program to
    // quit: the build then stops, and the program ends once it has returned.
    virtual bool Pump() = 0;
    // True once the user pressed Cancel.
    virtual bool IsCancelled() const = 0;
    // Milliseconds of a clock that only moves forward (wrapping like a 32-bit tick count); the platform's
    // clock unless a test has its own.
    virtual uint32_t GetMilliseconds() const;
};
