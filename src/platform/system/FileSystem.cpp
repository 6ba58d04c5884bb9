/*
 * Wraps POSIX file calls for paths that may use backslashes, and looks up relative paths without
 * regard to case. Path arguments go through HostPath, which turns backslashes into slashes before
 * the system sees them. Failures come back as false, -1 or an empty result, with a text for the
 * reason where a caller asks for one. Reading goes through OpenRegularFile, which turns away
 * pipes, devices and folders. FindRelativePath joins the helpers: it splits a path, finds each
 * component on disk and checks that the result still lies inside its base.
 */
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/Diagnostics.h"
#include "platform/system/TextCase.h"

namespace Platform {

namespace {

// An empty path is refused here, so the callers need no test of their own. stat follows links, so
// they see a link's target.
bool StatPath(std::string_view path, struct stat& info) {
    std::string host = HostPath(path);
    return !host.empty() && stat(host.c_str(), &info) == 0;
}

// lstat looks at the entry itself, so a link whose target is gone still counts as existing.
bool LstatExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The canonical absolute form of an existing path, or empty.
std::string Canonical(const std::string& path) {
    // realpath allocates the result when given no buffer, so it must be freed here.
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) {
        return {};
    }
    std::string result = resolved;
    std::free(resolved);
    return result;
}

// Compares text only, so both paths must be canonical already. The root is handled apart because
// it already ends in the slash that the general test looks for after the folder.
bool IsInside(const std::string& path, const std::string& folder) {
    if (folder == "/") {
        return true;
    }
    // The slash after the prefix matters: without that test "/a/bc" would count as inside "/a/b".
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

// Finds one component in a folder: the exact name when it exists, else the first name in sorted
// order that equals it without regard to case.
std::string FindComponent(const std::string& folder, std::string_view component) {
    std::string exact = folder + "/" + std::string(component);
    if (LstatExists(exact)) {
        return std::string(component);
    }
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        return {};
    }
    std::string best;
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        // Folder order is arbitrary, so the smallest name in byte order is kept. For "readme",
        // "README" wins over "Readme" on every run.
        if (EqualNoCase(name, component) && (best.empty() || name < best)) {
            best = name;
        }
    }
    closedir(dir);
    return best;
}

// Splits at both kinds of slash and drops empty parts and ".", so "a//./b\c" gives a, b and c.
// ".." is kept for the caller to judge. The parts are views into path, which must outlive them.
std::vector<std::string_view> SplitComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Running one step past the end lets the last component close like the others.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            std::string_view part = path.substr(start, i - start);
            if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = i + 1;
        }
    }
    return parts;
}

} // namespace

std::string HostPath(std::string_view path) {
    std::string host(path);
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

std::string GetCurrentDirectory() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) {
        return {};
    }
    return buffer;
}

bool ChangeDirectory(std::string_view path) {
    std::string host = HostPath(path);
    return !host.empty() && chdir(host.c_str()) == 0;
}

std::string ExecutableDirectory() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return GetCurrentDirectory();
    }
    // readlink does not terminate its text, so the length it returned sets the end.
    std::string path(buffer, size_t(length));
    size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string SharedDataDirectory() {
    const std::string folder = ExecutableDirectory() + "/" + QM_SHARE_FROM_PROGRAMS;
    // Resolving the path makes it absolute and free of "..", and also proves that the folder
    // exists.
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr || !DirectoryExists(resolved)) {
        return {};
    }
    return resolved;
}

bool IsInstalledProgram() { return !SharedDataDirectory().empty(); }

bool CreateDirectory(std::string_view path) {
    std::string host = HostPath(path);
    // Drops trailing slashes but keeps a lone one, so "/" does not become empty.
    while (host.size() > 1 && host.back() == '/') {
        host.pop_back();
    }
    if (host.empty()) {
        return false;
    }
    if (mkdir(host.c_str(), 0777) == 0) {
        return true;
    }
    // A folder that is already there counts as success, but a file of that name does not. Missing
    // parent folders are not created. errno is tested first, before DirectoryExists can change it.
    return errno == EEXIST && DirectoryExists(host);
}

