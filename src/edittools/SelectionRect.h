// The rubber band of the selection tool: a 2-pixel white frame drawn straight onto the viewport's
// retained surface over the 3D image, so that dragging it never re-renders the view. It keeps the
// pixels under its four edges in strips and puts them back where the frame moves away.
#pragma once

#include "document/Tool.h"
#include "platform/window/Bitmap.h"

#include <climits>
#include <cstdint>

class SelectionRect {
public:
    // Frame values while no frame is on screen.
    static constexpr int32_t NoFrame = INT_MAX;
    static constexpr uint32_t FrameColour = 0xFFFFFF;

    // Makes new strips for the viewport's current client size.
    void Begin();
    // Forgets the frame without touching the screen: a new image already replaced it.
    void Reset();
    // Moves the frame to the rectangle spanned by the two client points, clamped to the client area.
    void Update(const CursorPoint& a, const CursorPoint& b);
    // Takes the frame off the screen, putting back the pixels under it.
    void End();

    bool IsShown() const { return Frame.left != NoFrame; }
    const Rect& GetFrame() const { return Frame; }

private:
    // The frame's rectangle in client pixels; every edge NoFrame while none is shown.
    Rect Frame{NoFrame, NoFrame, NoFrame, NoFrame};
    // The pixels under the frame's left column pair, top row pair, right column pair and bottom row
    // pair. Vertical strips are 2 pixels wide and as high as the client area, horizontal ones as wide
    // as the client area and 2 pixels high; a strip is indexed by screen position.
    Platform::Bitmap LeftStrip;
    Platform::Bitmap TopStrip;
    Platform::Bitmap RightStrip;
    Platform::Bitmap BottomStrip;
    // The client rectangle when the strips were made.
    Rect ClientRect;
};
