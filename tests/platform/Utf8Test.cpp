// One table of byte strings and what each must give: the code points decoded, whether the text is
// well formed, and where a cut at every budget falls.
#include "platform/system/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Platform;

// Expected once for each byte that belongs to no well-formed sequence; such a byte also counts as
// a step of its own between boundaries.
constexpr uint32_t Bad = Utf8::Replacement;

// One byte string with its expected results. Boundaries ascend and number one more than the code
// points, because the end is listed too.
struct Case {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> codePoints;
    // The code point boundaries, 0 and the end included; a cut at any budget falls on the last one at
    // or below it.
    std::vector<size_t> boundaries;
};

// The case that starts with a NUL byte passes its length, as the string would otherwise end there.
// The literal before the letter A is split because A is a hex digit and would join the escape. A
// malformed sequence is not skipped as a whole: E0 9F BF gives three replacements, since after E0
// the second byte must be at least A0.
const Case s_cases[] = {
    {"empty", "", {}, {0}},
    {"ascii", "Ab~", {'A', 'b', '~'}, {0, 1, 2, 3}},
    {"two bytes", "\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}, {0, 2, 3, 5}},
    {"three bytes", "\xE2\x82\xAC", {0x20AC}, {0, 3}},
    {"four bytes", "a\xF0\x9F\x98\x80", {'a', 0x1F600}, {0, 1, 5}},
    {"smallest of each length",
     std::string("\0\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", 10),
     {0, 0x80, 0x800, 0x10000},
     {0, 1, 3, 6, 10}},
    {"largest of each length",
     "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
     {0x7F, 0x7FF, 0xFFFF, 0x10FFFF},
     {0, 1, 3, 6, 10}},
    {"last before the surrogates", "\xED\x9F\xBF", {0xD7FF}, {0, 3}},
    {"a replacement character is text", "\xEF\xBF\xBD", {0xFFFD}, {0, 3}},
    {"stray continuation", "a\x80\xBF", {'a', Bad, Bad}, {0, 1, 2, 3}},
    {"overlong two bytes", "\xC0\xAF\xC1\xBF", {Bad, Bad, Bad, Bad}, {0, 1, 2, 3, 4}},
    {"overlong three bytes", "\xE0\x9F\xBF", {Bad, Bad, Bad}, {0, 1, 2, 3}},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", {Bad, Bad, Bad, Bad}, {0, 1, 2, 3, 4}},
    {"surrogate", "\xED\xA0\x80", {Bad, Bad, Bad}, {0, 1, 2, 3}},
    {"past U+10FFFF", "\xF4\x90\x80\x80", {Bad, Bad, Bad, Bad}, {0, 1, 2, 3, 4}},
    {"F5 to FF never lead", "\xF5\x80\xF7\xBF\xFF", {Bad, Bad, Bad, Bad, Bad}, {0, 1, 2, 3, 4, 5}},
    {"cut short by the end", "ab\xE2\x82", {'a', 'b', Bad, Bad}, {0, 1, 2, 3, 4}},
    {"cut short by a letter",
     "\xE2\x82"
     "A",
     {Bad, Bad, 'A'},
     {0, 1, 2, 3}},
    {"lead before a whole sequence", "\xC3\xC3\xA9", {Bad, 0xE9}, {0, 1, 3}},
    {"latin-1 text",
     "caf\xE9 cr\xE8me",
     {'c', 'a', 'f', Bad, ' ', 'c', 'r', Bad, 'm', 'e'},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
};

TEST(Utf8, EveryByteStringGivesItsCodePointsBoundariesAndCuts) {
    for (const Case& c : s_cases) {
        SCOPED_TRACE(c.name);
        const std::string_view text = c.bytes;
        std::vector<uint32_t> decoded;
        // The header has no step because NextCodePoint advances the position itself. It must do so
        // on malformed bytes too, or this loop would not end.
        for (size_t at = 0; at < text.size();) {
            decoded.push_back(Utf8::NextCodePoint(text, at));
        }
        EXPECT_EQ(decoded, c.codePoints);

        // Takes neighbouring boundaries as pairs and checks the step in both directions. The empty
        // text has a single boundary and so no pair.
        for (size_t i = 0; i + 1 < c.boundaries.size(); ++i) {
            const size_t at = c.boundaries[i];
            EXPECT_EQ(Utf8::NextBoundary(text, at), c.boundaries[i + 1]) << at;
            EXPECT_EQ(Utf8::PreviousBoundary(text, c.boundaries[i + 1]), at) << at;
        }

        // Can carry over from one budget to the next because boundaries ascend. For the three
        // bytes E2 82 AC, budgets 0 to 2 cut at 0, and budgets 3 and 4 cut at 3.
        size_t last = 0;
        for (size_t budget = 0; budget <= text.size() + 1; ++budget) {
            for (size_t b : c.boundaries) {
                if (b <= budget) {
                    last = b;
                }
            }
            EXPECT_EQ(Utf8::CutLength(text, budget), last) << budget;
        }
    }
}

// Decoding at the end does not advance, so a caller's loop has to test for the end itself. For the
// boundary searches a position past the end counts as the end: from 5 in a text of two bytes, the
// next is 2 and the previous 1.
TEST(Utf8, DecodingAtTheEndGivesTheReplacementAndStays) {
    size_t at = 2;
    EXPECT_EQ(Utf8::NextCodePoint("ab", at), Bad);
    EXPECT_EQ(at, 2u);
    EXPECT_EQ(Utf8::NextBoundary("ab", 5), 2u);
    EXPECT_EQ(Utf8::PreviousBoundary("ab", 5), 1u);
    EXPECT_EQ(Utf8::PreviousBoundary("ab", 0), 0u);
}

TEST(Utf8, EncodesWhatItDecodesAndOnlyScalarValues) {
    // The values sit at the edges where the encoded length changes, around the surrogates and past
    // the last code point.
    const struct {
        uint32_t codePoint;
        std::string bytes;
    } cases[] = {
        {'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string text;
        Utf8::Append(text, c.codePoint);
        EXPECT_EQ(text, c.bytes) << std::hex << c.codePoint;
        size_t at = 0;
        // Surrogates and values past the maximum are encoded as the replacement character, so they
        // decode to that instead of the value put in.
        const bool scalar = c.codePoint <= Utf8::MaxCodePoint && (c.codePoint < 0xD800 || c.codePoint > 0xDFFF);
        EXPECT_EQ(Utf8::NextCodePoint(text, at), scalar ? c.codePoint : Bad) << std::hex << c.codePoint;
        EXPECT_EQ(at, text.size());
    }
}

} // namespace
