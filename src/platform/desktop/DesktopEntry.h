// The desktop's applications as their desktop entries (the freedesktop ".desktop" files) describe them:
// reading an entry, finding the entry of an application id, and the argument vector that opens a file
// with the application.
//
// Contract: an entry is outside input. Its command line is split into words by the entry format's own
// quoting and never handed to a shell; the file to open always travels as one whole argument of its own,
// whatever characters its path holds.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct DesktopApplication {
    std::string name;                 // Name, empty when the entry gives none
    std::vector<std::string> command; // Exec split into its words, escapes undone, field codes kept
};

// Reads a desktop entry; false, with the reason when asked, for one that names no application this
// program can start: not of Type=Application, hidden, without a command, with a command that does not
// split into words, whose TryExec program is not installed, or one that runs in a terminal (it would
// write on the terminal this program was started from).
bool ParseDesktopEntry(std::string_view text, DesktopApplication& application, std::string* reason = nullptr);

// The argument vector that opens one file with the application: a word %f, %F, %u or %U becomes the
// path, %% a percent sign, and the other field codes are dropped; a command without a file code gets the
// path as its last argument.
std::vector<std::string> CommandToOpen(const DesktopApplication& application, const std::string& path);

// The entry file of an application id ("org.example.Player.desktop", or "kde-player.desktop" for
// applications/kde/player.desktop) in the applications folders of the desktop's data folders, the
// user's own first; empty when none holds it or the id is no plain name.
std::string FindDesktopEntry(std::string_view id);

} // namespace Platform
