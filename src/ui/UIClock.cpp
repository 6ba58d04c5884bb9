// The user interface's clock hook.
#include "ui/UIClock.h"

#include "core/Timing.h"

namespace {
UIClockFunction s_clock = nullptr;
}

int64_t UIClockMs() { return s_clock != nullptr ? s_clock() : TimeMs(); }

void SetUIClock(UIClockFunction clock) { s_clock = clock; }
