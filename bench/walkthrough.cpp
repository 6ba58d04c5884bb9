// How long the walkthrough's camera paths and movies take: counting the frames of one round of a 20-point
// camera path (at most 50 ms, as a movie does before its first frame), writing one 640 x 480 movie frame
// (the capture of the shown image, its rows and the file: at most 8 ms), and one whole recorded 640 x 480
// frame of the water test garden on the software device, from the camera's step to the frame in the file
// (at most 40 ms, so that recording keeps up with the movie's 25 frames a second). And the garden's animals at
// the most wildlife: their updates, poses and skinning take at most 3 ms a frame.
#include "BenchGarden.h"
#include "BenchRun.h"

#include "document/ClassIds.h"
#include "objects/ambient/MovieRecorder.h"
#include "objects/ambient/PondLife.h"
#include "objects/ambient/RealtimeCamera.h"
#include "objects/ambient/WildlifeCreator.h"
#include "objects/water/Pond.h"
#include "platform/window/Window.h"
#include "render/MovieCapture.h"
#include "render/soft/SoftwareDevice.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Garden;
using bench::NextFrame;

constexpr int MovieWidth = 640;
constexpr int MovieHeight = 480;

// A closed path of 20 points round the middle of the lot, 600 units out, each looking at the middle.
RealtimeCamera* MakeCirclePath(Garden& garden) {
    std::vector<Vec3> points;
    std::vector<float> headings;
    for (int i = 0; i < 20; ++i) {
        const float a = 6.2831853f * float(i) / 20.0f;
        points.push_back(Vec3(1344 + 600 * std::cos(a), 0, 1344 + 600 * std::sin(a)));
        headings.push_back(std::fmod(-a * 57.29578f + 270.0f, 360.0f));
    }
    auto* camera = static_cast<RealtimeCamera*>(App::Get().CreateControl(ClassIds::RealtimeCamera));
    camera->Create("Circle", points, headings, std::vector<float>(points.size(), 8.0f));
    garden.scene->AddObject(camera, true);
    garden.Settle();
    return camera;
}

void CountFrames20(benchmark::State& state) {
    Garden garden;
    RealtimeCamera* camera = MakeCirclePath(garden);
    App::Get().GetSettings()->rtCameraEnabled = true;
    camera->SetPlaying(true);
    camera->BuildPlayback();
    int32_t frames = 0;
    for (auto _ : state) {
        frames = camera->CountFrames(MovieRecorder::FrameTime);
        benchmark::DoNotOptimize(frames);
    }
    state.counters["frames"] = double(frames);
}

// The water test garden's walkthrough along its camera path, recorded into a movie of 640 x 480 frames
// drawn by the software device, as the program records one: the view is the movie's size, and every frame
// is drawn, shown and then taken by the recorder.
class RecordedGarden {
public:
    ~RecordedGarden() {
        if (garden.scene->IsRealtime()) {
            garden.scene->StopRealtime();
        }
        garden.scene->Update(); // the movie ends and its file is closed
        garden.scene->SetMovieRecorder(nullptr);
        std::remove(fileName.c_str());
    }
    bool Open(benchmark::State& state) {
        if (!Platform::InitWindowing() ||
            !window.CreateTopLevel(nullptr, {0, 0, MovieWidth, MovieHeight}, Platform::WindowStyle::Popup)) {
            state.SkipWithError("no window");
            return false;
        }
        if (!garden.scene->Open(bench::GardenFile)) {
            state.SkipWithError("the test garden did not open");
            return false;
        }
        garden.Settle();
        camera = garden.First<RealtimeCamera>();
        if (camera == nullptr) {
            state.SkipWithError("the test garden has no camera path");
            return false;
        }
        device = std::make_unique<SoftwareDevice>();
        if (!device->Init(&window, nullptr)) {
            state.SkipWithError("no software device");
            return false;
        }
        path = std::make_unique<RealtimeCameraPath>(*camera);
        MovieRecorderSetup setup;
        setup.fileName = fileName;
        setup.width = MovieWidth;
        setup.height = MovieHeight;
        setup.camera = path.get();
        setup.frames = MovieCapture::Create(device.get(), MovieWidth, MovieHeight);
        setup.sound = [](const std::string&, Platform::Wave&) { return false; };
        std::string reason;
        std::unique_ptr<MovieRecorder> made = MovieRecorder::Create(std::move(setup), reason);
        if (made == nullptr) {
            state.SkipWithError(("no movie: " + reason).c_str());
            return false;
        }
        recorder = made.get();
        garden.scene->SetMovieRecorder(std::move(made));
        if (!garden.scene->StartRealtime()) {
            state.SkipWithError("the walkthrough did not start");
            return false;
        }
        return true;
    }
    // One frame of the program: the game clock and the walkthrough move on, the frame is drawn and shown,
    // and the recorder takes it.
    void Frame() {
        NextFrame();
        garden.scene->Update();
        Draw();
        garden.scene->CheckMovieFinished();
    }
    // The frame drawn and shown as the viewport draws it.
    void Draw() {
        if (!device->BeginScene()) {
            return;
        }
        RenderContext context(garden.view->GetViewTransform(), garden.view->GetProjection());
        garden.scene->Render(&context);
        device->EndScene(context);
        device->Present();
    }

