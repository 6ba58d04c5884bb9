#include "PlacedFixture.h"

#include "core/App.h"
#include "core/ClassIds.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "document/DocumentClasses.h"
#include "objects/landscape/LandscapeClasses.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "support/Files.h"
#include "support/TestPaths.h"

#include <cmath>
#include <filesystem>

namespace placed {

namespace {

ClassInfoOf<LightEffect> s_lightEffect;

} // namespace

void PlacedServices::InitDefaultTerrain(Object* terrain) {
    if (terrain != nullptr && terrain->IsKindOf(ClassIds::Terrain)) {
        static_cast<Terrain*>(terrain)->InitDefault();
    }
}

Effect* PlacedServices::CreateEffect(const char* name, const Vec3& position, const Vec3& direction) {
    return effectMaker ? effectMaker(name, position, direction) : nullptr;
}

bool PlacedSettingsHost::GetClassFilter(std::vector<int32_t>& classIds) const {
    Scene* scene = Scene::Get();
    if (scene == nullptr) {
        return false;
    }
    classIds = scene->GetObjectList().GetClassFilter();
    return true;
}

void PlacedSettingsHost::SetClassFilter(const std::vector<int32_t>& classIds) {
    if (Scene* scene = Scene::Get()) {
        scene->SetClassFilter(classIds);
    }
}

Ramp::Ramp(Terrain& ground, const BoundingBox& box, float gradientX, float gradientZ) : Object(-1, 0), bounds(box) {
    Rect r;
    ground.BoxToGridRect(bounds, &r);
    grid.Resize(r.GetWidth(), r.GetHeight());
    for (int32_t y = 0; y < grid.GetHeight(); ++y) {
        for (int32_t x = 0; x < grid.GetWidth(); ++x) {
            const float wx = float(r.left + x) * Terrain::CellSize - box.min.x;
            const float wz = float(r.top + y) * Terrain::CellSize - box.min.z;
            grid.At(x, y) = int16_t(std::lround((gradientX * wx + gradientZ * wz) * 16.0f));
        }
    }
}

void PlacedTest::SetUp() {
    RenderTest::SetUp();
    device.reset();
    device = std::make_unique<PlacedDevice>();
    ASSERT_TRUE(device->Init(nullptr, nullptr));
    device->SetViewportSize(640, 480);
    dataFolder = scratch + "/data";
    std::filesystem::create_directories(dataFolder + "/default");
    std::filesystem::create_directories(dataFolder + "/test");
    std::filesystem::copy_file(BuiltDataPath("default/default.qvm"), dataFolder + "/default/default.qvm");
    DataFileSystem::Options options;
    options.installFolder = scratch;
    files = std::make_unique<DataFileSystem>(options);

    App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
    App::Get().CreateSettings(&settingsHost);
    RegisterLandscapeClasses();
    RegisterDocumentClasses();
    view = static_cast<View*>(App::Get().CreateControl(ClassIds::View));
    scene = static_cast<Scene*>(App::Get().CreateControl(ClassIds::Scene));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(scene, nullptr);
    view->SetWindow(&viewWindow);
    view->SetDocument(&scene->GetViewDocument());
    scene->SetServices(&services);
    scene->New();
    terrain = static_cast<Terrain*>(scene->GetTerrain());
    ASSERT_NE(terrain, nullptr);
    ASSERT_TRUE(terrain->IsKindOf(ClassIds::Terrain));
    Frame();
}

void PlacedTest::TearDown() {
    if (scene != nullptr && scene->IsRealtime()) {
        scene->StopRealtime();
    }
    for (auto& shaper : shapers) {
        scene->RemoveObject(shaper.get(), true);
    }
    App::Get().DestroyControl(scene);
    App::Get().DestroyControl(view);
    shapers.clear();
    App::Get().ClearUndo();
    App::Get().FlushDeletes();
    App::Get().DeleteSettings();
    files.reset();
    RenderTest::TearDown();
}

std::string PlacedTest::WriteModelFile(const std::string& relative, const std::vector<NodeSpec>& nodes) {
    std::string dataPath = "data\\" + relative;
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
        model.GetRoot().AddChild(std::move(node));
    }
    EXPECT_TRUE(model.Save(hostPath));
    return dataPath;
}

std::string PlacedTest::WriteBoxModel(const std::string& name, const BoundingBox& box) {
    return WriteModel(name, {{"body", box, Matrix::Identity()}});
}

Ramp& PlacedTest::AddRamp(const BoundingBox& box, float gradientX, float gradientZ) {
    shapers.push_back(std::make_unique<Ramp>(*terrain, box, gradientX, gradientZ));
    Ramp& ramp = static_cast<Ramp&>(*shapers.back());
    scene->AddObject(&ramp, true);
    terrain->InvalidateBox(box);
    return ramp;
}

bool PlacedTest::StartWalkthrough(int32_t timeOfDay) {
    App::Get().GetSettings()->SetTimeOfDay(timeOfDay);
    App::Get().GetSettings()->shadowQuality = 0;
    return scene->StartRealtime();
}

std::string PlacedTest::SaveBlock(Object& object) {
    MemoryStream stream;
    stream.SetSize(1 << 16);
    Persist writer(&stream);
    object.Save(&writer);
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
}

void PlacedTest::ReadBlock(Object& object, const std::string& text) {
    MemoryStream stream;
    stream.SetData(text.data(), uint32_t(text.size()));
    Persist reader(&stream);
    object.Load(&reader);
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
    const size_t before = Log().size();
    EXPECT_TRUE(scene->Open(path));
    Frame();
    Frame();
    App::Get().FlushDeletes();
    return Log().substr(before);
}

std::unique_ptr<RenderContext> PlacedTest::MakeContext(const Vec3& eye, const Vec3& target) {
    Matrix look;
    look.LookAt(eye, target, Vec3(0, 1, 0));
    return std::make_unique<RenderContext>(Transform(look), PerspectiveFov(0.8f, 4.0f / 3.0f, 1.0f, 10000.0f));
}

} // namespace placed
