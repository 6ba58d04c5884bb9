// Progress bar.
#include "platform/widgets/ProgressBar.h"

#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"

#include <algorithm>

namespace Platform {

// Keeps a position within a range and paints it as a proportional fill. Swapped limits are put in
// order, and the position is clamped whenever range or position is set, so OnPaint can rely on min
// <= pos <= max.
void ProgressBar::SetRange(int minimum, int maximum) {
    min = std::min(minimum, maximum);
    max = std::max(minimum, maximum);
    pos = std::clamp(pos, min, max);
    Invalidate();
}

void ProgressBar::SetPosition(int position) {
    position = std::clamp(position, min, max);
    if (position != pos) {
        pos = position;
        Invalidate();
    }
}

void ProgressBar::OnPaint(Canvas& canvas) {
    Rect r = GetClientRect();
    canvas.FillSolid(r, 0xE6E6E6);
    canvas.Draw3dRect(r, 0xBCBCBC, 0xBCBCBC);
    // At least 1, so that an empty range does not divide by zero; the fill is then 0 wide.
    int span = std::max(1, max - min);
    Rect inner = r.Inflate(-1, -1);
    // Multiplied in 64 bits before dividing, to keep precision without overflow. An inner width of
    // 98 at position 50 of 0 to 200 fills 24 pixels.
    int64_t filled = int64_t(inner.Width()) * (pos - min) / span;
    canvas.FillSolid({inner.left, inner.top, inner.left + int(filled), inner.bottom},
                     IsEnabled() ? 0x06B025 : Theme::Shadow);
}

} // namespace Platform
