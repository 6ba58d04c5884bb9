// How long the water takes where a user would notice: one frame of dragging a point of a 30-point pond
// with rocks all round (the pond, then the terrain under it; at most 8 ms, so the step and the draw fit a
// 60 Hz frame), the rebuild when the drag ends (at most 16 ms), building the test garden for the
// walkthrough (at most 250 ms), one step of a 180 x 180 ripple surface (at most 1 ms), one update of 5,000
// particles (at most 1 ms), and a 1024 x 768 walkthrough frame of the garden on the software device (at
// most 33 ms), of which stepping, deforming and emitting the water take at most 5 ms.
#include "BenchGarden.h"

#include "core/MemoryStream.h"
#include "core/PropertyList.h"
#include "objects/ambient/ParticleEmitter.h"
#include "objects/water/Fountain.h"
#include "objects/water/JumpingJet.h"
#include "objects/water/Pond.h"
#include "objects/water/RippleSurface.h"
#include "objects/water/Stream.h"
#include "objects/water/Waterfall.h"
#include "platform/window/Window.h"
#include "render/BufferLock.h"
#include "render/soft/SoftwareDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Garden;
using bench::GardenFile;
using bench::NextFrame;

// A 30-point pond with rocks all round, about 500 by 400 units.
Pond* MakePond(Garden& garden) {
    std::vector<Vec3> points;
    for (int i = 0; i < 30; ++i) {
        const float a = 6.2831853f * float(i) / 30.0f;
        points.push_back(Vec3(1344 + 250 * std::cos(a), 0, 1344 + 200 * std::sin(a)));
    }
    auto* pond = static_cast<Pond*>(App::Get().CreateControl(ClassIds::Pond));
    pond->Create(points, std::vector<float>(points.size(), 0.0f), 30, 18, false, Pond::DefaultRockTexture, true);
    garden.scene->AddObject(pond, true);
    garden.Settle();
    return pond;
}

void PondPointDragStep(benchmark::State& state) {
    Garden garden;
    Pond* pond = MakePond(garden);
    pond->BeginEdit(EditKind::Drag);
    const Vec3 start = pond->GetOutline()->GetPoint(0);
    int step = 0;
    for (auto _ : state) {
        // The point follows the mouse; the pond and then the ground under it rebuild, as the frame runs them.
        pond->MovePoint(0, start + Vec3(float(step++ % 20), 0, 0), true);
        garden.GetTerrain()->RebuildDirty();
    }
    pond->EndEdit();
}

void PondReleaseRebuild(benchmark::State& state) {
    Garden garden;
    Pond* pond = MakePond(garden);
    for (auto _ : state) {
        state.PauseTiming();
        pond->BeginEdit(EditKind::Drag);
        pond->MovePoint(0, pond->GetOutline()->GetPoint(0) + Vec3(1, 0, 0), true);
        garden.GetTerrain()->RebuildDirty();
        state.ResumeTiming();
        // The release: the pond rebuilds with its water, and the ground under it.
        pond->EndEdit();
        garden.GetTerrain()->RebuildDirty();
    }
}

void GardenWalkthroughBuild(benchmark::State& state) {
    Garden garden;
    if (!garden.scene->Open(GardenFile)) {
        state.SkipWithError("the test garden did not open");
        return;
    }
    garden.Settle();
    for (auto _ : state) {
        garden.scene->StartRealtime();
        state.PauseTiming();
        garden.scene->StopRealtime();
        garden.Settle();
        state.ResumeTiming();
    }
}

void RippleStep180(benchmark::State& state) {
    Garden garden;
    garden.scene->StartRealtime();
    RippleSurface surface;
    surface.Resize(180, 180, 4, 0);
    surface.Drop(90 + 180 * 90, 2.0f);
    for (auto _ : state) {
        state.PauseTiming();
        NextFrame();
        state.ResumeTiming();
        surface.Step();
    }
    state.SetItemsProcessed(state.iterations() * 180 * 180);
}

