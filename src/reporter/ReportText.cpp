// Text tests and hex dumps of the contents dialog's viewer.
#include "reporter/ReportText.h"

#include <cstdio>

int IsTextData(const uint8_t* bytes, size_t length, int others, int low, int high) {
    if (bytes == nullptr || length == 0 || others == 0 || low >= high) {
        return 0;
    }
    const size_t scanned = length < 10000 ? length : 10000;
    for (size_t i = 0; i < scanned; ++i) {
        const int c = static_cast<signed char>(bytes[i]);
        if ((c >= low && c <= high) || (c >= 9 && c <= 13)) {
            continue;
        }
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
        out.append(text, size_t(n));
        out += "\r\n";
    }
    return out;
}

std::string ViewerText(std::string_view bytes) {
    static const char s_replacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            out += '\n';
            i += i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        // The length of the sequence a lead byte starts, and the range its second byte must lie in, so that
        // overlong forms, surrogates and code points past U+10FFFF are refused.
        size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        bool valid = length > 0 && i + length <= bytes.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = k == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        }
        if (valid) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out += s_replacement;
            ++i;
        }
    }
    return out;
}
