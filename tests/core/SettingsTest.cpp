// Settings: defaults, the per-user values in the store, times of day, ambient sounds and the
// dimension filter.
#include "core/Settings.h"
#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/MemoryStream.h"
#include "core/Paths.h"
#include "core/Persist.h"
#include "core/Prompter.h"
#include "core/SettingsBackend.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/RecordingPrompter.h"
#include "support/ScratchFolder.h"

namespace {

// An environment map that loads unless its file is missing.
class MapResource : public Resource {
public:
    MapResource(const std::string& fileName, bool exists) : Resource(fileName), present(exists) {}
    // A resource whose file is missing stays unloaded after Load; the settings can tell the
    // failure only from that state.
    void Load() override {
        if (present) {
            MarkLoaded();
        }
    }
    void Unload() override { MarkUnloaded(); }
    bool present;
};

// Answers the settings from plain fields that a test sets beforehand, and records what the
// settings ask of it.
class FakeHost : public SettingsHost {
public:
    bool IsSoftwareDevice() const override { return software; }
    int32_t GetDesktopWidth() const override { return desktopWidth; }
    bool IsWindowSwitchOn() const override { return windowSwitch; }
    void SetSkyTimeOfDay(int32_t index) override { skyTime = index; }
    // Only cube maps can be made to fail; the flat textures below are present in every test.
    Resource* GetCubeTexture(const std::string& path) override { return Make(path, cubeMapsPresent); }
    Resource* GetTexture(const std::string& path) override { return Make(path, true); }
    void ShowDimensions(bool on) override { dimensionsShown.push_back(on); }
    std::vector<std::string> ListAmbientSounds() const override { return sounds; }

    // Makes a new resource on each call, even for a path asked for before, and keeps it in maps.
    // The pointer stays good until the host goes.
    Resource* Make(const std::string& path, bool present) {
        maps.push_back(std::make_unique<MapResource>(path, present));
        return maps.back().get();
    }

