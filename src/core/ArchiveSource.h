// One data archive: its index is read once at start-up and kept sorted by name, and the file stays
// open so that each lookup is a binary search, a seek and one read.
#pragma once

#include "core/ArchiveFormat.h"
#include "core/DataSource.h"
#include "core/FileStream.h"

class ArchiveSource : public DataSource {
public:
    struct Entry {
        std::string name; // relative to the install folder, in program form
        uint32_t offset = 0;
        uint32_t size = 0;
        uint32_t type = 0;
        bool flag = false;
    };

    explicit ArchiveSource(uint8_t defaultKey = ArchiveFormat::DefaultKey);

    // Opens the archive and reads its index. A damaged archive (a bad header, a count, name or
    // entry that does not fit in the file) is refused with a log line: the index stays empty and
    // the source finds nothing.
    bool Load(const std::string& archivePath);

    std::unique_ptr<DataStream> Open(const std::string& path, bool binary) override;
    bool Exists(const std::string& path) override;
    void List(FileKind kind, const std::string& folder, std::vector<std::string>& out) override;
    bool GetModifiedTime(const std::string& path, int64_t& time) override;

    const std::vector<Entry>& GetEntries() const { return entries; }
    const std::string& GetPath() const { return path; }

private:
    bool Refuse(const char* reason);
    const Entry* Find(const std::string& name) const;

    std::string path;
    FileStream file;
    std::vector<Entry> entries;
    uint8_t defaultKey;
};
