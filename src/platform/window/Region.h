// A region: a set of pixels kept as non-overlapping rectangles. Windows use regions for their shape (a
// ring-shaped window lets clicks and painting through its middle), for the part of them that is still to be
// painted and for what is visible of them; canvases use them as their clip.
#pragma once

#include "platform/Rect.h"

#include <vector>

namespace Platform {

class Region {
public:
    Region() = default;
    explicit Region(const Rect& rect);

    bool IsEmpty() const { return rects.empty(); }
    const std::vector<Rect>& GetRects() const { return rects; }
    // The smallest rectangle holding the whole region; (0, 0, 0, 0) when it is empty.
    Rect GetBounds() const;
    bool Contains(Point p) const;
    bool Intersects(const Rect& rect) const;
    bool operator==(const Region& other) const; // the same pixels, however they are cut into rectangles

    void Clear() { rects.clear(); }
    void Add(const Rect& rect);
    void Add(const Region& other);
    void Subtract(const Rect& rect);
    void Subtract(const Region& other);
    void Intersect(const Rect& rect);
    void Intersect(const Region& other);
    void Offset(Point delta);

private:
    std::vector<Rect> rects; // pairwise disjoint, none empty
};

} // namespace Platform
