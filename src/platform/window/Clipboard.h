// The clipboard: plain text, and the program's own private formats carried as text behind a marker
// header (so that copying between two runs of the program keeps the data, while other programs see a
// harmless text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

bool SetClipboardText(std::string_view text);
// The clipboard's text; empty when it holds none. A private object reads as empty text.
std::string GetClipboardText();

// Puts bytes on the clipboard under a format name; HasClipboardData tells whether the clipboard holds
// data of that format, GetClipboardData reads it back (false when it holds none or the data is damaged).
bool SetClipboardData(std::string_view format, const std::vector<uint8_t>& bytes);
bool HasClipboardData(std::string_view format);
bool GetClipboardData(std::string_view format, std::vector<uint8_t>& bytes);

} // namespace Platform
