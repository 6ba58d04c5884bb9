// Fuzz target: fence style files over arbitrary bytes. The bytes go through a memory stream to the
// style-key reader that a fence uses for its style files, and the fence of three points on flat ground
// is built with what was read: every style, however damaged, must be read within its limits and built
// quickly. The part models are boxes of their reference sizes in a data folder of the target's own.
// Seeds: the shipped styles (fuzz/make_seeds.py).
#include "FuzzTextures.h"

#include "core/App.h"
#include "core/ClassRegistry.h"
#include "core/DataFileSystem.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "document/ClassIds.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/buildings/Fence.h"
#include "objects/landscape/LandscapeClasses.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

void SaveBox(const std::string& path, const BoundingBox& box) {
    Model model(path);
    model.InitEmpty();
    MeshBuilder builder(WeldMode::Weld);
    builder.AddBox(box, Matrix::Identity(), 0.1f, true, true);
    model.GetRoot().AddMesh(builder.CreateMesh(Material(Color(1, 1, 1, 1), nullptr, 0, true), false));
    if (!model.Save(path)) {
        std::abort();
    }
}

std::unique_ptr<DataFileSystem> MakeDataFolder() {
    char folder[] = "/tmp/qm-fuzz-fence-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::abort();
    }
    const std::string data = std::string(folder) + "/data/";
    std::filesystem::create_directories(data + "default");
    std::filesystem::create_directories(data + "deck_fence/fence_model");
    SaveBox(data + "default/default.qvm", BoundingBox(Vec3(-6, 0, -6), Vec3(6, 12, 6)));
    const std::string parts = data + "deck_fence/fence_model/";
    SaveBox(parts + "fence_post.qvm", BoundingBox(Vec3(-1.75f, 0, -1.75f), Vec3(1.75f, 72, 1.75f)));
    SaveBox(parts + "fence_rail.qvm", BoundingBox(Vec3(0, -1.75f, -0.75f), Vec3(72, 1.75f, 0.75f)));
    for (const char* board : {"square", "round", "dogear", "gothic", "frenchgothic"}) {
        SaveBox(parts + "fence_board_" + board + ".qvm", BoundingBox(Vec3(-3, 0, -0.375f), Vec3(3, 72, 0.375f)));
    }
    for (const char* cap : {"square", "round", "point"}) {
        SaveBox(parts + "fence_cap_" + cap + ".qvm", BoundingBox(Vec3(-2.25f, 0, -2.25f), Vec3(2.25f, 1, 2.25f)));
    }
    DataFileSystem::Options options;
    options.installFolder = folder;
    return std::make_unique<DataFileSystem>(options);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::WhiteTextures s_textures;
    static const bool s_ready = [] {
        App::Get().CreateLibraries();
        App::Get().SetCurrentTime(1);
        SetTextureFileReader(&s_textures);
        RegisterLandscapeClasses();
        RegisterBuildingClasses();
        ClassRegistry::Get().InitClasses();
        return true;
    }();
    static const std::unique_ptr<DataFileSystem> s_files = MakeDataFolder();
    // One fence for every input, made once (its style file is none, which it says in the log).
    static Fence* s_fence = [] {
        auto* fence = static_cast<Fence*>(App::Get().CreateControl(ClassIds::Fence));
        fence->Create({Vec3(100, 0, 100), Vec3(400, 0, 100), Vec3(400, 0, 350)}, "", "", 0, false, false);
        return fence;
    }();
    (void)s_ready;

    MemoryStream stream;
    stream.SetData(data, static_cast<uint32_t>(size));
    Persist reader(&stream);
    std::string className;
    reader.ReadString("[Class]", className, "");
    s_fence->ReadStyleKeys(reader);
    s_fence->OnOutlineChanged();
    s_fence->SetProp(Fence::PropStepped, s_fence->GetLayout().stepped ? "0" : "1", nullptr);
    (void)s_fence->GetBounds();
    return 0;
}
