// The sections of ERRORLOG.TXT.
#include "platform/crash/CrashLog.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace Platform {

namespace {

// Turns a fatal signal into an exception code and its text, and formats facts the caller has
// gathered into the sections of the log. CrashCodeOf chooses the code, and WriteCrashHeader looks
// its text up through ExceptionName. The section writers add their lines to the one CrashLogWriter
// they are given, which holds text back until it is nearly full or Flush is called. Sections lean
// on each other's line breaks, for instance the stack section ends the line the code bytes leave
// open, so their order matters.
struct NamedCode {
    uint32_t code;
    const char* name;
};

// The texts carry their article because the header puts them straight after "caused". The table is
// constant data, so the handler finds it ready, and its order does not matter to the lookup.
const NamedCode s_exceptionNames[] = {
    {CrashCode::ControlC, "a Control-C"},
    {CrashCode::ControlBreak, "a Control-Break"},
    {CrashCode::Abort, "an Abort"},
    {CrashCode::DatatypeMisalignment, "a Datatype Misalignment"},
    {CrashCode::Breakpoint, "a Breakpoint"},
    {CrashCode::AccessViolation, "an Access Violation"},
    {CrashCode::InPageError, "an In Page Error"},
    {CrashCode::NoMemory, "a No Memory"},
    {CrashCode::IllegalInstruction, "an Illegal Instruction"},
    {CrashCode::NoncontinuableException, "a Noncontinuable Exception"},
    {CrashCode::InvalidDisposition, "an Invalid Disposition"},
    {CrashCode::ArrayBoundsExceeded, "a Array Bounds Exceeded"},
    {CrashCode::FloatDenormalOperand, "a Float Denormal Operand"},
    {CrashCode::FloatDivideByZero, "a Float Divide by Zero"},
    {CrashCode::FloatInexactResult, "a Float Inexact Result"},
    {CrashCode::FloatInvalidOperation, "a Float Invalid Operation"},
    {CrashCode::FloatOverflow, "a Float Overflow"},
    {CrashCode::FloatStackCheck, "a Float Stack Check"},
    {CrashCode::FloatUnderflow, "a Float Underflow"},
    {CrashCode::IntegerDivideByZero, "an Integer Divide by Zero"},
    {CrashCode::IntegerOverflow, "an Integer Overflow"},
    {CrashCode::PrivilegedInstruction, "a Privileged Instruction"},
    {CrashCode::StackOverflow, "a Stack Overflow"},
    {CrashCode::DllInitializationFailed, "a DLL Initialization Failed"},
    {CrashCode::CppException, "a C++ Exception"},
};

// Unmapped addresses within this distance of the stack pointer are where a growing stack runs out: below
// it for a push or a call, above it for the first write into a frame that was made without touching it.
constexpr uint64_t s_stackOverflowReach = 64 * 1024;

// Adding 1 for a remainder, rather than 1048575 before dividing, cannot overflow near the top of
// the range. 1048576 bytes give 1, 1048577 give 2, and 0 stays 0.
uint64_t Megabytes(uint64_t bytes) { return bytes / 1048576 + (bytes % 1048576 != 0 ? 1 : 0); }

const char* OrUnknown(const char* text) { return text && *text ? text : "Unknown"; }

} // namespace

