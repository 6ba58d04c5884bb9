// The art browser and the art previews: opening "Choose artwork" on a folder of 50 models with stored
// previews, from the dialog's construction to a painted grid with every thumbnail loaded (and the longest
// timer tick of it, which must stay near the 250 ms budget); one model's picture drawn at 128 x 128 from a
// model of 5,000 triangles on the software and on the hardware device; and one paint of the grid after a
// scroll. The models and their previews are made in a scratch folder that serves as the per-user data
// folder, over the build's data.
#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/LogFile.h"
#include "core/SettingsBackend.h"
#include "platform/font/Font.h"
#include "platform/resource/ResourceStore.h"
#include "platform/window/BitmapFile.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "render/DeviceHooks.h"
#include "render/gl/HwDevice.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/ModelLibrary.h"
#include "render/RenderServices.h"
#include "render/soft/SoftwareDevice.h"
#include "ui/ArtBrowser.h"
#include "ui/ArtPreviews.h"
#include "ui/ArtThumbnails.h"
#include "ui/InterfaceText.h"
#include "ui/PreviewCache.h"
#include "ui/UISkin.h"

#include "BenchDevices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A lumpy dome of a grid of 50 x 50 quads: 5,000 triangles.
std::unique_ptr<Model> DomeModel() {
    auto model = std::make_unique<Model>("dome");
    model->InitEmpty();
    MeshBuilder builder(WeldMode::Weld);
    constexpr int Cells = 50;
    auto at = [](int i, int j) {
        const float u = float(i) / Cells * 3.14159f;
        const float v = float(j) / Cells * 3.14159f;
        const float r = 40.0f + 4.0f * std::sin(5.0f * u) * std::cos(7.0f * v);
        return Vec3(r * std::cos(u), r * std::sin(u) * std::sin(v), r * std::sin(u) * std::cos(v));
    };
    for (int i = 0; i < Cells; ++i) {
        for (int j = 0; j < Cells; ++j) {
            builder.AddQuad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), 1.0f);
        }
    }
    model->GetRoot().AddMesh(builder.CreateMesh(Material(Color(0.5f, 0.6f, 0.4f, 1.0f), nullptr, 0, true), false));
    return model;
}

class BenchView : public PreviewView {
public:
    float GetFieldOfView() const override { return 1.2217305f; }
    void GetClipRange(float& nearDistance, float& farDistance) const override {
        nearDistance = nearClip;
        farDistance = farClip;
    }
    void SetClipRange(float nearDistance, float farDistance) override {
        nearClip = nearDistance;
        farClip = farDistance;
    }
    float nearClip = 6.0f;
    float farClip = 24000.0f;
};

DeviceHooks PreviewHooks(BenchView& view) {
    DeviceHooks hooks;
    hooks.drawOffscreen = [](RenderContext& context, Model* model) {
        if (model != nullptr) {
            model->Draw(context);
        }
    };
    hooks.viewProjection = [&view] {
        ViewProjection projection;
        projection.fieldOfView = view.GetFieldOfView();
        view.GetClipRange(projection.nearDistance, projection.farDistance);
        return projection;
    };
    return hooks;
}

// The build's data and a per-user folder of 50 models with their stored previews; the skin, the fonts,
// the dialogs and a main window.
struct ArtFixture {
    ArtFixture() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        scratch = fs::temp_directory_path() / ("qm-bench-art-" + std::to_string(getpid()));
        fs::create_directories(scratch / "data/bench/preview");
        App& app = App::Get();
        app.OpenLog((scratch / "log.txt").c_str());
        app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        DataFileSystem::Options options;
        options.installFolder = std::string(QM_DATA_DIR) + "/..";
        options.userFolder = scratch.string();
        files = std::make_unique<DataFileSystem>(options);
        auto owned = std::make_unique<PreviewCache>();
        cache = owned.get();
        app.CreateLibraries(std::move(owned));
        app.SetCurrentTime(1000);
        services = std::make_unique<RenderServices>();
        Platform::InitWindowing();
        Platform::GetResources().LoadFolder(std::string(QM_DATA_DIR) + "/resources");
        skin = std::make_unique<UISkin>();
        font = Platform::Font::Create("MS Shell Dlg", 8);
        SetInterfaceFont(font.get());
        main.CreateTopLevel(nullptr, {0, 0, 1024, 768}, Platform::WindowStyle::Popup | Platform::WindowStyle::Visible);
        skin->SetMainWindow(&main);

        // The models need a device for their buffers; the previews are pictures of their own.
        device = std::make_unique<SoftwareDevice>();
        device->SetHooks(PreviewHooks(view));
        device->Init(&main, nullptr);
        std::unique_ptr<Model> dome = DomeModel();
        dome->Save((scratch / "data/bench/dome.qvm").string());
        for (int i = 1; i <= 50; ++i) {
            const std::string name = "model" + std::to_string(i);
            fs::copy_file(scratch / "data/bench/dome.qvm", scratch / "data/bench" / (name + ".qvm"));
            Platform::Bitmap picture(ArtPreview::Size, ArtPreview::Size, 0xFF000000u | uint32_t(i * 5000));
            Platform::SaveBitmapFile((scratch / "data/bench/preview" / ("preview_" + name + ".bmp")).string(), picture);
        }
        cache->SetView(&view);
        cache->SetDeviceSource([this] { return device.get(); });
    }
    ~ArtFixture() {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }

    fs::path scratch;
    std::unique_ptr<DataFileSystem> files;
    PreviewCache* cache = nullptr;
    std::unique_ptr<RenderServices> services;
    std::unique_ptr<UISkin> skin;
    std::unique_ptr<Platform::Font> font;
    Platform::Window main;
    BenchView view;
    std::unique_ptr<SoftwareDevice> device;
};

