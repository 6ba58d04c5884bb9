// The sound output and what plays through it: the volume formula, the program without a sound card, WAV
// files and their fallback to the default sound, and what a listener hears through a loopback output
// that the test renders itself: distance fall-off, left and right, sounds without a place, the master
// volume, and sound effects that end, loop and play their own voices.
#include "sound/SoundSystem.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/LogFile.h"
#include "core/MemoryStream.h"
#include "core/PropertyList.h"
#include "objects/ambient/AmbientClasses.h"
#include "objects/ambient/EffectLibrary.h"
#include "objects/ambient/SoundEffect.h"
#include "platform/audio/Sound.h"
#include "sound/WaveBuffer.h"
#include "support/Files.h"
#include "support/RenderTestSupport.h"
#include "support/ScratchFolder.h"
#include "support/SelfChild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Goes into each wave header and is also the rate asked of the loopback output, so frame counts
// derived from it are times: Rate / 2 frames last half a second.
constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979;

// Little-endian, as RIFF wants it: 22050 is 0x5622 and goes out as 0x22, 0x56. Bits above the low
// sixteen are dropped, which Put32 avoids by splitting its value first.
void Put16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A RIFF WAVE file of PCM frames; dataSize, when given, is what the data chunk claims.
std::string MakeWav(int channels, int bits, int frames, const std::function<double(int)>& signal,
                    int64_t claimedDataSize = -1) {
    // The signal is sampled once per frame and the same value goes to each channel, so a stereo
    // file carries two equal channels, interleaved.
    std::string data;
    for (int i = 0; i < frames; ++i) {
        const double s = signal(i);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                // PCM of 8 bits is unsigned with silence at 128: a signal of 0 gives 128, 1 gives
                // 255 and -1 gives 1, so a signal within -1 to 1 can't wrap.
                data.push_back(char(uint8_t(std::lround(128.0 + 127.0 * s))));
            } else {
                // Wider samples are signed. Scaling by the largest positive value keeps both 1 and
                // -1 in range; 0.5 at 16 bits becomes 16384. Any width other than 8 or 16 is
                // scaled as 24 bits.
                const int32_t v = int32_t(std::lround(s * (bits == 16 ? 32767.0 : 8388607.0)));
                // Lowest byte first, two bytes for 16 bits and three for 24; the bytes of a
                // negative value are its two's complement.
                for (int b = 0; b < bits / 8; ++b) {
                    data.push_back(char((v >> (8 * b)) & 0xFF));
                }
            }
        }
    }
    // Bytes of one frame over all channels: 2 for mono at 16 bits, 4 for stereo at 16, 3 for mono
    // at 24.
    const uint32_t block = uint32_t(channels * bits / 8);
    std::string out = "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", the 8-byte header and 16-byte body
    // of the format chunk, the 8-byte data header and the samples. It tells the real size even
    // when the data chunk claims another.
    Put32(out, uint32_t(4 + 8 + 16 + 8 + data.size()));
    out += "WAVEfmt ";
    Put32(out, 16);
    // Format tag 1 is plain PCM.
    Put16(out, 1);
    Put16(out, uint32_t(channels));
    Put32(out, Rate);
    Put32(out, Rate * block);
    Put16(out, block);
    Put16(out, uint32_t(bits));
    out += "data";
    Put32(out, claimedDataSize >= 0 ? uint32_t(claimedDataSize) : uint32_t(data.size()));
    return out + data;
}

// At 441 Hz a period is exactly 50 frames, so a wave of one second holds 441 whole periods and
// loops without a click that would disturb the level measurements.
double Tone(int i) { return 0.5 * std::sin(2.0 * Pi * 441.0 * i / Rate); }

std::string ToneWav(int frames) { return MakeWav(1, 16, frames, Tone); }