    bool software = false;
    int32_t desktopWidth = 1024;
    bool windowSwitch = false;
    // No time of day has the index -1, so any other value shows that the settings have set the
    // sky.
    int32_t skyTime = -1;
    bool cubeMapsPresent = true;
    std::vector<bool> dimensionsShown;
    std::vector<std::string> sounds;
    // Owns the maps that the settings refer to. The tests declare the host before the settings, so
    // the settings are destroyed first and never outlive their maps.
    std::vector<std::unique_ptr<MapResource>> maps;
};

TEST(Settings, FreshInstallGivesTheDefaults) {
    // An empty store is what a first run finds, so every value below is a built-in default.
    MemorySettingsBackend store;
    FakeHost host;
    Settings settings(store, &host);
    EXPECT_FALSE(settings.IsMetric());
    EXPECT_FALSE(settings.IsRTViewInverted());
    EXPECT_FLOAT_EQ(settings.GetAutoSaveFreq(), 10);
    EXPECT_TRUE(settings.IsAutoSaveEnabled());
    EXPECT_TRUE(settings.IsHWAccelAllowed());
    EXPECT_TRUE(settings.HasCoronas());
    EXPECT_TRUE(settings.HasGamma());
    EXPECT_FALSE(settings.HasAntiAliasing());
    EXPECT_TRUE(settings.IsShowIntro());

    // From here on come mostly the options that are saved with a document rather than in the
    // per-user store.
    EXPECT_EQ(settings.debugFlags, 0u);
    EXPECT_EQ(settings.viewFlags, 12u);
    // This size follows from the host's hardware device and its desktop width of 1024; the next
    // test has the other cases.
    EXPECT_EQ(settings.fullScreenRes[0], 800);
    EXPECT_EQ(settings.fullScreenRes[1], 600);
    EXPECT_EQ(settings.movieRes[0], 640);
    EXPECT_EQ(settings.movieRes[1], 480);
    EXPECT_EQ(settings.movieCodec, 0u);
    EXPECT_EQ(settings.shadowQuality, 2);
    EXPECT_TRUE(settings.fullScreenAllowed);
    EXPECT_FLOAT_EQ(settings.rtViewFactors[0], 0.005f);
    EXPECT_FLOAT_EQ(settings.rtViewFactors[1], 0.005f);
    EXPECT_FLOAT_EQ(settings.rtViewWalkHeight, 60);
    EXPECT_FALSE(settings.rtCameraEnabled);
    EXPECT_EQ(settings.rtCameraIndex, 0);
    EXPECT_TRUE(settings.IsAutoDim());
    EXPECT_TRUE(settings.angleSnap);
    EXPECT_TRUE(settings.gridSnap);
    EXPECT_FLOAT_EQ(settings.gridSize, 24);
    EXPECT_FLOAT_EQ(settings.angleSnapSize, 0.2617994f);
    EXPECT_TRUE(settings.showGrid);
    // Passing false asks for the option as it is set, not for the sound file it leads to.
    EXPECT_EQ(settings.GetAmbientSound(false), "Default");
    EXPECT_EQ(settings.soundVolume, 100);
    EXPECT_FALSE(settings.interactive);
    EXPECT_EQ(settings.GetTimeOfDayIndex(), 1);
    EXPECT_EQ(settings.GetTimeOfDay().name, "morning");
    EXPECT_EQ(settings.windAmt, 2);
    EXPECT_EQ(settings.wildlifeAmt, 2);
    EXPECT_TRUE(settings.walkthroughHelp);
}

TEST(Settings, FullScreenResolutionFollowsDeviceAndDesktop) {
    MemorySettingsBackend store;
    struct Case {
        bool software;
        int32_t width;
        int32_t expectedWidth;
    };
    // A hardware device gets 800 from a desktop width of 800 up and 640 below it, so 799 falls
    // back. A software device gets 640 even on a desktop 1600 wide.
    for (Case c : {Case{false, 1024, 800}, Case{false, 800, 800}, Case{false, 799, 640}, Case{true, 1600, 640}}) {
        FakeHost host;
        host.software = c.software;
        host.desktopWidth = c.width;
        // With the window switch on, full screen is refused in each case; the host's default of
        // off allowed it in the test above. The resolution is chosen all the same.
        host.windowSwitch = true;
        Settings settings(store, &host);
        EXPECT_EQ(settings.fullScreenRes[0], c.expectedWidth) << c.width;
        EXPECT_FALSE(settings.fullScreenAllowed);
    }
}

TEST(Settings, SettersWriteTheStoreAndANewSessionReadsThem) {
    MemorySettingsBackend store;
    {
        // The settings also work without a host, as the stored options need only the store.
        Settings settings(store, nullptr);
        settings.SetMetric(true);
        settings.SetRTViewInverted(true);
        settings.SetAutoSaveEnabled(false);
        // The store holds whole numbers. The running session keeps 7.9, but 7 is written, cut off
        // and not rounded to 8, and the next session starts with 7.
        settings.SetAutoSaveFreq(7.9f);
        EXPECT_FLOAT_EQ(settings.GetAutoSaveFreq(), 7.9f);
        settings.SetHWAccelAllowed(false);
        settings.SetCoronas(false);
        settings.SetGamma(false);
        settings.SetAntiAliasing(true);
        settings.SetShowIntro(false);
    }
    // The fallback of -1 tells a value that was never written from a stored 0.
    auto stored = [&](const char* name) { return store.GetIntOr(SettingsScope::User, UserSettingsKey, name, -1); };
    EXPECT_EQ(stored("Metric"), 1);
    EXPECT_EQ(stored("AutoSaveFreq"), 7);
    EXPECT_EQ(stored("HWAccelAllowed"), 0);
    EXPECT_EQ(stored("antialiasing"), 1); // value names compare without regard to case

    Settings again(store, nullptr);
    EXPECT_TRUE(again.IsMetric());
    EXPECT_TRUE(again.IsRTViewInverted());
    EXPECT_FALSE(again.IsAutoSaveEnabled());
    EXPECT_FLOAT_EQ(again.GetAutoSaveFreq(), 7);
    EXPECT_FALSE(again.IsHWAccelAllowed());
    EXPECT_FALSE(again.HasCoronas());
    EXPECT_FALSE(again.HasGamma());
    EXPECT_TRUE(again.HasAntiAliasing());
    EXPECT_FALSE(again.IsShowIntro());
}

TEST(Settings, TheSettingsStoreKeepsValuesAcrossSessions) {
    ScratchFolder scratch;
    // Sends the per-user store to a file in the scratch folder, so that the test neither reads nor
    // changes the settings used otherwise.
    Platform::SetSettingsStorePath(Platform::SettingsScope::User, scratch.Path() + "/user.settings");
    {
        StoreSettingsBackend store;
        Settings settings(store, nullptr);
        EXPECT_FALSE(settings.IsMetric()); // nothing stored yet
        settings.SetMetric(true);
        settings.SetAutoSaveFreq(7.9f);
        settings.SetShowIntro(false);
    }
    // A new backend and new settings share nothing with the first pair but the file, so what they
    // return must have been written there.
    StoreSettingsBackend store;
    Settings again(store, nullptr);
    EXPECT_TRUE(again.IsMetric());
    EXPECT_FLOAT_EQ(again.GetAutoSaveFreq(), 7);
    EXPECT_FALSE(again.IsShowIntro());
    // Coronas were never set, so the default still holds next to the stored values.
    EXPECT_TRUE(again.HasCoronas());
    auto key = Platform::SettingsKey::Open(Platform::SettingsScope::User, UserSettingsKey);
    ASSERT_NE(key, nullptr);
    // Reads the same value past the settings, straight from the platform's key; the fallback of 0
    // would show a missing one.
    EXPECT_EQ(key->GetInteger("AutoSaveFreq", 0), 7u);
    Platform::SetSettingsStorePath(Platform::SettingsScope::User, "");
}

// A store that cannot be written: each setter says so, the option holds for the run, and the user is
// told once, with the store's file.
TEST(Settings, SettersThatCannotWriteSaySoAndTheUserIsToldOnce) {
    RecordingPrompter prompter;
    App::Get().SetPrompter(&prompter);
    // Programs cannot create files or folders under /proc, not even as root, so every write to
    // this store fails.
    const std::string unwritable = "/proc/quillmere/user.settings";
    Platform::SetSettingsStorePath(Platform::SettingsScope::User, unwritable);
    {
        StoreSettingsBackend store;
        Settings settings(store, nullptr);
        // The setter returns whether the value was stored. The option changes in memory either
        // way, as the next line checks.
        EXPECT_FALSE(settings.SetMetric(true));
        EXPECT_TRUE(settings.IsMetric());
        EXPECT_FALSE(settings.SetShowIntro(false));
        // Two setters have failed by now, but only the first led to a message. The assertion stops
        // the test here, since the next line reads the first text.
        ASSERT_EQ(prompter.texts.size(), 1u);
        EXPECT_NE(prompter.texts[0].find(unwritable), std::string::npos) << prompter.texts[0];
    }
    Platform::SetSettingsStorePath(Platform::SettingsScope::User, "");
    // The prompter is a local object, so the App must let go of it before the test returns.
    App::Get().SetPrompter(nullptr);
}

// A damaged store, and a store that a change through the platform's keys (as the recent-file list makes)
// cannot be written to, are told by the frames once each: not only logged.
TEST(Settings, DamagedAndUnwritableStoresAreToldOnce) {
    RecordingPrompter prompter;
    // Has to come before SetPrompter: a problem still waiting from another test would otherwise
    // land in this prompter and upset the counts below.
    TellSettingsStoreProblems(); // what earlier tests left, unseen
    App::Get().SetPrompter(&prompter);
    ScratchFolder scratch;
    const std::string damaged = scratch.Path() + "/user.settings";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the store is read.
    std::ofstream(damaged) << "these are no settings\n";
    Platform::SetSettingsStorePath(Platform::SettingsScope::User, damaged);
    StoreSettingsBackend store;
    int32_t value = 0;
    // The first round brings the message and the second must add none, although the read fails
    // again.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(store.GetInt(SettingsScope::User, UserSettingsKey, "Metric", value));
        TellSettingsStoreProblems();
    }
    ASSERT_EQ(prompter.texts.size(), 1u);
    // A search backwards from position 0 can only match at the very start, so the result is 0
    // exactly when the message begins with this text.
    EXPECT_EQ(
        prompter.texts[0].rfind("The program's settings in " + damaged + " are damaged and could not be read.\n", 0),
        0u)
        << prompter.texts[0];

