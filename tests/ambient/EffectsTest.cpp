// The effect library and the effects it makes: definitions read from data\effect\ and chosen by name and
// type, particle emitters that spawn, move, age, recycle and draw their sprites, and light effects with
// their falloff and their corona.
#include "support/RenderTestSupport.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/MemoryStream.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "document/View.h"
#include "geometry/Random.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/ambient/EffectLibrary.h"
#include "objects/ambient/LightEffect.h"
#include "objects/ambient/ParticleEmitter.h"
#include "render/RenderContext.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Checks the effect library and the effects it makes over a scratch data folder, a settings
// backend in memory and a render device that records its calls. Set-up builds the file system,
// settings and classes and fixes the random seed. Many tests turn a few definition lines into one
// effect with Make, and those that need time to pass advance it with Step and compare its state
// with values worked out by hand. The effects are remembered by handle in made, so that tear-down
// can delete them before the settings and the file system go.
class EffectsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        DataFileSystem::Options options;
        options.installFolder = scratch;
        files = std::make_unique<DataFileSystem>(options);
        App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        App::Get().CreateSettings(&settingsHost);
        RegisterAmbientClasses();
        RandomSeed = 1234;
    }
    void TearDown() override {
        // The handles are resolved again here because an effect may have gone since it was made;
        // one that no longer resolves is passed over.
        for (Handle handle : made) {
            if (Control* effect = App::Get().ResolveHandle(handle)) {
                App::Get().DestroyControl(effect);
            }
        }
        App::Get().FlushDeletes();
        App::Get().DeleteSettings();
        App::Get().SetSettingsBackend(nullptr);
        files.reset();
        RenderTest::TearDown();
    }

    void WriteDefinition(const std::string& name, const std::string& text) {
        scratchFolder->Write("data/effect/" + name + ".txt", text);
    }
    // The library over one definition of that text, and the effect it makes.
    template <class T> T* Make(const std::string& text, const Vec3& position = {}, const Vec3& direction = {1, 1, 1}) {
        PropertyList properties;
        MemoryLines(text, properties);
        // Without this an earlier "test" entry would win over the new one, as the first usable
        // definition of a name is the one taken.
        library.Clear();
        library.AddEntry("test", std::move(properties));
        Effect* effect = Keep(library.CreateEffect("test", position, direction));
        EXPECT_NE(effect, nullptr);
        // An effect of another class gives null, so a caller's null check also proves that the
        // definition made the right kind; the cast runs only after that check.
        return effect != nullptr && effect->IsKindOf(T::ClassId) ? static_cast<T*>(effect) : nullptr;
    }
    // The test deletes what it made before the libraries go.
    Effect* Keep(Effect* effect) {
        if (effect != nullptr) {
            made.push_back(effect->GetHandle());
        }
        return effect;
    }
    // The list comes back through a parameter because ASSERT_TRUE can be used only in a function
    // that returns void. A failure returns from this function alone; the caller goes on.
    static void MemoryLines(const std::string& text, PropertyList& out) {
        MemoryStream stream;
        stream.SetData(text.data(), static_cast<uint32_t>(text.size()));
        ASSERT_TRUE(out.Load(stream)) << text;
    }
    // One frame of the given length for the effect, as the walkthrough's frame runs it.
    static void Step(Effect& effect, float seconds) {
        // The clock moves first, so that the effect updates with the new game time and this
        // frame's length.
        RunFixedFrame(seconds);
        effect.UpdateEffect();
    }
    static void SetTimeOfDay(const char* name) {
        Settings& settings = *App::Get().GetSettings();
        for (int32_t i = 0; i < TimeOfDayCount; ++i) {
            if (settings.GetTimeOfDay(i).name == name) {
                settings.SetTimeOfDay(i);
            }
        }
    }

    std::unique_ptr<DataFileSystem> files;
    SettingsHost settingsHost;
    EffectLibrary library;
    std::vector<Handle> made;
};

// ---- The library ----

