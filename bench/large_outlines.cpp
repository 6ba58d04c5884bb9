// How the open of a document grows with the points of its one outline: a zigzag path and stream (a row of
// the ground crosses about a tenth of their edges), a near-circle deck, a retaining wall and a raised
// region of 1,000, 10,000 and 100,000 points (the reader's own limit), each opened as the program opens a
// document and settled until the ground and the objects on it have rebuilt. Each open of ten times the
// points should take at most 15 times as long; the benchmark prints every open, its ratio to the open of a
// tenth of the points, the frame that follows it (which should do next to nothing), the process's
// resident memory after the open (the allocator keeps what earlier cases freed, so a single case, picked
// with --benchmark_filter, gives the figure of its own) and the load it ran under. Pin it with taskset and
// compare only the ratios of one run: the machine is shared.
#include "samples/SampleStage.h"

#include "support/LargeOutlines.h"

#include "document/Scene.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

using LargeOutlines::Kind;

std::string InstallFolder() { return std::filesystem::path(QM_DATA_DIR).parent_path().string(); }

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The resident memory of the process in megabytes, from /proc/self/statm.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::map<std::pair<int, int64_t>, double> s_openMs;

void OpenLargeOutline(benchmark::State& state) {
    const Kind kind = Kind(state.range(0));
    const int64_t count = state.range(1);
    state.SetLabel(LargeOutlines::ClassNameOf(kind));
    char folder[] = "/tmp/large-outlines-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string scratch = folder;
    const std::string document = scratch + "/outline.qmd";
    std::ofstream(document, std::ios::binary) << LargeOutlines::Document(kind, int(count));
    std::string reason;
    std::unique_ptr<Samples::SampleStage> stage =
        Samples::SampleStage::Create(InstallFolder(), scratch + "/log.txt", reason);
    if (stage == nullptr) {
        std::filesystem::remove_all(scratch);
        state.SkipWithError(reason.c_str());
        return;
    }
    double openMs = 0;
    double frameMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!stage->GetScene().Open(document)) {
            std::ifstream log(scratch + "/log.txt");
            std::fprintf(stderr, "%s\n", std::string(std::istreambuf_iterator<char>(log), {}).c_str());
            state.SkipWithError("the document does not open");
            break;
        }
        stage->Settle();
        openMs += Since(start);
        const auto frame = std::chrono::steady_clock::now();
        stage->Frame();
        frameMs += Since(frame);
    }
    const double iterations = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["open_ms"] = openMs / iterations;
    state.counters["next_frame_ms"] = frameMs / iterations;
    state.counters["resident_mb"] = ResidentMb();
    stage.reset();
    std::filesystem::remove_all(scratch);
    s_openMs[{int(kind), count}] = openMs / iterations;
    if (const auto tenth = s_openMs.find({int(kind), count / 10}); tenth != s_openMs.end() && tenth->second > 0) {
        state.counters["ratio_to_tenth"] = openMs / iterations / tenth->second;
    }
    double loads[3] = {};
    if (getloadavg(loads, 3) > 0) {
        state.counters["load"] = loads[0];
    }
}

void EveryKindAndCount(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"kind", "points"});
    for (Kind kind : LargeOutlines::AllKinds) {
        for (int64_t count : {1000, 10000, 100000}) {
            benchmark->Args({int64_t(kind), count});
        }
    }
}

BENCHMARK(OpenLargeOutline)->Apply(EveryKindAndCount)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
