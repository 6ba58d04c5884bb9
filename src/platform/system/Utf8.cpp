/*
 * Decodes, cuts and repairs text by one test of validity, SequenceLength. NextCodePoint,
 * CutLength, NextBoundary and Repair ask it directly and PreviousBoundary through CutLength, so
 * they agree on where code points begin. A length of 0 means a bad byte, which the stepping
 * functions pass as a single byte. Encode goes the other way and serves Append and Repair.
 */
#include "platform/system/Utf8.h"

#include <algorithm>

namespace Platform::Utf8 {

namespace {

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

} // namespace

size_t SequenceLength(std::string_view text, size_t at) {
    if (at >= text.size()) {
        return 0;
    }
    const auto lead = uint8_t(text[at]);
    if (lead < 0x80) {
        return 1;
    }
    // The length a lead byte starts and the range its second byte must lie in: the narrow ranges
    // after E0, ED, F0 and F4 refuse overlong forms, surrogates and code points past U+10FFFF.
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 9F BF would spell U+07FF, which fits in two bytes, so the second byte after E0 starts
        // at A0.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        // ED A0 80 would be U+D800, the first surrogate.
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        // F4 90 80 80 would be U+110000, one past the last code point.
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The subtraction cannot wrap, as at lies inside the text here; the test keeps the reads below
    // within it.
    if (text.size() - at < length) {
        return 0;
    }
    const auto second = uint8_t(text[at + 1]);
    if (second < low || second > high) {
        return 0;
    }
    for (size_t k = 2; k < length; ++k) {
        if (!IsContinuation(uint8_t(text[at + k]))) {
            return 0;
        }
    }
    return length;
}

uint32_t NextCodePoint(std::string_view text, size_t& at) {
    const size_t length = SequenceLength(text, at);
    if (length == 0) {
        // A bad byte still moves at, so a loop over the text makes progress; at the end at stays,
        // so the loop must test the size itself.
        if (at < text.size()) {
            ++at;
        }
        return Replacement;
    }
    const auto lead = uint8_t(text[at]);
    // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes.
    // E2 82 AC gives 2, then 0x82, then 0x20AC.
    uint32_t codePoint = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        codePoint = (codePoint << 6) | (uint8_t(text[at + k]) & 0x3Fu);
    }
    at += length;
    return codePoint;
}

size_t CutLength(std::string_view text, size_t budget) {
    if (budget >= text.size()) {
        return text.size();
    }
    // Only the nearest lead byte within three bytes back can start a sequence that reaches past the cut.
    size_t lead = budget;
    // Starts at the first byte left out, which exists because budget is below the size; if that is
    // no continuation byte, the cut already lies on a boundary.
    while (lead > 0 && budget - lead < 3 && IsContinuation(uint8_t(text[lead]))) {
        --lead;
    }
    // For 61 E2 82 AC and a budget of 2, lead stops at 1 and 1 + 3 reaches past 2, so the cut
    // moves back to 1. Stray continuation bytes give length 0 and leave the budget as it is.
    if (lead < budget && lead + SequenceLength(text, lead) > budget) {
        return lead;
    }
    return budget;
}

size_t NextBoundary(std::string_view text, size_t pos) {
    if (pos >= text.size()) {
        return text.size();
    }
    return pos + std::max<size_t>(1, SequenceLength(text, pos));
}

size_t PreviousBoundary(std::string_view text, size_t pos) {
    pos = std::min(pos, text.size());
    // Cutting just before the last byte falls back to the start of the sequence that byte belongs
    // to.
    return pos == 0 ? 0 : CutLength(text, pos - 1);
}

// The caller provides room for four bytes; no terminator is written.
size_t Encode(uint32_t codePoint, char* out) {
    if (codePoint > MaxCodePoint || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        codePoint = Replacement;
    }
    if (codePoint < 0x80) {
        out[0] = char(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = char(0xC0 | (codePoint >> 6));
        out[1] = char(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = char(0xE0 | (codePoint >> 12));
        out[1] = char(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = char(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (codePoint >> 18));
    out[1] = char(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = char(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = char(0x80 | (codePoint & 0x3F));
    return 4;
}

void Append(std::string& text, uint32_t codePoint) {
    char bytes[4];
    text.append(bytes, Encode(codePoint, bytes));
}

std::string Repair(std::string_view text) {
    std::string out;
    // Only a first guess: each bad byte grows to the three bytes of U+FFFD.
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t length = SequenceLength(text, at);
        if (length > 0) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            Append(out, Replacement);
            ++at;
        }
    }
    return out;
}

} // namespace Platform::Utf8