    Garden garden;
    Platform::Window window;
    std::unique_ptr<SoftwareDevice> device;
    RealtimeCamera* camera = nullptr;
    std::unique_ptr<RealtimeCameraPath> path;
    MovieRecorder* recorder = nullptr;
    std::string fileName = "/tmp/bench_walkthrough_" + std::to_string(getpid()) + ".avi";
};

// One frame appended to the movie: the shown image captured, turned into movie rows and written.
void WriteFrame640(benchmark::State& state) {
    RecordedGarden recorded;
    if (!recorded.Open(state)) {
        return;
    }
    recorded.Frame(); // the first frame also counts the path's frames
    for (auto _ : state) {
        if (!recorded.recorder->WriteFrame()) {
            state.SkipWithError("the movie stopped");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * MovieWidth * MovieHeight * 3);
}

void RecordedFrame640Software(benchmark::State& state) {
    RecordedGarden recorded;
    if (!recorded.Open(state)) {
        return;
    }
    recorded.Frame();
    for (auto _ : state) {
        recorded.Frame();
        if (!recorded.garden.scene->IsRealtime()) {
            state.SkipWithError("the camera path ended before the benchmark did");
            return;
        }
    }
    state.counters["frames_written"] = double(recorded.recorder->GetFramesWritten());
    state.counters["path_frames"] = double(recorded.recorder->GetTotalFrames());
}

// The water test garden's walkthrough with "WildlifeAmt" at 3: each frame the scene updates the birds, the
// butterflies and the food, every pond drives its fish, and every animal is drawn, which poses and skins its
// model. No device is current, so the drawing stops there.
void Wildlife3(benchmark::State& state) {
    Garden garden;
    if (!garden.scene->Open(bench::GardenFile)) {
        state.SkipWithError("the test garden did not open");
        return;
    }
    garden.Settle();
    App::Get().GetSettings()->wildlifeAmt = 3;
    if (!garden.scene->StartRealtime()) {
        state.SkipWithError("the walkthrough did not start");
        return;
    }
    WildlifeCreator(*garden.scene, 1).Create(3);
    NextFrame();
    garden.scene->Update();
    std::vector<Pond*> ponds;
    int32_t animals = 0;
    for (Object* object : garden.scene->GetObjectList().GetObjects()) {
        if (object->IsKindOf(ClassIds::Pond)) {
            ponds.push_back(static_cast<Pond*>(object));
        }
        animals += object->IsKindOf(ClassIds::Actor) ? 1 : 0;
    }
    RenderContext context(garden.view->GetViewTransform(), garden.view->GetProjection());
    for (auto _ : state) {
        NextFrame();
        garden.scene->Update();
        for (Pond* pond : ponds) {
            if (PondLife* life = pond->GetPondLife()) {
                life->Update();
            }
        }
        for (Object* object : garden.scene->GetObjectList().GetObjects()) {
            if (object->IsKindOf(ClassIds::Actor)) {
                object->Render(&context);
            }
        }
        context.FlushTransparent();
    }
    state.counters["animals"] = double(animals);
}

} // namespace

BENCHMARK(CountFrames20)->Unit(benchmark::kMillisecond);
// Every movie frame is nearly a megabyte on the disk: a fixed number of frames keeps the file small.
BENCHMARK(WriteFrame640)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(60));
BENCHMARK(RecordedFrame640Software)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(60));
BENCHMARK(Wildlife3)->Unit(benchmark::kMillisecond);
