// Text tests and hex dumps of the contents dialog's viewer.
#include "reporter/ReportText.h"

#include "platform/system/Utf8.h"

#include <cstdio>

// The scan stops at the first byte that exhausts the allowance, so the result depends on the first
// 10000 bytes at most.
int IsTextData(const uint8_t* bytes, size_t length, int others, int low, int high) {
    if (bytes == nullptr || length == 0 || others == 0 || low >= high) {
        return 0;
    }
    const size_t scanned = length < 10000 ? length : 10000;
    for (size_t i = 0; i < scanned; ++i) {
        // With low at 32, both bytes of a UTF-8 "é" turn negative here and use up the allowance.
        const int c = static_cast<signed char>(bytes[i]);
        if ((c >= low && c <= high) || (c >= 9 && c <= 13)) {
            continue;
        }
        // Testing before the decrement means an allowance of 3 lets two other bytes pass and fails
        // on the third.
        if (others == 1) {
            return 0;
        }
        --others;
    }
    return 1;
}

std::string FormatHexDump(const uint8_t* bytes, size_t count) {
    std::string out;
    for (size_t line = 0; line < count; line += 16) {
        // A line takes 12 characters for the offset, 36 for the words and 16 for the text, 64 in
        // all.
        char text[96];
        int n = std::snprintf(text, sizeof text, "0x%08x: ", unsigned(line));
        for (size_t w = 0; w < 4; ++w) {
            const uint8_t* b = bytes + line + w * 4;
            const uint32_t word = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
            n += std::snprintf(text + n, sizeof text - size_t(n), "%08x ", unsigned(word));
        }
        for (size_t i = 0; i < 16; ++i) {
            const int c = static_cast<signed char>(bytes[line + i]);
            text[n++] = c < 32 || c == 127 ? '.' : char(c);
        }
        // The characters overwrote the zero that snprintf left, so the length has to be given.
        out.append(text, size_t(n));
        out += "\r\n";
    }
    return out;
}

std::string ViewerText(std::string_view bytes) {
    const std::string text = Platform::Utf8::Repair(bytes);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\r') {
            out += '\n';
            // CR CR LF gives two line breaks: the first CR stands alone, the second takes its LF
            // along.
            i += i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        out += text[i++];
    }
    return out;
}