// The App's log and libraries over a scratch install folder holding the default sound.
class SoundTest : public ::testing::Test {
protected:
    // The default sound lasts half a second on purpose: the tests recognise a fallback by that
    // length. No sound system is made here, since each test chooses between none, a silent one and
    // a loopback.
    void SetUp() override {
        App& app = App::Get();
        ASSERT_TRUE(app.OpenLog(scratch.File("log.txt").c_str()));
        app.CreateLibraries();
        app.SetCurrentTime(1000);
        scratch.Write("data/default/default.wav", ToneWav(Rate / 2));
        DataFileSystem::Options options;
        options.installFolder = scratch.Path();
        files = std::make_unique<DataFileSystem>(options);
        RegisterAmbientClasses();
    }
    // The order matters: controls are destroyed and the pending deletes flushed while the
    // libraries and the sound system still exist, and the log is closed last, so that the steps
    // before it can still write to it and its file is closed before the scratch folder goes.
    void TearDown() override {
        App& app = App::Get();
        // Handles are kept instead of pointers, so a control that is already gone resolves to null
        // and is passed over.
        for (Handle handle : made) {
            if (Control* control = app.ResolveHandle(handle)) {
                app.DestroyControl(control);
            }
        }
        app.FlushDeletes();
        app.DeleteLibraries();
        sound.reset();
        files.reset();
        LogFile::Get().Close();
    }

    // Opens a loopback output; the test is skipped when the library offers none.
    bool OpenLoopback() {
        std::string reason;
        auto device = Platform::SoundDevice::OpenLoopback(Rate, reason);
        if (device == nullptr) {
            return false;
        }
        sound = std::make_unique<SoundSystem>();
        // The device now belongs to the sound system. A failing Init returns false as well, so the
        // caller skips its test in that case too.
        return sound->Init(std::move(device));
    }
    // Mixes past the output's gain ramps, then measures the root mean square of each ear in decibels.
    struct Ears {
        double left = 0;
        double right = 0;
        // Averages the ears as powers, not as decibels: 0 dB and -20 dB give (1 + 0.01) / 2, about
        // -3 dB. Two equal ears give their own level back.
        double Both() const { return 10.0 * std::log10((std::pow(10.0, left / 10) + std::pow(10.0, right / 10)) / 2); }
    };
    // Each call moves playback on by 4096 + 8192 frames, about 0.56 s, so a sound measured several
    // times has to loop or it would run out.
    Ears Listen() {
        std::vector<float> frames(size_t(8192) * 2);
        // These frames are only there to let the ramps pass; the next call overwrites them.
        sound->GetDevice()->Render(frames.data(), 4096);
        sound->GetDevice()->Render(frames.data(), 8192);
        double l = 0;
        double r = 0;
        for (size_t i = 0; i < frames.size(); i += 2) {
            l += double(frames[i]) * frames[i];
            r += double(frames[i + 1]) * frames[i + 1];
        }
        // Ten times the logarithm of the mean square equals twenty times that of its root. The
        // floor of 1e-20 makes pure silence -200 dB instead of minus infinity, so levels can still
        // be compared and subtracted.
        auto db = [](double sum) { return 10.0 * std::log10(std::max(sum / 8192.0, 1e-20)); };
        return {db(l), db(r)};
    }
    SoundEffect* NewEffect() {
        return static_cast<SoundEffect*>(Keep(App::Get().CreateControl(ClassIds::SoundEffect)));
    }
    // Notes the control for TearDown and hands it back; null passes through unrecorded, for the
    // caller to assert on.
    Control* Keep(Control* control) {
        if (control != nullptr) {
            made.push_back(control->GetHandle());
        }
        return control;
    }
    // Reads the file anew on each call, while the log is still open, so a test sees what has been
    // written up to that moment.
    std::string Log() const { return ReadWholeFile(scratch.File("log.txt")); }

    ScratchFolder scratch;
    std::unique_ptr<DataFileSystem> files;
    std::unique_ptr<SoundSystem> sound;
    std::vector<Handle> made;
};

