// The crash capture: arming, the fatal-signal handler, the two crash files and the reporter's start.
#include "platform/crash/Crash.h"

#include "platform/crash/CrashLocal.h"
#include "platform/system/FileSystem.h"
#include "platform/system/System.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

namespace Platform {

namespace {

using namespace CrashInternal;

constexpr int s_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t s_pathCapacity = 4096;
constexpr size_t s_signalStackSize = 64 * 1024;
constexpr const char* s_logName = "ERRORLOG.TXT";
constexpr const char* s_dumpName = "CRASH.DMP";
// x86-64 user space spans 47 bits of addresses.
constexpr uint64_t s_userAddressSpace = uint64_t(1) << 47;
// The processor type the log shows for x86-64.
constexpr int s_processorType = 8664;

// Everything the handler needs, fixed at arming.
struct Armed {
    char location[256] = "";
    char programPath[s_pathCapacity] = "";
    char userName[256] = "";
    char osName[256] = "";
    char kernelRelease[256] = "";
    char unameLine[1024] = "";
    int processors = 0;
    // The folders the files may go to, each with its file paths; the state folder's parents are made
    // when it is needed, from the longest existing one down.
    char installFolder[s_pathCapacity] = "";
    char stateFolder[s_pathCapacity] = "";
    char reporterPath[s_pathCapacity] = "";
    char programFileName[s_pathCapacity] = "";
    bool stateFolderOnly = false;
    CrashLastWords lastWords = nullptr;
};

Armed s_armed;
std::atomic<long> s_timeZoneOffset{0};
std::atomic<bool> s_uncaughtException{false};
std::atomic<pid_t> s_owner{0};
alignas(16) uint8_t s_signalStack[s_signalStackSize];

Snapshot s_snapshot;
char s_maps[MapsCapacity];
char s_procText[ProcFileCapacity];
uint8_t s_stackBytes[12288];
char s_filePath[s_pathCapacity];
CrashLogWriter s_log(-1);

void DebugText(const char* text) {
    const ssize_t ignored = write(STDERR_FILENO, text, CrashStringLength(text));
    (void)ignored;
}

// Back to the signal's default action, unblocked, and raised again: the process dies of the signal, as
// it would have without the capture, so the system or a debugger sees it.
[[noreturn]] void DieOfSignal(int number) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(number);
    _exit(128 + number);
}

void OnFatalSignal(int number, siginfo_t* info, void* context);

void InstallHandlers(bool resetOnEntry) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | (resetOnEntry ? SA_RESETHAND : 0);
    // While one signal is handled the others wait, so that a fault inside the handler finds its signal
    // blocked, and the kernel ends the process with the default action.
    sigemptyset(&action.sa_mask);
    for (int signal : s_signals) {
        sigaddset(&action.sa_mask, signal);
    }
    for (int signal : s_signals) {
        sigaction(signal, &action, nullptr);
    }
}

[[noreturn]] void OnTerminate() {
    s_uncaughtException.store(true);
    std::abort();
}

// Joins folder and name into out; false when it does not fit.
bool JoinPath(char* out, size_t capacity, const char* folder, const char* name) {
    const size_t n = FormatCrash(out, capacity, "%s/%s", folder, name);
    return n + 1 < capacity;
}

// Creates a crash file anew: an older file or link of that name is removed first, so the new one is
// only the user's, and a link planted after that is not followed.
int CreateCrashFile(const char* folder, const char* name) {
    if (!JoinPath(s_filePath, sizeof s_filePath, folder, name)) {
        return -1;
    }
    unlink(s_filePath);
    return open(s_filePath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Makes the state folder and its missing parents, only for the user.
void MakeStateFolder() {
    char path[s_pathCapacity];
    CrashCopyString(path, sizeof path, s_armed.stateFolder);
    for (char* p = path + 1; *p; ++p) {
        if (*p == '/') {
            *p = '\0';
            mkdir(path, 0700);
            *p = '/';
        }
    }
    mkdir(path, 0700);
}

// Ends a crash file: flushed to disk and closed.
void FinishFile(int fd) {
    fsync(fd);
    close(fd);
}

// The value of a "Key:   number" line of a /proc text, with a unit such as kB left off; 0 when absent.
uint64_t ProcNumber(const char* text, const char* key) {
    const size_t keyLength = CrashStringLength(key);
    for (const char* line = text; line && *line;) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            const char* p = line + keyLength + 1;
            while (*p == ' ' || *p == '\t') {
                ++p;
            }
            uint64_t value = 0;
            while (*p >= '0' && *p <= '9') {
                value = value * 10 + uint64_t(*p - '0');
                ++p;
            }
            return value;
        }
        const char* next = std::strchr(line, '\n');
        line = next ? next + 1 : nullptr;
    }
    return 0;
}

