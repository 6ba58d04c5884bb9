// Private to the platform layer: what the file readers (images, waves) share. A bounds-checked
// cursor over the bytes of a file, and the refusal that logs why a file was not read.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace Platform {

// The file formats are little-endian and the readers copy their blocks straight into structs.
static_assert(std::endian::native == std::endian::little);

// Reads little-endian file blocks from a byte range. Every read checks the bytes that remain; a read
// that does not fit copies nothing and returns false, and the cursor stays where it was.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : data(bytes) {}

    size_t Offset() const { return offset; }
    size_t Remaining() const { return data.size() - offset; }
    size_t Size() const { return data.size(); }

    bool Seek(size_t position) {
        if (position > data.size()) {
            return false;
        }
        offset = position;
        return true;
    }

    bool Skip(size_t count) {
        if (count > Remaining()) {
            return false;
        }
        offset += count;
        return true;
    }

    // The next `count` bytes without moving, or null when fewer remain.
    const uint8_t* Peek(size_t count) const { return count <= Remaining() ? data.data() + offset : nullptr; }

    // Hands out the next `count` bytes and moves past them, or null when fewer remain.
    const uint8_t* Take(size_t count) {
        const uint8_t* bytes = Peek(count);
        if (bytes) {
            offset += count;
        }
        return bytes;
    }

    template <typename T> bool Read(T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        const uint8_t* bytes = Take(sizeof(T));
        if (!bytes) {
            return false;
        }
        std::memcpy(&value, bytes, sizeof(T));
        return true;
    }

private:
    std::span<const uint8_t> data;
    size_t offset = 0;
};

// Logs "<function>: <name>: <reason>" and returns false, so that a reader ends with
// `return Refuse(...)`. A null or empty name logs as "(memory)".
bool Refuse(const char* function, const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The most memory a decoded image may take, 32 bits a pixel: a small file may claim a huge image (a
// 1-bit PNG, a run-length TGA, a DXT DDS), and it is refused before anything is allocated for it.
constexpr uint64_t MaxDecodedImageBytes = uint64_t(256) << 20;
constexpr const char* DecodeBudgetReason = "the decoded image would take more than 256 MiB";
inline bool WithinDecodeBudget(uint64_t width, uint64_t height) { return width * height * 4 <= MaxDecodedImageBytes; }

// True when both sides lie in 1 .. MaxImageSide and the decoded image fits the budget; otherwise
// refuses with the size.
bool CheckImageSize(const char* function, const char* name, int64_t width, int64_t height);

} // namespace Platform
