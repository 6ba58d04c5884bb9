// Where the program's content comes from: the per-user data folder, then the data folder under the
// install folder, as plain files or packed in data archives (data\*.dat). A caller asks for a file by
// its data path and gets its whole contents in memory, from the first source that holds it: what the
// user saved or the program made at run time (which lies under the same data path in the per-user
// folder, since the installed data may be read-only) wins over what was shipped, and a plain file wins
// over an archive. Data paths may be relative, begin with ".\" or with the install folder; a path that
// would lead outside the install folder is refused and logged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ArchiveFormat.h"
#include "core/DataSource.h"
#include "core/ScopedDataStream.h"

class DataFileSystem {
public:
    struct Options {
        // The install folder; empty settles it as at start-up: the current folder, or, when that
        // holds no data, the machine's "Directory" value (which then becomes current).
        std::string installFolder;
        // The scrambling key of archive entries whose size has a low byte of 0; when not given, the
        // machine's "ArchiveKey" value (1 to 255), else the built-in key.
        std::optional<uint8_t> archiveKey;
        // The per-user data folder (a host path); when not given, the platform's per-user data folder.
        // An empty folder means none: nothing is read from or written to one.
        std::optional<std::string> userFolder;
    };

    // The per-machine values read at construction, under the program's machine key.
    static constexpr const char* InstallFolderValue = "Directory";
    static constexpr const char* ArchiveKeyValue = "ArchiveKey";

    DataFileSystem();
    explicit DataFileSystem(const Options& options);
    ~DataFileSystem();
    DataFileSystem(const DataFileSystem&) = delete;
    DataFileSystem& operator=(const DataFileSystem&) = delete;

    // The program's data file system while one exists (the last one made), else null.
    static DataFileSystem* Current();
    // Whether a folder holds the program's data: a folder data\default\ or an archive data\default.dat.
    static bool HoldsData(const std::string& folder);

    // The file's contents as a memory stream at position 0 (text reading drops the CR of CR LF
    // pairs), or null: for an empty or refused path and for a file that no source holds.
    ScopedDataStream Open(const std::string& path, bool binary);
    // The file's bytes, or false when no source holds it whole.
    bool ReadBytes(const std::string& path, std::vector<uint8_t>& bytes);
    // Agrees with Open on every path.
    bool Exists(const std::string& path);
    // The files of a kind directly in a folder, from every source in turn (a file may come once
    // per source that holds it).
    void List(FileKind kind, const std::string& folder, std::vector<std::string>& out);

    // When the file was last changed (nanoseconds since the epoch), from the first source that holds
    // it; false when none does.
    bool GetModifiedTime(const std::string& path, int64_t& time);
    // Whether the first source that holds the file is the per-user folder.
    bool IsUserFile(const std::string& path);

    // The per-user data folder as a host path ending in '/', or empty when there is none.
    const std::string& GetUserFolder() const { return userFolder; }
    // The host path under which a file of that data path is written into the per-user folder, with its
    // folders made (the folders that exist are found without regard to case); empty, after a log line,
    // when there is no per-user folder, the path is refused or a folder cannot be made.
    std::string MakeUserFilePath(const std::string& path);
    // The same for a folder of that data path, made with its parents; the host path ends in '/'.
    std::string MakeUserFolder(const std::string& folder);

    // The data path as the sources see it (relative to the install folder, backslashes); empty,
    // after a log line, for a path that leads outside the install folder.
    static std::string DataPath(const std::string& path);

    const std::vector<std::unique_ptr<DataSource>>& GetSources() const { return sources; }

private:
    void SettleInstallFolder();
    std::string MakeUserPath(const std::string& path, bool isFolder);
    static uint8_t ArchiveKey(const Options& options);

    std::vector<std::unique_ptr<DataSource>> sources;
    std::string userFolder;
    DataSource* userSource = nullptr;
};
