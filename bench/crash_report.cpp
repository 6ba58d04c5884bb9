// The crash capture: from the fault to the reporter's start, in a child of this program, which has all
// of the program's libraries loaded. The child notes the time and writes to address 0; the capture writes
// ERRORLOG.TXT and CRASH.DMP and starts a stand-in reporter that notes the time it started. The time
// between the two is what a user waits before the reporter can show itself; it should stay under 300 ms.
#include <benchmark/benchmark.h>

#include "BenchRun.h"
#include "platform/crash/Crash.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int* volatile s_null = nullptr;

int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void CrashToReporter(benchmark::State& state) {
    char pattern[] = "/tmp/qm-bench-crash-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string folder = pattern;
    const std::string started = folder + "/started";
    // The stand-in reporter notes the time it started, in nanoseconds.
    std::ofstream(folder + "/Snagwell") << "#!/bin/sh\ndate +%s%N > '" << started << ".tmp' && mv '" << started
                                        << ".tmp' '" << started << "'\n";
    std::filesystem::permissions(folder + "/Snagwell", std::filesystem::perms::owner_all);
    auto* faultTime = static_cast<int64_t*>(
        mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));

    for (auto _ : state) {
        std::filesystem::remove(started);
        const pid_t child = fork();
        if (child == 0) {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            Platform::CrashCaptureSettings settings;
            settings.location = "Benchmark";
            settings.installFolder = folder;
            settings.stateFolder = folder + "/state";
            if (!Platform::ArmCrashCapture(settings)) {
                _exit(2);
            }
            *faultTime = NowNs();
            *s_null = 1;
            _exit(3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        for (int i = 0; i < 5000 && !std::filesystem::exists(started); ++i) {
            usleep(1000);
        }
        std::ifstream in(started);
        int64_t reporterTime = 0;
        if (!(in >> reporterTime) || !WIFEXITED(status)) {
            state.SkipWithError("the reporter did not start");
            break;
        }
        state.SetIterationTime(double(reporterTime - *faultTime) / 1e9);
    }
    munmap(faultTime, sizeof(int64_t));
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(CrashToReporter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(20));
