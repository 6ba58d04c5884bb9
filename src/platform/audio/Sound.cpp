// Sound output over OpenAL Soft, the only file that includes it. OpenAL's world is right-handed, ours
// left-handed, so every position and direction has its z negated on the way in.
#include "platform/audio/Sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {

// The one output, its context and what was made on it, shared with the buffers and voices so that they
// can tell whether the output still exists.
struct SoundDeviceState {
    ALCdevice* device = nullptr;
    // Null marks a closed output. Buffers and voices hold this state too, so they learn of the
    // closing through Use.
    ALCcontext* context = nullptr;
    bool loopback = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    // The ids still to be deleted. Buffers and voices take theirs out when they go, and Close
    // deletes what is left.
    std::vector<ALuint> sources;
    std::vector<ALuint> buffers;

    bool IsOpen() const { return context != nullptr; }
    // Makes the context current for the calls that follow; false when the output is gone.
    bool Use() const { return context != nullptr && alcMakeContextCurrent(context) == ALC_TRUE; }
};

namespace {

// One world unit is an inch; sound travels 343.3 m/s.
constexpr float SpeedOfSoundInches = 343.3f / 0.0254f;
// With the exponent model the gain is (distance / minimum) to the power -4: at twice the minimum
// distance it is 1/16.
constexpr float RollOff = 4.0f;

ALfloat Al(float value) { return static_cast<ALfloat>(value); }

// OpenAL keeps an error until it is read. Emptying it first makes the next check speak only for
// the calls in between.
void ClearErrors() {
    while (alGetError() != AL_NO_ERROR) {
    }
}

std::string DeviceError(ALCdevice* device, const char* what) {
    const ALCenum error = alcGetError(device);
    return std::string(what) + " (error " + std::to_string(int(error)) + ")";
}

// The context of an opened device and the settings every voice shares.
// The sound library, and the system libraries it tries in turn for an output, write their complaints
// straight to the standard error: a user who starts the program from a terminal would read a page of
// them before anything of ours. While an output is looked for, what they write goes nowhere; the
// program says in its own log what came of it.
class QuietLibraries {
public:
    QuietLibraries() {
        // Text written before this point still belongs on the real standard error.
        std::fflush(stderr);
        const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // The copy is numbered 3 or higher so that it cannot take the place of a standard stream,
        // and it closes on exec so that child programs do not inherit it.
        saved = sink >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
        // If the switch fails, the copy is dropped and the destructor has nothing to restore.
        if (saved >= 0 && dup2(sink, STDERR_FILENO) < 0) {
            close(saved);
            saved = -1;
        }
        // Descriptor 2 now refers to the sink by itself, so this one is no longer needed.
        if (sink >= 0) {
            close(sink);
        }
    }
    ~QuietLibraries() {
        if (saved >= 0) {
            // Flushed before the switch back, so that text still buffered goes to the sink as
            // well. The redirection holds for the whole process, other threads included.
            std::fflush(stderr);
            dup2(saved, STDERR_FILENO);
            close(saved);
        }
    }
    // A copy would restore and close the same descriptor a second time.
    QuietLibraries(const QuietLibraries&) = delete;
    QuietLibraries& operator=(const QuietLibraries&) = delete;

private:
    // Stays -1 when the standard error was not redirected.
    int saved = -1;
};

// On failure the context is null again and the reason is set, but the device stays open for the
// caller to close.
bool MakeContext(SoundDeviceState& state, const ALCint* attributes, std::string& reason) {
    state.context = alcCreateContext(state.device, attributes);
    if (state.context == nullptr) {
        reason = DeviceError(state.device, "the output refused a context");
        return false;
    }
    if (alcMakeContextCurrent(state.context) != ALC_TRUE) {
        reason = DeviceError(state.device, "the context could not be made current");
        alcDestroyContext(state.context);
        state.context = nullptr;
        return false;
    }
    ClearErrors();
    // Clamped means that the distance is held between a voice's minimum and maximum before the
    // gain is worked out.
    alDistanceModel(AL_EXPONENT_DISTANCE_CLAMPED);
    // In world units per second: 343.3 / 0.0254 is about 13516 inches.
    alSpeedOfSound(Al(SpeedOfSoundInches));
    alDopplerFactor(1.0f);
    // Facing -z with y up, which is the program's +z once the sign is turned.
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, 1.0f);
    // The first error is kept until read, so one check covers all the settings above.
    if (alGetError() != AL_NO_ERROR) {
        reason = "the listener could not be set up";
        // A context must not be current when it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(state.context);
        state.context = nullptr;
        return false;
    }
    return true;
}

// Returns 0 for what is not supported. Only mono is taken, because OpenAL does not place stereo
// buffers in space.
ALenum FormatOf(const WaveFormat& format) {
    if (format.channels != 1) {
        return 0;
    }
    return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : format.bitsPerSample == 16 ? AL_FORMAT_MONO16 : 0;
}

} // namespace

