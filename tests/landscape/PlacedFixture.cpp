/*
 * Runs a garden scene for tests on a device that records draws, writes small box models into the
 * test's data folder, and passes documents through scratch files as plain text. SetUp goes from
 * the base test to the device, the folders and files, the class registration and the garden, then
 * runs one frame; TearDown closes the garden before the base test cleans up. The garden is handed
 * the fixture's own services and settings host, so both have to outlive it.
 */
#include "PlacedFixture.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/DocumentClasses.h"
#include "objects/landscape/LandscapeClasses.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "support/Files.h"

#include <filesystem>

namespace placed {

namespace {

// A static object, so the class info is there before the first test and SetUp need not register
// it.
ClassInfoOf<LightEffect> s_lightEffect;

} // namespace

// The kind is checked before the cast; null and objects of other classes are left alone.
void PlacedServices::InitDefaultTerrain(Object* terrain) {
    if (terrain != nullptr && terrain->IsKindOf(ClassIds::Terrain)) {
        static_cast<Terrain*>(terrain)->InitDefault();
    }
}

Effect* PlacedServices::CreateEffect(const char* name, const Vec3& position, const Vec3& direction) {
    // Without a hook there is no effect, so a test that needs one sets effectMaker first.
    return effectMaker ? effectMaker(name, position, direction) : nullptr;
}

void PlacedSettingsHost::ShowDimensions(bool on) {
    if (Scene* scene = Scene::Get()) {
        scene->GetObjectList().SetClassShown(ClassIds::Dimension, on);
    }
}

void PlacedTest::SetUp() {
    RenderTest::SetUp();
    // Released first, because assigning directly would construct the new device while the old one
    // still lives.
    device.reset();
    device = std::make_unique<PlacedDevice>();
    ASSERT_TRUE(device->Init(nullptr, nullptr));
    device->SetViewportSize(640, 480);
    std::filesystem::create_directories(scratch + "/data/test");
    OpenFiles();
    RegisterLandscapeClasses();
    RegisterDocumentClasses();
    // A fatal failure inside OpenGarden only leaves that function; the wrapper makes SetUp stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(OpenGarden(services, &settingsHost));
    Frame();
}

void PlacedTest::TearDown() {
    CloseGarden();
    RenderTest::TearDown();
}

std::string PlacedTest::WriteModelFile(const std::string& relative, const std::vector<NodeSpec>& nodes) {
    std::string dataPath = "data\\" + relative;
    // The data path uses backslashes and the host path forward slashes: "test/shrub.qvm" becomes
    // "data\test\shrub.qvm".
    std::replace(dataPath.begin(), dataPath.end(), '/', '\\');
    const std::string hostPath = dataFolder + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    Model model(dataPath);
    model.InitEmpty();
    for (const NodeSpec& part : nodes) {
        MeshBuilder builder(WeldMode::Weld);
        builder.AddBox(part.box, Matrix::Identity(), 0.1f, true, true);
        auto node = std::make_unique<ModelNode>(part.name, &model);
        node->SetMatrix(part.local);
        node->AddMesh(builder.CreateMesh(Material(Color(0.6f, 0.6f, 0.6f, 1), nullptr, 0, true), false));
        // The node is moved into the model, so its matrix and mesh have to be set before this.
        model.GetRoot().AddChild(std::move(node));
    }
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(model.Save(hostPath));
    return dataPath;
}

std::string PlacedTest::WriteBoxModel(const std::string& name, const BoundingBox& box) {
    return WriteModel(name, {{"body", box, Matrix::Identity()}});
}

bool PlacedTest::StartWalkthrough(int32_t timeOfDay) {
    // Both settings are in place before the walkthrough starts.
    App::Get().GetSettings()->SetTimeOfDay(timeOfDay);
    App::Get().GetSettings()->shadowQuality = 0;
    return scene->StartRealtime();
}

std::vector<Object*> PlacedTest::ObjectsOf(int32_t classId) const {
    std::vector<Object*> found;
    for (Object* object : scene->GetObjectList().GetObjects()) {
        if (object->IsKindOf(classId)) {
            found.push_back(object);
        }
    }
    return found;
}

std::string PlacedTest::SavedDocument() {
    const std::string path = scratch + "/saved.qmd";
    EXPECT_TRUE(scene->Save(path, false));
    return ReadWholeFile(path);
}

std::string PlacedTest::OpenSettled(const std::string& text) {
    const std::string path = scratch + "/opened.qmd";
    WriteWholeFile(path, text);
    scene->New();
    // Measured after New and before Open, so the returned text leaves out what clearing the old
    // scene logged.
    const size_t before = Log().size();
    EXPECT_TRUE(scene->Open(path));
    Frame();
    Frame();
    App::Get().FlushDeletes();
    return Log().substr(before);
}

} // namespace placed
