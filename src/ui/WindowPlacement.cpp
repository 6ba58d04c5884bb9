// Reading, writing and applying a window's stored placement.
#include "ui/WindowPlacement.h"

#include "platform/window/Window.h"

#include <cstring>

WindowPlacementRecord GetWindowPlacement(const Platform::Window& window) {
    WindowPlacementRecord record;
    record.length = sizeof(WindowPlacementRecord);
    record.showState = window.IsMaximized() ? WindowPlacementRecord::ShowMaximized : WindowPlacementRecord::ShowNormal;
    const Platform::Rect normal = window.GetNormalRect();
    const Platform::Rect frame = window.GetFrameExtents();
    record.normalLeft = normal.left - frame.left;
    record.normalTop = normal.top - frame.top;
    record.normalRight = record.normalLeft + normal.Width();
    record.normalBottom = record.normalTop + normal.Height();
    return record;
}

std::optional<WindowPlacementRecord> ReadWindowPlacement(const std::vector<uint8_t>& bytes) {
    if (bytes.size() != sizeof(WindowPlacementRecord)) {
        return std::nullopt;
    }
    WindowPlacementRecord record;
    std::memcpy(&record, bytes.data(), sizeof record);
    if (record.length != sizeof(WindowPlacementRecord) || record.normalRight <= record.normalLeft ||
        record.normalBottom <= record.normalTop) {
        return std::nullopt;
    }
    return record;
}

std::vector<uint8_t> WriteWindowPlacement(const WindowPlacementRecord& record) {
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

void ApplyWindowPlacement(Platform::Window& window, const WindowPlacementRecord& record) {
    const bool maximized = record.showState == WindowPlacementRecord::ShowMaximized;
    if (window.IsMaximized()) {
        // The desktop sized the maximised window itself, often smaller than the screen (its title bar and
        // panels take the rest), and says nothing when asked to maximise it again: moving it would leave
        // the window believing in a size it does not have. It stays as it is, or comes back to its normal
        // size first.
        if (maximized) {
            if (window.IsMinimized()) {
                window.Show(Platform::ShowMode::Maximize);
            }
            return;
        }
        window.Show(Platform::ShowMode::Restore);
    }
    // A window the desktop has not framed yet is framed with the frame's corner where it is asked to
    // be; one framed already is moved by its own corner, inside the frame.
    const Platform::Rect frame = window.GetFrameExtents();
    window.Move({record.normalLeft + frame.left, record.normalTop + frame.top, record.normalRight + frame.left,
                 record.normalBottom + frame.top});
    window.Show(maximized ? Platform::ShowMode::Maximize : Platform::ShowMode::Show);
}
