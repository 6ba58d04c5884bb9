// CRASH.DMP: a minidump (the "MDMP" format) of the process in the form the Linux crash reporters write it,
// so that debuggers and stack walkers open it: the threads of the snapshot with their contexts and stacks
// (the faulting one first), the ELF modules with their build IDs in an ELF CodeView record, the memory
// around the instruction pointer, the exception (signal, si_code, fault address), the system, the process
// id, and the Linux streams with the memory map, the process status, the command line and the processor
// information. Never the environment. Everything is little-endian, written with write(2) as it is
// produced; the header and the stream directory are written last, at the start of the file.
#include "platform/crash/CrashLocal.h"

#include "platform/system/CrashFormat.h"
#include "platform/system/Utf8.h"

#include <cerrno>
#include <cpuid.h>
#include <cstring>
#include <unistd.h>

namespace Platform::CrashInternal {

namespace {

constexpr uint32_t s_signature = 0x504D444D; // "MDMP"
constexpr uint32_t s_version = 0xA793;

namespace Stream {
constexpr uint32_t ThreadList = 3;
constexpr uint32_t ModuleList = 4;
constexpr uint32_t MemoryList = 5;
constexpr uint32_t Exception = 6;
constexpr uint32_t SystemInfo = 7;
constexpr uint32_t MiscInfo = 15;
constexpr uint32_t LinuxCpuInfo = 0x47670003;
constexpr uint32_t LinuxProcStatus = 0x47670004;
constexpr uint32_t LinuxCmdLine = 0x47670006;
constexpr uint32_t LinuxMaps = 0x47670009;
} // namespace Stream

constexpr size_t s_streamCount = 10;
constexpr size_t s_headerSize = 32;
constexpr size_t s_directoryEntrySize = 12;
constexpr size_t s_contextSize = 1232;
constexpr uint32_t s_contextFlags = 0x0010000F; // x86-64: control, integer, segments, floating point
constexpr uint32_t s_cpuArchitectureAmd64 = 9;
constexpr uint32_t s_platformLinux = 0x8201;
constexpr uint32_t s_elfCodeViewSignature = 0x4270454C; // "BpEL"
constexpr uint32_t s_fixedFileInfoSignature = 0xFEEF04BD;
constexpr uint32_t s_miscInfoProcessId = 1;

struct Location {
    uint32_t size = 0;
    uint32_t rva = 0;
};

// Little-endian fields into a small record buffer.
class Record {
public:
    void U8(uint8_t v) { Put(&v, 1); }
    void U16(uint16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void U64(uint64_t v) { Put(&v, 8); }
    void At(size_t offset, uint64_t v, size_t size) {
        if (offset + size <= sizeof bytes) {
            std::memcpy(bytes + offset, &v, size);
        }
    }
    void Loc(const Location& l) {
        U32(l.size);
        U32(l.rva);
    }
    void Zeros(size_t n) {
        for (size_t i = 0; i < n; ++i) {
            U8(0);
        }
    }
    void Put(const void* data, size_t n) {
        if (used + n <= sizeof bytes) {
            std::memcpy(bytes + used, data, n);
            used += n;
        }
    }
    const uint8_t* Data() const { return bytes; }
    uint8_t* MutableData() { return bytes; }
    size_t Size() const { return used; }
    void Clear() { used = 0; }

private:
    uint8_t bytes[s_contextSize + 64];
    size_t used = 0;
};

// The file as it is written, with its current offset.
class DumpFile {
public:
    explicit DumpFile(int file) : fd(file) {}
    uint32_t Offset() const { return uint32_t(offset); }
    bool Failed() const { return failed; }