// ---- buffers ----

SoundBuffer::SoundBuffer(std::shared_ptr<SoundDeviceState> owner, uint32_t id, const WaveFormat& wave,
                         int64_t frameCount)
    : state(std::move(owner)), bufferId(id), format(wave), frames(frameCount) {}

SoundBuffer::~SoundBuffer() {
    // After Close the id is already deleted, so there is nothing left to do.
    if (state == nullptr || !state->Use()) {
        return;
    }
    const ALuint id = bufferId;
    ClearErrors();
    alDeleteBuffers(1, &id);
    // A buffer that a voice still plays cannot go yet; closing the output deletes it after the voices.
    if (alGetError() == AL_NO_ERROR) {
        // On failure the id stays in the list for Close to delete.
        std::erase(state->buffers, id);
    }
}

// ---- voices ----

SoundVoice::SoundVoice(std::shared_ptr<SoundDeviceState> owner, uint32_t id, bool isPositional)
    : state(std::move(owner)), sourceId(id), positional(isPositional) {}

SoundVoice::~SoundVoice() {
    if (state == nullptr || !state->Use()) {
        return;
    }
    const ALuint id = sourceId;
    alSourceStop(id);
    // Deleting a source also releases its hold on the buffer, so the buffer can be deleted
    // afterwards.
    alDeleteSources(1, &id);
    ClearErrors();
    // Taken off the list so that Close does not delete the id again.
    std::erase(state->sources, id);
}

void SoundVoice::SetGain(float gain) {
    if (state->Use()) {
        // OpenAL refuses a negative gain and would keep the old one; here it becomes silence.
        alSourcef(sourceId, AL_GAIN, Al(std::max(gain, 0.0f)));
    }
}

void SoundVoice::SetPosition(const SoundVector& position) {
    // A non-positional voice is fixed at the listener, and moving it would take it out of the
    // ears.
    if (positional && state->Use()) {
        alSource3f(sourceId, AL_POSITION, Al(position.x), Al(position.y), Al(-position.z));
    }
}

void SoundVoice::SetDistances(float minimum, float maximum) {
    if (positional && state->Use()) {
        // The model divides by the minimum distance, so it is kept above zero. The maximum is not
        // let below it: 100 and 50 become 100 and 100, which leaves the gain full at every
        // distance.
        const float reference = std::max(minimum, 1e-3f);
        alSourcef(sourceId, AL_REFERENCE_DISTANCE, Al(reference));
        alSourcef(sourceId, AL_MAX_DISTANCE, Al(std::max(maximum, reference)));
    }
}

void SoundVoice::Play(bool loop) {
    if (state->Use()) {
        // Stopping and rewinding first makes a voice that is already playing begin again from its
        // first frame.
        alSourceStop(sourceId);
        alSourcei(sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        alSourceRewind(sourceId);
        alSourcePlay(sourceId);
    }
}

void SoundVoice::Stop() {
    if (state->Use()) {
        alSourceStop(sourceId);
    }
}

// A voice that does not loop turns false by itself at the end of its buffer; a closed output gives
// false at once.
bool SoundVoice::IsPlaying() const {
    if (!state->Use()) {
        return false;
    }
    ALint playing = AL_STOPPED;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &playing);
    return playing == AL_PLAYING;
}

// ---- the device ----

SoundDevice::SoundDevice(std::shared_ptr<SoundDeviceState> opened) : state(std::move(opened)) {}

SoundDevice::~SoundDevice() { Close(); }

std::unique_ptr<SoundDevice> SoundDevice::Open(std::string& reason) {
    // Lives until the function returns, so the standard error comes back on success and failure
    // alike.
    const QuietLibraries quiet;
    auto state = std::make_shared<SoundDeviceState>();
    // Null asks for the system's default output.
    state->device = alcOpenDevice(nullptr);
    if (state->device == nullptr) {
        reason = "no sound card or sound server answered";
        return nullptr;
    }
    if (!MakeContext(*state, nullptr, reason)) {
        // The state does not close its device by itself, so until a SoundDevice owns it, each
        // failure has to.
        alcCloseDevice(state->device);
        return nullptr;
    }
    return std::unique_ptr<SoundDevice>(new SoundDevice(std::move(state)));
}

