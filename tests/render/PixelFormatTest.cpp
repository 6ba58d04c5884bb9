// Pixel formats: the names of display formats in the log and filling buffers of pixel words.
#include "render/PixelFormat.h"

#include <utility>

#include <gtest/gtest.h>

TEST(PixelFormat, NamesDisplayFormatsByTheirChannels) {
    // A format that has no channel name comes out as its value in upper-case hexadecimal followed
    // by H, without leading zeros: 0x1A2B gives 1A2BH.
    const std::pair<PixelFormat, const char*> cases[] = {
        {PixelFormat::R8G8B8, "R8G8B8"},       {PixelFormat::A8R8G8B8, "A R8 G8 B8"},
        {PixelFormat::X8R8G8B8, "X R8 G8 B8"}, {PixelFormat::R5G6B5, "R5 G6 B5"},
        {PixelFormat::A8B8G8R8, "A B8 G8 R8"}, {PixelFormat::X8B8G8R8, "X B8 G8 R8"},
        {PixelFormat::A4R4G4B4, "7H"},         {static_cast<PixelFormat>(0x1A2B), "1A2BH"},
    };
    for (const auto& [format, name] : cases) {
        EXPECT_EQ(D3DFormatName(format), name);
    }
}

TEST(PixelFormat, FillsDwords) {
    uint32_t values[4] = {1, 2, 3, 4};
    // Filling three of the four words leaves the last one at 4, which shows that the count is in
    // words and is not overrun.
    EXPECT_EQ(FillDwords(values, 0xABCDu, 3), 0xABCDu);
    EXPECT_EQ(values[2], 0xABCDu);
    EXPECT_EQ(values[3], 4u);
}
