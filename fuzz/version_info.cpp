// Fuzz target: the version-note and build-ID reader on arbitrary bytes, laid out as a file and as a mapped
// image.
#include "platform/system/VersionInfo.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::ElfBufferSource source(data, size);
    for (Platform::ElfLayout layout : {Platform::ElfLayout::File, Platform::ElfLayout::Memory}) {
        Platform::VersionFields fields;
        if (Platform::ReadVersionFields(source, layout, fields)) {
            // Texts are always terminated within their fields.
            if (strnlen(fields.company, sizeof fields.company) == sizeof fields.company ||
                strnlen(fields.product, sizeof fields.product) == sizeof fields.product ||
                strnlen(fields.description, sizeof fields.description) == sizeof fields.description) {
                __builtin_trap();
            }
        }
        uint8_t buildId[64];
        if (Platform::ReadElfBuildId(source, layout, buildId, sizeof buildId) > sizeof buildId) {
            __builtin_trap();
        }
    }
    return 0;
}
