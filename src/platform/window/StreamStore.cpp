#include "platform/window/StreamStore.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Platform {

namespace {

constexpr size_t LineBytes = 64;
// Below this a row is copied as usual: streaming pays only for a few whole lines.
constexpr size_t MinStreamedBytes = 2 * LineBytes;

} // namespace

void StreamPixels(uint32_t* to, const uint32_t* from, size_t count) {
    const size_t bytes = count * sizeof(uint32_t);
#if defined(__SSE2__)
    if (bytes >= MinStreamedBytes) {
        // Up to the first line boundary of the target as usual, then whole lines, then the rest.
        const size_t head = (LineBytes - (reinterpret_cast<uintptr_t>(to) & (LineBytes - 1))) & (LineBytes - 1);
        if (head % sizeof(uint32_t) == 0) {
            const size_t headPixels = head / sizeof(uint32_t);
            std::memcpy(to, from, head);
            to += headPixels;
            from += headPixels;
            count -= headPixels;
            const size_t lines = count * sizeof(uint32_t) / LineBytes;
            auto* out = reinterpret_cast<__m128i*>(to);
            const auto* in = reinterpret_cast<const __m128i*>(from);
            for (size_t i = 0; i < lines; ++i, out += 4, in += 4) {
                const __m128i a = _mm_loadu_si128(in);
                const __m128i b = _mm_loadu_si128(in + 1);
                const __m128i c = _mm_loadu_si128(in + 2);
                const __m128i d = _mm_loadu_si128(in + 3);
                _mm_stream_si128(out, a);
                _mm_stream_si128(out + 1, b);
                _mm_stream_si128(out + 2, c);
                _mm_stream_si128(out + 3, d);
            }
            const size_t linePixels = lines * LineBytes / sizeof(uint32_t);
            std::memcpy(to + linePixels, from + linePixels, (count - linePixels) * sizeof(uint32_t));
            return;
        }
    }
#endif
    std::memcpy(to, from, bytes);
}

void EndStreaming() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace Platform
