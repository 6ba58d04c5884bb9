#include "platform/system/Process.h"

#include "platform/system/Clock.h"
#include "platform/system/Diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Platform {

namespace {

// Children started to run on their own that have not been collected yet, with what to call when they end.
struct DetachedChild {
    ProcessId process;
    std::function<void(int)> ended;
};
std::vector<DetachedChild> s_detached;

// Milliseconds of the monotonic clock.
int64_t NowMs() { return PerformanceCounter() / std::max<int64_t>(1, PerformanceFrequency() / 1000); }

} // namespace

void CollectEndedProcesses() {
    // The functions run after the list is settled, since one may start another child.
    std::vector<std::pair<std::function<void(int)>, int>> calls;
    std::erase_if(s_detached, [&calls](DetachedChild& child) {
        int status = 0;
        const pid_t result = waitpid(child.process, &status, WNOHANG);
        if (result == child.process) {
            if (child.ended) {
                calls.emplace_back(std::move(child.ended), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            }
            return true;
        }
        return result < 0 && errno == ECHILD;
    });
    for (auto& [ended, code] : calls) {
        ended(code);
    }
}

namespace {

// What a started program's standard streams are: ours, or nothing to read and nowhere to write (with
// its output into a pipe when one is given).
struct Streams {
    bool quiet = false;
    int output = -1;
};

ProcessId Spawn(const std::vector<std::string>& arguments, const Streams& streams) {
    CollectEndedProcesses();
    if (arguments.empty() || arguments[0].empty()) {
        Logf("StartProcess: no program named");
        return InvalidProcessId;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams.quiet) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (streams.output >= 0) {
            posix_spawn_file_actions_adddup2(&actions, streams.output, STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t process = 0;
    // posix_spawnp searches PATH only for a name without a '/', like the shell would, and reports a
    // program that cannot be run as an error rather than as a child that exits at once.
    int error = posix_spawnp(&process, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        Logf("StartProcess: cannot start %s: %s", argv[0], std::strerror(error));
        return InvalidProcessId;
    }
    return process;
}

} // namespace

ProcessId StartProcess(const std::vector<std::string>& arguments) { return Spawn(arguments, {}); }

ProcessId CurrentProcessId() { return ProcessId(getpid()); }

namespace {

// Reads what comes through the pipe until its writer closes it or the deadline passes, keeping at most
// limit bytes of it (the rest is read and dropped); false when the time ran out first.
bool ReadUntilClosed(int pipe, std::string& output, size_t limit, int64_t deadline) {
    char chunk[4096];
    for (;;) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) {
            return false;
        }
        pollfd ready{pipe, POLLIN, 0};
        const int polled = poll(&ready, 1, int(left));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return polled != 0;
        }
        const ssize_t got = read(pipe, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return true;
        }
        output.append(chunk, std::min(size_t(got), limit - std::min(limit, output.size())));
    }
}

} // namespace

int RunForOutput(const std::vector<std::string>& arguments, std::string& output, size_t limit, int timeoutMs) {
    output.clear();
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        Logf("RunForOutput: no pipe: %s", std::strerror(errno));
        return -1;
    }
    const ProcessId process = Spawn(arguments, {true, pipeEnds[1]});
    close(pipeEnds[1]);
    if (process == InvalidProcessId) {
        close(pipeEnds[0]);
        return -1;
    }
    // Read until the program closes its end, or until the time is up.
    const bool closed = ReadUntilClosed(pipeEnds[0], output, limit, NowMs() + timeoutMs);
    close(pipeEnds[0]);
    if (!closed) {
        Logf("RunForOutput: %s ran longer than %d ms and was ended", arguments[0].c_str(), timeoutMs);
        kill(process, SIGKILL);
        WaitProcess(process);
        return -1;
    }
    return WaitProcess(process);
}

bool OutputProcess::Start(const std::vector<std::string>& arguments) {
    Stop();
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        Logf("OutputProcess::Start: no pipe for %s: %s", arguments.empty() ? "" : arguments[0].c_str(),
             std::strerror(errno));
        return false;
    }
    process = Spawn(arguments, {true, ends[1]});
    close(ends[1]);
    if (process == InvalidProcessId) {
        close(ends[0]);
        return false;
    }
    output = ends[0];
    return true;
}

bool OutputProcess::ReadAll(std::string& text, uint32_t timeoutMs) {
    text.clear();
    if (!IsStarted()) {
        return false;
    }
    if (!ReadUntilClosed(output, text, text.max_size(), NowMs() + int64_t(timeoutMs))) {
        Stop();
        return false;
    }
    close(output);
    output = -1;
    WaitProcess(process);
    process = InvalidProcessId;
    return true;
}

void OutputProcess::Stop() {
    if (output >= 0) {
        close(output);
        output = -1;
    }
    if (process != InvalidProcessId) {
        kill(process, SIGKILL);
        WaitProcess(process);
        process = InvalidProcessId;
    }
}

int WaitProcess(ProcessId process) {
    if (process <= 0) {
        return -1;
    }
    int status = 0;
    pid_t result;
    do {
        result = waitpid(process, &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result != process) {
        Logf("WaitProcess: cannot wait for process %d: %s", process, std::strerror(errno));
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool StartDetachedProcess(const std::vector<std::string>& arguments, std::function<void(int exitCode)> ended) {
    ProcessId process = Spawn(arguments, {true, -1});
    if (process == InvalidProcessId) {
        return false;
    }
    s_detached.push_back({process, std::move(ended)});
    return true;
}

} // namespace Platform
