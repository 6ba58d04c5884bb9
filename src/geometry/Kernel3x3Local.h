// The 3 x 3 smoothing kernel of the grid smoother (the alpha blurs sum it separably): 4 for the centre, 2 for each edge
// neighbour and 1 for each diagonal, sixteen in all. Private to the geometry library.
#pragma once

#include <cstddef>

// The weighted sum around value(x, y); the caller divides by 16 as its values need. Only for inner cells.
template <typename ValueAt> inline int Kernel121Sum(const ValueAt& value, int x, int y) {
    return 4 * value(x, y) + 2 * (value(x - 1, y) + value(x + 1, y) + value(x, y - 1) + value(x, y + 1)) +
           value(x - 1, y - 1) + value(x + 1, y - 1) + value(x - 1, y + 1) + value(x + 1, y + 1);
}
