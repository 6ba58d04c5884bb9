// The garden fixture.
#include "GardenTest.h"

#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "objects/landscape/Terrain.h"
#include "support/Files.h"
#include "support/TestPaths.h"

#include <cmath>
#include <filesystem>

// Sets up a real scene with terrain over a scratch data folder, and gives tests ground to shape
// and objects to save, load and view. OpenFiles comes first, then OpenGarden, which fills in the
// terrain that AddRamp needs. The fixture owns each ramp while the scene only refers to it, so
// CloseGarden has to undo things in a fixed order.
Ramp::Ramp(Terrain& ground, const BoundingBox& box, float gradientX, float gradientZ) : Object(-1, 0), bounds(box) {
    Rect r;
    ground.BoxToGridRect(bounds, &r);
    grid.Resize(r.GetWidth(), r.GetHeight());
    for (int32_t y = 0; y < grid.GetHeight(); ++y) {
        for (int32_t x = 0; x < grid.GetWidth(); ++x) {
            const float wx = float(r.left + x) * Terrain::CellSize - box.min.x;
            const float wz = float(r.top + y) * Terrain::CellSize - box.min.z;
            // Heights are stored in sixteenths of a unit: a gradient of 0.1 along x, 120 units
            // from the low corner, gives 12.0 and is stored as 192. An int16_t therefore reaches
            // just under 2048 units.
            grid.At(x, y) = int16_t(std::lround((gradientX * wx + gradientZ * wz) * 16.0f));
        }
    }
}

void GardenTest::OpenFiles(const std::string& installFolder) {
    dataFolder = scratch + "/data";
    std::filesystem::create_directories(dataFolder + "/default");
    // Throws if the copy already exists, so this runs once per scratch folder.
    std::filesystem::copy_file(BuiltDataPath("default/default.qvm"), dataFolder + "/default/default.qvm");
    DataFileSystem::Options options;
    options.installFolder = installFolder.empty() ? scratch : installFolder;
    files = std::make_unique<DataFileSystem>(options);
}

void GardenTest::OpenGarden(SceneServices& services, SettingsHost* settingsHost) {
    // A fatal assertion inside OpenScene only leaves that function; this check returns here too,
    // before scene is dereferenced.
    ASSERT_NO_FATAL_FAILURE(OpenScene(viewWindow, services, settingsHost));
    terrain = static_cast<Terrain*>(scene->GetTerrain());
    ASSERT_NE(terrain, nullptr);
    ASSERT_TRUE(terrain->IsKindOf(ClassIds::Terrain));
}

void GardenTest::CloseGarden() {
    if (scene != nullptr && scene->IsRealtime()) {
        scene->StopRealtime();
    }
    // The shapers leave the scene while both still exist; their memory is freed only after
    // CloseScene.
    for (auto& shaper : shapers) {
        if (scene != nullptr) {
            scene->RemoveObject(shaper.get(), true);
        }
    }
    CloseScene();
    shapers.clear();
    terrain = nullptr;
    files.reset();
}

Ramp& GardenTest::AddRamp(const BoundingBox& box, float gradientX, float gradientZ) {
    shapers.push_back(std::make_unique<Ramp>(*terrain, box, gradientX, gradientZ));
    // The reference outlasts later additions, since a growing vector moves the pointers and not
    // the ramps.
    Ramp& ramp = static_cast<Ramp&>(*shapers.back());
    scene->AddObject(&ramp, true);
    terrain->InvalidateBox(box);
    return ramp;
}

std::string GardenTest::SaveBlock(Object& object) {
    MemoryStream stream;
    stream.SetSize(1 << 18);
    Persist writer(&stream);
    object.Save(&writer);
    // Tell bounds the text to what was written, leaving out the rest of the 262144 bytes reserved
    // above.
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
}

void GardenTest::ReadBlock(Object& object, const std::string& text) {
    MemoryStream stream;
    stream.SetData(text.data(), uint32_t(text.size()));
    Persist reader(&stream);
    object.Load(&reader);
}

std::unique_ptr<RenderContext> GardenTest::MakeContext(const Vec3& eye, const Vec3& target) {
    Matrix look;
    look.LookAt(eye, target, Vec3(0, 1, 0));
    // The 4:3 aspect matches the fixture's 640 by 480 window.
    return std::make_unique<RenderContext>(Transform(look), PerspectiveFov(0.8f, 4.0f / 3.0f, 1.0f, 10000.0f));
}
