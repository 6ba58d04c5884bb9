// The styles' step of the build: once every other generator has run, it lays out each pond and house style
// with the program's own object classes on the stage, writes it with the document's own writer as its
// style file in the data folder, and stores a view of it as the style's preview
// ("preview\preview_NAME.bmp" beside it, 128 x 128 and 24 bits, as the art browser reads it).
//
//   gen_styles INSTALL_FOLDER LOG_FILE
//
// A style file that would come out with the same bytes is left alone; its preview is written again, so
// that it is never older than its style. Other style files in the two folders are removed. Errors name the style and
// end with exit code 1.
#include "SampleStage.h"
#include "Styles.h"

#include "document/SceneObjectList.h"
#include "platform/decode/ImageBmp.h"
#include "platform/system/SafeFile.h"
#include "ui/ArtPreviews.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

std::string HostPath(const std::string& install, std::string dataPath) {
    std::replace(dataPath.begin(), dataPath.end(), '\\', '/');
    return install + "/" + dataPath;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteIfChanged(const std::string& path, const void* data, size_t size) {
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (ReadFile(path) == std::string(static_cast<const char*>(data), size)) {
        fs::last_write_time(path, fs::file_time_type::clock::now(), error);
        return !error;
    }
    return Platform::ReplaceFile(path, data, size);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_styles INSTALL_FOLDER LOG_FILE\n");
        return 2;
    }
    const std::string install = argv[1];
    std::string reason;
    std::unique_ptr<Samples::SampleStage> stage = Samples::SampleStage::Create(install, argv[2], reason);
    if (stage == nullptr) {
        std::fprintf(stderr, "gen_styles: %s\n", reason.c_str());
        return 1;
    }
    int failed = 0;
    for (const Samples::StyleLayout& layout : Samples::GetStyleLayouts()) {
        Scene& scene = stage->GetScene();
        scene.New();
        stage->Settle();
        const std::vector<Object*>& objects = scene.GetObjectList().GetObjects();
        const std::set<Object*> ground(objects.begin(), objects.end());
        layout.build(*stage);
        stage->Settle();
        std::vector<Object*> style;
        std::copy_if(objects.begin(), objects.end(), std::back_inserter(style),
                     [&](Object* object) { return ground.count(object) == 0; });

        const std::string text = Samples::WriteStyleText(style);
        const std::string path = HostPath(install, layout.path);
        if (style.empty() || !WriteIfChanged(path, text.data(), text.size())) {
            std::fprintf(stderr, "gen_styles: %s cannot be written\n", path.c_str());
            ++failed;
            continue;
        }
        const Platform::Image view =
            stage->Render(layout.eye, layout.target, Samples::StylePictureSize, Samples::StylePictureSize);
        std::vector<uint8_t> bytes;
        const std::string preview = HostPath(install, PreviewPath(layout.path));
        if (view.IsEmpty() || !Platform::EncodeBmp(ScaleToPreview(view), bytes) ||
            !WriteIfChanged(preview, bytes.data(), bytes.size())) {
            std::fprintf(stderr, "gen_styles: no preview of %s\n", path.c_str());
            ++failed;
        }
    }
    stage.reset();
    // A style no longer laid out here (one renamed, say) leaves the folders with its preview, so that
    // the wizards offer exactly these.
    std::set<std::string> laidOut;
    for (const Samples::StyleLayout& layout : Samples::GetStyleLayouts()) {
        laidOut.insert(HostPath(install, layout.path));
    }
    for (const char* folder : {Samples::PondStyleFolder, Samples::HouseStyleFolder}) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(HostPath(install, folder), error)) {
            const std::string path = entry.path().string();
            if (entry.path().extension() == ".sty" && laidOut.count(path) == 0) {
                fs::remove(path, error);
                const std::string name = entry.path().filename().string();
                fs::remove(HostPath(install, PreviewPath(folder + name)), error);
            }
        }
    }
    return failed == 0 ? 0 : 1;
}
