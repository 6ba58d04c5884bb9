// Sound output: one device with its listener, sound buffers of mono PCM frames and voices that play a
// buffer, either from a place in the world (positional) or straight into the ears (non-positional).
// Positions and directions are given in the program's world, which is left-handed with y up; the layer
// turns them for the output library. Distances follow one model for every positional voice: full
// volume within the voice's minimum distance, then the gain falls as (distance / minimum) to the power
// -4, and it stops falling at the maximum distance.
//
// A device that is closed leaves its buffers and voices in place but silent: what they do afterwards
// does nothing, so owners may outlive the device in any order.
#pragma once

#include "platform/decode/Wave.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Platform {

struct SoundVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct SoundDeviceState;

// A block of sample frames the device holds, shared by every voice that plays it.
class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const WaveFormat& GetFormat() const { return format; }
    // Sample frames held.
    int64_t GetFrameCount() const { return frames; }

private:
    friend class SoundDevice;
    friend class SoundVoice;
    SoundBuffer(std::shared_ptr<SoundDeviceState> owner, uint32_t id, const WaveFormat& wave, int64_t frameCount);

    std::shared_ptr<SoundDeviceState> state;
    uint32_t bufferId = 0;
    WaveFormat format;
    int64_t frames = 0;
};

// One playing copy of a buffer, with its own gain, place and loop flag.
class SoundVoice {
public:
    ~SoundVoice();
    SoundVoice(const SoundVoice&) = delete;
    SoundVoice& operator=(const SoundVoice&) = delete;

    bool IsPositional() const { return positional; }
    // Linear gain, 1 for the buffer as recorded.
    void SetGain(float gain);
    // Positional voices only: where it sounds and the distances of the model above.
    void SetPosition(const SoundVector& position);
    void SetDistances(float minimum, float maximum);
    // Plays from the start, looping when asked.
    void Play(bool loop);
    void Stop();
    bool IsPlaying() const;

private:
    friend class SoundDevice;
    SoundVoice(std::shared_ptr<SoundDeviceState> owner, uint32_t id, bool isPositional);

    std::shared_ptr<SoundDeviceState> state;
    uint32_t sourceId = 0;
    bool positional = false;
};

class SoundDevice {
public:
    // The system's default output; null with the reason when there is none (no sound card, or no output
    // the library can open). What the libraries write to the standard error while they look for an output
    // never reaches it.
    static std::unique_ptr<SoundDevice> Open(std::string& reason);
    // An output that plays nowhere and is rendered on request into 32-bit float stereo frames at the
    // rate: what tests listen to. Null with the reason when the library offers no such output.
    static std::unique_ptr<SoundDevice> OpenLoopback(int sampleRate, std::string& reason);

    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Stops every voice and lets go of the output; buffers and voices still held fall silent.
    void Close();
    bool IsOpen() const;

    // The listener's place and facing (front and top need not be unit length), and the gain of
    // everything it hears.
    void SetListener(const SoundVector& position, const SoundVector& front, const SoundVector& top);
    void SetListenerGain(float gain);

    // A buffer of whole mono frames (8-bit unsigned or 16-bit signed little-endian, as in WAV files);
    // null for other formats, an empty block or when the device refuses it.
    std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, std::span<const uint8_t> frames);
    // A voice playing the buffer; null when the device is closed or refuses one.
    std::unique_ptr<SoundVoice> CreateVoice(const SoundBuffer& buffer, bool positional);

    // Loopback outputs only: mixes the next frames as interleaved left, right floats; false for other
    // outputs.
    bool Render(float* out, int frames);

private:
    explicit SoundDevice(std::shared_ptr<SoundDeviceState> opened);

    std::shared_ptr<SoundDeviceState> state;
};

} // namespace Platform