namespace {

std::string OpenFailureText(int error) {
    switch (error) {
    case ENOENT:
        return "The file does not exist.";
    case ENOTDIR:
        return "A folder of its path does not exist.";
    case EACCES:
    case EPERM:
        return "Permission to read it is denied.";
    default: {
        std::string text = std::strerror(error);
        return text + ".";
    }
    }
}

std::string NotAFileText(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "It is a named pipe, not a file.";
    }
    if (S_ISDIR(mode)) {
        return "It is a folder, not a file.";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "It is a device, not a file.";
    }
    if (S_ISSOCK(mode)) {
        return "It is a socket, not a file.";
    }
    return "It is not a plain file.";
}

} // namespace

// Returns a descriptor that the caller must close, or -1. The size and reason pointers are
// optional; size is written only on success and reason only on failure.
int OpenRegularFile(std::string_view path, int64_t* size, std::string* reason) {
    // O_NONBLOCK lets a named pipe open at once instead of waiting for a writer, so that the type
    // test below can turn it away.
    const int fd = open(HostPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (reason) {
            *reason = OpenFailureText(errno);
        }
        return -1;
    }
    struct stat info {};
    // The type is asked of the open descriptor, not of the path, so the answer holds for the very
    // file that will be read.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (reason) {
            *reason = NotAFileText(info.st_mode);
        }
        close(fd);
        return -1;
    }
    if (size) {
        *size = int64_t(info.st_size);
    }
    return fd;
}

