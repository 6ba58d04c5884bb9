// Reading, writing and applying a window's stored placement.
#include "ui/WindowPlacement.h"

#include "platform/Window.h"

#include <cstring>

WindowPlacementRecord GetWindowPlacement(const Platform::Window& window) {
    WindowPlacementRecord record;
    record.length = sizeof(WindowPlacementRecord);
    record.showState = window.IsMaximized() ? WindowPlacementRecord::ShowMaximized : WindowPlacementRecord::ShowNormal;
    const Platform::Rect normal = window.GetNormalRect();
    record.normalLeft = normal.left;
    record.normalTop = normal.top;
    record.normalRight = normal.right;
    record.normalBottom = normal.bottom;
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
    window.Move({record.normalLeft, record.normalTop, record.normalRight, record.normalBottom});
    window.Show(record.showState == WindowPlacementRecord::ShowMaximized ? Platform::ShowMode::Maximize
                                                                         : Platform::ShowMode::Show);
}
