// Replacing files through a temporary file and rename, and the per-user scratch folder.
#include "platform/SafeFile.h"

#include "platform/Diagnostics.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

WriteFunction s_write = nullptr;

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool Fail(std::string* error, const std::string& reason) {
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

} // namespace

void SetReplaceFileWriteForTesting(WriteFunction function) { s_write = function; }

bool ReplaceFile(std::string_view path, const void* data, size_t size, std::string* error) {
    const std::string target = HostPath(path);
    if (target.empty()) {
        return Fail(error, "no file name");
    }
    // The new file stands in the same folder, so that the rename never crosses file systems.
    std::string temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        return Fail(error, Reason("cannot create a file beside the document"));
    }
    // A document replaced keeps the permissions of the one it replaces; a new one gets the usual
    // permissions of a user's file rather than mkstemp's private ones.
    struct stat old {};
    if (stat(target.c_str(), &old) == 0) {
        fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    auto abandon = [&](const std::string& reason) {
        unlink(temporary.c_str());
        return Fail(error, reason);
    };
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t written =
            s_write != nullptr ? s_write(fd, bytes + done, size - done) : write(fd, bytes + done, size - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            const std::string reason = Reason("write failed");
            close(fd);
            return abandon(reason);
        }
        done += static_cast<size_t>(written);
    }
    if (fsync(fd) != 0) {
        const std::string reason = Reason("flush to disk failed");
        close(fd);
        return abandon(reason);
    }
    if (close(fd) != 0) {
        return abandon(Reason("close failed"));
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        return abandon(Reason("rename failed"));
    }
    return true;
}

const std::string& PrivateTempFolder() {
    static const std::string s_folder = [] {
        const char* base = std::getenv("XDG_RUNTIME_DIR");
        if (base == nullptr || base[0] != '/' || !DirectoryExists(base)) {
            base = std::getenv("TMPDIR");
        }
        if (base == nullptr || base[0] != '/' || !DirectoryExists(base)) {
            base = "/tmp";
        }
        // mkdtemp makes the folder with mode 0700 under a name nobody can predict.
        std::string pattern = std::string(base) + "/quillmere-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            Logf("PrivateTempFolder: %s", std::strerror(errno));
            return std::string();
        }
        // The files in it are removed after each use; the empty folder goes when the program ends. The
        // path is kept in a plain buffer, which outlives every destructor that runs at exit.
        static char s_made[4096];
        if (pattern.size() < sizeof s_made) {
            std::memcpy(s_made, pattern.c_str(), pattern.size() + 1);
            std::atexit([] { rmdir(s_made); });
        }
        return pattern + "/";
    }();
    return s_folder;
}

} // namespace Platform