CrashMemory ReadMemoryFigures() {
    CrashMemory memory;
    ReadWholeFile("/proc/meminfo", s_procText, sizeof s_procText);
    memory.physicalTotal = ProcNumber(s_procText, "MemTotal") * 1024;
    memory.physicalFree = ProcNumber(s_procText, "MemAvailable") * 1024;
    memory.swapTotal = ProcNumber(s_procText, "SwapTotal") * 1024;
    memory.swapFree = ProcNumber(s_procText, "SwapFree") * 1024;
    if (memory.physicalTotal > 0 && memory.physicalFree <= memory.physicalTotal) {
        memory.loadPercent = int((memory.physicalTotal - memory.physicalFree) * 100 / memory.physicalTotal);
    }
    ReadWholeFile("/proc/self/status", s_procText, sizeof s_procText);
    const uint64_t used = ProcNumber(s_procText, "VmSize") * 1024;
    memory.addressTotal = s_userAddressSpace;
    memory.addressFree = used < s_userAddressSpace ? s_userAddressSpace - used : 0;
    return memory;
}

bool IsTraced() {
    ReadWholeFile("/proc/self/status", s_procText, sizeof s_procText);
    return ProcNumber(s_procText, "TracerPid") != 0;
}

// The system section's facts: those fixed at arming and the time and memory of now.
CrashSystem GatherSystem(const Snapshot& s) {
    CrashSystem system;
    system.programPath = s_armed.programPath;
    system.userName = s_armed.userName;
    system.osName = s_armed.osName;
    system.kernelRelease = s_armed.kernelRelease;
    system.processors = s_armed.processors;
    system.processorType = s_processorType;
    system.time = CrashCivilTime(s.unixTime + s_timeZoneOffset.load());
    system.memory = ReadMemoryFigures();
    return system;
}

void WriteLogFile(int fd, const char* location, const CrashSystem& system) {
    Snapshot& s = s_snapshot;
    CrashLogWriter& log = s_log;
    log.Reset(fd);

    char programName[256];
    CrashProgramName(s_armed.programPath, programName, sizeof programName);
    const CrashRegisters& registers = s.fault.registers;
    const Module* faulting = FindModule(s, registers.rip);
    CrashSignalInfo signal;
    signal.number = s.signalNumber;
    signal.code = s.signalCode;
    signal.sender = s.senderPid;
    WriteCrashHeader(log, programName, s.code, signal, faulting ? CrashFileName(faulting->path) : nullptr, registers.cs,
                     registers.rip);
    WriteCrashLocation(log, location);
    WriteCrashSystem(log, system);

    if (s.code == CrashCode::AccessViolation && s.kernelFault) {
        WriteCrashAccess(log, s.writeFault, s.faultAddress);
    }
    WriteCrashRegisters(log, registers);

    uint8_t code[16];
    WriteCrashCodeBytes(log, code, ReadOwnMemory(registers.rip, code, sizeof code));

    // The stack from the stack pointer up to the top of its mapping, at most the buffer's size.
    size_t wanted = sizeof s_stackBytes;
    if (const Mapping* stack = FindMapping(s, registers.rsp); stack && stack->end - registers.rsp < wanted) {
        wanted = size_t(stack->end - registers.rsp);
    }
    const size_t got = ReadOwnMemory(registers.rsp, s_stackBytes, wanted);
    WriteCrashStack(log, registers.rsp, s_stackBytes, got, got < wanted);

    int number = 0;
    for (size_t i = 0; i < s.moduleCount; ++i) {
        const Module& m = s.modules[i];
        CrashModuleInfo info;
        info.path = m.path;
        info.base = m.base;
        info.size = m.end - m.base;
        info.buildId = m.buildId;
        info.buildIdSize = m.buildIdSize;
        info.version = m.version;
        struct stat file;
        if (stat(m.path, &file) == 0) {
            info.fileSize = int64_t(file.st_size);
            info.fileTime = CrashCivilTime(int64_t(file.st_mtime) + s_timeZoneOffset.load());
            info.hasFileTime = true;
        }
        WriteCrashModule(log, ++number, info);
    }
    WriteCrashEnd(log, s_logName);
    log.Flush();
}