const char* ExceptionName(uint32_t code) {
    for (const NamedCode& entry : s_exceptionNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return "an Unknown exception type";
}

// The si_code values are read inside each signal's own case because their numbers repeat between
// signals: 1 is SEGV_MAPERR for SIGSEGV but FPE_INTDIV for SIGFPE.
uint32_t CrashCodeOf(const CrashSignal& signal) {
    switch (signal.number) {
    case SIGSEGV:
        // Both tests are needed: the kernel must have found no mapping, and the caller's own look
        // at the mappings must agree. A protection fault (SEGV_ACCERR) near the stack pointer
        // therefore stays an access violation.
        if (signal.code == SEGV_MAPERR && !signal.addressMapped) {
            // The smaller value is taken from the larger because the addresses are unsigned and
            // would wrap. With the stack pointer at 0x7ffc00001000 and a fault at 0x7ffc00000ff8
            // the distance is 8, a stack overflow; a null pointer read lies far beyond the 65536
            // bytes of reach.
            const uint64_t distance = signal.address < signal.stackPointer ? signal.stackPointer - signal.address
                                                                           : signal.address - signal.stackPointer;
            if (distance <= s_stackOverflowReach) {
                return CrashCode::StackOverflow;
            }
        }
        return CrashCode::AccessViolation;
    case SIGBUS:
        return signal.code == BUS_ADRALN ? CrashCode::DatatypeMisalignment : CrashCode::InPageError;
    case SIGFPE:
        switch (signal.code) {
        case FPE_INTDIV:
            return CrashCode::IntegerDivideByZero;
        case FPE_INTOVF:
            return CrashCode::IntegerOverflow;
        case FPE_FLTDIV:
            return CrashCode::FloatDivideByZero;
        case FPE_FLTOVF:
            return CrashCode::FloatOverflow;
        case FPE_FLTUND:
            return CrashCode::FloatUnderflow;
        case FPE_FLTRES:
            return CrashCode::FloatInexactResult;
        case FPE_FLTSUB:
            return CrashCode::ArrayBoundsExceeded;
        default:
            return CrashCode::FloatInvalidOperation; // FPE_FLTINV, and a raised signal that names no cause
        }
    case SIGILL:
        return signal.code == ILL_PRVOPC ? CrashCode::PrivilegedInstruction : CrashCode::IllegalInstruction;
    case SIGABRT:
        // An uncaught exception also ends in SIGABRT, so the signal alone cannot tell the two
        // apart; the caller must have set the flag.
        return signal.uncaughtException ? CrashCode::CppException : CrashCode::Abort;
    default:
        // No entry of the name table has code 0, so the log then says "an Unknown exception type".
        return 0;
    }
}

// Returns a pointer into the path itself, so the path must outlive the result. Null gives an empty
// name, and so does a path that ends with a slash.
const char* CrashFileName(const char* path) {
    const char* name = path ? path : "";
    for (const char* p = name; *p; ++p) {
        if (*p == '/') {
            name = p + 1;
        }
    }
    return name;
}

// Works on the copy in out, so the path is left untouched. "/opt/tool.v2.bin" becomes "tool.v2".
void CrashProgramName(const char* path, char* out, size_t capacity) {
    CrashCopyString(out, capacity, CrashFileName(path));
    char* dot = nullptr;
    for (char* p = out; *p; ++p) {
        if (*p == '.') {
            dot = p;
        }
    }
    // A name whose only dot comes first, such as ".tool", is kept whole; cutting there would leave
    // an empty name.
    if (dot && dot != out) {
        *dot = '\0';
    }
}

// At exactly 7168 pending bytes nothing is flushed, since the 1024 left still hold a full piece. A
// longer text passed in directly is cut to the space left, without setting the failure flag.
void CrashLogWriter::Append(const char* text, size_t length) {
    if (used > FlushAt) {
        Flush();
    }
    // A piece is at most PieceSize bytes, so after a flush it always fits.
    if (length > BufferSize - used) {
        length = BufferSize - used;
    }
    std::memcpy(buffer + used, text, length);
    used += length;
}

bool CrashLogWriter::Flush() {
    if (!CrashWriteAll(fd, buffer, used)) {
        failed = true;
    }
    // The buffer is emptied even after a failed write, so later sections still find room and the
    // handler can go on. The failure flag stays set until Reset, so a later successful write still
    // returns false.
    used = 0;
    return !failed;
}

const char* SignalName(int number) {
    switch (number) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    default:
        return nullptr;
    }
}

