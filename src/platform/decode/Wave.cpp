// Our RIFF WAV reader.
#include "platform/decode/Wave.h"

#include "platform/decode/DecodeLocal.h"

namespace Platform {

namespace {

struct RiffHeader {
    char id[4];
    uint32_t size;
    char form[4];
};
struct ChunkHeader {
    char id[4];
    uint32_t size;
};
struct WaveFormatChunk {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSecond;
    uint32_t averageBytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};
// These structs are filled directly from file bytes, so any padding would shift the fields that
// follow. The loop below also relies on the 8 when it tests whether a chunk header still fits.
static_assert(sizeof(RiffHeader) == 12);
static_assert(sizeof(ChunkHeader) == 8);
static_assert(sizeof(WaveFormatChunk) == 16);

constexpr uint16_t WavePcm = 1;
// Far beyond any sound card, low enough that sizes computed from it stay small.
constexpr uint32_t MaxSampleRate = 1000000;

constexpr const char* Func = "DecodeWave";

bool IsId(const char (&id)[4], const char* text) { return std::memcmp(id, text, 4) == 0; }

bool CheckFormat(const WaveFormatChunk& fmt, const char* name) {
    if (fmt.formatTag != WavePcm) {
        return Refuse(Func, name, "format %u is not PCM", fmt.formatTag);
    }
    if (fmt.channels != 1 && fmt.channels != 2) {
        return Refuse(Func, name, "%u channels are not supported (mono and stereo are)", fmt.channels);
    }
    if (fmt.bitsPerSample != 8 && fmt.bitsPerSample != 16) {
        return Refuse(Func, name, "%u-bit samples are not supported (8 and 16 bits are)", fmt.bitsPerSample);
    }
    if (fmt.samplesPerSecond < 1 || fmt.samplesPerSecond > MaxSampleRate) {
        return Refuse(Func, name, "sample rate %u is out of range", fmt.samplesPerSecond);
    }
    // Channels and bits are already limited here, so the division is exact: stereo at 16 bits
    // gives 2 * 16 / 8 = 4 bytes a frame.
    if (fmt.blockAlign != fmt.channels * fmt.bitsPerSample / 8) {
        return Refuse(Func, name, "block size %u does not match %u channels of %u bits", fmt.blockAlign, fmt.channels,
                      fmt.bitsPerSample);
    }
    return true;
}

} // namespace

bool DecodeWave(std::span<const uint8_t> data, Wave& out, const char* name) {
    // Cleared first, and filled only after the last check, so a refused file leaves an empty wave
    // behind.
    out = Wave();
    ByteReader reader(data);
    RiffHeader riff{};
    if (!reader.Read(riff) || !IsId(riff.id, "RIFF") || !IsId(riff.form, "WAVE")) {
        return Refuse(Func, name, "not a RIFF file of form WAVE");
    }
    // Chunks end at the RIFF size or at the end of the file, whichever comes first.
    const size_t end = std::min(reader.Size(), size_t(riff.size) + 8);
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    WaveFormatChunk fmt{};
    bool haveFormat = false;
    // Ends as soon as both chunks are known, so nothing after them is examined. Fewer than 8 bytes
    // before the end hold no chunk header and end the loop without an error. If several format
    // chunks come before that point, the last one counts.
    while ((!haveFormat || !samples) && reader.Offset() + sizeof(ChunkHeader) <= end) {
        ChunkHeader chunk{};
        reader.Read(chunk);
        // Compared with the bytes that remain rather than added to the offset, so a huge size
        // cannot overflow. An unknown id is reported as "?" because its bytes could be anything.
        if (chunk.size > end - reader.Offset()) {
            return Refuse(Func, name, "chunk \"%.4s\" of %u bytes runs past the end of the file",
                          IsId(chunk.id, "data") || IsId(chunk.id, "fmt ") ? chunk.id : "?", chunk.size);
        }
        const size_t start = reader.Offset();
        if (IsId(chunk.id, "fmt ")) {
            if (chunk.size < sizeof fmt) {
                return Refuse(Func, name, "the format chunk has %u bytes, fewer than 16", chunk.size);
            }
            // A longer format chunk, say of 18 bytes, is accepted: its first 16 are read and the
            // seek below passes over the rest.
            reader.Read(fmt);
            haveFormat = true;
        } else if (IsId(chunk.id, "data")) {
            // Points into the caller's data; the bytes are copied only once the format has been
            // accepted.
            samples = reader.Peek(chunk.size);
            sampleBytes = chunk.size;
        }
        // Chunks are padded to an even length; the pad byte of the last chunk may be missing.
        size_t next = start + size_t(chunk.size) + (chunk.size & 1);
        // Counted from the chunk's start, whatever was read of it: 5 bytes starting at offset 20
        // lead to 20 + 5 + 1 = 26.
        reader.Seek(std::min(next, end));
    }
    if (!haveFormat) {
        return Refuse(Func, name, "there is no format chunk");
    }
    // Checked after the loop because the data chunk may come first. Passing it also means a block
    // size of 1, 2 or 4, so the remainder taken below never divides by zero; 10 bytes of 16-bit
    // stereo are cut to 8.
    if (!CheckFormat(fmt, name)) {
        return false;
    }
    if (!samples) {
        return Refuse(Func, name, "there is no data chunk");
    }
    Wave wave;
    wave.format.channels = fmt.channels;
    wave.format.sampleRate = int(fmt.samplesPerSecond);
    wave.format.bitsPerSample = fmt.bitsPerSample;
    // A final partial frame cannot be played; it is dropped.
    sampleBytes -= sampleBytes % size_t(wave.format.BlockAlign());
    wave.samples.assign(samples, samples + sampleBytes);
    out = std::move(wave);
    return true;
}

} // namespace Platform
