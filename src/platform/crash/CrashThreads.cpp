// The other threads of a crashed process, for its minidump. A helper process stops each of them through
// the kernel's tracing interface, reads its registers and writes the dump from the stopped process's
// memory, so that every thread is in it, those that block every signal (as some libraries' workers do)
// included. Where the system lets no process trace the program, the threads are asked for their registers
// with a signal instead, and the dump holds those that answer.
#include "platform/crash/CrashLocal.h"

#include "platform/system/ElfNotes.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform::CrashInternal {

namespace {

// How long a thread may take to stop or to answer before the dump is written without it.
constexpr int s_threadWaitMs = 1000;

void SleepMilliseconds(long ms) {
    const timespec pause{0, ms * 1000 * 1000};
    nanosleep(&pause, nullptr);
}

// The thread ids of /proc/<pid>/task but one, read with the system call itself (the directory functions
// of the C library allocate).
size_t ListThreads(pid_t pid, pid_t leftOut, ThreadContext* out, size_t capacity) {
    char path[64];
    FormatCrash(path, sizeof path, "/proc/%d/task", pid);
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    size_t count = 0;
    alignas(8) char entries[4096];
    for (;;) {
        const long got = syscall(SYS_getdents64, fd, entries, sizeof entries);
        if (got <= 0) {
            break;
        }
        for (long at = 0; at < got;) {
            // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
            uint16_t length = 0;
            std::memcpy(&length, entries + at + 16, sizeof length);
            const char* name = entries + at + 19;
            pid_t tid = 0;
            bool number = *name != '\0';
            for (const char* p = name; *p; ++p) {
                number = number && *p >= '0' && *p <= '9';
                tid = tid * 10 + (*p - '0');
            }
            if (number && tid != leftOut && count < capacity) {
                out[count] = ThreadContext{};
                out[count].tid = tid;
                ++count;
            }
            at += length > 0 ? length : got;
        }
    }
    close(fd);
    return count;
}

// The registers of a stopped thread, as the tracing interface gives them.
bool ReadStoppedRegisters(pid_t tid, ThreadContext& thread) {
    user_regs_struct g{};
    if (ptrace(PTRACE_GETREGS, tid, nullptr, &g) != 0) {
        return false;
    }
    CrashRegisters& r = thread.registers;
    r.rdi = g.rdi;
    r.rsi = g.rsi;
    r.rax = g.rax;
    r.rbx = g.rbx;
    r.rcx = g.rcx;
    r.rdx = g.rdx;
    r.rip = g.rip;
    r.rbp = g.rbp;
    r.cs = g.cs;
    r.eflags = g.eflags;
    r.rsp = g.rsp;
    r.ss = g.ss;
    r.r8 = g.r8;
    r.r9 = g.r9;
    r.r10 = g.r10;
    r.r11 = g.r11;
    r.r12 = g.r12;
    r.r13 = g.r13;
    r.r14 = g.r14;
    r.r15 = g.r15;
    thread.segments[0] = g.ds;
    thread.segments[1] = g.es;
    thread.segments[2] = g.fs;
    thread.segments[3] = g.gs;
    user_fpregs_struct f{};
    static_assert(sizeof f == sizeof thread.floatState, "the FXSAVE image");
    if (ptrace(PTRACE_GETFPREGS, tid, nullptr, &f) == 0) {
        std::memcpy(thread.floatState, &f, sizeof thread.floatState);
        thread.mxcsr = f.mxcsr;
        thread.hasFloatState = true;
    }
    return true;
}

// What the helper tells the crashed process.
enum HelperResult : uint8_t { Written = 1, NotAllowed = 2, WriteFailed = 3 };

// One traced thread: whether it stopped, and the signal it stopped for, which it gets back when it goes.
struct TracedThread {
    bool seized = false;
    bool stopped = false;
    int pendingSignal = 0;
};
TracedThread s_traced[MaxThreads];

// In the helper: stops every other thread of the crashed process, writes the dump, lets them go.
HelperResult RunHelper(int fd, Snapshot& s, const CrashSystem& system, const char* unameLine) {
    // The crashed process's memory, of which this process holds a copy from the fork, is read from the
    // process itself once its threads stand still: a variable of this file, at the same address there,
    // tells whether that is allowed.
    uint8_t probe[sizeof s_traced[0]];
    if (ReadProcessMemory(s.pid, uint64_t(reinterpret_cast<uintptr_t>(&s_traced[0])), probe, sizeof probe) !=
        sizeof probe) {
        return NotAllowed;
    }
    const size_t listed = ListThreads(s.pid, s.fault.tid, s.others, MaxThreads);
    size_t seized = 0;
    for (size_t i = 0; i < listed; ++i) {
        TracedThread& traced = s_traced[i];
        traced = TracedThread{};
        // A thread that ended since the listing, or one a debugger holds, is left out.
        traced.seized = ptrace(PTRACE_SEIZE, s.others[i].tid, nullptr, nullptr) == 0 &&
                        ptrace(PTRACE_INTERRUPT, s.others[i].tid, nullptr, nullptr) == 0;
        seized += traced.seized ? 1 : 0;
    }
    // Not one thread could be traced: the other way may still reach some.
    if (listed > 0 && seized == 0) {
        return NotAllowed;
    }
    for (int waited = 0; waited <= s_threadWaitMs; ++waited) {
        bool all = true;
        for (size_t i = 0; i < listed; ++i) {
            TracedThread& traced = s_traced[i];
            if (!traced.seized || traced.stopped) {
                continue;
            }
            int status = 0;
            if (waitpid(s.others[i].tid, &status, __WALL | WNOHANG) == s.others[i].tid && WIFSTOPPED(status)) {
                traced.stopped = true;
                // A stop for a signal (rather than for being interrupted) keeps the signal for the thread.
                if ((status >> 16) == 0 && WSTOPSIG(status) != SIGTRAP) {
                    traced.pendingSignal = WSTOPSIG(status);
                }
            } else {
                all = false;
            }
        }
        if (all) {
            break;
        }
        SleepMilliseconds(1);
    }
    // The stopped threads move to the front, in the order of the task list.
    s.otherCount = 0;
    for (size_t i = 0; i < listed; ++i) {
        if (s_traced[i].stopped && ReadStoppedRegisters(s.others[i].tid, s.others[i])) {
            s.others[s.otherCount] = s.others[i];
            s_traced[s.otherCount] = s_traced[i];
            ++s.otherCount;
        }
    }
    const bool written = WriteMiniDump(fd, s, system, unameLine);
    for (size_t i = 0; i < s.otherCount; ++i) {
        ptrace(PTRACE_DETACH, s.others[i].tid, nullptr,
               reinterpret_cast<void*>(static_cast<intptr_t>(s_traced[i].pendingSignal)));
    }
    // Threads that did not stop in time go free when this process ends.
    return written ? Written : WriteFailed;
}

// The helper's answer, or 0 when it ended without one.
uint8_t ReadAnswer(int fd) {
    uint8_t answer = 0;
    ssize_t got;
    do {
        got = read(fd, &answer, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1 ? answer : 0;
}

// Starts the helper and waits for it; the result is the helper's answer, 0 when there was none.
uint8_t WriteThroughHelper(int fd, Snapshot& s, const CrashSystem& system, const char* unameLine) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return 0;
    }
    const pid_t helper = _Fork();
    if (helper == 0) {
        close(ends[0]);
        // The crashed process lets this one trace it first.
        uint8_t answer = ReadAnswer(ends[1]) == 1 ? RunHelper(fd, s, system, unameLine) : NotAllowed;
        const ssize_t ignored = write(ends[1], &answer, 1);
        (void)ignored;
        _exit(0);
    }
    close(ends[1]);
    if (helper < 0) {
        close(ends[0]);
        return 0;
    }
    // Where the system lets a process trace only its descendants, the program names its helper. A system
    // without that rule says the option is not known, which changes nothing.
    prctl(PR_SET_PTRACER, helper, 0, 0, 0);
    const uint8_t go = 1;
    const ssize_t sent = write(ends[0], &go, 1);
    const uint8_t answer = sent == 1 ? ReadAnswer(ends[0]) : 0;
    close(ends[0]);
    prctl(PR_SET_PTRACER, 0, 0, 0, 0);
    int status = 0;
    while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
    }
    return answer;
}

