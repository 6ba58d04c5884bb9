// The notes of 64-bit little-endian ELF images, read from a file on disk or from an image mapped into this
// process: the build ID the linker writes and the version note our programs carry. Every count and offset
// of the image is checked against what can be read, so a truncated or damaged file gives no notes rather
// than a fault. No allocation: the crash capture reads notes inside its signal handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace Platform {

// Reads bytes of an image; false when any of them cannot be read.
class ElfSource {
public:
    virtual ~ElfSource() = default;
    virtual bool Read(uint64_t offset, void* out, size_t size) = 0;
};

// How the image is laid out: as the file stores it (notes at their file offsets), or as the loader mapped
// it (notes at their addresses, relative to the lowest loaded segment).
enum class ElfLayout { File, Memory };

// The largest note segment read; larger ones are cut there.
constexpr size_t ElfNoteSegmentLimit = 8192;

// Calls visit with each note of the image's note segments, in order; stops when visit returns false.
// The name excludes its terminator. False when the image is not a 64-bit little-endian ELF image or its
// program headers cannot be read.
using ElfNoteVisitor = bool (*)(void* context, const char* name, size_t nameSize, uint32_t type, const uint8_t* desc,
                                size_t descSize);
bool ForEachElfNote(ElfSource& source, ElfLayout layout, ElfNoteVisitor visit, void* context);

// The GNU build ID of the image: up to capacity bytes, and the count; 0 when it has none.
size_t ReadElfBuildId(ElfSource& source, ElfLayout layout, uint8_t* out, size_t capacity);

// Notes in a byte buffer (the notes of one segment); false when a note runs past the end.
bool ForEachNoteInBuffer(const uint8_t* bytes, size_t size, ElfNoteVisitor visit, void* context);

// An ELF image held in memory as a byte buffer (tests, fuzzing, a file read whole).
class ElfBufferSource : public ElfSource {
public:
    ElfBufferSource(const uint8_t* data, size_t length) : bytes(data), size(length) {}
    bool Read(uint64_t offset, void* out, size_t count) override;

private:
    const uint8_t* bytes;
    size_t size;
};

// An ELF file opened by descriptor, read with pread.
class ElfFileSource : public ElfSource {
public:
    explicit ElfFileSource(int file) : fd(file) {}
    bool Read(uint64_t offset, void* out, size_t count) override;

private:
    int fd;
};

// An image mapped into this process at a base address, read through the kernel so that an unmapped page
// is an error, not a fault.
class ElfProcessSource : public ElfSource {
public:
    explicit ElfProcessSource(uint64_t imageBase) : base(imageBase) {}
    bool Read(uint64_t offset, void* out, size_t count) override;

private:
    uint64_t base;
};

// Copies bytes of a process's memory (this process's, for ReadOwnMemory) without touching it directly;
// the count copied (0 when the first page is unmapped, or when the process may not be read). Signal-safe.
size_t ReadProcessMemory(pid_t pid, uint64_t address, void* out, size_t size);
size_t ReadOwnMemory(uint64_t address, void* out, size_t size);

} // namespace Platform
