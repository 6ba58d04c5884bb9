// Replacing files through a temporary file and rename, and the per-user scratch folder.
#include "platform/system/SafeFile.h"

#include "platform/system/CrashFormat.h"
#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace Platform {

namespace {

WriteFunction s_write = nullptr;

// What stopped a write, as a sentence the user can act on; the step that failed where the host's own
// words say more than a cause would.
std::string Reason(const char* step) {
    switch (errno) {
    case ENOSPC:
    case EDQUOT:
        return "The disk is full.";
    case EROFS:
        return "The disk is read-only.";
    case EACCES:
    case EPERM:
        return "Permission to write there is denied.";
    case ENOENT:
    case ENOTDIR:
        return "The folder does not exist.";
    default:
        return std::string(step) + ": " + std::strerror(errno) + ".";
    }
}

bool Fail(std::string* reason, const std::string& text) {
    if (reason != nullptr) {
        *reason = text;
    }
    return false;
}

} // namespace

void SetReplaceFileWriteForTesting(WriteFunction function) { s_write = function; }

namespace {

// The file a path names once its links are followed: a save replaces that file and leaves the links. A
// link whose file does not exist yet names the file it would make.
std::string FollowLinks(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        char target[PATH_MAX];
        const ssize_t length = readlink(current.c_str(), target, sizeof target - 1);
        if (length <= 0) {
            return current;
        }
        target[length] = 0;
        const size_t slash = current.rfind('/');
        current = target[0] == '/' || slash == std::string::npos ? std::string(target)
                                                                 : current.substr(0, slash + 1) + target;
    }
    return current;
}

std::string FolderPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

constexpr std::string_view s_temporaryMark = ".quillmere-new-";
constexpr size_t s_randomLength = 6;

// The leading part of the new files' names beside a file: a dot, the file's name (cut so that the whole
// name fits the folder's longest, never inside a character) and the mark; six random characters follow.
std::string TemporaryPrefix(const std::string& folder, const std::string& leaf) {
    long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0) {
        longest = NAME_MAX;
    }
    const size_t fixed = 1 + s_temporaryMark.size() + s_randomLength;
    const size_t room = size_t(longest) > fixed ? size_t(longest) - fixed : 1;
    return "." + leaf.substr(0, Utf8::CutLength(leaf, room)) + std::string(s_temporaryMark);
}

std::string LeafPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes what a killed save left beside that file (the path itself, not the file a link there names).
void RemoveLeftoversBeside(const std::string& file) {
    const std::string folder = FolderPart(file);
    const std::string prefix = TemporaryPrefix(folder, LeafPart(file));
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t before = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec - LeftoverAgeNanoseconds;
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + s_randomLength || !name.starts_with(prefix) ||
            !std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
            continue;
        }
        const std::string leftover = folder + "/" + std::string(name);
        struct stat info {};
        if (lstat(leftover.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
            continue;
        }
        const int64_t modified = int64_t(info.st_mtim.tv_sec) * 1000000000 + int64_t(info.st_mtim.tv_nsec);
        if (modified < before && unlink(leftover.c_str()) == 0) {
            Logf("Removed %s, left by a save that did not finish", leftover.c_str());
        }
    }
    closedir(listing);
}

} // namespace

void RemoveLeftoverTemporaries(const std::string& hostPath) {
    // A save through a link writes beside the file the link names.
    RemoveLeftoversBeside(FollowLinks(hostPath));
}

int CreateTemporaryBeside(const std::string& hostFile, std::string& temporary) {
    const std::string folder = FolderPart(hostFile);
    temporary = folder + "/" + TemporaryPrefix(folder, LeafPart(hostFile)) + std::string(s_randomLength, 'X');
    return mkostemp(temporary.data(), O_CLOEXEC);
}

mode_t CurrentUmask() {
    // umask(2) only sets the mask: reading it that way would leave it 0 for a moment, for every thread.
    char text[8192];
    CrashInternal::ReadWholeFile("/proc/self/status", text, sizeof text);
    for (const char* line = text; line != nullptr && *line != 0;) {
        if (std::strncmp(line, "Umask:", 6) == 0) {
            char* end = nullptr;
            const unsigned long mask = std::strtoul(line + 6, &end, 8);
            return end != line + 6 && mask <= 0777 ? mode_t(mask) : 077;
        }
        const char* next = std::strchr(line, '\n');
        line = next != nullptr ? next + 1 : nullptr;
    }
    return 077;
}

bool SyncFolder(const std::string& hostFolder) {
    const int fd = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

bool ReplaceFile(std::string_view path, const void* data, size_t size, std::string* reason) {
    return ReplaceFile(path, data, size, ReplaceOptions{}, reason);
}

bool ReplaceFile(std::string_view path, const void* data, size_t size, const ReplaceOptions& options,
                 std::string* reason) {
    const std::string named = HostPath(path);
    if (named.empty()) {
        return Fail(reason, "There is no file name.");
    }
    const std::string target = options.followLinks ? FollowLinks(named) : named;
    // A document replaced keeps the permissions of the one it replaces; a new one gets the usual
    // permissions of a user's file rather than mkstemp's private ones. One marked read-only stays. A link
    // that is not followed is no file to keep anything of.
    struct stat old {};
    const bool exists =
        (options.followLinks ? stat(target.c_str(), &old) : lstat(target.c_str(), &old)) == 0 && !S_ISLNK(old.st_mode);
    if (exists && (old.st_mode & 0222) == 0) {
        return Fail(reason, "The file is read-only.");
    }
    if (exists && access(target.c_str(), W_OK) != 0) {
        return Fail(reason, Reason("The file cannot be written"));
    }
    RemoveLeftoversBeside(target);
    // The new file stands in the same folder, so that the rename never crosses file systems.
    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0) {
        // A folder that is there but takes no new files (such as one of the system's) says no such file.
        if ((errno == ENOENT || errno == ENOTDIR) && DirectoryExists(FolderPart(target))) {
            return Fail(reason, "No file can be made in that folder.");
        }
        return Fail(reason, Reason("A new file cannot be made beside it"));
    }
    if (options.mode) {
        fchmod(fd, *options.mode);
    } else if (exists) {
        fchmod(fd, old.st_mode & 07777);
    } else {
        fchmod(fd, 0666 & ~CurrentUmask());
    }
    auto abandon = [&](const std::string& text) {
        unlink(temporary.c_str());
        return Fail(reason, text);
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
            const std::string text = Reason("Writing failed");
            close(fd);
            return abandon(text);
        }
        done += static_cast<size_t>(written);
    }
    if (fsync(fd) != 0) {
        const std::string text = Reason("Writing to the disk failed");
        close(fd);
        return abandon(text);
    }
    if (close(fd) != 0) {
        return abandon(Reason("Closing the file failed"));
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        return abandon(Reason("The new file could not take the old one's place"));
    }
    // The rename lasts a crash only once the folder's entry is on disk too.
    SyncFolder(FolderPart(target));
    return true;
}

NewFileResult WriteNewFile(std::string_view path, const void* data, size_t size, unsigned permissions) {
    const std::string host = HostPath(path);
    const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(permissions));
    if (fd < 0) {
        return errno == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
    }
    const bool written = CrashWriteAll(fd, data, size) && fsync(fd) == 0;
    if (close(fd) != 0 || !written) {
        unlink(host.c_str());
        return NewFileResult::Failed;
    }
    return NewFileResult::Written;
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
            std::at_quick_exit([] { rmdir(s_made); }); // the way out after a fatal error
        }
        return pattern + "/";
    }();
    return s_folder;
}

} // namespace Platform