TEST_F(EffectsTest, LibraryReadsEveryDefinitionAndLeavesOutFilesThatAreNotNameValueLines) {
    WriteDefinition("Spray", "// a comment\nType=Particle\nMaxParticles=4\n");
    WriteDefinition("lamp", "Type=Light\nFarDist=100\n");
    // One line without an equals sign costs the whole file, not just that line, as the count of 2
    // and the failed CreateEffect below show.
    WriteDefinition("broken", "Type=Particle\nthis line has no equals sign\n");
    // Its content would make a valid light, so it is the extension that keeps it out.
    scratchFolder->Write("data/effect/notes.md", "Type=Light\n");
    EXPECT_TRUE(library.Load());
    ASSERT_EQ(library.GetCount(), 2u);
    EXPECT_EQ(library.GetEntries()[0].name, "Spray");
    EXPECT_EQ(library.GetEntries()[1].name, "lamp");

    // Names compare without regard to case; an unknown name makes nothing and says nothing.
    Effect* spray = Keep(library.CreateEffect("SPRAY", {}, {1, 1, 1}));
    ASSERT_NE(spray, nullptr);
    EXPECT_TRUE(spray->IsKindOf(ClassIds::ParticleEmitter));
    EXPECT_TRUE(spray->IsActive());
    EXPECT_TRUE(spray->GetOwner().IsNull());
    EXPECT_EQ(library.CreateEffect("mist", {}, {}), nullptr);
    EXPECT_EQ(library.CreateEffect("broken", {}, {}), nullptr);

    library.Clear();
    EXPECT_EQ(library.GetCount(), 0u);
    // A folder that is missing is a library of no effects, not a failed load.
    std::filesystem::remove_all(scratch + "/data/effect");
    EXPECT_TRUE(library.Load());
    EXPECT_EQ(library.GetCount(), 0u);
}

TEST_F(EffectsTest, TheFirstDefinitionOfANameWhoseTypeMakesAnEffectWins) {
    PropertyList unknown;
    MemoryLines("Type=Smoke\n", unknown);
    PropertyList sound;
    MemoryLines("Type=Sound\nFile=data\\sound\\splash.wav\n", sound);
    PropertyList light;
    MemoryLines("type=light\nFarDist=50\n", light);
    PropertyList particles;
    MemoryLines("Type=Particle\n", particles);
    // The order of adding is what is tested: Smoke comes first but makes no effect, so the light,
    // second, wins over the sound and the particles.
    library.AddEntry("splash", std::move(unknown));
    library.AddEntry("splash", std::move(light));
    library.AddEntry("Splash", std::move(sound));
    library.AddEntry("splash", std::move(particles));
    Effect* effect = Keep(library.CreateEffect("splash", {}, {0, 0, 1}));
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsKindOf(ClassIds::LightEffect));
    EXPECT_TRUE(effect->IsKindOf(ClassIds::Abstract));
    EXPECT_FALSE(effect->IsKindOf(ClassIds::ParticleEmitter));
    // A sound is an effect like the others: the first of its name wins when no light comes before.
    library.Clear();
    PropertyList second;
    MemoryLines("Type=Sound\nPath=data\\sound\\splash.wav\n", second);
    library.AddEntry("SPLASH", std::move(second));
    Effect* heard = Keep(library.CreateEffect("splash", {}, {0, 0, 1}));
    ASSERT_NE(heard, nullptr);
    EXPECT_TRUE(heard->IsKindOf(ClassIds::SoundEffect));
}

// ---- Particles ----