TEST(SoundVolume, AttenuationFollowsTheFormula) {
    struct Case {
        int32_t volume;
        int32_t hundredths;
    };
    // Volumes outside 0 to 100 act like the nearest end, and 99 is already at full level. The
    // values for 50 and 90, -18 dB and -5 dB, are the ones the loopback test of the master volume
    // expects to hear.
    for (const Case& c : {Case{0, -10000}, Case{100, 0}, Case{99, 0}, Case{-5, -10000}, Case{150, 0}, Case{90, -500},
                          Case{50, -1800}, Case{1, -2400}}) {
        EXPECT_EQ(SoundSystem::VolumeToAttenuation(c.volume), c.hundredths) << c.volume;
    }
    // The gain is 10 to the power of hundredths / 2000, so -2000 gives 0.1. The lowest value is an
    // exception: it must be exactly zero, not the 0.00001 the power would give.
    EXPECT_EQ(SoundSystem::AttenuationToGain(-10000), 0.0f);
    EXPECT_FLOAT_EQ(SoundSystem::AttenuationToGain(0), 1.0f);
    EXPECT_NEAR(SoundSystem::AttenuationToGain(-2000), 0.1f, 1e-6);
}

TEST_F(SoundTest, WithoutAnOutputEverythingIsSilentAndLogsOncePerWave) {
    // Init is not called: constructing the system is enough to make it the current one, and it
    // stays without a device.
    sound = std::make_unique<SoundSystem>();
    EXPECT_EQ(SoundSystem::GetCurrent(), sound.get());
    EXPECT_FALSE(sound->HasDevice());
    sound->SetMasterVolume(140);
    EXPECT_EQ(sound->GetMasterVolume(), 100);
    sound->SetMasterVolume(-5);
    EXPECT_EQ(sound->GetMasterVolume(), 0);
    sound->SetListener(Vec3(1, 2, 3), Vec3(0, 0, 1), Vec3(0, 1, 0));

    scratch.Write("data/sound/splash.wav", ToneWav(100));
    WaveBuffer* splash = GetSound("data\\sound\\Splash.wav", true);
    ASSERT_NE(splash, nullptr);
    EXPECT_FALSE(splash->HasBuffer());
    EXPECT_EQ(splash->Duplicate(true), nullptr);
    // Slashes, letter case and the second argument all differ from the first request, yet the same
    // wave must come back.
    EXPECT_EQ(GetSound("DATA\\SOUND\\splash.wav", false), splash);

    // An effect without sound still lives its duration and ends.
    SoundEffect* effect = NewEffect();
    ASSERT_NE(effect, nullptr);
    effect->PlayAt("data\\sound\\splash.wav", Vec3(), 48, 2688, 100, 0.0f, false);
    EXPECT_EQ(effect->GetVoice(), nullptr);
    EXPECT_FALSE(effect->UpdateEffect());

    const std::string log = Log();
    const std::string unable = "Unable to load data/sound/Splash.wav: sound is disabled";
    // The wave is asked for three times, twice by GetSound and once through PlayAt, but the second
    // search, starting just past the first hit, must find no repeat.
    const size_t first = log.find(unable);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(unable, first + 1), std::string::npos);
}

// In a process of its own, with the sound library told to look where no output answers: the program's
// log says so once, in its words.
TEST_F(SoundTest, DISABLED_NoOutputAnswers) {
    sound = std::make_unique<SoundSystem>();
    // The cast picks the overload that takes a window; a bare nullptr would also convert to the
    // device pointer of the other one.
    EXPECT_FALSE(sound->Init(static_cast<Platform::Window*>(nullptr)));
    EXPECT_FALSE(sound->HasDevice());
    const std::string log = Log();
    const std::string said = "Sound is off: no sound card or sound server answered. The program runs silent.";
    const size_t first = log.find(said);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("Sound is off", first + 1), std::string::npos) << log;
}

