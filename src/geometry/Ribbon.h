// Strips around centre lines: paths, streams, retaining walls and the tools' previews turn a centre
// line with a width per point into the outline of the strip or into its two edges. The offsets meet
// at mitred corners, limited to four half widths so that sharp turns stay bounded.
#pragma once

#include "geometry/Spline.h"

#include <vector>

struct Matrix;

// The closed outline of a strip around an open centre line (64 samples per centre point), and, when
// both edge outputs are given, its two edges from the first centre point to the last: first the edge
// on the side of the segment perpendicular (to the right of the direction of travel in the top view),
// then the other.
void BuildRibbon(std::vector<Vec3>& outline, const std::vector<Vec3>& centre, const float* sharpness,
                 const float* widths, const Matrix* matrix, std::vector<Vec3>* firstEdge, std::vector<Vec3>* secondEdge,
                 DrapeMode drape);

// The two edges of a strip around a centre line that may be closed, the matrix applied to the centre
// line first. Here the first edge lies opposite the perpendicular and the second on its side.
void BuildRibbonEdges(std::vector<Vec3>& firstEdge, std::vector<Vec3>& secondEdge, const std::vector<Vec3>& centre,
                      const float* sharpness, const float* widths, bool closed, const Matrix* matrix, DrapeMode drape);
