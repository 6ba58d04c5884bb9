// Starting other programs: the crash reporter, the helpers that open documents and compose mail, the
// applications of the desktop.
//
// Contract: a program is started from an argument vector, never through a shell, so no character of any
// argument (blanks, quotes, ';', '$', '*') has a meaning of its own. The first argument names the program:
// a path, or a bare name looked up on PATH. The child gets our environment and none of our files (ours
// are opened close-on-exec). Failures are logged and reported by the result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

using ProcessId = int;
constexpr ProcessId InvalidProcessId = -1;

// The running program's own id.
ProcessId CurrentProcessId();

// Starts the program; its id, or InvalidProcessId when it could not be started (no such program, not
// executable, no arguments). The caller must end it with WaitProcess.
ProcessId StartProcess(const std::vector<std::string>& arguments);

// Waits for a process started by StartProcess to end: its exit code, or -1 when it was ended by a
// signal or cannot be waited for.
int WaitProcess(ProcessId process);

// Runs the program to its end and keeps what it writes to its standard output, at most limit bytes (the
// rest is read and dropped); it reads nothing and what it writes to its standard error goes nowhere. A
// program still running after timeoutMs is ended. Its exit code, or -1 when it could not be started, was
// ended by a signal or ran too long.
int RunForOutput(const std::vector<std::string>& arguments, std::string& output, size_t limit, int timeoutMs);

// Starts the program and lets it run on its own; true when it started. It reads nothing, and what it writes
// goes nowhere: an opener or the application it starts never writes on the terminal the program was started
// from. Every such child is collected
// soon after it ends (each pass of the message loop and each start look for them), so none is left
// defunct; then ended, when given, is called with its exit code (-1 when a signal ended it).
bool StartDetachedProcess(const std::vector<std::string>& arguments, std::function<void(int exitCode)> ended = {});

// Collects the children started by StartDetachedProcess that have ended, and calls their ended
// functions. The message loop calls it.
void CollectEndedProcesses();

// A program started with its standard output coming back to us, read when we want it: a helper that
// answers with text while we do other work. It reads nothing and what it writes to its standard error goes
// nowhere, as with RunForOutput. It is ended, if it still runs, and collected when this goes, so none is
// left running or defunct.
class OutputProcess {
public:
    OutputProcess() = default;
    ~OutputProcess() { Stop(); }
    OutputProcess(const OutputProcess&) = delete;
    OutputProcess& operator=(const OutputProcess&) = delete;

    // Starts the program; false when it could not be started.
    bool Start(const std::vector<std::string>& arguments);
    bool IsStarted() const { return process != InvalidProcessId; }
    // Everything the program writes until it closes its output, waiting at most timeoutMs for that; then
    // the program is collected. False when it was not started, or the time ran out first (it is ended then,
    // and text holds what came).
    bool ReadAll(std::string& text, uint32_t timeoutMs);
    // Ends the program if it still runs, and collects it.
    void Stop();

private:
    ProcessId process = InvalidProcessId;
    int output = -1;
};

} // namespace Platform
