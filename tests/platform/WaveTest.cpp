// The WAV reader: formats, chunk order, padding and unknown chunks, and damaged files.
#include "platform/decode/Wave.h"
#include "DecodeTestSupport.h"

#include <gtest/gtest.h>

using namespace DecodeTest;

namespace {

// Derives the byte rate and block align from the other arguments: 48000 Hz stereo at 16 bits gives
// 192000 and 4. The extra bytes are zeros counted in the chunk size, which makes an extended
// format chunk.
Bytes FormatChunk(uint32_t channels, uint32_t rate, uint32_t bits, uint32_t tag = 1, uint32_t extra = 0) {
    Bytes b;
    b.Text("fmt ").U32(16 + extra).U16(tag).U16(channels).U32(rate).U32(rate * channels * bits / 8);
    b.U16(channels * bits / 8).U16(bits).Fill(extra);
    return b;
}

// An odd body is followed by a pad byte that the size field does not count: three bytes give a
// size of 3 but take up four. Without pad, that byte is left out.
Bytes Chunk(const char* id, const std::vector<uint8_t>& body, bool pad = true) {
    Bytes b;
    b.Text(id).U32(uint32_t(body.size())).Append(body);
    if (pad && body.size() % 2) {
        b.U8(0);
    }
    return b;
}

// The outer size counts the WAVE tag and the chunks, but not the eight bytes of the RIFF tag and
// the size itself.
std::vector<uint8_t> Riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    body.Text("WAVE");
    for (const Bytes& c : chunks) {
        body.Append(c.data);
    }
    Bytes riff;
    riff.Text("RIFF").U32(uint32_t(body.data.size())).Append(body.data);
    return riff.data;
}

// Eight bytes make whole frames in each format of the first test, where a frame takes 1, 2 or 4
// bytes, so nothing is cut off there.
const std::vector<uint8_t> Samples = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(Wave, ReadsFormatAndSamples) {
    struct Case {
        uint32_t channels, rate, bits;
    };
    for (auto c : {Case{1, 22050, 8}, Case{1, 44100, 16}, Case{2, 11025, 8}, Case{2, 48000, 16}}) {
        Platform::Wave wave;
        ASSERT_TRUE(
            Platform::DecodeWave(Riff({FormatChunk(c.channels, c.rate, c.bits), Chunk("data", Samples)}), wave));
        EXPECT_EQ(wave.format.channels, int(c.channels));
        EXPECT_EQ(wave.format.sampleRate, int(c.rate));
        EXPECT_EQ(wave.format.bitsPerSample, int(c.bits));
        EXPECT_EQ(wave.format.BytesPerSecond(), int(c.rate * c.channels * c.bits / 8));
        EXPECT_EQ(wave.samples, Samples);
    }
}

TEST(Wave, FindsChunksInAnyOrderPastPaddedUnknownOnes) {
    Platform::Wave wave;
    // Data first, an odd-sized chunk with its pad byte before the format, and an extended format chunk.
    auto file = Riff(
        {Chunk("LIST", {'a', 'b', 'c'}), Chunk("data", Samples), Chunk("junk", {9}), FormatChunk(1, 8000, 16, 1, 2)});
    ASSERT_TRUE(Platform::DecodeWave(file, wave));
    EXPECT_EQ(wave.samples, Samples);
    EXPECT_EQ(wave.format.sampleRate, 8000);
    // One channel of 16 bits at 8000 Hz takes 16000 bytes per second.
    EXPECT_DOUBLE_EQ(wave.Seconds(), 8.0 / 16000.0);
}

TEST(Wave, OddDataChunkKeepsWholeFramesAndMayEndWithoutItsPad) {
    Platform::Wave wave;
    // The last chunk of the file is odd and its pad byte is missing.
    ASSERT_TRUE(Platform::DecodeWave(Riff({FormatChunk(2, 8000, 8), Chunk("data", {1, 2, 3, 4, 5}, false)}), wave));
    // A stereo 8-bit frame takes two bytes, so five bytes hold two frames and the fifth is
    // dropped.
    EXPECT_EQ(wave.samples, (std::vector<uint8_t>{1, 2, 3, 4}));
}

