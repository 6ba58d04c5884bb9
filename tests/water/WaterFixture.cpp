/*
 * Sets up the garden the water tests run in and the helpers that fill it. SetUp prepares a scratch
 * data folder, the settings, the object classes and the effect library, and then opens a garden
 * whose services point back at that library. The Define helpers add entries to the library, and
 * WaterServices::CreateEffect looks effects up there by name. WriteModelFile turns a list of
 * NodeSpec values into a model on disk and returns the path to load it by. TearDown closes the
 * garden before the render services go.
 */
#include "WaterFixture.h"

#include "core/MemoryStream.h"
#include "document/DocumentClasses.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/ambient/Skybox.h"
#include "objects/ambient/SoundEffect.h"
#include "objects/landscape/LandscapeClasses.h"
#include "objects/water/Pond.h"
#include "objects/water/Stream.h"
#include "objects/water/WaterClasses.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/TextureLibrary.h"
#include "support/Files.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace water {

void WaterServices::InitDefaultTerrain(Object* terrain) {
    if (terrain != nullptr && terrain->IsKindOf(ClassIds::Terrain)) {
        static_cast<Terrain*>(terrain)->InitDefault();
    }
}

// The name is recorded before the lookup, so started also lists requests that produced no effect.
// A null name is recorded as an empty string, since a std::string can't be built from null.
Effect* WaterServices::CreateEffect(const char* name, const Vec3& position, const Vec3& direction) {
    started.emplace_back(name != nullptr ? name : "");
    return library != nullptr ? library->CreateEffect(name, position, direction) : nullptr;
}

void WaterSettingsHost::SetSkyTimeOfDay(int32_t index) { SetSceneSkyTimeOfDay(index); }
// The leading :: selects the global function. Without it the name would find this method, which
// would call itself without end.
Resource* WaterSettingsHost::GetCubeTexture(const std::string& path) { return ::GetCubeTexture(path); }
Resource* WaterSettingsHost::GetTexture(const std::string& path) { return ::GetTexture(path, false); }

NodeSpec BoxNode(const std::string& name, const BoundingBox& box) { return {name, NodeSpec::Shape::Box, box, {}}; }
NodeSpec FloorNode(const std::string& name, const BoundingBox& box) {
    return {name, NodeSpec::Shape::Floor, box, {0, 1, 0}};
}
// The centre is stored as a box of no size, because NodeSpec has no field for a point;
// WriteModelFile reads it back from box.min.
NodeSpec MarkerNode(const std::string& name, const Vec3& centre, const Vec3& normal) {
    return {name, NodeSpec::Shape::Marker, BoundingBox(centre, centre), normal};
}

void WaterTest::SetUp() {
    RenderTest::SetUp();
    device->software = softwareDevice;
    std::filesystem::create_directories(scratch + "/data/rock");
    // The parent folder has to exist first, as copy doesn't create it. Without options, copy takes
    // a directory's own files but not its subfolders.
    std::filesystem::copy(BuiltDataPath("rock/rockborder"), scratch + "/data/rock/rockborder");
    OpenFiles(builtData ? BuildPath() : std::string());
    if (builtData) {
        renderServices = std::make_unique<RenderServices>();
        library.Load();
    }
    // The default tables are built on the settings, as at start-up.
    CreateMemorySettings(&settingsHost);
    // MakePond and MakeStream create their objects by class id, so the classes have to be
    // registered before a test body runs.
    RegisterLandscapeClasses();
    RegisterAmbientClasses();
    RegisterWaterClasses();
    RegisterDocumentClasses();
    ClassRegistry::Get().InitClasses();
    services.library = &library;
    // A fatal failure inside OpenGarden only leaves that function. The macro ends SetUp as well,
    // so Frame doesn't run on a garden that failed to open.
    ASSERT_NO_FATAL_FAILURE(OpenGarden(services, &settingsHost));
    Frame();
}

void WaterTest::TearDown() {
    CloseGarden();
    renderServices.reset();
    RenderTest::TearDown();
}

Pond* WaterTest::MakePond(const std::vector<Vec3>& points, float depth, bool rocks) {
    auto* pond = static_cast<Pond*>(App::Get().CreateControl(ClassIds::Pond));
    if (pond == nullptr) {
        return nullptr;
    }
    // Sharp corners, so that the outline's box is the points' box.
    pond->Create(points, std::vector<float>(points.size(), 1.0f), depth, 18.0f, false, "data\\rock\\rock30.jpg", rocks);
    scene->AddObject(pond, true);
    return pond;
}

Stream* WaterTest::MakeStream(const std::vector<Vec3>& points, float width) {
    auto* stream = static_cast<Stream*>(App::Get().CreateControl(ClassIds::Stream));
    if (stream == nullptr) {
        return nullptr;
    }
    stream->Create(points, {}, std::vector<float>(points.size(), width));
    scene->AddObject(stream, true);
    return stream;
}

