// Small helpers of the desktop program: the parts of a string resource, splitting text into lines,
// texture sequences, the mouse and the cursor during drags, font sizes and names, placing child
// windows, the names of display formats, and filling 32-bit values.
#pragma once

#include "core/Resource.h"
#include "platform/Rect.h"
#include "render/PixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Texture;

namespace Platform {
class Font;
class Window;
} // namespace Platform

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

// The frames of an animated texture. A name with "%02d" is numbered 00, 01, 02, ... and the sequence
// ends before the first number whose file does not load; when not even 00 loads, the list holds the
// texture "default.tga" alone. A name without "%02d" is one texture. The list is emptied first.
void LoadTextureSequence(const std::string& pattern, std::vector<ResourceRef<Texture>>& textures);

// Whether the right mouse button is down now.
bool RightButtonDown();

// The average character width and the height of a font's text: the width is half of one more than the
// extent of the 52 letters A to Z and a to z divided by 26.
Platform::Size FontCharSize(Platform::Font& font);
int FontCharHeight(Platform::Font& font);
// Appends the installed font families, sorted without regard to case.
void EnumFontNames(std::vector<std::string>& names);

// Moves the child window to the rectangle (parent client coordinates) and repaints it, unless its
// client area is there already. True when it moved.
bool MoveWindowToRect(Platform::Window& parent, Platform::Window& child, const Platform::Rect& rect);

// The name of a display format for the log: the alpha or unused channel as "A" or "X" alone, then the
// colour channels with their bits ("X R8 G8 B8"); the packed 24-bit format is "R8G8B8", a format that
// is not a display format its number in hexadecimal with "H".
std::string D3DFormatName(PixelFormat format);
