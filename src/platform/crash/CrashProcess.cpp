// The crash capture's view of its own process: /proc files, the memory map and the ELF images in it.
#include "platform/crash/CrashLocal.h"

#include "platform/system/ElfNotes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Platform::CrashInternal {

namespace {

uint64_t ParseHex(const char*& p) {
    uint64_t value = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            value = value * 16 + uint64_t(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value = value * 16 + uint64_t(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            value = value * 16 + uint64_t(c - 'A' + 10);
        } else {
            return value;
        }
    }
}

uint64_t ParseDecimal(const char*& p) {
    uint64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + uint64_t(*p - '0');
        ++p;
    }
    return value;
}

void SkipBlanks(const char*& p) {
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
}

void SkipWord(const char*& p) {
    while (*p && *p != ' ' && *p != '\t' && *p != '\n') {
        ++p;
    }
}

// A module for an ELF image whose header is mapped at base, or null when the mapping holds none.
void AddModule(Snapshot& s, const Mapping& first) {
    if (s.moduleCount >= MaxModules || !first.readable || first.offset != 0) {
        return;
    }
    uint8_t magic[4];
    if (ReadOwnMemory(first.start, magic, sizeof magic) != sizeof magic || std::memcmp(magic, "\177ELF", 4) != 0) {
        return;
    }
    Module& m = s.modules[s.moduleCount++];
    m = Module();
    m.base = first.start;
    m.end = first.end;
    m.inode = first.inode;
    m.path = first.path;
    ElfProcessSource source(first.start);
    m.buildIdSize = ReadElfBuildId(source, ElfLayout::Memory, m.buildId, sizeof m.buildId);
    ReadVersionFields(source, ElfLayout::Memory, m.version);
}

} // namespace

void ParseMaps(Snapshot& s) {
    s.mappingCount = 0;
    s.moduleCount = 0;
    char* line = s.maps;
    while (line && *line && s.mappingCount < MaxMappings) {
        char* next = std::strchr(line, '\n');
        if (next) {
            *next = '\0';
        }
        // start-end perms offset device inode path
        const char* p = line;
        Mapping m;
        m.start = ParseHex(p);
        if (*p == '-') {
            ++p;
            m.end = ParseHex(p);
            SkipBlanks(p);
            m.readable = *p == 'r';
            SkipWord(p);
            SkipBlanks(p);
            m.offset = ParseHex(p);
            SkipBlanks(p);
            SkipWord(p);
            SkipBlanks(p);
            m.inode = ParseDecimal(p);
            SkipBlanks(p);
            m.path = p;
            if (m.end > m.start) {
                s.mappings[s.mappingCount++] = m;
            }
        }
        line = next ? next + 1 : nullptr;
    }
    // Each ELF file once: its first mapping at offset 0 holds the header, and the image reaches to the
    // end of the last mapping of the same file.
    for (size_t i = 0; i < s.mappingCount; ++i) {
        const Mapping& m = s.mappings[i];
        if (m.path[0] != '/' || m.inode == 0) {
            continue;
        }
        Module* known = nullptr;
        for (size_t k = 0; k < s.moduleCount && !known; ++k) {
            if (s.modules[k].inode == m.inode && std::strcmp(s.modules[k].path, m.path) == 0) {
                known = &s.modules[k];
            }
        }
        if (known) {
            if (m.end > known->end) {
                known->end = m.end;
            }
        } else {
            AddModule(s, m);
        }
    }
}

const Mapping* FindMapping(const Snapshot& s, uint64_t address) {
    for (size_t i = 0; i < s.mappingCount; ++i) {
        if (address >= s.mappings[i].start && address < s.mappings[i].end) {
            return &s.mappings[i];
        }
    }
    return nullptr;
}

const Module* FindModule(const Snapshot& s, uint64_t address) {
    for (size_t i = 0; i < s.moduleCount; ++i) {
        if (address >= s.modules[i].base && address < s.modules[i].end) {
            return &s.modules[i];
        }
    }
    return nullptr;
}

void DumpStackRange(const Snapshot& s, uint64_t sp, uint64_t& start, uint64_t& size) {
    start = sp >= 128 ? sp - 128 : 0;
    // The mapping that holds the stack pointer; after a stack overflow the pointer may lie just below
    // it, so the nearest mapping above within reach counts too.
    const Mapping* stack = FindMapping(s, sp);
    if (!stack) {
        for (size_t i = 0; i < s.mappingCount; ++i) {
            const Mapping& m = s.mappings[i];
            if (m.start > sp && m.start - sp <= 65536 && (!stack || m.start < stack->start)) {
                stack = &m;
            }
        }
    }
    if (!stack) {
        size = 0;
        return;
    }
    if (start < stack->start) {
        start = stack->start;
    }
    size = stack->end > start ? stack->end - start : 0;
    if (size > MaxDumpStack) {
        size = MaxDumpStack;
    }
}

} // namespace Platform::CrashInternal
