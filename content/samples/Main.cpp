// The sample gardens' step of the build: once every other generator has run, it lays out each sample
// garden with the program's own object classes and saves it with the document's own writer as
// "Sample Water Gardens/NAME.qmd" in the install folder, so that a sample is always a document the
// current program writes.
//
//   gen_samples INSTALL_FOLDER LOG_FILE
//
// A sample whose file already holds the same bytes is left alone. Errors name the garden and end with
// exit code 1.
#include "Gardens.h"
#include "SampleStage.h"

#include "document/View.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_samples INSTALL_FOLDER LOG_FILE\n");
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / Samples::SampleFolder;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "gen_samples: cannot make %s\n", folder.c_str());
        return 1;
    }
    std::string reason;
    std::unique_ptr<Samples::SampleStage> stage = Samples::SampleStage::Create(argv[1], argv[2], reason);
    if (stage == nullptr) {
        std::fprintf(stderr, "gen_samples: %s\n", reason.c_str());
        return 1;
    }
    const fs::path scratch = folder / ".new.qmd";
    int failed = 0;
    for (const Samples::SampleGarden& garden : Samples::GetSampleGardens()) {
        Scene& scene = stage->GetScene();
        scene.New();
        stage->Settle();
        garden.build(*stage);
        stage->GetView().SetCamera(View::PerspectiveMode, garden.eye, garden.target);
        if (!scene.Save(scratch.string(), false)) {
            std::fprintf(stderr, "gen_samples: %s cannot be saved\n", garden.name);
            ++failed;
            continue;
        }
        const fs::path target = folder / (std::string(garden.name) + Samples::SampleExtension);
        if (ReadFile(target) == ReadFile(scratch)) {
            fs::remove(scratch, error);
        } else {
            fs::rename(scratch, target, error);
            if (error) {
                std::fprintf(stderr, "gen_samples: %s cannot be written\n", target.c_str());
                ++failed;
            }
        }
    }
    stage.reset();
    return failed == 0 ? 0 : 1;
}
