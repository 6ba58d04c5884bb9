// The movie recorder over a fake camera path and a fake screen: frames until the path has played, the
// progress line, the sound track repeated to the movie's length or left out, and what a stop, a failure
// and the close leave behind.
#include "objects/ambient/MovieRecorder.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/SettingsBackend.h"
#include "document/SceneServices.h"
#include "render/MovieCapture.h"
#include "support/AviTestReader.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace AviTest;

// The end of the path is tied to the frames captured, not to a clock: FakeScreen raises shown
// after each good capture, and HasLooped turns true once shown reaches frames.
class FakePath : public MovieCameraPath {
public:
    explicit FakePath(int32_t frameCount) : frames(frameCount) {}
    int32_t CountFrames(float frameTime) override {
        // A step of 0.04 s is 25 frames a second, the rate behind the lengths used below: 250
        // frames make 10 s.
        EXPECT_FLOAT_EQ(frameTime, 0.04f);
        return frames;
    }
    bool HasLooped() const override { return shown >= frames; }
    bool IsPlaying() const override { return playing; }
    void SetPlaying(bool value) override { playing = value; }

    int32_t frames;
    int32_t shown = 0; // frames the walkthrough has drawn
    bool playing = false;
};

// Frame n is filled with the byte n; fails from failAt on.
class FakeScreen : public MovieFrameSource {
public:
    // The path is held by reference, so it must outlive the recorder that takes this source over;
    // the tests declare the path first for that reason.
    FakeScreen(FakePath& cameraPath, int failFrom) : path(cameraPath), failAt(failFrom) {}
    bool CaptureFrame(std::span<uint8_t> frame) override {
        // Checked before anything is drawn or counted, so a failed capture leaves shown as it was.
        // With failAt 3, frames 0, 1 and 2 succeed and the fourth call fails.
        if (path.shown >= failAt) {
            return false;
        }
        std::fill(frame.begin(), frame.end(), uint8_t(path.shown));
        ++path.shown;
        return true;
    }
    FakePath& path;
    int failAt;
};

class CountingServices : public SceneServices {
public:
    // A balance rather than a count of calls: 1 while a movie is recorded, 0 after it, and -1 if
    // the hold were released twice.
    void HoldScreenSaver() override { ++holds; }
    void ReleaseScreenSaver() override { --holds; }
    int holds = 0;
};

class MovieRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        App::Get().SetSettingsBackend(std::make_unique<MemorySettingsBackend>());
        App::Get().CreateSettings(&settingsHost);
        settings = App::Get().GetSettings();
        settings->ambientSound = "data\\sound\\ambient\\test.wav";
        settings->soundVolume = 100;
        // These two start as the opposite of what the recorder sets, so that both the change and
        // its undoing can be seen.
        settings->fullScreenAllowed = true;
        settings->rtCameraEnabled = false;
    }
    void TearDown() override {
        App::Get().DeleteSettings();
        App::Get().SetSettingsBackend(nullptr);
    }

    // The default failAt is over a billion, which no test path reaches, so captures succeed unless
    // a test asks otherwise.
    std::unique_ptr<MovieRecorder> Start(FakePath& path, int failAt = 1 << 30,
                                         uint32_t codec = Platform::AviFullFrames) {
        MovieRecorderSetup setup;
        setup.fileName = scratch.File("movie.avi");
        setup.width = 8;
        setup.height = 4;
        setup.codec = codec;
        setup.camera = &path;
        setup.frames = std::make_unique<FakeScreen>(path, failAt);
        setup.services = &services;
        // The wave is read when the recorder calls this, not when Start runs, so a test fills it
        // beforehand and leaves it alone until Close. An empty wave reports failure. The name
        // check also catches a call made for the setting "None".
        setup.sound = [this](const std::string& name, Platform::Wave& out) {
            EXPECT_EQ(name, "data\\sound\\ambient\\test.wav");
            out = wave;
            return !wave.samples.empty();
        };
        std::string reason;
        std::unique_ptr<MovieRecorder> recorder = MovieRecorder::Create(std::move(setup), reason);
        EXPECT_TRUE(recorder) << reason;
        return recorder;
    }
    // Writes frames as the Scene does, until the recorder says to stop; the frames written.
    static int Record(MovieRecorder& recorder) {
        int calls = 0;
        while (recorder.WriteFrame()) {
            ++calls;
        }
        return recorder.GetFramesWritten();
    }

    ScratchFolder scratch;
    SettingsHost settingsHost;
    Settings* settings = nullptr;
    CountingServices services;
    Platform::Wave wave;
};

