// Index lists and vertex arrays built from point lists.
#include "geometry/MeshHelpers.h"

uint16_t* GridTriangleIndices(uint16_t* out, int columns, int rows) {
    for (int y = 0; y + 1 < rows; ++y) {
        for (int x = 0; x + 1 < columns; ++x) {
            const int i = y * columns + x;
            *out++ = uint16_t(i);
            *out++ = uint16_t(i + columns);
            *out++ = uint16_t(i + 1);
            *out++ = uint16_t(i + 1);
            *out++ = uint16_t(i + columns);
            *out++ = uint16_t(i + columns + 1);
        }
    }
    return out;
}
