/*
 * Serves data files from a folder on disk by reading them whole into memory. A data path is first
 * matched to a host path below the root, and an empty match means the file is not there. Open then
 * passes the host path to LoadFileToMemory, which checks the size, sets aside the memory, copies
 * and trims to what was read.
 */
#include "core/DirectorySource.h"

#include "core/FileStream.h"
#include "core/TextFormat.h"
#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cstdint>

std::unique_ptr<MemoryStream> LoadFileToMemory(const std::string& path, bool binary, uint64_t maxBytes,
                                               LoadResult& result) {
    result = {};
    FileStream file;
    if (!file.Open(path.c_str(), binary ? "rb" : "rt")) {
        result = {LoadFailure::Open, file.GetOpenFailure()};
        return nullptr;
    }
    // A memory stream holds less than 4 GiB: a larger file is refused, not read in part.
    const uint64_t limit = std::min<uint64_t>(maxBytes, UINT32_MAX - 1);
    if (file.GetOpenedSize() > limit) {
        result = {LoadFailure::TooLarge, "It holds " + FormatByteSize(file.GetOpenedSize()) + ", more than the " +
                                             FormatByteSize(limit) + " it may hold."};
        return nullptr;
    }
    // The limit is at most 4294967294, so the cast to 32 bits loses nothing.
    const uint32_t size = uint32_t(file.GetOpenedSize());
    auto memory = std::make_unique<MemoryStream>();
    if (!memory->SetSize(size)) {
        result = {LoadFailure::Read, "There is not enough memory to read it."};
        return nullptr;
    }
    uint32_t copied = memory->CopyFrom(file, size);
    // Text reading gives one byte less per CR LF pair; binary reading must give every byte.
    if (copied > size || (binary && copied < size) || (size > 0 && copied == 0)) {
        result = {LoadFailure::Read, "It could not be read to its end."};
        return nullptr;
    }
    // Cuts off the tail that dropped CRs leave unused: a 10-byte text with two CR LF pairs copies
    // as 8 bytes. An empty file also arrives here, with 0 bytes copied, and is a success.
    memory->Truncate(copied);
    // Copying moved the position to the end, and the caller expects to read from the start.
    memory->Seek(0);
    return memory;
}

std::unique_ptr<MemoryStream> LoadFileToMemory(const std::string& path, bool binary) {
    LoadResult ignored;
    // Callers of this form learn only that the load failed, not why.
    return LoadFileToMemory(path, binary, UINT32_MAX, ignored);
}

std::string DirectorySource::RootHostPath() const { return root.empty() ? Platform::HostPath(InstallFolder()) : root; }

std::string DirectorySource::HostPathBelowRoot(const std::string& path) const {
    return Platform::FindRelativePath(RootHostPath(), path);
}

std::unique_ptr<DataStream> DirectorySource::Open(const std::string& path, bool binary) {
    std::string host = HostPathBelowRoot(path);
    // The lookup can also match a folder, so the match must be tested to be a file.
    if (host.empty() || !Platform::FileExists(host)) {
        return nullptr;
    }
    return LoadFileToMemory(host, binary);
}

bool DirectorySource::Exists(const std::string& path) {
    std::string host = HostPathBelowRoot(path);
    if (host.empty() || !Platform::FileExists(host)) {
        return false;
    }
    FileStream file;
    // The file is really opened, so one that is present but cannot be read counts as missing, just
    // as Open would treat it.
    return file.Open(host.c_str(), "rb");
}

void DirectorySource::List(FileKind kind, const std::string& folder, std::vector<std::string>& out) {
    // An empty folder stands for the root itself and needs no lookup below it.
    std::string host = folder.empty() ? RootHostPath() : HostPathBelowRoot(folder);
    if (host.empty()) {
        return;
    }
    for (const Platform::DirectoryEntry& entry : Platform::ListDirectory(host, "*.*")) {
        if (!entry.isDirectory && GetFileKind(entry.name) == kind) {
            // The folder goes in front of the name, so the result is a data path that can be
            // passed back to Open.
            out.push_back(folder + entry.name);
        }
    }
}

bool DirectorySource::GetModifiedTime(const std::string& path, int64_t& time) {
    std::string host = HostPathBelowRoot(path);
    // The time is asked for last, once the path is known to be a file, so a missing file leaves
    // the caller's value alone.
    return !host.empty() && Platform::FileExists(host) && Platform::GetModifiedTime(host, time);
}
