// Message boxes: a modal window with a text, a caption, an icon and a row of buttons. The box pumps
// messages while it waits, with its owner disabled, and returns the button chosen.
#pragma once

#include "platform/Forward.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageBoxIcon { None, Information, Warning, Error, Question };
enum class MessageBoxResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// Shows the box and waits for the answer. Enter chooses the focused button (the first at the start),
// Escape and the close button choose Cancel (OK for a box with only OK; a Yes/No box has no such way
// out). Where nobody can see the box (no display, or a headless one with no observer) the text is
// logged and the answer is Cancel when the box has that button, else the first button's. A question
// whose first button must not be taken unasked (Yes to "replace the file?") names its own unseen answer,
// which must be one of its buttons.
MessageBoxResult ShowMessageBox(Window* owner, std::string_view text, std::string_view caption,
                                MessageBoxIcon icon = MessageBoxIcon::None,
                                MessageBoxButtons buttons = MessageBoxButtons::Ok,
                                std::optional<MessageBoxResult> unseenAnswer = std::nullopt);

// For tests: called with the box's window once it is on screen, so that the test can answer it with
// injected input. An empty function removes the observer.
void SetMessageBoxObserver(std::function<void(Window& box)> observer);

// The text a shown box says, as it shows it (its caption is the window's own text); empty for any other
// window. A box fits the screen: a word too wide for a line (a long path) is cut in its middle, and a text
// still too long for the screen loses its end.
std::string GetMessageBoxText(const Window& box);

} // namespace Platform
