// Fuzz target: the document's "[SceneObjects]" block reader over arbitrary text, with the object keys
// of outlines and groups, the handle remapping after the read, and a save and second read of what
// came in. The shaped classes stand in the slots of two real ones, so that outlines are read too.
#include "core/App.h"
#include "core/ClassIds.h"
#include "core/ClassInfo.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "document/ControlPointOutline.h"
#include "document/DefaultPropTables.h"
#include "document/Group.h"
#include "document/SceneObjectList.h"

#include <cstdint>
#include <string>

namespace {

// An object with an outline, as regions and ponds keep theirs.
class Region : public Object {
    ENGINE_CLASS(Region, Object)

public:
    Region(int32_t index, uint32_t magic) : Object(index, magic) {}
    BoundingBox GetBounds() override { return BoundsOfPoints(outline.GetCurve().points); }
    Matrix GetTransform() override { return {}; }
    void ApplyTransform(const Matrix&) override {}
    ControlPointOutline* GetOutline() override { return &outline; }
    void OnOutlineChanged() override {
        outline.GetCurve().SetSpline(outline.GetLocalPoints(), outline.GetSharpnessValues().data(), nullptr,
                                     outline.IsClosed(), DrapeMode::None);
    }
    void Save(Persist* writer) override {
        Object::Save(writer);
        outline.Save(*writer);
    }
    void Load(Persist* reader) override {
        Object::Load(reader);
        outline.Load(*reader);
        OnOutlineChanged();
    }

    ControlPointOutline outline;
};

// A one-per-scene object.
class Terrain : public Region {
    ENGINE_CLASS(Terrain, Region)

public:
    Terrain(int32_t index, uint32_t magic) : Region(index, magic) { flags |= ObjectFlags::OnePerScene; }
    bool IsTerrain() const override { return true; }
};

ClassInfoOf<Region> s_region;
ClassInfoOf<Terrain> s_terrain;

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