TEST_F(EffectsTest, EmitterTakesItsRatesAndVelocityFromTheDefinition) {
    struct Case {
        const char* keys;
        float spawnInterval;
        float frameInterval;
    };
    // An interval is one over its rate: 1 / 20 = 0.05 and 1 / 8 = 0.125. Very low rates are held:
    // 1 / 0.005 would be 200 but gives 100, and 1 / 0.5 would be 2 but gives 1, the same as with
    // no keys.
    const Case cases[] = {
        {"", 100.0f, 1.0f},
        {"ParticlesSec=0.005\nTexAnimFps=0.5\n", 100.0f, 1.0f},
        {"ParticlesSec=20\nTexAnimFps=8\n", 0.05f, 0.125f},
    };
    for (const Case& c : cases) {
        auto* emitter = Make<ParticleEmitter>(std::string("Type=Particle\n") + c.keys);
        ASSERT_NE(emitter, nullptr) << c.keys;
        EXPECT_FLOAT_EQ(emitter->GetSpawnInterval(), c.spawnInterval) << c.keys;
        EXPECT_FLOAT_EQ(emitter->GetFrameInterval(), c.frameInterval) << c.keys;
    }
    auto* emitter = Make<ParticleEmitter>("Type=Particle\nVel=1,2,0\nPos=0,5,0\nAccel=0,-9,0\n", {10, 0, 0}, {0, 1, 1});
    ASSERT_NE(emitter, nullptr);
    // The direction scales the velocity axis by axis: (1,2,0) times (0,1,1) is (0,2,0). The
    // definition's position is added to the effect's: (0,5,0) plus (10,0,0).
    EXPECT_EQ(emitter->GetBaseVelocity(), Vec3(0, 2, 0));
    EXPECT_EQ(emitter->GetEmissionPoint(), Vec3(10, 5, 0));
    EXPECT_EQ(emitter->GetAcceleration(), Vec3(0, -9, 0));
    // The first birth is staggered by up to a second.
    const float now = App::Get().GetGameTime();
    EXPECT_LE(emitter->GetLastSpawnTime(), now);
    EXPECT_GE(emitter->GetLastSpawnTime(), now - 1.0f);
    // A name without a number is one frame.
    EXPECT_EQ(emitter->GetFrames().size(), 1u);
}

TEST_F(EffectsTest, ParticlesAreBornOnePerFrameMoveAgeAndStopAtTheCap) {
    auto* emitter = Make<ParticleEmitter>("Type=Particle\nVel=0,10,0\nAccel=0,-20,0\nMinSize=4\nMaxSize=4\n"
                                          "MinSizeVel=-8\nMaxSizeVel=-8\nMinLife=10\nMaxLife=10\n"
                                          "ParticlesSec=1000\nMaxParticles=3\n");
    ASSERT_NE(emitter, nullptr);
    // However high the rate, one birth per frame.
    Step(*emitter, 1.0f);
    EXPECT_EQ(emitter->GetParticles().size(), 1u);
    const Particle born = emitter->GetParticles()[0];
    EXPECT_FLOAT_EQ(born.alpha, 1.0f);
    // The fade takes the whole life: from 1 to 0 in 10 seconds is -0.1 a second.
    EXPECT_FLOAT_EQ(born.alphaVelocity, -0.1f);
    EXPECT_LE(born.position.y, 10.0f * ParticleEmitter::StartSpread + 1e-4f);
    EXPECT_FLOAT_EQ(born.deathTime, App::Get().GetGameTime() + 10.0f);

    Step(*emitter, 0.25f);
    const Particle moved = emitter->GetParticles()[0];
    // The velocity changes first, 10 - 20 * 0.25 = 5, and the position then moves by the new
    // velocity, 1.25; the old one would have given 2.5. Size goes 4 - 8 * 0.25 = 2 and alpha 1 -
    // 0.1 * 0.25 = 0.975.
    EXPECT_FLOAT_EQ(moved.velocity.y, 5.0f);
    EXPECT_FLOAT_EQ(moved.position.y, born.position.y + 5.0f * 0.25f);
    EXPECT_FLOAT_EQ(moved.size, 2.0f);
    EXPECT_FLOAT_EQ(moved.alpha, 0.975f);
    // A size never goes below 0.
    Step(*emitter, 0.5f);
    EXPECT_FLOAT_EQ(emitter->GetParticles()[0].size, 0.0f);
    EXPECT_EQ(emitter->GetParticles().size(), 3u);

    // At the cap every birth takes the oldest record: the population stays, nothing is allocated.
    for (int frame = 0; frame < 5; ++frame) {
        Step(*emitter, 0.1f);
        EXPECT_EQ(emitter->GetParticles().size(), 3u);
        EXPECT_EQ(emitter->GetFreeCount(), 0u);
    }
    // Inactive, the emitter lives on and its particles age and die.
    emitter->SetActive(false);
    // Longer than the 10 seconds of life, so one update ends the particles whatever their age;
    // their three records wait in the free list for later births.
    Step(*emitter, 11.0f);
    EXPECT_TRUE(emitter->UpdateEffect());
    EXPECT_TRUE(emitter->GetParticles().empty());
    EXPECT_EQ(emitter->GetFreeCount(), 3u);
    Step(*emitter, 1.0f);
    EXPECT_TRUE(emitter->GetParticles().empty());
}