// Replaces bytes with at most limit bytes of the file. Reaching the limit is a success, so a
// longer file gives its beginning; after a read error bytes holds what had arrived.
bool ReadRegularFile(std::string_view path, std::string& bytes, size_t limit) {
    bytes.clear();
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        return false;
    }
    char chunk[65536];
    bool ok = true;
    while (bytes.size() < limit) {
        const ssize_t got = read(fd, chunk, std::min(sizeof chunk, limit - bytes.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        bytes.append(chunk, size_t(got));
    }
    close(fd);
    return ok;
}

int OpenFileForWriting(std::string_view path, unsigned permissions) {
    // O_NOFOLLOW makes the call fail when the last component is a link, so the link's target is
    // not emptied. The permissions apply only to a newly created file and are reduced by the
    // process's umask.
    return open(HostPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode_t(permissions));
}

bool CloseFile(int fd) { return close(fd) == 0; }

bool FileExists(std::string_view path) {
    struct stat info {};
    return StatPath(path, info) && S_ISREG(info.st_mode);
}

bool DirectoryExists(std::string_view path) {
    struct stat info {};
    return StatPath(path, info) && S_ISDIR(info.st_mode);
}

bool IsSameFile(std::string_view first, std::string_view second) {
    struct stat one {
    }, other{};
    // Device and inode together identify a file, so different spellings, links and hard links to
    // it compare equal. Both paths must exist.
    return StatPath(first, one) && StatPath(second, other) && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool GetModifiedTime(std::string_view path, int64_t& nanoseconds) {
    struct stat info {};
    if (!StatPath(path, info)) {
        return false;
    }
    nanoseconds = int64_t(info.st_mtim.tv_sec) * 1000000000 + int64_t(info.st_mtim.tv_nsec);
    return true;
}

bool GetEntryInfo(std::string_view path, EntryInfo& info) {
    struct stat entry {};
    const std::string host = HostPath(path);
    // lstat describes a link itself rather than its target; with stat, the Link kind could never
    // come up. On failure info is left as it was.
    if (host.empty() || lstat(host.c_str(), &entry) != 0) {
        return false;
    }
    info.kind = S_ISREG(entry.st_mode)   ? EntryInfo::Kind::File
                : S_ISDIR(entry.st_mode) ? EntryInfo::Kind::Folder
                : S_ISLNK(entry.st_mode) ? EntryInfo::Kind::Link
                                         : EntryInfo::Kind::Other;
    info.ownedByUser = entry.st_uid == geteuid();
    info.size = int64_t(entry.st_size);
    info.modified = int64_t(entry.st_mtim.tv_sec) * 1000000000 + int64_t(entry.st_mtim.tv_nsec);
    return true;
}

bool MatchWildcard(std::string_view name, std::string_view pattern) {
    // By this rule "*.*" matches names without a dot too.
    if (pattern == "*.*") {
        return true;
    }
    // Iterative matching with one back-track point: the last '*' seen and the name position it
    // has swallowed up to.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || ToLowerAscii(pattern[p]) == ToLowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star swallows one more character and matching resumes behind
            // it. For "abcbd" and "a*bd", the star first takes nothing, fails at c, then grows to
            // "bc", and "bd" matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over may match nothing, so "a**" accepts "a".
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

// An empty folder means the current one. A folder that cannot be opened gives an empty list, the
// same as one without matches.
std::vector<DirectoryEntry> ListDirectory(std::string_view folder, std::string_view pattern) {
    std::vector<DirectoryEntry> entries;
    std::string host = HostPath(folder);
    if (host.empty()) {
        host = ".";
    }
    DIR* dir = opendir(host.c_str());
    if (!dir) {
        return entries;
    }
    while (dirent* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == ".." || !MatchWildcard(name, pattern)) {
            continue;
        }
        DirectoryEntry item;
        item.name = std::string(name);
        // DirectoryExists follows links, so a link to a folder is listed as a folder.
        item.isDirectory = DirectoryExists(host + "/" + item.name);
        entries.push_back(std::move(item));
    }
    closedir(dir);
    // readdir gives no particular order; sorting by bytes makes the list repeatable, with capitals
    // ahead of small letters.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}

bool DeleteFile(std::string_view path) {
    std::string host = HostPath(path);
    return !host.empty() && unlink(host.c_str()) == 0;
}

// Returns the path under the canonical base in the spelling found on disk, or empty when refused
// or not found. With base "/data" and "maps/town.txt" on disk, "Maps\Town.txt" gives
// "/data/maps/town.txt".
std::string FindRelativePath(std::string_view base, std::string_view path, PathLookup lookup) {
    std::string text(path);
    if (path.empty()) {
        return {};
    }
    // Besides both slashes, a colon in second place is refused, as in the drive path "C:\x".
    if (path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':')) {
        Logf("FindRelativePath: refusing absolute path %s", text.c_str());
        return {};
    }
    std::vector<std::string_view> parts = SplitComponents(path);
    // Any ".." is refused, even in "a/../b", which would stay inside.
    if (std::find(parts.begin(), parts.end(), std::string_view("..")) != parts.end()) {
        Logf("FindRelativePath: refusing path that climbs out of its folder: %s", text.c_str());
        return {};
    }
    std::string root = Canonical(base.empty() ? std::string(".") : HostPath(base));
    if (root.empty() || parts.empty()) {
        return {};
    }
    std::string current = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string found = FindComponent(current, parts[i]);
        if (found.empty()) {
            // Only the last component may be missing, and only with AllowNew; it then keeps the
            // caller's spelling. A missing folder on the way still fails.
            if (lookup == PathLookup::AllowNew && i + 1 == parts.size()) {
                found = std::string(parts[i]);
            } else {
                return {};
            }
        }
        current += "/" + found;
    }
    // Links may point anywhere; what they resolve to must still lie inside the base. A new last
    // component is checked through its folder.
    bool exists = LstatExists(current);
    std::string resolved = exists ? Canonical(current) : Canonical(current.substr(0, current.rfind('/')));
    if (exists && resolved.empty()) {
        // A dangling link: refuse it rather than create a file wherever it points.
        Logf("FindRelativePath: refusing dangling link %s", text.c_str());
        return {};
    }
    if (resolved.empty() || !IsInside(resolved, root)) {
        Logf("FindRelativePath: refusing path that leads out of its folder through a link: %s", text.c_str());
        return {};
    }
    // The path as walked is returned, not the resolved one, so links inside the base keep their
    // own names.
    return current;
}

} // namespace Platform
