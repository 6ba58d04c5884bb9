// Whole files written so that a failure never costs the previous version, and private folders for
// the program's own scratch files.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The new file that takes a file's place stands beside it under a hidden name of the program's own form,
// which no user gives a file and no other program makes: a dot, the file's name (cut, when it is long, to
// what the folder takes), ".quillmere-new-" and six letters or digits ("garden.qmd" has
// ".garden.qmd.quillmere-new-Xy4Tq0"). Makes one beside a host file: the descriptor (read and write,
// close-on-exec, mode 0600) and the path in temporary, or -1 with errno set.
int CreateTemporaryBeside(const std::string& hostFile, std::string& temporary);

// How long a new file of that form is left alone: a save that still runs (in another instance of the
// program, or another process writing the same settings) keeps writing to its new file well within it.
inline constexpr int64_t LeftoverAgeNanoseconds = int64_t(3600) * 1000000000;

// Removes the new files that killed saves left beside a host path (beside the file it names, for a
// link): files of exactly the form above for that name, regular files of this user, last modified more
// than LeftoverAgeNanoseconds ago. Every other file stays, whatever its name looks like.
void RemoveLeftoverTemporaries(const std::string& hostPath);

// The process's file-creation mask, read without changing it, so that files other threads make meanwhile
// keep the mask (Linux gives it in /proc/self/status). 077 when it cannot be read: a file made with it
// never gets more permissions than the user's own mask would give it.
mode_t CurrentUmask();

// What WriteNewFile did.
enum class NewFileResult {
    Written, // the file holds the bytes, flushed to disk
    Exists,  // something already stands at the path (a link included), and it is left as it is
    Failed   // the file could not be made or written; nothing of it is left
};
// Makes a file at the path with the permissions and writes the bytes to it, checking every write and the
// flush to disk. The path must name nothing yet: a link there is never followed.
NewFileResult WriteNewFile(std::string_view path, const void* data, size_t size, unsigned permissions);

// Flushes a folder's entries to disk, so that a rename inside it lasts; false when it cannot.
bool SyncFolder(const std::string& hostFolder);

// A folder that only this user can enter, made once per run under the user's runtime folder (else the
// system's temporary folder), with a trailing '/'. Empty when none could be made.
const std::string& PrivateTempFolder();

// Tests replace the write call of ReplaceFile to inject a failing disk; null restores write(2).
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
void SetReplaceFileWriteForTesting(WriteFunction function);

} // namespace Platform
