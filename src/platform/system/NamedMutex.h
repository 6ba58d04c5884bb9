// A mutex shared between processes by name, such as the one that keeps the design program to a single
// instance.
//
// Contract: the mutex is a lock file, NAME.lock, in $XDG_RUNTIME_DIR (the per-user settings folder when
// that is unset or unusable), held with flock. The kernel drops the lock when the owning process ends in
// any way, a crash or a kill included, so a stale lock cannot keep the program from starting. The file
// itself is never deleted: removing it while another process waits on it would let two processes lock two
// different files. Names are letters, digits, '.', '-' and '_' only, so that a name never leaves the
// folder. Processes started by the owner do not inherit the lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

class NamedMutex {
public:
    // Opens the mutex, creating its lock file when missing. Null (logged) for a bad name or when no
    // lock file can be made, with the reason when given. The new object does not own the
    // mutex yet.
    static std::unique_ptr<NamedMutex> Create(std::string_view name, std::string* reason = nullptr);

    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Waits up to the given time to own the mutex; true when this object owns it (at once when it
    // already did), false when another owner kept it for the whole time, or when the lock could not be
    // taken at all (GetFailure then says why).
    bool Wait(uint32_t timeoutMs);
    // Why the last Wait could not take the lock; empty when it did or another owner held it.
    const std::string& GetFailure() const { return failure; }

    // Gives up ownership; nothing happens when this object does not own it.
    void Release();

    bool IsOwned() const { return owned; }
    const std::string& GetLockPath() const { return lockPath; }

private:
    NamedMutex(int file, std::string path) : fd(file), lockPath(std::move(path)) {}

    int fd = -1;
    bool owned = false;
    std::string lockPath;
    std::string failure;
};

} // namespace Platform