// Where no output answers, the sound library and the system's sound libraries it tries complain on the
// standard error; none of that reaches the terminal the program was started from. The library reads
// where to look once per process, so a child looks: at ALSA alone, whose configuration is empty.
TEST(SoundWithoutOutput, TheLibrariesComplaintsStayOffTheTerminal) {
    const ScratchFolder scratch;
    scratch.Write("empty.conf", "");
    const std::string errors = scratch.File("stderr.txt");
    const pid_t child =
        SelfChild::Start("SoundTest.DISABLED_NoOutputAnswers",
                         {{"ALSOFT_DRIVERS", "alsa"}, {"ALSA_CONFIG_PATH", scratch.File("empty.conf")}}, errors);
    ASSERT_GT(child, 0);
    // An exit code of 0 means that the disabled test passed in the child, so its checks of the log
    // count here too.
    EXPECT_EQ(SelfChild::Wait(child), 0);
    const std::string written = ReadWholeFile(errors);
    EXPECT_EQ(written.find("ALSA lib"), std::string::npos) << written;
    EXPECT_EQ(written.find("AL lib"), std::string::npos) << written;
}

TEST_F(SoundTest, OnlyMonoPcmWithFramesIsPlayedTheRestFallsBack) {
    if (!OpenLoopback()) {
        GTEST_SKIP() << "no loopback output";
    }
    struct Case {
        const char* name;
        std::string bytes;
        bool own;
        float seconds;
    };
    const std::string tone16 = ToneWav(Rate);
    // Lengths of 0.25 s and 1 s can't be mistaken for the default's 0.5 s. The truncated file
    // lacks the last 100 of its 44100 data bytes; the last case claims 100000 bytes and holds 200.
    const Case cases[] = {
        {"mono8", MakeWav(1, 8, Rate / 4, Tone), true, 0.25f},
        {"mono16", tone16, true, 1.0f},
        {"stereo", MakeWav(2, 16, Rate, Tone), false, 0.5f},
        {"deep", MakeWav(1, 24, Rate, Tone), false, 0.5f},
        {"empty", MakeWav(1, 16, 0, Tone), false, 0.5f},
        {"truncated", tone16.substr(0, tone16.size() - 100), false, 0.5f},
        {"claims more", MakeWav(1, 16, 100, Tone, 100000), false, 0.5f},
    };
    for (const Case& c : cases) {
        const std::string path = std::string("data/sound/") + c.name + ".wav";
        scratch.Write(path, c.bytes);
        WaveBuffer* wave = GetSound(path, false);
        ASSERT_NE(wave, nullptr);
        EXPECT_TRUE(wave->HasBuffer()) << c.name;
        EXPECT_EQ(wave->IsFromOwnFile(), c.own) << c.name;
        // The tolerance is needed: Rate / 4 is cut to 5512 frames, which last 0.24998 s.
        EXPECT_NEAR(wave->GetLength(), c.seconds, 1e-4) << c.name;
        EXPECT_EQ(wave->GetFormat().channels, 1) << c.name;
        EXPECT_EQ(wave->GetSamples().size(), size_t(c.seconds * Rate * wave->GetFormat().BlockAlign())) << c.name;
        if (!c.own) {
            EXPECT_NE(Log().find(std::string("Sound data/sound/") + c.name + ".wav not found, loading default"),
                      std::string::npos)
                << c.name;
        }
    }
    // Both spellings of the default name one sound.
    EXPECT_EQ(GetSound(".\\data\\default\\default.wav", false), GetSound("data\\default\\default.wav", false));
}