    const std::string unwritable = "/proc/quillmere/recent/user.settings";
    // Another path is another problem, so it is told although a message about the damaged store
    // has already been shown.
    Platform::SetSettingsStorePath(Platform::SettingsScope::User, unwritable);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Platform::SettingsKey::Create(Platform::SettingsScope::User, "Software\\Recent File List"), nullptr);
        TellSettingsStoreProblems();
    }
    // One message for the damaged file and one for the unwritable one, after four failures in all.
    ASSERT_EQ(prompter.texts.size(), 2u);
    EXPECT_EQ(prompter.texts[1].rfind("The program's settings could not be saved in " + unwritable + ".", 0), 0u)
        << prompter.texts[1];
    Platform::SetSettingsStorePath(Platform::SettingsScope::User, "");
    App::Get().SetPrompter(nullptr);
}

TEST(Settings, LoadResetsDocumentOptionsButKeepsStoredOnes) {
    MemorySettingsBackend store;
    FakeHost host;
    Settings settings(store, &host);
    settings.SetMetric(true);
    // A document option: it is changed in memory only, so Load puts it back to 24. Metric went
    // through its setter into the store and comes back from there.
    settings.gridSize = 3;
    settings.SetTimeOfDay(4);
    settings.Load();
    EXPECT_FLOAT_EQ(settings.gridSize, 24);
    EXPECT_EQ(settings.GetTimeOfDayIndex(), 1);
    // Load also passes the time of day on to the sky, which SetTimeOfDay(4) had moved.
    EXPECT_EQ(host.skyTime, 1);
    EXPECT_TRUE(settings.IsMetric());
}

