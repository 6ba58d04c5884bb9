// A garden to test scene objects in: the render fixture with a data folder of its own in the scratch
// folder (the default model in it), settings in memory, and a real Scene with its default terrain in a
// headless View, so that the ground queries, the walkthrough and the effects work as in the program.
// The placed objects' and the water features' fixtures stand on it.
#pragma once

#include "support/HeadlessScene.h"
#include "support/HeadlessViewWindow.h"
#include "support/RenderTestSupport.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "document/HeightDeltaGrid.h"
#include "document/Object.h"
#include "render/RenderContext.h"

#include <memory>
#include <string>
#include <vector>

class Terrain;

// Ground that rises along x and z with the given gradients inside its box, and is 0 at the box's low
// corner; outside the box the terrain keeps its height.
class Ramp : public Object {
public:
    Ramp(Terrain& ground, const BoundingBox& box, float gradientX, float gradientZ);

    BoundingBox GetBounds() override { return bounds; }
    HeightDeltaGrid* GetHeightDeltas() override { return &grid; }
    Matrix GetTransform() override { return Matrix::Identity(); }
    void ApplyTransform(const Matrix&) override {}

    BoundingBox bounds;
    HeightDeltaGrid grid;
};

class GardenTest : public RenderTest, public HeadlessScene {
protected:
    // Makes the data folder with the default model in it and the data files over the install folder (the
    // scratch folder when none is given).
    void OpenFiles(const std::string& installFolder = {});
    // Then the scene on the services and the settings host, with its terrain. The document classes must
    // be registered first.
    void OpenGarden(SceneServices& services, SettingsHost* settingsHost);
    // Ends the walkthrough, takes the test's ground shapers out, closes the scene and the data files.
    void CloseGarden();

    // A new object of the class, added to the scene at once.
    template <class T> T* Make() {
        auto* object = static_cast<T*>(App::Get().CreateControl(T::ClassId));
        if (object != nullptr) {
            scene->AddObject(object, true);
        }
        return object;
    }
    // Ground rising in the box, in the scene; the terrain rebuilds in the next frame.
    Ramp& AddRamp(const BoundingBox& box, float gradientX, float gradientZ);
    // An object's keys as its block holds them, and a new object of the class read from such keys (added
    // to the scene).
    static std::string SaveBlock(Object& object);
    template <class T> T* LoadBlock(const std::string& text) {
        auto* object = static_cast<T*>(App::Get().CreateControl(T::ClassId));
        if (object != nullptr) {
            ReadBlock(*object, text);
            scene->AddObject(object, true);
        }
        return object;
    }
    static void ReadBlock(Object& object, const std::string& text);
    // A render context whose camera stands at the eye and looks at the target.
    static std::unique_ptr<RenderContext> MakeContext(const Vec3& eye, const Vec3& target);

    std::string dataFolder;
    std::unique_ptr<DataFileSystem> files;
    HeadlessViewWindow viewWindow{640, 480, true};
    Terrain* terrain = nullptr;
    std::vector<std::unique_ptr<Object>> shapers;
};
