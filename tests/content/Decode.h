// Small readers for the tests: a JPEG decoder over libjpeg and a file loader, so that the tests can
// check what the encoders and generators wrote.
#pragma once

#include <cstddef>

#include "platform/decode/Image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ContentTest {

// Empty when the file cannot be read.
std::vector<uint8_t> ReadFile(const std::string& path);
// An empty image when libjpeg refuses the bytes.
Platform::Image DecodeJpeg(const std::vector<uint8_t>& bytes);
uint32_t U16At(const std::vector<uint8_t>& bytes, size_t offset);
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset);

} // namespace ContentTest
