// Lamps: the glow colours of glass and body, the light effect of the first marker by time of day, the
// marker taken out either way, the rebuild after a move, the "Color" key, and a model library that stays
// bounded while lamps move.
#include "PlacedFixture.h"

#include "objects/landscape/Light.h"
#include "render/BufferLock.h"
#include "render/Mesh.h"

using placed::LightEffect;
using placed::NodeSpec;
using placed::PlacedTest;

namespace {

// Values for the time-of-day setting: at 2 a lamp stays dark, at 5 it glows and lights.
constexpr int32_t Noon = 2;
constexpr int32_t Evening = 5;

Matrix Raised(float y) {
    Matrix m;
    m.SetTranslation(0, y, 0);
    return m;
}

// Places lamps built from one small model and records the effects the scene asks for. Its nodes
// cover the cases by name: a glass part, a near miss, a plain post and two markers at different
// heights.
class LightTest : public PlacedTest {
protected:
    void SetUp() override {
        PlacedTest::SetUp();
        // "LampGlass2" contains "glass" in mixed case, while "Glas" falls one letter short and
        // must count as body. The markers stand at 34 and 20, so an effect's height tells which of
        // them it came from.
        lamp = WriteModel("lamp", {
                                      {"post", BoundingBox(Vec3(-2, 0, -2), Vec3(2, 30, 2)), Matrix()},
                                      {"LampGlass2", BoundingBox(Vec3(-4, 30, -4), Vec3(4, 36, 4)), Matrix()},
                                      {"Glas", BoundingBox(Vec3(-3, 36, -3), Vec3(3, 38, 3)), Matrix()},
                                      {"light_spot", BoundingBox(Vec3(-1, -1, -1), Vec3(1, 1, 1)), Raised(34)},
                                      {"light_second", BoundingBox(Vec3(-1, -1, -1), Vec3(1, 1, 1)), Raised(20)},
                                  });
        // Stands in for the services' effect factory and notes each effect it makes. The list
        // holds plain pointers and does not own them; the end of a walkthrough deletes the
        // effects, so they are read while it is still running.
        services.effectMaker = [this](const char* name, const Vec3& position, const Vec3& direction) -> Effect* {
            auto* effect = static_cast<LightEffect*>(App::Get().CreateControl(ClassIds::LightEffect));
            effect->name = name;
            effect->position = position;
            effect->direction = direction;
            made.push_back(effect);
            return effect;
        };
    }

    Light* PlaceLamp(const Vec3& pos, uint32_t color) {
        auto* light = Make<Light>();
        light->Create(lamp, pos, 0, color);
        return light;
    }

    static bool HasNode(Model* model, const char* name) { return model->FindNode(name) != nullptr; }

    // The constant colour the node's meshes were given, 0 when they have no colour stream.
    static uint32_t NodeColor(Model* model, const char* name) {
        // A glow colour has its alpha at FF, so 0 cannot be mistaken for one. The first vertex is
        // enough because the glow is one constant over the mesh.
        ModelNode* node = model->FindNode(name);
        if (node == nullptr || node->GetMeshes().empty() || node->GetMeshes()[0]->GetColorBuffer() == nullptr) {
            return 0;
        }
        BufferLock colors(node->GetMeshes()[0]->GetColorBuffer(), LockReadOnly);
        return colors.IsLocked() ? colors.As<uint32_t>()[0] : 0;
    }

    std::string lamp;
    std::vector<LightEffect*> made;
};

} // namespace

