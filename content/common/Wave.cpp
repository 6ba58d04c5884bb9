// The WAV encoder: a RIFF file with a "fmt " chunk for PCM and one "data" chunk.
#include "common/Wave.h"

#include "common/ByteWriter.h"

#include <cmath>

namespace Content {

// Checks the channel count, rate and frame shape before writing anything, then fills one
// ByteWriter with a 44-byte header and the samples in order.
std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples, int channels, int sampleRate) {
    if ((channels != 1 && channels != 2) || sampleRate <= 0 || samples.size() % size_t(channels) != 0) {
        return {};
    }
    uint32_t dataBytes = uint32_t(samples.size() * 2);
    uint32_t blockAlign = uint32_t(channels) * 2;
    ByteWriter out;
    out.Text("RIFF");
    // Counts the bytes after this field: 36 of header, then the samples.
    out.U32(4 + 8 + 16 + 8 + dataBytes);
    out.Text("WAVE");
    out.Text("fmt ");
    out.U32(16);
    out.U16(1); // PCM
    out.U16(uint32_t(channels));
    out.U32(uint32_t(sampleRate));
    out.U32(uint32_t(sampleRate) * blockAlign);
    out.U16(blockAlign);
    out.U16(16);
    out.Text("data");
    out.U32(dataBytes);
    for (int16_t s : samples) {
        out.U16(uint16_t(s));
    }
    return std::move(out.bytes);
}

int16_t ToPcm16(float sample) {
    float s = sample < -1.0f ? -1.0f : (sample > 1.0f ? 1.0f : sample);
    // Scaling by 32767 keeps both ends in range: 1 gives 32767, -1 gives -32767.
    return int16_t(std::lround(s * 32767.0f));
}

} // namespace Content
