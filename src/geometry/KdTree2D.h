// A small nearest-point index of points in the ground plane (x and world z): regions measure how far a grid
// vertex lies from their outline with it.
#pragma once

#include "geometry/Vector.h"

#include <vector>

class KdTree2D {
public:
    KdTree2D() = default;

    // Replaces the tree by the (x, z) of every point, inserted in order.
    void Build(const std::vector<Vec3>& points);
    // Walks down from the root, left when the point's coordinate on the node's axis is below the node's, else
    // right, and hangs a new node there. The axis alternates with depth, x at the root.
    void Insert(const Vec2& point);
    // The distance to the nearest stored point, written to nearest when given. Only points closer than
    // sqrt(9999999) are found; with none the result is that distance and nearest is left as it was.
    float Nearest(const Vec2& query, Vec2* nearest = nullptr) const;

    bool IsEmpty() const { return nodes.empty(); }

private:
    struct Node {
        Vec2 point;
        int left = -1;
        int right = -1;
    };
    // Node 0 is the root; children are positions in the array, so that neither a deep tree's destruction nor
    // its search recurses.
    std::vector<Node> nodes;
    // A subtree the search has still to visit and, for the far side of a split, the squared distance from
    // the query to the splitting line, which must stay below the best for the subtree to be worth a look.
    // Kept between searches so that a search of a large grid allocates nothing; a tree is searched by one
    // caller at a time.
    struct Pending {
        int node;
        int depth;
        float lineDistanceSquared;
    };
    mutable std::vector<Pending> pending;
};
