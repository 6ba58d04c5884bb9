/*
 * Checks saving and loading of bitmap files and two ways of moving pixels between images. Sample
 * draws a picture whose colours are computed from the position, so a misplaced pixel shows up as a
 * wrong value. Saved files are judged by a separate Python script as well as by the loader, so an
 * error shared by the saver and the loader cannot hide. The files live in a scratch folder made by
 * each test that needs one.
 */
#include "platform/window/BitmapFile.h"

#include "platform/window/Canvas.h"
#include "support/ScratchFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this; posix_spawnp passes it on as the child's
// environment.
extern char** environ;

using namespace Platform;

namespace {

// A file that cannot be opened gives an empty list rather than an error.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // for the next reader.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs the independent reader on a file and returns its output lines; an empty list when it refused the file.
std::vector<std::string> ReadWithPython(const std::string& bmpPath) {
    const std::string script = FixturePath("read_bmp.py");
    const std::string outPath = bmpPath + ".txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output, descriptor 1, goes to a file beside the bitmap, replacing any
    // earlier output.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {"python3", script, bmpPath};
    // These pointers lead into the strings of args, which must not change until the child has been
    // started.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so 0 means started.
    const int started = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(started, 0);
    // The value -1 does not count as a normal exit, so a child that never started also fails the
    // check at the end.
    int status = -1;
    if (started == 0) {
        // The output is complete only once the child has ended.
        waitpid(pid, &status, 0);
    }
    std::ifstream in(outPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << (lines.empty() ? "" : lines.front());
    return lines;
}

// Red is 40 per column, green 30 per row and blue the sum of both, so pixel (2, 1) is 501E03. Stay
// within 7 columns and 9 rows: a larger step overflows into the next channel.
Platform::Bitmap Sample(int width, int height) {
    Platform::Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap.SetPixel(x, y, 0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 30) << 8 | uint32_t(x + y));
        }
    }
    return bitmap;
}

} // namespace

TEST(BitmapFile, SavedFileReadsBackInAnIndependentReaderWithPaddedRows) {
    const ScratchFolder scratch;
    const Platform::Bitmap bitmap = Sample(3, 2);
    ASSERT_TRUE(SaveBitmapFile(scratch.File("three.bmp"), bitmap));
    const std::vector<std::string> lines = ReadWithPython(scratch.File("three.bmp"));
    ASSERT_EQ(lines.size(), 3u);
    // width height bits compression image-size file-size actual-size offset stride: rows of 9 bytes padded
    // to 12, and the image size counts the padding.
    EXPECT_EQ(lines[0], "3 2 24 0 24 78 78 54 12");
    EXPECT_EQ(lines[1], "000000 280001 500002");
    EXPECT_EQ(lines[2], "001E01 281E02 501E03");
}

TEST(BitmapFile, ColourTableIsAppliedToTheSavedPixels) {
    uint8_t invert[256];
    for (int i = 0; i < 256; ++i) {
        invert[i] = uint8_t(255 - i);
    }
    const ScratchFolder scratch;
    ASSERT_TRUE(SaveBitmapFile(scratch.File("inverted.bmp"), Sample(2, 1), invert));
    const std::vector<std::string> lines = ReadWithPython(scratch.File("inverted.bmp"));
    ASSERT_EQ(lines.size(), 2u);
    // The table applies to each channel: 280001 becomes D7FFFE.
    EXPECT_EQ(lines[1], "FFFFFF D7FFFE");
}