TEST(Settings, TimesOfDayHaveTheirLightAndMaps) {
    MemorySettingsBackend store;
    FakeHost host;
    Settings settings(store, &host);
    // Looks up an entry by its index; SetTimeOfDay further down is what makes one current.
    const TimeOfDay& noon = settings.GetTimeOfDay(2);
    EXPECT_NEAR(noon.sunDirection.x, 0, 1e-6);
    EXPECT_NEAR(noon.sunDirection.y, -1, 1e-6);
    const TimeOfDay& sunset = settings.GetTimeOfDay(4);
    // A direction of length 1, tilted 15 degrees below the x axis: cos 15° is 0.966 and sin 15° is
    // 0.259.
    EXPECT_NEAR(sunset.sunDirection.x, 0.966, 1e-3);
    EXPECT_NEAR(sunset.sunDirection.y, -0.259, 1e-3);
    EXPECT_EQ(settings.GetTimeOfDay(5).ambientSound, "data\\sound\\ambient\\frogs.wav");
    EXPECT_FLOAT_EQ(settings.GetTimeOfDay(5).lampLevel, 0.8f);

    settings.SetTimeOfDay(2);
    // An assertion, because the next line goes through the pointer.
    ASSERT_NE(settings.GetEnvironmentCubeMap(), nullptr);
    EXPECT_EQ(settings.GetEnvironmentCubeMap()->GetName(), "data\\envmap\\noon_env.dds");
    EXPECT_EQ(settings.GetEnvironmentMap()->GetName(), "data\\envmap\\noon_env.jpg");
    // The host owns the map without taking a counted reference, so a count of 1 shows that
    // choosing and loading it left no extra one behind.
    EXPECT_EQ(settings.GetEnvironmentMap()->GetRefCount(), 1);

    // A cube map that does not load is dropped; the renderer then uses the flat map.
    host.cubeMapsPresent = false;
    // The cube map asked for here stays unloaded, so the settings let it go, while the flat map
    // and the sky still change to entry 3.
    settings.SetTimeOfDay(3);
    EXPECT_EQ(settings.GetEnvironmentCubeMap(), nullptr);
    EXPECT_NE(settings.GetEnvironmentMap(), nullptr);
    EXPECT_EQ(host.skyTime, 3);

    // A stored index outside the six entries keeps the time of day.
    settings.SetTimeOfDay(6);
    // The entries run from 0 to 5, so 6 and -1 are the nearest values outside at either end.
    settings.SetTimeOfDay(-1);
    EXPECT_EQ(settings.GetTimeOfDayIndex(), 3);
}

