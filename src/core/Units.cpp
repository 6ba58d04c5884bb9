// Formatting and parsing of values in the user's units.
#include "core/Units.h"

#include "core/App.h"
#include "core/Settings.h"
#include "geometry/ScalarMath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Turns internal values into display text and reads typed text back, looking the metric setting up
// on each call that needs it. Formatting branches on the kind in FormatMeasurement and mostly ends
// in FormatNumber. Parsing is a hand-written descent over a text cursor: ParseLength chooses a
// grammar, which reads a sign, mixed numbers and unit marks. The pieces that can fail work on a
// copy of the cursor and write their results only on success, so a caller can try another reading
// from the same place.
constexpr float InchesPerMetre = 39.37008f;
constexpr float MetresPerInch = 0.0254f;
constexpr float FeetPerInch = 0.083333336f;
// Leftover inches and denominators smaller than this count as zero.
constexpr float Tolerance = 1e-6f;
// Metres per foot, the factor between feet per second and metres per second.
constexpr float MetresPerFoot = 12.0f * MetresPerInch;
// The degree sign in UTF-8.
constexpr const char* DegreeSign = "\xC2\xB0";

// Only the space counts as a blank; a tab stops the cursor and the next token fails to match.
void SkipBlanks(const char*& cursor) {
    while (*cursor == ' ') {
        ++cursor;
    }
}

// The cursor comes by value, so trailing blanks are accepted without moving the caller's own.
bool AtEnd(const char* cursor) {
    SkipBlanks(cursor);
    return *cursor == '\0';
}

} // namespace

bool IsMetricUnits() {
    const Settings* settings = App::Get().GetSettings();
    return settings != nullptr && settings->IsMetric();
}

std::string FormatNumber(int precision, float value) {
    char text[512];
    std::snprintf(text, sizeof(text), "%.*f", precision, static_cast<double>(value));
    std::string result = text;
    // Zeros are cut only when there is a point, so "100" keeps its own; "2.50" becomes "2.5", and
    // "3.00" becomes "3." and then "3".
    if (result.find('.') != std::string::npos) {
        result.erase(result.find_last_not_of('0') + 1);
        if (result.back() == '.') {
            result.pop_back();
        }
    }
    return result;
}

// The two decimals lose detail: 1 inch shows as "0.03m", which ParseLength reads back as about
// 1.18 inches.
std::string FormatMetricLength(float inches) { return FormatNumber(2, inches * MetresPerInch) + "m"; }

// Splits the magnitude and puts the sign in front at the end, so both signs are cut to whole feet
// alike: -30 inches is 2 feet and 6 inches, shown as -2'-6".
std::string FormatFeetInches(float inches, int precision) {
    bool negative = inches < 0;
    float a = std::fabs(inches);
    int feet = static_cast<int>(a * FeetPerInch);
    float rest = a - static_cast<float>(feet) * 12.0f;
    std::string text = FormatNumber(precision, rest);
    // Reading the rounded text back makes the decisions below rest on what will be shown, not on
    // the exact remainder.
    rest = static_cast<float>(std::atof(text.c_str()));
    // Rounding can reach a whole foot (11.999 inches at two decimals): carry it into the feet.
    if (std::fabs(rest - 12.0f) < Tolerance) {
        rest = 0;
        text.assign(1, '0');
        ++feet;
    }
    text += '"';
    bool hasInches = std::fabs(rest) >= Tolerance;
    const char* sign = negative ? "-" : "";
    char result[600];
    if (feet > 0) {
        if (hasInches) {
            std::snprintf(result, sizeof(result), "%s%d'-%s", sign, feet, text.c_str());
        } else {
            std::snprintf(result, sizeof(result), "%s%d'", sign, feet);
        }
        return result;
    }
    // There is no whole foot here either, and a value that rounds to nothing loses its sign:
    // -0.001 at two decimals gives 0".
    if (!hasInches) {
        return "0\"";
    }
    return (negative ? "-" : "") + text;
}

