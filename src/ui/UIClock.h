// The millisecond clock of the user interface's timed behaviour (slider arrow repeats, the progress
// bar's paint throttle). It reads the program's clock; tests put a clock of their own in its place.
#pragma once

#include <cstdint>

using UIClockFunction = int64_t (*)();

int64_t UIClockMs();
// Null restores the program's clock.
void SetUIClock(UIClockFunction clock);