// Builds two spellings of one place: "test/pool.qvm" is saved under dataFolder with forward
// slashes and returned as "data\test\pool.qvm". A failed save is reported, but the path is still
// returned.
std::string WaterTest::WriteModelFile(const std::string& relative, const std::vector<NodeSpec>& nodes) {
    std::string dataPath = "data\\" + relative;
    std::replace(dataPath.begin(), dataPath.end(), '/', '\\');
    const std::string hostPath = dataFolder + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    Model model(dataPath);
    model.InitEmpty();
    const Material material(Color(0.6f, 0.6f, 0.6f, 1), nullptr, 0, true);
    for (const NodeSpec& part : nodes) {
        // A fresh builder for each part gives each node a mesh of its own.
        MeshBuilder builder(WeldMode::Weld);
        const BoundingBox& b = part.box;
        switch (part.shape) {
        case NodeSpec::Shape::Box:
            builder.AddBox(b, Matrix::Identity(), 0.1f, true, true);
            break;
        // Only the box's min.y sets the height; max.y is ignored.
        case NodeSpec::Shape::Floor: {
            // Clockwise as seen from above, so that rays from above meet it.
            const float y = b.min.y;
            builder.AddQuad(Vec3(b.min.x, y, b.min.z), Vec3(b.min.x, y, b.max.z), Vec3(b.max.x, y, b.max.z),
                            Vec3(b.max.x, y, b.min.z), 0.1f);
            break;
        }
        case NodeSpec::Shape::Marker: {
            Vec3 n = part.normal;
            n.Normalize();
            // The helper axis must not be nearly parallel to n, or the cross product would shrink
            // toward zero and give no usable direction. For n = (0, 1, 0) the x axis is taken, so
            // side is (0, 0, -1) and up is (1, 0, 0). Both have length one, which makes the marker
            // 2 by 2.
            Vec3 side = n.Cross(std::fabs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
            side.Normalize();
            const Vec3 up = side.Cross(n);
            const Vec3 c = b.min;
            // Its first triangle's normal (the program's TriangleNormal) is the marker's normal.
            builder.AddQuad(c - side - up, c - side + up, c + side + up, c + side - up, 0.1f);
            break;
        }
        }
        auto node = std::make_unique<ModelNode>(part.name, &model);
        node->AddMesh(builder.CreateMesh(material, false));
        model.GetRoot().AddChild(std::move(node));
    }
    EXPECT_TRUE(model.Save(hostPath));
    return dataPath;
}

void WaterTest::DefineParticles(const std::string& name) {
    PropertyList properties;
    // Each minimum equals its maximum, so life, size and size velocity have no random spread.
    const std::string text = "Type=Particle\nMinLife=1\nMaxLife=1\nParticlesSec=10\nMaxParticles=10\n"
                             "MinSize=2\nMaxSize=2\nMinSizeVel=1\nMaxSizeVel=1\nVel=0,10,0\nAccel=0,-5,0\n";
    MemoryStream stream;
    stream.SetData(text.data(), uint32_t(text.size()));
    EXPECT_TRUE(properties.Load(stream));
    library.AddEntry(name, std::move(properties));
}

void WaterTest::DefineSound(const std::string& name) {
    PropertyList properties;
    // The path follows from the name: "splash" gives data\sound\splash.wav. No sound file is
    // written here.
    const std::string text = "Type=Sound\nVolume=100\nLoop=1\nPath=data\\sound\\" + name + ".wav\n";
    MemoryStream stream;
    stream.SetData(text.data(), uint32_t(text.size()));
    EXPECT_TRUE(properties.Load(stream));
    library.AddEntry(name, std::move(properties));
}

std::vector<SoundEffect*> WaterTest::SoundsOf(const Control* owner) const {
    std::vector<SoundEffect*> sounds;
    for (Effect* effect : scene->GetEffects().GetEffects()) {
        // Owners are matched by handle, not by pointer. The kind is checked before the downcast
        // below.
        if (effect != nullptr && effect->IsKindOf(ClassIds::SoundEffect) && effect->GetOwner() == owner->GetHandle()) {
            sounds.push_back(static_cast<SoundEffect*>(effect));
        }
    }
    return sounds;
}

void WaterTest::Frame(float seconds) {
    RunFixedFrame(seconds);
    scene->Update();
}

void WaterTest::Settle() {
    // Three default steps move the clocks 0.12 in all.
    for (int i = 0; i < 3; ++i) {
        Frame();
    }
}

bool WaterTest::StartWalkthrough(int32_t timeOfDay) {
    // Both settings are written before the walkthrough starts, so it begins with them, and they
    // stay changed afterwards.
    App::Get().GetSettings()->SetTimeOfDay(timeOfDay);
    App::Get().GetSettings()->shadowQuality = 0;
    return scene->StartRealtime();
}

int32_t WaterTest::CountLogLines(const std::string& text) const {
    const std::string log = Log();
    int32_t count = 0;
    // The search resumes after the whole match, so matches don't overlap ("aa" is found twice in
    // "aaaa") and two on one line count as two. The text must not be empty, because its length is
    // the step forward.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

} // namespace water