std::string FormatLength(float inches, int precision) {
    return IsMetricUnits() ? FormatMetricLength(inches) : FormatFeetInches(inches, precision);
}

std::string FormatSpeed(float feetPerSecond, int precision) {
    if (IsMetricUnits()) {
        return FormatNumber(precision, feetPerSecond * MetresPerFoot) + " met/s";
    }
    return FormatNumber(precision, feetPerSecond) + " ft/s";
}

std::string FormatArea(float squareFeet, int precision) {
    if (IsMetricUnits()) {
        // The side of the square in metres, squared again; a negative area keeps its sign.
        float side = std::sqrt(std::fabs(squareFeet)) * 12.0f * MetresPerInch;
        float squareMetres = std::copysign(side * side, squareFeet);
        return FormatNumber(precision, squareMetres) + " sq m";
    }
    return FormatNumber(precision, squareFeet) + " sq ft";
}

std::string FormatMeasurement(UnitKind kind, float value, int precision) {
    switch (kind) {
    case UnitKind::Number:
        return FormatNumber(precision, value);
    case UnitKind::Length:
        return FormatLength(value, precision);
    // Angles show as whole degrees, whatever the precision.
    case UnitKind::Angle: {
        char text[32];
        std::snprintf(text, sizeof(text), "%d%s", RoundToInt(value), DegreeSign);
        return text;
    }
    case UnitKind::Seconds:
        return FormatNumber(precision, value) + " s";
    case UnitKind::Speed:
        return FormatSpeed(value, precision);
    case UnitKind::Area:
        return FormatArea(value, precision);
    }
    return "";
}

float ParseValue(UnitKind kind, const char* text) {
    if (text == nullptr) {
        return 0;
    }
    // atof stops at the first character that is no part of a number, so a shown suffix such as "
    // s" may stay in the text; without a leading number the value is 0.
    float value = static_cast<float>(std::atof(text));
    switch (kind) {
    case UnitKind::Length:
        return ParseLength(text);
    case UnitKind::Number:
    case UnitKind::Angle:
    case UnitKind::Seconds:
        return value;
    // Typed speeds and areas are in the units they are shown in, so they convert back the same way.
    case UnitKind::Speed:
        return IsMetricUnits() ? value / MetresPerFoot : value;
    case UnitKind::Area:
        return IsMetricUnits() ? value / (MetresPerFoot * MetresPerFoot) : value;
    }
    return 0;
}

bool ParseNumberToken(const char*& cursor, float& value) {
    const char* p = cursor;
    SkipBlanks(p);
    const char* start = p;
    int digits = 0;
    int points = 0;
    while ((*p >= '0' && *p <= '9') || *p == '.') {
        if (*p == '.') {
            ++points;
        } else {
            ++digits;
        }
        ++p;
    }
    // "5." and ".5" pass; a lone "." and "1.2.3" do not. Signs are left to ParseSign.
    if (digits == 0 || points > 1) {
        return false;
    }
    value = static_cast<float>(std::atof(start));
    cursor = p;
    return true;
}

// Matches a prefix, ignoring case and needing no word end: "m" also matches the start of "mm".
// Callers therefore try longer units first and let AtEnd refuse leftovers.
bool MatchUnitToken(const char*& cursor, const char* token) {
    const char* p = cursor;
    SkipBlanks(p);
    size_t length = std::strlen(token);
    if (strncasecmp(p, token, length) != 0) {
        return false;
    }
    cursor = p + length;
    return true;
}

float ParseSign(const char*& cursor) {
    if (MatchUnitToken(cursor, "+")) {
        return 1;
    }
    if (MatchUnitToken(cursor, "-")) {
        return -1;
    }
    return 1;
}

bool ParseFraction(const char*& cursor, float& value) {
    const char* p = cursor;
    float numerator = 0;
    float denominator = 0;
    if (!ParseNumberToken(p, numerator) || !MatchUnitToken(p, "/") || !ParseNumberToken(p, denominator)) {
        return false;
    }
    // A zero denominator is not a failure: "3/0" is consumed and gives 0.
    value = std::fabs(denominator) < Tolerance ? 0 : numerator / denominator;
    cursor = p;
    return true;
}

