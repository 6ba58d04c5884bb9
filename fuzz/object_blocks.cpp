// Fuzz target: the document's "[SceneObjects]" block reader over arbitrary text, with the object keys
// of groups, of the landscape's classes (the terrain, regions, paths, slopes, height grids and height
// maps, the placed objects and marks), of the building objects and of the water features (ponds, streams,
// waterfalls, fountains and jumping jets), the handle remapping after the read, the ground each shaping
// object builds, the models and texts the placed objects build, their property rows, and a save and second
// read of what came in. The placed objects' models come from a data folder of the target's own that holds
// only the default model, which stands in for every file a document names.
#include "FuzzTextures.h"

#include "core/App.h"
#include "core/ClassInfo.h"
#include "core/ClassRegistry.h"
#include "core/DataFileSystem.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "document/ClassIds.h"
#include "document/ControlPointOutline.h"
#include "document/DefaultPropTables.h"
#include "document/Group.h"
#include "document/SceneObjectList.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/landscape/Text.h"
#include "objects/water/WaterClasses.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/Texture.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A data folder in the temporary folder with a default model of one box: every model a document names is
// missing from it, so the default stands in, as it does for a user's missing file.
std::unique_ptr<DataFileSystem> MakeDataFolder() {
    char folder[] = "/tmp/qm-fuzz-objects-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::abort();
    }
    std::filesystem::create_directories(std::string(folder) + "/data/default");
    Model model(Model::DefaultFile);
    model.InitEmpty();
    MeshBuilder builder(WeldMode::Weld);
    builder.AddBox(BoundingBox(Vec3(-6, 0, -6), Vec3(6, 12, 6)), Matrix::Identity(), 0.1f, true, true);
    model.GetRoot().AddMesh(builder.CreateMesh(Material(Color(1, 1, 1, 1), nullptr, 0, true), false));
    if (!model.Save(std::string(folder) + "/data/default/default.qvm")) {
        std::abort();
    }
    DataFileSystem::Options options;
    options.installFolder = folder;
    return std::make_unique<DataFileSystem>(options);
}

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
            // The terrain read apart from a scene has no shapers to gather: its update would rebuild a flat
            // grid of the whole garden, which the document targets run, and would cost most of every input.
            const bool update = !object->IsTerrain();
            if (update) {
                object->Update();
            }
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
            Props rows;
            object->GetProps(rows);
            for (const Prop& row : rows) {
                std::string text;
                Blob blob;
                object->GetPropText(row.id, text, &blob);
            }
            if (update) {
                object->Update();
            }
        }
        saved = Save(list);
    }
    list.Clear();
    App::Get().FlushDeletes();
    // The models the objects made go with the next aging, as they would in the program.
    App::Get().SetCurrentTime(App::Get().GetCurrentTime() + 2000);
    App::Get().AgeResources();
    return saved;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::WhiteTextures s_textures;
    static const bool s_ready = [] {
        App::Get().CreateLibraries();
        App::Get().SetCurrentTime(1);
        SetTextureFileReader(&s_textures);
        RegisterLandscapeClasses();
        RegisterAmbientClasses();
        RegisterWaterClasses();
        RegisterBuildingClasses();
        ClassRegistry::Get().InitClasses();
        Group::BuildDefaultProps();
        return true;
    }();
    static const std::unique_ptr<DataFileSystem> s_files = MakeDataFolder();
    // The labels' fonts open once and stay, with what fontconfig keeps of them: opened here, before the
    // first input, they are not taken for leaks of it.
    static const bool s_fonts = [] {
        for (int32_t style = 0; style < 4; ++style) {
            auto* label = static_cast<Text*>(App::Get().CreateControl(ClassIds::Text));
            label->Create(Vec3(), "Aa", Text::GetDefaultFontIndex(), style, 0xFFFFFFFF, 12, 0, 0);
            App::Get().DestroyControl(label);
        }
        return true;
    }();
    (void)s_fonts;
    (void)s_ready;
    const std::string saved = ReadAndUse(data, size);
    if (!saved.empty()) {
        // What the program wrote it must read again.
        ReadAndUse(reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
    }
    return 0;
}
