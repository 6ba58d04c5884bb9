// Handle resolution and the deferred-deletion flush over a table of 100,000 controls.
#include "core/Control.h"
#include "core/ControlTable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int ControlCount = 100000;

class BenchControl : public Control {
public:
    using Control::Control;
};

// A table with ControlCount controls stored by hand (no registered class is needed for the measure).
std::vector<Control*> Fill(ControlTable& table) {
    std::vector<Control*> controls;
    controls.reserve(ControlCount);
    for (int i = 0; i < ControlCount; ++i) {
        Handle handle = table.AllocHandle();
        auto* control = new BenchControl(handle.Index, handle.Magic);
        table.Store(handle, control);
        controls.push_back(control);
    }
    return controls;
}

void ResolveHandles(benchmark::State& state) {
    ControlTable table;
    std::vector<Control*> controls = Fill(table);
    // Resolve in a shuffled order, with every tenth handle stale, as a scene's references would be.
    std::vector<Handle> handles;
    for (Control* control : controls) {
        handles.push_back(MakeHandle(control));
    }
    std::mt19937 random(7);
    std::shuffle(handles.begin(), handles.end(), random);
    for (size_t i = 0; i < handles.size(); i += 10) {
        handles[i].Magic += ControlCount;
    }
    for (auto _ : state) {
        int64_t found = 0;
        for (Handle handle : handles) {
            found += table.Resolve(handle) != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * ControlCount);
}
BENCHMARK(ResolveHandles)->Unit(benchmark::kMillisecond);

void FlushDeletes(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        ControlTable table;
        std::vector<Control*> controls = Fill(table);
        for (Control* control : controls) {
            table.Delete(control);
        }
        state.ResumeTiming();
        table.FlushDeletes();
        benchmark::DoNotOptimize(table.GetLiveCount());
    }
    state.SetItemsProcessed(state.iterations() * ControlCount);
}
BENCHMARK(FlushDeletes)->Unit(benchmark::kMillisecond);

} // namespace
