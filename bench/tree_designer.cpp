// How long the tree designer takes where a user would notice: growing the default tree, one step of a
// slider drag (a change of "# branches" while the panel's edit is open, the next update that regrows the
// tree, and a software-device frame of it at 800 x 600, which together should fit one 60 Hz frame), and
// growing the tree with every row at its maximum (a target of under 16 ms).
#include "BenchGarden.h"

#include "document/Prop.h"
#include "objects/landscape/TreeEditor.h"
#include "platform/window/Window.h"
#include "render/RenderContext.h"
#include "render/soft/SoftwareDevice.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using bench::Garden;

// The designer's tree in the middle of the garden, reading the bundled branch and foliage models.
TreeEditor* MakeTree(Garden& garden) {
    auto* tree = garden.Make<TreeEditor>();
    tree->PlaceAt(Vec3(1344, 0, 1344));
    return tree;
}

void DefaultTree(benchmark::State& state) {
    Garden garden;
    TreeEditor* tree = MakeTree(garden);
    for (auto _ : state) {
        tree->Build();
    }
    state.counters["triangles"] = double(tree->GetTriangleCount());
}

void SliderDragStep(benchmark::State& state) {
    if (!Platform::InitWindowing()) {
        state.SkipWithError("no windowing");
        return;
    }
    Garden garden;
    Platform::Window window;
    if (!window.CreateTopLevel(nullptr, {0, 0, 800, 600}, Platform::WindowStyle::Popup)) {
        state.SkipWithError("no window");
        return;
    }
    SoftwareDevice device;
    if (!device.Init(&window, nullptr)) {
        state.SkipWithError("no software device");
        return;
    }
    TreeEditor* tree = MakeTree(garden);
    garden.scene->Update();
    SoftwareDeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) { tree->Render(&context); };
    device.SetHooks(hooks);
    Transform eye;
    eye.SetLookAt(Vec3(1344, 90, 1000), Vec3(1344, 90, 1344), Vec3(0, 1, 0));
    tree->BeginEdit(EditKind::Property);
    int32_t branches = 13;
    for (auto _ : state) {
        // The drag sweeps "# branches" between 10 and 20, as a hand on the slider would.
        branches = branches >= 20 ? 10 : branches + 1;
        tree->SetProp(TreeEditor::PropNumBranches, std::to_string(branches).c_str(), nullptr);
        garden.scene->Update();
        benchmark::DoNotOptimize(device.RenderToBitmap(eye, nullptr, 800, 600, 0xFF8DB4D8u));
    }
    tree->EndEdit();
    state.counters["triangles"] = double(tree->GetTriangleCount());
}

void LargestTree(benchmark::State& state) {
    Garden garden;
    TreeEditor* tree = MakeTree(garden);
    // Every value row at the top of its range.
    Props rows;
    tree->GetProps(rows);
    for (const Prop& row : rows) {
        if (row.type == PropType::PropFloat) {
            tree->SetProp(row.id, std::to_string(ParseFloatParams(row).hardMax).c_str(), nullptr);
        }
    }
    tree->Build();
    for (auto _ : state) {
        tree->Build();
    }
    state.counters["triangles"] = double(tree->GetTriangleCount());
}

} // namespace

BENCHMARK(DefaultTree)->Unit(benchmark::kMillisecond);
BENCHMARK(SliderDragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(LargestTree)->Unit(benchmark::kMillisecond);
