// Little-endian byte output for the file writers. Every header field is put explicitly, so the files
// hold no padding and come out the same on any host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Content {

class ByteWriter {
public:
    void U8(uint32_t v) { bytes.push_back(uint8_t(v)); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        U16(v);
        U16(v >> 16);
    }
    void Text(std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
    void Zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
    size_t Size() const { return bytes.size(); }

    std::vector<uint8_t> bytes;
};

} // namespace Content
