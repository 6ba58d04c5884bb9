// Value formatting and length parsing in feet and inches and in metric units.
#include "core/Units.h"
#include "core/App.h"
#include "core/Settings.h"

#include <gtest/gtest.h>

namespace {

// The unit mode lives in the settings of the one shared App, so each test makes the settings and
// deletes them afterwards.
class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override { App::Get().CreateSettings(nullptr); }
    void TearDown() override {
        // The reset goes through the settings object, so it has to come before the deletion.
        App::Get().GetSettings()->SetMetric(false);
        App::Get().DeleteSettings();
    }
    static void UseMetric(bool on) { App::Get().GetSettings()->SetMetric(on); }
};

// One row: the unit mode, the kind, the value and the decimals asked for. Lengths are given in
// inches, speeds in feet per second and areas in square feet, whatever the mode.
struct FormatCase {
    bool metric;
    UnitKind kind;
    float value;
    int precision;
    const char* text;
};

class FormatTest : public UnitsTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, Formats) {
    const FormatCase& c = GetParam();
    // The mode has to be set before the call, because FormatMeasurement takes no argument for it.
    UseMetric(c.metric);
    EXPECT_EQ(FormatMeasurement(c.kind, c.value, c.precision), c.text);
}

// Precision is an upper bound, as trailing zeros are dropped: 2.5 at three decimals stays "2.5".
// 11.96 inches at one decimal rounds to 12.0 and carries to 1', while 11.94 stays 11.9". In metric
// mode 100 inches times 0.0254 gives 2.54m. Angles go to whole degrees whatever the precision,
// with halves away from zero, and a kind outside the known ones gives an empty text.
INSTANTIATE_TEST_SUITE_P(
    Units, FormatTest,
    ::testing::Values(
        FormatCase{false, UnitKind::Number, 2.5f, 3, "2.5"}, FormatCase{false, UnitKind::Number, 3, 3, "3"},
        FormatCase{false, UnitKind::Number, 0, 3, "0"}, FormatCase{false, UnitKind::Number, -0.0001f, 3, "-0"},
        FormatCase{false, UnitKind::Number, 1250, 0, "1250"},
        // Feet and inches, with the carry when the inches round up to a whole foot.
        FormatCase{false, UnitKind::Length, 71.999f, 2, "6'"}, FormatCase{false, UnitKind::Length, -6, 1, "-6\""},
        FormatCase{false, UnitKind::Length, 0, 2, "0\""}, FormatCase{false, UnitKind::Length, -18, 0, "-1'-6\""},
        FormatCase{false, UnitKind::Length, 66.5f, 1, "5'-6.5\""}, FormatCase{false, UnitKind::Length, 24, 2, "2'"},
        FormatCase{false, UnitKind::Length, 0.25f, 2, "0.25\""}, FormatCase{false, UnitKind::Length, 11.96f, 1, "1'"},
        FormatCase{false, UnitKind::Length, 11.94f, 1, "11.9\""}, FormatCase{false, UnitKind::Length, 0.004f, 2, "0\""},
        // Metric lengths always take two decimals.
        FormatCase{true, UnitKind::Length, 100, 0, "2.54m"}, FormatCase{true, UnitKind::Length, -39.37008f, 4, "-1m"},
        FormatCase{true, UnitKind::Length, 0, 2, "0m"}, FormatCase{false, UnitKind::Angle, 44.5f, 0, "45\xC2\xB0"},
        FormatCase{false, UnitKind::Angle, -44.5f, 0, "-45\xC2\xB0"},
        FormatCase{false, UnitKind::Angle, 44.4f, 2, "44\xC2\xB0"},
        FormatCase{false, UnitKind::Seconds, 1.25f, 2, "1.25 s"}, FormatCase{false, UnitKind::Speed, 10, 1, "10 ft/s"},
        FormatCase{true, UnitKind::Speed, 10, 3, "3.048 met/s"}, FormatCase{false, UnitKind::Area, 100, 2, "100 sq ft"},
        FormatCase{true, UnitKind::Area, 100, 2, "9.29 sq m"}, FormatCase{false, static_cast<UnitKind>(9), 5, 2, ""}));

