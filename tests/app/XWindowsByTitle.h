// What an X server holds of the program's top-level windows, found by their titles, for the tests that run
// in a child on an X server of their own. The X library's own names (Window, Region) are the names of
// program classes too, so the tests see plain numbers.
#pragma once

#include <string>

namespace XWindowsByTitle {

// The id of the top-level window of that title, 0 when there is none.
unsigned long Find(const std::string& title);
// The window that the window of that title is transient for, 0 for none.
unsigned long TransientFor(const std::string& title);
// The title a window shows on the desktop, its UTF-8 _NET_WM_NAME (empty when it has none).
std::string TitleOf(unsigned long window);

} // namespace XWindowsByTitle
