#include "platform/Process.h"

#include "platform/Diagnostics.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace Platform {

namespace {

// Children started to run on their own that have not been collected yet, with what to call when they end.
struct DetachedChild {
    ProcessId process;
    std::function<void(int)> ended;
};
std::vector<DetachedChild> s_detached;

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

ProcessId StartProcess(const std::vector<std::string>& arguments) {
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
    pid_t process = 0;
    // posix_spawnp searches PATH only for a name without a '/', like the shell would, and reports a
    // program that cannot be run as an error rather than as a child that exits at once.
    int error = posix_spawnp(&process, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        Logf("StartProcess: cannot start %s: %s", argv[0], std::strerror(error));
        return InvalidProcessId;
    }
    return process;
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
    ProcessId process = StartProcess(arguments);
    if (process == InvalidProcessId) {
        return false;
    }
    s_detached.push_back({process, std::move(ended)});
    return true;
}

} // namespace Platform