void Particles5000(benchmark::State& state) {
    Garden garden;
    const std::string text = "Type=Particle\nVel=0,20,0\nAccel=0,-10,0\nMaxDeltaH=180\nMaxDeltaP=30\nMinSize=2\n"
                             "MaxSize=4\nMinLife=100000\nMaxLife=100000\nParticlesSec=100000\nMaxParticles=5000\n";
    MemoryStream stream;
    stream.SetData(text.data(), uint32_t(text.size()));
    PropertyList properties;
    properties.Load(stream);
    auto* emitter = static_cast<ParticleEmitter*>(App::Get().CreateControl(ClassIds::ParticleEmitter));
    emitter->LoadEffect(properties, Vec3(1344, 0, 1344), Vec3(1, 1, 1));
    while (emitter->GetParticles().size() < 5000) {
        NextFrame();
        emitter->UpdateEffect();
    }
    for (auto _ : state) {
        emitter->UpdateEffect();
    }
    state.SetItemsProcessed(state.iterations() * 5000);
    App::Get().DestroyControl(emitter);
}

// The garden three seconds into its walkthrough, drawn into a 1024 x 768 picture by the software device.
class SoftwareGarden {
public:
    bool Open(benchmark::State& state) {
        if (!Platform::InitWindowing() ||
            !window.CreateTopLevel(nullptr, {0, 0, 1024, 768}, Platform::WindowStyle::Popup)) {
            state.SkipWithError("no window");
            return false;
        }
        if (!garden.scene->Open(GardenFile)) {
            state.SkipWithError("the test garden did not open");
            return false;
        }
        garden.Settle();
        device = std::make_unique<SoftwareDevice>();
        if (!device->Init(&window, nullptr)) {
            state.SkipWithError("no software device");
            return false;
        }
        garden.scene->StartRealtime();
        for (int i = 0; i < 75; ++i) {
            NextFrame();
            garden.scene->Update();
        }
        SoftwareDeviceHooks hooks;
        hooks.drawOffscreen = [this](RenderContext& context, Model*) {
            context.BeginFrame();
            garden.scene->Render(&context);
        };
        device->SetHooks(hooks);
        eye.SetLookAt(Vec3(1420, 90, 1000), Vec3(1344, 10, 1360), Vec3(0, 1, 0));
        return true;
    }
    Garden garden;
    Platform::Window window;
    std::unique_ptr<SoftwareDevice> device;
    Transform eye;
};

void WalkthroughFrameSoftware(benchmark::State& state) {
    SoftwareGarden look;
    if (!look.Open(state)) {
        return;
    }
    for (auto _ : state) {
        NextFrame();
        look.garden.scene->Update();
        benchmark::DoNotOptimize(look.device->RenderToBitmap(look.eye, nullptr, 1024, 768, 0xFF8DB4D8u));
    }
}

// The water's own part of a walkthrough frame: the surfaces stepped, the sheets, sprays and the jet deformed,
// and the effects moved on.
void WalkthroughWaterWork(benchmark::State& state) {
    SoftwareGarden look;
    if (!look.Open(state)) {
        return;
    }
    Scene& scene = *look.garden.scene;
    std::vector<RippleSurface*> surfaces;
    for (Object* object : scene.GetObjectList().GetObjects()) {
        if (object->IsKindOf(ClassIds::Pond)) {
            surfaces.push_back(static_cast<Pond*>(object)->GetWaterSurface());
        } else if (object->IsKindOf(ClassIds::Stream)) {
            surfaces.push_back(static_cast<Stream*>(object)->GetWaterSurface());
        } else if (object->IsKindOf(ClassIds::Waterfall)) {
            for (const auto& pool : static_cast<Waterfall*>(object)->GetPools()) {
                surfaces.push_back(pool.get());
            }
        }
    }
    Waterfall* waterfall = look.garden.First<Waterfall>();
    Fountain* fountain = look.garden.First<Fountain>();
    JumpingJet* jet = look.garden.First<JumpingJet>();
    const Matrix projection = PerspectiveFov(0.8f, 4.0f / 3.0f, 12.0f, 60000.0f);
    for (auto _ : state) {
        state.PauseTiming();
        NextFrame();
        state.ResumeTiming();
        for (RippleSurface* surface : surfaces) {
            if (surface != nullptr) {
                surface->Step();
            }
        }
        jet->Update();
        const_cast<EffectList&>(scene.GetEffects()).UpdateAll();
        // The sheets and sprays deform as the features draw; the drawing itself is the device's part.
        RenderContext context(look.eye, projection);
        waterfall->Render(&context);
        fountain->Render(&context);
        state.PauseTiming();
        context.FlushTransparent();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(PondPointDragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(PondReleaseRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(GardenWalkthroughBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(RippleStep180)->Unit(benchmark::kMillisecond);
BENCHMARK(Particles5000)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkthroughFrameSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkthroughWaterWork)->Unit(benchmark::kMillisecond);
