// The garden wizard's placement map: one repaint during a drag, with the default pond and house styles
// on a 100' x 100' lot (the grass, the fence's rectangle and the pond's and house's outlines, composed off
// screen and copied to the control), which must stay under 4 ms, far inside a mouse step.
#include "WizardStage.h"

#include "platform/window/TestDriver.h"
#include "ui/LotPlacementMap.h"
#include "ui/StyleWizardPages.h"

#include <benchmark/benchmark.h>

namespace {

void BM_MapRepaintDuringDrag(benchmark::State& state) {
    bench::WizardStage* wizard = bench::GetWizardStage();
    Platform::Window page;
    LotPlacementMap map;
    if (wizard == nullptr ||
        !page.CreateTopLevel(&wizard->main, {0, 0, 480, 420},
                             Platform::WindowStyle::Popup | Platform::WindowStyle::Visible) ||
        !map.Create(page, {18, 58, 312, 352})) {
        state.SkipWithError("no window");
        return;
    }
    map.SetLotSize(100, 100);
    map.SetPondStyle(DefaultPondStyle);
    map.SetHouseStyle(DefaultHouseStyle);
    map.Show(Platform::ShowMode::ShowNoActivate);
    Platform::TestDriver::Pump();
    // The house is taken where the map first puts it and follows the mouse back and forth across the
    // map, clamped at its edges.
    const Platform::Point start = map.GetPosition(LotPlacementMap::HouseSymbol);
    Platform::TestDriver::MouseMove(map, start);
    Platform::TestDriver::MouseDown(map, start);
    Platform::TestDriver::Pump();
    if (map.GetGrabbed() != LotPlacementMap::HouseSymbol) {
        state.SkipWithError("the house is not grabbed");
        return;
    }
    int step = 0;
    bool moved = false;
    for (auto _ : state) {
        const int offset = (step++ % 240) - 120;
        Platform::TestDriver::MouseMove(map, {start.x + offset, start.y - offset / 2});
        Platform::TestDriver::Pump();
        moved = moved || map.GetPosition(LotPlacementMap::HouseSymbol).x != start.x;
    }
    Platform::TestDriver::MouseUp(map, start);
    Platform::TestDriver::Pump();
    if (!moved) {
        state.SkipWithError("the house did not follow the mouse");
    }
    map.Destroy();
    page.Destroy();
}
BENCHMARK(BM_MapRepaintDuringDrag)->Unit(benchmark::kMillisecond);

} // namespace
