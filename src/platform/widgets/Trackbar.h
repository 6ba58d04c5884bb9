// The trackbar: a thumb on a channel between a minimum and a maximum, moved by dragging, by clicks on
// the channel (a page at a time) and by the arrow, page, Home and End keys. The parent hears
// Notify::Changed while the position moves and Notify::Scrolled when a drag or key ends.
#pragma once

#include "platform/widgets/Widget.h"

namespace Platform {

class Trackbar : public Widget {
public:
    void SetRange(int minimum, int maximum);
    int GetMinimum() const { return min; }
    int GetMaximum() const { return max; }
    // Sets the position (kept in the range) without notifying.
    void SetPosition(int position);
    int GetPosition() const { return pos; }
    void SetPageSize(int size) { page = size > 0 ? size : 1; }
    // Tick marks every n positions (0 for none).
    void SetTickFrequency(int n) {
        ticks = n;
        Invalidate();
    }
    Rect GetThumbRect() const;

protected:
    void OnPaint(Canvas& canvas) override;
    void OnLButtonDown(const MouseEvent& e) override;
    void OnMouseMove(const MouseEvent& e) override;
    void OnLButtonUp(const MouseEvent& e) override;
    void OnCaptureChanged(WindowId holder) override;
    void OnKeyDown(const KeyEvent& key) override;
    void OnKeyUp(const KeyEvent& key) override;
    int32_t OnGetDialogCode() override { return DialogCode::WantArrows; }

private:
    bool IsVertical() const;
    Rect Channel() const;
    int PositionAt(Point client) const;
    void MoveTo(int position);

    int min = 0;
    int max = 100;
    int pos = 0;
    int page = 10;
    int ticks = 0;
    bool dragging = false;
    int grab = 0; // where in the thumb the drag took hold
};

} // namespace Platform
