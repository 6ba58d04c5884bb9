// Printers through lpstat, run with an argument vector (never a shell) and its output read from a pipe.
#include "platform/desktop/Printers.h"

#include "platform/system/Diagnostics.h"

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn so that the tool runs with this process's own environment.
extern char** environ;

namespace Platform {

namespace {

// Tries the folders of PATH in order and returns the first executable match, or an empty string.
// The caller needs the full path because posix_spawn, unlike posix_spawnp, does not search PATH
// itself.
std::string FindTool(const char* name) {
    const char* path = std::getenv("PATH");
    std::string folders = path && *path ? path : "/usr/bin:/bin";
    size_t i = 0;
    while (i <= folders.size()) {
        size_t colon = folders.find(':', i);
        if (colon == std::string::npos) {
            colon = folders.size();
        }
        std::string candidate = folders.substr(i, colon - i) + "/" + name;
        // An empty entry is skipped, not read as the current folder: in "/usr/bin::/bin" the
        // second pass has i and colon both at 9, so nothing is tried.
        if (colon > i && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        i = colon + 1;
    }
    return {};
}

// Runs a tool and collects what it writes, for at most a few seconds; false when it cannot run or fails.
bool RunForOutput(const std::string& tool, const std::vector<std::string>& arguments, std::string& output) {
    int fds[2];
    // Both ends close on exec; the child keeps the copy that dup2 makes as its standard output,
    // since a copy does not inherit that flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool.c_str()));
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    // The argument vector must end in a null pointer; its other pointers borrow from tool and
    // arguments, which outlive the call.
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the loop: while it stayed open, read would never see
    // the end of the output.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return false;
    }
    char buffer[4096];
    bool timedOut = false;
    while (true) {
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, 5000);
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        output.append(buffer, size_t(n));
        if (output.size() > (1u << 20)) {
            break; // no printer list is that long
        }
    }
    // Closing before the wait keeps a tool cut off at the size limit from blocking on a full pipe
    // while waitpid waits for it.
    close(fds[0]);
    if (timedOut) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    // A killed tool is waited for too, or it would remain a zombie.
    waitpid(pid, &status, 0);
    return !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

PrinterList GetPrinters() {
    PrinterList list;
    std::string lpstat = FindTool("lpstat");
    if (lpstat.empty()) {
        return list;
    }
    std::string output;
    if (!RunForOutput(lpstat, {"-e"}, output)) {
        Logf("GetPrinters: the print service does not answer");
        return list;
    }
    list.serviceAvailable = true;
    size_t i = 0;
    while (i < output.size()) {
        size_t end = output.find('\n', i);
        if (end == std::string::npos) {
            end = output.size();
        }
        std::string name = output.substr(i, end - i);
        if (!name.empty()) {
            list.names.push_back(name);
        }
        i = end + 1;
    }
    std::string defaults;
    if (RunForOutput(lpstat, {"-d"}, defaults)) {
        // From "system default destination: Office" this takes "Office"; without a ": " the
        // default stays empty, and the names already read are kept.
        size_t colon = defaults.find(": ");
        if (colon != std::string::npos) {
            std::string name = defaults.substr(colon + 2);
            while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) {
                name.pop_back();
            }
            list.defaultName = name;
        }
    }
    return list;
}

} // namespace Platform
