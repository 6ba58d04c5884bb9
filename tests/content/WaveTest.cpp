/*
 * Checks the WAV encoder byte by byte against the 44-byte header and the 16-bit samples after it,
 * then its refusals, where an empty result means failure, and last the conversion from float to
 * 16-bit samples.
 */
#include "common/Wave.h"

#include "content/Decode.h"

#include <gtest/gtest.h>

using namespace Content;
using ContentTest::U16At;
using ContentTest::U32At;

TEST(Wave, StereoHeaderAndSamples) {
    std::vector<int16_t> samples = {1, -1, 32767, -32768};
    std::vector<uint8_t> file = EncodeWav(samples, 2, 22050);
    ASSERT_EQ(file.size(), 44u + 8);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(U32At(file, 4), file.size() - 8);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32At(file, 16), 16u);
    EXPECT_EQ(U16At(file, 20), 1u); // PCM
    EXPECT_EQ(U16At(file, 22), 2u); // channels
    EXPECT_EQ(U32At(file, 24), 22050u);
    // One frame is two channels of two bytes, so 4 bytes, and a second takes 22050 * 4 = 88200.
    EXPECT_EQ(U32At(file, 28), 22050u * 4);
    EXPECT_EQ(U16At(file, 32), 4u);  // block align
    EXPECT_EQ(U16At(file, 34), 16u); // bits
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    EXPECT_EQ(U32At(file, 40), 8u);
    EXPECT_EQ(U16At(file, 44), 1u);
    EXPECT_EQ(U16At(file, 46), 0xFFFFu);
    EXPECT_EQ(U16At(file, 50), 0x8000u);
}

TEST(Wave, RefusesBadLayouts) {
    EXPECT_TRUE(EncodeWav({1, 2, 3}, 2, 22050).empty()); // half a frame
    EXPECT_TRUE(EncodeWav({1, 2}, 3, 22050).empty());
    EXPECT_TRUE(EncodeWav({1, 2}, 1, 0).empty());
    EXPECT_EQ(EncodeWav({}, 1, 8000).size(), 44u); // silence of no length is still a valid file
}

TEST(Wave, SamplesClampAndRound) {
    EXPECT_EQ(ToPcm16(2.0f), 32767);
    EXPECT_EQ(ToPcm16(-2.0f), -32767);
    EXPECT_EQ(ToPcm16(0.0f), 0);
    // Full scale is 32767 both ways, so 0.5 gives 16383.5, which rounds up to 16384.
    EXPECT_EQ(ToPcm16(0.5f), 16384);
}
