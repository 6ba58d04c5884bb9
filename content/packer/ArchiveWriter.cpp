/*
 * Turns files on disk into archive bytes and writes them out. Files are first read whole into
 * PackEntry items under backslashed program names, then BuildArchive lays them out as a header, a
 * directory of entry heads with names, and the contents in the same order, and WriteFile stores
 * the result. Everything for an archive is therefore in memory before its file is opened. Failures
 * travel up as false with the reason in the error string.
 */
#include "ArchiveWriter.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/system/FileSystem.h"

namespace {

using namespace ArchiveFormat;

// Copies the object's raw memory, so T must be a plain struct whose layout is exactly the one in
// the file.
template <class T> void Append(std::string& out, const T& block) {
    out.append(reinterpret_cast<const char*>(&block), sizeof block);
}

bool ReadFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Descends depth first, carrying the disk path and the program name side by side. Folders add no
// entry of their own, so an empty one leaves no trace. On failure, out keeps what was gathered
// before the unreadable file.
bool Collect(const std::string& hostFolder, const std::string& programFolder, std::vector<PackEntry>& out,
             std::string& error) {
    for (const Platform::DirectoryEntry& entry : Platform::ListDirectory(hostFolder, "*")) {
        std::string host = hostFolder + "/" + entry.name;
        std::string name = programFolder + "\\" + entry.name;
        if (entry.isDirectory) {
            if (!Collect(host, name, out, error)) {
                return false;
            }
            continue;
        }
        PackEntry item;
        item.name = name;
        if (!ReadFile(host, item.bytes)) {
            error = "cannot read " + host;
            return false;
        }
        out.push_back(std::move(item));
    }
    return true;
}

bool WriteFile(const std::string& path, const std::string& bytes, std::string& error) {
    std::ofstream file(Platform::HostPath(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // Also catches a failed open, because writing to an unopened stream leaves it in a failed
    // state.
    if (!file.good()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

// Sizes are summed before anything is written, because each head must hold the final offset of
// contents that come after the whole directory.
bool BuildArchive(const std::vector<PackEntry>& entries, uint8_t defaultKey, std::string& out, std::string& error) {
    uint64_t directory = sizeof(Header);
    for (const PackEntry& entry : entries) {
        // The stored length counts the closing zero and must fit 16 bits, so the longest name is
        // 65534 characters.
        if (entry.name.size() + 1 > 0xFFFF) {
            error = "name too long: " + entry.name.substr(0, 64) + "...";
            return false;
        }
        directory += sizeof(EntryHead) + entry.name.size() + 1;
    }
    uint64_t offset = directory;
    for (const PackEntry& entry : entries) {
        offset += entry.bytes.size();
    }
    // Once the total fits 32 bits, every single size and offset does too, which makes the
    // narrowing casts below lossless.
    if (offset > UINT32_MAX || entries.size() > uint64_t(INT32_MAX)) {
        error = "the archive would pass 4 GB";
        return false;
    }
    out.clear();
    out.reserve(size_t(offset));
    Append(out, Header{Magic, Version, int32_t(entries.size())});
    // Starts again at the end of the directory: with contents of 10 and 5 bytes, the entries get
    // directory and directory + 10.
    offset = directory;
    for (const PackEntry& entry : entries) {
        EntryHead head{EntryMagic,       0, uint32_t(entry.bytes.size()),
                       uint32_t(offset), 0, uint16_t(entry.name.size() + 1)};
        // Taken from the plain size before the head is scrambled. The contents loop derives the
        // same key from the same size, so head, name and contents of an entry share one key.
        uint8_t key = KeyOf(head.size, defaultKey);
        Scramble(reinterpret_cast<uint8_t*>(&head) + ScrambledFrom, sizeof head - ScrambledFrom, key);
        Append(out, head);
        size_t nameAt = out.size();
        // The closing zero is stored and scrambled with the name: "data\a.txt" takes 11 bytes.
        out.append(entry.name.c_str(), entry.name.size() + 1);
        Scramble(&out[nameAt], uint32_t(entry.name.size() + 1), key);
        offset += entry.bytes.size();
    }
    // Must run in the same order as the directory loop, or the offsets already written would point
    // at other entries' contents.
    for (const PackEntry& entry : entries) {
        size_t at = out.size();
        out += entry.bytes;
        Scramble(&out[at], uint32_t(entry.bytes.size()), KeyOf(uint32_t(entry.bytes.size()), defaultKey));
    }
    return true;
}

bool CollectFolder(const std::string& installFolder, const std::string& folder, std::vector<PackEntry>& out,
                   std::string& error) {
    std::string host = Platform::FindRelativePath(installFolder, folder);
    if (host.empty() || !Platform::DirectoryExists(host)) {
        error = "no folder " + folder + " in " + installFolder;
        return false;
    }
    std::string name = folder;
    // Collect adds its own separator, so "data/tree/" has to become "data\tree" to avoid a doubled
    // backslash in the names.
    while (!name.empty() && (name.back() == '\\' || name.back() == '/')) {
        name.pop_back();
    }
    for (char& c : name) {
        c = c == '/' ? '\\' : c;
    }
    return Collect(host, name, out, error);
}

bool PackFolder(const std::string& installFolder, const std::string& folder, const std::string& archivePath,
                uint8_t defaultKey, std::string& error) {
    std::vector<PackEntry> entries;
    std::string bytes;
    // The chain stops at the first failure, so an existing archive is not touched unless
    // collecting and building both succeeded.
    return CollectFolder(installFolder, folder, entries, error) && BuildArchive(entries, defaultKey, bytes, error) &&
           WriteFile(archivePath, bytes, error);
}

bool PackDataFolder(const std::string& installFolder, const std::string& outFolder, uint8_t defaultKey,
                    std::string& error) {
    std::string data = Platform::FindRelativePath(installFolder, "data");
    if (data.empty()) {
        error = "no data folder in " + installFolder;
        return false;
    }
    // Archive name -> entries, so that the loose files and a folder named "data" share data.dat.
    std::map<std::string, std::vector<PackEntry>> archives;
    for (const Platform::DirectoryEntry& entry : Platform::ListDirectory(data, "*")) {
        if (entry.isDirectory) {
            // Indexing the map creates the archive even when the folder holds no files, so an
            // empty folder still yields an archive with zero entries.
            if (!Collect(data + "/" + entry.name, "data\\" + entry.name, archives[entry.name], error)) {
                return false;
            }
        } else if (!Platform::MatchWildcard(entry.name, "*.dat")) { // archives are not packed again
            PackEntry item;
            item.name = "data\\" + entry.name;
            if (!ReadFile(data + "/" + entry.name, item.bytes)) {
                error = "cannot read " + entry.name;
                return false;
            }
            archives["data"].push_back(std::move(item));
        }
    }
    // Creates the parents from the outside in: "a/b/c" makes "a", then "a/b". The search starts at
    // 1 to skip a leading slash. Results are ignored here, since the call for the full path below
    // decides.
    for (size_t slash = outFolder.find('/', 1); slash != std::string::npos; slash = outFolder.find('/', slash + 1)) {
        Platform::CreateDirectory(outFolder.substr(0, slash));
    }
    if (!Platform::CreateDirectory(outFolder)) {
        error = "cannot create " + outFolder;
        return false;
    }
    for (const auto& [name, entries] : archives) {
        std::string bytes;
        if (!BuildArchive(entries, defaultKey, bytes, error) ||
            !WriteFile(outFolder + "/" + name + ".dat", bytes, error)) {
            return false;
        }
    }
    return true;
}
