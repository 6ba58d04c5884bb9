// What the two selection tools share, the objects' (SelectTool) and the outline points' (SubSelectTool):
// a left press captures the mouse, a drag beyond the click tolerance draws the rubber band over the last
// image of the view without rendering it again, and the release takes the band off.
#pragma once

#include "document/Tool.h"
#include "edittools/SelectionRect.h"

class BandSelectTool : public Tool {
    ENGINE_ABSTRACT_CLASS(BandSelectTool, Tool)

public:
    // A press whose mouse moves no more than this many pixels either way is a click; further, a drag.
    static constexpr int32_t ClickTolerance = 2;

    BandSelectTool(int32_t index, uint32_t magic) : Tool(index, magic) {}

    // ---- Tool ----
    // A left press: the mouse is captured for a click or a band (nothing more during a camera drag or a
    // capture already held).
    bool OnLButtonDown(const CursorPoint* point) override;

    // ---- BandSelectTool ----
    // Whether a drag of the press shows the rubber band; the transform tools drag what is selected instead.
    virtual bool DrawsBand() const { return true; }

protected:
    // A mouse move while the mouse is captured: the band starts once the mouse has left the click
    // tolerance of the press and follows it. False, and nothing done, while the mouse is not captured.
    bool DragBand(const CursorPoint& point);
    // The release: no press is pending and the band goes, putting back the pixels under it.
    void EndBand();
    // Each frame: the band again over a new image that replaced the pixels under it.
    void UpdateBand();
    // A render: the new image replaced the pixels under the band, which the next update draws again.
    void BandCovered();

    // A left press is pending.
    bool Pressed = false;
    // The mouse moved more than the click tolerance from the press.
    bool RectActive = false;
    // The rubber band on the viewport's surface.
    SelectionRect band;
    // The 3D view was rendered again while the rubber band was shown: it must be drawn again.
    bool RectNeedsRedraw = false;
};
