// Fuzz target: the clipboard's text as any program may have left it, read as a paste reads it (the
// transfer file in text mode, the line check, the version line and the object blocks with the program's
// real classes into a list of their own). Whatever it accepts is written again as a copy writes it, with
// CR LF line ends, and must read back. Seeds: the test gardens (fuzz/make_seeds.py).
#include "core/Persist.h"
#include "document/DocumentClipboard.h"
#include "document/DocumentTextSink.h"
#include "document/SceneObjectList.h"
#include "FuzzDocument.h"
#include "FuzzScratch.h"
#include "platform/system/SafeFile.h"

#include <cstdint>
#include <string>

namespace {

bool ReadAsPasted(const std::string& path, const void* data, size_t size, SceneObjectList& list) {
    std::string reason;
    return Platform::ReplaceFile(path, data, size) && ReadTransferFile(path, list, reason);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::GetDocumentWorld();
    const std::string& path = fuzz::ScratchFile(".tmp");
    if (path.empty() || size > UINT32_MAX) {
        return 0;
    }
    SceneObjectList pasted;
    if (ReadAsPasted(path, data, size, pasted)) {
        DocumentTextSink sink;
        Persist writer(&sink);
        writer.WriteFileVersion(Scene::FileVersion);
        pasted.Save(writer);
        SceneObjectList again;
        if (!ReadAsPasted(path, sink.GetText().data(), sink.GetText().size(), again)) {
            __builtin_trap();
        }
        again.Clear();
    }
    pasted.Clear();
    fuzz::EndInput();
    return 0;
}
