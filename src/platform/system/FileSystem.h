// Files and folders of the host: the current folder, folder creation, existence tests, listing with
// wildcards, deleting and renaming, and the lookup that turns the program's backslash data paths into
// host paths, finding each component without regard to case and never leaving the folder it starts in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The program writes paths with backslashes; the host separates with '/'. Every function below
// accepts either separator and hands the host form to the system.
std::string HostPath(std::string_view path);

// The current folder as an absolute host path without a trailing separator; empty on failure.
std::string GetCurrentDirectory();
bool ChangeDirectory(std::string_view path);

// The folder of the running program, as an absolute host path without a trailing separator.
std::string ExecutableDirectory();
// The folder an installation keeps its data, help pages and sample gardens in, apart from the programs
// (the same for every architecture): found from the program's own folder, as an absolute host path
// without a trailing separator; empty when there is none.
std::string SharedDataDirectory();
// Whether the running program is an installed one: its data lies in the installation's shared data
// folder, apart from the programs (the package puts the programs in /usr/lib/quillmere and the data in
// /usr/share/quillmere), and not beside them as in a build tree. Those are the system's folders, and an
// installed program writes nothing of its own there, whoever runs it: its log and its crash reports go
// to the user's state folder.
bool IsInstalledProgram();

// Creates one folder (its parent must exist); true when it exists afterwards.
bool CreateDirectory(std::string_view path);

bool FileExists(std::string_view path);      // a regular file (links followed)
bool DirectoryExists(std::string_view path); // a folder (links followed)
// Whether two paths name one file (links followed, compared by device and file number); false when either
// does not exist.
bool IsSameFile(std::string_view first, std::string_view second);
// The last modification time of a file or folder in nanoseconds since the epoch; false when it does not
// exist.
bool GetModifiedTime(std::string_view path, int64_t& nanoseconds);

// What stands at a path itself: a link there is described as a link, never followed.
struct EntryInfo {
    enum class Kind { File, Folder, Link, Other };
    Kind kind = Kind::Other;
    bool ownedByUser = false; // the running user's own
    int64_t size = 0;
    int64_t modified = 0; // nanoseconds since the epoch
};
// False when nothing stands at the path.
bool GetEntryInfo(std::string_view path, EntryInfo& info);

struct DirectoryEntry {
    std::string name; // the name within the folder
    bool isDirectory = false;
};

// The entries of a folder whose names match a wildcard pattern ('*' any run, '?' one character,
// compared without regard to ASCII case; "*.*" matches every name, as does "*"), sorted by name.
// "." and ".." are never listed. An unreadable folder lists nothing.
std::vector<DirectoryEntry> ListDirectory(std::string_view folder, std::string_view pattern);

// Whether a name matches a wildcard pattern as ListDirectory matches them.
bool MatchWildcard(std::string_view name, std::string_view pattern);

// Opens a regular file for reading; -1 when the path names none or it cannot be opened. The open never
// waits (as it would for a FIFO) and the descriptor is close-on-exec; the size goes to size when given.
// On failure the reason goes to reason, as a sentence the user can read ("It is a named pipe, not a
// file.").
int OpenRegularFile(std::string_view path, int64_t* size = nullptr, std::string* reason = nullptr);
// The whole of a regular file, or its first limit bytes; false when the path names none or it cannot be
// read.
bool ReadRegularFile(std::string_view path, std::string& bytes, size_t limit = SIZE_MAX);

// Opens a file for writing from its start: emptied when it exists, made with the permissions (less the
// umask) when it does not. A link at the path is refused rather than followed, so that a link put in the
// file's place cannot have the program write over another file. The descriptor is close-on-exec; -1 on
// failure, with errno saying why.
int OpenFileForWriting(std::string_view path, unsigned permissions);
// Closes a descriptor of OpenRegularFile or OpenFileForWriting; false when the close reports an error (the
// last writes may be lost). Safe in a signal handler.
bool CloseFile(int fd);

bool DeleteFile(std::string_view path);

enum class PathLookup {
    Existing, // every component must exist
    AllowNew  // the last component may be missing (a file about to be created)
};

// Resolves a relative path below a base folder to a host path: components are separated by '\' or
// '/', "." and empty components are skipped, and each component is found without regard to case
// (an exact match wins, else the first match in name order). A path that does not exist (see
// PathLookup) gives an empty result quietly; one that is absolute, holds ".." or leads out of the
// base through a link is refused with an empty result and a log line naming the reason.
std::string FindRelativePath(std::string_view base, std::string_view path, PathLookup lookup = PathLookup::Existing);

} // namespace Platform
