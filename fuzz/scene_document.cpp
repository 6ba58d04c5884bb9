// Fuzz target: whole documents opened by the Scene over arbitrary bytes: the version line, the
// settings block, the object block read aside before the open document is cleared, the default
// property tables. A document that opens must save and open again.
#include "core/App.h"
#include "core/ClassIds.h"
#include "core/SettingsBackend.h"
#include "document/DocumentClasses.h"
#include "document/Scene.h"
#include "platform/Diagnostics.h"
#include "platform/SafeFile.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

Scene* MakeScene() {
    Platform::SetLogSink([](const char*) {});
    RegisterDocumentClasses();
    App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    App::Get().CreateSettings(nullptr);
    auto* scene = static_cast<Scene*>(App::Get().CreateControl(ClassIds::Scene));
    scene->New();
    return scene;
}

bool OpenBytes(Scene& scene, const std::string& path, const void* data, size_t size) {
    return Platform::ReplaceFile(path, data, size) && scene.Open(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Scene* s_scene = MakeScene();
    static const std::string s_path = Platform::PrivateTempFolder() + "fuzz.qmd";
    if (OpenBytes(*s_scene, s_path, data, size)) {
        const std::string saved = s_scene->WriteDocumentText();
        if (!OpenBytes(*s_scene, s_path, saved.data(), saved.size())) {
            __builtin_trap();
        }
    }
    std::remove(s_path.c_str());
    App::Get().FlushDeletes();
    return 0;
}