TEST_F(MovieRecorderTest, RecordsUntilThePathHasPlayedWithProgressFromOne) {
    FakePath path(5);
    auto recorder = Start(path);
    ASSERT_TRUE(recorder);
    // The total stays 0 until the path has been asked for its length; ShowProgress is what brings
    // in the 5 here.
    EXPECT_EQ(recorder->GetProgressText(), "Rendering frame 1 of 0, press ESC to abort"); // not counted yet
    recorder->ShowProgress(nullptr);
    EXPECT_EQ(recorder->GetProgressText(), "Rendering frame 1 of 5, press ESC to abort");
    EXPECT_EQ(Record(*recorder), 5);
    // The number shown is the frames written plus one, the frame coming next, so it runs one past
    // the total when the path has played.
    EXPECT_EQ(recorder->GetProgressText(), "Rendering frame 6 of 5, press ESC to abort");
    EXPECT_TRUE(recorder->IsOk());
    recorder->Close();

    const AviFile file(scratch.File("movie.avi"));
    ASSERT_EQ(file.streams.size(), 1u); // no wave: no sound stream
    // The extended AVI header starts with the movie's total number of frames.
    EXPECT_EQ(U32(file.bytes, file.dmlh.data), 5u);
    int n = 0;
    for (const Chunk& chunk : file.segments.at(0).movi) {
        if (chunk.id == "00db") {
            // 8 x 4 pixels of 3 bytes are 96 bytes; a row takes 24, already a multiple of four, so
            // there is no padding to allow for. The fill value n also proves the order of the
            // frames.
            EXPECT_EQ(file.Data(chunk.data, chunk.size), std::vector<uint8_t>(8 * 4 * 3, uint8_t(n)));
            ++n;
        }
    }
    EXPECT_EQ(n, 5);
}

TEST_F(MovieRecorderTest, TheChosenCodecMakesEachFrameAPicture) {
    FakePath path(3);
    auto recorder = Start(path, 1 << 30, Platform::AviMotionJpeg);
    ASSERT_TRUE(recorder);
    EXPECT_EQ(Record(*recorder), 3);
    EXPECT_TRUE(recorder->IsOk());
    recorder->Close();
    const AviFile file(scratch.File("movie.avi"));
    int pictures = 0;
    for (const Chunk& chunk : file.segments.at(0).movi) {
        EXPECT_NE(chunk.id, "00db") << "no full frame in a Motion JPEG movie";
        if (chunk.id == "00dc") {
            // Each a JPEG picture: its start-of-image marker first.
            EXPECT_EQ(file.Data(chunk.data, 2), (std::vector<uint8_t>{0xFF, 0xD8}));
            ++pictures;
        }
    }
    EXPECT_EQ(pictures, 3);
}

// The wave lasts 3 s and the movie 250 x 0.04 = 10 s, so the track needs three whole passes and
// the first second of a fourth.
TEST_F(MovieRecorderTest, TenSecondsGetTenSecondsOfTheSoundRepeated) {
    const int rate = 1000;
    wave.format = {1, rate, 16};
    for (int i = 0; i < 3 * rate * 2; ++i) { // 3 s of 16-bit mono
        // The pattern comes round every 256 bytes, and the 6000 bytes of the wave are no multiple
        // of that, so a join at the wrong place shows up as wrong bytes.
        wave.samples.push_back(uint8_t(i * 7 + 1));
    }
    FakePath path(250);
    auto recorder = Start(path);
    ASSERT_TRUE(recorder);
    EXPECT_EQ(Record(*recorder), 250);
    EXPECT_TRUE(recorder->IsOk());
    recorder->Close();

    const AviFile file(scratch.File("movie.avi"));
    ASSERT_EQ(file.streams.size(), 2u);
    // Offset 32 in the stream header is the length, counted for sound in samples: 10 s at 1000 a
    // second give 10000.
    EXPECT_EQ(U32(file.bytes, file.streams[1].strh.data + 32), uint32_t(rate * 10));
    uint64_t duration = 0;
    std::vector<uint8_t> track;
    // The chunks are reached through the stream's indexes, so a wrong index entry would fail the
    // comparison as well.
    for (const auto& chunk : file.ThroughIndexes(file.streams[1], duration)) {
        track.insert(track.end(), chunk.begin(), chunk.end());
    }
    ASSERT_EQ(track.size(), size_t(rate * 10 * 2));
    for (size_t i = 0; i < track.size(); ++i) {
        ASSERT_EQ(track[i], wave.samples[i % wave.samples.size()]) << i;
    }
}

