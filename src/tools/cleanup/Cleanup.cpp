#include "tools/cleanup/Cleanup.h"

#include "platform/system/Diagnostics.h"
#include "platform/system/SettingsStore.h"
#include "platform/system/System.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* s_installKey = "Software\\Tessaly\\Quillmere";
constexpr const char* s_installValue = "Directory";
constexpr const char* s_previewPrefix = "preview_";

// Everything below works relative to open folders (openat, unlinkat) and opens each folder with
// O_NOFOLLOW, so a symbolic link, or a folder swapped for one while we work, never leads outside.
constexpr int s_folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::vector<std::string> ListFolder(int folderFd) {
    std::vector<std::string> names;
    int listFd = dup(folderFd);
    if (listFd < 0) {
        return names;
    }
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return names;
    }
    // The names are taken first and acted on after, since removing entries while reading a folder leaves
    // it open which of the rest are still seen.
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(std::move(name));
        }
    }
    closedir(dir);
    return names;
}

bool IsRegularFile(int folderFd, const char* name) {
    struct stat info {};
    return fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// Which preview files go: in the installation every file whose name begins "preview_"; in the per-user
// data folder, which also holds what the user saved (styles, trees), only those in "preview" folders.
enum class PreviewScope { Everywhere, PreviewFolders };

void DeletePreviewFiles(int folderFd, PreviewScope scope, bool inPreviewFolder) {
    for (const std::string& name : ListFolder(folderFd)) {
        struct stat info {};
        if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            int subFd = openat(folderFd, name.c_str(), s_folderFlags);
            if (subFd >= 0) {
                DeletePreviewFiles(subFd, scope, strcasecmp(name.c_str(), "preview") == 0);
                close(subFd);
            }
            // Removing fails, and the folder stays, when anything is left in it.
            unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
        } else if (S_ISREG(info.st_mode) && strncasecmp(name.c_str(), s_previewPrefix, 8) == 0 &&
                   (scope == PreviewScope::Everywhere || inPreviewFolder)) {
            unlinkat(folderFd, name.c_str(), 0);
        }
    }
}

} // namespace

void DeleteUserPreviews(const std::string& userFolder) {
    std::string path = userFolder;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path.empty() || path.front() != '/') {
        return;
    }
    int userFd = open(path.c_str(), s_folderFlags);
    if (userFd < 0) {
        return;
    }
    int dataFd = openat(userFd, "data", s_folderFlags);
    if (dataFd >= 0) {
        DeletePreviewFiles(dataFd, PreviewScope::PreviewFolders, false);
        close(dataFd);
        unlinkat(userFd, "data", AT_REMOVEDIR);
    }
    close(userFd);
    // The program's folder, and its maker's, go too when nothing else is left in them.
    rmdir(path.c_str());
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        rmdir(path.substr(0, slash).c_str());
    }
}

int CleanupMain(int argc, const char* const argv[]) {
    if (argc != 2 || !argv || !argv[1] || strcasecmp(argv[1], "UNINSTALL") != 0) {
        return 0;
    }
    // The previews the program made at run time for this user go whatever the installation's state.
    DeleteUserPreviews(Platform::UserDataFolder());
    std::unique_ptr<Platform::SettingsKey> key =
        Platform::SettingsKey::Open(Platform::SettingsScope::Machine, s_installKey);
    if (!key) {
        return 1;
    }
    // The value is the install folder as an absolute path of this system, read whole whatever its length.
    // A folder path that ended in a backslash on the installer's side ends in '/' here; a backslash inside
    // the value is an ordinary character of a Linux name and stays as it is. An empty value names no folder,
    // and a relative one would name a different folder depending on where the uninstaller runs us, so
    // neither builds any path.
    std::string directory;
    if (!key->GetString(s_installValue, &directory) || directory.empty()) {
        return 1;
    }
    if (directory.front() != '/') {
        Platform::Logf("CleanupMain: the install folder \"%s\" is not an absolute path; nothing removed",
                       directory.c_str());
        return 1;
    }
    if (directory.back() != '/') {
        directory += '/';
    }
    // dpkg, working on a system mounted below a folder of its own (its --root, with the maintainer scripts
    // run outside a chroot), names that folder in DPKG_ROOT. The recorded folder is that system's path, so
    // it lies below the root here; without this, the tool would clean the running system's install instead.
    if (const char* root = std::getenv("DPKG_ROOT"); root != nullptr && root[0] != '\0') {
        std::string base = root;
        if (base.front() != '/') {
            Platform::Logf("CleanupMain: DPKG_ROOT \"%s\" is not an absolute path; nothing removed", root);
            return 1;
        }
        while (!base.empty() && base.back() == '/') {
            base.pop_back();
        }
        directory = base + directory;
    }
    int installFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (installFd < 0) {
        return 1;
    }
    int dataFd = openat(installFd, "data", s_folderFlags);
    if (dataFd >= 0) {
        DeletePreviewFiles(dataFd, PreviewScope::Everywhere, false);
        close(dataFd);
        unlinkat(installFd, "data", AT_REMOVEDIR);
    }
    if (IsRegularFile(installFd, "log.txt")) {
        unlinkat(installFd, "log.txt", 0);
    }
    close(installFd);
    return 1;
}
