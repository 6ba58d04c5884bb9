// The movie recorder: while a walkthrough plays along a realtime camera path, each frame shown is
// appended to an AVI movie as a 24-bit key frame at 25 frames a second, and once the path has played
// the ambient sound of the time of day becomes the movie's sound track.
#pragma once

#include "document/Forward.h"
#include "document/MovieRecording.h"
#include "platform/avi/AviWriter.h"
#include "platform/decode/Wave.h"
#include "render/Forward.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RealtimeCamera;

// What the recorder needs of the camera whose path the movie follows.
class MovieCameraPath {
public:
    virtual ~MovieCameraPath() = default;
    // Frames of one full playback of the path at that frame time.
    virtual int32_t CountFrames(float frameTime) = 0;
    // The path has been played through once.
    virtual bool HasLooped() const = 0;
    // Whether the walkthrough plays this camera's path.
    virtual bool IsPlaying() const = 0;
    virtual void SetPlaying(bool playing) = 0;
};

// A garden's realtime camera as the path a movie follows.
class RealtimeCameraPath : public MovieCameraPath {
public:
    explicit RealtimeCameraPath(RealtimeCamera& source) : camera(source) {}
    int32_t CountFrames(float frameTime) override;
    bool HasLooped() const override;
    bool IsPlaying() const override;
    void SetPlaying(bool playing) override;

private:
    RealtimeCamera& camera;
};

// The sound track's source: the samples of the named sound, false when it has none to give.
using MovieSoundSource = std::function<bool(const std::string& name, Platform::Wave& wave)>;

struct MovieRecorderSetup {
    std::string fileName;
    int32_t width = 0; // the viewport's size during the recording
    int32_t height = 0;
    uint32_t codec = Platform::AviFullFrames; // or Platform::AviMotionJpeg
    int32_t quality = Platform::AviDefaultQuality;
    MovieCameraPath* camera = nullptr;        // must outlive the recorder
    std::unique_ptr<MovieFrameSource> frames; // the screen capture
    SceneServices* services = nullptr;        // the screen-saver hold; may be null
    MovieSoundSource sound;                   // null: the App's sound library
    Platform::AviLimits limits;
};

class MovieRecorder : public MovieRecording {
public:
    static constexpr float FrameTime = 0.04f;
    static constexpr int32_t FramesPerSecond = 25;

    // Creates the movie file and takes over the settings a recording changes: the walkthrough runs in a
    // window with the camera's path playing and the realtime cameras shown, game time steps by whole
    // movie frames and the screen saver is held off. Null with the reason when the file cannot
    // be made; then nothing was changed.
    static std::unique_ptr<MovieRecorder> Create(MovieRecorderSetup setup, std::string& reason);
    ~MovieRecorder() override;

    bool WriteFrame() override;
    void ShowProgress(RenderContext* context) override;
    bool IsOk() const override;
    const std::string& GetFileName() const override { return fileName; }
    void Close() override;

    // Writes the sound track: the resolved ambient sound repeated from its start for the movie's length.
    void AddSoundtrack();

    int32_t GetFramesWritten() const { return framesWritten; }
    int32_t GetTotalFrames() const { return totalFrames; }
    bool HasFailed() const { return failed; }
    // The progress line for the next frame.
    std::string GetProgressText() const;

private:
    explicit MovieRecorder(MovieRecorderSetup setup);
    void CountTotalFrames();

    std::string fileName;
    std::unique_ptr<Platform::AviWriter> aviFile;
    int32_t framesWritten = 0;
    int32_t totalFrames = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> frameBuffer;
    bool failed = false;
    bool soundtrackDone = false;
    bool closed = false;
    MovieCameraPath* camera = nullptr;
    std::unique_ptr<MovieFrameSource> frames;
    SceneServices* services = nullptr;
    MovieSoundSource sound;
    bool savedFullscreen = true;
    bool savedCamerasShown = false;
    bool savedCameraPlaying = false;
};

// The samples of a sound of the App's sound library, loaded on first use; false when the sound is
// disabled or the file holds no usable sound.
bool ReadLibrarySound(const std::string& name, Platform::Wave& wave);
