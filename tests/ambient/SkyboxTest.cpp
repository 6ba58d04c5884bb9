// The sky: it takes the scene's sky slot, its faces follow the time of day by name, it stays centred on
// the eye, and in the walkthrough it shows the sun's glow by day and the moon by night.
#include "SkyFixture.h"

#include "core/App.h"
#include "core/MemoryStream.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/View.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/RenderContext.h"

#include <string>
#include <vector>

using skyfixture::SkyTest;

namespace {

// Names come in the order in which the model hands out its meshes, which the time of day test
// relies on. A face without a texture gives an empty name, so the count still matches the faces.
// The shader of each face is checked on the way.
std::vector<std::string> FaceTextures(Skybox& sky) {
    std::vector<Mesh*> meshes;
    sky.GetModel()->CollectMeshes(meshes);
    std::vector<std::string> names;
    for (Mesh* mesh : meshes) {
        EXPECT_EQ(mesh->material.shader, ShaderRow::Sky);
        names.push_back(mesh->material.baseTexture.Get() != nullptr ? mesh->material.baseTexture->GetName() : "");
    }
    return names;
}

// The target is the eye plus the direction, so equal directions give the same turn from any eye,
// and only the position differs.
RenderContext LookFrom(const Vec3& eye, const Vec3& direction = Vec3(1, 0.2f, 0.5f)) {
    Transform view;
    view.SetLookAt(eye, eye + direction, Vec3(0, 1, 0));
    return RenderContext(view, PerspectiveFov(1.2f, 4.0f / 3.0f, 6.0f, 24000.0f));
}

} // namespace

TEST_F(SkyTest, TakesTheScenesSkySlotAndCannotBeSelected) {
    sky = MakeSky();
    ASSERT_NE(sky, nullptr) << "the scene's stand-in kept the slot";
    EXPECT_STREQ(sky->GetClassName(), "Skybox");
    EXPECT_TRUE(sky->IsKindOf(ClassIds::Skybox));
    EXPECT_EQ(sky->GetFlags() & (ObjectFlags::LitReceiver | ObjectFlags::LitCaster), 0u);
    EXPECT_EQ(Skybox::GetSceneSky(), sky);
    // It draws first, but stands in the list, and in documents, where every object does.
    EXPECT_EQ(sky->GetRenderPriority(), 0x1000000u);
    EXPECT_EQ(sky->GetListOrder(), 10u);
    EXPECT_EQ(sky->GetBounds().GetSize().Length(), 0.0f);
    // The request is made on purpose: the sky has to refuse it by itself.
    sky->SetSelected(true);
    EXPECT_FALSE(sky->IsSelected());
    // The model is the box around the eye, scaled out to the lot's size.
    ASSERT_NE(sky->GetModel(), nullptr);
    EXPECT_FLOAT_EQ(sky->GetModel()->GetRoot().GetMatrix()._11, Skybox::ModelScale);
    EXPECT_EQ(FaceTextures(*sky).size(), 6u);
}

class SkyTimeOfDayTest : public SkyTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(SkyTimeOfDayTest, FacesAndMoonFollowTheTimeOfDay) {
    sky = MakeSky();
    ASSERT_NE(sky, nullptr);
    Settings& settings = *App::Get().GetSettings();
    const int32_t index = GetParam();
    settings.SetTimeOfDay(index);
    const TimeOfDay& entry = settings.GetTimeOfDay(index);
    EXPECT_EQ(sky->GetTimeOfDayIndex(), index);
    const std::vector<std::string> expected = {"right", "left", "top", "bottom", "front", "back"};
    std::vector<std::string> names = FaceTextures(*sky);
    ASSERT_EQ(names.size(), expected.size());
    for (size_t i = 0; i < names.size(); ++i) {
        // For the entry "evening" the first face must be data\skybox\evening_right.jpg. Comparing
        // by position also catches two faces that have changed places.
        EXPECT_EQ(names[i], "data\\skybox\\" + entry.name + "_" + expected[i] + ".jpg");
    }
    EXPECT_EQ(sky->GetMoonTexture() != nullptr, entry.night) << entry.name;
    // A new instance keeps the scale the sky was registered with.
    EXPECT_FLOAT_EQ(sky->GetModel()->GetRoot().GetMatrix()._22, Skybox::ModelScale);
}

// Range leaves out its end, so the indexes run from 0 to TimeOfDayCount - 1.
INSTANTIATE_TEST_SUITE_P(SixTimes, SkyTimeOfDayTest, ::testing::Range(0, TimeOfDayCount));

