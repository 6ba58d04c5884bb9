// The walkthrough's ambient sounds: one per name the times of day use, each a mono 16-bit loop of at least
// 20 seconds at 22050 Hz that is heard, and whose end runs into its start without a click.
#include "content/Decode.h"
#include "support/TestPaths.h"

#include "platform/decode/Wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

class AmbientSound : public testing::TestWithParam<const char*> {};

TEST_P(AmbientSound, IsASeamlessMonoLoop) {
    const std::string file = std::string("sound/ambient/") + GetParam();
    Platform::Wave wave;
    ASSERT_TRUE(Platform::DecodeWave(ContentTest::ReadFile(BuiltDataPath(file)), wave, file.c_str())) << file;
    EXPECT_EQ(wave.format.channels, 1);
    EXPECT_EQ(wave.format.bitsPerSample, 16);
    EXPECT_EQ(wave.format.sampleRate, 22050);
    EXPECT_GE(wave.Seconds(), 20.0);
    const auto* samples = reinterpret_cast<const int16_t*>(wave.samples.data());
    const size_t count = wave.samples.size() / 2;
    ASSERT_GT(count, 1u);
    int peak = 0;
    double steps = 0;
    for (size_t k = 1; k < count; ++k) {
        steps += std::abs(int(samples[k]) - int(samples[k - 1]));
        peak = std::max(peak, std::abs(int(samples[k])));
    }
    EXPECT_GT(peak, 8000) << "heard";
    // Across the loop's join the sound moves no more than it does from sample to sample around the join: a
    // call may run over it, a click may not.
    int nearby = 0;
    for (size_t k = 1; k < 256; ++k) {
        nearby = std::max(nearby, std::abs(int(samples[k]) - int(samples[k - 1])));
        nearby = std::max(nearby, std::abs(int(samples[count - k]) - int(samples[count - k - 1])));
    }
    const int join = std::abs(int(samples[0]) - int(samples[count - 1]));
    EXPECT_LE(join, nearby * 3 / 2 + 16);
}

INSTANTIATE_TEST_SUITE_P(Data, AmbientSound,
                         testing::Values("morning birds.wav", "country.wav", "wind bell.wav", "bird chimes.wav",
                                         "frogs.wav"));

} // namespace
