// Numbers in the "C" locale, string-table texts with their argument, case-insensitive helpers.
#include "core/TextFormat.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Values past 32 bits keep their low 32 bits: 4294967295 reads as -1, 4294967296 as 0, and
// 99999999999 loses 23 times 2^32, which leaves 1215752191. A sign must touch its digits, so "- 5"
// gives 0, while blanks, tabs and newlines before the number are skipped.
TEST(TextFormat, ParsesIntegersWithWrapAround) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"5", 5},
        {"  -12abc", -12},
        {"+7", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"99999999999", int32_t(uint32_t(99999999999ull % 4294967296ull))},
        {"abc", 0},
        {"", 0},
        {"- 5", 0},
        {"\t\n3", 3},
    };
    for (const Case& c : cases) {
        // Streaming the text names the failing row, since the rows share one assertion.
        EXPECT_EQ(ParseInt(c.text), c.value) << c.text;
    }
}

// The expected values are exact in binary, so plain equality works without a tolerance.
// Hexadecimal floats count too: 0x1p3 is 1 times 2 to the 3rd, or 8.
TEST(TextFormat, ParsesFloatsLikeTheCRuntime) {
    struct Case {
        const char* text;
        float value;
    } cases[] = {
        {"1.5", 1.5f},   {" -2.25x", -2.25f}, {"+3", 3.0f}, {"1e3", 1000.0f}, {".5", 0.5f},
        {"0x1p3", 8.0f}, {"abc", 0.0f},       {"", 0.0f},   {"--1", 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseFloat(c.text), c.value) << c.text;
    }
    EXPECT_TRUE(std::isinf(ParseFloat("inf")));
    // NaN is unequal even to itself, so it could not be a row of the table above.
    EXPECT_TRUE(std::isnan(ParseFloat("nan")));
}

TEST(TextFormat, ScansCommaListsKeepingWhatIsNotRead) {
    // The 9s are markers: a slot that still holds 9 after the call was not written.
    float v[3] = {9, 9, 9};
    EXPECT_EQ(ScanFloats("1.5,-2, 3", v, 3), 3);
    EXPECT_EQ(v[2], 3.0f);
    float w[3] = {9, 9, 9};
    EXPECT_EQ(ScanFloats("1,2", w, 3), 2);
    EXPECT_EQ(w[2], 9.0f);
    float x[3] = {9, 9, 9};
    EXPECT_EQ(ScanFloats("1 ,2,3", x, 3), 1); // the comma must follow at once
    EXPECT_EQ(x[1], 9.0f);
    int32_t pair[2] = {4, 4};
    EXPECT_EQ(ScanInts("800,600", pair, 2), 2);
    EXPECT_EQ(pair[1], 600);
}

TEST(TextFormat, FormatsInTheCLocaleWhateverTheUserLocale) {
    // A locale with a decimal comma, when the machine has one, must not change stored numbers.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    std::string saved = previous ? previous : "C";
    // Where this locale is not installed, the call changes nothing and the checks run in the
    // current locale.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(FormatFloat(1.5f), "1.500000");
    EXPECT_EQ(FormatFloat(-0.1f), "-0.100000");
    // The largest float has 39 digits before the point; with the point and six decimals that makes
    // 46 characters.
    EXPECT_EQ(FormatFloat(3.4028235e38f).size(), 46u);
    EXPECT_EQ(ParseFloat("1.5"), 1.5f);
    EXPECT_EQ(FormatInt(INT32_MIN), "-2147483648");
    EXPECT_EQ(FormatUInt(4294967295u), "4294967295");
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());
}

// Sizes for the user: a size just below a limit never reads as the limit.
TEST(TextFormat, FormatsByteSizesInBinaryUnits) {
    // One byte under 256 MiB is 255.999999 MiB, which is cut to 255.9 and not rounded up to 256.
    // TiB is the last step, so 5000 TiB stays in that unit although it is above 1024.
    const std::pair<uint64_t, const char*> cases[] = {
        {1, "1 byte"},
        {1023, "1023 bytes"},
        {1024, "1 KiB"},
        {1536, "1.5 KiB"},
        {uint64_t(256) << 20, "256 MiB"},
        {(uint64_t(256) << 20) - 1, "255.9 MiB"},
        {uint64_t(3) << 30, "3 GiB"},
        {uint64_t(5) << 40, "5 TiB"},
        {uint64_t(5000) << 40, "5000 TiB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(FormatByteSize(bytes), text) << bytes;
    }
}

TEST(TextFormat, FormatsStringTextsWithOneArgument) {
    // The argument is copied in as it stands; its own %d is not read as a format.
    EXPECT_EQ(FormatStringText("Error opening %s", "a%d.qmd"), "Error opening a%d.qmd");
    // Only the first %s takes the argument, and a later one stays in the text.
    EXPECT_EQ(FormatStringText("100%% of %s and %s", "x"), "100% of x and %s");
    EXPECT_EQ(FormatStringText("no argument", nullptr), "no argument");
    EXPECT_EQ(FormatStringText("%s", nullptr), "");
}

TEST(TextFormat, CaseInsensitiveHelpers) {
    const char* text = "Model WIND1 node";
    // The result points into the searched text itself: "Model " is six characters long.
    EXPECT_EQ(FindNoCase(text, "wind1"), text + 6);
    EXPECT_EQ(FindNoCase(text, "gust"), nullptr);
    EXPECT_EQ(FindNoCase(text, ""), text);
    // Only blanks are skipped; the tab stays.
    EXPECT_STREQ(SkipSpaces("  \tx"), "\tx");
    EXPECT_LT(CompareNoCase("data\\a_", "DATA\\AB"), 0); // compared lowered: '_' sorts before letters
    EXPECT_TRUE(EqualNoCase("Index", "INDEX"));
    char small[4];
    // The size counts the terminator, so 4 leaves room for three characters and 1, below, for
    // none.
    CopyStringBounded(small, "abcdef", sizeof small);
    EXPECT_STREQ(small, "abc");
    CopyStringBounded(small, "abcdef", 1);
    EXPECT_STREQ(small, "");
}

} // namespace

// Lines are appended to what the vector holds, and the result counts only those added. The empty
// line in "x\n\ny\n" counts, but its last newline does not open a fourth.
TEST(TextFormat, SplitLinesCountsAFinalLineWithoutNewline) {
    std::vector<std::string> lines{"kept"};
    EXPECT_EQ(SplitLines("a\nb", lines), 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "a", "b"}));
    EXPECT_EQ(SplitLines("", lines), 0);
    EXPECT_EQ(SplitLines("x\n\ny\n", lines), 3);
    EXPECT_EQ(lines.back(), "y");
    EXPECT_EQ(lines[lines.size() - 2], "");
}
