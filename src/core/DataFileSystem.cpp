/*
 * Keeps an ordered list of data sources and answers a request from the first one that holds the
 * file. The constructor settles the install folder first, because the archive search depends on
 * it, then adds the per-user folder, the install folder and the archives in that order. Lookups
 * reduce the path with DataPath, where an empty result means refused, and then walk the list.
 * Writing takes another route: MakeUserPath turns a data path into a host path below the per-user
 * folder and makes the folders it needs.
 */
#include "core/DataFileSystem.h"

#include "core/App.h"
#include "core/ArchiveSource.h"
#include "core/DirectorySource.h"
#include "core/SettingsBackend.h"
#include "platform/system/FileSystem.h"
#include "platform/system/System.h"

namespace {

// Not owned: the constructor sets it and the destructor clears it.
DataFileSystem* s_current = nullptr;

} // namespace

DataFileSystem::DataFileSystem() : DataFileSystem(Options{}) {}

bool DataFileSystem::HoldsData(const std::string& folder) {
    std::string host = Platform::HostPath(folder);
    return !Platform::FindRelativePath(host, "data\\default").empty() ||
           !Platform::FindRelativePath(host, "data\\default.dat").empty();
}

void DataFileSystem::SettleInstallFolder() {
    // The current folder is set first, so every early exit or failure below leaves a usable value.
    SetInstallFolder(CurrentDirectory());
    if (HoldsData(InstallFolder())) {
        return;
    }
    // The installer records the install folder for programs started from elsewhere. Any failure
    // leaves the current folder as the install folder.
    std::string folder;
    const SettingsBackend& settings = App::Get().GetSettingsBackend();
    // The order of the tests matters: the recorded folder becomes the install folder only after
    // the change of directory succeeded, which keeps the two the same.
    if (settings.GetString(SettingsScope::Machine, MachineProgramKey, InstallFolderValue, folder) && !folder.empty() &&
        ChangeDirectory(folder)) {
        SetInstallFolder(folder);
    }
}

uint8_t DataFileSystem::ArchiveKey(const Options& options) {
    if (options.archiveKey) {
        return *options.archiveKey;
    }
    int32_t key = App::Get().GetSettingsBackend().GetIntOr(SettingsScope::Machine, MachineProgramKey, ArchiveKeyValue,
                                                           ArchiveFormat::DefaultKey);
    // The range is checked before the value is narrowed to a byte; otherwise 300 would silently
    // become 44 and 256 would become 0.
    if (key < 1 || key > 255) {
        App::Get().Log("DataFileSystem::ArchiveKey: ignoring %s %d: the archive key is a byte from 1 to 255",
                       ArchiveKeyValue, key);
        return ArchiveFormat::DefaultKey;
    }
    return uint8_t(key);
}

DataFileSystem::DataFileSystem(const Options& options) {
    if (!options.installFolder.empty()) {
        SetInstallFolder(options.installFolder);
    } else {
        SettleInstallFolder();
    }
    uint8_t archiveKey = ArchiveKey(options);
    // An option that is given but empty turns the per-user folder off; only an option that is not
    // given falls back to the platform's folder.
    userFolder = options.userFolder ? *options.userFolder : Platform::UserDataFolder();
    if (!userFolder.empty()) {
        // MakeUserPath cuts exactly one character off the end to get the folder's name, so the
        // slash must be there.
        if (userFolder.back() != '/') {
            userFolder += '/';
        }
        // The folder need not exist yet: the first file written makes it.
        sources.push_back(std::make_unique<DirectorySource>(userFolder));
        // The plain pointer stays valid when the vector grows, since only the owning pointers move
        // and not the sources they own.
        userSource = sources.back().get();
    }
    sources.push_back(std::make_unique<DirectorySource>());
    std::string install = Platform::HostPath(InstallFolder());
    std::string dataFolder = Platform::FindRelativePath(install, "data");
    if (!dataFolder.empty()) {
        // Archives are searched in the order the listing gives them, so if two hold the same path,
        // the earlier one wins.
        for (const Platform::DirectoryEntry& entry : Platform::ListDirectory(dataFolder, "*.dat")) {
            if (!entry.isDirectory) {
                auto archive = std::make_unique<ArchiveSource>(archiveKey);
                archive->Load(InstallFolder() + "data\\" + entry.name);
                sources.push_back(std::move(archive));
            }
        }
    }
    // Set last, so Current does not give out an instance whose sources are still being collected.
    s_current = this;
}

DataFileSystem::~DataFileSystem() {
    // When a newer instance has taken over, destroying the older one must leave the newer one
    // current.
    if (s_current == this) {
        s_current = nullptr;
    }
}

DataFileSystem* DataFileSystem::Current() { return s_current; }

std::string DataFileSystem::DataPath(const std::string& path) {
    std::string relative = MakeRelativePath(path);
    // A path that is still absolute after MakeRelativePath does not lie below the install folder.
    if (IsAbsolutePath(relative)) {
        App::Get().Log("DataFileSystem::DataPath: refusing data path outside the install folder: %s", path.c_str());
        return {};
    }
    // Checks the path one backslash-separated part at a time. Whole parts are compared, so a name
    // like "a..b" passes while a ".." between two folders is refused. A trailing backslash gives
    // one last empty part, which is harmless.
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find('\\', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        if (relative.compare(start, end - start, "..") == 0) {
            App::Get().Log("DataFileSystem::DataPath: refusing data path outside the install folder: %s", path.c_str());
            return {};
        }
        start = end + 1;
    }
    return relative;
}