bool ParseMixedNumber(const char*& cursor, float& value) {
    // The fraction goes first, or "3/4" would read as a whole 3 with "/4" left over. On "5 1/2" it
    // finds no slash after the 5 and leaves the cursor alone; then 5 and 1/2 add up to 5.5.
    if (ParseFraction(cursor, value)) {
        return true;
    }
    const char* p = cursor;
    float whole = 0;
    if (!ParseNumberToken(p, whole)) {
        return false;
    }
    float fraction = 0;
    if (ParseFraction(p, fraction)) {
        whole += fraction;
    }
    value = whole;
    cursor = p;
    return true;
}

bool ParseMetricLength(const char*& cursor, float& inches) {
    const char* p = cursor;
    float sign = ParseSign(p);
    float value = 0;
    if (!ParseMixedNumber(p, value)) {
        return false;
    }
    float factor = 1;
    if (MatchUnitToken(p, "mm")) {
        factor = 0.001f;
    } else if (MatchUnitToken(p, "cm")) {
        factor = 0.01f;
    } else {
        // The result is ignored because a bare number means metres too. "25 mm" took the first
        // branch: 25 * 39.37008 * 0.001 is about 0.984 inches.
        MatchUnitToken(p, "m");
    }
    if (!AtEnd(p)) {
        return false;
    }
    inches = value * InchesPerMetre * factor * sign;
    cursor = p;
    return true;
}

bool ParseFeet(const char*& cursor, float& inches) {
    const char* p = cursor;
    float value = 0;
    if (!ParseMixedNumber(p, value)) {
        return false;
    }
    bool marked = MatchUnitToken(p, "'") || MatchUnitToken(p, "`") || MatchUnitToken(p, "ft") || MatchUnitToken(p, "-");
    // In 5'-6" the dash follows the foot mark and is skipped here; in "5-6" the dash was itself
    // the mark.
    if (marked) {
        MatchUnitToken(p, "-");
    } else if (!AtEnd(p)) {
        return false;
    }
    inches = value * 12.0f;
    cursor = p;
    return true;
}

bool ParseInches(const char*& cursor, float& inches) {
    const char* p = cursor;
    float value = 0;
    if (!ParseMixedNumber(p, value)) {
        return false;
    }
    // Both marks are optional, so the 6 in 5' 6 still reads as inches.
    MatchUnitToken(p, "\"");
    MatchUnitToken(p, "in");
    if (!AtEnd(p)) {
        return false;
    }
    inches = value;
    cursor = p;
    return true;
}

bool ParseImperialLength(const char*& cursor, float& inches) {
    const char* p = cursor;
    float sign = ParseSign(p);
    float feet = 0;
    float rest = 0;
    const char* afterFeet = p;
    if (ParseFeet(afterFeet, feet)) {
        // With feet alone, as in 5', ParseInches fails and rest stays 0. The sign covers the whole
        // sum: -5'-6" is -(60 + 6) = -66.
        if (ParseInches(afterFeet, rest) || AtEnd(afterFeet)) {
            inches = (feet + rest) * sign;
            cursor = afterFeet;
            return true;
        }
    }
    // ParseFeet moved only its own cursor, so p still stands just after the sign.
    if (ParseInches(p, rest)) {
        inches = rest * sign;
        cursor = p;
        return true;
    }
    return false;
}

float ParseLength(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    bool metric = IsMetricUnits();
    float inches = 0;
    const char* cursor = text;
    // The order matters for bare numbers: "2" is 2 metres (about 78.74 inches) in metric mode and
    // 2 feet (24 inches) otherwise. Text with explicit units, such as "25 mm", fails the feet
    // grammar and is read by the other one below.
    if (metric ? ParseMetricLength(cursor, inches) : ParseImperialLength(cursor, inches)) {
        return inches;
    }
    cursor = text;
    if (metric ? ParseImperialLength(cursor, inches) : ParseMetricLength(cursor, inches)) {
        return inches;
    }
    return 0;
}
