// Wall objects: the elevation held on the wall, the texel codes of the trim tint, the tinted copies and their
// names, the keys and what reading them decides, the orphan, and the doors', windows' and house lights' own
// parts: their defaults, the lamp lights and the model copies that stay bounded.
#include "HouseFixture.h"

#include "core/App.h"
#include "core/ResourceLibrary.h"
#include "document/Scene.h"
#include "objects/buildings/Building.h"
#include "objects/buildings/BuildingLight.h"
#include "objects/buildings/Openings.h"
#include "render/Mesh.h"
#include "render/PixelFormat.h"
#include "render/TextureLibrary.h"

#include <cmath>

using namespace house;
using placed::LightEffect;

namespace {

constexpr int32_t Evening = 5;

// The texture of the first mesh of a model.
Texture* BaseTexture(Model* model) {
    std::vector<Mesh*> meshes;
    model->CollectMeshes(meshes);
    return meshes.empty() ? nullptr : meshes.front()->material.baseTexture.Get();
}

uint32_t Texel(Texture* texture, int32_t level, int32_t x, int32_t y) {
    TextureLock lock(texture, LockRead, level);
    return ReadPixel(texture->GetFormat(), lock.GetBits() + size_t(y) * lock.GetPitch() + size_t(x) * 4);
}

} // namespace

class WallObjectTest : public HouseTest {
protected:
    void SetUp() override {
        HouseTest::SetUp();
        // A frame texture: its top row glass and transparent, the rest trim.
        Platform::Image frame(4, 4, 0xC0808080);
        frame.At(0, 0) = 0x00102030;
        frame.At(1, 0) = 0x50405060;
        frame.At(2, 0) = 0x21405060;
        frame.At(3, 0) = 0xFF303030;
        frame.hasAlpha = true;
        reader.AddImage("data\\test\\frame.tga", frame);
        tall = WriteOpening("tall", 30, 48, "data\\test\\frame.tga");
        services.effectMaker = [this](const char* name, const Vec3& position, const Vec3& direction) -> Effect* {
            auto* effect = static_cast<LightEffect*>(App::Get().CreateControl(ClassIds::LightEffect));
            effect->name = name;
            effect->position = position;
            effect->direction = direction;
            made.push_back(effect->GetHandle());
            return effect;
        };
    }

    template <class T>
    T* Hang(Building& house, const std::string& model, float elevation, int32_t wall = 0, float dist = 0.5f) {
        auto* object = static_cast<T*>(App::Get().CreateControl(T::ClassId));
        object->Create(model, Vec3(), elevation);
        WallAttachment record;
        record.parent = house.GetHandle();
        record.id = house.GetOutline()->GetPointId(wall);
        record.dist = dist;
        EXPECT_TRUE(object->AttachToWall(record));
        scene->AddObject(object, true);
        return object;
    }

    int32_t LiveEffects() const {
        int32_t live = 0;
        for (const Handle handle : made) {
            live += App::Get().ResolveHandle(handle) != nullptr ? 1 : 0;
        }
        return live;
    }

    std::string tall;
    std::vector<Handle> made;
};

TEST_F(WallObjectTest, ElevationIsHeldOnTheWall) {
    Building* house = MakeHouse(Rectangle(), {2});
    const std::string giant = WriteOpening("giant", 30, 300);
    const struct {
        float elevation;
        int32_t wall;
        const std::string* model;
        float held;
    } cases[] = {
        {500, 0, &tall, 72},  // the top stops at the wall top: 120 - 48
        {500, 2, &tall, 192}, // on a gable wall, at twice the wall height
        {-10, 0, &tall, 0},   // the bottom stays on the floor
        {50, 0, &giant, 0},   // taller than the wall: the bottom wins
        {30, 0, &tall, 30},   // within both
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elevation);
        Window* window = Hang<Window>(*house, *c.model, c.elevation, c.wall);
        EXPECT_FLOAT_EQ(window->ClampElevation(), c.held);
        EXPECT_NEAR(window->GetTransform()._42, c.held, 1e-3f);
        // The row shows the held value and keeps what was typed.
        std::string text;
        window->GetPropText(WallObject::PropElevation, text, nullptr);
        EXPECT_FLOAT_EQ(std::stof(text), c.held);
        EXPECT_FLOAT_EQ(window->GetStoredElevation(), c.elevation);
    }
    // Off its house an object keeps the elevation as set.
    auto* loose = static_cast<Window*>(App::Get().CreateControl(ClassIds::Window));
    loose->Create(tall, Vec3(), 500);
    EXPECT_FLOAT_EQ(loose->ClampElevation(), 500.0f);
    App::Get().DestroyControl(loose);
}