TEST(Settings, AmbientSoundListAndResolution) {
    MemorySettingsBackend store;
    FakeHost host;
    // Out of order, and with two names that differ only in case.
    host.sounds = {"data\\sound\\ambient\\rain.wav", "data\\sound\\ambient\\Creek.wav",
                   "data\\sound\\ambient\\birds.wav", "data\\sound\\ambient\\creek.wav"};
    Settings settings(store, &host);
    // The two fixed choices come first and the files follow, sorted without regard to case: in
    // plain character order Creek would come before birds. Names that differ only in case are both
    // kept.
    EXPECT_EQ(settings.GetAmbientSoundList(),
              (std::vector<std::string>{"None", "Default", "data\\sound\\ambient\\birds.wav",
                                        "data\\sound\\ambient\\Creek.wav", "data\\sound\\ambient\\creek.wav",
                                        "data\\sound\\ambient\\rain.wav"}));

    settings.SetTimeOfDay(2);
    // The word is recognised in any case, but kept as it was written.
    settings.ambientSound = "DEFAULT";
    // With true the word is resolved: Default becomes the sound of the current time of day, which
    // for entry 2 is country.wav.
    EXPECT_EQ(settings.GetAmbientSound(true), "data\\sound\\ambient\\country.wav");
    EXPECT_EQ(settings.GetAmbientSound(false), "DEFAULT");
    settings.ambientSound = "None";
    // None resolves to an empty name, and a file name, as below, to itself.
    EXPECT_EQ(settings.GetAmbientSound(true), "");
    settings.ambientSound = "data\\sound\\ambient\\rain.wav";
    EXPECT_EQ(settings.GetAmbientSound(true), "data\\sound\\ambient\\rain.wav");
}

TEST(Settings, AmbientSoundsComeFromTheDataFiles) {
    ScratchFolder install;
    install.Write("data/sound/ambient/rain.wav", "r");
    install.Write("data/sound/ambient/Brook.wav", "b");
    install.Write("data/sound/ambient/readme.txt", "not a sound");
    // Saved because the install folder is shared by the whole program; it is put back once the
    // file system below is gone.
    std::string saved = InstallFolder();
    DataFileSystem::Options options;
    options.installFolder = install.Path();
    {
        // With no host to list the sounds, the settings take them from the data files, so this
        // object must exist while they are asked for.
        DataFileSystem files(options);
        MemorySettingsBackend store;
        Settings settings(store, nullptr);
        // The files were written with forward slashes but are listed with backslashes, and
        // readme.txt is left out because it is no sound.
        EXPECT_EQ(settings.GetAmbientSoundList(),
                  (std::vector<std::string>{"None", "Default", "data\\sound\\ambient\\Brook.wav",
                                            "data\\sound\\ambient\\rain.wav"}));
    }
    SetInstallFolder(saved);
}

TEST(Settings, AutoDimHidesAndShowsDimensions) {
    MemorySettingsBackend store;
    FakeHost host;
    Settings settings(store, &host);
    settings.SetAutoDim(false);
    EXPECT_FALSE(settings.IsAutoDim());
    settings.SetAutoDim(true);
    EXPECT_TRUE(settings.IsAutoDim());
    // Each change reaches the host with the new state: off hides the dimensions, on shows them
    // again.
    EXPECT_EQ(host.dimensionsShown, (std::vector<bool>{false, true}));
}

// A settings block written and read back through a memory stream.
std::string WriteBlock(const Settings& settings) {
    MemoryStream stream;
    // Gives the writer more room than a block takes. The text returned below ends at the write
    // position, not at this size.
    stream.SetSize(16384);
    Persist writer(&stream);
    writer.WriteFileVersion(102);
    settings.Write(writer);
    // A section after the block, so that ReadBlock can check that reading the settings stopped in
    // time.
    writer.Write("[SceneObjects]", "0");
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
}

