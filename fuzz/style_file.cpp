// Fuzz target: pond and house style files over arbitrary bytes. The bytes are a style file in a per-user
// data folder of the target's own, over the built data; the style loader reads it all or nothing, the
// wizards' centring takes the box of its outlines, and the placement map turns the outlines into pixel
// polygons with bounds that must never overflow. Every texture reads as a small white square. Seeds: the
// shipped styles (fuzz/make_seeds.py).
#include "FuzzTextures.h"

#include "core/App.h"
#include "core/ClassRegistry.h"
#include "core/DataFileSystem.h"
#include "document/ClassIds.h"
#include "document/Object.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/buildings/BuildingClasses.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/water/WaterClasses.h"
#include "ui/LotPlacementMap.h"
#include "ui/StyleFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string MakeDataFolder() {
    char folder[] = "/tmp/qm-fuzz-style-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::abort();
    }
    std::filesystem::create_directories(std::string(folder) + "/data/pond");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::WhiteTextures s_textures;
    static const bool s_ready = [] {
        App::Get().CreateLibraries();
        SetTextureFileReader(&s_textures);
        App::Get().SetCurrentTime(1);
        RegisterLandscapeClasses();
        RegisterAmbientClasses();
        RegisterWaterClasses();
        RegisterBuildingClasses();
        ClassRegistry::Get().InitClasses();
        return true;
    }();
    (void)s_ready;
    static const std::string s_folder = MakeDataFolder();
    // The program's own data (the models and textures the styles name, and the fallbacks) is the built
    // data folder; the style under test lies in a per-user folder of the target's own, read first.
    static const std::unique_ptr<DataFileSystem> s_files = [] {
        DataFileSystem::Options options;
        options.installFolder = QM_BUILD_DIR;
        options.userFolder = s_folder;
        return std::make_unique<DataFileSystem>(options);
    }();
    std::ofstream(s_folder + "/data/pond/fuzz.sty", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    // One read of the file an input, by one of the two readers of the program: the wizards' finish (the
    // objects, the box of their outlines and the move that centres them) for inputs of even length, the
    // placement map's pond or house symbol for the others.
    if (size % 2 == 0) {
        std::vector<Object*> objects;
        if (LoadStyleFile("data\\pond\\fuzz.sty", objects)) {
            BoundingBox box;
            if (GetShapeBounds(objects, ClassIds::Pond, ClassIds::Stream, box)) {
                MoveStyleObjects(objects, Vec3{1344, 0, 1344}.Subtract(box.GetCenter()));
            }
            DestroyStyleObjects(objects);
        }
    } else {
        LotPlacementMap map;
        const bool house = size % 4 == 3;
        if (house) {
            map.SetHouseStyle("data\\pond\\fuzz.sty");
        } else {
            map.SetPondStyle("data\\pond\\fuzz.sty");
        }
        (void)map.SymbolAt({0, 0});
        (void)map.Clamp(house ? LotPlacementMap::HouseSymbol : LotPlacementMap::PondSymbol, {10, 10});
    }
    // What the input's objects made (their models, the region masks) goes with the aging, as a second
    // later in the program.
    App& app = App::Get();
    app.FlushDeletes();
    app.SetCurrentTime(app.GetCurrentTime() + 2000);
    app.AgeResources();
    return 0;
}
