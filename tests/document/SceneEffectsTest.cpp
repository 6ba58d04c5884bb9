// The Scene's running effects: started from the library by name with their owner, stopped by owner or
// all together, updated only during the walkthrough, and deleted once they have played out.
#include "document/Effect.h"
#include "SceneFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fixture {
namespace {

// An effect in the slot of the light effect that plays out after a number of updates.
class LightEffect : public Effect {
    ENGINE_CLASS(LightEffect, Effect)

public:
    LightEffect(int32_t index, uint32_t magic) : Effect(index, magic) {}
    void Render(RenderContext*) override {}
    bool UpdateEffect() override {
        ++updates;
        return lifetime == 0 || updates < lifetime;
    }

    int updates = 0;
    int lifetime = 0; // 0: runs until stopped
};

ClassInfoOf<LightEffect> s_lightEffect;

// A library that knows the effects "lamp" (runs until stopped), "spark" (two frames) and "flash" (one).
class EffectServices : public RecordingServices {
public:
    Effect* CreateEffect(const char* name, const Vec3& position, const Vec3& direction) override {
        (void)position;
        (void)direction;
        int lifetime = -1;
        if (std::strcmp(name, "lamp") == 0) {
            lifetime = 0;
        } else if (std::strcmp(name, "spark") == 0) {
            lifetime = 2;
        } else if (std::strcmp(name, "flash") == 0) {
            lifetime = 1;
        }
        if (lifetime < 0) {
            return nullptr;
        }
        auto* effect = static_cast<LightEffect*>(App::Get().CreateControl(ClassIds::LightEffect));
        effect->lifetime = lifetime;
        return effect;
    }
};

class SceneEffectsTest : public SceneTest {
protected:
    SceneEffectsTest() { scene->SetServices(&effects); }
    ~SceneEffectsTest() override { scene->SetServices(&services); }

    Effect* Start(const char* name, Control* owner) { return scene->StartEffect(name, {}, {0, 0, 1}, owner); }

    EffectServices effects;
};

TEST_F(SceneEffectsTest, StartsNamedEffectsWithTheirOwner) {
    EXPECT_EQ(Start("unknown", nullptr), nullptr);
    EXPECT_EQ(scene->GetEffectCount(), 0);

    Text* lamp = AddText({0, 0, 0});
    Effect* effect = Start("lamp", lamp);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetOwner(), lamp->GetHandle());
    EXPECT_TRUE(Start("lamp", nullptr)->GetOwner().IsNull());
    EXPECT_EQ(scene->GetEffectCount(), 2);
}

TEST_F(SceneEffectsTest, StopsTheEffectsOfOneOwnerOrAll) {
    Text* first = AddText({0, 0, 0});
    Text* second = AddText({100, 0, 0});
    const Handle a = Start("lamp", first)->GetHandle();
    const Handle b = Start("lamp", first)->GetHandle();
    const Handle c = Start("lamp", second)->GetHandle();

    scene->StopEffects(first);
    EXPECT_EQ(scene->GetEffectCount(), 1);
    EXPECT_EQ(App::Get().ResolveHandle(a), nullptr);
    EXPECT_EQ(App::Get().ResolveHandle(b), nullptr);
    ASSERT_NE(App::Get().ResolveHandle(c), nullptr);

    // An effect that is not listed is left alone; a listed one is removed and deleted.
    auto* stray = static_cast<Effect*>(App::Get().CreateControl(ClassIds::LightEffect));
    scene->RemoveEffect(stray);
    EXPECT_NE(App::Get().ResolveHandle(stray->GetHandle()), nullptr);
    App::Get().DeleteControl(stray);
    scene->RemoveEffect(static_cast<Effect*>(App::Get().ResolveHandle(c)));
    EXPECT_EQ(scene->GetEffectCount(), 0);

    Start("lamp", first);
    Start("lamp", second);
    scene->StopEffects(nullptr);
    EXPECT_EQ(scene->GetEffectCount(), 0);
}

TEST_F(SceneEffectsTest, WalkthroughUpdatesEffectsAndDropsThoseThatFinished) {
    auto* lamp = static_cast<LightEffect*>(Start("lamp", nullptr));
    const Handle spark = Start("spark", nullptr)->GetHandle();

    // While editing the effects stand still.
    scene->Update();
    EXPECT_EQ(lamp->updates, 0);

    ASSERT_TRUE(scene->StartRealtime());
    scene->Update();
    EXPECT_NE(App::Get().ResolveHandle(spark), nullptr);
    scene->Update();
    EXPECT_EQ(App::Get().ResolveHandle(spark), nullptr);
    EXPECT_EQ(scene->GetEffectCount(), 1);
    EXPECT_EQ(lamp->updates, 2);

    // Leaving the walkthrough deletes every effect.
    scene->StopRealtime();
    EXPECT_EQ(scene->GetEffectCount(), 0);
}

TEST_F(SceneEffectsTest, AnEffectThatEndsLeavesInTheSamePassAndTheNextIsStillUpdated) {
    ASSERT_TRUE(scene->StartRealtime());
    const Handle flash = Start("flash", nullptr)->GetHandle();
    auto* after = static_cast<LightEffect*>(Start("lamp", nullptr));
    auto* last = static_cast<LightEffect*>(Start("lamp", nullptr));

    scene->Update();
    EXPECT_EQ(App::Get().ResolveHandle(flash), nullptr);
    ASSERT_EQ(scene->GetEffectCount(), 2);
    EXPECT_EQ(scene->GetEffects().GetEffects()[0], after);
    EXPECT_EQ(after->updates, 1);
    EXPECT_EQ(last->updates, 1);
    scene->StopRealtime();
}

TEST_F(SceneEffectsTest, DeletingAllWhileTheProgramShutsDownLeavesTheListAlone) {
    Start("lamp", nullptr);
    Start("lamp", nullptr);
    App::Get().SetShuttingDown(true);
    scene->StopEffects(nullptr);
    App::Get().SetShuttingDown(false);
    EXPECT_EQ(scene->GetEffectCount(), 2);

    // An owner without effects stops nothing; effects of nobody's go only when all stop.
    Text* stranger = AddText({0, 0, 0});
    scene->StopEffects(stranger);
    EXPECT_EQ(scene->GetEffectCount(), 2);
    scene->StopEffects(nullptr);
    EXPECT_EQ(scene->GetEffectCount(), 0);
}

} // namespace
} // namespace fixture
