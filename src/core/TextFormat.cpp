/*
 * Turns numbers into text and back, and does small string work: filling in a message's argument,
 * searching, bounded copying and splitting into lines. Two prefix parsers do the reading. Each
 * reports how many characters it used, 0 meaning no number, so that the single-value functions can
 * fall back to 0 and the list scanners can step on to the next comma.
 */
#include "core/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <system_error>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view SkipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    return text.substr(i);
}

// Takes an optional sign off the front of the text; true when it was a minus.
bool TakeSign(std::string_view& rest, size_t& used) {
    if (rest.empty() || (rest[0] != '+' && rest[0] != '-')) {
        return false;
    }
    bool negative = rest[0] == '-';
    rest.remove_prefix(1);
    ++used;
    return negative;
}

// Parses one float at the start of the text (after blanks); returns the characters used, 0 when
// none form a number.
size_t ParseFloatPrefix(std::string_view text, double& value) {
    std::string_view rest = SkipBlanks(text);
    size_t skipped = text.size() - rest.size();
    bool negative = TakeSign(rest, skipped);
    // std::from_chars takes a minus of its own, so without this test "+-5" would be read as -5.
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
        return 0; // a second sign is no number
    }
    std::chars_format format = std::chars_format::general;
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        double hex = 0;
        // from_chars does not accept the "0x" prefix, so parsing starts two characters in. For
        // "0x1p3" it reads "1p3" as 8, and since the end is measured from the zero, 5 characters
        // count as used.
        auto [end, error] = std::from_chars(rest.data() + 2, rest.data() + rest.size(), hex, std::chars_format::hex);
        if (error == std::errc() || error == std::errc::result_out_of_range) {
            value = negative ? -hex : hex;
            return skipped + size_t(end - rest.data());
        }
        format = std::chars_format::general; // "0x" alone reads as the number 0
    }
    double parsed = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parsed, format);
    if (end == rest.data()) {
        return 0;
    }
    (void)error; // out of range still yields the saturated value, as strtod does
    value = negative ? -parsed : parsed;
    return skipped + size_t(end - rest.data());
}

// Returns the characters used, blanks and sign included, or 0 with value untouched when no digit
// follows, as for "-". The sum is unsigned because its wrapping is defined, where signed overflow
// is not; "-12" becomes 0 - 12 modulo 2^32, whose bits are those of -12.
size_t ParseIntPrefix(std::string_view text, int32_t& value) {
    std::string_view rest = SkipBlanks(text);
    size_t used = text.size() - rest.size();
    bool negative = TakeSign(rest, used);
    uint32_t accumulated = 0;
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
        accumulated = accumulated * 10u + uint32_t(rest[digits] - '0');
        ++digits;
    }
    if (digits == 0) {
        return 0;
    }
    if (negative) {
        accumulated = 0u - accumulated;
    }
    value = static_cast<int32_t>(accumulated);
    return used + digits;
}

// Stores an element only after its parse succeeded. "1,2,x" gives 2, and "1 ,2" gives 1, since the
// parsers skip blanks before a number but nothing skips them before a comma.
template <class T, class Parse> int ScanList(std::string_view text, T* out, int count, Parse parse) {
    int read = 0;
    while (read < count) {
        T value{};
        size_t used = parse(text, value);
        if (used == 0) {
            break;
        }
        out[read++] = value;
        text.remove_prefix(used);
        if (read < count) {
            if (text.empty() || text[0] != ',') {
                break;
            }
            text.remove_prefix(1);
        }
    }
    return read;
}

} // namespace

std::string FormatInt(int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatUInt(uint32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatFloat(float value) {
    // The largest float in fixed notation has 39 digits before the point.
    char buffer[64];
    // The longest finite result is 47 characters: a sign, 39 digits, the point and 6 decimals.
    // to_chars writes no terminator, so the string is built from the range.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string FormatByteSize(uint64_t bytes) {
    static constexpr const char* Units[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) {
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    }
    uint64_t unit = 1024;
    size_t index = 0;
    // Stops at TiB, so larger sizes just get a larger number. 1610612736 bytes moves up twice, to
    // GiB; the tenths are then 10 + 5 = 15, shown as "1.5 GiB". Quotient and remainder are scaled
    // separately below, which keeps the multiplication by 10 from overflowing.
    while (index + 1 < std::size(Units) && bytes / unit >= 1024) {
        unit *= 1024;
        ++index;
    }
    // Tenths, cut rather than rounded, so that a size just below a limit never reads as the limit.
    const uint64_t tenths = bytes / unit * 10 + bytes % unit * 10 / unit;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        text += "." + std::to_string(tenths % 10);
    }
    return text + " " + Units[index];
}

int32_t ParseInt(std::string_view text) {
    int32_t value = 0;
    return ParseIntPrefix(text, value) ? value : 0;
}

float ParseFloat(std::string_view text) {
    double value = 0;
    return ParseFloatPrefix(text, value) ? float(value) : 0.0f;
}

int ScanFloats(std::string_view text, float* out, int count) {
    return ScanList(text, out, count, [](std::string_view rest, float& value) {
        double parsed = 0;
        size_t used = ParseFloatPrefix(rest, parsed);
        value = float(parsed);
        return used;
    });
}

int ScanInts(std::string_view text, int32_t* out, int count) { return ScanList(text, out, count, ParseIntPrefix); }

bool AllFinite(const float* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

std::string FormatStringText(const char* format, const char* argument) {
    std::string text;
    bool argumentUsed = false;
    for (const char* p = format ? format : ""; *p; ++p) {
        // Taken as a pair before "%s" is looked for, so "%%s" comes out as "%s" without using the
        // argument. The argument itself is appended and not scanned again.
        if (p[0] == '%' && p[1] == '%') {
            text += '%';
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && !argumentUsed) {
            text += argument ? argument : "";
            argumentUsed = true;
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

std::string FormatPromptText(const char* format, const char* argument) {
    std::string text = format != nullptr ? format : "";
    // A null argument leaves "%s" standing here, whereas FormatStringText puts nothing in its
    // place.
    if (argument != nullptr) {
        if (const size_t at = text.find("%s"); at != std::string::npos) {
            text.replace(at, 2, argument);
        }
    }
    return text;
}

const char* SkipSpaces(const char* text) {
    while (*text == ' ') {
        ++text;
    }
    return text;
}

const char* FindNoCase(const char* text, const char* pattern) {
    std::string_view wanted = pattern;
    std::string_view rest = text;
    for (;; rest.remove_prefix(1)) {
        if (StartsWithNoCase(rest, wanted)) {
            return text + (std::strlen(text) - rest.size());
        }
        // Tested before the next remove_prefix, which must not be called on an empty view.
        if (rest.empty()) {
            return nullptr;
        }
    }
}

void CopyStringBounded(char* destination, const char* source, size_t size) {
    if (size < 2) {
        if (size == 1) {
            *destination = 0;
        }
        return;
    }
    // Looks at no more than size - 1 characters, so a longer source is cut: size 4 turns "water"
    // into "wat".
    size_t length = strnlen(source, size - 1);
    std::memcpy(destination, source, length);
    destination[length] = 0;
}

int SplitLines(const std::string& text, std::vector<std::string>& lines) {
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t newline = text.find('\n', start);
        const size_t end = newline == std::string::npos ? text.size() : newline;
        lines.push_back(text.substr(start, end - start));
        ++count;
        // Without a newline this passes the end of the text and ends the loop. "a\n\nb" gives "a",
        // "" and "b"; "a\n" gives only "a".
        start = end + 1;
    }
    return count;
}
