// Screenshots of windows as PNG or BMP files, for looking at the program from outside (see also the
// QM_SCREENSHOT switch of the window layer).
#pragma once

#include "platform/Forward.h"
#include "platform/system/SafeFile.h"
#include "platform/window/Bitmap.h"

#include <string>

namespace Platform {

// Writes what the window's client area shows, as BMP when the name ends in ".bmp", else as PNG; false
// (logged) when the file cannot be written.
bool SaveScreenshot(Window& window, const std::string& path);
// Writes a bitmap as an 8-bit RGB PNG file, through ReplaceFile with the options given (the documents'
// way unless they say otherwise); false (logged) when it cannot be written.
bool WritePng(const Bitmap& bitmap, const std::string& path, const ReplaceOptions& options = {});

} // namespace Platform
