// Drawing, moving and taking away the rubber band on the viewport's surface.
#include "edittools/SelectionRect.h"

#include <algorithm>

namespace {

// A frame edge is 2 pixels thick.
constexpr int32_t EdgeThickness = 2;
// A frame at most this many pixels wide (or high) shows no edges along that direction.
constexpr int32_t ThinLimit = 4;

// One edge of the frame: a pair of rows (horizontal) or columns (vertical) starting at line, running
// from one position up to, not including, the other.
struct Edge {
    bool horizontal = false;
    int32_t line = 0;
    int32_t from = 0;
    int32_t to = 0;
};

// The edges in the order left, top, right, bottom, which is the order of the strips. The vertical
// edges start below the top rows and end above the bottom ones, so no two edges share a pixel.
void EdgesOf(const Rect& frame, Edge (&edges)[4]) {
    edges[0] = {false, frame.left, frame.top + EdgeThickness, frame.bottom};
    edges[1] = {true, frame.top, frame.left, frame.right};
    edges[2] = {false, frame.right - EdgeThickness, frame.top + EdgeThickness, frame.bottom};
    edges[3] = {true, frame.bottom, frame.left, frame.right};
}

Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const Rect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

// Copies the part of an edge from one position to another between the screen and its strip; a strip
// is indexed by screen position along the edge.
void CopySpan(const Edge& edge, int32_t from, int32_t to, Platform::Bitmap& strip, const Rect& client, bool save) {
    const Rect span = edge.horizontal ? Rect{from, edge.line, to, edge.line + EdgeThickness}
                                      : Rect{edge.line, from, edge.line + EdgeThickness, to};
    const Rect area = Intersect(span, client);
    if (IsEmpty(area)) {
        return;
    }
    const int32_t x = edge.horizontal ? area.left : area.left - edge.line;
    const int32_t y = edge.horizontal ? area.top - edge.line : area.top;
    ToolWindow& window = Tool::GetWindow();
    if (save) {
        window.ReadSurface(area, strip, x, y);
    } else {
        window.WriteSurface(area, strip, x, y);
    }
}

// Whether the new edge lies on the old one's rows or columns and shares part of its length, so that
// only the ends that differ need copying.
bool Overlaps(const Edge& previous, const Edge& next) {
    return previous.line == next.line && previous.from < next.to && next.from < previous.to;
}

} // namespace

void SelectionRect::Begin() {
    ClientRect = Tool::GetWindow().GetClientRect();
    const int32_t width = std::max(ClientRect.GetWidth(), 0);
    const int32_t height = std::max(ClientRect.GetHeight(), 0);
    LeftStrip = Platform::Bitmap(EdgeThickness, height);
    TopStrip = Platform::Bitmap(width, EdgeThickness);
    RightStrip = Platform::Bitmap(EdgeThickness, height);
    BottomStrip = Platform::Bitmap(width, EdgeThickness);
}

void SelectionRect::Reset() { Frame = {NoFrame, NoFrame, NoFrame, NoFrame}; }

void SelectionRect::Update(const CursorPoint& a, const CursorPoint& b) {
    // The strips cover the client area they were made for; a frame beyond it could not be saved.
    if (IsEmpty(ClientRect)) {
        return;
    }
    Rect next{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    next.left = std::clamp(next.left, 0, ClientRect.right);
    next.right = std::clamp(next.right, 0, ClientRect.right);
    next.top = std::clamp(next.top, 0, ClientRect.bottom);
    next.bottom = std::clamp(next.bottom, 0, ClientRect.bottom);
    // A thin frame's edges may touch one another, so every edge is copied whole.
    const bool thin = next.GetHeight() <= ThinLimit || next.GetWidth() <= ThinLimit;

    Platform::Bitmap* strips[4] = {&LeftStrip, &TopStrip, &RightStrip, &BottomStrip};
    Edge newEdges[4];
    EdgesOf(next, newEdges);
    Edge oldEdges[4];
    const bool shown = IsShown();
    if (shown) {
        EdgesOf(Frame, oldEdges);
        for (int i = 0; i < 4; ++i) {
            const Edge& previous = oldEdges[i];
            const Edge& edge = newEdges[i];
            if (!thin && Overlaps(previous, edge)) {
                CopySpan(previous, previous.from, std::min(edge.from, previous.to), *strips[i], ClientRect, false);
                CopySpan(previous, std::max(edge.to, previous.from), previous.to, *strips[i], ClientRect, false);
            } else {
                CopySpan(previous, previous.from, previous.to, *strips[i], ClientRect, false);
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        const Edge& edge = newEdges[i];
        if (shown && !thin && Overlaps(oldEdges[i], edge)) {
            // The shared part of the strip still holds the pixels from before the old frame was drawn.
            const Edge& previous = oldEdges[i];
            CopySpan(edge, edge.from, std::min(previous.from, edge.to), *strips[i], ClientRect, true);
            CopySpan(edge, std::max(previous.to, edge.from), edge.to, *strips[i], ClientRect, true);
        } else {
            CopySpan(edge, edge.from, edge.to, *strips[i], ClientRect, true);
        }
    }

    Frame = next;
    ToolWindow& window = Tool::GetWindow();
    auto fill = [&](const Rect& rect) {
        const Rect area = Intersect(rect, ClientRect);
        if (!IsEmpty(area)) {
            window.FillSurface(area, FrameColour);
        }
    };
    if (next.GetWidth() > ThinLimit) {
        fill({next.left, next.top, next.right, next.top + EdgeThickness});
        fill({next.left, next.bottom, next.right, next.bottom + EdgeThickness});
    }
    if (next.GetHeight() > ThinLimit) {
        fill({next.left, next.top + EdgeThickness, next.left + EdgeThickness, next.bottom});
        fill({next.right - EdgeThickness, next.top + EdgeThickness, next.right, next.bottom});
    }
}

void SelectionRect::End() {
    if (IsShown() && !IsEmpty(ClientRect)) {
        Platform::Bitmap* strips[4] = {&LeftStrip, &TopStrip, &RightStrip, &BottomStrip};
        Edge edges[4];
        EdgesOf(Frame, edges);
        for (int i = 0; i < 4; ++i) {
            CopySpan(edges[i], edges[i].from, edges[i].to, *strips[i], ClientRect, false);
        }
    }
    Reset();
}
