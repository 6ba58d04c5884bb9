// The insertion hint of the point tools: a small pale yellow disc with a black rim drawn straight onto
// the viewport's retained surface over the 3D image, where a CTRL-click would insert a point. Like the
// rubber band it never re-renders the view: it keeps the pixels under it and puts them back when it
// moves or goes.
#pragma once

#include "document/Tool.h"
#include "platform/window/Bitmap.h"

#include <cstdint>

class InsertionHint {
public:
    // The disc fills a square of this many pixels, from centre - 5 up to, not including, centre + 5.
    static constexpr int32_t Size = 10;
    // 0x00RRGGBB: a pale yellow, and the rim.
    static constexpr uint32_t FillColour = 0xFFFFC2;
    static constexpr uint32_t RimColour = 0x000000;

    InsertionHint() : backup(Size, Size) {}

    // Draws the disc centred on the client point, saving the pixels under it (only those inside the
    // client area); a disc already shown is taken away first.
    void Show(const CursorPoint& centre);
    // Puts the saved pixels back; nothing when no disc is shown.
    void Hide();
    // Forgets the disc without touching the screen: a new image already replaced it.
    void Forget() { shown = false; }
    bool IsShown() const { return shown; }

private:
    // The window pixels under the disc, indexed from the disc's square.
    Platform::Bitmap backup;
    // The part of the disc's square inside the client area, and the square's corner.
    Rect saved;
    CursorPoint corner;
    bool shown = false;
};
