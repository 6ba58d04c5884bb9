// The placed objects' test environment: the garden fixture with the test's own models written into its data
// folder, a device that keeps the world matrix of every draw, and effects made through a hook of the test's.
#pragma once

#include "LandscapeFixture.h"

#include "core/Settings.h"
#include "document/Effect.h"
#include "render/Model.h"
#include "support/GardenTest.h"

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

// The settings hide the dimensions through the scene's filter, as the program's do.
class PlacedSettingsHost : public SettingsHost {
public:
    void ShowDimensions(bool on) override;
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

class PlacedTest : public GardenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a model file into the test's data folder and returns its data path ("data\test\NAME.qvm"):
    // one child node per description, each with one box mesh.
    std::string WriteModel(const std::string& name, const std::vector<NodeSpec>& nodes) {
        return WriteModelFile("test/" + name + ".qvm", nodes);
    }
    // The same at a path below the data folder ("rock/rockborder/rock border1.qvm"); returns its data path.
    std::string WriteModelFile(const std::string& relative, const std::vector<NodeSpec>& nodes);
    // A model of one box node named "body".
    std::string WriteBoxModel(const std::string& name, const BoundingBox& box);
    // One update of the scene, as a frame runs it.
    void Frame() { scene->Update(); }
    // Starts the walkthrough at the time of day of that index; false when it did not start.
    bool StartWalkthrough(int32_t timeOfDay);
    // The scene's objects of the class (or derived from it), in list order.
    std::vector<Object*> ObjectsOf(int32_t classId) const;
    // The scene's document as a save writes it.
    std::string SavedDocument();
    // The text opened as a new document (after New), then two frames and the deletions they ask for; the log
    // written meanwhile, or a failure when it does not open.
    std::string OpenSettled(const std::string& text);

    PlacedDevice& Recorder() { return static_cast<PlacedDevice&>(*device); }

    PlacedServices services;
    PlacedSettingsHost settingsHost;
};

} // namespace placed
