// A short notice or question in a small modal dialog of the toolkit's own (a line of text and a row of
// buttons), for the toolkit's messages: refused values, "file not found", "replace the file?".
#pragma once

#include <string_view>

namespace Platform {

class Window;

enum class NoticeButtons { Ok, YesNo };

// Returns DialogResult::Ok, Yes or No (Escape answers Ok for a notice and No for a question).
int ShowNotice(Window* owner, std::string_view text, std::string_view caption, NoticeButtons buttons);

} // namespace Platform
