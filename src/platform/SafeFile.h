// Whole files written so that a failure never costs the previous version, and private folders for
// the program's own scratch files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace Platform {

// How ReplaceFile treats a link at the path, and the permissions of what it writes.
struct ReplaceOptions {
    // A file the user named (a document, an export) is written as the documents are: a link at the path is
    // followed, the file it names is replaced and the link stays. A file the program names itself in a
    // folder of its own takes the place of whatever stands at the path, a link included, whose file is
    // never touched.
    bool followLinks = true;
    // The permissions of the file written. None: those of the file it replaces, or the usual ones of a
    // user's new file (0666 less the umask).
    std::optional<mode_t> mode;
};

// Writes the bytes to a new file beside the path, checks every write, the flush to disk and the close,
// then renames the new file over the path and flushes the folder, so that the rename outlasts a crash.
// On any failure the new file is removed, the file at the path is left as it was, the reason goes to
// reason and the result is false. A file marked read-only (no write permission) is not replaced. New
// files left beside the path by a save that was killed before its rename are removed first.
bool ReplaceFile(std::string_view path, const void* data, size_t size, const ReplaceOptions& options,
                 std::string* reason = nullptr);
// The same as the documents are written.
bool ReplaceFile(std::string_view path, const void* data, size_t size, std::string* reason = nullptr);

// Removes the files that a killed save left beside a host path (beside the file it names, for a link):
// its name, a dot and six letters or digits (the pattern of the new files of ReplaceFile and of the
// settings store), regular files of this user only, and with olderThan (nanoseconds since the epoch, 0
// for any age) only those last modified before that time. Six small letters read as a word the user
// chose, and such a file stays.
void RemoveLeftoverTemporaries(const std::string& hostPath, int64_t olderThan = 0);

// Flushes a folder's entries to disk, so that a rename inside it lasts; false when it cannot.
bool SyncFolder(const std::string& hostFolder);

// A folder that only this user can enter, made once per run under the user's runtime folder (else the
// system's temporary folder), with a trailing '/'. Empty when none could be made.
const std::string& PrivateTempFolder();

// Tests replace the write call of ReplaceFile to inject a failing disk; null restores write(2).
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
void SetReplaceFileWriteForTesting(WriteFunction function);

} // namespace Platform
