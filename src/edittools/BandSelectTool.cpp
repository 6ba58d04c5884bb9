/*
 * Carries the rubber band from press to release, with Pressed, RectActive and RectNeedsRedraw as
 * the shared state. DragBand does nothing until OnLButtonDown has taken the capture. BandCovered
 * starts the band afresh and raises the redraw flag, and the next UpdateBand clears the flag and
 * draws from DragStart to the last MousePos.
 */
#include "edittools/BandSelectTool.h"

#include <cstdlib>

bool BandSelectTool::OnLButtonDown(const CursorPoint* point) {
    MousePos = *point;
    if (CameraDrag != CameraDragKind::None || Captured) {
        return true;
    }
    BeginCapture();
    Pressed = true;
    RectActive = false;
    band.Reset();
    return true;
}

bool BandSelectTool::DragBand(const CursorPoint& point) {
    if (!Captured) {
        return false;
    }
    // With the tolerance at 2, a move from x = 100 to 102 is still a click and 103 starts the
    // band. Once started it stays active, even when the mouse comes back inside the tolerance.
    if (!RectActive &&
        (std::abs(point.x - DragStart.x) > ClickTolerance || std::abs(point.y - DragStart.y) > ClickTolerance)) {
        RectActive = true;
        band.Begin();
    }
    if (RectActive && Pressed && DrawsBand()) {
        band.Update(DragStart, point);
    }
    return true;
}

void BandSelectTool::EndBand() {
    Pressed = false;
    RectActive = false;
    band.End();
}

void BandSelectTool::UpdateBand() {
    if (RectNeedsRedraw) {
        RectNeedsRedraw = false;
        if (Pressed && DrawsBand()) {
            band.Update(DragStart, MousePos);
        }
    }
}

void BandSelectTool::BandCovered() {
    if (band.IsShown()) {
        band.Reset();
        band.Begin();
        RectNeedsRedraw = true;
    }
}
