// Fuzz target: the document's "[SceneObjects]" block reader over arbitrary text, with the object keys
// of groups and of the landscape's classes (the terrain, regions, paths, slopes, height grids and
// height maps, the placed objects and marks), the handle remapping after the read, the ground each
// shaping object builds, and a save and second read of what came in.
#include "core/App.h"
#include "core/ClassIds.h"
#include "core/ClassInfo.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "document/ControlPointOutline.h"
#include "document/DefaultPropTables.h"
#include "document/Group.h"
#include "document/SceneObjectList.h"
#include "objects/landscape/LandscapeClasses.h"

#include <cstdint>
#include <string>

namespace {

std::string Save(const SceneObjectList& list) {
    MemoryStream stream;
    stream.SetSize(1 << 22);
    Persist writer(&stream);
    list.Save(writer);
    WriteDefaultProps(writer);
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
}

// Reads a block and works the objects a little, as the scene would after opening a document.
std::string ReadAndUse(const uint8_t* data, size_t size) {
    MemoryStream stream;
    stream.SetData(data, static_cast<uint32_t>(size));
    Persist reader(&stream);
    SceneObjectList list;
    std::string saved;
    if (list.Load(reader, stream)) {
        ReadDefaultProps(reader);
        for (Object* object : list.GetObjects()) {
            object->Update();
            object->SetSelected(true);
            (void)object->GetBounds();
            (void)object->GetHeightDeltas();
            for (int32_t i = object->GetPointCount() - 1; i >= 0; --i) {
                object->SetPointSelected(i, true);
                object->DeletePoint(i, true);
            }
            if (ControlPointOutline* outline = object->GetOutline(); outline != nullptr) {
                for (int32_t j = 0; j < outline->GetChannelCount(); ++j) {
                    outline->SetChannelValue(j, outline->Channel(j).min);
                }
            }
        }
        saved = Save(list);
    }
    list.Clear();
    App::Get().FlushDeletes();
    return saved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_ready = [] {
        RegisterLandscapeClasses();
        Group::BuildDefaultProps();
        return true;
    }();
    (void)s_ready;
    const std::string saved = ReadAndUse(data, size);
    if (!saved.empty()) {
        // What the program wrote it must read again.
        ReadAndUse(reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
    }
    return 0;
}
