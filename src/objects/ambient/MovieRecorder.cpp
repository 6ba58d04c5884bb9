/*
 * Records the walkthrough into an AVI file frame by frame and adds the ambient sound as its track.
 * Create opens the file, then switches the application to recording: windowed, camera path
 * playing, fixed time step, screen saver held. WriteFrame is then called once per drawn frame
 * until it returns false. IsOk must be asked after the last frame and before Close, because it
 * writes the soundtrack, whose length comes from the frames written. Close puts the saved state
 * back. A failure, once noted, stays for the recorder's whole life.
 */
#include "objects/ambient/MovieRecorder.h"

#include "objects/ambient/RealtimeCamera.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "document/SceneServices.h"
#include "render/Device.h"
#include "render/MovieCapture.h"
#include "sound/WaveBuffer.h"

#include <cstdio>

namespace {

constexpr uint32_t ProgressColor = 0xFFFFFFFFu;

} // namespace

// The sound source used when the setup brings none. It returns false for an unknown name or a
// buffer without samples, and AddSoundtrack then leaves the movie silent.
bool ReadLibrarySound(const std::string& name, Platform::Wave& wave) {
    WaveBuffer* buffer = GetSound(name, false);
    if (buffer == nullptr) {
        return false;
    }
    // Touching loads it again when aging unloaded it.
    buffer->Touch();
    if (!buffer->HasBuffer() || buffer->GetSamples().empty()) {
        return false;
    }
    wave.format = buffer->GetFormat();
    wave.samples = buffer->GetSamples();
    return true;
}

std::unique_ptr<MovieRecorder> MovieRecorder::Create(MovieRecorderSetup setup, std::string& reason) {
    if (setup.camera == nullptr || setup.frames == nullptr) {
        reason = "a movie needs a camera path and a picture to record";
        return nullptr;
    }
    // The format and the writer must be made from the setup before it is moved into the recorder
    // below.
    const Platform::AviVideoFormat format{setup.width, setup.height, FramesPerSecond, setup.codec, setup.quality};
    std::unique_ptr<Platform::AviWriter> writer =
        Platform::AviWriter::Create(setup.fileName, format, reason, setup.limits);
    // Nothing has been switched yet, so a file that cannot be opened leaves no state to restore.
    if (writer == nullptr) {
        return nullptr;
    }
    std::unique_ptr<MovieRecorder> recorder(new MovieRecorder(std::move(setup)));
    recorder->aviFile = std::move(writer);
    recorder->frameBuffer.assign(format.FrameBytes(), 0);

    // The walkthrough runs in a window of the movie's size, with the camera's path playing.
    if (Settings* settings = App::Get().GetSettings()) {
        // The old values are saved before they are overwritten, since Close writes them back.
        recorder->savedFullscreen = settings->fullScreenAllowed;
        recorder->savedCamerasShown = settings->rtCameraEnabled;
        settings->fullScreenAllowed = false;
        settings->rtCameraEnabled = true;
    }
    recorder->savedCameraPlaying = recorder->camera->IsPlaying();
    recorder->camera->SetPlaying(true);
    // Each frame advances the walkthrough by the same time however long capturing and writing
    // take, so the movie plays at an even pace.
    App::Get().SetFixedStep(FrameTime);
    if (recorder->services != nullptr) {
        recorder->services->HoldScreenSaver();
    }
    return recorder;
}

MovieRecorder::MovieRecorder(MovieRecorderSetup setup)
    : fileName(std::move(setup.fileName)), width(setup.width), height(setup.height), camera(setup.camera),
      frames(std::move(setup.frames)), services(setup.services), sound(std::move(setup.sound)) {
    if (!sound) {
        sound = ReadLibrarySound;
    }
}

MovieRecorder::~MovieRecorder() { Close(); }

bool MovieRecorder::WriteFrame() {
    if (closed) {
        return false;
    }
    CountTotalFrames();
    // A stop by the user is stored as a failure, so later calls refuse as well.
    if (failed || IsUserStopped()) {
        failed = true;
        return false;
    }
    if (aviFile == nullptr || !frames->CaptureFrame(frameBuffer)) {
        failed = true;
        return false;
    }
    if (!aviFile->WriteFrame(frameBuffer)) {
        App::Get().Log("MovieRecorder: %s", aviFile->GetError().c_str());
        failed = true;
        return false;
    }
    ++framesWritten;
    // The looping frame has already been written. False therefore also means a normal end, and the
    // caller tells it from a failure through IsOk.
    return !camera->HasLooped();
}

