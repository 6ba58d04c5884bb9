// The crash capture: the crash log's formatter and sections, and real crashes of every kind in children of
// the test program, each leaving a crash log and a minidump that lldb reads.
#include "platform/crash/Crash.h"
#include "platform/crash/CrashLog.h"
#include "platform/system/CrashFormat.h"

#include "support/CommandOutput.h"
#include "support/CrashChild.h"
#include "support/Files.h"
#include "support/MiniDumpThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/capability.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <time.h>

using namespace Platform;

namespace {

// What a section writes, through a log writer on a memory file.
template <typename Write> std::string Captured(Write write) {
    // The memory file has no name on disk and goes away with its descriptor, so nothing needs
    // cleaning up after a failed check.
    const int fd = memfd_create("crashlog", MFD_CLOEXEC);
    CrashLogWriter log(fd);
    write(log);
    // The writer holds text back in a buffer, so the flush has to come before the size is taken;
    // otherwise the end of the section would be missing from the result.
    log.Flush();
    std::string text(size_t(lseek(fd, 0, SEEK_END)), '\0');
    // pread names its own offset, because the seek that measured the size has left the file
    // position at the end.
    EXPECT_EQ(ssize_t(text.size()), pread(fd, text.data(), text.size(), 0));
    close(fd);
    return text;
}

TEST(CrashFormat, FormatsLikePrintfWithoutTheLibrary) {
    struct Case {
        std::string expected;
        std::string actual;
    };
    char b[128];
    // All cases format into the one buffer. That works because the initialisers run in order and
    // each comma expression copies b into a std::string before the next case overwrites it. Two
    // cases pin down the limits: a %s with no argument left stays in the text as it is, and a size
    // of 4 leaves room for "abc" and the terminating zero.
    const Case cases[] = {
        {"0xc0000005", (FormatCrash(b, sizeof b, "0x%08x", 0xC0000005u), b)},
        {"0x0000000000000000", (FormatCrash(b, sizeof b, "0x%016x", uint64_t(0)), b)},
        {"-42|42  |  42|0042", (FormatCrash(b, sizeof b, "%d|%-4d|%4u|%04d", -42, 42, 42u, 42), b)},
        {"100% of Snagwell", (FormatCrash(b, sizeof b, "%d%% of %s", 100, "Snagwell"), b)},
        {"missing: %s", (FormatCrash(b, sizeof b, "missing: %s"), b)},
        {"18446744073709551615", (FormatCrash(b, sizeof b, "%u", UINT64_MAX), b)},
        {"-9223372036854775808", (FormatCrash(b, sizeof b, "%d", INT64_MIN), b)},
        {"abc", (FormatCrash(b, 4, "abcdef"), b)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(CrashFormat, CivilTimeOfEpochSeconds) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // The value 1709251199 is one second before midnight, 23:59:59, and shows as 58 because odd
    // seconds round down. The value -1 lies before the epoch and has to land on the last day of
    // 1969, so the day must be rounded towards the past and not towards zero.
    const Case cases[] = {
        {0, "1/1/1970 00:00:00"},           {951782400, "2/29/2000 00:00:00"}, // a leap day of a century leap year
        {1709251199, "2/29/2024 23:59:58"},                                    // seconds in steps of two
        {4107542400, "3/1/2100 00:00:00"},                                     // 2100 is no leap year
        {-1, "12/31/1969 23:59:58"},
    };
    for (const Case& c : cases) {
        char text[64];
        FormatCrashTime(text, sizeof text, CrashCivilTime(c.seconds));
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

TEST(CrashLog, NamesExceptionsAndSignals) {
    EXPECT_STREQ(ExceptionName(CrashCode::AccessViolation), "an Access Violation");
    EXPECT_STREQ(ExceptionName(CrashCode::CppException), "a C++ Exception");
    EXPECT_STREQ(ExceptionName(CrashCode::Abort), "an Abort");
    EXPECT_STREQ(ExceptionName(0x12345678), "an Unknown exception type");

    struct Case {
        CrashSignal signal;
        uint32_t code;
    };
    // A made-up stack pointer that the fault addresses below are measured from. An unmapped
    // address counts as a stack overflow up to 65536 bytes below it; one byte further, at sp -
    // 65537, it is an ordinary access violation, and so is sp + 65537 on the other side. The two
    // SIGABRT rows differ in their last flag alone, which turns an abort into a C++ exception.
    const uint64_t sp = 0x7ffc00010000;
    const Case cases[] = {
        {{SIGSEGV, SEGV_MAPERR, 0, sp, false, false}, CrashCode::AccessViolation},
        {{SIGSEGV, SEGV_MAPERR, sp - 8, sp, false, false}, CrashCode::StackOverflow},
        {{SIGSEGV, SEGV_MAPERR, sp - 65536, sp, false, false}, CrashCode::StackOverflow},
        {{SIGSEGV, SEGV_MAPERR, sp - 65537, sp, false, false}, CrashCode::AccessViolation},
        // The first write into a frame just made, above the stack pointer.
        {{SIGSEGV, SEGV_MAPERR, sp + 2, sp, false, false}, CrashCode::StackOverflow},
        {{SIGSEGV, SEGV_MAPERR, sp + 65537, sp, false, false}, CrashCode::AccessViolation},
        {{SIGSEGV, SEGV_ACCERR, sp - 8, sp, true, false}, CrashCode::AccessViolation},
        {{SIGBUS, BUS_ADRALN, 0, sp, true, false}, CrashCode::DatatypeMisalignment},
        {{SIGBUS, BUS_ADRERR, 0, sp, true, false}, CrashCode::InPageError},
        {{SIGFPE, FPE_INTDIV, 0, sp, true, false}, CrashCode::IntegerDivideByZero},
        {{SIGFPE, FPE_FLTOVF, 0, sp, true, false}, CrashCode::FloatOverflow},
        {{SIGFPE, SI_TKILL, 0, sp, true, false}, CrashCode::FloatInvalidOperation},
        {{SIGILL, ILL_ILLOPN, 0, sp, true, false}, CrashCode::IllegalInstruction},
        {{SIGILL, ILL_PRVOPC, 0, sp, true, false}, CrashCode::PrivilegedInstruction},
        {{SIGABRT, SI_TKILL, 0, sp, true, false}, CrashCode::Abort},
        {{SIGABRT, SI_TKILL, 0, sp, true, true}, CrashCode::CppException},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CrashCodeOf(c.signal), c.code) << c.signal.number << " " << c.signal.code;
    }
}

TEST(CrashLog, ProgramNameEndsAtTheFileNamesLastDot) {
    struct Case {
        const char* path;
        const char* name;
    };
    // Only a dot inside the file name counts, so the one in "v1.5" leaves "tool" whole. A dot that
    // starts the name does not cut it, or ".hidden" would come out empty.
    const Case cases[] = {
        {"/opt/q-1.2/Quillmere", "Quillmere"},
        {"/opt/garden.design.tool", "garden.design"},
        {"/opt/v1.5/tool", "tool"},
        {"/opt/.hidden", ".hidden"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char name[64];
        CrashProgramName(c.path, name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.path;
    }
}

TEST(CrashLog, HeaderAndAccessLineOfAWriteToZero) {
    const std::string text = Captured([](CrashLogWriter& log) {
        // The expected text fixes the widths as well: 0x33 is padded to four digits and the
        // address to sixteen. The true passed to WriteCrashAccess selects "Write" over "Read".
        WriteCrashHeader(log, "Quillmere", CrashCode::AccessViolation, {SIGSEGV, SEGV_MAPERR, 0}, "Quillmere", 0x33,
                         0x55d0c5a01234);
        WriteCrashAccess(log, true, 0);
    });
    EXPECT_EQ(text, "Quillmere caused an Access Violation (0xc0000005), signal SIGSEGV (SEGV_MAPERR) \r\n"
                    "in module Quillmere at 0033:000055d0c5a01234.\r\n\r\n"
                    "Write to location 0000000000000000 caused an access violation.\r\n");
    // An empty signal leaves the whole ", signal ..." part out, and a null module name prints as
    // Unknown.
    EXPECT_EQ(
        Captured([](CrashLogWriter& log) {
            WriteCrashHeader(log, "q", CrashCode::IntegerDivideByZero, {}, nullptr, 0x33, 1);
        }),
        "q caused an Integer Divide by Zero (0xc0000094) \r\nin module Unknown at 0033:0000000000000001.\r\n\r\n");
}

TEST(CrashLog, TheHeaderNamesTheSignalAndWhoSentIt) {
    struct Case {
        CrashSignalInfo signal;
        const char* shown;
    };
    // The third field is shown as a sender only with the codes of a sent signal: SI_USER, SI_TKILL
    // and SI_QUEUE. The SEGV_ACCERR row passes 4242 as well and must not show it, since a real
    // fault has no sender. A code or signal without a known name falls back to its number, as 77
    // and 40 do.
    const Case cases[] = {
        // A kill names the sender: no access violation of the program's own.
        {{SIGSEGV, SI_USER, 4242}, ", signal SIGSEGV (SI_USER from process 4242)"},
        {{SIGABRT, SI_TKILL, 17}, ", signal SIGABRT (SI_TKILL from process 17)"},
        {{SIGSEGV, SEGV_ACCERR, 4242}, ", signal SIGSEGV (SEGV_ACCERR)"},
        {{SIGBUS, BUS_ADRALN, 0}, ", signal SIGBUS (BUS_ADRALN)"},
        {{SIGFPE, FPE_INTDIV, 0}, ", signal SIGFPE (FPE_INTDIV)"},
        {{SIGILL, ILL_ILLOPN, 0}, ", signal SIGILL (ILL_ILLOPN)"},
        {{SIGSEGV, SI_KERNEL, 0}, ", signal SIGSEGV (SI_KERNEL)"},
        {{SIGSEGV, 77, 0}, ", signal SIGSEGV (code 77)"},
        {{40, SI_QUEUE, 9}, ", signal 40 (SI_QUEUE from process 9)"},
    };
    for (const Case& c : cases) {
        const std::string text = Captured([&](CrashLogWriter& log) {
            WriteCrashHeader(log, "Quillmere", CrashCode::AccessViolation, c.signal, "Quillmere", 0x33, 1);
        });
        // The first line ends in a space and a line break, so cutting there leaves the exception
        // and the signal without the module line.
        EXPECT_EQ(text.substr(0, text.find(" \r\n")),
                  std::string("Quillmere caused an Access Violation (0xc0000005)") + c.shown);
    }
}

TEST(CrashLog, StackLinesAndThePaddedLastOne) {
    // The dump prints 16 bytes a line as little-endian words of four, so 'A' 'B' 'C' 'D' reads
    // 44434241, while the text column keeps memory order. Bytes outside printable ASCII, such as
    // 0x7f and 0x80, become dots. The last 8 bytes make a short line whose missing words are
    // padded with blanks to keep the text column in place.
    const uint8_t bytes[24] = {'A',  'B',  'C', 'D', 0,    1,    2,    3,    'w', 'a', 't', 'e',
                               0x7f, 0x80, ' ', '~', 0x78, 0x56, 0x34, 0x12, 'p', 'o', 'n', 'd'};
    const std::string text =
        Captured([&](CrashLogWriter& log) { WriteCrashStack(log, 0x7ffc0000fff0, bytes, sizeof bytes, false); });
    EXPECT_EQ(text, "\r\n\r\nStack:\r\n"
                    "0x00007ffc0000fff0: 44434241 03020100 65746177 7e20807f ABCD....wate.. ~\r\n"
                    "0x00007ffc00010000: 12345678 646e6f70                   xV4.pond\r\n"
                    "\r\n");
    // The last argument says that reading the stack broke off: the lines read so far stay and the
    // notice follows them.
    const std::string stopped = Captured([&](CrashLogWriter& log) { WriteCrashStack(log, 0x1000, bytes, 16, true); });
    EXPECT_NE(stopped.find("~\r\nException encountered during stack dump.\r\n"), std::string::npos);
}

TEST(CrashLog, MemoryInSixtyFourBits) {
    // Sizes are chosen above 4 GiB, so 32-bit arithmetic anywhere would show. Amounts round up to
    // whole megabytes: 15 GiB and one byte is 15360 MB and a bit, printed as 15361. The address
    // space of 2^47 bytes gives 2^27 = 134217728. Fields not set here print as 0.
    CrashSystem system;
    system.programPath = "/opt/q/Quillmere";
    system.userName = "ada";
    system.osName = "Debian GNU/Linux 12 (bookworm)";
    system.kernelRelease = "6.1.0-18-amd64";
    system.processors = 16;
    system.processorType = 8664;
    system.time = CrashCivilTime(1709251199);
    system.memory.loadPercent = 37;
    system.memory.physicalTotal = uint64_t(24) << 30;
    system.memory.physicalFree = (uint64_t(15) << 30) + 1;
    system.memory.addressTotal = uint64_t(1) << 47;
    const std::string text = Captured([&](CrashLogWriter& log) { WriteCrashSystem(log, system); });
    EXPECT_EQ(text, "Error occurred at 2/29/2024 23:59:58.\r\n"
                    "/opt/q/Quillmere, run by ada.\r\n"
                    "Operating system:  Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64).\r\n"
                    "16 processor(s), type 8664.\r\n"
                    "37% memory in use.\r\n"
                    "24576 MBytes physical memory.\r\n"
                    "15361 MBytes physical memory free.\r\n"
                    "0 MBytes paging file.\r\n"
                    "0 MBytes paging file free.\r\n"
                    "134217728 MBytes user address space.\r\n"
                    "0 MBytes user address space free.\r\n");
}

TEST(CrashLog, TheBufferWritesOutBeforeItFills) {
    // Pieces of 1000 bytes: more than 7168 pending is written out before the next piece, never more than
    // the 8192 of the buffer at once, and everything arrives in order.
    const std::string piece(1000, 'x');
    std::string expected;
    const std::string text = Captured([&](CrashLogWriter& log) {
        for (int i = 0; i < 40; ++i) {
            // With the digit each call adds 1001 bytes, so seven calls leave 7007 pending and the
            // eighth 8008: past the mark of 7168 but still inside the 8192. The digit in front
            // makes a lost or swapped piece visible in the comparison.
            log.Printf("%d%s", i % 10, piece.c_str());
            expected += char('0' + i % 10) + piece;
        }
    });
    EXPECT_EQ(text, expected);
}

// The crashes of the children. Sanitizer checks are left out of them, so that each reaches the processor
// as the fault it is.
#define QM_CRASH_FUNCTION [[gnu::noinline, gnu::no_sanitize("address", "undefined")]]

// The pointer itself is volatile, so the compiler cannot know that it is null and has to emit the
// real access. In the same way s_zero keeps the division from being worked out at compile time,
// and s_sink gives the results a use, so that they are not dropped.
int* volatile s_null = nullptr;
volatile int s_zero = 0;
volatile int s_sink = 0;

QM_CRASH_FUNCTION void WriteToNull() { *s_null = 1; }
QM_CRASH_FUNCTION void ReadFromNull() { s_sink = *s_null; }
// On Linux raise goes through tgkill and arrives with SI_TKILL, while kill arrives with SI_USER.
// Both are covered because the log has to name the sender in either case and must not describe a
// memory access that never took place.
QM_CRASH_FUNCTION void RaiseSegv() { std::raise(SIGSEGV); }
QM_CRASH_FUNCTION void KillWithSegv() { kill(getpid(), SIGSEGV); }
QM_CRASH_FUNCTION void DivideByZero() { s_sink = 7 / s_zero; }
QM_CRASH_FUNCTION void Trap() { __builtin_trap(); }
QM_CRASH_FUNCTION void Abort() { std::abort(); }
// An exception that nobody catches ends in std::terminate and so in SIGABRT, the same signal as
// Abort. The table still expects the C++ exception's text, so the capture has to tell the two
// apart by more than the signal.
QM_CRASH_FUNCTION void ThrowUncaught() { throw std::runtime_error("nobody catches this"); }
// Each level writes to its own volatile 512-byte frame, so the stack really grows and is touched
// as it does. Adding frame[0] after the call keeps the frame alive and rules out a tail call,
// which would turn the recursion into an endless loop without any overflow.
QM_CRASH_FUNCTION int RecurseForever(int depth) {
    volatile char frame[512];
    frame[depth % 512] = char(depth);
    // The test on a volatile keeps the compiler from seeing the recursion never end.
    return s_zero == 0 ? RecurseForever(depth + 1) + frame[0] : frame[0];
}
QM_CRASH_FUNCTION void Recurse() { s_sink = RecurseForever(0); }
// Last words that fault: the capture is in its handler, so the process dies at once.
QM_CRASH_FUNCTION void FaultingLastWords() { *s_null = 2; }

// A second thread that faults once told to, while the first is inside the capture.
std::atomic<bool> s_secondMayFault{false};
// Zero until the second thread has started. There is no task with that id, so WaitsForGood answers
// false for it and the polling simply goes on.
std::atomic<pid_t> s_secondId{0};
QM_CRASH_FUNCTION void SecondThread() {
    // The id is published before the thread waits for permission, because the first thread needs
    // it to look for this one in /proc.
    s_secondId.store(pid_t(gettid()));
    while (!s_secondMayFault.load()) {
        usleep(1000);
    }
    *s_null = 3;
}
// The system call of a thread that waits for good, as a second fault waits in the capture's handler.
#if defined(SYS_pause)
constexpr long s_waitCall = SYS_pause;
#else
constexpr long s_waitCall = SYS_rt_sigsuspend;
#endif
// Whether the thread sits in that call (the first number of its /proc syscall file), read with calls that
// are safe in a signal handler.
bool WaitsForGood(pid_t thread) {
    // For a blocked thread the file starts with the decimal number of its system call; otherwise
    // it starts with "running" or "-1". Neither of those begins with a digit, so a thread that
    // still runs, or that is gone, gives false.
    char path[64];
    FormatCrash(path, sizeof path, "/proc/self/task/%d/syscall", int(thread));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // One byte fewer than the buffer is read, so the text always ends in a zero. The line may be
    // cut short, but the call number comes first.
    char text[32] = {};
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    long call = 0;
    bool number = got > 0 && text[0] >= '0' && text[0] <= '9';
    // Builds the number digit by digit: "34 0x0" gives 3, then 3 * 10 + 4 = 34, which is pause on
    // x86-64, and stops at the blank.
    for (ssize_t i = 0; number && i < got && text[i] >= '0' && text[i] <= '9'; ++i) {
        call = call * 10 + (text[i] - '0');
    }
    return number && call == s_waitCall;
}
// Lets the second thread fault and waits (ten seconds at most) until its fault waits in the handler, so
// that the report is still being written when it comes.
QM_CRASH_FUNCTION void LetTheSecondThreadFault() {
    // The flag has to be set before the polling starts, or the second thread would never reach its
    // fault. When the tries run out the report goes on regardless, so a missed wait cannot hang
    // the child.
    s_secondMayFault.store(true);
    for (int tries = 0; tries < 10000 && !WaitsForGood(s_secondId.load()); ++tries) {
        const timespec pause{0, 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

// Threads parked with a marker of their own on their stacks, for a crash of the main thread beside them.
constexpr int s_parkedThreads = 3;
// The low byte is zero, so adding a thread's index changes that byte alone and gives every parked
// thread a value of its own.
constexpr uint64_t s_stackMarker = 0x51554c4c4d455200;
std::atomic<int> s_parked{0};
std::atomic<pid_t> s_parkedIds[s_parkedThreads];
QM_CRASH_FUNCTION void ParkedThread(int index) {
    // The array is volatile and read again after the loop, so both copies have to lie in the
    // thread's stack memory and cannot live in registers alone. That memory is where the test
    // searches for them.
    volatile uint64_t marker[2] = {s_stackMarker + uint64_t(index), s_stackMarker + uint64_t(index)};
    s_parkedIds[index].store(pid_t(gettid()));
    // Counted only after the id is stored: whoever sees the count reach s_parkedThreads can rely
    // on every id being there.
    s_parked.fetch_add(1);
    // s_zero stays 0, so the thread is still parked here, with its marker in a live frame, when
    // the main thread crashes.
    while (s_zero == 0) {
        usleep(1000);
    }
    s_sink = int(marker[0] + marker[1]);
}
// A thread that blocks every signal, as some libraries' workers do.
std::atomic<pid_t> s_deafId{0};
QM_CRASH_FUNCTION void DeafThread() {
    // The signals are blocked before the id is published. The main thread waits for that id, so it
    // cannot crash while this thread would still answer a signal. SIGKILL and SIGSTOP cannot be
    // blocked, and blocking does not keep a tracer from stopping the thread.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    s_deafId.store(pid_t(gettid()));
    while (s_zero == 0) {
        usleep(1000);
    }
}
// The threads' ids, the main thread's first and the deaf one's last, go to a file in the install folder
// before the crash, and the process's task list as /proc shows it just before the fault to another.
QM_CRASH_FUNCTION void CrashBesideParkedThreads() {
    // Detached, because these threads never end: a join would wait for good, and destroying a
    // joinable std::thread would terminate the process with the wrong crash.
    for (int i = 0; i < s_parkedThreads; ++i) {
        std::thread(ParkedThread, i).detach();
    }
    std::thread(DeafThread).detach();
    while (s_parked.load() < s_parkedThreads || s_deafId.load() == 0) {
        usleep(1000);
    }
    // ReadSeveralThreadsDump depends on this order: the crashing thread, the parked threads by
    // index, then the deaf one.
    std::string ids = std::to_string(gettid());
    for (const auto& id : s_parkedIds) {
        ids += " " + std::to_string(id.load());
    }
    ids += " " + std::to_string(s_deafId.load());
    const std::string install = std::getenv(CrashChild::InstallVariable);
    WriteWholeFile(install + "/threads.txt", ids);
    // Listed from /proc and not from the ids above, because the test program may run threads that
    // this function did not start, and the dump has to hold those too. It is taken after all the
    // threads have reported in, so none of them can be missing.
    std::string tasks;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        tasks += task.path().filename().string() + " ";
    }
    WriteWholeFile(install + "/tasks.txt", tasks);
    WriteToNull();
}

// The process may not be traced, not even by its own children: it is not dumpable, and a root test
// drops the right to trace whatever it likes.
void ForbidTracing() {
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // A pid of 0 means the calling thread. Capabilities belong to threads, so this has to run
    // before the crash and on the thread that will crash.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 spreads the capability bits over two blocks of 32, hence the index by / 32 and the
    // bit by % 32. CAP_SYS_PTRACE is 19: block 0, bit 19. It is cleared from the permitted set as
    // well as the effective one, or the process could take it back.
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) == 0) {
        data[CAP_SYS_PTRACE / 32].effective &= ~(1u << (CAP_SYS_PTRACE % 32));
        data[CAP_SYS_PTRACE / 32].permitted &= ~(1u << (CAP_SYS_PTRACE % 32));
        syscall(SYS_capset, &header, data);
    }
}

// One way to die and what the parent expects to find afterwards. The name travels to the child in
// an environment variable and is looked up there in the same table, so both sides share one entry.
struct ChildCase {
    const char* name;
    void (*crash)();
    const char* header; // the exception's text in the log's first line
    const char* cause;  // the signal as the first line names it after the exception
    const char* access; // the access line's start, or null when there is none
    int signal;
};

// A cause that ends in "process " leaves the number open, since the child's id is not known
// beforehand; the others run to the end of the line. An empty cause marks a case that has a test
// of its own below. Several of those share WriteToNull and differ only in what DISABLED_Run sets
// up for their names.
const ChildCase s_childCases[] = {
    {"WriteToNull", WriteToNull, "an Access Violation (0xc0000005)", ", signal SIGSEGV (SEGV_MAPERR) \r\n",
     "Write to location 0000000000000000", SIGSEGV},
    {"ReadFromNull", ReadFromNull, "an Access Violation (0xc0000005)", ", signal SIGSEGV (SEGV_MAPERR) \r\n",
     "Read from location 0000000000000000", SIGSEGV},
    {"RaiseSegv", RaiseSegv, "an Access Violation (0xc0000005)", ", signal SIGSEGV (SI_TKILL from process ", nullptr,
     SIGSEGV},
    {"KillWithSegv", KillWithSegv, "an Access Violation (0xc0000005)", ", signal SIGSEGV (SI_USER from process ",
     nullptr, SIGSEGV},
    {"DivideByZero", DivideByZero, "an Integer Divide by Zero (0xc0000094)", ", signal SIGFPE (FPE_INTDIV) \r\n",
     nullptr, SIGFPE},
    {"Trap", Trap, "an Illegal Instruction (0xc000001d)", ", signal SIGILL (ILL_ILLOPN) \r\n", nullptr, SIGILL},
    {"Abort", Abort, "an Abort (0x40000015)", ", signal SIGABRT (SI_TKILL from process ", nullptr, SIGABRT},
    {"ThrowUncaught", ThrowUncaught, "a C++ Exception (0xe06d7363)", ", signal SIGABRT (SI_TKILL from process ",
     nullptr, SIGABRT},
    {"Recurse", Recurse, "a Stack Overflow (0xc00000fd)", ", signal SIGSEGV (SEGV_MAPERR) \r\n", nullptr, SIGSEGV},
    {"FaultInHandler", WriteToNull, "an Access Violation (0xc0000005)", "", nullptr, SIGSEGV},
    {"SecondThread", WriteToNull, "an Access Violation (0xc0000005)", "", nullptr, SIGSEGV},
    {"SeveralThreads", CrashBesideParkedThreads, "an Access Violation (0xc0000005)", "", nullptr, SIGSEGV},
    {"SeveralThreadsUntraceable", CrashBesideParkedThreads, "an Access Violation (0xc0000005)", "", nullptr, SIGSEGV},
    {"InstalledProgram", WriteToNull, "an Access Violation (0xc0000005)", "", nullptr, SIGSEGV},
};

// The result points into the static table, so it stays valid; an unknown name gives null, which
// the child's test refuses.
const ChildCase* FindCase(const std::string& name) {
    for (const ChildCase& c : s_childCases) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

// The child: arms the capture as its environment says and crashes.
TEST(CrashChildProcess, DISABLED_Run) {
    // The DISABLED_ prefix keeps this test out of ordinary runs; CrashChildren::Crash selects it
    // by filter in a process of its own. Started by hand without the environment variable, it
    // fails at the assertion below and does not crash.
    const char* name = std::getenv(CrashChild::CaseVariable);
    const ChildCase* c = name ? FindCase(name) : nullptr;
    ASSERT_NE(c, nullptr);
    CrashCaptureSettings settings;
    settings.location = "CrashTest - Child";
    settings.installFolder = std::getenv(CrashChild::InstallVariable);
    settings.stateFolder = std::getenv(CrashChild::StateVariable);
    // Settings that depend on the case have to be in place before ArmCrashCapture receives them.
    if (std::string(c->name) == "FaultInHandler") {
        settings.lastWords = FaultingLastWords;
    } else if (std::string(c->name) == "SecondThread") {
        settings.lastWords = LetTheSecondThreadFault;
        // Starting the thread this early does no harm: it faults only after
        // LetTheSecondThreadFault sets the flag, and that runs as the last words of the first
        // crash.
        std::thread(SecondThread).detach();
    } else if (std::string(c->name) == "SeveralThreadsUntraceable") {
        ForbidTracing();
    } else if (std::string(c->name) == "InstalledProgram") {
        settings.stateFolderOnly = true;
    }
    ASSERT_TRUE(ArmCrashCapture(settings));
    c->crash();
    // Reached only when the crash function returns, which means that the fault did not end the
    // process.
    FAIL() << "still alive after " << c->name;
}

// Gives every test a scratch folder with an install folder and the path of a state folder, and
// runs one table entry in a child process. Tests first prepare the install folder, then call
// Crash, then read what the child left behind.
class CrashChildren : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.Path().empty());
        install = scratch.Path() + "/install";
        // Only the path is set here and the folder is not created, so a test that finds files in
        // it also shows that the capture made the folder itself.
        state = scratch.Path() + "/state/Tessaly/Quillmere";
        std::filesystem::create_directories(install);
    }
    // The options are a copy: a test sets only what is special to it, and the filter, case name
    // and folders are filled in here, whatever the caller put there.
    CrashChild::Outcome Crash(const std::string& name, CrashChild::Options options = {}) {
        options.gtestFilter = "CrashChildProcess.DISABLED_Run";
        options.caseName = name;
        options.install = install;
        options.state = state;
        return CrashChild::Run(options);
    }
    // The folder is a parameter because the log may land in the install folder or in the state
    // folder, depending on the test.
    std::string Log(const std::string& folder) const { return ReadWholeFile(folder + "/ERRORLOG.TXT"); }

    ScratchFolder scratch;
    std::string install;
    std::string state;
};

TEST_F(CrashChildren, EachKindOfCrashGivesItsTextAndADump) {
    // With a reporter in place the child exits by itself with 128 plus the signal number, 139 for
    // SIGSEGV. Without one it dies of the signal, as a later test checks.
    CrashChild::WriteStandInReporter(install);
    // The child is this same test program, so its log has to open with this program's file name.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const ChildCase& c : s_childCases) {
        // These cases need other expectations and have their own tests. The rfind at position 0 is
        // a test for a prefix, so it takes both cases whose names start with SeveralThreads.
        if (std::string(c.name) == "FaultInHandler" || std::string(c.name) == "SecondThread" ||
            std::string(c.name).rfind("SeveralThreads", 0) == 0 || std::string(c.name) == "InstalledProgram") {
            continue;
        }
        SCOPED_TRACE(c.name);
        // Removed before every case, so that the single run expected below belongs to this crash.
        // The log and the dump of the case before stay in place on purpose of the check: the new
        // log must start at position 0 with its own header.
        std::filesystem::remove(install + "/reporter.args");
        const CrashChild::Outcome outcome = Crash(c.name);
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exitCode, 128 + c.signal);
        EXPECT_EQ(outcome.leftRunning, 1) << "the reporter";

        const std::string log = Log(install);
        EXPECT_EQ(log.find(CrashFileName(program.c_str()) + std::string(" caused ") + c.header + c.cause), 0u)
            << log.substr(0, 200);
        EXPECT_NE(log.find("Exception handler called in CrashTest - Child.\r\n"), std::string::npos);
        // Crashes without an access line must not contain its wording either. The search is for
        // lower-case letters, so the header's "caused an Access Violation" does not match it.
        if (c.access) {
            EXPECT_NE(log.find(c.access), std::string::npos);
        } else {
            EXPECT_EQ(log.find("caused an access violation"), std::string::npos);
        }
        EXPECT_NE(log.find("\r\n===== [end of ERRORLOG.TXT] =====\r\n"), std::string::npos);
        struct stat info {};
        ASSERT_EQ(stat((install + "/CRASH.DMP").c_str(), &info), 0);
        // The dump holds the program's memory, so nobody but its owner may read it.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(ReadWholeFile(install + "/CRASH.DMP").substr(0, 4), "MDMP");
        const auto runs = CrashChild::ReporterRuns(install);
        ASSERT_EQ(runs.size(), 1u);
        // The reporter gets its own path, the program's file name and the folder that holds the
        // files.
        EXPECT_EQ(runs[0], (std::vector<std::string>{install + "/Snagwell", CrashFileName(program.c_str()), install}));
    }
}

TEST_F(CrashChildren, LldbNamesTheFaultingFunctionFromTheDump) {
    CrashChild::WriteStandInReporter(install);
    ASSERT_EQ(Crash("WriteToNull").exitCode, 128 + SIGSEGV);
    const std::string dump = install + "/CRASH.DMP";
    EXPECT_LT(std::filesystem::file_size(dump), 1u << 20);
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    // The timeout ends a debugger that hangs, so the test fails and does not block the run.
    const std::string command =
        "timeout 120 lldb --batch -c '" + dump + "' '" + program + "' -o 'thread backtrace' -o quit 2>/dev/null";
    const std::string output = CommandOutput(command);
    EXPECT_NE(output.find("stop reason = signal SIGSEGV"), std::string::npos) << output;
    // The function has to be named between frame #0 and frame #1: that makes it the innermost
    // frame and not some caller. If the output has no frame #1, find gives npos, the largest
    // value, and the comparison still holds.
    const size_t frame0 = output.find("frame #0:");
    ASSERT_NE(frame0, std::string::npos) << output;
    EXPECT_NE(output.find("WriteToNull()", frame0), std::string::npos) << output;
    EXPECT_LT(output.find("WriteToNull()", frame0), output.find("frame #1:")) << output;
}

// The dump of a crash beside parked threads and a deaf one: the threads it holds, with their ids, the
// parked threads' ids and the deaf one's, and the task list the child saw.
struct SeveralThreadsDump {
    std::vector<DumpedThread> threads;
    uint32_t faultingId = 0;
    std::vector<uint32_t> ids; // the main thread's, then the parked ones'
    uint32_t deaf = 0;
    std::set<uint32_t> tasks;
};

SeveralThreadsDump ReadSeveralThreadsDump(const std::string& install) {
    SeveralThreadsDump dump;
    std::istringstream listed(ReadWholeFile(install + "/threads.txt"));
    for (uint32_t id; listed >> id;) {
        dump.ids.push_back(id);
    }
    // The deaf thread's id was written last and is taken off here, which leaves the main thread at
    // index 0 and parked thread i at 1 + i. An empty list is left alone, because back() on it
    // would be undefined; the tests then fail on the size of ids.
    if (!dump.ids.empty()) {
        dump.deaf = dump.ids.back();
        dump.ids.pop_back();
    }
    std::istringstream tasks(ReadWholeFile(install + "/tasks.txt"));
    for (uint32_t id; tasks >> id;) {
        dump.tasks.insert(id);
    }
    dump.threads = ReadDumpThreads(ReadWholeFile(install + "/CRASH.DMP"), dump.faultingId);
    return dump;
}

// A set drops duplicates, so the tests compare its contents and also the count of threads to
// notice one that was dumped twice.
std::set<uint32_t> IdsOf(const std::vector<DumpedThread>& threads) {
    std::set<uint32_t> ids;
    for (const DumpedThread& thread : threads) {
        ids.insert(thread.id);
    }
    return ids;
}

TEST_F(CrashChildren, TheDumpHoldsEveryThreadWithItsRegistersAndStack) {
    CrashChild::WriteStandInReporter(install);
    ASSERT_EQ(Crash("SeveralThreads").exitCode, 128 + SIGSEGV);
    const SeveralThreadsDump dump = ReadSeveralThreadsDump(install);
    // Has to be an assertion that stops the test, because ids is indexed up to s_parkedThreads
    // further down.
    ASSERT_EQ(dump.ids.size(), size_t(1 + s_parkedThreads));
    // Every thread of the process, the deaf one and those the test program has of its own included, once.
    EXPECT_EQ(dump.threads.size(), dump.tasks.size());
    EXPECT_EQ(IdsOf(dump.threads), dump.tasks);
    EXPECT_EQ(dump.tasks.count(dump.deaf), 1u);
    ASSERT_FALSE(dump.threads.empty());
    // The crashing thread comes first in the list and is also the one that the dump names as
    // faulting.
    EXPECT_EQ(dump.threads[0].id, dump.ids[0]);
    EXPECT_EQ(dump.faultingId, dump.ids[0]);
    for (const DumpedThread& thread : dump.threads) {
        SCOPED_TRACE(thread.id);
        EXPECT_NE(thread.rip, 0u);
        // The stack pointer must lie inside the memory saved for that thread, from the start up to
        // but not including the end; otherwise a debugger could not walk the stack.
        EXPECT_GE(thread.rsp, thread.stackStart);
        EXPECT_LT(thread.rsp, thread.stackStart + thread.stack.size());
    }
    // Each parked thread's stack holds its own marker, and only its own.
    for (int i = 0; i < s_parkedThreads; ++i) {
        const uint64_t marker = s_stackMarker + uint64_t(i);
        // The marker's bytes in memory order, which is how they appear in the saved stack.
        const std::string bytes(reinterpret_cast<const char*>(&marker), sizeof marker);
        for (const DumpedThread& thread : dump.threads) {
            // Compares two truth values: the marker must be found in thread ids[1 + i] and must be
            // missing from every other, so a stack saved under the wrong thread's id fails twice.
            EXPECT_EQ(thread.stack.find(bytes) != std::string::npos, thread.id == dump.ids[size_t(1 + i)])
                << "marker " << i << " in thread " << thread.id;
        }
    }
    // The threads go on after the dump: the reporter was started, so the process ended by its own exit.
    EXPECT_EQ(CrashChild::ReporterRuns(install).size(), 1u);

    // A debugger lists the same threads, and finds the deaf one in the function it waits in.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string output = CommandOutput("timeout 120 lldb --batch -c '" + install + "/CRASH.DMP' '" + program +
                                             "' -o 'thread list' -o 'thread backtrace all' -o quit 2>/dev/null");
    for (uint32_t id : dump.tasks) {
        EXPECT_NE(output.find("tid = " + std::to_string(id)), std::string::npos) << output;
    }
    EXPECT_NE(output.find("DeafThread()"), std::string::npos) << output;
}

TEST_F(CrashChildren, WhereNothingMayTraceTheProgramTheThreadsThatAnswerAreDumped) {
    CrashChild::WriteStandInReporter(install);
    ASSERT_EQ(Crash("SeveralThreadsUntraceable").exitCode, 128 + SIGSEGV);
    const SeveralThreadsDump dump = ReadSeveralThreadsDump(install);
    ASSERT_EQ(dump.ids.size(), size_t(1 + s_parkedThreads));
    const std::set<uint32_t> dumped = IdsOf(dump.threads);
    // Equal sizes mean that no thread was dumped twice.
    EXPECT_EQ(dumped.size(), dump.threads.size());
    // The list in tasks is not compared here, since it includes the deaf thread. That thread
    // blocks every signal, so it cannot answer one and has to be absent, while the main and the
    // parked threads have to be there.
    for (uint32_t id : dump.ids) {
        EXPECT_EQ(dumped.count(id), 1u) << id;
    }
    EXPECT_EQ(dumped.count(dump.deaf), 0u);
    ASSERT_FALSE(dump.threads.empty());
    EXPECT_EQ(dump.faultingId, dump.ids[0]);
    EXPECT_EQ(dump.threads[0].id, dump.ids[0]);
}

TEST_F(CrashChildren, WithoutAReporterTheFilesAreWrittenAndTheSignalEndsTheProgram) {
    const CrashChild::Outcome outcome = Crash("ReadFromNull");
    // No reporter was put into the install folder, so the child has nothing to hand over to and
    // ends by the original signal, not by an exit code.
    EXPECT_FALSE(outcome.exited);
    EXPECT_EQ(outcome.signal, SIGSEGV);
    EXPECT_NE(Log(install).find("Read from location"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(install + "/CRASH.DMP"));
}

TEST_F(CrashChildren, AReadOnlyInstallFolderSendsTheFilesToTheStateFolder) {
    // The reporter's records go to a separate folder, because the install folder is about to
    // become read-only and could not take them.
    const std::string records = scratch.Path() + "/records";
    std::filesystem::create_directories(records);
    CrashChild::WriteStandInReporter(install, records);
    // An older crash log that cannot be replaced stays; the new files go to the state folder.
    WriteWholeFile(install + "/ERRORLOG.TXT", "an older crash");
    // Without the write right no file in the folder can be created or replaced, while read and
    // execute still let the reporter be found and started.
    std::filesystem::permissions(install, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    CrashChild::Options options;
    // Root ignores permission bits, so the child has to give up that right for the folder to be
    // closed to it as well.
    options.withoutFileAccessRights = true;
    const CrashChild::Outcome outcome = Crash("WriteToNull", options);
    // Restored before the checks, so that the scratch folder can be removed even when an assertion
    // ends the test early.
    std::filesystem::permissions(install, std::filesystem::perms::owner_all);
    EXPECT_EQ(outcome.exitCode, 128 + SIGSEGV);
    EXPECT_EQ(ReadWholeFile(install + "/ERRORLOG.TXT"), "an older crash");
    EXPECT_NE(Log(state).find("Write to location"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(state + "/CRASH.DMP"));
    // The crashing program creates the state folder itself and has to keep it to its owner, mode
    // 0700.
    EXPECT_EQ(std::filesystem::status(state).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    const auto runs = CrashChild::ReporterRuns(records);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 3u);
    EXPECT_EQ(runs[0][2], state);
    // Exactly the two finished files are there when the reporter starts, with no temporary file
    // beside them.
    EXPECT_EQ(ReadWholeFile(records + "/reporter.listing"), "CRASH.DMP\nERRORLOG.TXT\n");
}

// An installed program's folders are the system's: its crash files go to the user's state folder even
// where the install folder would take them (as it does for root), and nothing new is left beside it.
TEST_F(CrashChildren, AnInstalledProgramsFilesGoToTheStateFolderAlone) {
    const std::string records = scratch.Path() + "/records";
    std::filesystem::create_directories(records);
    CrashChild::WriteStandInReporter(install, records);
    // Taken after the reporter is in place and compared after the crash. The folder stays writable
    // here, so the files move because of stateFolderOnly and not because a write failed.
    const std::vector<std::string> installed = ListTree(install);
    EXPECT_EQ(Crash("InstalledProgram").exitCode, 128 + SIGSEGV);
    EXPECT_EQ(ListTree(install), installed);
    EXPECT_NE(Log(state).find("Write to location"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(state + "/CRASH.DMP"));
    const auto runs = CrashChild::ReporterRuns(records);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 3u);
    // Only the files move: the reporter is still started from the install folder.
    EXPECT_EQ(runs[0][0], install + "/Snagwell");
    EXPECT_EQ(runs[0][2], state);
}

TEST_F(CrashChildren, ALinkInPlaceOfTheCrashLogIsNotFollowed) {
    CrashChild::WriteStandInReporter(install);
    const std::string victim = scratch.Path() + "/victim.txt";
    WriteWholeFile(victim, "keep me");
    // Writing through the link would overwrite the victim. The capture has to put a regular file
    // in the link's place, so the three checks below look at the victim, the link and the new log
    // in turn.
    std::filesystem::create_symlink(victim, install + "/ERRORLOG.TXT");
    EXPECT_EQ(Crash("WriteToNull").exitCode, 128 + SIGSEGV);
    EXPECT_EQ(ReadWholeFile(victim), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(install + "/ERRORLOG.TXT"));
    EXPECT_NE(Log(install).find("Write to location"), std::string::npos);
}

TEST_F(CrashChildren, UnderADebuggerBothFilesAreWrittenAndNothingStarts) {
    CrashChild::WriteStandInReporter(install);
    CrashChild::Options options;
    // A traced child still writes both files, but then dies of its signal so that the debugger
    // sees it, and neither a reporter nor any other process is left behind.
    options.traced = true;
    const CrashChild::Outcome outcome = Crash("WriteToNull", options);
    EXPECT_FALSE(outcome.exited);
    EXPECT_EQ(outcome.signal, SIGSEGV);
    EXPECT_NE(Log(install).find("Write to location"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(install + "/CRASH.DMP"));
    EXPECT_EQ(outcome.leftRunning, 0);
    EXPECT_TRUE(CrashChild::ReporterRuns(install).empty());
}

TEST_F(CrashChildren, AFaultInsideTheHandlerEndsTheProgramAfterOneReport) {
    CrashChild::WriteStandInReporter(install);
    // The first fault is WriteToNull; the second comes from the last words, while the first is
    // still being handled. The process then dies of the signal and never gets as far as starting
    // the reporter.
    const CrashChild::Outcome outcome = Crash("FaultInHandler");
    EXPECT_FALSE(outcome.exited);
    EXPECT_EQ(outcome.signal, SIGSEGV);
    const std::string log = Log(install);
    EXPECT_NE(log.find("Write to location 0000000000000000"), std::string::npos);
    // One report contains "caused" twice: in its header and in its access line. The second match
    // therefore has to be the access line's, not the header of another report.
    EXPECT_EQ(log.find("caused", log.find("caused") + 1), log.find("caused an access violation"));
    EXPECT_EQ(outcome.leftRunning, 0);
    EXPECT_TRUE(CrashChild::ReporterRuns(install).empty());
}

TEST_F(CrashChildren, ASecondThreadsFaultWaitsForTheFirstReport) {
    CrashChild::WriteStandInReporter(install);
    const CrashChild::Outcome outcome = Crash("SecondThread");
    // A normal exit shows that the first thread finished its report and started the reporter: the
    // second fault neither killed the process midway nor made a second run of its own.
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 128 + SIGSEGV);
    EXPECT_NE(Log(install).find("Write to location 0000000000000000"), std::string::npos);
    EXPECT_EQ(CrashChild::ReporterRuns(install).size(), 1u);
}

} // namespace