TEST_F(LightTest, GlassGlowsAtHalfTheColourAndTheBodyAtAQuarter) {
    // Each channel is halved or quartered and rounded down, and the alpha is set to FF: FF becomes
    // 7F or 3F, 80 becomes 40 or 20, and 40 becomes 20 or 10.
    EXPECT_EQ(Light::GlowColor(0x00FF8040, true), 0xFF7F4020u);
    EXPECT_EQ(Light::GlowColor(0x00FF8040, false), 0xFF3F2010u);

    Light* light = PlaceLamp(Vec3(500, 0, 500), 0x00FF8040);
    Model* model = light->GetModel();
    // Noon is tried first, while the model has no colour stream yet; after the evening call a
    // leftover stream would hide a wrong result.
    App::Get().GetSettings()->SetTimeOfDay(Noon);
    Light::ColorGlass(model, light->GetColor());
    EXPECT_EQ(NodeColor(model, "LampGlass2"), 0u) << "by day the lamp keeps its normal lighting";

    App::Get().GetSettings()->SetTimeOfDay(Evening);
    Light::ColorGlass(model, light->GetColor());
    EXPECT_EQ(NodeColor(model, "LampGlass2"), 0xFF7F4020u) << "a name with \"glass\" in any case is glass";
    EXPECT_EQ(NodeColor(model, "Glas"), 0xFF3F2010u);
    EXPECT_EQ(NodeColor(model, "post"), 0xFF3F2010u);
    EXPECT_EQ(model->FindNode("post")->GetMeshes()[0]->material.shader, 1) << "the vertex-lit row";
}

