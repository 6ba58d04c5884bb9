// Helpers of the image and wave reader tests: a log capture, the refusal check of damaged files, byte
// patching and the fixture loader. The byte writer and the PNG writer are in TestFileWriter.h.
#pragma once

#include "platform/decode/Image.h"
#include "platform/system/Diagnostics.h"
#include "support/TestPaths.h"
#include "TestFileWriter.h"

#include <gtest/gtest.h>
#include <span>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace DecodeTest {

// Collects what the platform layer logs while it lives.
class LogCapture {
public:
    LogCapture() {
        Lines().clear();
        Platform::SetLogSink(&Sink);
    }
    ~LogCapture() { Platform::SetLogSink(nullptr); }
    std::string Text() const {
        std::string all;
        for (const std::string& line : Lines()) {
            all += line + "\n";
        }
        return all;
    }

private:
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Sink(const char* text) { Lines().push_back(text); }
};

// A damaged file for the refusal tables: its label names the test case.
struct BadFile {
    const char* label;
    std::function<std::vector<uint8_t>()> make;
};

template <typename Info> std::string CaseLabel(const Info& info) { return info.param.label; }

using ImageReader = bool (*)(std::span<const uint8_t>, Platform::Image&, const char*);

// An image reader given a damaged file must refuse it, leave the image empty and log its reason as
// "<function>: <name>: ...".
inline void ExpectImageRefused(ImageReader read, const BadFile& bad, const std::string& function) {
    LogCapture log;
    Platform::Image image(2, 2);
    EXPECT_FALSE(read(bad.make(), image, "bad.file"));
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_NE(log.Text().find(function + ": bad.file: "), std::string::npos) << log.Text();
}

// The bytes with a little-endian value of `size` bytes written at `at`.
inline std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, uint32_t value, int size = 4) {
    for (int i = 0; i < size; ++i) {
        bytes.at(at + size_t(i)) = uint8_t(value >> (8 * i));
    }
    return bytes;
}

// The first `keep` bytes.
inline std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
    bytes.erase(bytes.begin() + long(std::min(keep, bytes.size())), bytes.end());
    return bytes;
}

// Without the last `drop` bytes.
inline std::vector<uint8_t> DropLast(std::vector<uint8_t> bytes, size_t drop) {
    const size_t keep = bytes.size() - std::min(drop, bytes.size());
    return Cut(std::move(bytes), keep);
}

inline std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(FixturePath("fixtures/images/" + name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace DecodeTest
