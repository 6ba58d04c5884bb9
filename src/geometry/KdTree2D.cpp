// Building and searching the nearest-point index.
#include "geometry/KdTree2D.h"

#include "geometry/Constants.h"

#include <cmath>

namespace {

// Insert and Nearest both choose the axis through this function; they must agree, or the search
// would discard the wrong subtrees. The y of a stored point is world z.
float Coordinate(const Vec2& p, int depth) { return depth % 2 == 0 ? p.x : p.y; }

} // namespace

void KdTree2D::Build(const std::vector<Vec3>& points) {
    nodes.clear();
    nodes.reserve(points.size());
    for (const Vec3& p : points) {
        // Nothing rebalances the tree, so its shape follows the order of the points; sorted input
        // gives one long chain.
        Insert({p.x, p.z});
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
        // Equal coordinates go right, so duplicates are stored again. The references into the
        // array are finished with before push_back may move it.
        int& child = Coordinate(point, depth) < Coordinate(node.point, depth) ? node.left : node.right;
        if (child < 0) {
            child = added;
            break;
        }
        at = child;
    }
    nodes.push_back({point});
}

float KdTree2D::Nearest(const Vec2& query, Vec2* nearest) const {
    float best = FarValue;
    int bestNode = -1;
    std::vector<Pending>& stack = pending;
    stack.clear();
    if (!nodes.empty()) {
        stack.push_back({0, 0, 0.0f});
    }
    while (!stack.empty()) {
        const Pending visit = stack.back();
        stack.pop_back();
        // Missing children are dropped here too. The line distance is compared on leaving the
        // stack because best may have shrunk since it was pushed.
        if (visit.node < 0 || visit.lineDistanceSquared >= best) {
            continue;
        }
        const Node& node = nodes[size_t(visit.node)];
        const float distanceSquared = query.DistanceSquared(node.point);
        if (distanceSquared < best) {
            best = distanceSquared;
            bestNode = visit.node;
        }
        // With the node at x 10 and the query at 7, the offset is -3: left is searched first, and
        // right is skipped once best is 9 or less.
        const float offset = Coordinate(query, visit.depth) - Coordinate(node.point, visit.depth);
        const bool queryLeft = offset < 0.0f;
        // The far side goes on the stack first so that the near side is searched before it.
        stack.push_back({queryLeft ? node.right : node.left, visit.depth + 1, offset * offset});
        stack.push_back({queryLeft ? node.left : node.right, visit.depth + 1, 0.0f});
    }
    if (bestNode >= 0 && nearest) {
        *nearest = nodes[size_t(bestNode)].point;
    }
    return std::sqrt(best);
}
