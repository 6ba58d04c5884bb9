// The clipboard over SDL's clipboard text. Private data is written as "QuillmereClip <format>\n" and the
// bytes in hexadecimal, which survives every clipboard that carries text.
#include "platform/window/Clipboard.h"

#include "platform/system/Diagnostics.h"

#include <SDL.h>

namespace Platform {

namespace {

// Keeps plain text and private binary data in the one text slot SDL offers, so storing either
// replaces the other. Both setters end in SetClipboardText; the readers start from RawText and
// tell the two kinds apart by the marker at the front. Nothing is cached, so a reader asks SDL
// afresh at each call.
constexpr std::string_view s_marker = "QuillmereClip ";

std::string RawText() {
    if (!SDL_HasClipboardText()) {
        return {};
    }
    char* text = SDL_GetClipboardText();
    if (!text) {
        return {};
    }
    std::string result(text);
    SDL_free(text);
    return result;
}

bool IsPrivate(std::string_view text) { return text.substr(0, s_marker.size()) == s_marker; }

// Knows the lower-case digits SetClipboardData writes; any other character, 'A' to 'F' included,
// gives -1.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

bool SetClipboardText(std::string_view text) {
    // The copy supplies the terminating zero that a string_view need not have; SDL reads no
    // further than the first zero.
    if (SDL_SetClipboardText(std::string(text).c_str()) != 0) {
        Logf("SetClipboardText: %s", SDL_GetError());
        return false;
    }
    return true;
}

std::string GetClipboardText() {
    std::string text = RawText();
    return IsPrivate(text) ? std::string() : text;
}

bool SetClipboardData(std::string_view format, const std::vector<uint8_t>& bytes) {
    static const char s_digits[] = "0123456789abcdef";
    std::string text(s_marker);
    text += format;
    text += '\n';
    text.reserve(text.size() + bytes.size() * 2);
    for (uint8_t b : bytes) {
        text += s_digits[b >> 4];
        text += s_digits[b & 15];
    }
    return SetClipboardText(text);
}

bool HasClipboardData(std::string_view format) {
    std::string text = RawText();
    // The newline takes part in the comparison, so asking for "Pic" does not match data stored as
    // "Picture".
    std::string header = std::string(s_marker) + std::string(format) + "\n";
    return text.compare(0, header.size(), header) == 0;
}

bool GetClipboardData(std::string_view format, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::string text = RawText();
    std::string header = std::string(s_marker) + std::string(format) + "\n";
    if (text.compare(0, header.size(), header) != 0) {
        return false;
    }
    std::string_view body = std::string_view(text).substr(header.size());
    // An even length keeps body[i + 1] in range below; an empty body passes and yields true with
    // no bytes.
    if (body.size() % 2 != 0) {
        Logf("GetClipboardData: odd number of digits");
        return false;
    }
    bytes.reserve(body.size() / 2);
    for (size_t i = 0; i < body.size(); i += 2) {
        int high = HexValue(body[i]), low = HexValue(body[i + 1]);
        if (high < 0 || low < 0) {
            Logf("GetClipboardData: damaged data");
            bytes.clear();
            return false;
        }
        // The digits "3a" give 3 << 4 | 10 = 58.
        bytes.push_back(uint8_t(high << 4 | low));
    }
    return true;
}

} // namespace Platform
