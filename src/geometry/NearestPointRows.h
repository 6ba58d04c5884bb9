// The distances from the vertices of a grid's rows to the nearest of a fixed set of points in the ground plane
// (x and world z), found a whole row at a time: regions measure how far each vertex inside them lies from their
// outline with it. A row costs time in proportion to the number of points plus the vertices in it, whatever the
// shape: a round outline, where every point lies nearly as far from the middle, costs no more than any other.
#pragma once

#include "geometry/Vector.h"

#include <vector>

class NearestPointRows {
public:
    explicit NearestPointRows(const std::vector<Vec3>& points);

    // For each of count positions (xs[i], z), xs rising, the distance to the nearest point, written to
    // distances[i]. As with KdTree2D::Nearest, only points closer than sqrt(9999999) count: with none the
    // distance is that value.
    void Row(float z, const float* xs, int count, float* distances);

private:
    struct Site {
        float x;
        float z;
    };
    // The points in order of x.
    std::vector<Site> sites;
    // One row's lower envelope of the parabolas (x - site.x)^2 + (z - site.z)^2: the sites that are nearest
    // somewhere along the row, in order, and the x from which each is the nearest.
    std::vector<int> envelope;
    std::vector<double> from;
};
