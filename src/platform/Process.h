// Starting other programs: the crash reporter, the helpers that open documents and compose mail.
//
// Contract: a program is started from an argument vector, never through a shell, so no character of any
// argument (blanks, quotes, ';', '$', '*') has a meaning of its own. The first argument names the program:
// a path, or a bare name looked up on PATH. The child gets our environment and none of our files (ours
// are opened close-on-exec). Failures are logged and reported by the result.
#pragma once

#include <string>
#include <vector>

namespace Platform {

using ProcessId = int;
constexpr ProcessId InvalidProcessId = -1;

// Starts the program; its id, or InvalidProcessId when it could not be started (no such program, not
// executable, no arguments). The caller must end it with WaitProcess.
ProcessId StartProcess(const std::vector<std::string>& arguments);

// Waits for a process started by StartProcess to end: its exit code, or -1 when it was ended by a
// signal or cannot be waited for.
int WaitProcess(ProcessId process);

// Starts the program and lets it run on its own; true when it started. The process is collected when it
// ends (at the next start, at the latest), so a long-running program leaves no defunct children behind.
bool StartDetachedProcess(const std::vector<std::string>& arguments);

} // namespace Platform
