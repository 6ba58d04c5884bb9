// The garden wizard's Finish with every default (a 100' x 100' lot, the default pond, house and fence
// styles where the map first puts them) up to the first frame of the new garden on the software device:
// the garden discarded, the styles read and placed, the lot fence walked round the house, the ground
// rebuilt under it all and the 800 x 600 view drawn. At most 2 s in a Release build.
#include "BenchRun.h"
#include "WizardStage.h"

#include "document/Scene.h"
#include "platform/ResourceIds.h"
#include "platform/widgets/Dialog.h"
#include "ui/GardenWizardPages.h"
#include "ui/WizardDlg.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_GardenFinishToFirstFrame(benchmark::State& state) {
    bench::WizardStage* wizard = bench::GetWizardStage();
    if (wizard == nullptr) {
        state.SkipWithError("no stage");
        return;
    }
    size_t objects = 0;
    for (auto _ : state) {
        GardenWizardPages garden(&wizard->main);
        WizardDlg& frame = garden.frame;
        std::chrono::steady_clock::time_point started;
        Platform::SetDialogObserver([&](Platform::Dialog&) {
            for (int i = 0; i < 6; ++i) {
                frame.Next();
            }
            started = std::chrono::steady_clock::now();
            frame.Finish();
        });
        const int result = frame.RunModal();
        Platform::SetDialogObserver(nullptr);
        // The program's next idle frame: the queues and the ground rebuilt, then the view drawn.
        wizard->stage->Frame();
        const Platform::Image picture = wizard->stage->Render(Vec3(1344, 1400, -300), Vec3(1344, 0, 1200), 800, 600);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (result != ControlId::Finish || picture.IsEmpty()) {
            state.SkipWithError("the wizard did not finish or nothing was drawn");
            return;
        }
        state.SetIterationTime(seconds);
        objects = wizard->stage->GetScene().GetObjectList().GetObjects().size();
    }
    state.counters["objects"] = double(objects);
}
BENCHMARK(BM_GardenFinishToFirstFrame)
    ->UseManualTime()
    ->Iterations(bench::Iterations(5))
    ->Unit(benchmark::kMillisecond);

} // namespace