TEST_F(LightTest, OnlyTheFirstMarkerBecomesALightAndOnlyAfterDark) {
    Light* light = PlaceLamp(Vec3(500, 0, 500), 0x00FF8040);
    Frame();
    // Outside the walkthrough no effect, but the first marker is gone; the second stays and is drawn.
    EXPECT_TRUE(made.empty());
    EXPECT_FALSE(HasNode(light->GetModel(), "light_spot"));
    EXPECT_TRUE(HasNode(light->GetModel(), "light_second"));
    // The rebuild queued by Create was done by the Frame, and it takes the marker out even though
    // no light is made.
    EXPECT_FALSE(light->IsRebuildPending());

    ASSERT_TRUE(StartWalkthrough(Noon));
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(scene->GetEffectCount(), 0);
    EXPECT_FALSE(HasNode(light->GetModel(), "light_spot"));
    // The noon run is stopped before the evening one starts, so the single effect counted below
    // belongs to the evening start.
    scene->StopRealtime();

    ASSERT_TRUE(StartWalkthrough(Evening));
    ASSERT_EQ(made.size(), 1u);
    const LightEffect& effect = *made[0];
    EXPECT_EQ(effect.name, "light_spot");
    // At the centre of the marker's first mesh, pointing along its first triangle.
    EXPECT_LT(effect.position.Distance(Vec3(500, 34, 500)), 1e-3f);
    // The direction comes from a triangle of the marker and has to be normalised to length 1.
    EXPECT_NEAR(effect.direction.Length(), 1.0f, 1e-4f);
    EXPECT_NEAR(effect.color.r, 1.0f, 1e-6f);
    // The colour FF8040 arrives as fractions of 255, at full strength rather than the halved glow:
    // 80 is 128 / 255 and 40 is 64 / 255.
    EXPECT_NEAR(effect.color.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(effect.color.b, 64.0f / 255.0f, 1e-6f);
    EXPECT_EQ(effect.GetOwner(), light->GetHandle());
    EXPECT_EQ(scene->GetEffectCount(), 1);
    EXPECT_FALSE(HasNode(light->GetModel(), "light_spot"));
}

TEST_F(LightTest, ALampWithoutAMarkerMeshMakesNoLight) {
    const std::string bare = WriteModel("bare", {{"post", BoundingBox(Vec3(-2, 0, -2), Vec3(2, 30, 2)), Matrix()}});
    auto* light = Make<Light>();
    light->Create(bare, Vec3(200, 0, 200), 0, 0xFFFFFF);
    ASSERT_TRUE(StartWalkthrough(Evening));
    EXPECT_TRUE(made.empty());
    // With no marker to take out, the model keeps its nodes.
    EXPECT_TRUE(HasNode(light->GetModel(), "post"));
}

TEST_F(LightTest, EveryChangeMakesAFreshCopyInTheNextFrame) {
    Light* light = PlaceLamp(Vec3(500, 0, 500), 0xFFFFFF);
    Frame();
    Model* before = light->GetModel();
    light->Move(Matrix(), Vec3(500, 0, 500), Vec3(24, 0, 0));
    // Move leaves the model alone and marks the rebuild, which the next Frame carries out once
    // however many changes came before it.
    EXPECT_TRUE(light->IsRebuildPending());
    Frame();
    EXPECT_FALSE(light->IsRebuildPending());
    EXPECT_NE(light->GetModel(), before);
    // The fresh copy starts with its markers again, so the first one has to be taken out on each
    // rebuild.
    EXPECT_FALSE(HasNode(light->GetModel(), "light_spot"));
    EXPECT_LT(Vec3().Transform(light->GetTransform()).Distance(Vec3(524, 0, 500)), 1e-3f);

    before = light->GetModel();
    // The panel passes the colour as decimal text: 16711680 is FF0000, pure red.
    light->SetProp(Light::PropColor, "16711680", nullptr);
    EXPECT_EQ(light->GetColor(), 0xFF0000u);
    Frame();
    EXPECT_NE(light->GetModel(), before);
}

TEST_F(LightTest, AMissingColourLoadsBlackAndKeysRoundTrip) {
    Light* light = PlaceLamp(Vec3(300, 0, 300), 12632256);
    const std::string block = SaveBlock(*light);
    EXPECT_NE(block.find("Color=12632256"), std::string::npos);
    auto* copy = LoadBlock<Light>(block);
    EXPECT_EQ(copy->GetColor(), 12632256u);
    EXPECT_FALSE(HasNode(copy->GetModel(), "light_spot")) << "a load rebuilds the lamp";
    // The block has a path and no colour. The result is 0, not the 12632256 that the default table
    // below offers for a new lamp.
    auto* black = LoadBlock<Light>("Path=" + lamp + "\n");
    EXPECT_EQ(black->GetColor(), 0u);
    EXPECT_EQ(light->GetListOrder(), 2u);

    Light::BuildDefaultProps();
    const Props& table = Light::GetDefaultProps();
    EXPECT_EQ(table[0].value, "Add Light");
    EXPECT_EQ(table.GetString(Light::PropColor, ""), "12632256");
    // Lamps leave out the accessory's terrain alignment row, and Find answers -1 for an absent id.
    EXPECT_EQ(table.Find(Accessory::PropAlignToTerrain), -1);
    Props rows;
    light->GetProps(rows);
    EXPECT_EQ(rows[0].value, "Edit Light");
    EXPECT_EQ(rows[rows.GetCount() - 1].id, Light::PropColor);
}

TEST_F(LightTest, TheModelLibraryStaysBoundedWhileLampsMove) {
    Light* light = PlaceLamp(Vec3(500, 0, 500), 0xFFFFFF);
    ResourceLibrary& library = *App::Get().GetLibrary(App::ResourceKind::Model);
    App& app = App::Get();
    size_t most = 0;
    // Each move forces a new copy of the model, a thousand in all, with offsets running from 0 to
    // 49 and round again.
    for (int i = 0; i < 1000; ++i) {
        light->Move(Matrix(), Vec3(500, 0, 500), Vec3(float(i % 50), 0, 0));
        Frame();
        // Every twentieth frame the clock is pushed on by hand and the old copies are aged out, 50
        // times over the run. About 20 copies can gather in between, so a limit of 40 leaves room
        // for that but not for steady growth.
        if (i % 20 == 19) {
            app.SetCurrentTime(app.GetCurrentTime() + 1000);
            app.AgeResources();
        }
        most = std::max(most, library.GetSlotCount());
    }
    EXPECT_LE(most, 40u);
    // Aging must spare the copy the lamp is still using.
    EXPECT_TRUE(light->GetModel()->IsLoaded());
}
