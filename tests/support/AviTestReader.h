// A small RIFF reader of the tests' own for the movie files the program writes: the segments, the
// header chunks of each stream, the chunks of every "movi" list, and the chunks a stream's super index
// and standard indexes lead to. It shares no code with the writer, so that the two check each other.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace AviTest {

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
           uint32_t(b.at(at + 3)) << 24;
}
inline uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
inline uint64_t U64(const std::vector<uint8_t>& b, size_t at) { return U32(b, at) | uint64_t(U32(b, at + 4)) << 32; }
inline std::string Id(const std::vector<uint8_t>& b, size_t at) {
    return std::string(b.begin() + long(at), b.begin() + long(at) + 4);
}

struct Chunk {
    std::string id;
    size_t data = 0; // offset of the data, after the 8-byte header
    uint32_t size = 0;
};

struct Segment {
    std::string form;
    size_t start = 0;
    uint32_t size = 0;
    size_t moviFourCC = 0;
    std::vector<Chunk> movi; // data chunks and standard indexes, in file order
    std::vector<Chunk> other;
};

struct StreamInfo {
    Chunk strh, strf, indx;
};

// Walks the file as a RIFF reader does: top-level RIFF segments, the header lists of the first, and
// the chunks of each "movi" list.
struct AviFile {
    std::vector<uint8_t> bytes;
    std::vector<Segment> segments;
    Chunk avih, dmlh;
    std::vector<StreamInfo> streams;

    explicit AviFile(const std::string& path) : bytes(ReadAll(path)) {
        size_t at = 0;
        while (at + 12 <= bytes.size()) {
            EXPECT_EQ(Id(bytes, at), "RIFF");
            Segment segment;
            segment.start = at;
            segment.size = U32(bytes, at + 4);
            segment.form = Id(bytes, at + 8);
            Walk(segment, at + 12, at + 8 + segment.size, false);
            segments.push_back(segment);
            at += 8 + segment.size + (segment.size & 1);
        }
        EXPECT_EQ(at, bytes.size());
    }

    void Walk(Segment& segment, size_t at, size_t end, bool inMovi) {
        while (at + 8 <= end) {
            Chunk chunk{Id(bytes, at), at + 8, U32(bytes, at + 4)};
            ASSERT_LE(chunk.data + chunk.size, end) << chunk.id;
            if (chunk.id == "LIST") {
                const std::string form = Id(bytes, chunk.data);
                if (form == "strl") {
                    streams.emplace_back();
                }
                if (form == "movi") {
                    segment.moviFourCC = chunk.data;
                }
                Walk(segment, chunk.data + 4, chunk.data + chunk.size, form == "movi");
            } else if (inMovi) {
                segment.movi.push_back(chunk);
            } else {
                if (chunk.id == "avih") {
                    avih = chunk;
                } else if (chunk.id == "dmlh") {
                    dmlh = chunk;
                } else if (chunk.id == "strh") {
                    streams.back().strh = chunk;
                } else if (chunk.id == "strf") {
                    streams.back().strf = chunk;
                } else if (chunk.id == "indx") {
                    streams.back().indx = chunk;
                }
                segment.other.push_back(chunk);
            }
            at = chunk.data + chunk.size + (chunk.size & 1);
        }
    }

    std::vector<uint8_t> Data(size_t at, uint32_t size) const {
        return {bytes.begin() + long(at), bytes.begin() + long(at + size)};
    }

    // The chunks of one stream as its super index and their standard indexes list them, with the sum of
    // the durations the super index gives.
    std::vector<std::vector<uint8_t>> ThroughIndexes(const StreamInfo& stream, uint64_t& duration) const {
        std::vector<std::vector<uint8_t>> chunks;
        const size_t s = stream.indx.data;
        EXPECT_EQ(U16(bytes, s), 4);
        EXPECT_EQ(bytes[s + 3], 0); // an index of indexes
        const uint32_t entries = U32(bytes, s + 4);
        const std::string chunkId = Id(bytes, s + 8);
        duration = 0;
        for (uint32_t e = 0; e < entries; ++e) {
            const size_t entry = s + 24 + 16 * e;
            const uint64_t ix = U64(bytes, entry);
            EXPECT_EQ(Id(bytes, ix), chunkId[1] == '0' ? "ix00" : "ix01");
            EXPECT_EQ(U32(bytes, entry + 8), 8 + U32(bytes, ix + 4));
            duration += U32(bytes, entry + 12);
            const size_t d = ix + 8;
            EXPECT_EQ(U16(bytes, d), 2);
            EXPECT_EQ(bytes[d + 3], 1); // an index of chunks
            EXPECT_EQ(Id(bytes, d + 8), chunkId);
            const uint64_t base = U64(bytes, d + 12);
            for (uint32_t c = 0; c < U32(bytes, d + 4); ++c) {
                const uint64_t offset = base + U32(bytes, d + 24 + 8 * c);
                const uint32_t size = U32(bytes, d + 28 + 8 * c);
                EXPECT_EQ(size & 0x80000000u, 0u) << "every chunk is a key frame";
                EXPECT_EQ(Id(bytes, offset - 8), chunkId);
                EXPECT_EQ(U32(bytes, offset - 4), size);
                chunks.push_back(Data(offset, size));
            }
        }
        return chunks;
    }
};

} // namespace AviTest
