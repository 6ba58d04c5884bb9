// Decoding throughput of each image format for a 1024 x 1024 image, counted in bytes of decoded
// 32-bit pixels. The PNG is written with stored deflate blocks, so it measures libpng's row work and
// our expansion rather than inflation.
#include "../tests/platform/TestFileWriter.h"
#include "platform/decode/ImageBmp.h"
#include "platform/decode/ImageDds.h"
#include "platform/decode/ImageFile.h"
#include "platform/system/Diagnostics.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iterator>

using DecodeTest::Bytes;

namespace {

// Dds counts whole 4 x 4 blocks, so Side must stay a multiple of 4. The JPEG fixture has to match
// it too, because Decode rejects any other width.
constexpr int Side = 1024;

// A picture with smooth gradients and flat bands, so that the run-length code finds runs.
uint32_t Pixel(int x, int y) {
    if ((y / 64) % 2 == 0) {
        return 0xFF000000u | uint32_t(x * 255 / Side) << 16 | uint32_t(y * 255 / Side) << 8 | uint32_t((x + y) & 255);
    }
    // The low byte steps from 0x80 to 0x87 across a row, so a flat row is eight runs of 128
    // pixels, the longest run Tga writes.
    return 0xFF204080u + uint32_t(x / 128);
}

std::vector<uint8_t> Tga(bool rle) {
    Bytes tga;
    tga.U8(0).U8(0).U8(rle ? 10 : 2).U16(0).U16(0).U8(0).U16(0).U16(0).U16(Side).U16(Side).U8(32).U8(0x28);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side;) {
            uint32_t c = Pixel(x, y);
            int run = 1;
            // A flat row becomes 8 packets of 5 bytes, 40 bytes in place of 4,096. In a gradient
            // row the low byte changes at every pixel, so each pixel is a packet of its own and
            // the row grows to 5,120 bytes.
            while (rle && x + run < Side && run < 128 && Pixel(x + run, y) == c) {
                ++run;
            }
            if (rle) {
                tga.U8(0x80 | uint32_t(run - 1));
            }
            tga.U32(c);
            x += run;
        }
    }
    return tga.data;
}

std::vector<uint8_t> Bmp() {
    Platform::Image image(Side, Side);
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            image.At(x, y) = Pixel(x, y);
        }
    }
    std::vector<uint8_t> bmp;
    Platform::EncodeBmp(image, bmp);
    return bmp;
}

std::vector<uint8_t> Png() {
    DecodeTest::PngSpec desc;
    desc.width = Side;
    desc.height = Side;
    desc.colorType = 6;
    return DecodeTest::MakePng(desc, [](int x, int y, int c) {
        uint32_t p = Pixel(x, y);
        // Red, green and blue shift down by 16, 8 and 0 bits; alpha needs its own case because the
        // formula would give it a shift of -8.
        return c == 3 ? p >> 24 : (p >> (16 - 8 * c)) & 0xFF;
    });
}

std::vector<uint8_t> Jpeg() {
    std::ifstream in(std::filesystem::path(QM_SOURCE_DIR) / "bench" / "fixtures" / "gradient1024.jpg",
                     std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> Dds(bool dxt1) {
    Bytes dds;
    // The fields after the magic must add up to 124 bytes, 32 of them the pixel format in either
    // branch, or the pixel data starts at the wrong offset.
    dds.Text("DDS ").U32(124).U32(0x1007).U32(Side).U32(Side).U32(0).U32(0).U32(1).Fill(44);
    if (dxt1) {
        dds.U32(32).U32(0x4).Text("DXT1").Fill(20);
    } else {
        dds.U32(32).U32(0x41).U32(0).U32(32).U32(0xFF0000).U32(0xFF00).U32(0xFF).U32(0xFF000000);
    }
    dds.U32(0x1000).Fill(16);
    uint32_t seed = 12345;
    // DXT1 stores a block in 8 bytes: 256 x 256 x 8 = 524,288 bytes against 4,194,304
    // uncompressed.
    size_t bytes = dxt1 ? size_t(Side / 4) * (Side / 4) * 8 : size_t(Side) * Side * 4;
    for (size_t i = 0; i < bytes; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        dds.U8(seed >> 24);
    }
    return dds.data;
}

void Decode(benchmark::State& state, const std::vector<uint8_t>& file, const char* name) {
    Platform::SetLogSink([](const char*) {});
    Platform::Image image;
    // One untimed decode first, so that a file that fails is reported instead of timed.
    if (!Platform::DecodeImage(file, name, image) || image.width != Side) {
        state.SkipWithError("the benchmark's image did not decode");
        return;
    }
    for (auto _ : state) {
        Platform::DecodeImage(file, name, image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    // Counts decoded pixels, not file bytes, so formats of different file sizes compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side * 4);
}

void BM_Tga(benchmark::State& state) { Decode(state, Tga(false), "a.tga"); }
void BM_TgaRunLength(benchmark::State& state) { Decode(state, Tga(true), "a.tga"); }
void BM_Bmp(benchmark::State& state) { Decode(state, Bmp(), "a.bmp"); }
void BM_Png(benchmark::State& state) { Decode(state, Png(), "a.png"); }
void BM_Jpeg(benchmark::State& state) { Decode(state, Jpeg(), "a.jpg"); }
void BM_DdsDxt1(benchmark::State& state) { Decode(state, Dds(true), "a.dds"); }
void BM_DdsA8R8G8B8(benchmark::State& state) { Decode(state, Dds(false), "a.dds"); }

} // namespace

BENCHMARK(BM_Tga);
BENCHMARK(BM_TgaRunLength);
BENCHMARK(BM_Bmp);
BENCHMARK(BM_Png);
BENCHMARK(BM_Jpeg);
BENCHMARK(BM_DdsDxt1);
BENCHMARK(BM_DdsA8R8G8B8);