    Location Write(const void* data, size_t size) {
        Location l{uint32_t(size), uint32_t(offset)};
        size_t done = 0;
        if (!failed && !CrashWriteAll(fd, data, size, &done)) {
            failed = true;
        }
        offset += done;
        return l;
    }
    Location Write(const Record& r) { return Write(r.Data(), r.Size()); }
    void Align() {
        static const uint8_t s_zeros[8] = {};
        if (offset % 8 != 0) {
            Write(s_zeros, 8 - offset % 8);
        }
    }
    void Skip(size_t size) {
        if (lseek(fd, off_t(size), SEEK_CUR) < 0) {
            failed = true;
        }
        offset += size;
    }
    bool WriteAt(uint64_t where, const void* data, size_t size) {
        return pwrite(fd, data, size, off_t(where)) == ssize_t(size);
    }

private:
    int fd;
    uint64_t offset = 0;
    bool failed = false;
};

// Where a thread's context and stack went in the file.
struct ThreadMemory {
    Location context;
    Location stack;
    uint64_t stackStart = 0;
    uint64_t stackSize = 0;
};

struct Directory {
    uint32_t type[s_streamCount] = {};
    Location where[s_streamCount];
    size_t count = 0;
    void Add(uint32_t streamType, Location location) {
        if (count < s_streamCount) {
            type[count] = streamType;
            where[count] = location;
            ++count;
        }
    }
};

uint8_t s_chunk[64 * 1024];
ThreadMemory s_threads[1 + MaxThreads];
char s_text[ProcFileCapacity];
Record s_record;

// A MINIDUMP_STRING: its length in bytes, then UTF-16LE text and a terminating zero unit.
Location WriteString(DumpFile& file, const char* utf8) {
    file.Align();
    uint16_t units[2048];
    size_t n = 0;
    const std::string_view text(utf8 ? utf8 : "");
    for (size_t at = 0; at < text.size() && n + 2 < sizeof units / sizeof units[0];) {
        uint32_t c = Utf8::NextCodePoint(text, at);
        if (c >= 0x10000) {
            c -= 0x10000;
            units[n++] = uint16_t(0xD800 + (c >> 10));
            units[n++] = uint16_t(0xDC00 + (c & 0x3FF));
        } else {
            units[n++] = uint16_t(c);
        }
    }
    const uint32_t bytes = uint32_t(n * 2);
    Location l = file.Write(&bytes, 4);
    file.Write(units, n * 2);
    const uint16_t zero = 0;
    file.Write(&zero, 2);
    l.size = 4 + bytes + 2;
    return l;
}

// The CONTEXT record of x86-64, filled from the registers the kernel saved.
Location WriteContext(DumpFile& file, const ThreadContext& s) {
    const CrashRegisters& r = s.registers;
    Record& c = s_record;
    c.Clear();
    c.Zeros(s_contextSize);
    c.At(48, s_contextFlags, 4);
    c.At(52, s.mxcsr, 4);
    c.At(56, r.cs, 2);
    c.At(62, s.segments[2], 2);
    c.At(64, s.segments[3], 2);
    c.At(66, r.ss, 2);
    c.At(68, r.eflags, 4);
    const uint64_t general[] = {r.rax, r.rcx, r.rdx, r.rbx, r.rsp, r.rbp, r.rsi, r.rdi, r.r8,
                                r.r9,  r.r10, r.r11, r.r12, r.r13, r.r14, r.r15, r.rip};
    for (size_t i = 0; i < sizeof general / sizeof general[0]; ++i) {
        c.At(120 + i * 8, general[i], 8);
    }
    if (s.hasFloatState) {
        // The kernel keeps the FXSAVE image, which is the context's floating-point save area as it stands.
        std::memcpy(c.MutableData() + 256, s.floatState, sizeof s.floatState);
    }
    file.Align();
    return file.Write(c);
}

// Memory of the process, copied through the kernel a chunk at a time; the range ends where reading fails.
Location WriteMemory(DumpFile& file, pid_t pid, uint64_t start, uint64_t size) {
    file.Align();
    Location l{0, file.Offset()};
    uint64_t done = 0;
    while (done < size) {
        const size_t want = size - done < sizeof s_chunk ? size_t(size - done) : sizeof s_chunk;
        const size_t got = ReadProcessMemory(pid, start + done, s_chunk, want);
        file.Write(s_chunk, got);
        done += got;
        if (got < want) {
            break;
        }
    }
    l.size = uint32_t(done);
    return l;
}

Location WriteFileStream(DumpFile& file, const char* path) {
    const size_t size = ReadWholeFile(path, s_text, sizeof s_text);
    file.Align();
    return file.Write(s_text, size);
}

// A file of the process's own folder under /proc.
Location WriteProcFileStream(DumpFile& file, pid_t pid, const char* name) {
    char path[64];
    FormatCrash(path, sizeof path, "/proc/%d/%s", pid, name);
    return WriteFileStream(file, path);
}

// VS_FIXEDFILEINFO from our version note; all zero for a module without one.
void PutFixedFileInfo(Record& r, const VersionFields& v) {
    if (!v.present) {
        r.Zeros(52);
        return;
    }
    r.U32(s_fixedFileInfoSignature);
    r.U32(0x00010000);
    r.U32(uint32_t(v.fileVersion[0]) << 16 | v.fileVersion[1]);
    r.U32(uint32_t(v.fileVersion[2]) << 16 | v.fileVersion[3]);
    r.U32(uint32_t(v.productVersion[0]) << 16 | v.productVersion[1]);
    r.U32(uint32_t(v.productVersion[2]) << 16 | v.productVersion[3]);
    r.Zeros(52 - 24);
}

// Major, minor and patch of a kernel release such as "6.1.0-18-amd64".
void ParseRelease(const char* release, uint32_t (&parts)[3]) {
    size_t part = 0;
    for (const char* p = release; *p && part < 3; ++p) {
        if (*p >= '0' && *p <= '9') {
            parts[part] = parts[part] * 10 + uint32_t(*p - '0');
        } else if (*p == '.') {
            ++part;
        } else {
            break;
        }
    }
}

// Each thread's context and stack; the faulting thread's first, since readers take the first thread of
// the list for the one that crashed when nothing else says so.
void WriteThreadMemory(DumpFile& file, const Snapshot& s, size_t threadCount) {
    for (size_t i = 0; i < threadCount; ++i) {
        const ThreadContext& thread = i == 0 ? s.fault : s.others[i - 1];
        ThreadMemory& written = s_threads[i];
        written.context = WriteContext(file, thread);
        DumpStackRange(s, thread.registers.rsp, written.stackStart, written.stackSize);
        written.stack = WriteMemory(file, s.pid, written.stackStart, written.stackSize);
    }
}

// The bytes around the faulting instruction, and where they lie in the process.
struct CodeBytes {
    uint64_t start = 0;
    Location where;
};

// 256 bytes around the instruction pointer; from the pointer itself when the bytes before it are not
// mapped.
CodeBytes WriteCodeBytes(DumpFile& file, const Snapshot& s) {
    const uint64_t rip = s.fault.registers.rip;
    CodeBytes code;
    code.start = rip >= 128 ? rip - 128 : 0;
    code.where = WriteMemory(file, s.pid, code.start, 256);
    if (code.where.size < 256 - 128) {
        code.start = rip;
        code.where = WriteMemory(file, s.pid, code.start, 128);
    }
    return code;
}

Location WriteThreadList(DumpFile& file, const Snapshot& s, size_t threadCount) {
    Record& r = s_record;
    file.Align();
    const uint32_t count = uint32_t(threadCount);
    Location threads = file.Write(&count, 4);
    for (size_t i = 0; i < threadCount; ++i) {
        const ThreadMemory& thread = s_threads[i];
        r.Clear();
        r.U32(uint32_t(i == 0 ? s.fault.tid : s.others[i - 1].tid));
        r.U32(0); // suspend count
        r.U32(0); // priority class
        r.U32(0); // priority
        r.U64(0); // thread environment block
        r.U64(thread.stackStart);
        r.Loc(thread.stack);
        r.Loc(thread.context);
        file.Write(r);
    }
    threads.size = file.Offset() - threads.rva;
    return threads;
}

// The modules: names and CodeView records first, then the list that points at them.
Location WriteModuleList(DumpFile& file, const Snapshot& s) {
    static Location s_names[MaxModules];
    static Location s_codeViews[MaxModules];
    Record& r = s_record;
    for (size_t i = 0; i < s.moduleCount; ++i) {
        const Module& m = s.modules[i];
        s_names[i] = WriteString(file, m.path);
        r.Clear();
        r.U32(s_elfCodeViewSignature);
        r.Put(m.buildId, m.buildIdSize);
        file.Align();
        s_codeViews[i] = file.Write(r);
    }
    file.Align();
    const uint32_t moduleCount = uint32_t(s.moduleCount);
    Location modules = file.Write(&moduleCount, 4);
    for (size_t i = 0; i < s.moduleCount; ++i) {
        const Module& m = s.modules[i];
        r.Clear();
        r.U64(m.base);
        r.U32(uint32_t(m.end - m.base));
        r.U32(0); // checksum
        r.U32(0); // time stamp
        r.U32(s_names[i].rva);
        PutFixedFileInfo(r, m.version);
        r.Loc(s_codeViews[i]);
        r.Loc({}); // misc record
        r.U64(0);
        r.U64(0);
        file.Write(r);
    }
    modules.size = file.Offset() - modules.rva;
    return modules;
}

// The memory list: every thread's stack, then the code bytes.
Location WriteMemoryList(DumpFile& file, size_t threadCount, const CodeBytes& code) {
    Record& r = s_record;
    file.Align();
    const uint32_t rangeCount = uint32_t(threadCount + 1);
    Location memory = file.Write(&rangeCount, 4);
    for (size_t i = 0; i < threadCount; ++i) {
        r.Clear();
        r.U64(s_threads[i].stackStart);
        r.Loc(s_threads[i].stack);
        file.Write(r);
    }
    r.Clear();
    r.U64(code.start);
    r.Loc(code.where);
    file.Write(r);
    memory.size = file.Offset() - memory.rva;
    return memory;
}

// The exception: the signal as the code, si_code as the flags, the fault address, the faulting thread's
// context.
Location WriteException(DumpFile& file, const Snapshot& s) {
    Record& r = s_record;
    r.Clear();
    r.U32(uint32_t(s.fault.tid));
    r.U32(0);
    r.U32(uint32_t(s.signalNumber));
    r.U32(uint32_t(s.signalCode));
    r.U64(0);
    r.U64(s.faultAddress);
    r.U32(0);
    r.U32(0);
    r.Zeros(15 * 8);
    r.Loc(s_threads[0].context);
    file.Align();
    return file.Write(r);
}

// The processor as CPUID describes it, and the kernel's release as the system's version.
Location WriteSystemInfo(DumpFile& file, const CrashSystem& system, const char* unameLine) {
    const Location csd = WriteString(file, unameLine);
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    uint32_t vendor[3] = {};
    uint32_t versionInformation = 0, features = 0, extended = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        vendor[0] = ebx;
        vendor[1] = edx;
        vendor[2] = ecx;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        versionInformation = eax;
        features = edx;
    }
    if (__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx)) {
        extended = ecx;
    }
    const uint32_t family = ((versionInformation >> 8) & 0xF) + ((versionInformation >> 20) & 0xFF);
    const uint32_t model = ((versionInformation >> 4) & 0xF) | ((versionInformation >> 12) & 0xF0);
    uint32_t release[3] = {};
    ParseRelease(system.kernelRelease ? system.kernelRelease : "", release);
    Record& r = s_record;
    r.Clear();
    r.U16(uint16_t(s_cpuArchitectureAmd64));
    r.U16(uint16_t(family));
    r.U16(uint16_t(model << 8 | (versionInformation & 0xF)));
    r.U8(uint8_t(system.processors > 255 ? 255 : system.processors));
    r.U8(0); // product type
    r.U32(release[0]);
    r.U32(release[1]);
    r.U32(release[2]);
    r.U32(s_platformLinux);
    r.U32(csd.rva);
    r.U16(0); // suite mask
    r.U16(0);
    r.U32(vendor[0]);
    r.U32(vendor[1]);
    r.U32(vendor[2]);
    r.U32(versionInformation);
    r.U32(features);
    r.U32(extended);
    file.Align();
    return file.Write(r);
}

Location WriteMiscInfo(DumpFile& file, const Snapshot& s) {
    Record& r = s_record;
    r.Clear();
    r.U32(24);
    r.U32(s_miscInfoProcessId);
    r.U32(uint32_t(s.pid));
    r.Zeros(12);
    file.Align();
    return file.Write(r);
}

// The memory map as the handler read it, up to its first cut. The parser cut the lines in place; the
// stream gets them back with their line ends.
Location WriteMaps(DumpFile& file, const Snapshot& s) {
    file.Align();
    Location maps{0, file.Offset()};
    for (size_t at = 0; at < s.mapsSize;) {
        const size_t length = CrashStringLength(s.maps + at);
        file.Write(s.maps + at, length);
        file.Write("\n", 1);
        at += length + 1;
    }
    maps.size = file.Offset() - maps.rva;
    return maps;
}

// The header and the stream directory, at the start of the file.
bool WriteHeader(DumpFile& file, const Directory& directory, const Snapshot& s) {
    Record& r = s_record;
    r.Clear();
    r.U32(s_signature);
    r.U32(s_version);
    r.U32(uint32_t(directory.count));
    r.U32(uint32_t(s_headerSize));
    r.U32(0); // checksum
    r.U32(uint32_t(s.unixTime));
    r.U64(0); // flags: the normal kind
    for (size_t i = 0; i < directory.count; ++i) {
        r.U32(directory.type[i]);
        r.Loc(directory.where[i]);
    }
    return file.WriteAt(0, r.Data(), r.Size());
}

} // namespace

