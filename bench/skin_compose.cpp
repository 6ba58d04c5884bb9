// Skin composition: what a repaint of the main window and its controls costs. The background of a
// 1280 x 960 client area with the panel frames of its view and property panel, and a row of buttons.
#include <benchmark/benchmark.h>

#include "core/DataFileSystem.h"
#include "platform/window/Canvas.h"
#include "ui/UISkin.h"

#include <memory>
#include <string>

namespace {

struct SkinFixture {
    SkinFixture() {
        DataFileSystem::Options options;
        options.installFolder = std::string(QM_DATA_DIR) + "/..";
        files = std::make_unique<DataFileSystem>(options);
        skin = std::make_unique<UISkin>();
    }
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<UISkin> skin;
};

SkinFixture& Fixture() {
    static SkinFixture fixture;
    return fixture;
}

void BM_MainWindowBackground(benchmark::State& state) {
    UISkin& skin = *Fixture().skin;
    Platform::Bitmap client(1280, 960);
    for (auto _ : state) {
        Platform::Canvas canvas(client);
        skin.FillBackground(canvas, client.GetBounds(), {});
        skin.DrawPanelFrame(canvas, {0, 0, 1280, 72}, {0, 0}, FrameKind::BottomStrip);
        skin.DrawPanelFrame(canvas, {0, 904, 1280, 960}, {0, 904}, FrameKind::TopStrip);
        skin.DrawPanelFrame(canvas, {260, 80, 1272, 896}, {260, 80}, FrameKind::Whole);
        skin.DrawPanelFrame(canvas, {8, 80, 252, 896}, {8, 80}, FrameKind::Whole);
        benchmark::DoNotOptimize(client.Pixels());
    }
    state.SetItemsProcessed(state.iterations() * 1280 * 960);
}
BENCHMARK(BM_MainWindowBackground)->Unit(benchmark::kMillisecond);

void BM_ButtonRow(benchmark::State& state) {
    UISkin& skin = *Fixture().skin;
    Platform::Bitmap panel(240, 24);
    for (auto _ : state) {
        Platform::Canvas canvas(panel);
        for (int i = 0; i < 3; ++i) {
            skin.DrawButtonNormal(canvas, {i * 80, 0, i * 80 + 76, 24}, {}, 0, {i * 80, 0});
        }
        benchmark::DoNotOptimize(panel.Pixels());
    }
}
BENCHMARK(BM_ButtonRow)->Unit(benchmark::kMicrosecond);

} // namespace
