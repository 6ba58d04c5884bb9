// Building and searching the nearest-point index.
#include "geometry/KdTree2D.h"

#include "geometry/Constants.h"

#include <algorithm>
#include <cmath>

namespace {

float Coordinate(const Vec2& p, int depth) { return depth % 2 == 0 ? p.x : p.y; }

} // namespace

void KdTree2D::Build(const std::vector<Vec3>& points) {
    nodes.clear();
    nodes.reserve(points.size());
    std::vector<Vec2> order;
    order.reserve(points.size());
    for (const Vec3& p : points) {
        order.push_back({p.x, p.z});
    }
    // A balanced tree: each node is the median of its range on its axis. Points in the order of an outline
    // inserted one by one would make a tree as deep as the outline is long.
    struct Range {
        size_t begin;
        size_t end;
        int depth;
        int parent;
        bool left;
    };
    std::vector<Range> ranges;
    if (!order.empty()) {
        ranges.push_back({0, order.size(), 0, -1, false});
    }
    while (!ranges.empty()) {
        const Range r = ranges.back();
        ranges.pop_back();
        const size_t middle = r.begin + (r.end - r.begin) / 2;
        std::nth_element(order.begin() + std::ptrdiff_t(r.begin), order.begin() + std::ptrdiff_t(middle),
                         order.begin() + std::ptrdiff_t(r.end), [&r](const Vec2& a, const Vec2& b) {
                             return Coordinate(a, r.depth) < Coordinate(b, r.depth);
                         });
        const int added = int(nodes.size());
        nodes.push_back({order[middle]});
        if (r.parent >= 0) {
            (r.left ? nodes[size_t(r.parent)].left : nodes[size_t(r.parent)].right) = added;
        }
        // Points equal to the median on the axis may fall on either side; the search visits both sides of
        // a split whenever the splitting line is nearer than the best so far, so every point is still found.
        if (middle > r.begin) {
            ranges.push_back({r.begin, middle, r.depth + 1, added, true});
        }
        if (middle + 1 < r.end) {
            ranges.push_back({middle + 1, r.end, r.depth + 1, added, false});
        }
    }
}

void KdTree2D::Insert(const Vec2& point) {
    const int added = int(nodes.size());
    if (nodes.empty()) {
        nodes.push_back({point});
        return;
    }
    int at = 0;
    for (int depth = 0;; ++depth) {
        Node& node = nodes[size_t(at)];
        int& child = Coordinate(point, depth) < Coordinate(node.point, depth) ? node.left : node.right;
        if (child < 0) {
            child = added;
            break;
        }
        at = child;
    }
    nodes.push_back({point});
}

float KdTree2D::Nearest(const Vec2& query, Vec2* nearest) const { return NearestWithin(query, -1.0f, nearest); }

float KdTree2D::NearestWithin(const Vec2& query, float within, Vec2* nearest) const {
    // A little beyond the bound, so that rounding never loses the point that lies at it.
    const float bound = within >= 0.0f ? (within * 1.001f + 0.01f) * (within * 1.001f + 0.01f) : FarValue;
    float best = std::min(bound, FarValue);
    int bestNode = -1;
    std::vector<Pending>& stack = pending;
    stack.clear();
    if (!nodes.empty()) {
        stack.push_back({0, 0, 0.0f});
    }
    while (!stack.empty()) {
        const Pending visit = stack.back();
        stack.pop_back();
        if (visit.node < 0 || visit.lineDistanceSquared >= best) {
            continue;
        }
        const Node& node = nodes[size_t(visit.node)];
        const float distanceSquared = query.DistanceSquared(node.point);
        if (distanceSquared < best) {
            best = distanceSquared;
            bestNode = visit.node;
        }
        const float offset = Coordinate(query, visit.depth) - Coordinate(node.point, visit.depth);
        const bool queryLeft = offset < 0.0f;
        // The far side goes on the stack first so that the near side is searched before it.
        stack.push_back({queryLeft ? node.right : node.left, visit.depth + 1, offset * offset});
        stack.push_back({queryLeft ? node.left : node.right, visit.depth + 1, 0.0f});
    }
    if (bestNode < 0 && within >= 0.0f) {
        // The bound was wrong after all: search without it.
        return NearestWithin(query, -1.0f, nearest);
    }
    if (bestNode >= 0 && nearest) {
        *nearest = nodes[size_t(bestNode)].point;
    }
    return std::sqrt(best);
}