void MovieRecorder::CountTotalFrames() {
    // The progress line of the first frame is drawn before that frame is written, and already needs
    // the total.
    if (totalFrames == 0 && !closed) {
        totalFrames = camera->CountFrames(FrameTime);
    }
}

std::string MovieRecorder::GetProgressText() const {
    char text[160];
    // The line is drawn before its frame is written, so with 0 frames written it shows 1. Text too
    // long for the buffer is cut.
    std::snprintf(text, sizeof text, LoadString(StringId::MovieProgress), int(framesWritten + 1), int(totalFrames));
    return text;
}

void MovieRecorder::ShowProgress(RenderContext* context) {
    (void)context; // the line goes on the device's overlay, drawn over the finished frame
    CountTotalFrames();
    if (Device* device = Device::GetCurrent()) {
        device->AddOverlayText(20, 0, GetProgressText().c_str(), ProgressColor);
    }
}

bool MovieRecorder::IsOk() const {
    // The first good answer writes the soundtrack, which is why a const method casts its constness
    // away. The flags are read again afterwards because that write can fail.
    if (!failed && !IsUserStopped() && !soundtrackDone) {
        const_cast<MovieRecorder*>(this)->AddSoundtrack();
    }
    return !failed && !IsUserStopped();
}

void MovieRecorder::AddSoundtrack() {
    if (soundtrackDone || failed || aviFile == nullptr) {
        return;
    }
    // Set before the checks below, so a movie without sound is also settled after one attempt.
    soundtrackDone = true;
    const Settings* settings = App::Get().GetSettings();
    if (settings == nullptr || settings->soundVolume == 0) {
        return;
    }
    const std::string name = settings->GetAmbientSound(true);
    Platform::Wave wave;
    if (name.empty() || !sound(name, wave) || wave.samples.empty()) {
        return;
    }
    const int32_t block = wave.format.BlockAlign();
    // Widened to 64 bits before multiplying, so long movies do not overflow. If the rate were 15
    // frames a second, 45 frames would last 3000 ms: 66150 sample frames at 22050 Hz, or 132300
    // bytes with 2-byte blocks.
    const int64_t lengthMs = int64_t(framesWritten) * 1000 / FramesPerSecond;
    const int64_t sampleFrames = int64_t(double(wave.format.sampleRate) * double(lengthMs) * 0.001);
    // Counting in whole blocks keeps the track from ending inside a sample.
    const size_t bytes = size_t(sampleFrames) * size_t(block);
    if (bytes == 0) {
        return;
    }
    // The sound repeats from its start for as long as the movie runs.
    std::vector<uint8_t> track(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        // The empty case has returned above, so the remainder has a divisor. Channels stay in step
        // across the repeat as long as the sound is a whole number of blocks.
        track[i] = wave.samples[i % wave.samples.size()];
    }
    const Platform::AviAudioFormat format{wave.format.channels, wave.format.sampleRate, wave.format.bitsPerSample};
    if (!aviFile->WriteAudio(format, track)) {
        App::Get().Log("MovieRecorder: %s", aviFile->GetError().c_str());
        failed = true;
    }
}

void MovieRecorder::Close() {
    if (closed) {
        return;
    }
    // Set first so the work is done once: an explicit Close followed by the destructor restores
    // the settings a single time.
    closed = true;
    // The error text belongs to the writer, so it is logged before the writer is released.
    if (aviFile != nullptr && !aviFile->Close()) {
        App::Get().Log("MovieRecorder: %s", aviFile->GetError().c_str());
        failed = true;
    }
    aviFile.reset();
    frameBuffer.clear();
    frameBuffer.shrink_to_fit();
    frames.reset();
    // Takes back the fixed step set in Create.
    App::Get().SetFixedStep(0.0f);
    if (Settings* settings = App::Get().GetSettings()) {
        settings->fullScreenAllowed = savedFullscreen;
        settings->rtCameraEnabled = savedCamerasShown;
    }
    // Create refuses a setup without a camera, so there is no null test. The destructor also comes
    // here, so the camera path must still be valid then.
    camera->SetPlaying(savedCameraPlaying);
    if (services != nullptr) {
        services->ReleaseScreenSaver();
    }
}

// These calls pass straight to the real-time camera, so the recorder can work with any path that
// offers the same four.
int32_t RealtimeCameraPath::CountFrames(float frameTime) { return camera.CountFrames(frameTime); }
bool RealtimeCameraPath::HasLooped() const { return camera.HasLooped(); }
bool RealtimeCameraPath::IsPlaying() const { return camera.IsPlaying(); }
void RealtimeCameraPath::SetPlaying(bool playing) { camera.SetPlaying(playing); }