// A definition's numbers that are not finite read as their keys' defaults, with a warning in the log, and
// the effect runs: "Vel=inf,0,0" once ended the walkthrough at the first birth of a particle.
TEST_F(EffectsTest, NumbersThatAreNotFiniteReadAsTheirDefaults) {
    auto* emitter = Make<ParticleEmitter>("Type=Particle\nPos=nan,0,0\nVel=inf,0,0\nAccel=0,-inf,0\nMaxDeltaH=inf\n"
                                          "MaxDeltaP=nan\nMinSize=nan\nMaxSize=4\nMinSizeVel=-inf\nMinLife=nan\n"
                                          "MaxLife=10\nParticlesSec=10\nTexAnimFps=nan\nMaxParticles=3\nAlpha=inf\n");
    ASSERT_NE(emitter, nullptr);
    for (int frame = 0; frame < 4; ++frame) {
        Step(*emitter, 0.5f);
    }
    ASSERT_FALSE(emitter->GetParticles().empty());
    for (const Particle& p : emitter->GetParticles()) {
        for (float value : {p.position.x, p.position.y, p.position.z, p.velocity.x, p.velocity.y, p.velocity.z,
                            p.acceleration.y, p.size, p.sizeVelocity, p.alpha, p.alphaVelocity, p.deathTime}) {
            EXPECT_TRUE(std::isfinite(value));
        }
    }
    // The warning quotes the whole value, and one bad component makes the whole vector fall back
    // to its default.
    EXPECT_TRUE(LogHas("Vel=inf,0,0 is not a finite number, its default is used")) << Log();
    EXPECT_TRUE(LogHas("MaxDeltaH=inf is not a finite number"));

    auto* light = Make<LightEffect>("Type=Light\nColor=nan,1,1\nMaxIntensity=inf\nInnerAngle=inf\nOuterAngle=nan\n"
                                    "NearDist=nan\nFarDist=inf\nCoronaRadius=nan\n");
    ASSERT_NE(light, nullptr);
    Step(*light, 0.1f);
    const LightSource& source = light->GetLight();
    for (float value : {source.color.x, source.color.y, source.color.z, source.maxIntensity, source.innerAngle,
                        source.outerAngle, source.nearDistance, source.farDistance, light->GetCoronaRadius()}) {
        EXPECT_TRUE(std::isfinite(value));
    }
}

// A particle survives the update it is born in and dies at the next, even one of length 0: with a
// life of 0 the death time equals the current time, so equality has to count as dead. With a
// negative life it already lies in the past.
TEST_F(EffectsTest, AParticleWithoutALifeIsDeadAtTheNextUpdateEvenAtFrameTimeZero) {
    for (const char* life : {"MinLife=0\nMaxLife=0\n", "MinLife=-2\nMaxLife=-1\n"}) {
        auto* emitter = Make<ParticleEmitter>(std::string("Type=Particle\nParticlesSec=1\nMaxParticles=5\n") + life);
        ASSERT_NE(emitter, nullptr);
        Step(*emitter, 1.0f);
        ASSERT_EQ(emitter->GetParticles().size(), 1u) << life;
        // No fade rate can come from a life of 0, which would divide by zero, or from a negative
        // one, which would make the particle grow brighter.
        EXPECT_EQ(emitter->GetParticles()[0].alphaVelocity, 0.0f) << life;
        Step(*emitter, 0.0f);
        EXPECT_TRUE(emitter->GetParticles().empty()) << life;
        EXPECT_EQ(emitter->GetFreeCount(), 1u) << life;
    }
}

