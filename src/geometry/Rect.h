// An integer rectangle of screen pixels or grid cells, given by its four edges.
#pragma once

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int GetWidth() const { return right - left; }
    int GetHeight() const { return bottom - top; }

    bool operator==(const Rect&) const = default;
};

// Lowers left and top and raises right and bottom so that the rectangle takes in the point.
inline void ExtendRect(Rect& rect, int x, int y) {
    if (x < rect.left) {
        rect.left = x;
    }
    if (y < rect.top) {
        rect.top = y;
    }
    if (x > rect.right) {
        rect.right = x;
    }
    if (y > rect.bottom) {
        rect.bottom = y;
    }
}
