// The data folder on disk: data paths are looked up below the install folder without regard to
// case, and never outside it.
#pragma once

#include "core/DataSource.h"
#include "core/MemoryStream.h"

class DirectorySource : public DataSource {
public:
    std::unique_ptr<DataStream> Open(const std::string& path, bool binary) override;
    bool Exists(const std::string& path) override;
    void List(FileKind kind, const std::string& folder, std::vector<std::string>& out) override;
};

// Reads a whole file ("rb", or "rt" which drops the CR of CR LF pairs) into a memory stream at
// position 0; null when it does not open or its reading falls short.
std::unique_ptr<MemoryStream> LoadFileToMemory(const std::string& path, bool binary);
