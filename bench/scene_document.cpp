// Documents of plants and rocks on shaped ground, grown from a sample garden (GrownGarden.h): saving
// them through the replacing write, and opening them again, each object standing itself on the ground as
// it loads, as a user's garden does. Reported as objects per second, for 1,000 and 10,000 plants and
// rocks (and the open for 100,000 too, one open to profile): the open of the larger should take about
// ten times the smaller's.
#include "BenchGarden.h"
#include "GrownGarden.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string SamplePath() {
    return (std::filesystem::path(QM_DATA_DIR).parent_path() / "Sample Water Gardens" /
            (std::string(bench::GrowingSample) + ".qmd"))
        .string();
}

// A grown garden in a scratch folder, and the path a save writes to beside it.
struct Document {
    explicit Document(int count) {
        char name[] = "/tmp/scene-bench-XXXXXX";
        folder = mkdtemp(name) != nullptr ? name : "";
        grown = folder + "/grown.qmd";
        saved = folder + "/saved.qmd";
        made = !folder.empty() && bench::WriteGrownGarden(SamplePath(), count, grown, reason);
    }
    ~Document() {
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }
    std::string folder;
    std::string grown;
    std::string saved;
    std::string reason;
    bool made = false;
};

void BM_SaveDocument(benchmark::State& state) {
    bench::Garden garden;
    Document document(int(state.range(0)));
    if (!document.made || !garden.scene->Open(document.grown)) {
        state.SkipWithError(document.made ? "the grown garden does not open" : document.reason.c_str());
        return;
    }
    garden.Settle();
    for (auto _ : state) {
        benchmark::DoNotOptimize(garden.scene->Save(document.saved, false));
    }
    state.counters["objects/s"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SaveDocument)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OpenDocument(benchmark::State& state) {
    bench::Garden garden;
    Document document(int(state.range(0)));
    if (!document.made) {
        state.SkipWithError(document.reason.c_str());
        return;
    }
    for (auto _ : state) {
        if (!garden.scene->Open(document.grown)) {
            state.SkipWithError("the grown garden does not open");
            return;
        }
    }
    state.counters["objects/s"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OpenDocument)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
