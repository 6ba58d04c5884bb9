// Where the program's content comes from: the data folder under the install folder, as plain files
// or packed in data archives (data\*.dat). A caller asks for a file by its data path and gets its
// whole contents in memory, from the plain file when there is one, else from the first archive that
// holds it. Data paths may be relative, begin with ".\" or with the install folder; a path that
// would lead outside the install folder is refused and logged.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ArchiveFormat.h"
#include "core/DataSource.h"
#include "core/ScopedDataStream.h"

// The kinds of resources that fall back to a default data file when theirs is missing.
enum class DefaultKind { Texture, CubeTexture, Model, Sound, Shader };

class DataFileSystem {
public:
    struct Options {
        // The install folder; empty settles it as at start-up: the current folder, or, when that
        // holds no data, the machine's "Directory" value (which then becomes current).
        std::string installFolder;
        // The scrambling key of archive entries whose size has a low byte of 0; when not given, the
        // machine's "ArchiveKey" value (1 to 255), else the built-in key.
        std::optional<uint8_t> archiveKey;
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
    // Agrees with Open on every path.
    bool Exists(const std::string& path);
    // The files of a kind directly in a folder, from every source in turn (a file may come once
    // per source that holds it).
    void List(FileKind kind, const std::string& folder, std::vector<std::string>& out);

    // Open, and when the file is missing the default file of the resource kind instead, with the
    // kind's log line; usedDefault tells which came. A missing default ends the program (for cube
    // textures it is only logged and the result is null).
    ScopedDataStream OpenOrDefault(const std::string& path, bool binary, DefaultKind kind, bool* usedDefault = nullptr);
    // The default file of the kind, after logging that the wanted file is missing or unreadable.
    ScopedDataStream OpenDefault(const std::string& wanted, bool binary, DefaultKind kind);
    static const char* DefaultPath(DefaultKind kind);

    // The data path as the sources see it (relative to the install folder, backslashes); empty,
    // after a log line, for a path that leads outside the install folder.
    static std::string DataPath(const std::string& path);

    const std::vector<std::unique_ptr<DataSource>>& GetSources() const { return sources; }

private:
    void SettleInstallFolder();
    static uint8_t ArchiveKey(const Options& options);

    std::vector<std::unique_ptr<DataSource>> sources;
};