TEST_F(WallObjectTest, TintByTheAlphaCodes) {
    for (const bool software : {false, true}) {
        SCOPED_TRACE(software ? "software" : "hardware");
        Recorder().software = software;
        Texture* texture = CreateTexture(software ? "tint software" : "tint hardware", 4, 4, 1, PixelFormat::A8R8G8B8);
        const uint32_t texels[4] = {0x20102030, 0x21405060, 0x9F405060, 0xA080C0E0};
        const uint32_t opaque[4] = {0xEF80C0E0, 0xF0123456, 0xFF654321, 0x00FFFFFF};
        {
            TextureLock lock(texture, LockWrite, 0);
            for (int x = 0; x < 4; ++x) {
                WritePixel(PixelFormat::A8R8G8B8, lock.GetBits() + size_t(x) * 4, texels[x]);
                WritePixel(PixelFormat::A8R8G8B8, lock.GetBits() + lock.GetPitch() + size_t(x) * 4, opaque[x]);
            }
        }
        WallObject::TintTexture(texture, 0xFFFFD2A6);
        const uint32_t glass = software ? 0xFF000000u : 0x50000000u;
        // Luminance 76 r + 150 g + 28 b of 0x80C0E0 is 44800; times each channel of the tint, over 65536.
        const uint32_t trim =
            0xFF000000u | (44800u * 0xFF >> 16) << 16 | (44800u * 0xD2 >> 16) << 8 | 44800u * 0xA6 >> 16;
        EXPECT_EQ(trim, 0xFFAE8F71u);
        EXPECT_EQ(Texel(texture, 0, 0, 0), 0x20102030u) << "transparent stays";
        EXPECT_EQ(Texel(texture, 0, 1, 0), glass | 0x405060u);
        EXPECT_EQ(Texel(texture, 0, 2, 0), glass | 0x405060u);
        EXPECT_EQ(Texel(texture, 0, 3, 0), trim);
        EXPECT_EQ(Texel(texture, 0, 0, 1), trim);
        EXPECT_EQ(Texel(texture, 0, 1, 1), 0xF0123456u) << "opaque stays";
        EXPECT_EQ(Texel(texture, 0, 2, 1), 0xFF654321u);
        EXPECT_TRUE(texture->HasAlpha());
    }
}

TEST_F(WallObjectTest, TintedCopiesByNameWithAFullChain) {
    EXPECT_EQ(WallObject::TintedName("data\\building\\door\\door1.tga", 0xFFFFD2A6),
              "data\\building\\door\\door1__FFFFD2A6__.tga");
    EXPECT_EQ(WallObject::TintedName("c:frame.tga", 0xFF0000FF), "c:frame__FF0000FF__.tga");

    Building* house = MakeHouse(Rectangle());
    Window* first = Hang<Window>(*house, tall, 36, 0);
    Window* second = Hang<Window>(*house, tall, 36, 1);
    Texture* tinted = BaseTexture(first->GetModel());
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(tinted->GetName(), "data\\test\\frame__FFFFD2A6__.tga");
    EXPECT_EQ(BaseTexture(second->GetModel()), tinted) << "the same colour reuses the copy";
    EXPECT_EQ(first->GetTintColor(), 0xFFFFD2A6u);
    std::vector<Mesh*> meshes;
    first->GetModel()->CollectMeshes(meshes);
    EXPECT_EQ(meshes[0]->material.shader, ShaderRow::EnvironmentModel);
    // Every level of the copy carries the tint: level 1 of trim texels is the trim colour.
    ASSERT_EQ(tinted->LevelCount(), 3);
    EXPECT_EQ(tinted->GetFormat(), PixelFormat::A8R8G8B8);
    const uint32_t trim = Texel(tinted, 0, 1, 1);
    EXPECT_EQ(trim >> 24, 0xFFu);
    EXPECT_EQ(Texel(tinted, 1, 1, 1), trim);
    EXPECT_NE(trim, 0xFF808080u);
}

