/*
 * Turns a name into an open descriptor on a lock file, then takes and drops an flock on it. Create
 * tries two folders in turn and returns an object that holds the descriptor but not yet the lock.
 * Wait polls for the lock and records success in owned, which Release checks and clears; the
 * destructor releases before it closes the descriptor.
 */
#include "platform/system/NamedMutex.h"

#include "platform/system/Clock.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/System.h"
#include "platform/system/SystemLocal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Platform {

namespace {

// No '/' passes, so the name stays one path component, and 200 characters plus ".lock" fit the
// usual 255-byte limit on file names.
bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Opens (creating) the lock file in the folder; -1 when that fails.
int OpenLockFile(const std::string& path) {
    // Close-on-exec keeps children such as the crash reporter from holding the lock after we end.
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

std::unique_ptr<NamedMutex> NamedMutex::Create(std::string_view name, std::string* reason) {
    auto fail = [reason](const std::string& why) {
        Logf("NamedMutex::Create: %s", why.c_str());
        if (reason) {
            *reason = why;
        }
        return nullptr;
    };
    if (!IsValidName(name)) {
        return fail("refused the mutex name \"" + std::string(name) + "\"");
    }
    std::string fileName = std::string(name) + ".lock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value is skipped, and a failed open here falls through to the settings folder
    // without a log line.
    if (runtime && runtime[0] == '/') {
        std::string path = std::string(runtime) + (runtime[std::strlen(runtime) - 1] == '/' ? "" : "/") + fileName;
        int fd = OpenLockFile(path);
        if (fd >= 0) {
            return std::unique_ptr<NamedMutex>(new NamedMutex(fd, path));
        }
    }
    std::string folder = UserConfigFolder();
    if (!folder.empty() && MakeFolders(folder, 0700)) {
        std::string path = folder + fileName;
        int fd = OpenLockFile(path);
        if (fd >= 0) {
            return std::unique_ptr<NamedMutex>(new NamedMutex(fd, path));
        }
        return fail("cannot open " + path + ": " + std::strerror(errno));
    }
    return fail("no folder for the lock file " + fileName + (folder.empty() ? std::string() : " in " + folder));
}

NamedMutex::~NamedMutex() {
    Release();
    close(fd);
}

bool NamedMutex::Wait(uint32_t timeoutMs) {
    failure.clear();
    if (owned) {
        return true;
    }
    // flock has no timed wait, so poll without blocking; 10 ms steps keep the answer prompt.
    uint32_t start = TickCountMs();
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            owned = true;
            return true;
        }
        // A lock held elsewhere or an interrupted call is tried again; other errors fill failure,
        // which stays empty on a plain timeout.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            failure = "cannot lock " + lockPath + ": " + std::strerror(errno);
            Logf("NamedMutex::Wait: %s", failure.c_str());
            return false;
        }
        // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFFFB to 5 is 10 ms.
        uint32_t elapsed = TickCountMs() - start;
        if (elapsed >= timeoutMs) {
            return false;
        }
        // A timeout of 25 sleeps about 10, 10 and 5 ms, then tries once more; 0 tries once without
        // sleeping.
        SleepMs(std::min<uint32_t>(10, timeoutMs - elapsed));
    }
}

void NamedMutex::Release() {
    if (owned) {
        flock(fd, LOCK_UN);
        owned = false;
    }
}

} // namespace Platform
