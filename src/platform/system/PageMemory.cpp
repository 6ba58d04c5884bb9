/*
 * Maps and unmaps private anonymous memory, turning both a zero size and MAP_FAILED into null, so
 * callers have one failure value to test.
 */
#include "platform/system/PageMemory.h"

#include <sys/mman.h>

namespace Platform {

void* AllocatePages(std::size_t bytes) {
    if (bytes == 0) {
        return nullptr;
    }
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
}

void FreePages(void* pages, std::size_t bytes) {
    if (pages != nullptr && bytes > 0) {
        munmap(pages, bytes);
    }
}

} // namespace Platform