TEST_F(WallObjectTest, ATrimChangeRetintsOnce) {
    Building* house = MakeHouse(Rectangle());
    Window* window = Hang<Window>(*house, tall, 36);
    Model* before = window->GetModel();
    house->Rebuild();
    EXPECT_EQ(window->GetModel(), before) << "a rebuild of the same colour keeps the copy";
    house->SetProp(Building::PropTrimColor, "4278255360", nullptr); // 0xFF00FF00
    Model* after = window->GetModel();
    EXPECT_NE(after, before);
    EXPECT_EQ(window->GetTintColor(), 0xFF00FF00u);
    EXPECT_EQ(BaseTexture(after)->GetName(), "data\\test\\frame__FF00FF00__.tga");
    house->Rebuild();
    EXPECT_EQ(window->GetModel(), after);
}

TEST_F(WallObjectTest, KeysAndWhatReadingDecides) {
    Building* house = MakeHouse(Rectangle());
    Window* window = Hang<Window>(*house, tall, 36, 1, 0.25f);
    window->SetProp(WallObject::PropElevation, "500", nullptr);
    const std::string block = SaveBlock(*window);
    // The stored elevation as typed; the handle of the house after the group's.
    EXPECT_NE(block.find("Elevation=500.000000\n"), std::string::npos);
    EXPECT_NE(block.find("\nDist=0.250000"), std::string::npos);

    // Read before its house, with a house of its own not yet read: it takes the nearest wall of the houses
    // read so far, and without any it stays unattached.
    auto* attached = LoadBlock<Window>(block);
    EXPECT_EQ(attached->GetBuilding(), house);
    EXPECT_FLOAT_EQ(attached->GetStoredElevation(), 500.0f);
    scene->RemoveObject(house, true);
    auto* alone = LoadBlock<Window>(block);
    EXPECT_FALSE(alone->IsAttached());
    scene->AddObject(house, true);

    // A rotation stored in "Xform" is not used: the wall decides which way the window faces.
    std::string turned = block;
    const size_t xform = turned.find("Xform=");
    turned.replace(xform, turned.find('\n', xform) - xform,
                   "Xform=0.000000,0.000000,1.000000,0.000000,0.000000,1.000000,0.000000,0.000000,-1.000000,0.000000,"
                   "0.000000,0.000000,100.000000,72.000000,236.000000,1.000000");
    const Matrix placed = LoadBlock<Window>(turned)->GetTransform();
    // On the top wall, facing out (+z) with its -Z.
    EXPECT_NEAR(placed._31, 0.0f, 1e-4f);
    EXPECT_NEAR(placed._33, -1.0f, 1e-4f);
    EXPECT_NEAR(placed._41, 100.0f, 1e-3f);
    EXPECT_NEAR(placed._43, 240.0f, 1e-3f);
}

TEST_F(WallObjectTest, AnOrphanDeletesItself) {
    Building* house = MakeHouse(Rectangle());
    Window* window = Hang<Window>(*house, tall, 36);
    const Handle handle = window->GetHandle();
    // The house goes without a command that would take its windows along.
    scene->DeleteObject(house);
    Frame();
    Frame();
    App::Get().FlushDeletes();
    EXPECT_TRUE(LogHas("Deleting orphaned wall object"));
    EXPECT_EQ(App::Get().ResolveHandle(handle), nullptr);
}

