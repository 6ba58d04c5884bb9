// Fuzz target: the clipboard's text as any program may have left it, read as a paste reads it: the
// line check, the version line and the object blocks with the program's real classes into a list of
// their own. Whatever it accepts is written again and must read back.
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "document/DocumentTextSink.h"
#include "document/SceneObjectList.h"
#include "FuzzDocument.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool ReadClipboardText(std::string_view text, SceneObjectList& list) {
    MemoryStream stream;
    stream.SetData(text.data(), uint32_t(text.size()));
    Persist reader(&stream);
    std::string reason;
    return Persist::CheckLines(text, reason) && reader.CheckFileVersion(Scene::FileVersion) &&
           list.Load(reader, stream, &reason);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::GetDocumentWorld();
    if (size > UINT32_MAX) {
        return 0;
    }
    SceneObjectList pasted;
    if (ReadClipboardText(std::string_view(reinterpret_cast<const char*>(data), size), pasted)) {
        DocumentTextSink sink;
        Persist writer(&sink);
        writer.WriteFileVersion(Scene::FileVersion);
        pasted.Save(writer);
        SceneObjectList again;
        if (!ReadClipboardText(sink.GetText(), again)) {
            __builtin_trap();
        }
        again.Clear();
    }
    pasted.Clear();
    App::Get().FlushDeletes();
    return 0;
}
