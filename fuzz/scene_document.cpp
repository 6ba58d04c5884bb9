// Fuzz target: whole documents opened by the Scene over arbitrary bytes, with every object class of the
// program: the version line, the settings block, the object blocks read aside before the open document is
// cleared, the default property tables and the view's records. A document that opens must save and open
// again; one that is refused must leave the open document as it was. Seeds: the test gardens
// (fuzz/make_seeds.py).
#include "FuzzDocument.h"
#include "FuzzScratch.h"
#include "platform/system/SafeFile.h"

#include <cstdint>
#include <string>

namespace {

bool OpenBytes(Scene& scene, const std::string& path, const void* data, size_t size) {
    return Platform::ReplaceFile(path, data, size) && scene.Open(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DocumentWorld& world = fuzz::GetDocumentWorld();
    Scene& scene = *world.scene;
    const std::string& path = fuzz::ScratchFile(".qmd");
    if (path.empty()) {
        return 0;
    }
    const std::string before = scene.WriteDocumentText();
    const bool opened = OpenBytes(scene, path, data, size);
    if (opened) {
        const std::string saved = scene.WriteDocumentText();
        if (!OpenBytes(scene, path, saved.data(), saved.size()) || Terrain::GetSceneTerrain() == nullptr) {
            __builtin_trap();
        }
    } else if (scene.WriteDocumentText() != before) {
        __builtin_trap();
    }
    fuzz::EndInput(opened ? fuzz::InputDocument::Opened : fuzz::InputDocument::Untouched);
    return 0;
}