ScopedDataStream DataFileSystem::Open(const std::string& path, bool binary) {
    std::string relative = path.empty() ? std::string() : DataPath(path);
    if (relative.empty()) {
        return nullptr;
    }
    for (const auto& source : sources) {
        // A null stream means this source does not have the file, so the search goes on to the
        // next one.
        if (ScopedDataStream stream = source->Open(relative, binary)) {
            return stream;
        }
    }
    return nullptr;
}

bool DataFileSystem::ReadBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    // Opened as binary so that no CR is dropped and the bytes match the file.
    ScopedDataStream stream = Open(path, true);
    if (stream == nullptr || !stream->IsOpen()) {
        return false;
    }
    bytes.resize(stream->Size());
    return stream->Read(bytes.data(), uint32_t(bytes.size())) == bytes.size();
}

bool DataFileSystem::Exists(const std::string& path) {
    std::string relative = path.empty() ? std::string() : DataPath(path);
    if (relative.empty()) {
        return false;
    }
    for (const auto& source : sources) {
        if (source->Exists(relative)) {
            return true;
        }
    }
    return false;
}

void DataFileSystem::List(FileKind kind, const std::string& folder, std::vector<std::string>& out) {
    std::string relative = folder.empty() ? std::string() : DataPath(folder);
    // An empty folder is valid and lists the top level, so only a non-empty folder that came back
    // empty ends here.
    if (relative.empty() && !folder.empty()) {
        return;
    }
    if (!relative.empty() && relative.back() != '\\') {
        // Sources put this text directly in front of each file name, so "maps" must become "maps\"
        // to give "maps\a.txt".
        relative += '\\';
    }
    for (const auto& source : sources) {
        source->List(kind, relative, out);
    }
}

bool DataFileSystem::GetModifiedTime(const std::string& path, int64_t& time) {
    std::string relative = path.empty() ? std::string() : DataPath(path);
    if (relative.empty()) {
        return false;
    }
    // Uses the same source order as Open, so a file saved by the user hides the time of the
    // shipped one.
    for (const auto& source : sources) {
        if (source->GetModifiedTime(relative, time)) {
            return true;
        }
    }
    return false;
}

bool DataFileSystem::IsUserFile(const std::string& path) {
    std::string relative = path.empty() ? std::string() : DataPath(path);
    if (relative.empty() || userSource == nullptr) {
        return false;
    }
    // The per-user source is the first in the list, so a file found here is the one the other
    // lookups reach first.
    return userSource->Exists(relative);
}

std::string DataFileSystem::MakeUserPath(const std::string& path, bool isFolder) {
    if (userFolder.empty()) {
        App::Get().Log("DataFileSystem::MakeUserPath: no per-user data folder to write %s into", path.c_str());
        return {};
    }
    std::string relative = path.empty() ? std::string() : DataPath(path);
    if (relative.empty()) {
        return {};
    }
    // The per-user folder itself, then each folder of the path: an existing one in whatever case it has,
    // else a new one as the path spells it.
    std::string host = userFolder.substr(0, userFolder.size() - 1);
    if (!Platform::DirectoryExists(host)) {
        MakeDirectories(host);
    }
    // The folder is tested again after the attempt, so success is judged by whether it now exists.
    if (!Platform::DirectoryExists(host)) {
        App::Get().Log("DataFileSystem::MakeUserPath: cannot make the per-user data folder %s", host.c_str());
        return {};
    }
    std::vector<std::string> names;
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find('\\', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        // Empty parts and "." are dropped, so "a\\.\b" gives the names a and b. DataPath has
        // already refused any "..".
        if (end > start && relative.compare(start, end - start, ".") != 0) {
            names.push_back(relative.substr(start, end - start));
        }
        start = end + 1;
    }
    // For a file the last name is not made as a folder: "a\b\c.txt" has three names and two
    // folders. The min keeps an empty list at 0, where subtracting 1 would wrap to a huge unsigned
    // count.
    const size_t folders = isFolder ? names.size() : names.size() - std::min<size_t>(names.size(), 1);
    for (size_t i = 0; i < folders; ++i) {
        std::string found = Platform::FindRelativePath(host, names[i]);
        if (found.empty()) {
            found = host + "/" + names[i];
            // The parent exists by now, because each pass makes or finds one level and then moves
            // the host path down to it.
            if (!Platform::CreateDirectory(found)) {
                App::Get().Log("DataFileSystem::MakeUserPath: cannot make the folder %s", found.c_str());
                return {};
            }
        } else if (!Platform::DirectoryExists(found)) {
            App::Get().Log("DataFileSystem::MakeUserPath: %s is not a folder", found.c_str());
            return {};
        }
        host = found;
    }
    if (isFolder) {
        return host + "/";
    }
    // A path made only of "." parts names no file.
    if (names.empty()) {
        return {};
    }
    // An existing file keeps its own spelling, so on a disk that tells case apart, saving does not
    // make a second file beside it. A new file is only named here, not created.
    const std::string found = Platform::FindRelativePath(host, names.back());
    return found.empty() ? host + "/" + names.back() : found;
}

std::string DataFileSystem::MakeUserFilePath(const std::string& path) { return MakeUserPath(path, false); }

std::string DataFileSystem::MakeUserFolder(const std::string& folder) { return MakeUserPath(folder, true); }