// Runs the refusal test once for each BadFile, whose make function builds the damaged bytes when
// the test runs.
class WaveRefusal : public testing::TestWithParam<BadFile> {};

TEST_P(WaveRefusal, IsRefusedWithAReason) {
    LogCapture log;
    Platform::Wave wave;
    // A leftover sample, so that the checks below show a refusal clearing the output and not
    // merely leaving it alone.
    wave.samples = {1};
    EXPECT_FALSE(Platform::DecodeWave(GetParam().make(), wave, "bad.wav"));
    EXPECT_TRUE(wave.samples.empty());
    EXPECT_EQ(wave.format.channels, 0);
    // The log line must carry the name passed as the third argument; the wording of the reason
    // after it is not checked.
    EXPECT_NE(log.Text().find("DecodeWave: bad.wav: "), std::string::npos) << log.Text();
}

// The well-formed file that several damage cases alter. Its layout fixes their offsets: the WAVE
// tag is at 8, the format chunk at 12 and that chunk's body at 20, which puts the block align at
// 32.
std::vector<uint8_t> Good() { return Riff({FormatChunk(1, 22050, 16), Chunk("data", Samples)}); }

INSTANTIATE_TEST_SUITE_P(
    Damage, WaveRefusal,
    testing::Values(BadFile{"empty", [] { return std::vector<uint8_t>(); }},
                    BadFile{"notRiff", [] { return Patched(Good(), 0, 'X', 1); }},
                    BadFile{"notWave", [] { return Patched(Good(), 8, 'A', 1); }},
                    BadFile{"truncatedData", [] { return DropLast(Good(), 3); }},
                    BadFile{"hugeDataClaim",
                            [] {
                                // Written by hand because Chunk would store the true size. Four
                                // bytes follow a claim of nearly 4 GB, and adding that claim to
                                // the data's offset of 44 would wrap around in 32 bits.
                                Bytes data;
                                data.Text("data").U32(0xFFFFFFF0).Fill(4);
                                return Riff({FormatChunk(1, 22050, 16), data});
                            }},
                    BadFile{"noFormat", [] { return Riff({Chunk("data", Samples)}); }},
                    BadFile{"noData", [] { return Riff({FormatChunk(1, 22050, 16)}); }},
                    BadFile{"shortFormat",
                            [] {
                                // The chunk's size is true, but six bytes hold only the tag, the
                                // channel count and the low half of the rate: 0x5622 is 22050.
                                return Riff({Chunk("fmt ", {1, 0, 1, 0, 0x22, 0x56}), Chunk("data", Samples)});
                            }},
                    BadFile{"floatSamples",
                            [] {
                                return Riff({FormatChunk(1, 22050, 32, 3), Chunk("data", Samples)});
                            }},
                    BadFile{"adpcm",
                            [] {
                                // One channel of 4 bits also makes the block align 0, as 4 / 8
                                // rounds down.
                                return Riff({FormatChunk(1, 22050, 4, 2), Chunk("data", Samples)});
                            }},
                    BadFile{"threeChannels",
                            [] {
                                // Eight bytes hold one 6-byte frame and two bytes over. Leftover
                                // bytes alone are no ground for refusal, as the odd data chunk
                                // above shows.
                                return Riff({FormatChunk(3, 22050, 16), Chunk("data", Samples)});
                            }},
                    BadFile{"noChannels",
                            [] {
                                // With no channels the byte rate and block align come out as 0
                                // too.
                                return Riff({FormatChunk(0, 22050, 16), Chunk("data", Samples)});
                            }},
                    BadFile{"24BitSamples",
                            [] {
                                return Riff({FormatChunk(1, 22050, 24), Chunk("data", Samples)});
                            }},
                    BadFile{"zeroRate",
                            [] {
                                // A rate of 0 also makes the byte rate 0, which leaves nothing to
                                // divide by for a length in seconds.
                                return Riff({FormatChunk(1, 0, 16), Chunk("data", Samples)});
                            }},
                    BadFile{"wrongBlockSize",
                            [] {
                                auto w = Good();
                                w[32] = 4; // block align of a mono 16-bit file must be 2
                                return w;
                            }}),
    CaseLabel<testing::TestParamInfo<BadFile>>);

} // namespace