TEST_F(SoundTest, DistanceFallsOffAsTheFourthPowerFromTheMinimum) {
    if (!OpenLoopback()) {
        GTEST_SKIP() << "no loopback output";
    }
    scratch.Write("data/sound/tone.wav", ToneWav(Rate));
    SoundEffect* effect = NewEffect();
    ASSERT_NE(effect, nullptr);
    constexpr float MinDist = 48.0f;
    effect->PlayAt("data\\sound\\tone.wav", Vec3(0, 0, MinDist), MinDist, 2688, 100, 0, true);
    ASSERT_NE(effect->GetVoice(), nullptr);
    const double atMinimum = Listen().Both();
    // Without this a silent output would pass the first comparison below, silence being equal to
    // silence.
    EXPECT_GT(atMinimum, -20.0);
    struct Case {
        float factor;
        double decibels;
    };
    // The gain is (minimum / distance) to the fourth: at twice the minimum 1/16, or -24.08 dB, at
    // four times 1/256, or -48.16 dB. Inside the minimum it stays at full.
    for (const Case& c : {Case{0.5f, 0.0}, Case{2.0f, -24.08}, Case{4.0f, -48.16}}) {
        effect->GetVoice()->SetPosition({0, 0, MinDist * c.factor});
        EXPECT_NEAR(Listen().Both() - atMinimum, c.decibels, 0.5) << c.factor;
    }
    // Beyond the maximum the gain stops falling.
    effect->GetVoice()->SetDistances(MinDist, MinDist * 2);
    // Four times the minimum is past the maximum of twice, so the level is that of the maximum,
    // -24.08 dB, and not -48.16.
    effect->GetVoice()->SetPosition({0, 0, MinDist * 4});
    EXPECT_NEAR(Listen().Both() - atMinimum, -24.08, 0.5);
}

