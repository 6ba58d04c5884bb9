// A sound of the sound library: one mono WAV file, shared by name like every resource, made positional
// when the sound is heard from a place in the garden. The file's sample frames and format stay with it
// (the movie recorder writes them as its sound track), and the output holds them once for every voice
// that plays them.
//
// A file that cannot be read, is not PCM, not mono, or holds no sample frames is logged and the default
// sound stands in; a missing default ends the program, since it ships with it. While the program runs
// silent nothing is read and the buffer stays empty.
#pragma once

#include "core/Resource.h"
#include "platform/decode/Wave.h"
#include "platform/Forward.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WaveBuffer : public Resource {
public:
    static constexpr const char* DefaultFile = ".\\data\\default\\default.wav";

    WaveBuffer(const std::string& fileName, bool positional);
    ~WaveBuffer() override;

    // Without a sound device it logs "Unable to load %s: sound is disabled" and loads empty.
    void Load() override;
    void Unload() override;

    // Reads one WAV file through the data file system into the buffer; false, leaving the buffer empty,
    // for a missing or unreadable file and for anything but PCM mono with sample frames.
    bool ReadWave(const std::string& path);

    // A voice of its own for one player: loads the wave again when aging unloaded it. Null without a
    // device, without a buffer, or when a positional voice is asked of a wave made non-positional (its
    // first request fixed that).
    std::unique_ptr<Platform::SoundVoice> Duplicate(bool positionalVoice);

    // Whether the load gave it a playable buffer.
    bool HasBuffer() const { return buffer != nullptr; }
    bool IsPositional() const { return positional; }
    // The file itself was read (not the default).
    bool IsFromOwnFile() const { return fromOwnFile; }
    // Seconds of sound: data bytes over bytes per second.
    float GetLength() const { return length; }
    const Platform::WaveFormat& GetFormat() const { return format; }
    const std::vector<uint8_t>& GetSamples() const { return samples; }

private:
    void Clear();

    bool positional;
    bool fromOwnFile = false;
    float length = 0.0f;
    Platform::WaveFormat format;
    std::vector<uint8_t> samples;
    std::unique_ptr<Platform::SoundBuffer> buffer;
};

// The sound of that file from the App's sound library: found, or made with the positional flag,
// loaded and added. Null only while the libraries do not exist.
WaveBuffer* GetSound(const std::string& name, bool positional);
