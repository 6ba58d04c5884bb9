// Saving, drawing and taking away the insertion hint.
#include "edittools/InsertionHint.h"

#include <algorithm>
#include <cmath>

namespace {

Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const Rect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Fills the pixels of the square at corner whose centres lie within radius of the square's centre,
// row by row, clipped to the area.
void FillDisc(ToolWindow& window, const CursorPoint& corner, float radius, uint32_t colour, const Rect& clip) {
    const float half = InsertionHint::Size * 0.5f;
    for (int32_t row = 0; row < InsertionHint::Size; ++row) {
        const float dy = static_cast<float>(row) + 0.5f - half;
        const float squared = radius * radius - dy * dy;
        if (squared <= 0.0f) {
            continue;
        }
        // Pixel column c is inside when |c + 0.5 - half| < reach.
        const float reach = std::sqrt(squared);
        const int32_t first = static_cast<int32_t>(std::ceil(half - reach - 0.5f));
        const int32_t last = static_cast<int32_t>(std::floor(half + reach - 0.5f));
        if (last < first) {
            continue;
        }
        const Rect span{corner.x + first, corner.y + row, corner.x + last + 1, corner.y + row + 1};
        const Rect area = Intersect(span, clip);
        if (!IsEmpty(area)) {
            window.FillSurface(area, colour);
        }
    }
}

} // namespace

void InsertionHint::Show(const CursorPoint& centre) {
    Hide();
    ToolWindow& window = Tool::GetWindow();
    corner = CursorPoint{centre.x - Size / 2, centre.y - Size / 2};
    saved = Intersect(Rect{corner.x, corner.y, corner.x + Size, corner.y + Size}, window.GetClientRect());
    shown = true;
    if (IsEmpty(saved)) {
        // Off the client area there is nothing to draw on, and nothing to put back.
        return;
    }
    window.ReadSurface(saved, backup, saved.left - corner.x, saved.top - corner.y);
    // A black disc with a pale one inside it leaves a rim of one pixel.
    FillDisc(window, corner, Size * 0.5f, RimColour, saved);
    FillDisc(window, corner, Size * 0.5f - 1.0f, FillColour, saved);
}

void InsertionHint::Hide() {
    if (!shown) {
        return;
    }
    shown = false;
    if (IsEmpty(saved)) {
        return;
    }
    Tool::GetWindow().WriteSurface(saved, backup, saved.left - corner.x, saved.top - corner.y);
}
