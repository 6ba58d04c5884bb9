// The program without sound output: the system opens nothing and says so, sounds load empty through the
// shared library, and the effect library offers no effect.
#include "sound/SoundSystem.h"

#include "core/App.h"
#include "core/LogFile.h"
#include "objects/ambient/EffectLibrary.h"
#include "sound/WaveBuffer.h"
#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundSystem, RunsSilentAndSoundsLoadEmpty) {
    const ScratchFolder scratch;
    const std::string logPath = scratch.File("sound-log.txt");
    App& app = App::Get();
    ASSERT_TRUE(app.OpenLog(logPath.c_str()));
    app.CreateLibraries();
    {
        SoundSystem sound;
        EXPECT_EQ(SoundSystem::GetCurrent(), &sound);
        EXPECT_FALSE(sound.Init(nullptr));
        EXPECT_FALSE(sound.HasDevice());
        sound.SetMasterVolume(140);
        EXPECT_EQ(sound.GetMasterVolume(), 100);
        sound.SetMasterVolume(-5);
        EXPECT_EQ(sound.GetMasterVolume(), 0);
        sound.SetListener(Vec3(1, 2, 3), Vec3(0, 0, 1), Vec3(0, 1, 0));

        WaveBuffer* splash = GetSound("data\\sound\\Splash.wav", true);
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->IsPositional());
        EXPECT_FALSE(splash->HasBuffer());
        // Loaded, though empty: the next use neither loads nor logs again.
        EXPECT_TRUE(splash->IsLoaded());
        EXPECT_EQ(GetSound("DATA\\SOUND\\splash.wav", false), splash);

        EffectLibrary effects;
        EXPECT_TRUE(effects.Load());
        EXPECT_EQ(effects.CreateEffect("light_lamp", Vec3(), Vec3(0, -1, 0)), nullptr);
    }
    EXPECT_EQ(SoundSystem::GetCurrent(), nullptr);
    app.DeleteLibraries();
    LogFile::Get().Close();

    const std::string log = ReadWholeFile(logPath);
    EXPECT_NE(log.find("sound is off"), std::string::npos);
    const std::string unable = "Unable to load data/sound/Splash.wav: sound is disabled";
    const size_t first = log.find(unable);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(unable, first + 1), std::string::npos);
}

} // namespace