// The result is a string literal or null, never a buffer to be kept or released.
const char* SignalCodeName(int number, int code) {
    // The codes every signal may carry, for a signal sent rather than raised by the processor.
    switch (code) {
    case SI_USER:
        return "SI_USER";
    case SI_KERNEL:
        return "SI_KERNEL";
    case SI_QUEUE:
        return "SI_QUEUE";
    case SI_TIMER:
        return "SI_TIMER";
    case SI_MESGQ:
        return "SI_MESGQ";
    case SI_ASYNCIO:
        return "SI_ASYNCIO";
    case SI_SIGIO:
        return "SI_SIGIO";
    case SI_TKILL:
        return "SI_TKILL";
    default:
        break;
    }
    // The signal is part of the key because a code's number means something else under another
    // signal.
    struct Named {
        int number;
        int code;
        const char* name;
    };
    static const Named s_codes[] = {
        {SIGSEGV, SEGV_MAPERR, "SEGV_MAPERR"},    {SIGSEGV, SEGV_ACCERR, "SEGV_ACCERR"},
        {SIGSEGV, SEGV_BNDERR, "SEGV_BNDERR"},    {SIGSEGV, SEGV_PKUERR, "SEGV_PKUERR"},
        {SIGBUS, BUS_ADRALN, "BUS_ADRALN"},       {SIGBUS, BUS_ADRERR, "BUS_ADRERR"},
        {SIGBUS, BUS_OBJERR, "BUS_OBJERR"},       {SIGBUS, BUS_MCEERR_AR, "BUS_MCEERR_AR"},
        {SIGBUS, BUS_MCEERR_AO, "BUS_MCEERR_AO"}, {SIGFPE, FPE_INTDIV, "FPE_INTDIV"},
        {SIGFPE, FPE_INTOVF, "FPE_INTOVF"},       {SIGFPE, FPE_FLTDIV, "FPE_FLTDIV"},
        {SIGFPE, FPE_FLTOVF, "FPE_FLTOVF"},       {SIGFPE, FPE_FLTUND, "FPE_FLTUND"},
        {SIGFPE, FPE_FLTRES, "FPE_FLTRES"},       {SIGFPE, FPE_FLTINV, "FPE_FLTINV"},
        {SIGFPE, FPE_FLTSUB, "FPE_FLTSUB"},       {SIGILL, ILL_ILLOPC, "ILL_ILLOPC"},
        {SIGILL, ILL_ILLOPN, "ILL_ILLOPN"},       {SIGILL, ILL_ILLADR, "ILL_ILLADR"},
        {SIGILL, ILL_ILLTRP, "ILL_ILLTRP"},       {SIGILL, ILL_PRVOPC, "ILL_PRVOPC"},
        {SIGILL, ILL_PRVREG, "ILL_PRVREG"},       {SIGILL, ILL_COPROC, "ILL_COPROC"},
        {SIGILL, ILL_BADSTK, "ILL_BADSTK"},       {SIGTRAP, TRAP_BRKPT, "TRAP_BRKPT"},
        {SIGTRAP, TRAP_TRACE, "TRAP_TRACE"},
    };
    for (const Named& entry : s_codes) {
        if (entry.number == number && entry.code == code) {
            return entry.name;
        }
    }
    return nullptr;
}

// Builds the signal part first, then prints it all as one sentence over two lines. A fault gives
// ", signal SIGSEGV (SEGV_MAPERR)"; a kill gives ", signal SIGABRT (SI_USER from process 4242)".
// With signal number 0 the part stays empty.
void WriteCrashHeader(CrashLogWriter& log, const char* programName, uint32_t code, const CrashSignalInfo& signal,
                      const char* moduleName, uint64_t codeSegment, uint64_t instruction) {
    // The system's own name of the fault follows the exception's: what a kill sent is told from what the
    // processor raised.
    char cause[160] = "";
    if (signal.number != 0) {
        const char* name = SignalName(signal.number);
        const char* codeName = SignalCodeName(signal.number, signal.code);
        size_t n = name ? FormatCrash(cause, sizeof cause, ", signal %s", name)
                        : FormatCrash(cause, sizeof cause, ", signal %d", signal.number);
        // The bracket opened here is left open so that the sender can follow inside it; the last
        // append closes it.
        n += codeName ? FormatCrash(cause + n, sizeof cause - n, " (%s", codeName)
                      : FormatCrash(cause + n, sizeof cause - n, " (code %d", signal.code);
        // The sender has a meaning only for codes of 0 or below, which mark a signal sent by a
        // process. For a fault the kernel reports an address in its place.
        if (signal.code <= 0 && signal.sender > 0) {
            n += FormatCrash(cause + n, sizeof cause - n, " from process %d", signal.sender);
        }
        FormatCrash(cause + n, sizeof cause - n, ")");
    }
    log.Printf("%s caused %s (0x%08x)%s \r\nin module %s at %04x:%016x.\r\n\r\n", programName, ExceptionName(code),
               code, cause, OrUnknown(moduleName), codeSegment, instruction);
}

