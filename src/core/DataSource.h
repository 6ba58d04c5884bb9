// One place the data file system finds data files in: the data folder on disk or one data archive.
// Paths given to a source are relative to the install folder, in program form, and already checked
// by the data file system.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/DataStream.h"
#include "core/Paths.h"

class DataSource {
public:
    virtual ~DataSource() = default;

    // The whole file as a memory stream at position 0, or null when the source does not hold it.
    // Text reading (binary false) drops the CR of every CR LF pair.
    virtual std::unique_ptr<DataStream> Open(const std::string& path, bool binary) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // Appends the files of the kind directly in the folder (which ends with a backslash).
    virtual void List(FileKind kind, const std::string& folder, std::vector<std::string>& out) = 0;
    // When the file the source holds was last changed, in nanoseconds since the epoch (an archive's
    // entries share the archive's time); false when the source does not hold it.
    virtual bool GetModifiedTime(const std::string& path, int64_t& time) = 0;
};
