// Small helpers of the desktop program: the parts of a string resource, splitting text into lines,
// keeping a dragged cursor inside the view, and filling 32-bit values.
#pragma once

#include "platform/Rect.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The string of the format id used as a format with the text of the argument id (1619 with 1620 is
// "Add Object").
std::string FormatResourceString(int formatId, int argumentId);
// The newline-separated parts of a string resource (a command's name, its status text, its tool
// instruction); the first part is the whole text when it has no newline, a missing part is empty.
std::string ResourceStringFirstPart(int id);
std::string ResourceStringSecondPart(int id);
std::string ResourceStringThirdPart(int id);

// Appends every line of the text without its newline; a final line without one counts, an empty
// text adds nothing. Returns the number of lines appended.
int SplitLines(const std::string& text, std::vector<std::string>& lines);

// Wraps a point that left the rectangle to the opposite edge on the axes asked for, moves the system
// cursor there when it moved and returns the move (new - old), (0, 0) when it stayed.
Platform::Point WrapCursorInView(Platform::Point point, const Platform::Rect& rect, bool wrapHorizontally,
                                 bool wrapVertically);

// Writes count copies of the value and returns the value.
uint32_t FillDwords(uint32_t* destination, uint32_t value, size_t count);