void WriteCrashLocation(CrashLogWriter& log, const char* location) {
    log.Printf("Exception handler called in %s.\r\n", location);
}

// Missing texts print as "Unknown", so the section keeps the same number of lines whatever could
// be found out.
void WriteCrashSystem(CrashLogWriter& log, const CrashSystem& system) {
    char time[64];
    FormatCrashTime(time, sizeof time, system.time);
    log.Printf("Error occurred at %s.\r\n", time);
    log.Printf("%s, run by %s.\r\n", OrUnknown(system.programPath), OrUnknown(system.userName));
    log.Printf("Operating system:  %s (%s).\r\n", OrUnknown(system.osName), OrUnknown(system.kernelRelease));
    log.Printf("%d processor(s), type %d.\r\n", system.processors, system.processorType);
    const CrashMemory& m = system.memory;
    log.Printf("%d%% memory in use.\r\n", m.loadPercent);
    log.Printf("%u MBytes physical memory.\r\n", Megabytes(m.physicalTotal));
    log.Printf("%u MBytes physical memory free.\r\n", Megabytes(m.physicalFree));
    log.Printf("%u MBytes paging file.\r\n", Megabytes(m.swapTotal));
    log.Printf("%u MBytes paging file free.\r\n", Megabytes(m.swapFree));
    log.Printf("%u MBytes user address space.\r\n", Megabytes(m.addressTotal));
    log.Printf("%u MBytes user address space free.\r\n", Megabytes(m.addressFree));
}

void WriteCrashAccess(CrashLogWriter& log, bool write, uint64_t address) {
    log.Printf("%s location %016x caused an access violation.\r\n", write ? "Write to" : "Read from", address);
}

void WriteCrashRegisters(CrashLogWriter& log, const CrashRegisters& r) {
    log.Printf("\r\nContext:\r\n");
    log.Printf("RDI:    0x%016x  RSI: 0x%016x  RAX:   0x%016x\r\n", r.rdi, r.rsi, r.rax);
    log.Printf("RBX:    0x%016x  RCX: 0x%016x  RDX:   0x%016x\r\n", r.rbx, r.rcx, r.rdx);
    log.Printf("RIP:    0x%016x  RBP: 0x%016x  SegCs: 0x%016x\r\n", r.rip, r.rbp, r.cs);
    log.Printf("EFlags: 0x%016x  RSP: 0x%016x  SegSs: 0x%016x\r\n", r.eflags, r.rsp, r.ss);
    log.Printf("R8:     0x%016x  R9:  0x%016x  R10:   0x%016x  R11: 0x%016x\r\n", r.r8, r.r9, r.r10, r.r11);
    log.Printf("R12:    0x%016x  R13: 0x%016x  R14:   0x%016x  R15: 0x%016x\r\n", r.r12, r.r13, r.r14, r.r15);
}

void WriteCrashCodeBytes(CrashLogWriter& log, const uint8_t* bytes, size_t readable) {
    log.Printf("\r\nBytes at CS:RIP:\r\n");
    for (size_t i = 0; i < 16; ++i) {
        if (i < readable) {
            log.Printf("%02x ", unsigned(bytes[i]));
        } else {
            log.Printf("?? ");
        }
    }
}

