// A window's placement as the program keeps it between runs: a 44-byte record stored as a per-user binary
// value, "AppWindow" for the main window (read at start-up, written when it closes) and "ArtBrowser" for
// the art browser (read when it opens, written when it closes).
#pragma once

#include "platform/Forward.h"
#include "platform/Rect.h"

#include <cstdint>
#include <optional>
#include <vector>

// Little-endian 32-bit fields. The points of a minimised and a maximised window are kept for the
// record's shape and written as -1; only the show state and the normal rectangle are applied.
struct WindowPlacementRecord {
    uint32_t length = 0;    // the record's size, 44
    uint32_t flags = 0;     // none defined, 0
    uint32_t showState = 0; // ShowNormal or ShowMaximized
    int32_t minimizedX = -1;
    int32_t minimizedY = -1;
    int32_t maximizedX = -1;
    int32_t maximizedY = -1;
    // Where the window stands when it is neither maximised nor minimised: the top-left corner of the
    // desktop's frame around it (the window's own corner where there is no frame), and the window's
    // own size. Desktops put a frame's corner where a window is asked to be, so a stored placement
    // comes back where it was, framed or not.
    int32_t normalLeft = 0;
    int32_t normalTop = 0;
    int32_t normalRight = 0;
    int32_t normalBottom = 0;

    static constexpr uint32_t ShowNormal = 1;
    static constexpr uint32_t ShowMaximized = 3;
};
static_assert(sizeof(WindowPlacementRecord) == 44);

// The settings that hold the records, in the program's per-user settings key.
constexpr const char* WindowPlacementValue = "AppWindow";
constexpr const char* ArtBrowserPlacementValue = "ArtBrowser";

// The record of a window as it stands now.
WindowPlacementRecord GetWindowPlacement(const Platform::Window& window);
// The record in a stored value: none unless the value is exactly one record that names its own size and
// a non-empty rectangle.
std::optional<WindowPlacementRecord> ReadWindowPlacement(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> WriteWindowPlacement(const WindowPlacementRecord& record);
// Moves the window to the normal rectangle and shows it maximised or normal, as the record says.
void ApplyWindowPlacement(Platform::Window& window, const WindowPlacementRecord& record);