TEST_F(WallObjectTest, AddTablesOfTheThreeClasses) {
    EXPECT_FLOAT_EQ(Door::GetDefaultProps().GetFloat(WallObject::PropElevation, -1), 0.0f);
    EXPECT_FLOAT_EQ(Window::GetDefaultProps().GetFloat(WallObject::PropElevation, -1), 36.0f);
    EXPECT_FLOAT_EQ(BuildingLight::GetDefaultProps().GetFloat(WallObject::PropElevation, -1), 70.0f);
    EXPECT_EQ(Door::GetDefaultProps().GetString(WallObject::PropModel, ""), Door::DefaultModel);
    EXPECT_EQ(Window::GetDefaultProps().GetString(WallObject::PropModel, ""), Window::DefaultModel);
    EXPECT_EQ(BuildingLight::GetDefaultProps().GetString(BuildingLight::PropColor, ""), "4294967295");
    EXPECT_EQ(Window::GetDefaultProps()[0].id, WallObject::ClassTitle);
    EXPECT_EQ(Window::GetDefaultProps()[0].value, "Add Window");
    Building* house = MakeHouse(Rectangle());
    Window* window = Hang<Window>(*house, tall, 36);
    Props rows;
    window->GetProps(rows);
    EXPECT_EQ(rows[0].value, "Edit Window");
    EXPECT_EQ(rows.Find(WallObject::PropTitle), -1);
    EXPECT_EQ(rows[rows.Find(WallObject::PropModel)].extra, Window::ModelFolder);
}

TEST_F(WallObjectTest, HouseLightsMakeOneSetOfLightsAndAreNeverTinted) {
    const std::string lamp = WriteLamp("lamp");
    Building* house = MakeHouse(Rectangle());
    BuildingLight* light = Hang<BuildingLight>(*house, lamp, 70);
    EXPECT_EQ(light->GetLightColor(), 0xFFFFFFFFu);
    EXPECT_EQ(light->GetTintColor(), 0u);
    EXPECT_EQ(light->GetModel()->FindNode("light_lamp"), nullptr) << "the marker is never drawn";

    ASSERT_TRUE(StartWalkthrough(Evening));
    EXPECT_EQ(LiveEffects(), 1);
    // Setting the model twice leaves one set of lights.
    light->SetModel(light->GetModelPath(), light->GetTransform());
    light->SetModel(light->GetModelPath(), light->GetTransform());
    EXPECT_EQ(LiveEffects(), 1);
    EXPECT_EQ(scene->GetEffectCount(), 1);
    // A new colour makes the lights again in it.
    light->SetProp(BuildingLight::PropColor, "4294901760", nullptr); // 0xFFFF0000
    ASSERT_EQ(LiveEffects(), 1);
    auto* effect = static_cast<LightEffect*>(App::Get().ResolveHandle(made.back()));
    EXPECT_FLOAT_EQ(effect->color.g, 0.0f);
    EXPECT_FLOAT_EQ(effect->color.r, 1.0f);
    scene->StopRealtime();

    // A lamp on no house makes none.
    auto* loose = Make<BuildingLight>();
    loose->Create(lamp, Vec3(2000, 0, 2000), 70, 0xFFFFFFFF);
    made.clear();
    ASSERT_TRUE(StartWalkthrough(Evening));
    for (const Handle handle : made) {
        EXPECT_NE(static_cast<Effect*>(App::Get().ResolveHandle(handle))->GetOwner(), loose->GetHandle());
    }
    scene->StopRealtime();

    // A document without the colour key reads white.
    std::string block = SaveBlock(*light);
    ASSERT_EQ(block.rfind("LightColor=4294901760\n", 0), 0u);
    block.erase(0, block.find('\n') + 1);
    EXPECT_EQ(LoadBlock<BuildingLight>(block)->GetLightColor(), 0xFFFFFFFFu);
}

TEST_F(WallObjectTest, ModelCopiesStayBoundedOverRebuilds) {
    const std::string lamp = WriteLamp("lamp");
    Building* house = MakeHouse(Rectangle());
    Hang<Window>(*house, tall, 36, 0);
    Hang<BuildingLight>(*house, lamp, 70, 1);
    ResourceLibrary& library = *App::Get().GetLibrary(App::ResourceKind::Model);
    App& app = App::Get();
    size_t most = 0;
    for (int i = 0; i < 1000; ++i) {
        house->Rebuild();
        Frame();
        if (i % 20 == 19) {
            app.SetCurrentTime(app.GetCurrentTime() + 1000);
            app.AgeResources();
        }
        most = std::max(most, library.GetSlotCount());
    }
    EXPECT_LE(most, 40u);
}
