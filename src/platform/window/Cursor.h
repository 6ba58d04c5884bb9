// Mouse cursors: the system's arrow, wait and hand cursors and the program's own images with hot spots.
// One cursor is shown at a time; the cursor can be hidden and shown again.
#pragma once

#include "platform/Forward.h"
#include "platform/window/Bitmap.h"

#include <memory>

namespace Platform {

// Shows a cursor (null for none) and returns the one shown before.
const Cursor* SetCursor(const Cursor* cursor);

enum class SystemCursor { Arrow, Wait, Hand, Cross, SizeAll, IBeam };

class Cursor {
public:
    // The shared system cursor of a kind (never null; lives until the windowing layer shuts down).
    static const Cursor* GetSystem(SystemCursor kind);
    // A cursor from an image (alpha 0 is transparent) and the hot spot inside it; null when the image is
    // empty or the hot spot lies outside it.
    static std::unique_ptr<Cursor> Create(const Bitmap& image, Point hotSpot);

    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    struct Native; // the display's cursor; private to the layer

    Point GetHotSpot() const { return hotSpot; }
    Size GetSize() const { return size; }

private:
    friend const Cursor* SetCursor(const Cursor* cursor);
    Cursor() = default;
    std::unique_ptr<Native> native; // null where the display cannot show cursors (headless)
    Point hotSpot;
    Size size;
};

const Cursor* GetCursor();
void ShowCursor(bool show);
bool IsCursorShown();

} // namespace Platform