TEST_F(EffectsTest, ASeededEmitterDrawsTheSameParticlesAndAnimatesItsFrames) {
    reader.AddImage("data\\effect\\foam00.tga", Platform::Image(4, 4, 0x80FFFFFF));
    reader.AddImage("data\\effect\\foam01.tga", Platform::Image(4, 4, 0x80FFFFFF));
    reader.AddImage("data\\effect\\foam02.tga", Platform::Image(4, 4, 0x80FFFFFF));
    const std::string text = "Type=Particle\nVel=0,30,0\nMaxDeltaH=180\nMaxDeltaP=20\nMinSize=1\nMaxSize=3\n"
                             "MinLife=1\nMaxLife=2\nMinAngleVel=-90\nMaxAngleVel=90\nParticlesSec=50\n"
                             "MaxParticles=50\nTexAnimFps=10\nTexture=data\\effect\\foam%02d.tga\n";
    std::vector<Particle> runs[2];
    for (auto& run : runs) {
        // The seed is set before Make because making the emitter already draws a random number,
        // for the stagger of its first birth.
        RandomSeed = 77;
        auto* emitter = Make<ParticleEmitter>(text);
        ASSERT_NE(emitter, nullptr);
        ASSERT_EQ(emitter->GetFrames().size(), 3u);
        Step(*emitter, 1.0f);
        ASSERT_EQ(emitter->GetParticles().size(), 1u);
        // Born with frame 0; its frame time starts at 0, so the first update moves it on.
        EXPECT_EQ(emitter->GetParticles()[0].frame, 0);
        Step(*emitter, 0.02f);
        EXPECT_EQ(emitter->GetParticles()[0].frame, 1);
        // At 10 frames a second a frame lasts 0.1 second. Only 0.05 has passed since the last
        // change, so frame 1 stays; the next step brings it to 0.11 and frame 2 comes.
        Step(*emitter, 0.05f);
        EXPECT_EQ(emitter->GetParticles()[0].frame, 1);
        Step(*emitter, 0.06f);
        EXPECT_EQ(emitter->GetParticles()[0].frame, 2);
        run = emitter->GetParticles();
        const Particle& first = run[0];
        // The random spread turns the velocity without changing its length, and the definition
        // gives no acceleration that would add to it.
        EXPECT_NEAR(first.velocity.Length(), 30.0f, 1e-3f);
        EXPECT_GE(first.deathTime - first.frameTime, 0.0f);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_EQ(runs[0][i].position, runs[1][i].position);
        EXPECT_EQ(runs[0][i].size, runs[1][i].size);
        EXPECT_EQ(runs[0][i].angularVelocity, runs[1][i].angularVelocity);
    }
}

