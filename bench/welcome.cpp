// The welcome screen's animation: one 30 ms tick with its paint (the hot area under the mouse, the falling
// drops, and the screen composed off screen and copied to the window), which must stay under 3 ms so that
// the animation takes a tenth of its period.
#include "WizardStage.h"

#include "platform/widgets/Dialog.h"
#include "ui/IntroDlg.h"
#include "ui/UIClock.h"

#include <benchmark/benchmark.h>

namespace {

int64_t s_now = 100000;
int64_t BenchClock() { return s_now; }

void BM_WelcomeTickWithPaint(benchmark::State& state) {
    bench::WizardStage* wizard = bench::GetWizardStage();
    if (wizard == nullptr) {
        state.SkipWithError("no stage");
        return;
    }
    SetUIClock(BenchClock);
    bool ran = false;
    Platform::SetDialogObserver([&](Platform::Dialog& shown) {
        auto* intro = dynamic_cast<IntroDlg*>(&shown);
        if (intro == nullptr) {
            return;
        }
        for (auto _ : state) {
            s_now += IntroDlg::TimerPeriodMs;
            intro->Tick();
        }
        ran = true;
        intro->EndDialog(IntroDlg::NoArea);
    });
    IntroDlg intro(&wizard->main);
    intro.RunModal();
    Platform::SetDialogObserver(nullptr);
    SetUIClock(nullptr);
    if (!ran) {
        state.SkipWithError("the welcome screen did not show");
    }
}
BENCHMARK(BM_WelcomeTickWithPaint)->Unit(benchmark::kMillisecond);

} // namespace
