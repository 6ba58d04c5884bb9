// How the contents dialog shows a file: as text when it looks like text, else as a hex dump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// 1 when the bytes look like text, 0 when binary. Of the first min(length, 10000) bytes, those from low
// to high (bytes 128 and above never count, as signed characters) and tab, line feed, vertical tab, form
// feed and carriage return are text; every other byte uses up one of the allowance of others, and the byte
// that finds the allowance at 1 makes the bytes binary. Missing bytes, a length or allowance of 0 and low
// not below high are binary.
int IsTextData(const uint8_t* bytes, size_t length, int others, int low, int high);

// Lines of 16 bytes, the count rounded up to whole lines (the bytes past the count read as zeros from
// the buffer, which must hold them): "0x%08x: " with the offset, four little-endian 32-bit words as
// "%08x ", then the 16 bytes as characters (below 32, 127 and from 128 up as '.'), then "\r\n".
std::string FormatHexDump(const uint8_t* bytes, size_t count);

// A text as the viewer shows it: CR LF (and a lone CR) as one line break, every byte that is not part of
// valid UTF-8 as the replacement character.
std::string ViewerText(std::string_view bytes);
