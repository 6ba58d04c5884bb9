// What the benchmarks that run both devices share: the bundled data the hardware device reads its effects
// from, and a run of one benchmark of this program in a process of its own, for llvmpipe's thread count:
// llvmpipe reads LP_NUM_THREADS once, when the process makes its first OpenGL context.
#pragma once

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// The threads of this process, the OpenGL driver's included.
inline int CountThreads() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(dir);
    }
    return count;
}

// A data file of the build's data folder, by its data path ("data\shader\...").
inline bool ReadBuiltData(const std::string& dataPath, std::string& text) {
    std::string path = std::string(QM_DATA_DIR) + "/" + dataPath.substr(5);
    for (char& c : path) {
        c = c == '\\' ? '/' : c;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return bool(in);
}

// This program runs as the child of RunInChild: the benchmarks it is to run there register themselves.
inline bool IsBenchChild() { return std::getenv("QM_BENCH_CHILD") != nullptr; }

// What the child reported: its benchmark's real time per iteration in milliseconds (0 when it did not
// report) and the value of the counter asked for.
struct ChildReport {
    double ms = 0.0;
    double counter = 0.0;
};

// Runs the benchmarks of this program that the filter names in a child process with LP_NUM_THREADS set to
// lpThreads (left out for 0: llvmpipe's default), and reads the first one's report.
inline ChildReport RunInChild(const std::string& filter, int lpThreads, const char* counter) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "LP_NUM_THREADS=", 15) != 0) {
            environment.emplace_back(*entry);
        }
    }
    if (lpThreads > 0) {
        environment.push_back("LP_NUM_THREADS=" + std::to_string(lpThreads));
    }
    environment.push_back("QM_BENCH_CHILD=1");
    std::vector<std::string> arguments = {self, "--benchmark_filter=" + filter, "--benchmark_format=json"};
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    ChildReport report;
    int fds[2];
    if (pipe(fds) != 0) {
        return report;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
        output.append(buffer, size_t(got));
    }
    close(fds[0]);
    if (spawned != 0) {
        return report;
    }
    int status = 0;
    waitpid(child, &status, 0);
    auto number = [&](const std::string& key) {
        const size_t at = output.find(key);
        return at == std::string::npos ? 0.0 : std::atof(output.c_str() + at + key.size());
    };
    report.counter = number("\"" + std::string(counter) + "\": ");
    const double time = number("\"real_time\": ");
    report.ms = output.find("\"time_unit\": \"ms\"") != std::string::npos ? time : time / 1e6;
    return report;
}