TEST_F(SoundTest, PlusXIsOnTheRightOfAListenerFacingPlusZ) {
    if (!OpenLoopback()) {
        GTEST_SKIP() << "no loopback output";
    }
    scratch.Write("data/sound/tone.wav", ToneWav(Rate));
    SoundEffect* effect = NewEffect();
    ASSERT_NE(effect, nullptr);
    effect->PlayAt("data\\sound\\tone.wav", Vec3(100, 0, 0), 48, 2688, 100, 0, true);
    sound->SetListener(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    Ears ears = Listen();
    // Only the difference of the ears counts, as the source lies beyond its minimum distance and
    // both are attenuated. Six decibels is about double the amplitude.
    EXPECT_GT(ears.right, ears.left + 6.0);
    // Turned round, the listener hears it on the left; moved past it, too.
    sound->SetListener(Vec3(0, 0, 0), Vec3(0, 0, -1), Vec3(0, 1, 0));
    ears = Listen();
    EXPECT_GT(ears.left, ears.right + 6.0);
    sound->SetListener(Vec3(200, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    ears = Listen();
    EXPECT_GT(ears.left, ears.right + 6.0);
}

TEST_F(SoundTest, SoundsWithoutAPlaceFollowTheListenerAndTheMasterVolume) {
    if (!OpenLoopback()) {
        GTEST_SKIP() << "no loopback output";
    }
    scratch.Write("data/sound/ambient.wav", ToneWav(Rate));
    SoundEffect* effect = NewEffect();
    ASSERT_NE(effect, nullptr);
    effect->Play("data\\sound\\ambient.wav", 100, 0, true);
    ASSERT_NE(effect->GetVoice(), nullptr);
    const Ears centre = Listen();
    EXPECT_NEAR(centre.left, centre.right, 0.5);
    sound->SetListener(Vec3(5000, 30, -4000), Vec3(1, 0, 0), Vec3(0, 1, 0));
    const Ears moved = Listen();
    EXPECT_NEAR(moved.left, centre.left, 0.5);
    EXPECT_NEAR(moved.right, centre.right, 0.5);

    sound->SetMasterVolume(50);
    // The master volume goes through the same formula as the table above: 50 gives -1800
    // hundredths.
    EXPECT_NEAR(Listen().Both() - centre.Both(), -18.0, 0.5);
    sound->SetMasterVolume(0);
    EXPECT_LT(Listen().Both(), -150.0);
    // Back to full first, so that the -5 dB below come from the effect's own volume alone.
    sound->SetMasterVolume(100);
    effect->SetVolume(90);
    EXPECT_NEAR(Listen().Both() - centre.Both(), -5.0, 0.5);

    // A wave first asked for without a place has no place to give later.
    SoundEffect* placed = NewEffect();
    ASSERT_NE(placed, nullptr);
    placed->PlayAt("data\\sound\\ambient.wav", Vec3(0, 0, 50), 48, 2688, 100, 0, true);
    EXPECT_EQ(placed->GetVoice(), nullptr);
    EXPECT_EQ(placed->GetWave(), nullptr);
}

TEST_F(SoundTest, OneShotsEndAfterTheirWaveLoopsLastAndEachEffectHasItsOwnVoice) {
    if (!OpenLoopback()) {
        GTEST_SKIP() << "no loopback output";
    }
    scratch.Write("data/sound/splash.wav", ToneWav(Rate * 5 / 2));
    // From a definition, as the effect library makes it.
    EffectLibrary library;
    PropertyList definition;
    // Distances and volume are left out, so the 48, 2688 and 100 checked below are the defaults.
    const std::string text = "Type=Sound\nPath=data\\sound\\splash.wav\nLoop=0\n";
    MemoryStream stream;
    stream.SetData(text.data(), uint32_t(text.size()));
    ASSERT_TRUE(definition.Load(stream));
    library.AddEntry("splash", std::move(definition));
    Effect* effect = library.CreateEffect("splash", Vec3(0, 0, 10), Vec3(0, 1, 0));
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(effect->IsKindOf(ClassIds::SoundEffect));
    Keep(effect);
    auto* once = static_cast<SoundEffect*>(effect);
    SoundEffect* looping = NewEffect();
    ASSERT_NE(looping, nullptr);
    looping->PlayAt("data\\sound\\splash.wav", Vec3(0, 0, 10), 48, 2688, 100, 0, true);
    EXPECT_FLOAT_EQ(once->GetDuration(), 2.5f);
    EXPECT_EQ(once->GetMinDistance(), 48.0f);
    EXPECT_EQ(once->GetMaxDistance(), 2688.0f);
    EXPECT_EQ(once->GetVolume(), 100);
    EXPECT_FALSE(once->IsLooping());
    ASSERT_NE(once->GetVoice(), nullptr);
    ASSERT_NE(looping->GetVoice(), nullptr);
    EXPECT_NE(once->GetVoice(), looping->GetVoice());
    // The samples are shared and the voices are not, which is why stopping one below leaves the
    // other playing.
    EXPECT_EQ(once->GetWave(), looping->GetWave());
    looping->GetVoice()->Stop();
    EXPECT_TRUE(once->GetVoice()->IsPlaying());
    EXPECT_FALSE(looping->GetVoice()->IsPlaying());

    // The one-shot lives until the first update at or after its 2.5 s; the loop lives on.
    const float started = once->GetStartTime();
    // Steps of 2.0 and 0.4 s reach 2.4 s, still short of the wave's end; the last 0.1 s brings the
    // time to 2.5 s.
    RunFixedFrame(2.0f);
    EXPECT_TRUE(once->UpdateEffect());
    RunFixedFrame(0.4f);
    EXPECT_LT(App::Get().GetGameTime(), started + 2.5f);
    EXPECT_TRUE(once->UpdateEffect());
    RunFixedFrame(0.1f);
    EXPECT_FALSE(once->UpdateEffect());
    // Its voice was stopped above, yet the effect lives on: looping decides, not whether the voice
    // is playing.
    EXPECT_TRUE(looping->UpdateEffect());
    RunFixedFrame(60.0f);
    EXPECT_TRUE(looping->UpdateEffect());
}

} // namespace
