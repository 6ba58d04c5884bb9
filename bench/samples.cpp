// The largest sample garden as a new user meets it, on the software device: opening it (under 1 s with its
// first frame), drawing the first 800 x 600 frame, starting the walkthrough with its lightmap build on every
// processor (under 5 s), and the resident memory once all of that has happened (under 250 MB).
#include "BenchFigures.h"
#include "BenchRun.h"
#include "samples/Gardens.h"
#include "samples/SampleStage.h"

#include "document/Scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The folder above the build's data directory. Sample files are looked up below it, and the stage
// is created from it.
std::string InstallFolder() { return std::filesystem::path(QM_DATA_DIR).parent_path().string(); }

// Joins install folder, sample folder and file name; it doesn't check that the file exists, so
// LargestGarden has to cope with a missing one.
std::string PathOf(const Samples::SampleGarden& garden) {
    return (std::filesystem::path(InstallFolder()) / Samples::SampleFolder /
            (std::string(garden.name) + Samples::SampleExtension))
        .string();
}

// The largest file among the samples the build laid out.
const Samples::SampleGarden* LargestGarden() {
    // Stays null when no sample file can be measured, which callers take as content not built.
    const Samples::SampleGarden* largest = nullptr;
    std::uintmax_t size = 0;
    for (const Samples::SampleGarden& garden : Samples::GetSampleGardens()) {
        std::error_code error;
        // The overload with an error code doesn't throw, so a sample that is missing on disk is
        // passed over and the rest are still compared.
        const std::uintmax_t bytes = std::filesystem::file_size(PathOf(garden), error);
        // Strictly greater: of two equal sizes the first listed wins, and an empty file is never
        // chosen.
        if (!error && bytes > size) {
            size = bytes;
            largest = &garden;
        }
    }
    return largest;
}

std::string LargestSample() {
    const Samples::SampleGarden* garden = LargestGarden();
    // An empty path stands for no sample, and each benchmark tests for it before opening anything.
    return garden != nullptr ? PathOf(*garden) : std::string();
}

Samples::SampleStage* GetStage() {
    // Made on the first call and shared by the benchmarks that follow. A failed creation is kept
    // too, so later calls return null without trying again.
    static std::unique_ptr<Samples::SampleStage> stage = [] {
        std::string reason;
        char folder[] = "/tmp/samples-bench-XXXXXX";
        const std::string log = std::string(mkdtemp(folder)) + "/log.txt";
        auto made = Samples::SampleStage::Create(InstallFolder(), log, reason);
        if (made == nullptr) {
            std::fprintf(stderr, "bench_samples: %s\n", reason.c_str());
        }
        return made;
    }();
    return stage.get();
}

void OpenLargest(benchmark::State& state) {
    Samples::SampleStage* stage = GetStage();
    const std::string path = LargestSample();
    if (stage == nullptr || path.empty()) {
        state.SkipWithError("no stage or no sample (build the content first)");
        return;
    }
    for (auto _ : state) {
        // Emptying the scene and drawing it empty stay off the clock, so each pass times an open
        // into a new scene.
        state.PauseTiming();
        stage->GetScene().New();
        stage->Frame();
        state.ResumeTiming();
        if (!stage->GetScene().Open(path)) {
            state.SkipWithError("the sample does not open");
            return;
        }
        // The frame that rebuilds the ground under the opened objects.
        stage->Frame();
    }
}
BENCHMARK(OpenLargest)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(5));

void OpenAndFirstFrame(benchmark::State& state) {
    Samples::SampleStage* stage = GetStage();
    const std::string path = LargestSample();
    if (stage == nullptr || path.empty()) {
        state.SkipWithError("no stage or no sample (build the content first)");
        return;
    }
    // A path that isn't empty means LargestGarden found an entry, so this dereference can't meet
    // null.
    const Samples::SampleGarden& garden = *LargestGarden();
    for (auto _ : state) {
        state.PauseTiming();
        stage->GetScene().New();
        stage->Frame();
        state.ResumeTiming();
        stage->GetScene().Open(path);
        stage->Frame();
        // Renders from the garden's own viewpoint; DoNotOptimize keeps the unused result from
        // being dropped.
        benchmark::DoNotOptimize(stage->Render(garden.eye, garden.target, 800, 600));
    }
}
BENCHMARK(OpenAndFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(5));

void WalkthroughStart(benchmark::State& state) {
    Samples::SampleStage* stage = GetStage();
    const std::string path = LargestSample();
    if (stage == nullptr || path.empty() || !stage->GetScene().Open(path)) {
        state.SkipWithError("no stage or no sample (build the content first)");
        return;
    }
    // Opening and settling come before the loop, so only StartRealtime is timed below.
    stage->Settle();
    for (auto _ : state) {
        if (!stage->GetScene().StartRealtime()) {
            state.SkipWithError("the walkthrough does not start");
            return;
        }
        // The walkthrough is stopped off the clock, so that the next pass starts it afresh.
        state.PauseTiming();
        stage->Frame();
        stage->GetScene().StopRealtime();
        stage->Frame();
        state.ResumeTiming();
    }
    // Read after the loop. The figure is the whole process's, so it includes whatever earlier
    // benchmarks still hold.
    state.counters["resident_MB"] = bench::ResidentMegabytes();
}
BENCHMARK(WalkthroughStart)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(3));

} // namespace