TEST_F(MovieRecorderTest, NoSoundStreamWithoutASound) {
    struct Case {
        const char* name;
        int volume;
        const char* ambient;
        bool emptyWave;
    };
    // The first two cases have a usable wave, so only the setting can keep the sound out; the last
    // has good settings and nothing to play.
    for (const Case& c :
         {Case{"volume 0", 0, "data\\sound\\ambient\\test.wav", false}, Case{"None", 100, "None", false},
          Case{"empty wave", 100, "data\\sound\\ambient\\test.wav", true}}) {
        settings->soundVolume = c.volume;
        settings->ambientSound = c.ambient;
        wave = {};
        if (!c.emptyWave) {
            wave.format = {1, 1000, 16};
            // 2000 bytes are 1 s of 16-bit mono, just the length of the 25 frames below.
            wave.samples.assign(2000, 9);
        }
        FakePath path(25);
        auto recorder = Start(path);
        ASSERT_TRUE(recorder);
        Record(*recorder);
        EXPECT_TRUE(recorder->IsOk()) << c.name;
        recorder->Close();
        const AviFile file(scratch.File("movie.avi"));
        EXPECT_EQ(file.streams.size(), 1u) << c.name;
    }
}

TEST_F(MovieRecorderTest, StopFailureAndCloseRestoreEverything) {
    wave.format = {1, 1000, 16};
    wave.samples.assign(2000, 9);
    struct Case {
        const char* name;
        bool stopByUser;
        int failAt;
    };
    for (const Case& c : {Case{"ESC", true, 1 << 30}, Case{"capture fails", false, 3}}) {
        FakePath path(50);
        auto recorder = Start(path, c.failAt);
        ASSERT_TRUE(recorder);
        EXPECT_FALSE(settings->fullScreenAllowed);
        EXPECT_TRUE(settings->rtCameraEnabled);
        EXPECT_TRUE(path.playing);
        EXPECT_FLOAT_EQ(App::Get().GetFixedStep(), 0.04f);
        EXPECT_EQ(services.holds, 1);

        // Both cases end at three frames: the user stops after the third, and failAt 3 refuses the
        // fourth.
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(recorder->WriteFrame()) << c.name;
        }
        if (c.stopByUser) {
            recorder->SetUserStopped();
        }
        EXPECT_FALSE(recorder->WriteFrame()) << c.name;
        EXPECT_FALSE(recorder->WriteFrame()) << c.name << ": nothing more once stopped";
        EXPECT_EQ(recorder->GetFramesWritten(), 3);
        // A stop by the user counts as not finished, just like a failed capture.
        EXPECT_FALSE(recorder->IsOk()) << c.name;
        recorder->Close();

        EXPECT_TRUE(settings->fullScreenAllowed);
        EXPECT_FALSE(settings->rtCameraEnabled);
        EXPECT_FALSE(path.playing);
        EXPECT_FLOAT_EQ(App::Get().GetFixedStep(), 0.0f);
        EXPECT_EQ(services.holds, 0);
        recorder->Close(); // a second close changes nothing
        EXPECT_EQ(services.holds, 0);

        const AviFile file(scratch.File("movie.avi"));
        EXPECT_EQ(file.streams.size(), 1u) << c.name << ": no sound track after a stop or a failure";
    }
}

// Create must either succeed or leave the settings, the path, the screen saver and the fixed step
// as they were, since there is then no recorder to close.
TEST_F(MovieRecorderTest, AFileThatCannotBeMadeChangesNothing) {
    FakePath path(5);
    MovieRecorderSetup setup;
    setup.fileName = scratch.File("no/such/folder/movie.avi");
    setup.width = 8;
    setup.height = 4;
    setup.camera = &path;
    setup.frames = std::make_unique<FakeScreen>(path, 1 << 30);
    setup.services = &services;
    std::string reason;
    EXPECT_FALSE(MovieRecorder::Create(std::move(setup), reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(settings->fullScreenAllowed);
    EXPECT_FALSE(path.playing);
    EXPECT_EQ(services.holds, 0);
    EXPECT_FLOAT_EQ(App::Get().GetFixedStep(), 0.0f);
}

} // namespace