TEST(BitmapFile, LoadReadsSavedFilesAndRefusesOthers) {
    const ScratchFolder scratch;
    const Platform::Bitmap bitmap = Sample(5, 3);
    ASSERT_TRUE(SaveBitmapFile(scratch.File("round.bmp"), bitmap));
    const std::unique_ptr<Platform::Bitmap> loaded = LoadBitmapFile(scratch.File("round.bmp"));
    ASSERT_TRUE(loaded);
    // A file with 24 bits per pixel holds no alpha, so the loader has to put back the FF that
    // Sample sets.
    EXPECT_EQ(loaded->GetImage().pixels, bitmap.GetImage().pixels);

    EXPECT_FALSE(LoadBitmapFile(scratch.File("missing.bmp")));
    // A named pipe chosen as a picture is refused at once rather than waited on.
    ASSERT_EQ(mkfifo(scratch.File("pipe.bmp").c_str(), 0600), 0);
    EXPECT_FALSE(LoadBitmapFile(scratch.File("pipe.bmp")));
    const std::vector<uint8_t> good = ReadBytes(scratch.File("round.bmp"));
    // Bits per pixel at offset 28, compression at offset 30, the pixel data cut short.
    std::vector<uint8_t> eightBit = good;
    // Each copy differs from the good file in one respect, so a refusal can be put down to that
    // alone.
    eightBit[28] = 8;
    std::vector<uint8_t> compressed = good;
    compressed[30] = 1;
    // The header still promises the full 102 bytes, three rows of 15 padded to 16 after 54, but
    // only 98 are there.
    std::vector<uint8_t> shortData(good.begin(), good.end() - 4);
    for (const auto& [name, bytes] :
         {std::pair{"eight.bmp", eightBit}, std::pair{"rle.bmp", compressed}, std::pair{"short.bmp", shortData}}) {
        WriteBytes(scratch.File(name), bytes);
        EXPECT_FALSE(LoadBitmapFile(scratch.File(name))) << name;
    }
}

TEST(BitmapFile, FailedSaveLeavesAnExistingFileAsItWas) {
    const ScratchFolder scratch;
    const std::string keep = scratch.File("keep.bmp");
    ASSERT_TRUE(SaveBitmapFile(keep, Sample(4, 4)));
    const std::vector<uint8_t> before = ReadBytes(keep);
    // An empty bitmap must be refused before the target is opened for writing, or the old contents
    // would be lost.
    EXPECT_FALSE(SaveBitmapFile(keep, Platform::Bitmap()));
    EXPECT_EQ(ReadBytes(keep), before);
    EXPECT_FALSE(SaveBitmapFile(scratch.File("no-such-folder\\x.bmp"), Sample(2, 2)));
}

TEST(BitmapFile, FrameRowsLandBottomUpUnlessFlipped) {
    // Two rows of three pixels with one unused pixel at the end of each row.
    const std::vector<uint32_t> frame = {0x00000001, 0x00000002, 0x00000003, 0xDEADBEEF,
                                         0x80000004, 0x00000005, 0x00000006, 0xDEADBEEF};
    // The frame is 4 pixels from row to row but only 3 are used. Stepping by 3 would start the
    // second row at the DEADBEEF filler.
    const auto plain = RenderTargetToDib(frame.data(), 4, 3, 2, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetPixel(0, 1), 0xFF000001u);
    // The alpha of 80 in the frame is replaced by FF.
    EXPECT_EQ(plain->GetPixel(0, 0), 0xFF000004u);
    const auto flipped = RenderTargetToDib(frame.data(), 4, 3, 2, true);
    ASSERT_TRUE(flipped);
    EXPECT_EQ(flipped->GetPixel(2, 0), 0xFF000003u);
    EXPECT_EQ(flipped->GetPixel(2, 1), 0xFF000006u);
    // A width of 0 gives no bitmap.
    EXPECT_FALSE(RenderTargetToDib(frame.data(), 4, 0, 2, false));
}

TEST(BitmapFile, TransparentBltLeavesTheTransparentColourUnpainted) {
    Platform::Bitmap target(4, 4, 0xFF0000FFu);
    Platform::Bitmap sprite(3, 2, 0xFFFFFFFFu);
    sprite.SetPixel(1, 1, 0xFFFF00FFu);
    {
        // The inner block ends the canvas before the target's pixels are read.
        Platform::Canvas canvas(target);
        // The source rectangle runs from (1, 0) up to but not including (3, 2), so sprite pixel
        // (1, 1) falls on target pixel (2, 2), which must stay blue.
        TransparentBlt(canvas, sprite, 2, 1, {1, 0, 3, 2}, Platform::MakeRgb(255, 0, 255));
    }
    EXPECT_EQ(target.GetPixel(2, 1) & Platform::RgbMask, 0xFFFFFFu);
    EXPECT_EQ(target.GetPixel(3, 1) & Platform::RgbMask, 0xFFFFFFu);
    EXPECT_EQ(target.GetPixel(2, 2) & Platform::RgbMask, 0x0000FFu);
    EXPECT_EQ(target.GetPixel(3, 2) & Platform::RgbMask, 0xFFFFFFu);
    // Just left of the painted area, so nothing may have changed here.
    EXPECT_EQ(target.GetPixel(1, 1) & Platform::RgbMask, 0x0000FFu);
}