// The bytes are a copy the caller has already read; address only labels the lines. Only whole
// words are shown: 26 bytes give one full line and one of two words, and the last 2 bytes are
// dropped.
void WriteCrashStack(CrashLogWriter& log, uint64_t address, const uint8_t* bytes, size_t size, bool stopped) {
    log.Printf("\r\n\r\nStack:\r\n");
    constexpr size_t lineBytes = 16;
    for (size_t line = 0; line < size; line += lineBytes) {
        const size_t count = size - line < lineBytes ? size - line : lineBytes;
        const size_t words = count / 4;
        // Fewer than 4 bytes remain, so there is no word to show and a line with an address alone
        // is avoided.
        if (words == 0) {
            break;
        }
        char text[160];
        size_t n = FormatCrash(text, sizeof text, "0x%016x: ", address + line);
        for (size_t w = 0; w < 4; ++w) {
            if (w < words) {
                uint32_t word;
                // Copied rather than read through a cast pointer, since the bytes need not be
                // aligned. The word shows in the processor's order: bytes 78 56 34 12 print as
                // 12345678 on x86-64.
                std::memcpy(&word, bytes + line + w * 4, 4);
                n += FormatCrash(text + n, sizeof text - n, "%08x ", word);
            } else {
                // Nine spaces match eight digits and their space, so the character column stays
                // aligned on a short last line.
                n += FormatCrash(text + n, sizeof text - n, "         ");
            }
        }
        // The characters follow memory order, unlike the digits within each word. The bound keeps
        // one place for the terminator; a full line takes 20 + 36 + 16 = 72 characters.
        for (size_t b = 0; b < words * 4 && n + 1 < sizeof text; ++b) {
            const uint8_t c = bytes[line + b];
            // Only printable ASCII passes, so stack contents cannot put a line break or control
            // character into the log.
            text[n++] = c < 32 || c > 126 ? '.' : char(c);
        }
        text[n] = '\0';
        log.Printf("%s\r\n", text);
    }
    if (stopped) {
        log.Printf("Exception encountered during stack dump.\r\n");
        return;
    }
    log.Printf("\r\n");
}

void WriteCrashModule(CrashLogWriter& log, int number, const CrashModuleInfo& module) {
    // Two digits for each of at most 64 bytes, and the terminator. The loop's limit of 64 must
    // change together with this size.
    char buildId[2 * 64 + 1] = "";
    size_t n = 0;
    for (size_t i = 0; i < module.buildIdSize && i < 64; ++i) {
        n += FormatCrash(buildId + n, sizeof buildId - n, "%02x", unsigned(module.buildId[i]));
    }
    // Stays empty when the file's time is unknown, so the line is still printed but without a
    // made-up date.
    char time[64] = "";
    if (module.hasFileTime) {
        FormatCrashTime(time, sizeof time, module.fileTime);
    }
    const VersionFields& v = module.version;
    log.Printf("Module %d\r\n", number);
    log.Printf("%s\r\n", module.path);
    log.Printf("Image Base: 0x%016x  Image Size: 0x%016x\r\n", module.base, module.size);
    log.Printf("Build ID:   %s\r\n", buildId);
    log.Printf("File Size:  %-10d  File Time:  %s\r\n", module.fileSize, time);
    log.Printf("Version Information:\r\n");
    log.Printf("   Company:    %s\r\n", v.company);
    log.Printf("   Product:    %s\r\n", v.product);
    log.Printf("   FileDesc:   %s\r\n", v.description);
    log.Printf("   FileVer:    %d.%d.%d.%d\r\n", unsigned(v.fileVersion[0]), unsigned(v.fileVersion[1]),
               unsigned(v.fileVersion[2]), unsigned(v.fileVersion[3]));
    log.Printf("   ProdVer:    %d.%d.%d.%d\r\n", unsigned(v.productVersion[0]), unsigned(v.productVersion[1]),
               unsigned(v.productVersion[2]), unsigned(v.productVersion[3]));
    log.Printf("\r\n");
}

// Only adds the closing line to the buffer; the caller must still call Flush, or the end of the
// log never reaches the file.
void WriteCrashEnd(CrashLogWriter& log, const char* fileName) {
    log.Printf("\r\n===== [end of %s] =====\r\n", fileName);
}

} // namespace Platform
