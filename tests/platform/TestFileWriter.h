// Builds files in memory for the reader tests and benchmarks: a little-endian byte writer and a PNG
// writer (stored deflate blocks, any colour type and bit depth, optionally interlaced). Needs nothing
// but the standard library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace DecodeTest {

// A growing buffer whose appenders return the buffer itself, so a file layout reads as one chain
// of calls.
struct Bytes {
    std::vector<uint8_t> data;

    // Keeps only the low 8 bits, which lets the wider writers pass shifted values without masking
    // them.
    Bytes& U8(uint32_t v) {
        data.push_back(uint8_t(v));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    // High byte first, the order PNG uses for its lengths and checksums and zlib for its closing
    // sum.
    Bytes& U32BE(uint32_t v) { return U8(v >> 24).U8(v >> 16).U8(v >> 8).U8(v); }
    Bytes& Text(const std::string& text) {
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& Append(const std::vector<uint8_t>& more) {
        data.insert(data.end(), more.begin(), more.end());
        return *this;
    }
    Bytes& Fill(size_t count, uint8_t value = 0) {
        data.insert(data.end(), count, value);
        return *this;
    }
};

// Works bit by bit with the reflected polynomial. The inversions on exit and on the next entry
// cancel out, so passing an earlier result as crc continues the sum over further bytes.
inline uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) {
            // The bracket is all ones when the low bit is set and zero otherwise, which applies
            // the polynomial without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return ~crc;
}

inline void PngChunk(Bytes& out, const char* type, const std::vector<uint8_t>& body) {
    out.U32BE(uint32_t(body.size()));
    // Marks the place after the length field, because the checksum covers the type and body but
    // not the length.
    size_t start = out.data.size();
    out.Text(type).Append(body);
    out.U32BE(Crc32(out.data.data() + start, out.data.size() - start));
}

// A zlib stream of stored blocks.
inline std::vector<uint8_t> ZlibStored(const std::vector<uint8_t>& raw) {
    Bytes z;
    z.U8(0x78).U8(0x01);
    size_t at = 0;
    // The body runs once even for empty input, since the stream still needs a final block.
    do {
        // The length field has 16 bits, so 70000 bytes become blocks of 65535 and 4465.
        size_t n = std::min<size_t>(65535, raw.size() - at);
        // The final-block flag, then the length and its complement: a length of 5 is stored as 05
        // 00 FA FF.
        z.U8(at + n == raw.size() ? 1 : 0).U16(uint32_t(n)).U16(uint32_t(~n & 0xFFFF));
        z.data.insert(z.data.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes: for the single byte 5, a and b both end at 6, stored as
    // 00 06 00 06.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    z.U32BE(b << 16 | a);
    return z.data;
}

struct PngSpec {
    int width = 1;
    int height = 1;
    int colorType = 2; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> palette; // RGB triples
    // Body of the tRNS chunk, written as given; when empty the chunk is left out.
    std::vector<uint8_t> transparency;
};

// A palette image stores one index per pixel, so type 3 shares the default with grey.
inline int PngChannels(int colorType) {
    switch (colorType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// `sample(x, y, channel)` gives each stored value at the bit depth.
inline std::vector<uint8_t> MakePng(const PngSpec& desc, const std::function<uint32_t(int, int, int)>& sample) {
    const int channels = PngChannels(desc.colorType);
    std::vector<uint8_t> raw;
    auto addRows = [&](int x0, int y0, int dx, int dy) {
        for (int y = y0; y < desc.height; y += dy) {
            // A pass without columns writes nothing, not even filter bytes: an interlaced image 4
            // pixels wide has no second pass.
            if (x0 >= desc.width) {
                return;
            }
            raw.push_back(0); // filter: none
            int bitsUsed = 0;
            uint8_t partial = 0;
            for (int x = x0; x < desc.width; x += dx) {
                for (int c = 0; c < channels; ++c) {
                    uint32_t v = sample(x, y, c);
                    if (desc.bitDepth == 16) {
                        raw.push_back(uint8_t(v >> 8));
                        raw.push_back(uint8_t(v));
                    } else if (desc.bitDepth == 8) {
                        raw.push_back(uint8_t(v));
                    } else {
                        // Fills the byte from its high bits: at depth 2 the samples 1, 2, 3, 0
                        // give 0x6C. Nothing masks v, so a sample wider than the bit depth would
                        // spill into its neighbours.
                        partial = uint8_t(partial | v << (8 - desc.bitDepth - bitsUsed));
                        bitsUsed += desc.bitDepth;
                        if (bitsUsed == 8) {
                            raw.push_back(partial);
                            partial = 0;
                            bitsUsed = 0;
                        }
                    }
                }
            }
            // Rows start on a whole byte, so a part-filled last byte goes out with zeros in its
            // low bits.
            if (bitsUsed > 0) {
                raw.push_back(partial);
            }
        }
    };
    if (desc.interlaced) {
        // The Adam7 passes, each as first column, first row, column step and row step.
        const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : passes) {
            addRows(p[0], p[1], p[2], p[3]);
        }
    } else {
        addRows(0, 0, 1, 1);
    }
    Bytes png;
    png.Text("\x89PNG\r\n\x1a\n");
    Bytes header;
    header.U32BE(uint32_t(desc.width)).U32BE(uint32_t(desc.height)).U8(desc.bitDepth).U8(desc.colorType);
    header.U8(0).U8(0).U8(desc.interlaced ? 1 : 0);
    PngChunk(png, "IHDR", header.data);
    // The order matters to PNG readers: the palette comes before the transparency, and both before
    // the image data.
    if (!desc.palette.empty()) {
        PngChunk(png, "PLTE", desc.palette);
    }
    if (!desc.transparency.empty()) {
        PngChunk(png, "tRNS", desc.transparency);
    }
    PngChunk(png, "IDAT", ZlibStored(raw));
    PngChunk(png, "IEND", {});
    return png.data;
}

} // namespace DecodeTest
