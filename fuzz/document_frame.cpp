// Fuzz target: a document opened as the program opens it and then run as the program runs it: a few
// frames (the terrain rebuilding under the objects, every object updating and settling on it) and a
// frame drawn by the software device through the document's own perspective camera. Faults that lie past
// the reading of a document (a number that only a rebuild, a pick or the rasteriser turns into a crash)
// show here. Seeds: the test gardens (fuzz/make_seeds.py).
#include "FuzzDocument.h"
#include "FuzzScratch.h"
#include "platform/system/SafeFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::DocumentWorld& world = fuzz::GetDocumentWorld();
    const std::string& path = fuzz::ScratchFile(".qmd");
    if (path.empty()) {
        return 0;
    }
    const bool opened = Platform::ReplaceFile(path, data, size) && world.scene->Open(path);
    if (opened) {
        for (int frame = 0; frame < 3; ++frame) {
            fuzz::RunFrame(0.04f);
        }
        // Small, so that the drawing costs little beside the rest; every object still reaches the device.
        constexpr uint32_t Sky = 0xFF8CB4E6u;
        (void)world.device->RenderToBitmap(world.view->GetViewTransform(), nullptr, 80, 60, Sky);
        // The plan view too, whose camera the document also holds.
        world.view->SetViewMode(world.view->IsTopDown() ? View::PerspectiveMode : View::TopDownMode);
        (void)world.device->RenderToBitmap(world.view->GetViewTransform(), nullptr, 80, 60, Sky);
    }
    fuzz::EndInput(opened ? fuzz::InputDocument::Opened : fuzz::InputDocument::Untouched);
    return 0;
}
