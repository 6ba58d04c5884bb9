// The placed objects' test environment: the render fixture with a data folder of its own in the scratch
// folder (the default model and the test's own models written into it), settings in memory, and a real
// Scene with its default terrain in a headless View, so that the ground queries, the walkthrough and the
// effects work as they do in the program.
#pragma once

#include "LandscapeFixture.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/Settings.h"
#include "document/Effect.h"
#include "document/Scene.h"
#include "document/View.h"
#include "render/Model.h"
#include "render/RenderContext.h"
#include "support/HeadlessViewWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace placed {

// Scene services that give a new terrain its default size, as the program's do, and that make effects
// through a hook of the test's.
class PlacedServices : public SceneServices {
public:
    void InitDefaultTerrain(Object* terrain) override;
    Effect* CreateEffect(const char* name, const Vec3& position, const Vec3& direction) override;

    std::function<Effect*(const char* name, const Vec3& position, const Vec3& direction)> effectMaker;
};

// The settings hide classes through the scene's filter, as the program's do.
class PlacedSettingsHost : public SettingsHost {
public:
    bool GetClassFilter(std::vector<int32_t>& classIds) const override;
    void SetClassFilter(const std::vector<int32_t>& classIds) override;
};

// A light effect in the slot of the effect library's, which keeps what it is given.
class LightEffect : public Effect {
    ENGINE_CLASS(LightEffect, Effect)

public:
    LightEffect(int32_t index, uint32_t magic) : Effect(index, magic) {}
    void Render(RenderContext*) override {}
    bool UpdateEffect() override { return true; }
    void SetLightColor(const Color& value) override { color = value; }
    // The record the lightmap build copies: what the test gives it.
    const LightSource* GetLightSource() const override { return &light; }

    std::string name;
    Vec3 position;
    Vec3 direction;
    Color color{-1, -1, -1, -1};
    LightSource light;
};

// Ground that rises along x and z with the given gradients inside its box, and is 0 at the box's
// low corner; outside the box the terrain keeps its height.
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

// The test device that also keeps the world matrix of every indexed draw.
class PlacedDevice : public TestDevice {
public:
    void DrawIndexed(int32_t vertexCount, int32_t triangleCount) override {
        drawWorlds.push_back(lastWorld);
        TestDevice::DrawIndexed(vertexCount, triangleCount);
    }
    std::vector<Matrix> drawWorlds;
};

// A mesh builder's box or quad as a node of a model being written.
struct NodeSpec {
    std::string name;
    BoundingBox box;
    Matrix local;
};

class PlacedTest : public RenderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new object of the class, added to the scene at once.
    template <class T> T* Make() {
        auto* object = static_cast<T*>(App::Get().CreateControl(T::ClassId));
        if (object != nullptr) {
            scene->AddObject(object, true);
        }
        return object;
    }
    // Writes a model file into the test's data folder and returns its data path ("data\test\NAME.qvm"):
    // one child node per description, each with one box mesh.
    std::string WriteModel(const std::string& name, const std::vector<NodeSpec>& nodes) {
        return WriteModelFile("test/" + name + ".qvm", nodes);
    }
    // The same at a path below the data folder ("rock/rockborder/rock border1.qvm"); returns its data path.
    std::string WriteModelFile(const std::string& relative, const std::vector<NodeSpec>& nodes);
    // A model of one box node named "body".
    std::string WriteBoxModel(const std::string& name, const BoundingBox& box);
    // Ground rising in the box, in the scene; the terrain rebuilds in the next frame.
    Ramp& AddRamp(const BoundingBox& box, float gradientX, float gradientZ);
    // One update of the scene, as a frame runs it.
    void Frame() { scene->Update(); }
    // Starts the walkthrough at the time of day of that index; false when it did not start.
    bool StartWalkthrough(int32_t timeOfDay);
    // An object's keys as its block holds them, and a new object of the class read from such keys (added
    // to the scene).
    std::string SaveBlock(Object& object);
    template <class T> T* LoadBlock(const std::string& text) {
        auto* object = static_cast<T*>(App::Get().CreateControl(T::ClassId));
        if (object != nullptr) {
            ReadBlock(*object, text);
            scene->AddObject(object, true);
        }
        return object;
    }
    static void ReadBlock(Object& object, const std::string& text);
    // The scene's objects of the class (or derived from it), in list order.
    std::vector<Object*> ObjectsOf(int32_t classId) const;
    // The scene's document as a save writes it.
    std::string SavedDocument();
    // The text opened as a new document (after New), then two frames and the deletions they ask for; the log
    // written meanwhile, or a failure when it does not open.
    std::string OpenSettled(const std::string& text);
    // A render context whose camera stands at the eye and looks at the target.
    static std::unique_ptr<RenderContext> MakeContext(const Vec3& eye, const Vec3& target);

    PlacedDevice& Recorder() { return static_cast<PlacedDevice&>(*device); }

    std::string dataFolder;
    std::unique_ptr<DataFileSystem> files;
    PlacedServices services;
    PlacedSettingsHost settingsHost;
    HeadlessViewWindow viewWindow{640, 480, true};
    View* view = nullptr;
    Scene* scene = nullptr;
    Terrain* terrain = nullptr;
    std::vector<std::unique_ptr<Object>> shapers;
};

} // namespace placed