// Reads the block and answers whether the next section is still there to read.
bool ReadBlock(Settings& settings, const std::string& text) {
    MemoryStream stream;
    stream.SetData(text.data(), static_cast<uint32_t>(text.size()));
    Persist reader(&stream);
    reader.CheckFileVersion(102);
    settings.Read(reader);
    // Found only if Settings::Read has not run past the end of its own section.
    return reader.SeekKey("[SceneObjects]");
}

TEST(SettingsBlock, RoundTripsEveryDocumentOption) {
    MemorySettingsBackend store;
    FakeHost host;
    Settings written(store, &host);
    written.fullScreenRes[0] = 1280;
    written.fullScreenRes[1] = 1024;
    written.movieRes[0] = 320;
    written.movieRes[1] = 240;
    // Does not fit a signed 32-bit number, so it comes back unchanged only if writing and reading
    // keep all 32 bits.
    written.movieCodec = 0xFFFFFFF0u;
    written.shadowQuality = 3;
    // This and the other fractions here are exact in binary and have few decimals, so writing them
    // as text loses nothing.
    written.rtViewFactors[0] = 0.25f;
    written.rtViewFactors[1] = -0.125f;
    written.rtViewWalkHeight = 66.5f;
    written.rtCameraEnabled = true;
    written.rtCameraIndex = 4;
    written.SetAutoDim(false);
    written.angleSnap = false;
    written.gridSnap = false;
    written.gridSize = 12.25f;
    written.angleSnapSize = 0.5f;
    written.showGrid = false;
    // The blank in the name shows that the value is read to the end of its line and not just to
    // the first space.
    written.ambientSound = "data\\sound\\ambient\\rain drops.wav";
    written.soundVolume = 35;
    written.SetTimeOfDay(5);
    written.windAmt = 0;
    written.wildlifeAmt = 3;
    std::string text = WriteBlock(written);
    // Fixes the start of the block as text: the version line, the section line, then the keys in
    // their order, with both numbers of a size on one line.
    EXPECT_NE(text.find("FileVersion=102\n[Settings]=0\nFullScreenRes=1280,1024\nMovieRes=320,240\n"),
              std::string::npos)
        << text;

    // Starts from the defaults, because the document options above were never put into the shared
    // store.
    Settings read(store, &host);
    EXPECT_TRUE(ReadBlock(read, text));
    // Every option was set away from its default, so the same text back means every key was read.
    EXPECT_EQ(WriteBlock(read), text);
    EXPECT_EQ(read.fullScreenRes[1], 1024);
    EXPECT_EQ(read.movieCodec, 0xFFFFFFF0u);
    EXPECT_FLOAT_EQ(read.rtViewFactors[1], -0.125f);
    EXPECT_FALSE(read.IsAutoDim());
    EXPECT_EQ(read.GetAmbientSound(false), "data\\sound\\ambient\\rain drops.wav");
    EXPECT_EQ(read.GetTimeOfDayIndex(), 5);
    EXPECT_EQ(host.skyTime, 5); // the time of day took effect through the sky
    EXPECT_EQ(read.wildlifeAmt, 3);
}

TEST(SettingsBlock, MissingBlockOrKeysKeepTheDefaults) {
    MemorySettingsBackend store;
    Settings settings(store, nullptr);
    // There is no settings section at all, so reading must leave every option alone.
    ReadBlock(settings, "FileVersion=102\n[SceneObjects]=0\n");
    EXPECT_FLOAT_EQ(settings.gridSize, 24);
    EXPECT_EQ(settings.GetTimeOfDayIndex(), 1);

    // Only two keys are present. They take effect, and the options without a key keep the values
    // they had.
    EXPECT_TRUE(ReadBlock(settings, "FileVersion=102\n[Settings]=0\nGridSize=6.000000\nWindAmt=1\n[SceneObjects]=0\n"));
    EXPECT_FLOAT_EQ(settings.gridSize, 6);
    EXPECT_EQ(settings.windAmt, 1);
    EXPECT_EQ(settings.GetTimeOfDayIndex(), 1); // still morning
    EXPECT_EQ(settings.shadowQuality, 2);

    // A time of day outside the six entries keeps the current one.
    ReadBlock(settings, "[Settings]=0\nTimeOfDay=9\n[SceneObjects]=0\n");
    EXPECT_EQ(settings.GetTimeOfDayIndex(), 1);
}

} // namespace
