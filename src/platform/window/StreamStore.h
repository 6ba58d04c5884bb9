// Writing rows of 32-bit pixels into a large picture that nothing reads again soon (a finished frame going
// to its window, a drawn tile going back to its frame). The whole cache lines of the target are written
// past the caches: they are not read in before they are written, and they do not push out of the caches
// what the drawing still needs. The partial lines at either end of a row are written as usual.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Platform {

// count pixels from `from` to `to`; the two must not overlap.
void StreamPixels(uint32_t* to, const uint32_t* from, size_t count);
// Streamed writes are not ordered with the thread's other writes: a thread calls this after its last
// StreamPixels and before it lets another thread read the pixels (ending a pool item, releasing a lock).
void EndStreaming();

} // namespace Platform