// The way without tracing: each other thread is asked for its registers with a signal of its own and
// answers in its handler, which copies the registers the kernel saved and holds the thread there until
// the dump is written, so that its stack stands still meanwhile. A thread that keeps the signal blocked
// or does not run within the wait is left out.
enum ThreadAnswer : int { Asked = 0, Answered = 1 };
int s_threadSignal = 0;
std::atomic<bool> s_holdingThreads{false};
std::atomic<int> s_threadAnswers[MaxThreads];
Snapshot* s_asking = nullptr;
size_t s_askedCount = 0;

void OnThreadCapture(int, siginfo_t*, void* context) {
    Snapshot* s = s_asking;
    if (!s_holdingThreads.load(std::memory_order_acquire) || context == nullptr || s == nullptr) {
        return;
    }
    const pid_t self = pid_t(syscall(SYS_gettid));
    const int savedErrno = errno;
    for (size_t i = 0; i < s_askedCount; ++i) {
        ThreadContext& slot = s->others[i];
        if (slot.tid == self && s_threadAnswers[i].load(std::memory_order_acquire) == Asked) {
            CaptureContext(slot, static_cast<const ucontext_t*>(context));
            s_threadAnswers[i].store(Answered, std::memory_order_release);
            while (s_holdingThreads.load(std::memory_order_acquire)) {
                SleepMilliseconds(1);
            }
            break;
        }
    }
    errno = savedErrno;
}

