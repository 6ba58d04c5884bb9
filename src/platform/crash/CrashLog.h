// The readable crash log, ERRORLOG.TXT: the exception, where it happened, the system, the registers, the
// code and stack bytes and the loaded modules, in lines ending with CR LF. Written by the crash capture
// inside its signal handler, so everything here is signal-safe: a fixed buffer, our own formatter, plain
// write(2).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system/CrashFormat.h"
#include "platform/system/VersionInfo.h"

namespace Platform {

// Exception codes the crash log names a fault by: those a signal maps to, and the others of the table
// of names that readers of these logs know.
namespace CrashCode {
constexpr uint32_t ControlC = 0x40010005;
constexpr uint32_t ControlBreak = 0x40010008;
constexpr uint32_t Abort = 0x40000015;
constexpr uint32_t DatatypeMisalignment = 0x80000002;
constexpr uint32_t Breakpoint = 0x80000003;
constexpr uint32_t AccessViolation = 0xC0000005;
constexpr uint32_t InPageError = 0xC0000006;
constexpr uint32_t NoMemory = 0xC0000017;
constexpr uint32_t IllegalInstruction = 0xC000001D;
constexpr uint32_t NoncontinuableException = 0xC0000025;
constexpr uint32_t InvalidDisposition = 0xC0000026;
constexpr uint32_t ArrayBoundsExceeded = 0xC000008C;
constexpr uint32_t FloatDenormalOperand = 0xC000008D;
constexpr uint32_t FloatDivideByZero = 0xC000008E;
constexpr uint32_t FloatInexactResult = 0xC000008F;
constexpr uint32_t FloatInvalidOperation = 0xC0000090;
constexpr uint32_t FloatOverflow = 0xC0000091;
constexpr uint32_t FloatStackCheck = 0xC0000092;
constexpr uint32_t FloatUnderflow = 0xC0000093;
constexpr uint32_t IntegerDivideByZero = 0xC0000094;
constexpr uint32_t IntegerOverflow = 0xC0000095;
constexpr uint32_t PrivilegedInstruction = 0xC0000096;
constexpr uint32_t StackOverflow = 0xC00000FD;
constexpr uint32_t DllInitializationFailed = 0xC0000142;
constexpr uint32_t CppException = 0xE06D7363;
} // namespace CrashCode

// The text of an exception code ("an Access Violation"); "an Unknown exception type" for any other.
const char* ExceptionName(uint32_t code);

// What the kernel told about a fatal signal, and the code the log names it by.
struct CrashSignal {
    int number = 0;
    int code = 0;         // si_code: above 0 when the kernel reported a fault
    uint64_t address = 0; // si_addr
    uint64_t stackPointer = 0;
    bool addressMapped = true; // false when the fault address lies in no mapping
    bool uncaughtException = false;
};
uint32_t CrashCodeOf(const CrashSignal& signal);

// The signal as the log's first line shows it beside the exception's text.
struct CrashSignalInfo {
    int number = 0; // 0: no signal to show
    int code = 0;   // si_code
    int sender = 0; // the process that sent it, for a signal sent rather than raised by a fault
};
// The name of a signal the capture handles ("SIGSEGV"), and SIGTRAP's; null for any other.
const char* SignalName(int number);
// The name of si_code for the signal ("SEGV_MAPERR", "SI_USER"); null when it has none.
const char* SignalCodeName(int number, int code);

// The program name for the header: the file name of a path without its folder and its extension (the
// part from the file name's last dot on).
void CrashProgramName(const char* path, char* out, size_t capacity);
// The file name of a path without its folder.
const char* CrashFileName(const char* path);

// The log's buffer: formatted pieces of at most PieceSize bytes are appended; before a piece, more than
// FlushAt pending bytes are written out, so the buffer never overflows.
class CrashLogWriter {
public:
    static constexpr size_t BufferSize = 8192;
    static constexpr size_t FlushAt = 7168;
    static constexpr size_t PieceSize = 1024;

    explicit CrashLogWriter(int file) : fd(file) {}
    // Starts over on another file.
    void Reset(int file) {
        fd = file;
        used = 0;
        failed = false;
    }
    template <typename... Args> void Printf(const char* format, Args... args) {
        char piece[PieceSize];
        Append(piece, FormatCrash(piece, sizeof piece, format, args...));
    }
    void Append(const char* text, size_t length);
    // Writes out what is pending; false when a write failed.
    bool Flush();
    bool Failed() const { return failed; }

private:
    int fd;
    char buffer[BufferSize];
    size_t used = 0;
    bool failed = false;
};

// General registers of the faulting thread.
struct CrashRegisters {
    uint64_t rdi = 0, rsi = 0, rax = 0, rbx = 0, rcx = 0, rdx = 0;
    uint64_t rip = 0, rbp = 0, cs = 0, eflags = 0, rsp = 0, ss = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
};

// Memory figures in bytes; the log shows them in megabytes, rounded up.
struct CrashMemory {
    int loadPercent = 0;
    uint64_t physicalTotal = 0, physicalFree = 0;
    uint64_t swapTotal = 0, swapFree = 0;
    uint64_t addressTotal = 0, addressFree = 0;
};

// The facts of the system section.
struct CrashSystem {
    const char* programPath = nullptr; // null or empty: "Unknown"
    const char* userName = nullptr;
    const char* osName = nullptr;
    const char* kernelRelease = nullptr;
    int processors = 0;
    int processorType = 0;
    CrashTime time;
    CrashMemory memory;
};

// One loaded module of the module section.
struct CrashModuleInfo {
    const char* path = nullptr;
    uint64_t base = 0;
    uint64_t size = 0;
    const uint8_t* buildId = nullptr;
    size_t buildIdSize = 0;
    int64_t fileSize = 0;
    CrashTime fileTime;
    bool hasFileTime = false;
    VersionFields version;
};

// The sections of the log, in the order they appear.
void WriteCrashHeader(CrashLogWriter& log, const char* programName, uint32_t code, const CrashSignalInfo& signal,
                      const char* moduleName, uint64_t codeSegment, uint64_t instruction);
void WriteCrashLocation(CrashLogWriter& log, const char* location);
void WriteCrashSystem(CrashLogWriter& log, const CrashSystem& system);
void WriteCrashAccess(CrashLogWriter& log, bool write, uint64_t address);
void WriteCrashRegisters(CrashLogWriter& log, const CrashRegisters& registers);
// The 16 bytes at the instruction pointer; the first readable of them are known, the rest show "?? ".
void WriteCrashCodeBytes(CrashLogWriter& log, const uint8_t* bytes, size_t readable);
// Stack lines of four 32-bit words from an address; stopped marks a stack that could not be read to its
// end, which the section then says.
void WriteCrashStack(CrashLogWriter& log, uint64_t address, const uint8_t* bytes, size_t size, bool stopped);
void WriteCrashModule(CrashLogWriter& log, int number, const CrashModuleInfo& module);
void WriteCrashEnd(CrashLogWriter& log, const char* fileName);

} // namespace Platform