TEST_F(EffectsTest, AllParticlesDrawAsOneSortedItemInOnePass) {
    auto* emitter = Make<ParticleEmitter>("Type=Particle\nMinLife=5\nMaxLife=5\nMinSize=2\nMaxSize=2\n"
                                          "ParticlesSec=100\nMaxParticles=10\nAlpha=0.5\n",
                                          {0, 0, 30});
    ASSERT_NE(emitter, nullptr);
    Transform view;
    view.SetLookAt(Vec3(0, 0, -10), Vec3(0, 0, 30), Vec3(0, 1, 0));
    RenderContext context(view, PerspectiveFov(1.2f, 4.0f / 3.0f, 1.0f, 1000.0f));
    emitter->Render(&context);
    EXPECT_EQ(RenderContext::GetTransparentCount(), 0u) << "nothing to draw before the first birth";
    for (int i = 0; i < 3; ++i) {
        Step(*emitter, 0.5f);
    }
    emitter->Render(&context);
    EXPECT_EQ(RenderContext::GetTransparentCount(), 1u);
    device->spriteFans.clear();
    context.FlushTransparent();
    ASSERT_EQ(device->spriteFans.size(), 3u);
    // The newest particle, drawn last, has not faded yet: the emitter's own alpha.
    EXPECT_EQ(device->spriteFans.back()[0].color >> 24, 0x7Fu);
    // The emitter's alpha is 0.5 * 255 = 127.5, cut to 127 or 0x7F. The first sprite is the
    // oldest, which has aged two steps, 1 of its 5 seconds, and so is fainter.
    EXPECT_LT(device->spriteFans.front()[0].color >> 24, 0x7Fu);
    EXPECT_EQ(device->CallsStartingWith("SelectShader 15").size(), 1u);
}

// ---- Lights ----

TEST_F(EffectsTest, LightFallsOffWithDistanceAndCone) {
    auto* point = Make<LightEffect>("Type=Light\nLightType=Point\nColor=1,0.5,0.25\nMaxIntensity=2\nNearDist=10\n"
                                    "FarDist=110\nOuterAngle=40\nInnerAngle=10\n");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetLight().type, LightType::Point);
    // The definition gives 40 and 10, but a point light has no cone, so both are dropped.
    EXPECT_EQ(point->GetLight().innerAngle, 0.0f);
    EXPECT_EQ(point->GetLight().outerAngle, 0.0f);
    BoundingBox box;
    point->GetBounds(box);
    EXPECT_EQ(box.min, Vec3(-110, -110, -110));
    EXPECT_EQ(box.max, Vec3(110, 110, 110));

    struct Case {
        Vec3 at;
        float expectedRed;
    };
    // With t = (distance - near) / (far - near) the falloff is 1 - t * t, times an intensity of 2.
    // At 60, t is 0.5 and the red is 1.5. At t = 0.976 the falloff is 0.047, under the cut;
    // doubled it would be 0.095, so the cut comes before the intensity.
    const Case cases[] = {
        {{0, 0, 0}, 2.0f},                 // at the light
        {{0, 10, 0}, 2.0f},                // at the near distance: full
        {{0, 60, 0}, 2.0f * 0.75f},        // half way: 1 - 0.5^2
        {{0, 0, 110}, 0.0f},               // at the far distance: black
        {{0, 0, 10 + 100 * 0.976f}, 0.0f}, // below the cut of 0.05: black, not a faint tint
    };
    for (const Case& c : cases) {
        Vec3 colour;
        // The third argument has no effect on the result: (0,1,0) here and zero for the
        // directional light below both give 0.75 half way, per unit of intensity.
        point->Illuminate(colour, c.at, Vec3(0, 1, 0));
        EXPECT_NEAR(colour.x, c.expectedRed, 1e-4f) << c.at.x << "," << c.at.y << "," << c.at.z;
        EXPECT_NEAR(colour.y, c.expectedRed * 0.5f, 1e-4f);
    }
    // Any word beginning "dir" is directional, and a directional light lights like a point light.
    auto* directional = Make<LightEffect>("Type=Light\nLightType=DIRECTIONAL\nColor=1,1,1\nFarDist=110\nNearDist=10\n");
    ASSERT_NE(directional, nullptr);
    EXPECT_EQ(directional->GetLight().type, LightType::Directional);
    Vec3 colour;
    directional->Illuminate(colour, {0, 60, 0}, {});
    EXPECT_NEAR(colour.x, 0.75f, 1e-5f);
    // Other words keep the spot light the effect starts as.
    EXPECT_EQ(Make<LightEffect>("Type=Light\nLightType=Lamp\n")->GetLight().type, LightType::Spot);
}