// Whether the thread keeps the signal blocked, by the mask its status file shows ("SigBlk:" in hex); a
// thread that does is not waited for.
bool BlocksSignal(pid_t tid, int number) {
    char path[64];
    FormatCrash(path, sizeof path, "/proc/self/task/%d/status", tid);
    static char s_status[8192];
    if (ReadWholeFile(path, s_status, sizeof s_status) == 0) {
        return true; // gone already
    }
    const char* line = std::strstr(s_status, "\nSigBlk:");
    if (line == nullptr) {
        return false;
    }
    const char* p = line + 8;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    uint64_t mask = 0;
    for (; (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'); ++p) {
        mask = mask * 16 + uint64_t(*p <= '9' ? *p - '0' : *p - 'a' + 10);
    }
    return number <= 64 && (mask >> (number - 1) & 1) != 0;
}

// Asks every other thread for its registers and holds those that answer; the snapshot then lists them.
void HoldOtherThreads(Snapshot& s) {
    s.otherCount = 0;
    if (s_threadSignal == 0) {
        return;
    }
    s_asking = &s;
    s_askedCount = ListThreads(s.pid, s.fault.tid, s.others, MaxThreads);
    for (size_t i = 0; i < s_askedCount; ++i) {
        s_threadAnswers[i].store(Asked, std::memory_order_relaxed);
    }
    s_holdingThreads.store(true, std::memory_order_release);
    bool asked[MaxThreads];
    for (size_t i = 0; i < s_askedCount; ++i) {
        asked[i] = !BlocksSignal(s.others[i].tid, s_threadSignal) &&
                   syscall(SYS_tgkill, s.pid, s.others[i].tid, s_threadSignal) == 0;
    }
    for (int waited = 0; waited < s_threadWaitMs; ++waited) {
        bool all = true;
        for (size_t i = 0; i < s_askedCount && all; ++i) {
            all = !asked[i] || s_threadAnswers[i].load(std::memory_order_acquire) == Answered;
        }
        if (all) {
            break;
        }
        SleepMilliseconds(1);
    }
    // The threads that answered move to the front, in the order of the task list.
    for (size_t i = 0; i < s_askedCount; ++i) {
        if (asked[i] && s_threadAnswers[i].load(std::memory_order_acquire) == Answered) {
            if (s.otherCount != i) {
                s.others[s.otherCount] = s.others[i];
            }
            ++s.otherCount;
        }
    }
    // A thread that answers from now on finds no slot of its own waiting.
    s_askedCount = 0;
}

void LetOtherThreadsGo() { s_holdingThreads.store(false, std::memory_order_release); }

} // namespace