ArtFixture& Fixture() {
    static ArtFixture fixture;
    return fixture;
}

// Every tick of the grid's timer until each thumbnail is there, the way the window's timer runs them.
double LoadAllThumbnails(ArtThumbnails& grid) {
    double longest = 0.0;
    grid.KillTimer(ArtThumbnails::TimerId);
    while (grid.GetLoadedCount() < grid.GetItems().size()) {
        const Clock::time_point tick = Clock::now();
        grid.LoadPreviews();
        grid.Invalidate(false);
        longest = std::max(longest, MillisecondsSince(tick));
    }
    Platform::PumpPendingMessages();
    return longest;
}

void BM_OpenTheBrowserOn50Models(benchmark::State& state) {
    ArtFixture& fixture = Fixture();
    double longestTick = 0.0;
    size_t listed = 0;
    for (auto _ : state) {
        ArtBrowser browser(&fixture.main, FileKind::Model, "data\\bench\\model25.qvm", "data\\bench\\");
        browser.CreateModeless(&fixture.main);
        longestTick = std::max(longestTick, LoadAllThumbnails(*browser.GetThumbnails()));
        listed = browser.GetThumbnails()->GetItems().size();
        state.PauseTiming();
        browser.Destroy();
        state.ResumeTiming();
    }
    state.counters["listed"] = double(listed);
    state.counters["longest_tick_ms"] = longestTick;
}
BENCHMARK(BM_OpenTheBrowserOn50Models)->Unit(benchmark::kMillisecond)->UseRealTime();

void ModelPreview(benchmark::State& state, bool hardware) {
    ArtFixture& fixture = Fixture();
    Platform::Window window;
    window.CreateTopLevel(nullptr, {0, 0, 640, 480}, Platform::WindowStyle::Popup | Platform::WindowStyle::Visible);
    {
        // One device at a time: the fixture's gives way while the hardware one draws.
        std::unique_ptr<Device> device;
        if (hardware) {
            fixture.device.reset();
            auto gl = std::make_unique<HwDevice>();
            gl->SetFileReader(ReadBuiltData);
            gl->SetHooks(PreviewHooks(fixture.view));
            device = std::move(gl);
        } else {
            auto soft = std::make_unique<SoftwareDevice>();
            soft->SetHooks(PreviewHooks(fixture.view));
            fixture.device.reset();
            device = std::move(soft);
        }
        if (!device->Init(&window, nullptr)) {
            state.SkipWithError("the device cannot be made here");
        } else {
            ResourceRef<Model> copy = GetModelInstance("data\\bench\\dome.qvm", PreviewCache::ModelInstance);
            int32_t triangles = copy ? copy->GetTriangleCount() : 0;
            Platform::Image picture;
            for (auto _ : state) {
                picture = RenderModelPreview(*copy.Get(), nullptr, *device, fixture.view);
                benchmark::DoNotOptimize(picture.pixels.data());
            }
            state.counters["triangles"] = double(triangles);
            // A check that the device drew the model: the share of the picture it covers.
            size_t covered = 0;
            for (uint32_t pixel : picture.pixels) {
                covered += (pixel & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
            }
            state.counters["covered"] = picture.pixels.empty() ? 0.0 : double(covered) / double(picture.pixels.size());
            copy.Release();
            ReleaseModelInstances();
        }
    }
    window.Destroy();
    auto soft = std::make_unique<SoftwareDevice>();
    soft->SetHooks(PreviewHooks(fixture.view));
    soft->Init(&fixture.main, nullptr);
    fixture.device = std::move(soft);
}

void BM_ModelPreviewSoftware(benchmark::State& state) { ModelPreview(state, false); }
void BM_ModelPreviewHardware(benchmark::State& state) { ModelPreview(state, true); }
BENCHMARK(BM_ModelPreviewSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModelPreviewHardware)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintAfterAScroll(benchmark::State& state) {
    ArtFixture& fixture = Fixture();
    ArtBrowser browser(&fixture.main, FileKind::Model, "", "data\\bench\\");
    browser.CreateModeless(&fixture.main);
    ArtThumbnails& grid = *browser.GetThumbnails();
    LoadAllThumbnails(grid);
    bool down = true;
    for (auto _ : state) {
        grid.Scroll(down ? SkinScrollBar::Request::LineDown : SkinScrollBar::Request::LineUp);
        down = !down;
        Platform::PumpPendingMessages();
    }
    state.counters["columns"] = double(grid.GetGrid().columns);
    state.counters["rows"] = double(grid.GetGrid().rows);
    browser.Destroy();
}
BENCHMARK(BM_PaintAfterAScroll)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
