// The WAV (RIFF) encoder for generated sounds: 16-bit PCM, mono or stereo.
#pragma once

#include <cstdint>
#include <vector>

namespace Content {

// Samples interleaved by channel (left, right for stereo). Empty when the channel count is not 1 or 2,
// the rate is not positive or the samples do not fill whole frames.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int channels, int sampleRate);

// A sample in [-1, 1] (clamped) as 16-bit PCM, rounded.
int16_t ToPcm16(float sample);

} // namespace Content
