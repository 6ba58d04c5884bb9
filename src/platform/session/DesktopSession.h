// What a program asks of the desktop session itself over the session's message bus: to hold off the
// screen saver and display power saving for a while, and to make a picture the desktop's wallpaper.
//
// Contract: the screen saver is held off through the desktop's screen-saver service
// (org.freedesktop.ScreenSaver), else through the desktop portal's inhibit service, else through the
// display itself (the X server's own screen saver); letting go ends the hold the same way. The wallpaper
// goes through the desktop portal, which shows the user its own preview to confirm; the answer comes
// later, from the message loop, so nothing waits for the user meanwhile. Failures are logged.
#pragma once

#include <functional>
#include <string>

namespace Platform {

// How the screen saver is being held off.
enum class ScreenSaverHold {
    None,    // not held (or nothing could hold it)
    Desktop, // the desktop's screen-saver service holds it
    Portal,  // the desktop portal holds it
    Display, // the display's own screen saver is suspended
};

// Holds the screen saver and display power saving off (hold true), naming the program and why, or lets
// them run again (hold false). Returns how it is held from now on; holding twice changes nothing.
ScreenSaverHold HoldOffScreenSaver(bool hold, const std::string& program, const std::string& reason);
ScreenSaverHold GetScreenSaverHold();

// How a wallpaper request ended.
enum class WallpaperResult {
    Set,      // the desktop took the picture
    NoPortal, // the desktop offers programs no way to set its wallpaper
    Declined, // the user said no in the desktop's preview
    Failed,   // the desktop could not take it
};

// Asks the desktop to make a picture (an absolute path of a PNG file) its background. Returns at once;
// done hears the answer from the message loop (at once for a desktop without the portal).
void SetDesktopWallpaper(const std::string& picturePath, std::function<void(WallpaperResult)> done);

// Lets go of the session's bus; the next request connects to the bus the environment names then.
void ReconnectDesktopSession();

} // namespace Platform
