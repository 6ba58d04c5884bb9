// The garden wizard's placement map: one repaint during a drag (the grass, the fence's rectangle and the
// pond's and house's outlines, composed off screen), which must stay far inside a 30 ms mouse step.
#include <benchmark/benchmark.h>

#include "core/DataFileSystem.h"
#include "platform/Window.h"
#include "ui/LotPlacementMap.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct MapFixture {
    MapFixture() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        DataFileSystem::Options options;
        options.installFolder = std::string(QM_DATA_DIR) + "/..";
        files = std::make_unique<DataFileSystem>(options);
        ready = Platform::InitWindowing() &&
                page.CreateTopLevel(nullptr, {0, 0, 480, 420}, Platform::WindowStyle::Popup) &&
                map.Create(page, {18, 58, 312, 352});
        map.SetLotSize(150, 100);
    }
    std::unique_ptr<DataFileSystem> files;
    Platform::Window page;
    LotPlacementMap map;
    bool ready = false;
};

void BM_MapRepaintDuringDrag(benchmark::State& state) {
    static MapFixture fixture;
    if (!fixture.ready) {
        state.SkipWithError("no window");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        // The fence follows the mouse across the map, clamped at its edges.
        const Platform::Point at = fixture.map.Clamp(LotPlacementMap::FenceSymbol, {40 + (step++ % 200), 150});
        benchmark::DoNotOptimize(at);
        Platform::Bitmap picture = fixture.map.Compose();
        benchmark::DoNotOptimize(picture.Pixels());
    }
}
BENCHMARK(BM_MapRepaintDuringDrag)->Unit(benchmark::kMillisecond);

} // namespace