TEST_F(SkyTest, ALoadedSkyRegistersItselfAndKeepsOnlyTheObjectKeys) {
    // The time is set in the settings only. As the saved text does not hold it, the loaded sky can
    // have index 4 from nowhere but there.
    App::Get().GetSettings()->SetTimeOfDay(4);
    sky = MakeSky();
    ASSERT_NE(sky, nullptr);
    MemoryStream stream;
    stream.SetSize(1 << 16);
    {
        Persist writer(&stream);
        sky->Save(&writer);
    }
    // The stream was sized to 65536 bytes up front, so Tell, not the size, gives the part that was
    // written.
    const std::string saved(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
    EXPECT_EQ(saved.find("TimeOfDay"), std::string::npos) << saved;

    // Made without MakeSky, so nothing here registers it; taking the slot is left to Load.
    auto* loaded = dynamic_cast<Skybox*>(App::Get().CreateControl(ClassIds::Skybox));
    ASSERT_NE(loaded, nullptr);
    MemoryStream input;
    input.SetData(saved.data(), static_cast<uint32_t>(saved.size()));
    Persist persist(&input);
    loaded->Load(&persist);
    EXPECT_EQ(Skybox::GetSceneSky(), loaded);
    EXPECT_EQ(loaded->GetTimeOfDayIndex(), 4);
    ASSERT_NE(loaded->GetModel(), nullptr);
    EXPECT_FLOAT_EQ(loaded->GetModel()->GetRoot().GetMatrix()._33, Skybox::ModelScale);
    App::Get().DestroyControl(loaded);
    // The slot is left empty; the earlier sky does not come back into it.
    EXPECT_EQ(Skybox::GetSceneSky(), nullptr);
}

TEST_F(SkyTest, TheSameTimeOfDayAgainChangesNothing) {
    sky = MakeSky();
    ASSERT_NE(sky, nullptr);
    Model* before = sky->GetModel();
    // The reader logs its reads, so an equal count afterwards shows that no face was loaded again.
    const size_t reads = reader.reads.size();
    sky->SetTimeOfDay(sky->GetTimeOfDayIndex());
    EXPECT_EQ(sky->GetModel(), before);
    EXPECT_EQ(reader.reads.size(), reads);
    // An index outside the six keeps what the sky has.
    sky->SetTimeOfDay(TimeOfDayCount);
    EXPECT_EQ(sky->GetModel(), before);
}

TEST(SkyFaceNames, ReplaceTheFirstMorningInAnyCase) {
    struct Case {
        const char* name;
        const char* timeOfDay;
        const char* expected;
    };
    // The match includes the underscore, so "morningtop" stays as it is. Only the first match is
    // replaced, and the new name keeps its own capitals, as "Sunset" does.
    const Case cases[] = {
        {"data\\skybox\\morning_top.jpg", "noon", "data\\skybox\\noon_top.jpg"},
        {"data\\skybox\\MORNING_top.jpg", "Sunset", "data\\skybox\\Sunset_top.jpg"},
        {"data\\skybox\\morning_a_morning_b.jpg", "evening", "data\\skybox\\evening_a_morning_b.jpg"},
        {"data\\skybox\\morningtop.jpg", "noon", "data\\skybox\\morningtop.jpg"},
        {"data\\skybox\\clouds.jpg", "noon", "data\\skybox\\clouds.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Skybox::FaceTextureFor(c.name, c.timeOfDay), c.expected) << c.name;
    }
}

TEST_F(SkyTest, StaysCentredOnTheEyeAndHandsTheViewBack) {
    sky = MakeSky();
    ASSERT_NE(sky, nullptr);
    std::vector<Matrix> skyViews;
    for (const Vec3& eye : {Vec3(0, 60, 0), Vec3(2000, 300, -1500)}) {
        skyfixture::ViewRecordingDevice& recorder = Recorder();
        recorder.drawViews.clear();
        RenderContext context = LookFrom(eye);
        sky->Render(&context);
        ASSERT_EQ(recorder.drawViews.size(), 6u) << "one draw per face";
        for (const Matrix& view : recorder.drawViews) {
            // No translation in the view means the eye sits at the centre of the box, wherever the
            // walker stands.
            EXPECT_EQ(view.GetTranslation().Length(), 0.0f);
        }
        skyViews.push_back(recorder.drawViews.front());
        // The main context's camera is on the device again afterwards.
        EXPECT_EQ(recorder.currentView.GetTranslation().x, context.GetView().GetTranslation().x);
    }
    // The same turn from two eyes gives the same sky.
    for (int i = 0; i < 16; ++i) {
        // Compares all sixteen elements, starting from _11. The tolerance is for rounding: adding
        // the direction to an eye at 2000 loses more digits than adding it to one at 0.
        EXPECT_NEAR((&skyViews[0]._11)[i], (&skyViews[1]._11)[i], 1e-4f);
    }
}

TEST_F(SkyTest, DrawsNothingWhenCapturedOrSwitchedOff) {
    sky = MakeSky();
    ASSERT_NE(sky, nullptr);
    RenderContext context = LookFrom(Vec3(0, 60, 0));
    Recorder().captureState = CaptureState::Captured;
    sky->Render(&context);
    EXPECT_TRUE(Recorder().drawViews.empty());
    // Put back to None so that the second half can only be explained by the view flag.
    Recorder().captureState = CaptureState::None;
    App::Get().GetSettings()->viewFlags |= Skybox::ViewFlagNoSky;
    sky->Render(&context);
    EXPECT_TRUE(Recorder().drawViews.empty());
}

// The first three fields set the scene up; flare and moon are what the sky must then show.
struct WalkthroughCase {
    const char* time;
    bool coronas;
    bool software;
    bool flare;
    bool moon;
};

class SkyWalkthroughTest : public SkyTest, public ::testing::WithParamInterface<WalkthroughCase> {};

TEST_P(SkyWalkthroughTest, SunGlowByDayMoonByNight) {
    const WalkthroughCase& c = GetParam();
    Settings& settings = *App::Get().GetSettings();
    settings.SetCoronas(c.coronas);
    for (int32_t i = 0; i < TimeOfDayCount; ++i) {
        // Cases name their time instead of giving an index. A name that matches no entry would
        // leave the time of day unchanged.
        if (settings.GetTimeOfDay(i).name == c.time) {
            settings.SetTimeOfDay(i);
        }
    }
    device->software = c.software;
    sky = MakeSky();
    ASSERT_NE(sky, nullptr);
    scene->realtime = true;
    // The sky was made before the walkthrough was switched on, so its model has to be built again
    // to take the glow in.
    sky->MarkForRebuild();
    sky->RefreshModel();
    EXPECT_EQ(sky->GetSunFlare() != nullptr, c.flare);

    // Towards where the sun or the moon stands.
    RenderContext context = LookFrom(Vec3(100, 60, 100), settings.GetTimeOfDay().sunDirection * -1.0f);
    device->screenFans.clear();
    sky->Render(&context);
    // A new glow has not faded in yet, so only the moon can show.
    EXPECT_EQ(!device->screenFans.empty(), c.moon);
    EXPECT_EQ(RenderContext::GetTransparentCount(), 0u);
}

// The glow needs coronas on, a device that is not software, and the right time: sunrise has none
// even with coronas. The moon does not depend on the coronas setting.
INSTANTIATE_TEST_SUITE_P(Cases, SkyWalkthroughTest,
                         ::testing::Values(WalkthroughCase{"noon", true, false, true, false},
                                           WalkthroughCase{"morning", true, true, false, false},
                                           WalkthroughCase{"noon", false, false, false, false},
                                           WalkthroughCase{"sunrise", true, false, false, false},
                                           WalkthroughCase{"evening", true, false, false, true},
                                           WalkthroughCase{"evening", false, false, false, true}));

TEST_F(SkyTest, SunGlowFollowsTheCameraAndOutlivesATimeOfDayChange) {
    Settings& settings = *App::Get().GetSettings();
    settings.SetCoronas(true);
    settings.SetTimeOfDay(2);
    sky = MakeSky();
    ASSERT_NE(sky, nullptr);
    View view(-1, 0);
    view.InstallServices();
    // Must come before RefreshModel, as the glow belongs to the walkthrough only.
    scene->realtime = true;
    sky->RefreshModel();
    Corona* flare = sky->GetSunFlare();
    ASSERT_NE(flare, nullptr);
    ASSERT_NE(flare->GetTexture(), nullptr);
    EXPECT_EQ(flare->GetTexture()->GetName(), Skybox::SunTexture);
    EXPECT_FLOAT_EQ(flare->GetSize(), 80.0f);
    EXPECT_FLOAT_EQ(flare->GetNearDistance(), Corona::NoFadeDistance);

    const Vec3 sun = settings.GetTimeOfDay().sunDirection;
    for (const Vec3& eye : {Vec3(0, 60, 0), Vec3(1500, 80, -700)}) {
        view.GetCurrentCamera().eye = eye;
        RunFixedFrame(0.125f);
        sky->Update();
        const Vec3 offset = flare->GetPosition() - eye;
        EXPECT_NEAR(offset.Length(), Skybox::SunDistance, 0.5f);
        // Together with the length this fixes the direction too: for a unit sun vector, a dot
        // product of minus the full distance is reached only straight against the light.
        EXPECT_NEAR(offset.Dot(sun), -Skybox::SunDistance, 0.5f);
    }
    // Nothing stood between the eye and the sun, so the glow has faded in.
    EXPECT_TRUE(flare->IsVisible());
    // The two passes of the loop were enough for the whole fade.
    EXPECT_FLOAT_EQ(flare->GetFade(), 1.0f);

    // Evening during the walkthrough: the faces change at once, the glow stays until the walk ends and is
    // drawn instead of the moon.
    settings.SetTimeOfDay(5);
    EXPECT_EQ(FaceTextures(*sky).front(), "data\\skybox\\evening_right.jpg");
    EXPECT_EQ(sky->GetSunFlare(), flare);
    RenderContext context = LookFrom(view.GetCurrentCamera().eye, sun * -1.0f);
    device->screenFans.clear();
    sky->Render(&context);
    EXPECT_TRUE(device->screenFans.empty()) << "the glow waits for the flush";
    context.FlushTransparent();
    // Exactly one fan: a moon drawn beside the glow would make it two.
    ASSERT_EQ(device->screenFans.size(), 1u);
    EXPECT_EQ(device->GetShaderRow(), ShaderRow::Corona);
    EXPECT_EQ(device->screenFans[0][0].color, 0xFFFFFFFFu);
    // Marking the rebuild is enough to let the glow go; no RefreshModel is called before the
    // check.
    sky->MarkForRebuild();
    EXPECT_EQ(sky->GetSunFlare(), nullptr);
}
