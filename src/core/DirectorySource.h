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

// Reads a whole file ("rb", or "rt" which drops the CR of CR LF pairs) into a memory stream at
// position 0; null when it does not open or its reading falls short.
std::unique_ptr<MemoryStream> LoadFileToMemory(const std::string& path, bool binary);