std::unique_ptr<SoundDevice> SoundDevice::OpenLoopback(int sampleRate, std::string& reason) {
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        reason = "the sound library offers no loopback output";
        return nullptr;
    }
    // These are extension functions, looked up at run time, so a library without them gives a
    // reason instead of failing to load.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || render == nullptr) {
        reason = "the loopback functions are missing";
        return nullptr;
    }
    auto state = std::make_shared<SoundDeviceState>();
    state->device = open(nullptr);
    if (state->device == nullptr) {
        reason = "the loopback output could not be opened";
        return nullptr;
    }
    // Render works only with this flag, since an ordinary device plays by itself and cannot be
    // rendered on request.
    state->loopback = true;
    state->renderSamples = render;
    // Plain stereo panning without head-related filters or a limiter, so what is measured is the model.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    // The attributes fix the sample format, which Render's float buffer relies on.
    if (!MakeContext(*state, attributes, reason)) {
        alcCloseDevice(state->device);
        return nullptr;
    }
    return std::unique_ptr<SoundDevice>(new SoundDevice(std::move(state)));
}

// The order matters: voices go before buffers, because a buffer in use cannot be deleted, and the
// context goes before its device. A second call, or the destructor after it, ends at the first
// check.
void SoundDevice::Close() {
    if (state == nullptr || !state->Use()) {
        return;
    }
    for (ALuint id : state->sources) {
        alSourceStop(id);
        alDeleteSources(1, &id);
    }
    for (ALuint id : state->buffers) {
        alDeleteBuffers(1, &id);
    }
    ClearErrors();
    state->sources.clear();
    state->buffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(state->context);
    // From here on Use returns false for every buffer and voice that shares the state.
    state->context = nullptr;
    alcCloseDevice(state->device);
    state->device = nullptr;
}

bool SoundDevice::IsOpen() const { return state != nullptr && state->IsOpen(); }

void SoundDevice::SetListener(const SoundVector& position, const SoundVector& front, const SoundVector& top) {
    if (!state->Use()) {
        return;
    }
    // Front and top are turned like positions: a listener facing (0, 0, 1) is passed on as facing
    // (0, 0, -1).
    const ALfloat orientation[6] = {Al(front.x), Al(front.y), Al(-front.z), Al(top.x), Al(top.y), Al(-top.z)};
    alListener3f(AL_POSITION, Al(position.x), Al(position.y), Al(-position.z));
    alListenerfv(AL_ORIENTATION, orientation);
}

void SoundDevice::SetListenerGain(float gain) {
    if (state->Use()) {
        alListenerf(AL_GAIN, Al(std::max(gain, 0.0f)));
    }
}

std::unique_ptr<SoundBuffer> SoundDevice::CreateBuffer(const WaveFormat& format, std::span<const uint8_t> frames) {
    const ALenum alFormat = FormatOf(format);
    const int block = format.BlockAlign();
    // Refuses partial frames: with a block of 2 bytes, 4410 bytes make 2205 frames and 4411 are
    // turned down.
    if (alFormat == 0 || block <= 0 || frames.empty() || frames.size() % size_t(block) != 0 || format.sampleRate <= 0 ||
        !state->Use()) {
        return nullptr;
    }
    ClearErrors();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        return nullptr;
    }
    // OpenAL copies the samples, so the caller's bytes may go once this returns.
    alBufferData(id, alFormat, frames.data(), ALsizei(frames.size()), ALsizei(format.sampleRate));
    if (alGetError() != AL_NO_ERROR) {
        // The id is not on the state's list yet, so it has to be deleted here or it would be lost.
        alDeleteBuffers(1, &id);
        ClearErrors();
        return nullptr;
    }
    state->buffers.push_back(id);
    return std::unique_ptr<SoundBuffer>(new SoundBuffer(state, id, format, int64_t(frames.size()) / int64_t(block)));
}

std::unique_ptr<SoundVoice> SoundDevice::CreateVoice(const SoundBuffer& buffer, bool positional) {
    // Ids mean something only on the output that made them; on another, the same number could name
    // a different buffer.
    if (buffer.state != state || !state->Use()) {
        return nullptr;
    }
    ClearErrors();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) {
        return nullptr;
    }
    alSourcei(id, AL_BUFFER, ALint(buffer.bufferId));
    if (positional) {
        // Placed in the world, so the voice shifts in the ears as the listener moves or turns.
        alSourcei(id, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(id, AL_ROLLOFF_FACTOR, RollOff);
    } else {
        // Heard where the listener is, whatever it faces.
        alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
        // No fall-off, so only the voice's own gain and the listener's apply.
        alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
    }
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &id);
        ClearErrors();
        return nullptr;
    }
    // Listed only once it is fully set up, so Close finds no half-made voice.
    state->sources.push_back(id);
    return std::unique_ptr<SoundVoice>(new SoundVoice(state, id, positional));
}

// The caller provides room for two floats a frame: 480 frames fill 960 floats.
bool SoundDevice::Render(float* out, int frames) {
    if (!state->loopback || !state->Use() || out == nullptr || frames <= 0) {
        return false;
    }
    state->renderSamples(state->device, out, frames);
    return true;
}

} // namespace Platform
