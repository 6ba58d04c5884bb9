// What each undo step weighs: a sample garden opened on the stage, a few objects of one kind copied, then
// paste and delete again and again, as a user trying things out does, every step staying on the undo stack.
// The figure is the heap the steps hold (KiB_per_step, from the C library's count of bytes in use once the
// frames after the steps have run and the libraries have aged); the time is that of one paste and delete
// with their frames. A paste-and-delete of a few plants should hold a few KiB, of ground regions, ponds or
// fences not much more: the deleted objects keep their own data, not what they built from it.
#include "BenchRun.h"
#include "samples/Gardens.h"
#include "samples/SampleStage.h"

#include "core/App.h"
#include "document/ClassIds.h"
#include "document/Scene.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string InstallFolder() { return std::filesystem::path(QM_DATA_DIR).parent_path().string(); }

Samples::SampleStage* GetStage() {
    static std::unique_ptr<Samples::SampleStage> stage = [] {
        std::string reason;
        char folder[] = "/tmp/undo-bench-XXXXXX";
        const std::string log = std::string(mkdtemp(folder)) + "/log.txt";
        auto made = Samples::SampleStage::Create(InstallFolder(), log, reason);
        if (made == nullptr) {
            std::fprintf(stderr, "bench_undo_steps: %s\n", reason.c_str());
        }
        return made;
    }();
    return stage.get();
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// Frames enough for the deletions, the ground's rebuild and an aging of the libraries to have happened.
void Settle(Samples::SampleStage& stage) {
    for (int i = 0; i < 3; ++i) {
        stage.Frame(1.5f);
    }
    malloc_trim(0);
}

void PasteAndDelete(benchmark::State& state, int32_t classId) {
    Samples::SampleStage* stage = GetStage();
    const std::string garden =
        InstallFolder() + "/" + Samples::SampleFolder + "/Backyard Pond" + Samples::SampleExtension;
    if (stage == nullptr || !stage->GetScene().Open(garden)) {
        state.SkipWithError("no stage or no sample (build the content first)");
        return;
    }
    Scene& scene = stage->GetScene();
    stage->Settle();
    std::vector<Object*> copied;
    for (Object* object : scene.GetObjectList().GetObjects()) {
        if (object->IsKindOf(classId) && copied.size() < 3) {
            copied.push_back(object);
        }
    }
    scene.Select(copied);
    if (copied.empty() || !scene.Copy()) {
        state.SkipWithError("nothing of the kind to copy");
        return;
    }
    const auto step = [&] {
        scene.Paste();
        stage->Frame();
        scene.DeleteSelection();
        stage->Frame();
    };
    step();
    Settle(*stage);
    const size_t before = HeapInUse();
    int64_t steps = 0;
    for (auto _ : state) {
        step();
        ++steps;
    }
    Settle(*stage);
    const double held = double(HeapInUse()) - double(before);
    state.counters["objects"] = double(copied.size());
    state.counters["KiB_per_step"] = held / 1024.0 / double(steps);
    App::Get().ClearUndo();
    Settle(*stage);
}

BENCHMARK_CAPTURE(PasteAndDelete, Plants, ClassIds::Plant)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Iterations(40));
BENCHMARK_CAPTURE(PasteAndDelete, Regions, ClassIds::Region)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Iterations(40));
BENCHMARK_CAPTURE(PasteAndDelete, Pond, ClassIds::Pond)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Iterations(40));
BENCHMARK_CAPTURE(PasteAndDelete, Stream, ClassIds::Stream)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Iterations(40));
BENCHMARK_CAPTURE(PasteAndDelete, Fence, ClassIds::Fence)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Iterations(40));

} // namespace
