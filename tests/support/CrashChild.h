// Crashes in a child of the test program. The test program starts itself again with one disabled test
// selected, which reads its case from the environment, arms the crash capture and crashes; the parent
// waits for it and for what it left running, and looks at what they left. The child's ASAN_OPTIONS leave
// the fatal signals to the capture, and it writes no core file. A stand-in reporter records its
// arguments, the crash folder's listing and how often it ran.
#pragma once

#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <set>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace CrashChild {

// The environment that tells the child what to do.
constexpr const char* CaseVariable = "QM_CRASH_CASE";
constexpr const char* InstallVariable = "QM_CRASH_INSTALL";
constexpr const char* StateVariable = "QM_CRASH_STATE";

struct Options {
    std::string gtestFilter;              // the child's test
    std::string caseName;                 // QM_CRASH_CASE
    std::string install;                  // QM_CRASH_INSTALL
    std::string state;                    // QM_CRASH_STATE
    bool traced = false;                  // the parent traces the child, as a debugger would
    bool withoutFileAccessRights = false; // folder permissions hold even for root
    std::vector<std::pair<std::string, std::string>> environment;
};

struct Outcome {
    bool exited = false;
    int exitCode = -1;
    int signal = 0; // the signal that ended the child, 0 when it exited
    // The programs the child left running (the reporter it started), all ended by the time Run returns.
    int leftRunning = 0;
};

// The children of this process, whichever of its threads started them.
inline std::set<pid_t> Children() {
    std::set<pid_t> children;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream in(task.path() / "children");
        for (pid_t pid = 0; in >> pid;) {
            children.insert(pid);
        }
    }
    return children;
}

// Waits for the programs that the child started and that became this process's when it ended.
inline int WaitForAdopted(const std::set<pid_t>& before) {
    int count = 0;
    for (const pid_t pid : Children()) {
        if (before.count(pid) != 0) {
            continue;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ++count;
    }
    return count;
}

// Drops the capabilities that let root write into folders without write permission, for good: root gets
// back at execve whatever the bounding set still holds.
inline void DropFileAccessRights() {
    constexpr int capabilities[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    for (int capability : capabilities) {
        prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) == 0) {
        for (int capability : capabilities) {
            data[capability / 32].effective &= ~(1u << (capability % 32));
            data[capability / 32].permitted &= ~(1u << (capability % 32));
            data[capability / 32].inheritable &= ~(1u << (capability % 32));
        }
        syscall(SYS_capset, &header, data);
    }
}

// Starts the child and waits for it to end. A traced child is continued at every stop with the signal that
// stopped it, as a debugger that only watches would.
inline Outcome Run(const Options& options) {
    std::vector<std::string> variables;
    // The options' own variables take the place of those the child would inherit.
    const auto overridden = [&options](const std::string& entry) {
        for (const auto& [name, value] : options.environment) {
            if (entry.rfind(name + "=", 0) == 0) {
                return true;
            }
        }
        return false;
    };
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("ASAN_OPTIONS=", 0) != 0 && entry.rfind("QM_CRASH_", 0) != 0 && !overridden(entry)) {
            variables.push_back(entry);
        }
    }
    variables.emplace_back("ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                           "handle_abort=0:detect_leaks=0:allow_user_segv_handler=1");
    const auto assign = [&variables](std::string_view name, const std::string& value) {
        std::string entry(name);
        entry.append("=").append(value);
        variables.push_back(std::move(entry));
    };
    assign(CaseVariable, options.caseName);
    assign(InstallVariable, options.install);
    assign(StateVariable, options.state);
    for (const auto& [name, value] : options.environment) {
        assign(name, value);
    }
    std::vector<char*> envp;
    for (std::string& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + options.gtestFilter;
    std::string disabled = "--gtest_also_run_disabled_tests";
    // An exception the child throws must leave the test program uncaught.
    std::string uncaught = "--gtest_catch_exceptions=0";
    char* argv[] = {self.data(), filter.data(), disabled.data(), uncaught.data(), nullptr};

    // This process adopts what the child leaves running, so that Run returns only once that has ended
    // too: what the reporter does is done by then, and what the child did not start never happens.
    const std::set<pid_t> before = Children();
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (options.withoutFileAccessRights) {
            DropFileAccessRights();
        }
        if (options.traced) {
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        }
        execve(argv[0], argv, envp.data());
        _exit(126);
    }
    Outcome outcome;
    if (child < 0) {
        prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
        return outcome;
    }
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, 0) < 0) {
            if (errno == EINTR) {
                continue;
            }
            prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
            return outcome;
        }
        if (WIFSTOPPED(status)) {
            // The stop after execve is the tracer's own; every other passes its signal on.
            const int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
            ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
            continue;
        }
        if (WIFEXITED(status)) {
            outcome.exited = true;
            outcome.exitCode = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            outcome.signal = WTERMSIG(status);
        }
        // An orphan is handed to this process as the child ends, before the wait above returns.
        outcome.leftRunning = WaitForAdopted(before);
        prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
        return outcome;
    }
}

// A stand-in reporter in the folder: it appends its arguments (each ended by a zero byte, one run a line)
// to reporter.args in the record folder (the reporter's own folder when none is given), and the listing of
// the folder named by its third argument to reporter.listing.
inline void WriteStandInReporter(const std::string& folder, std::string records = {}) {
    if (records.empty()) {
        records = folder;
    }
    const std::string path = folder + "/Snagwell";
    std::ofstream(path) << "#!/bin/sh\n"
                           "records='"
                        << records
                        << "'\n"
                           "printf '%s\\0' \"$0\" \"$@\" >> \"$records/reporter.args.tmp\"\n"
                           "echo >> \"$records/reporter.args.tmp\"\n"
                           "ls \"$2\" > \"$records/reporter.listing\"\n"
                           "mv \"$records/reporter.args.tmp\" \"$records/reporter.args\"\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The runs of the stand-in, one argument vector each. Run has waited for the reporter the child started.
inline std::vector<std::vector<std::string>> ReporterRuns(const std::string& folder) {
    const std::string record = folder + "/reporter.args";
    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> current;
    const std::string text = ReadWholeFile(record);
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '\n') {
            runs.push_back(std::move(current));
            current.clear();
            ++at;
            continue;
        }
        const size_t end = text.find('\0', at);
        if (end == std::string::npos) {
            break;
        }
        current.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return runs;
}

} // namespace CrashChild
