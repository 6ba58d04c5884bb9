// Reading WAV files: RIFF files of form WAVE holding 8- or 16-bit PCM sound, mono or stereo.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Platform {

struct WaveFormat {
    int channels = 0;      // 1 or 2
    int sampleRate = 0;    // frames per second
    int bitsPerSample = 0; // 8 (unsigned samples) or 16 (signed little-endian samples)

    int BlockAlign() const { return channels * bitsPerSample / 8; }
    // Computed from the format rather than taken from the file, whose own figure may be wrong or zero.
    int BytesPerSecond() const { return sampleRate * BlockAlign(); }
};

struct Wave {
    WaveFormat format;
    std::vector<uint8_t> samples; // whole frames, interleaved as stored

    double Seconds() const {
        return format.BytesPerSecond() > 0 ? double(samples.size()) / format.BytesPerSecond() : 0.0;
    }
};

// Reads the "fmt " and "data" chunks in whichever order they come, skipping any other chunk (each
// padded to an even length). False with a logged reason for anything else: not RIFF/WAVE, not PCM,
// more than two channels, other sample sizes, a chunk that runs past the end of the file.
bool DecodeWave(std::span<const uint8_t> data, Wave& out, const char* name = nullptr);

} // namespace Platform
