// Text helpers shared by the core services: numbers written and read in the "C" locale whatever the
// user's locale, string-table texts with their one argument, and case-insensitive comparisons.
#pragma once

#include "platform/system/TextCase.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// "%d", "%u" and "%.6f" (the fixed notation with six decimals), without locale.
std::string FormatInt(int32_t value);
std::string FormatUInt(uint32_t value);
std::string FormatFloat(float value);
// A size for the user: "512 bytes", "256 MiB", "1.5 GiB" (binary units, one decimal where it is not 0).
std::string FormatByteSize(uint64_t bytes);

// Reads an integer as the C runtime's atoi does for stored files: blanks, an optional sign, then
// decimal digits accumulated modulo 2^32 (so "4294967295" gives the bits of -1 and longer numbers
// wrap); anything else ends the number, and no digits give 0.
int32_t ParseInt(std::string_view text);
// Reads a float as atof does: leading blanks, the usual decimal, exponent, "inf" and "nan" forms and
// hexadecimal ("0x1p3"); 0 when no number begins the text.
float ParseFloat(std::string_view text);
// Reads up to count floats separated by single commas ("%f,%f,%f"); stops at the first that does not
// parse or is not followed by its comma, leaving the rest of out as it was. Returns how many were read.
int ScanFloats(std::string_view text, float* out, int count);
// The same for integers ("%d,%d").
int ScanInts(std::string_view text, int32_t* out, int count);
// Whether each of the count numbers is finite: no nan and no infinity.
bool AllFinite(const float* values, int count);

// A string-table text with its argument: the first "%s" becomes the argument (unchanged, percent
// signs included) and "%%" becomes "%". Other text stays as it is.
std::string FormatStringText(const char* format, const char* argument);
// The text of a prompt: without an argument the string-table text as it stands; with one, only the
// first "%s" becomes the argument (percent signs of the argument and of the text stay as they are).
std::string FormatPromptText(const char* format, const char* argument);

// The text after its leading blanks (spaces only).
const char* SkipSpaces(const char* text);
// The first place where the pattern occurs in the text, compared without regard to ASCII case.
const char* FindNoCase(const char* text, const char* pattern);
// ASCII-case-insensitive equality and ordering, shared with the platform layer.
using Platform::CompareNoCase;
using Platform::EqualNoCase;
using Platform::StartsWithNoCase;
using Platform::ToLowerAscii;

// Appends every line of the text without its newline; a final line without one counts, an empty
// text adds nothing. Returns the number of lines appended.
int SplitLines(const std::string& text, std::vector<std::string>& lines);

// Copies at most size - 1 characters of the source and terminates the destination; a size below 2
// gives the empty text.
void CopyStringBounded(char* destination, const char* source, size_t size);
