// How the walkthrough's start grows with the garden: the gardens of 1,000 and 10,000 plants and rocks grown
// from a sample, started at the document's default "ShadowQuality" (2) with the lightmaps built on every
// processor, as the program starts them. The start of 10,000 should take at most 12 times the start of
// 1,000; the benchmark prints both and their ratio.
#include "GrownGarden.h"
#include "samples/Gardens.h"
#include "samples/SampleStage.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/Scene.h"

#include <benchmark/benchmark.h>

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
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!stage->GetScene().StartRealtime()) {
            state.SkipWithError("the walkthrough does not start");
            return;
        }
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        stage->Frame();
        stage->GetScene().StopRealtime();
        stage->Frame();
        state.ResumeTiming();
    }
    stage.reset();
    std::filesystem::remove_all(scratch);
    const double ms = total / double(std::max<int64_t>(state.iterations(), 1));
    s_startMs[count] = ms;
    state.counters["start_ms"] = ms;
    if (s_startMs.count(count / 10) != 0) {
        state.counters["ratio_to_tenth"] = ms / s_startMs[count / 10];
    }
}
BENCHMARK(WalkthroughStart)->ArgName("objects")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
