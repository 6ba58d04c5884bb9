// Region arithmetic on lists of disjoint rectangles. The regions of a user interface are a handful of
// rectangles, so plain lists with splitting beat any banded structure here.
#include "platform/window/Region.h"

namespace Platform {

namespace {

// Appends the parts of r that lie outside cut (at most four rectangles).
void AppendDifference(const Rect& r, const Rect& cut, std::vector<Rect>& out) {
    Rect c = r.Intersect(cut);
    if (c.IsEmpty()) {
        out.push_back(r);
        return;
    }
    if (c.top > r.top) {
        out.push_back({r.left, r.top, r.right, c.top});
    }
    if (c.bottom < r.bottom) {
        out.push_back({r.left, c.bottom, r.right, r.bottom});
    }
    if (c.left > r.left) {
        out.push_back({r.left, c.top, c.left, c.bottom});
    }
    if (c.right < r.right) {
        out.push_back({c.right, c.top, r.right, c.bottom});
    }
}

int64_t Area(const std::vector<Rect>& rects) {
    int64_t area = 0;
    for (const Rect& r : rects) {
        area += int64_t(r.Width()) * r.Height();
    }
    return area;
}

} // namespace

Region::Region(const Rect& rect) {
    if (!rect.IsEmpty()) {
        rects.push_back(rect);
    }
}

Rect Region::GetBounds() const {
    Rect bounds;
    for (const Rect& r : rects) {
        bounds = bounds.Union(r);
    }
    return bounds;
}

bool Region::Contains(Point p) const {
    for (const Rect& r : rects) {
        if (r.Contains(p)) {
            return true;
        }
    }
    return false;
}

bool Region::Intersects(const Rect& rect) const {
    for (const Rect& r : rects) {
        if (r.Intersects(rect)) {
            return true;
        }
    }
    return false;
}

bool Region::operator==(const Region& other) const {
    // Equal pixel sets have equal areas and lose nothing when one is cut out of the other.
    if (Area(rects) != Area(other.rects)) {
        return false;
    }
    Region rest = *this;
    rest.Subtract(other);
    return rest.IsEmpty();
}

void Region::Add(const Rect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    // Keep the rectangles disjoint: add only the parts of the new one that no rectangle covers yet.
    std::vector<Rect> pieces{rect};
    for (const Rect& existing : rects) {
        std::vector<Rect> next;
        for (const Rect& piece : pieces) {
            AppendDifference(piece, existing, next);
        }
        pieces.swap(next);
        if (pieces.empty()) {
            return;
        }
    }
    rects.insert(rects.end(), pieces.begin(), pieces.end());
}

void Region::Add(const Region& other) {
    for (const Rect& r : other.rects) {
        Add(r);
    }
}

void Region::Subtract(const Rect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    std::vector<Rect> next;
    next.reserve(rects.size() + 4);
    for (const Rect& r : rects) {
        AppendDifference(r, rect, next);
    }
    rects.swap(next);
}

void Region::Subtract(const Region& other) {
    for (const Rect& r : other.rects) {
        Subtract(r);
    }
}

void Region::Intersect(const Rect& rect) {
    std::vector<Rect> next;
    for (const Rect& r : rects) {
        Rect c = r.Intersect(rect);
        if (!c.IsEmpty()) {
            next.push_back(c);
        }
    }
    rects.swap(next);
}

void Region::Intersect(const Region& other) {
    std::vector<Rect> next;
    for (const Rect& a : rects) {
        for (const Rect& b : other.rects) {
            Rect c = a.Intersect(b);
            if (!c.IsEmpty()) {
                next.push_back(c); // both inputs are disjoint, so the pieces are too
            }
        }
    }
    rects.swap(next);
}

void Region::Offset(Point delta) {
    for (Rect& r : rects) {
        r = r.Offset(delta);
    }
}

} // namespace Platform
