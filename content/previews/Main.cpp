// The preview step of the build: after every generator has run, it makes the stored preview of each
// shipped art file (a model, an image or a style file in an art folder, see ArtFolders.h) as
// "preview\preview_NAME.bmp" beside it: a 24-bit 128 x 128 BMP made by the program's own preview code on
// the software device, so that what is shipped is exactly what the program would make. The art browser
// lists only files with a stored preview, so every art file gets one.
//
//   gen_previews INSTALL_FOLDER LOG_FILE
//
// A preview newer than its art file is left alone, so a build that changed nothing makes nothing; one
// that would come out with the same bytes is only marked current. Errors name the file and end with exit
// code 1.
#include "ArtFolders.h"
#include "StylePreviews.h"

#include "render/backends/DeviceBackEnds.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/SettingsBackend.h"
#include "core/TextFormat.h"
#include "platform/decode/ImageBmp.h"
#include "platform/system/FileSystem.h"
#include "platform/window/BitmapFile.h"
#include "platform/window/Window.h"
#include "render/DeviceHooks.h"
#include "render/Model.h"
#include "render/ModelLibrary.h"
#include "render/RenderServices.h"
#include "ui/ArtPreviews.h"
#include "ui/PreviewCache.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The view of the step's renders: the perspective camera's field of view and a clip range of its own,
// which the device's projection reads.
class StepView : public PreviewView {
public:
    float GetFieldOfView() const override { return GetScenePreviewView().GetFieldOfView(); }
    void GetClipRange(float& nearDistance, float& farDistance) const override {
        nearDistance = nearClip;
        farDistance = farClip;
    }
    void SetClipRange(float nearDistance, float farDistance) override {
        nearClip = nearDistance;
        farClip = farDistance;
    }

private:
    float nearClip = ArtPreview::NearClip;
    float farClip = ArtPreview::FarClip;
};

// When this step itself was last built: a preview older than that was drawn by other code.
fs::file_time_type StepBuilt() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const auto built = error ? fs::file_time_type::min() : fs::last_write_time(self, error);
    return error ? fs::file_time_type::min() : built;
}

bool IsCurrent(const Previews::ArtFile& file, fs::file_time_type stepBuilt) {
    std::error_code error;
    const auto preview = fs::last_write_time(file.preview, error);
    if (error || preview < stepBuilt) {
        return false;
    }
    const auto art = fs::last_write_time(file.art, error);
    return !error && preview >= art;
}

// Writes the preview unless the file already holds these bytes, in which case it is only marked current.
bool Store(const Previews::ArtFile& file, const Platform::Bitmap& bitmap) {
    std::vector<uint8_t> bytes;
    if (!Platform::EncodeBmp(bitmap.GetImage(), bytes)) {
        return false;
    }
    std::error_code error;
    fs::create_directories(fs::path(file.preview).parent_path(), error);
    std::ifstream in(file.preview, std::ios::binary);
    const std::vector<uint8_t> old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    if (old == bytes) {
        fs::last_write_time(file.preview, fs::file_time_type::clock::now(), error);
        return !error;
    }
    return Platform::SaveBitmapFile(file.preview, bitmap);
}

std::unique_ptr<Platform::Bitmap> ModelPreview(Device& device, PreviewView& view, Model* model) {
    if (model == nullptr || !model->IsLoaded()) {
        return nullptr;
    }
    Platform::Image image = RenderModelPreview(*model, nullptr, device, view);
    return image.IsEmpty() ? nullptr : std::make_unique<Platform::Bitmap>(std::move(image));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_previews INSTALL_FOLDER LOG_FILE\n");
        return 2;
    }
    const std::string install = argv[1];
    const std::string dataFolder = install + "/data";
    App& app = App::Get();
    app.OpenLog(argv[2]);
    app.SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    DataFileSystem::Options options;
    options.installFolder = install;
    options.userFolder = "";
    DataFileSystem files(options);
    app.CreateLibraries();
    auto services = std::make_unique<RenderServices>();

    if (!Platform::InitWindowing()) {
        std::fprintf(stderr, "gen_previews: no window system (set SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    Platform::Window window;
    if (!window.CreateTopLevel(nullptr, {0, 0, ArtPreview::Size, ArtPreview::Size}, Platform::WindowStyle::Popup)) {
        std::fprintf(stderr, "gen_previews: cannot make the device's window\n");
        return 1;
    }
    StepView view;
    DeviceHooks hooks;
    hooks.drawOffscreen = [](RenderContext& context, Model* model) {
        if (model != nullptr) {
            DrawModelPreview(context, *model);
        }
    };
    hooks.viewProjection = [&view] {
        ViewProjection projection;
        projection.fieldOfView = view.GetFieldOfView();
        view.GetClipRange(projection.nearDistance, projection.farDistance);
        return projection;
    };
    std::unique_ptr<Device> device = GetDeviceBackEnds().software(hooks);
    if (device == nullptr || !device->Init(&window, nullptr)) {
        std::fprintf(stderr, "gen_previews: the software device does not start\n");
        return 1;
    }
    // The lighting of the program's default time of day.
    app.CreateSettings(nullptr);

    const std::vector<StylePreviewMaker> makers = GetStylePreviewMakers();
    int made = 0;
    int failed = 0;
    const fs::file_time_type stepBuilt = StepBuilt();
    for (const Previews::ArtFile& file : Previews::FindArtFiles(dataFolder)) {
        if (IsCurrent(file, stepBuilt)) {
            continue;
        }
        const std::string path = Previews::DataPathOf(install, file.art);
        std::unique_ptr<Platform::Bitmap> bitmap;
        if (file.isModel) {
            ResourceRef<Model> copy = GetModelInstance(path, PreviewCache::ModelInstance);
            if (copy && (copy->GetFlags() & ModelFlags::FromOwnFile)) {
                bitmap = ModelPreview(*device, view, copy.Get());
            }
        } else if (file.isStyle) {
            const auto maker = std::find_if(makers.begin(), makers.end(), [&](const StylePreviewMaker& m) {
                return path.size() > m.folder.size() && EqualNoCase(path.substr(0, m.folder.size()), m.folder);
            });
            if (maker == makers.end()) {
                // Nothing can draw this style yet; the browser does not list it until a maker comes.
                continue;
            }
            const ResourceRef<Model> sample = maker->make(path);
            bitmap = ModelPreview(*device, view, sample.Get());
        } else {
            bitmap = MakeImagePreview(path);
        }
        if (bitmap == nullptr || !Store(file, *bitmap)) {
            std::fprintf(stderr, "gen_previews: no preview of %s\n", file.art.c_str());
            ++failed;
            continue;
        }
        ++made;
    }
    std::printf("gen_previews: %d previews made\n", made);

    ReleaseModelInstances();
    app.DeleteSettings();
    device.reset();
    services.reset();
    app.DeleteLibraries();
    window.Destroy();
    return failed == 0 ? 0 : 1;
}
