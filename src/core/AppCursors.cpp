// The App's cursor table: two cursors of the system and the tools' own cursors from the resource store.
#include "core/App.h"

#include "platform/resource/ResourceStore.h"
#include "platform/window/Cursor.h"

#include <array>

namespace {

// The resource of each entry from index 2 on; indexes 0 and 1 are the system's arrow and wait cursors.
constexpr std::array<int, App::CursorCount - 2> CursorResources{
    201,  2025, 2026, 203,  2024, 2022, 2006, 2007, 2031, 2032, 2033, 2053, 2034, 2035, 2036, 2037,
    2038, 2039, 2040, 2041, 2042, 2043, 2044, 2045, 2046, 2047, 2048, 2049, 2050, 2051, 2052};

} // namespace

void App::LoadCursors() {
    DestroyCursors();
    cursors.assign(CursorCount, nullptr);
    cursors[0] = Platform::Cursor::GetSystem(Platform::SystemCursor::Arrow);
    cursors[1] = Platform::Cursor::GetSystem(Platform::SystemCursor::Wait);
    for (size_t i = 0; i < CursorResources.size(); ++i) {
        const int id = CursorResources[i];
        const Platform::CursorResource* resource = Platform::GetResources().GetCursor(id);
        std::unique_ptr<Platform::Cursor> cursor =
            resource != nullptr ? Platform::Cursor::Create(resource->image, resource->hotSpot) : nullptr;
        if (cursor == nullptr) {
            Log("Error loading cursor %d", id);
            continue;
        }
        cursors[i + 2] = cursor.get();
        ownedCursors.push_back(std::move(cursor));
    }
}

void App::DestroyCursors() {
    cursors.clear();
    ownedCursors.clear();
}

const Platform::Cursor* App::GetCursor(int index) const {
    return index >= 0 && static_cast<size_t>(index) < cursors.size() ? cursors[static_cast<size_t>(index)] : nullptr;
}
