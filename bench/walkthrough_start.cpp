// How the walkthrough's start grows with the garden: the gardens of 1,000, 10,000 and 100,000 plants and
// rocks grown from a sample, started at the document's default "ShadowQuality" (2) with the lightmaps built
// on every processor, as the program starts them. The start of 10,000 should take at most 12 times the start
// of 1,000, and the start of 100,000 at most 8 times the start of 10,000; the benchmark prints each start
// and its ratio to the one ten times smaller, on the clock, in processor time of all threads and of the
// calling thread, and the load it ran under.
#include "GrownGarden.h"
#include "samples/Gardens.h"
#include "samples/SampleStage.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/Scene.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

std::string InstallFolder() { return std::filesystem::path(QM_DATA_DIR).parent_path().string(); }

std::map<int64_t, double> s_startMs;
std::map<int64_t, double> s_startCpuMs;
std::map<int64_t, double> s_callerCpuMs;

// The processor time of every thread of the process so far (or of the calling thread alone): a figure that
// the machine's load moves less than the time on the clock, since the build's workers wait for processors on
// a loaded machine. The calling thread visits the scene and places every chart, so the start cannot be
// shorter than its share.
double CpuMs(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void WalkthroughStart(benchmark::State& state) {
    const int32_t count = int32_t(state.range(0));
    char folder[] = "/tmp/walkthrough-start-bench-XXXXXX";
    const std::string scratch = mkdtemp(folder);
    const std::string garden = scratch + "/grown.qmd";
    const std::string sample = (std::filesystem::path(InstallFolder()) / Samples::SampleFolder /
                                (std::string(bench::GrowingSample) + Samples::SampleExtension))
                                   .string();
    std::string reason;
    if (!bench::WriteGrownGarden(sample, count, garden, reason)) {
        state.SkipWithError(reason.c_str());
        return;
    }
    std::unique_ptr<Samples::SampleStage> stage =
        Samples::SampleStage::Create(InstallFolder(), scratch + "/log.txt", reason);
    if (stage == nullptr || !stage->GetScene().Open(garden)) {
        state.SkipWithError(stage == nullptr ? reason.c_str() : "the grown garden does not open");
        return;
    }
    stage->Settle();
    App::Get().GetSettings()->shadowQuality = 2;
    double total = 0;
    double cpu = 0;
    double caller = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = CpuMs(RUSAGE_SELF);
        const double callerStart = CpuMs(RUSAGE_THREAD);
        if (!stage->GetScene().StartRealtime()) {
            state.SkipWithError("the walkthrough does not start");
            return;
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        cpu += CpuMs(RUSAGE_SELF) - cpuStart;
        caller += CpuMs(RUSAGE_THREAD) - callerStart;
        state.PauseTiming();
        stage->Frame();
        stage->GetScene().StopRealtime();
        stage->Frame();
        state.ResumeTiming();
    }
    stage.reset();
    std::filesystem::remove_all(scratch);
    const double ms = total / double(std::max<int64_t>(state.iterations(), 1));
    const double cpuMs = cpu / double(std::max<int64_t>(state.iterations(), 1));
    const double callerMs = caller / double(std::max<int64_t>(state.iterations(), 1));
    s_startMs[count] = ms;
    s_startCpuMs[count] = cpuMs;
    s_callerCpuMs[count] = callerMs;
    state.counters["start_ms"] = ms;
    state.counters["cpu_ms"] = cpuMs;
    state.counters["caller_cpu_ms"] = callerMs;
    double loads[3] = {};
    if (getloadavg(loads, 3) > 0) {
        state.counters["load"] = loads[0];
    }
    if (s_startMs.count(count / 10) != 0) {
        state.counters["ratio_to_tenth"] = ms / s_startMs[count / 10];
        state.counters["cpu_ratio_to_tenth"] = cpuMs / s_startCpuMs[count / 10];
        state.counters["caller_ratio_to_tenth"] = callerMs / s_callerCpuMs[count / 10];
    }
}
BENCHMARK(WalkthroughStart)
    ->ArgName("objects")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
