// The distances from the vertices of a grid's rows to the nearest of a fixed set of points in the ground plane
// (x and world z), found a whole row at a time: regions measure how far each vertex inside them lies from their
// outline with it. The points stand in a tree of boxes, each split at its middle point along its longer side,
// so that a search looks only into the boxes that lie nearer than the nearest point found so far, and each
// vertex starts from the point nearest to the vertex before it. A vertex that many points surround at almost
// one distance (the middle of a round outline) looks into more boxes than one beside the outline.
#pragma once

#include "geometry/Vector.h"

#include <cstdint>
#include <vector>

class NearestPointRows {
public:
    explicit NearestPointRows(const std::vector<Vec3>& points);

    // For each of count positions (xs[i], z) the distance to the nearest point, written to distances[i]. Only
    // points closer than sqrt(9999999) count: with none the distance is that value.
    void Row(float z, const float* xs, int count, float* distances);

private:
    struct Site {
        float x;
        float z;
    };
    // A box of the tree: the sites from begin to end (a leaf's own, or all of its two children's), the box
    // around them and, for a box that is split, its children.
    struct Box {
        float minX;
        float minZ;
        float maxX;
        float maxZ;
        int32_t begin;
        int32_t end;
        int32_t low = -1;
        int32_t high = -1;
    };
    // The smallest squared distance from (x, z) to a site, below best (which it returns when none is
    // nearer), and the site's position in `nearest`.
    float Search(float x, float z, float best, int32_t& nearest);

    // The points in the order of the tree's leaves.
    std::vector<Site> sites;
    std::vector<Box> boxes;
    // The boxes a search has still to look into; kept between searches so that they allocate nothing.
    std::vector<int32_t> pending;
};
