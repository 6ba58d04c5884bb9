// Movie rows from a captured screen image: bottom row first, blue-green-red, no row padding, and the
// rows under the progress line black.
#include "render/MovieCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 4 x 2 A8R8G8B8 image with a padded pitch: pixel (x, y) is blue 10y + x, green 100 + x, red 200 + y.
std::vector<uint8_t> FixtureImage(uint32_t pitch) {
    std::vector<uint8_t> image(pitch * 2, 0xEE);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            uint8_t* pixel = image.data() + y * pitch + x * 4;
            pixel[0] = uint8_t(10 * y + x);
            pixel[1] = uint8_t(100 + x);
            pixel[2] = uint8_t(200 + y);
            pixel[3] = 0xFF;
        }
    }
    return image;
}

TEST(MovieCapture, RowsComeBottomFirstAsBlueGreenRed) {
    const std::vector<uint8_t> image = FixtureImage(20);
    std::vector<uint8_t> rows(4 * 3 * 2, 0x55);
    ConvertMovieRows(image.data(), 20, 4, 2, 0, rows.data());
    const std::vector<uint8_t> expected = {
        10, 100, 201, 11, 101, 201, 12, 102, 201, 13, 103, 201, // image row 1
        0,  100, 200, 1,  101, 200, 2,  102, 200, 3,  103, 200, // image row 0
    };
    EXPECT_EQ(rows, expected);
}

TEST(MovieCapture, RowsUnderTheProgressLineAreBlack) {
    const std::vector<uint8_t> image = FixtureImage(16);
    struct Case {
        int blank;
        int blackRows; // output rows from the end
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{14, 2}}) {
        std::vector<uint8_t> rows(4 * 3 * 2, 0x55);
        ConvertMovieRows(image.data(), 16, 4, 2, c.blank, rows.data());
        for (int row = 0; row < 2; ++row) {
            const bool black = row >= 2 - c.blackRows;
            for (int i = 0; i < 12; ++i) {
                EXPECT_EQ(rows[row * 12 + i] == 0, black || (row == 1 && i == 0)) << c.blank << " row " << row;
            }
        }
    }
}

} // namespace
