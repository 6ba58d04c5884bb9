// Memory in whole pages, straight from the system and given back to it the moment it is freed: for large
// buffers that grow and shrink with the work of a frame. The allocator would keep freed room of that size
// for itself, in the area of whichever thread freed it, where another thread's next frame does not find it.
// Pages are not cleared in advance: a page is made (zeroed) the first time it is written, so room that is
// never used costs no memory.
#pragma once

#include <cstddef>

namespace Platform {

// Room for bytes, rounded up to whole pages; null when the system has none.
void* AllocatePages(std::size_t bytes);
// Gives back room from AllocatePages, with the size it was asked for.
void FreePages(void* pages, std::size_t bytes);

} // namespace Platform
