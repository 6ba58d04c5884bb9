// Texts fitted to the box that shows them: a box on the screen (a message box, a prompt) wraps its text
// to its width and must not grow taller than the screen, whatever the text says.
#pragma once

#include "platform/Forward.h"
#include "platform/Rect.h"

#include <string>
#include <string_view>

namespace Platform {

// Room for the desktop's title bar and frame around a box, so that the whole box, its frame included,
// stays on the screen.
constexpr int BoxFrameRoom = 48;

// The height of the text wrapped to that width in the canvas's font.
int WrappedTextHeight(Canvas& measure, std::string_view text, int width);

// The text as a box of that width and at most that height shows it, wrapped at its spaces: each word too
// wide for a line (a long path) cut in its middle to one line, so that its start and its end show, and
// when that is not enough, the end cut off with "..." after what fits. A text that fits stays as it is.
std::string FitTextToBox(Canvas& measure, std::string_view text, int width, int maxHeight);

// The top-left corner of a box of that size (its frame not included) centred over a rectangle and moved
// where it must be so that the box and its frame lie within the screen.
Point PlaceBoxOnScreen(const Rect& around, Size box);

} // namespace Platform
