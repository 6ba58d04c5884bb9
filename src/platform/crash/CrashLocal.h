// What the crash capture's signal handler gathers about the failing process, shared by the crash log and
// the minidump writer. All of it lives in static storage: the handler allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <ucontext.h>

#include "platform/crash/CrashLog.h"
#include "platform/system/VersionInfo.h"

namespace Platform::CrashInternal {

// One line of /proc/self/maps.
struct Mapping {
    uint64_t start = 0;
    uint64_t end = 0;
    uint64_t offset = 0;
    uint64_t inode = 0;
    bool readable = false;
    const char* path = ""; // inside the maps text
};

// One ELF image mapped into the process.
struct Module {
    uint64_t base = 0; // where its ELF header is mapped
    uint64_t end = 0;
    uint64_t inode = 0;
    const char* path = "";
    uint8_t buildId[64] = {};
    size_t buildIdSize = 0;
    VersionFields version;
};

constexpr size_t MaxMappings = 8192;
constexpr size_t MaxModules = 1024;
constexpr size_t MapsCapacity = 1 << 20;
constexpr size_t ProcFileCapacity = 256 * 1024;

// One thread's registers as the kernel saved them when a signal interrupted it.
struct ThreadContext {
    pid_t tid = 0;
    CrashRegisters registers;
    uint64_t segments[4] = {}; // ds, es, fs, gs as the kernel keeps them (fs and gs selectors)
    uint8_t floatState[512] = {};
    bool hasFloatState = false;
    uint32_t mxcsr = 0;
};

// The other threads of the process the dump can hold.
constexpr size_t MaxThreads = 512;

// The faulting thread's state and the process around it, as the handler found them.
struct Snapshot {
    int signalNumber = 0;
    int signalCode = 0;
    int senderPid = 0; // for a signal another process (or this one) sent
    uint64_t faultAddress = 0;
    uint32_t code = 0; // the exception code the log names the fault by
    bool kernelFault = false;
    bool writeFault = false;
    pid_t pid = 0;
    int64_t unixTime = 0;
    ThreadContext fault; // the faulting thread
    // The other threads the dump holds, each stopped (or held in its handler) while the dump is written.
    ThreadContext others[MaxThreads];
    size_t otherCount = 0;

    char* maps = nullptr;
    size_t mapsSize = 0;
    Mapping mappings[MaxMappings];
    size_t mappingCount = 0;
    Module modules[MaxModules];
    size_t moduleCount = 0;
};

// Parses the maps text in place (paths are terminated inside it) and finds the ELF images in it.
void ParseMaps(Snapshot& snapshot);
const Mapping* FindMapping(const Snapshot& snapshot, uint64_t address);
const Module* FindModule(const Snapshot& snapshot, uint64_t address);

// The stack the dump keeps of a thread: from 128 bytes below its stack pointer to the top of the
// stack's mapping, at most MaxDumpStack bytes; the start and size.
constexpr uint64_t MaxDumpStack = 256 * 1024;
void DumpStackRange(const Snapshot& snapshot, uint64_t stackPointer, uint64_t& start, uint64_t& size);

// Writes CRASH.DMP, a minidump in the form the Linux crash reporters write; false when a write failed. The
// uname line is the system's name, release, version and machine. The process's memory and /proc files are
// read by the snapshot's process id, so that another process may write the dump.
bool WriteMiniDump(int fd, const Snapshot& snapshot, const CrashSystem& system, const char* unameLine);

// The registers the kernel saved for a signal's handler.
void CaptureContext(ThreadContext& thread, const ucontext_t* context);
// Sets up, when the capture is armed, what asking the threads needs.
void PrepareThreadCapture();
// Writes the minidump with every other thread of the process beside the faulting one; the snapshot's list
// of other threads is filled on the way. False when a write failed.
bool WriteDumpOfEveryThread(int fd, Snapshot& snapshot, const CrashSystem& system, const char* unameLine);

} // namespace Platform::CrashInternal