// Starts the reporter on the crash folder without waiting for it. A close-on-exec pipe tells whether the
// program could be run: it closes empty when execve succeeds and carries errno when it fails.
bool StartReporter(const char* folder) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return false;
    }
    char* arguments[] = {s_armed.reporterPath, s_armed.programFileName, const_cast<char*>(folder), nullptr};
    const pid_t child = _Fork();
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        close(pipeEnds[0]);
        // None of the program's files go to the reporter; the pipe's own end is close-on-exec already.
        syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
        execve(s_armed.reporterPath, arguments, environ);
        const int error = errno;
        const ssize_t ignored = write(pipeEnds[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return false;
    }
    int error = 0;
    ssize_t got;
    do {
        got = read(pipeEnds[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(pipeEnds[0]);
    return got == 0;
}

void OnFatalSignal(int number, siginfo_t* info, void* context) {
    const pid_t self = pid_t(syscall(SYS_gettid));
    pid_t first = 0;
    if (!s_owner.compare_exchange_strong(first, self)) {
        if (first == self) {
            DieOfSignal(number);
        }
        // Another thread is writing the report; it ends the process.
        for (;;) {
            pause();
        }
    }
    // The handlers were reset on entry; other threads that fault from now on wait in the handler.
    InstallHandlers(false);

    Snapshot& s = s_snapshot;
    s.signalNumber = number;
    s.signalCode = info ? info->si_code : 0;
    s.faultAddress = info ? uint64_t(reinterpret_cast<uintptr_t>(info->si_addr)) : 0;
    s.senderPid = info && s.signalCode <= 0 ? int(info->si_pid) : 0;
    s.kernelFault = s.signalCode > 0;
    s.pid = getpid();
    s.fault.tid = self;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    s.unixTime = now.tv_sec;
    if (context) {
        const auto* interrupted = static_cast<const ucontext_t*>(context);
        CaptureContext(s.fault, interrupted);
        // Bit 1 of the page-fault error code says the access was a write.
        s.writeFault = (uint64_t(interrupted->uc_mcontext.gregs[REG_ERR]) & 2) != 0;
    }
    s.maps = s_maps;
    s.mapsSize = ReadWholeFile("/proc/self/maps", s_maps, sizeof s_maps);
    ParseMaps(s);

    CrashSignal signal;
    signal.number = number;
    signal.code = s.signalCode;
    signal.address = s.faultAddress;
    signal.stackPointer = s.fault.registers.rsp;
    signal.addressMapped = FindMapping(s, s.faultAddress) != nullptr;
    signal.uncaughtException = number == SIGABRT && s_uncaughtException.load();
    s.code = CrashCodeOf(signal);

    const char* folder = s_armed.installFolder;
    int fd = s_armed.stateFolderOnly ? -1 : CreateCrashFile(folder, s_logName);
    if (fd < 0 && s_armed.stateFolder[0] != '\0') {
        folder = s_armed.stateFolder;
        MakeStateFolder();
        fd = CreateCrashFile(folder, s_logName);
    }
    if (fd < 0) {
        DebugText("Error creating exception report\r\n");
        DieOfSignal(number);
    }
    const CrashSystem system = GatherSystem(s);
    WriteLogFile(fd, s_armed.location, system);
    FinishFile(fd);

    fd = CreateCrashFile(folder, s_dumpName);
    if (fd >= 0) {
        WriteDumpOfEveryThread(fd, s, system, s_armed.unameLine);
        FinishFile(fd);
    }
    if (IsTraced()) {
        DieOfSignal(number);
    }
    if (s_armed.lastWords) {
        s_armed.lastWords();
    }
    if (StartReporter(folder)) {
        _exit(128 + number);
    }
    DieOfSignal(number);
}

// The first line of /etc/os-release that names the system, unquoted.
std::string SystemName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    std::string name;
    while (std::getline(in, line)) {
        for (const char* key : {"PRETTY_NAME=", "NAME="}) {
            if (line.rfind(key, 0) == 0 && name.empty()) {
                name = line.substr(std::strlen(key));
                if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
                    name = name.substr(1, name.size() - 2);
                }
            }
        }
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            break;
        }
    }
    return name.empty() ? "Linux" : name;
}

} // namespace