// Both results are in inches. They differ only where the text names no unit: a bare 5 is 5 feet,
// or 60 inches, in one mode and 5 metres, or 196.8504 inches, in the other.
struct ParseCase {
    const char* text;
    float feetMode;
    float metricMode;
};

class ParseLengthTest : public UnitsTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(ParseLengthTest, ParsesInBothModes) {
    const ParseCase& c = GetParam();
    UseMetric(false);
    EXPECT_NEAR(ParseLength(c.text), c.feetMode, 1e-3) << "feet and inches: " << c.text;
    UseMetric(true);
    EXPECT_NEAR(ParseLength(c.text), c.metricMode, 1e-3) << "metric: " << c.text;
}

// A leading minus covers feet and inches together: -2' 3" is -(24 + 3) = -27. A dash between two
// numbers only separates them, so 5-6 is 5 times 12 plus 6, or 66. Fractions may follow a whole
// number: 1 3/4' is 1.75 feet, or 21 inches. Text that does not parse as a whole gives 0, the same
// as a true zero.
INSTANTIATE_TEST_SUITE_P(
    Units, ParseLengthTest,
    ::testing::Values(ParseCase{"5", 60, 196.8504f}, ParseCase{"5'6", 66, 66}, ParseCase{"5-6", 66, 66},
                      ParseCase{"5 ft 6 in", 66, 66}, ParseCase{"6 in", 6, 6}, ParseCase{"1/2", 6, 19.68504f},
                      ParseCase{"-2' 3\"", -27, -27}, ParseCase{"1.5", 18, 59.05512f},
                      ParseCase{"150 cm", 59.05512f, 59.05512f}, ParseCase{"2'", 24, 24}, ParseCase{"  5 FT  ", 60, 60},
                      ParseCase{"1 3/4'", 21, 21}, ParseCase{"5'-6\"", 66, 66}, ParseCase{"+3`", 36, 36},
                      ParseCase{"250mm", 9.84252f, 9.84252f}, ParseCase{"0", 0, 0}, ParseCase{".5", 6, 19.68504f},
                      ParseCase{"5.", 60, 196.8504f},
                      // No length at all, a second point, a zero denominator, words after the number.
                      ParseCase{"1.2.3", 0, 0}, ParseCase{"3/0", 0, 0}, ParseCase{"", 0, 0},
                      ParseCase{"5 apples", 0, 0}, ParseCase{"-", 0, 0}, ParseCase{"5 6", 0, 0}));

TEST_F(UnitsTest, SpeedsAndAreasParseBackInTheUnitsTheyAreShownIn) {
    for (bool metric : {false, true}) {
        UseMetric(metric);
        for (UnitKind kind : {UnitKind::Speed, UnitKind::Area}) {
            // Four decimals keep the rounding loss within the tolerance: 12.5 square feet is
            // 1.161288 square metres, shown as 1.1613, which reads back as about 12.5001. Two
            // decimals would read back as about 12.486 and fail.
            std::string shown = FormatMeasurement(kind, 12.5f, 4);
            EXPECT_NEAR(ParseValue(kind, shown.c_str()), 12.5f, 1e-3) << shown;
        }
    }
    UseMetric(true);
    EXPECT_NEAR(ParseValue(UnitKind::Length, "1m"), 39.37008f, 1e-4);
    EXPECT_FLOAT_EQ(ParseValue(UnitKind::Angle, "45 degrees"), 45);
    EXPECT_FLOAT_EQ(ParseValue(UnitKind::Seconds, "2.5 s"), 2.5f);
    // An unknown kind gives 0 even though the text holds a valid number.
    EXPECT_FLOAT_EQ(ParseValue(static_cast<UnitKind>(7), "3"), 0);
}

// The slash has no denominator right after it, so the fraction fails and must leave the cursor
// where it was. The mixed number can then start from the same place; it takes the 3 alone and
// stops at the slash.
TEST(UnitsPieces, CursorMovesOnlyOnSuccess) {
    const char* text = "3/ x";
    const char* cursor = text;
    float value = 0;
    EXPECT_FALSE(ParseFraction(cursor, value));
    EXPECT_EQ(cursor, text);
    EXPECT_TRUE(ParseMixedNumber(cursor, value));
    EXPECT_FLOAT_EQ(value, 3);
    EXPECT_EQ(cursor, text + 1);
}

} // namespace
