// The trackbar: a thumb on a channel between a minimum and a maximum, moved by dragging, by clicks on
// the channel (a page at a time) and by the arrow, page, Home and End keys. The parent hears
// Notify::Changed while the position moves and Notify::Scrolled when a drag or key ends.
#pragma once

#include "platform/widgets/Widget.h"

namespace Platform {

class Trackbar : public Widget {
public:
    void SetRange(int minimum, int maximum);
    int GetMinimum() const { return m_min; }
    int GetMaximum() const { return m_max; }
    // Sets the position (kept in the range) without notifying.
    void SetPosition(int position);
    int GetPosition() const { return m_pos; }
    void SetPageSize(int page) { m_page = page > 0 ? page : 1; }
    // Tick marks every n positions (0 for none).
    void SetTickFrequency(int n) {
        m_ticks = n;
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

    int m_min = 0;
    int m_max = 100;
    int m_pos = 0;
    int m_page = 10;
    int m_ticks = 0;
    bool m_dragging = false;
    int m_grab = 0; // where in the thumb the drag took hold
};

} // namespace Platform
