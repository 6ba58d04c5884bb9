// The refusal log shared by the file readers of the platform layer.
#include "platform/decode/DecodeLocal.h"

#include "platform/decode/ImageFile.h"
#include "platform/system/Diagnostics.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace Platform {

// The reason is formatted into a fixed buffer first, so one that is too long is cut to 1023
// characters.
bool Refuse(const char* function, const char* name, const char* format, ...) {
    char reason[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    Logf("%s: %s: %s", function, name && *name ? name : "(memory)", reason);
    return false;
}

// Both sides arrive as 64-bit values, so a reader can pass what the file claims before narrowing
// it to int.
bool CheckImageSize(const char* function, const char* name, int64_t width, int64_t height) {
    if (width < 1 || height < 1 || width > MaxImageSide || height > MaxImageSide) {
        return Refuse(function, name, "image size %" PRId64 " x %" PRId64 " is outside 1 .. %d", width, height,
                      MaxImageSide);
    }
    // The sides are known to be positive here, so the unsigned casts keep their values. 8192 x
    // 8192 takes exactly 256 MiB and passes.
    if (!WithinDecodeBudget(uint64_t(width), uint64_t(height))) {
        return Refuse(function, name, "%s (%" PRId64 " x %" PRId64 " pixels)", DecodeBudgetReason, width, height);
    }
    return true;
}

} // namespace Platform
