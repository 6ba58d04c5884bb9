// The water features' test environment: the garden fixture with the rock-border models and the test's own
// models written into its data folder, and an effect library the test fills.
#pragma once

#include "support/GardenTest.h"

#include "core/Settings.h"
#include "objects/ambient/EffectLibrary.h"
#include "objects/landscape/Terrain.h"
#include "render/Model.h"
#include "render/RenderServices.h"

#include <memory>
#include <string>
#include <vector>

class Pond;
class SoundEffect;
class Stream;

namespace water {

// Gives a new terrain its default size and makes effects from the fixture's library.
class WaterServices : public SceneServices {
public:
    void InitDefaultTerrain(Object* terrain) override;
    Effect* CreateEffect(const char* name, const Vec3& position, const Vec3& direction) override;
    void SetWaitCursor(bool on) override { waitCursors.push_back(on); }

    EffectLibrary* library = nullptr;
    std::vector<std::string> started;
    std::vector<bool> waitCursors;
};

// The settings find the time of day's environment maps in the texture libraries and tell the scene's sky
// of each new time of day, as the program's do.
class WaterSettingsHost : public SettingsHost {
public:
    void SetSkyTimeOfDay(int32_t index) override;
    Resource* GetCubeTexture(const std::string& path) override;
    Resource* GetTexture(const std::string& path) override;
};

// One node of a model being written: a box (the sides, top and bottom), a flat square facing up (a
// pool's water), or a small square whose first triangle faces along the normal (a marker).
struct NodeSpec {
    enum class Shape { Box, Floor, Marker };
    std::string name;
    Shape shape = Shape::Box;
    BoundingBox box;
    Vec3 normal{0, 1, 0};
};
NodeSpec BoxNode(const std::string& name, const BoundingBox& box);
NodeSpec FloorNode(const std::string& name, const BoundingBox& box);
NodeSpec MarkerNode(const std::string& name, const Vec3& centre, const Vec3& normal);

class WaterTest : public GardenTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A pond of the outline (one rock value for every point), in the scene.
    Pond* MakePond(const std::vector<Vec3>& points, float depth = 24.0f, bool rocks = false);
    // A stream along the points with one width for all, in the scene.
    Stream* MakeStream(const std::vector<Vec3>& points, float width);
    // The data path of a model written into the test's data folder ("data\test\NAME.qvm").
    std::string WriteModel(const std::string& name, const std::vector<NodeSpec>& nodes) {
        return WriteModelFile("test/" + name + ".qvm", nodes);
    }
    // The same at a path below the data folder ("jumpingjet/jumping_jet.qvm").
    std::string WriteModelFile(const std::string& relative, const std::vector<NodeSpec>& nodes);
    // A particle definition of the name in the library.
    void DefineParticles(const std::string& name);
    // A looping sound definition of the name in the library, at full volume.
    void DefineSound(const std::string& name);
    // The sound effects of the scene that belong to the owner, in the order they were started.
    std::vector<SoundEffect*> SoundsOf(const Control* owner) const;
    // One frame: the App's clocks move by the step, then the scene updates as the frame runs it.
    void Frame(float seconds = 0.04f);
    // Lets the terrain rebuild under new objects and the objects follow it.
    void Settle();
    bool StartWalkthrough(int32_t timeOfDay = 2);
    // The log lines written since the test began that contain the text.
    int32_t CountLogLines(const std::string& text) const;

    // Set before SetUp: the test device answers that it is the software device; the data is the build's
    // own data folder (models, textures and effect definitions as the program has them) instead of the
    // test's, with the effect library read from it.
    bool softwareDevice = false;
    bool builtData = false;
    std::unique_ptr<RenderServices> renderServices;
    EffectLibrary library;
    WaterServices services;
    WaterSettingsHost settingsHost;
};

} // namespace water