void CaptureContext(ThreadContext& thread, const ucontext_t* context) {
    const greg_t* g = context->uc_mcontext.gregs;
    CrashRegisters& r = thread.registers;
    r.rdi = uint64_t(g[REG_RDI]);
    r.rsi = uint64_t(g[REG_RSI]);
    r.rax = uint64_t(g[REG_RAX]);
    r.rbx = uint64_t(g[REG_RBX]);
    r.rcx = uint64_t(g[REG_RCX]);
    r.rdx = uint64_t(g[REG_RDX]);
    r.rip = uint64_t(g[REG_RIP]);
    r.rbp = uint64_t(g[REG_RBP]);
    r.eflags = uint64_t(g[REG_EFL]);
    r.rsp = uint64_t(g[REG_RSP]);
    r.r8 = uint64_t(g[REG_R8]);
    r.r9 = uint64_t(g[REG_R9]);
    r.r10 = uint64_t(g[REG_R10]);
    r.r11 = uint64_t(g[REG_R11]);
    r.r12 = uint64_t(g[REG_R12]);
    r.r13 = uint64_t(g[REG_R13]);
    r.r14 = uint64_t(g[REG_R14]);
    r.r15 = uint64_t(g[REG_R15]);
    // cs, gs, fs and ss share one slot, 16 bits each.
    const uint64_t selectors = uint64_t(g[REG_CSGSFS]);
    r.cs = selectors & 0xFFFF;
    r.ss = (selectors >> 48) & 0xFFFF;
    thread.segments[2] = (selectors >> 32) & 0xFFFF; // fs
    thread.segments[3] = (selectors >> 16) & 0xFFFF; // gs
    if (context->uc_mcontext.fpregs != nullptr) {
        std::memcpy(thread.floatState, context->uc_mcontext.fpregs, sizeof thread.floatState);
        thread.mxcsr = context->uc_mcontext.fpregs->mxcsr;
        thread.hasFloatState = true;
    }
}

void PrepareThreadCapture() {
    // The signal that asks the other threads for their registers; near the end of the real-time ones,
    // away from those that libraries take from the start.
    if (s_threadSignal != 0) {
        return;
    }
    struct sigaction capture;
    std::memset(&capture, 0, sizeof capture);
    capture.sa_sigaction = OnThreadCapture;
    capture.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&capture.sa_mask);
    const int number = SIGRTMAX - 2;
    if (sigaction(number, &capture, nullptr) == 0) {
        s_threadSignal = number;
    }
}

bool WriteDumpOfEveryThread(int fd, Snapshot& s, const CrashSystem& system, const char* unameLine) {
    const uint8_t answer = WriteThroughHelper(fd, s, system, unameLine);
    if (answer == Written || answer == WriteFailed) {
        return answer == Written;
    }
    // Nothing the helper began stays in the file.
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
        return false;
    }
    HoldOtherThreads(s);
    const bool written = WriteMiniDump(fd, s, system, unameLine);
    LetOtherThreadsGo();
    return written;
}

} // namespace Platform::CrashInternal
