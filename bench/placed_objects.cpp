// How long the placed objects take where a user would notice: re-placing 1,000 accessories after the ground
// changed (every one asks the scene for the ground under it), building one text line of 40 characters, a
// closed rock border of 200 points, and the walkthrough's faded drawing of 1,000 small plants in one frame
// on the software device.
#include "BenchGarden.h"

#include "objects/landscape/Accessory.h"
#include "objects/landscape/Plant.h"
#include "objects/landscape/RockBorder.h"
#include "objects/landscape/Text.h"
#include "platform/window/Window.h"
#include "render/RenderContext.h"
#include "render/soft/SoftwareDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using bench::Garden;

void ReplaceAccessories(benchmark::State& state) {
    Garden garden;
    std::vector<Accessory*> objects;
    for (int i = 0; i < 1000; ++i) {
        auto* rock = garden.Make<Accessory>();
        rock->SetPlacement("data\\rock\\model\\rock2.qvm",
                           Vec3(200.0f + float(i % 40) * 56, 0, 200.0f + float(i / 40) * 90), Vec3(),
                           Vec3(0, float(i) * 7, 0), 0, i % 3 == 0, true);
        objects.push_back(rock);
    }
    for (auto _ : state) {
        // What the frame after a ground change does: every accessory places itself again.
        for (Accessory* object : objects) {
            object->UpdatePlacement();
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(objects.size()));
}

void TextLine(benchmark::State& state) {
    Garden garden;
    auto* label = garden.Make<Text>();
    const std::string line = "Water lilies, iris and a bench by the pond";
    label->Create(Vec3(1000, 0, 1000), line.substr(0, 40), Text::GetDefaultFontIndex(), 0, 0xFFFFFFFF, 12, 0, 0);
    for (auto _ : state) {
        label->Build();
    }
}

void ClosedRockBorder(benchmark::State& state) {
    Garden garden;
    auto* border = garden.Make<RockBorder>();
    std::vector<Vec3> points;
    for (int i = 0; i < 200; ++i) {
        const float a = 6.2831853f * float(i) / 200.0f;
        points.push_back(Vec3(1344 + 600 * std::cos(a), 0, 1344 + 500 * std::sin(a)));
    }
    border->Create(points, std::vector<float>(points.size(), 0.0f), 18, false, true, RockBorder::DefaultTexture);
    for (auto _ : state) {
        border->Rebuild();
    }
    state.counters["meshes"] = double(border->GetModel()->GetRoot().GetMeshes().size());
}

void FadedPlants(benchmark::State& state) {
    if (!Platform::InitWindowing()) {
        state.SkipWithError("no windowing");
        return;
    }
    Garden garden;
    Platform::Window window;
    if (!window.CreateTopLevel(nullptr, {0, 0, 640, 480}, Platform::WindowStyle::Popup)) {
        state.SkipWithError("no window");
        return;
    }
    SoftwareDevice device;
    if (!device.Init(&window, nullptr)) {
        state.SkipWithError("no software device");
        return;
    }
    // Small plants spread through the fade band in front of the eye, so that most are narrowed.
    std::vector<Plant*> plants;
    for (int i = 0; i < 1000; ++i) {
        auto* plant = garden.Make<Plant>();
        const float a = -0.6f + 1.2f * float(i % 50) / 50.0f;
        const float d = 300.0f + 450.0f * float(i / 50) / 20.0f;
        plant->Create("data\\plant\\blue fescue.qvm", Vec3(1344 + d * std::sin(a), 0, 400 + d * std::cos(a)), 0);
        plants.push_back(plant);
    }
    SoftwareDeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) {
        for (Plant* plant : plants) {
            plant->RenderFaded(context);
        }
    };
    device.SetHooks(hooks);
    Transform eye;
    eye.SetLookAt(Vec3(1344, 60, 400), Vec3(1344, 30, 1000), Vec3(0, 1, 0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(device.RenderToBitmap(eye, nullptr, 640, 480, 0xFF8DB4D8u));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(plants.size()));
}

} // namespace

BENCHMARK(ReplaceAccessories)->Unit(benchmark::kMillisecond);
BENCHMARK(TextLine)->Unit(benchmark::kMillisecond);
BENCHMARK(ClosedRockBorder)->Unit(benchmark::kMillisecond);
BENCHMARK(FadedPlants)->Unit(benchmark::kMillisecond);
