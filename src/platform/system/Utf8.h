// UTF-8 text: stepping through code points, checking, cutting at a byte budget and encoding, with one
// rule for bad bytes everywhere. A well-formed sequence is the shortest form of a code point up to
// U+10FFFF that is no surrogate (RFC 3629). A byte that starts no well-formed sequence (a stray
// continuation byte, C0, C1 or F5 to FF, or a lead whose sequence is cut short, overlong, a surrogate
// or past U+10FFFF) stands alone: it decodes as U+FFFD and the next code point starts at the next
// byte. Nothing here allocates but Append and Repair, so the crash writers may use the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::Utf8 {

constexpr uint32_t Replacement = 0xFFFD;
constexpr uint32_t MaxCodePoint = 0x10FFFF;

// The length (1 to 4) of the well-formed sequence that starts at text[at]; 0 when none starts there,
// also at or past the end.
size_t SequenceLength(std::string_view text, size_t at);

// The code point at text[at], moving at past it; a bad byte gives U+FFFD and moves at by one. At or
// past the end: U+FFFD and at stays.
uint32_t NextCodePoint(std::string_view text, size_t& at);

// The longest prefix of at most budget bytes that ends between code points: a cut never splits a
// well-formed sequence (a bad byte is a code point of its own).
size_t CutLength(std::string_view text, size_t budget);

// The code point boundary after pos, and the one before it (the start of the code point that ends at
// pos; a pos inside a sequence counts as its end).
size_t NextBoundary(std::string_view text, size_t pos);
size_t PreviousBoundary(std::string_view text, size_t pos);

// Writes the code point's bytes (1 to 4) and returns their count; a surrogate or a value past U+10FFFF
// is written as U+FFFD.
size_t Encode(uint32_t codePoint, char* out);
void Append(std::string& text, uint32_t codePoint);

// The text with each bad byte replaced by U+FFFD, for whatever takes only well-formed text (the desktop's
// window titles): a file name in another encoding shows with its undecodable bytes replaced.
std::string Repair(std::string_view text);

} // namespace Platform::Utf8
