// A folder on disk that holds data files under their data paths: the install folder, or the per-user
// data folder. Data paths are looked up below it without regard to case, and never outside it.
#pragma once

#include "core/DataSource.h"
#include "core/MemoryStream.h"

#include <string>
#include <utility>

class DirectorySource : public DataSource {
public:
    // The install folder as it is settled when a file is looked up.
    DirectorySource() = default;
    // Another folder (a host path).
    explicit DirectorySource(std::string rootFolder) : root(std::move(rootFolder)) {}

    std::unique_ptr<DataStream> Open(const std::string& path, bool binary) override;
    bool Exists(const std::string& path) override;
    void List(FileKind kind, const std::string& folder, std::vector<std::string>& out) override;
    bool GetModifiedTime(const std::string& path, int64_t& time) override;

    // The folder's host path; empty for the install folder.
    const std::string& GetRoot() const { return root; }

private:
    // The host path of a data path below the folder; empty when it does not exist there.
    std::string HostPathBelowRoot(const std::string& path) const;
    std::string RootHostPath() const;

    std::string root;
};

// Why a whole file was not read: it did not open (it is missing, unreadable or no regular file), it is
// larger than the caller takes, or its reading fell short.
enum class LoadFailure { None, Open, TooLarge, Read };

struct LoadResult {
    LoadFailure failure = LoadFailure::None;
    // A sentence for the user ("It is a named pipe, not a file."); empty when the host gave none.
    std::string reason;
};

// Reads a whole file ("rb", or "rt" which drops the CR of CR LF pairs) into a memory stream at
// position 0; null when it does not open, it holds more than maxBytes or its reading falls short. A file
// too large is refused before any of it is read.
std::unique_ptr<MemoryStream> LoadFileToMemory(const std::string& path, bool binary, uint64_t maxBytes,
                                               LoadResult& result);
std::unique_ptr<MemoryStream> LoadFileToMemory(const std::string& path, bool binary);
