// Writing 24-bit BMP files: uncompressed, bottom-up, rows padded to four bytes, with the 54-byte
// header. The reader is DecodeBmp in ImageFile.h.
#pragma once

#include "platform/decode/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// The whole file in memory; false (and nothing in `out`) for an empty image or one too large for the
// format's 32-bit sizes. Alpha is dropped.
bool EncodeBmp(const Image& image, std::vector<uint8_t>& out);

// Writes the file as ReplaceFile does, so that a failed write leaves an existing file as it was. Logs
// "Error writing %s" and returns false on any failure, with the reason as a sentence in `reason`.
bool WriteBmpFile(const char* path, const Image& image, std::string* reason = nullptr);

} // namespace Platform
