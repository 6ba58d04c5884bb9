// ELF note segments: the file and program headers, then the notes inside each note segment.
#include "platform/system/ElfNotes.h"

#include <cstring>
#include <elf.h>
#include <sys/uio.h>
#include <unistd.h>

namespace Platform {

namespace {

constexpr size_t s_maxProgramHeaders = 256;

// Rounds up to a multiple of four, the padding of note names and descriptions: 5 becomes 8, and 8
// stays 8.
uint32_t Align4(uint32_t value) { return (value + 3u) & ~3u; }

struct BuildIdResult {
    uint8_t* out;
    size_t capacity;
    size_t size = 0;
};

// Returns true to pass over other notes and false at the first build ID, which ends the walk. The
// name arrives without its terminator, hence length 3 for "GNU".
bool VisitBuildId(void* context, const char* name, size_t nameSize, uint32_t type, const uint8_t* desc,
                  size_t descSize) {
    if (type != NT_GNU_BUILD_ID || nameSize != 3 || std::memcmp(name, "GNU", 3) != 0) {
        return true;
    }
    auto* result = static_cast<BuildIdResult*>(context);
    // A longer ID is cut to the caller's buffer, and size reports the bytes copied.
    result->size = descSize < result->capacity ? descSize : result->capacity;
    std::memcpy(result->out, desc, result->size);
    return false;
}

} // namespace

// Each note is a 12-byte header, then the name and the description, each padded to four bytes. A
// name of 4 and a description of 20 bytes make a note of 36. Fewer bytes than a header at the end
// are ignored.
bool ForEachNoteInBuffer(const uint8_t* bytes, size_t size, ElfNoteVisitor visit, void* context) {
    size_t at = 0;
    while (at + sizeof(Elf64_Nhdr) <= size) {
        Elf64_Nhdr header;
        // Copied out because the buffer promises no alignment for the header.
        std::memcpy(&header, bytes + at, sizeof header);
        at += sizeof header;
        const uint64_t nameRoom = Align4(header.n_namesz);
        const uint64_t descRoom = Align4(header.n_descsz);
        // The raw sizes are tested first because Align4 wraps to 0 for values near the 32-bit
        // limit. The sum is 64-bit and at never exceeds size here, so neither side of the last
        // test can wrap.
        if (header.n_namesz > size || header.n_descsz > size || nameRoom + descRoom > size - at) {
            return false;
        }
        const char* name = reinterpret_cast<const char*>(bytes + at);
        size_t nameSize = header.n_namesz;
        // The stored size counts the terminator; a name without one is taken as it is.
        if (nameSize > 0 && name[nameSize - 1] == '\0') {
            --nameSize;
        }
        const uint8_t* desc = bytes + at + nameRoom;
        if (!visit(context, name, nameSize, header.n_type, desc, header.n_descsz)) {
            // A stop asked for by the visitor is a success, not a damaged buffer.
            return true;
        }
        at += size_t(nameRoom + descRoom);
    }
    return true;
}

bool ForEachElfNote(ElfSource& source, ElfLayout layout, ElfNoteVisitor visit, void* context) {
    Elf64_Ehdr header;
    // The entry size must match because the headers are read straight into an array of Elf64_Phdr,
    // and their count is bounded by that array's fixed length.
    if (!source.Read(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > s_maxProgramHeaders) {
        return false;
    }
    // Static rather than on the stack: the crash capture calls this on its small signal stack, and only
    // one caller runs at a time (the program has one UI thread; the capture stops every other).
    static Elf64_Phdr programs[s_maxProgramHeaders];
    const size_t count = header.e_phnum;
    if (count > 0 && !source.Read(header.e_phoff, programs, count * sizeof(Elf64_Phdr))) {
        return false;
    }
    // In memory, addresses are relative to where the lowest loaded segment begins.
    uint64_t loadBase = UINT64_MAX;
    for (size_t i = 0; i < count; ++i) {
        if (programs[i].p_type == PT_LOAD && programs[i].p_vaddr < loadBase) {
            // The loader maps whole pages, so the base is the lowest address rounded down to the
            // segment's alignment: 0x1234 with alignment 0x1000 gives 0x1000. The mask relies on
            // the alignment being a power of two.
            const uint64_t align = programs[i].p_align > 1 ? programs[i].p_align : 1;
            loadBase = programs[i].p_vaddr & ~(align - 1);
        }
    }
    if (loadBase == UINT64_MAX) {
        loadBase = 0;
    }
    static uint8_t s_segment[ElfNoteSegmentLimit];
    for (size_t i = 0; i < count; ++i) {
        const Elf64_Phdr& program = programs[i];
        if (program.p_type != PT_NOTE) {
            continue;
        }
        uint64_t where = program.p_offset;
        if (layout == ElfLayout::Memory) {
            if (program.p_vaddr < loadBase) {
                continue;
            }
            where = program.p_vaddr - loadBase;
        }
        // In either layout the size is the part stored in the file.
        size_t size = program.p_filesz < ElfNoteSegmentLimit ? size_t(program.p_filesz) : ElfNoteSegmentLimit;
        // An unreadable segment is skipped, and the search goes on with the next one.
        if (size == 0 || !source.Read(where, s_segment, size)) {
            continue;
        }
        bool stopped = false;
        struct Relay {
            ElfNoteVisitor visit;
            void* context;
            bool* stopped;
        } relay{visit, context, &stopped};
        // The walk returns true both at the end and after a stop, so the relay records a stop
        // separately for the outer loop. Its result is not used: notes ahead of a cut or damaged
        // one have already been visited.
        ForEachNoteInBuffer(
            s_segment, size,
            [](void* c, const char* name, size_t nameSize, uint32_t type, const uint8_t* desc, size_t descSize) {
                auto* r = static_cast<Relay*>(c);
                if (!r->visit(r->context, name, nameSize, type, desc, descSize)) {
                    *r->stopped = true;
                    return false;
                }
                return true;
            },
            &relay);
        if (stopped) {
            break;
        }
    }
    return true;
}

size_t ReadElfBuildId(ElfSource& source, ElfLayout layout, uint8_t* out, size_t capacity) {
    BuildIdResult result{out, capacity};
    if (!ForEachElfNote(source, layout, VisitBuildId, &result)) {
        return 0;
    }
    return result.size;
}

bool ElfBufferSource::Read(uint64_t offset, void* out, size_t count) {
    // Subtracting after the first test avoids offset + count, which could wrap and pass.
    if (offset > size || count > size - offset) {
        return false;
    }
    std::memcpy(out, bytes + offset, count);
    return true;
}

bool ElfFileSource::Read(uint64_t offset, void* out, size_t count) {
    auto* at = static_cast<uint8_t*>(out);
    while (count > 0) {
        // pread may return fewer bytes than asked, so the loop goes on from there. The end of the
        // file before count bytes is a failure.
        const ssize_t got = pread(fd, at, count, off_t(offset));
        if (got <= 0) {
            return false;
        }
        at += got;
        offset += uint64_t(got);
        count -= size_t(got);
    }
    return true;
}

bool ElfProcessSource::Read(uint64_t offset, void* out, size_t count) {
    // ReadOwnMemory may stop partway; here anything short of the full count is a failure.
    return ReadOwnMemory(base + offset, out, count) == count;
}

size_t ReadOwnMemory(uint64_t address, void* out, size_t size) {
    return ReadProcessMemory(getpid(), address, out, size);
}

size_t ReadProcessMemory(pid_t pid, uint64_t address, void* out, size_t size) {
    // One page at a time, so that the readable part before an unmapped page still arrives.
    constexpr uint64_t page = 4096;
    size_t done = 0;
    while (done < size) {
        const uint64_t at = address + done;
        // The first chunk ends at a page boundary: 10 bytes from address 4090 are read as 6 and
        // then 4.
        size_t chunk = size_t(page - at % page);
        if (chunk > size - done) {
            chunk = size - done;
        }
        iovec local{static_cast<uint8_t*>(out) + done, chunk};
        iovec remote{reinterpret_cast<void*>(at), chunk};
        const ssize_t got = process_vm_readv(pid, &local, 1, &remote, 1, 0);
        if (got <= 0) {
            break;
        }
        done += size_t(got);
        // A short copy means the rest of this chunk could not be read, so going on would only
        // fail.
        if (size_t(got) < chunk) {
            break;
        }
    }
    return done;
}

} // namespace Platform
