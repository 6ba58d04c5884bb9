// Whole meshes built from point lists: a vertex grid with its triangles, the loft between two rails and
// the tube along a path. The geometry comes from the geometry library's mesh helpers; these fill the
// mesh's buffers with it.
#pragma once

#include <memory>
#include <vector>

#include "geometry/Forward.h"
#include "geometry/MeshHelpers.h"
#include "render/Forward.h"

class IndexBuffer;

// The strip and seam index lists of terrain patches written into index buffers from their start. False,
// after a log line, when the buffer cannot hold count indices; a count that does not fit the rectangle or
// the patch sizes ends the program as the index builders do.
bool BuildTriStrip(IndexBuffer& buffer, int count, int rowLength, const Rect& rect);
enum class PatchEdge { FirstRow, LastRow, FirstColumn, LastColumn };
bool StitchStrip(IndexBuffer& buffer, PatchEdge edge, int count, int patchSize, int neighbourSize);

// The loft between the rails as one charted sheet (wrapping in u for closed rails). Null, after a log
// line, when the helpers refuse the rails or the grid.
std::unique_ptr<Mesh> LoftMesh(const std::vector<Vec3>& railA, const std::vector<Vec3>& railB, int columns, int rows,
                               float textureScale, const Material& material, bool closed, LoftMapping mapping);

// The tube along the path with one radius per path point, its normals computed from its faces, charted
// as one sheet wrapping in v. Null, after a log line, when the helpers refuse the path.
std::unique_ptr<Mesh> TubeMesh(const std::vector<Vec3>& path, int segments, const std::vector<float>& radii,
                               const Material& material);