bool WriteMiniDump(int fd, const Snapshot& s, const CrashSystem& system, const char* unameLine) {
    DumpFile file(fd);
    Directory directory;
    file.Skip(s_headerSize + s_streamCount * s_directoryEntrySize);
    const size_t threadCount = 1 + s.otherCount;
    WriteThreadMemory(file, s, threadCount);
    const CodeBytes code = WriteCodeBytes(file, s);
    directory.Add(Stream::ThreadList, WriteThreadList(file, s, threadCount));
    directory.Add(Stream::ModuleList, WriteModuleList(file, s));
    directory.Add(Stream::MemoryList, WriteMemoryList(file, threadCount, code));
    directory.Add(Stream::Exception, WriteException(file, s));
    directory.Add(Stream::SystemInfo, WriteSystemInfo(file, system, unameLine));
    directory.Add(Stream::MiscInfo, WriteMiscInfo(file, s));
    directory.Add(Stream::LinuxCpuInfo, WriteFileStream(file, "/proc/cpuinfo"));
    directory.Add(Stream::LinuxProcStatus, WriteProcFileStream(file, s.pid, "status"));
    directory.Add(Stream::LinuxCmdLine, WriteProcFileStream(file, s.pid, "cmdline"));
    directory.Add(Stream::LinuxMaps, WriteMaps(file, s));
    const bool headerWritten = WriteHeader(file, directory, s);
    return headerWritten && !file.Failed();
}

} // namespace Platform::CrashInternal
