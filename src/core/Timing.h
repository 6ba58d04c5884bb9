// The program's millisecond clock, read from the high-resolution counter.
#pragma once

#include <cstdint>

// Remembers the counter's value now, the zero of TimeMs. Called once at start-up.
void TimeInit();
// Milliseconds since TimeInit (since the first call when TimeInit was not called).
int64_t TimeMs();
