// The layout of data archives (data\*.dat): a header, a directory of entry records that follows it
// without gaps, and the entries' contents anywhere after. Numbers are little-endian, nothing is
// aligned. Each entry is scrambled with a one-byte key: the low byte of its size, or the default key
// when that byte is 0. The magic, the flag byte and the size are plain so that the key is known
// before anything else is read; the rest of the record head, the name and the contents are XORed.
#pragma once

#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "archive blocks are read as they lie in memory");

namespace ArchiveFormat {

constexpr uint32_t Magic = 0x21212121;
constexpr uint32_t Version = 100;
constexpr uint32_t EntryMagic = 0x24242424;

// The key of entries whose size has a low byte of 0. Archives are packed with this key unless the
// installation sets another one (the data file system and the packer both take it as a setting).
constexpr uint8_t DefaultKey = 0xA7;

#pragma pack(push, 1)
struct Header {
    uint32_t magic;
    uint32_t version;
    int32_t count; // entry records that follow
};
static_assert(sizeof(Header) == 12);

struct EntryHead {
    uint32_t magic;      // plain
    uint8_t flag;        // plain; kept only as non-zero or zero
    uint32_t size;       // plain; its low byte is the key
    uint32_t offset;     // scrambled from here on: from the start of the archive
    uint8_t type;        // kept, used by nothing
    uint16_t nameLength; // the name's bytes that follow, its terminating zero included
};
static_assert(sizeof(EntryHead) == 16);
#pragma pack(pop)

// Bytes of the head from which scrambling starts.
constexpr uint32_t ScrambledFrom = 9;

inline uint8_t KeyOf(uint32_t size, uint8_t defaultKey) {
    uint8_t low = uint8_t(size & 0xFF);
    return low != 0 ? low : defaultKey;
}

inline void Scramble(void* bytes, uint32_t count, uint8_t key) {
    uint8_t* p = static_cast<uint8_t*>(bytes);
    for (uint32_t i = 0; i < count; ++i) {
        p[i] ^= key;
    }
}

} // namespace ArchiveFormat
