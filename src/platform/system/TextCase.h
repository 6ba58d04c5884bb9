// Comparing 8-bit texts without regard to ASCII case: file names, data paths, settings keys and
// value names all compare this way.
#pragma once

#include <string_view>

namespace Platform {

char ToLowerAscii(char c);
// The order of the C runtime's case-insensitive compare: negative, zero or positive.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
// The text without the blanks and tabs around it, and without a carriage return at its end (the rest of a
// CR LF line).
std::string_view TrimBlanks(std::string_view text);

} // namespace Platform
