// Text forms of numeric values by their kind, in the user's units (metric, or feet and inches, by the
// "Metric" setting), and the parser that turns typed lengths back into inches. Lengths are inches,
// speeds feet per second and areas square feet inside the program.
#pragma once

#include <cstdint>
#include <string>

// The kind of a numeric value, as property rows carry it.
enum class UnitKind : int32_t { Number = 0, Length = 1, Angle = 2, Seconds = 3, Speed = 4, Area = 5 };

// Whether lengths, speeds and areas are shown in metric units (the "Metric" setting; off when the
// program has no settings yet).
bool IsMetricUnits();

// The text of a value of the kind; empty for a kind outside the list.
std::string FormatMeasurement(UnitKind kind, float value, int precision);
// The value a typed text stands for, in the kind's internal unit; 0 for a kind outside the list.
float ParseValue(UnitKind kind, const char* text);

// "%.*f" without trailing zeros and without a trailing point.
std::string FormatNumber(int precision, float value);
std::string FormatLength(float inches, int precision);
std::string FormatFeetInches(float inches, int precision);
// Metres with two decimals, whatever the precision asked elsewhere.
std::string FormatMetricLength(float inches);
std::string FormatSpeed(float feetPerSecond, int precision);
std::string FormatArea(float squareFeet, int precision);

// Inches of a typed length, 0 when the text is no length. Metric mode tries the metric grammar first,
// otherwise the feet-and-inches grammar comes first.
float ParseLength(const char* text);

// The pieces of the length grammar. Each works on a text cursor and moves it only when it succeeds.
bool ParseNumberToken(const char*& cursor, float& value);
bool MatchUnitToken(const char*& cursor, const char* token);
float ParseSign(const char*& cursor);
bool ParseFraction(const char*& cursor, float& value);
bool ParseMixedNumber(const char*& cursor, float& value);
bool ParseMetricLength(const char*& cursor, float& inches);
bool ParseFeet(const char*& cursor, float& inches);
bool ParseInches(const char*& cursor, float& inches);
bool ParseImperialLength(const char*& cursor, float& inches);