CrashTime CrashLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return CrashCivilTime(int64_t(now.tv_sec) + s_timeZoneOffset.load());
}

bool ArmCrashCapture(const CrashCaptureSettings& settings) {
    const std::string program = ExecutablePath();
    std::string install = settings.installFolder.empty() ? ExecutableDirectory() : settings.installFolder;
    while (install.size() > 1 && install.back() == '/') {
        install.pop_back();
    }
    std::string state = settings.stateFolder.empty() ? UserStateFolder() : settings.stateFolder;
    while (state.size() > 1 && state.back() == '/') {
        state.pop_back();
    }
    const std::string reporter = install + "/" + settings.reporterName;
    if (install.empty() || install.size() + 16 >= s_pathCapacity || state.size() + 16 >= s_pathCapacity ||
        reporter.size() >= s_pathCapacity || program.size() >= s_pathCapacity) {
        return false;
    }

    // The handler may run at any moment, also while this replaces the settings: block the signals meanwhile.
    sigset_t fatal, previous;
    sigemptyset(&fatal);
    for (int signal : s_signals) {
        sigaddset(&fatal, signal);
    }
    sigprocmask(SIG_BLOCK, &fatal, &previous);

    Armed& a = s_armed;
    CrashCopyString(a.location, sizeof a.location, settings.location.c_str());
    CrashCopyString(a.programPath, sizeof a.programPath, program.c_str());
    CrashCopyString(a.programFileName, sizeof a.programFileName, CrashFileName(a.programPath));
    CrashCopyString(a.installFolder, sizeof a.installFolder, install.c_str());
    CrashCopyString(a.stateFolder, sizeof a.stateFolder, state.c_str());
    CrashCopyString(a.reporterPath, sizeof a.reporterPath, reporter.c_str());
    CrashCopyString(a.userName, sizeof a.userName, UserName().c_str());
    CrashCopyString(a.osName, sizeof a.osName, SystemName().c_str());
    utsname system{};
    if (uname(&system) == 0) {
        CrashCopyString(a.kernelRelease, sizeof a.kernelRelease, system.release);
        FormatCrash(a.unameLine, sizeof a.unameLine, "%s %s %s %s", system.sysname, system.release, system.version,
                    system.machine);
    }
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    a.processors = processors > 0 ? int(processors) : 1;
    a.stateFolderOnly = settings.stateFolderOnly;
    a.lastWords = settings.lastWords;
    const time_t now = time(nullptr);
    tm local{};
    s_timeZoneOffset.store(localtime_r(&now, &local) ? local.tm_gmtoff : 0);

    stack_t stack{};
    stack.ss_sp = s_signalStack;
    stack.ss_size = sizeof s_signalStack;
    stack.ss_flags = 0;
    const bool stackReady = sigaltstack(&stack, nullptr) == 0;
    std::set_terminate(OnTerminate);
    InstallHandlers(true);
    PrepareThreadCapture();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return stackReady;
}

} // namespace Platform
