#include "platform/system/System.h"

#include "platform/system/SystemLocal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

// The value of one "Name:   1234 kB" line of a /proc file in bytes, or 0 when the line is missing.
uint64_t ProcKilobytes(const char* file, const char* name) {
    FILE* f = std::fopen(file, "re");
    if (!f) {
        return 0;
    }
    size_t nameLength = std::strlen(name);
    char line[256];
    uint64_t bytes = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, name, nameLength) == 0 && line[nameLength] == ':') {
            bytes = std::strtoull(line + nameLength + 1, nullptr, 10) * 1024;
            break;
        }
    }
    std::fclose(f);
    return bytes;
}

// The user half of the address space of this build: 47 bits on 64-bit Linux, 3 GB for 32-bit programs.
constexpr uint64_t UserAddressSpace() { return sizeof(void*) == 8 ? (uint64_t(1) << 47) : (uint64_t(3) << 30); }

} // namespace

MemoryStatus GetMemoryStatus() {
    MemoryStatus status;
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        status.totalPhysical = uint64_t(info.totalram) * unit;
        status.totalSwap = uint64_t(info.totalswap) * unit;
        status.freeSwap = uint64_t(info.freeswap) * unit;
        // Free memory alone leaves out the page cache, which the kernel gives up on demand; the kernel's
        // own estimate of available memory is the better figure, with free plus buffers where it has none.
        status.availablePhysical = ProcKilobytes("/proc/meminfo", "MemAvailable");
        if (status.availablePhysical == 0) {
            status.availablePhysical = (uint64_t(info.freeram) + uint64_t(info.bufferram)) * unit;
        }
        if (status.availablePhysical > status.totalPhysical) {
            status.availablePhysical = status.totalPhysical;
        }
        if (status.totalPhysical > 0) {
            status.memoryLoad =
                uint32_t((status.totalPhysical - status.availablePhysical) * 100 / status.totalPhysical);
        }
    }
    rlimit limit{};
    status.totalAddressSpace = UserAddressSpace();
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        uint64_t(limit.rlim_cur) < status.totalAddressSpace) {
        status.totalAddressSpace = uint64_t(limit.rlim_cur);
    }
    uint64_t used = ProcKilobytes("/proc/self/status", "VmSize");
    status.availableAddressSpace = used < status.totalAddressSpace ? status.totalAddressSpace - used : 0;
    return status;
}

int ProcessorCount() {
    // A process pinned to some processors (taskset, a container's limit) may run on those alone.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return CPU_COUNT(&allowed);
    }
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int(count) : 1;
}

std::string UserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0]) {
        return found->pw_name;
    }
    // Containers often run under a user id that has no passwd entry; the login variables may still know.
    for (const char* variable : {"USER", "LOGNAME"}) {
        const char* value = std::getenv(variable);
        if (value && value[0]) {
            return value;
        }
    }
    return {};
}

std::string ExecutablePath() {
    // The link's target may be longer than any fixed buffer; grow until the whole path fits.
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (size_t(length) < buffer.size()) {
            return std::string(buffer.data(), size_t(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

// The user's home folder: $HOME when it is absolute, else the password database's; empty when neither.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        return home;
    }
    passwd entry{};
    passwd* found = nullptr;
    char buffer[16384];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) {
        return found->pw_dir;
    }
    return {};
}

// An XDG base folder: the variable when it holds an absolute path (a relative one is invalid by the XDG
// rules and is ignored like an unset one), else the fallback below the home folder.
std::string XdgBase(const char* variable, const char* belowHome) {
    std::string base;
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') {
        base = value;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) {
            return {};
        }
        base = home + "/" + belowHome;
    }
    if (base.back() != '/') {
        base += '/';
    }
    return base;
}

} // namespace

std::string UserConfigFolder() {
    const std::string base = XdgBase("XDG_CONFIG_HOME", ".config");
    return base.empty() ? std::string() : base + "Tessaly/Quillmere/";
}

std::string UserDataFolder() {
    const std::string base = XdgBase("XDG_DATA_HOME", ".local/share");
    return base.empty() ? std::string() : base + "Tessaly/Quillmere/";
}

std::vector<std::string> DesktopDataFolders() {
    std::vector<std::string> folders;
    if (std::string own = XdgBase("XDG_DATA_HOME", ".local/share"); !own.empty()) {
        folders.push_back(std::move(own));
    }
    const char* shared = std::getenv("XDG_DATA_DIRS");
    const std::string list = shared != nullptr && shared[0] != 0 ? shared : "/usr/local/share/:/usr/share/";
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(':', start), list.size());
        std::string folder = list.substr(start, end - start);
        // A relative entry is invalid by the XDG rules and is skipped.
        if (!folder.empty() && folder.front() == '/') {
            if (folder.back() != '/') {
                folder += '/';
            }
            folders.push_back(std::move(folder));
        }
        start = end + 1;
    }
    return folders;
}

std::string UserStateFolder() {
    const std::string base = XdgBase("XDG_STATE_HOME", ".local/state");
    return base.empty() ? std::string() : base + "Tessaly/Quillmere/";
}

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The user's folder of the key (DOCUMENTS, PICTURES, VIDEOS) as xdg-user-dirs keeps them, lines such as
// XDG_DOCUMENTS_DIR="$HOME/Documents", when it names an existing folder; empty otherwise.
std::string XdgUserFolder(const std::string& home, const char* key) {
    const std::string dirs = XdgBase("XDG_CONFIG_HOME", ".config") + "user-dirs.dirs";
    std::ifstream in(dirs);
    std::string line;
    const std::string start = std::string("XDG_") + key + "_DIR=\"";
    while (std::getline(in, line)) {
        if (line.rfind(start, 0) != 0 || line.size() < start.size() + 1 || line.back() != '"') {
            continue;
        }
        std::string folder = line.substr(start.size(), line.size() - start.size() - 1);
        if (folder.rfind("$HOME", 0) == 0) {
            folder = home + folder.substr(5);
        }
        if (!folder.empty() && folder[0] == '/' && IsFolder(folder)) {
            return folder;
        }
    }
    return {};
}

// The desktop's folder of the key, else the named one in the home folder.
std::string UserFolderOf(const char* key, const char* name) {
    const std::string home = HomeFolder();
    if (home.empty()) {
        return {};
    }
    const std::string named = XdgUserFolder(home, key);
    return named.empty() ? home + "/" + name : named;
}

} // namespace

std::string UserDocumentsFolder() {
    const std::string documents = UserFolderOf("DOCUMENTS", "Documents");
    if (documents.empty() || IsFolder(documents)) {
        return documents;
    }
    return HomeFolder();
}

std::string UserPicturesFolder() { return UserFolderOf("PICTURES", "Pictures"); }

std::string UserVideosFolder() { return UserFolderOf("VIDEOS", "Videos"); }

bool MakeFolders(const std::string& path, unsigned mode) {
    if (path.empty()) {
        return false;
    }
    // Walk the path from its outermost folder inwards, making each one that is missing. A folder that
    // exists may still refuse mkdir with another error than EEXIST (no write access to its parent).
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string part = path.substr(0, end);
        if (!part.empty() && mkdir(part.c_str(), mode) != 0 && errno != EEXIST && !IsFolder(part)) {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    return IsFolder(path);
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace Platform