// The angles are measured from the axis: full inside 20 degrees, falling off to 40, dark beyond.
// Near and far distance are equal and the samples lie 50 away, so distance takes nothing off and
// cone and cosine can be seen alone.
TEST_F(EffectsTest, SpotLightLightsItsConeOnly) {
    const Vec3 down(0, -1, 0);
    auto* spot = Make<LightEffect>("Type=Light\nLightType=Spot\nColor=1,1,1\nFarDist=1000\nNearDist=1000\n"
                                   "InnerAngle=20\nOuterAngle=40\n",
                                   {0, 100, 0}, down);
    ASSERT_NE(spot, nullptr);
    auto at = [&](float degrees) {
        const float a = degrees * 0.017453292f;
        Vec3 colour;
        spot->Illuminate(colour, Vec3(std::sin(a) * 50, 100 - std::cos(a) * 50, 0), {});
        return colour.x;
    };
    EXPECT_NEAR(at(0), 1.0f, 1e-5f);
    // Half way between the angles, t = (30 - 20) / (40 - 20) = 0.5, so the falloff is 1 - 0.25 =
    // 0.75; times the cosine of 30 degrees, 0.866, that is 0.65.
    EXPECT_NEAR(at(30), std::cos(30 * 0.017453292f) * 0.75f, 1e-4f);
    EXPECT_EQ(at(40.5f), 0.0f);
    EXPECT_EQ(at(120), 0.0f);
    // With both angles equal the falloff inside the cone is never applied.
    auto* sharp = Make<LightEffect>("Type=Light\nColor=1,1,1\nFarDist=1000\nNearDist=1000\nInnerAngle=30\n"
                                    "OuterAngle=30\n",
                                    {0, 100, 0}, down);
    ASSERT_NE(sharp, nullptr);
    Vec3 colour;
    // 0.5 radians is 28.6 degrees, inside the 30, so just the cosine, about 0.878, remains.
    sharp->Illuminate(colour, Vec3(std::sin(0.5f) * 50, 100 - std::cos(0.5f) * 50, 0), {});
    EXPECT_NEAR(colour.x, std::cos(0.5f), 1e-4f);
}

// Each case without a corona changes one condition against the lit lamp: daytime, no radius, or
// coronas switched off in the settings. A new light is made for each, since a corona made earlier
// would hide the answer.
TEST_F(EffectsTest, CoronaComesOnlyWithARadiusWhileTheLampsAreLit) {
    const char* lamp = "Type=Light\nLightType=Point\nColor=1,1,1\nFarDist=300\nCoronaRadius=12\n";
    SetTimeOfDay("noon");
    auto* byDay = Make<LightEffect>(lamp);
    ASSERT_NE(byDay, nullptr);
    EXPECT_TRUE(byDay->UpdateEffect());
    EXPECT_EQ(byDay->GetCorona(), nullptr);

    SetTimeOfDay("evening");
    auto* noRadius = Make<LightEffect>("Type=Light\nLightType=Point\nColor=1,1,1\nFarDist=300\n");
    ASSERT_NE(noRadius, nullptr);
    noRadius->UpdateEffect();
    EXPECT_EQ(noRadius->GetCorona(), nullptr);

    auto* atNight = Make<LightEffect>(lamp);
    ASSERT_NE(atNight, nullptr);
    EXPECT_EQ(atNight->GetCoronaTexture(), "data\\ui\\corona_garden_point.bmp");
    atNight->UpdateEffect();
    ASSERT_NE(atNight->GetCorona(), nullptr);
    EXPECT_FLOAT_EQ(atNight->GetCorona()->GetFarDistance(), LightEffect::CoronaFarDistance);
    Corona* first = atNight->GetCorona();
    atNight->UpdateEffect();
    EXPECT_EQ(atNight->GetCorona(), first) << "made once";

    App::Get().GetSettings()->SetCoronas(false);
    auto* coronasOff = Make<LightEffect>(lamp);
    coronasOff->UpdateEffect();
    EXPECT_EQ(coronasOff->GetCorona(), nullptr);
}

} // namespace
