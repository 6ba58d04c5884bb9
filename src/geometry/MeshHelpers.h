// Index lists and vertex arrays built from point lists: triangles over a vertex grid.
#pragma once

#include <cstdint>

// For every cell of a grid of columns x rows vertices (i = row * columns + column) the triangles
// (i, i + columns, i + 1) and (i + 1, i + columns, i + columns + 1); returns the position after the last index.
// The output needs room for 6 (columns - 1)(rows - 1) indices.
uint16_t* GridTriangleIndices(uint16_t* out, int columns, int rows);
