// Whole files written so that a failure never costs the previous version, and private folders for
// the program's own scratch files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace Platform {

// Writes the bytes to a new file beside the path, checks every write, the flush to disk and the close,
// then renames the new file over the path. On any failure the new file is removed, the file at the
// path is left as it was, the reason goes to error and the result is false.
bool ReplaceFile(std::string_view path, const void* data, size_t size, std::string* error = nullptr);

// A folder that only this user can enter, made once per run under the user's runtime folder (else the
// system's temporary folder), with a trailing '/'. Empty when none could be made.
const std::string& PrivateTempFolder();

// Tests replace the write call of ReplaceFile to inject a failing disk; null restores write(2).
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
void SetReplaceFileWriteForTesting(WriteFunction function);

} // namespace Platform
