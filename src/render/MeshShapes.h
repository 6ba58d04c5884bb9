// Whole meshes built from point lists: a vertex grid with its triangles, the loft between two rails and
// the tube along a path. The geometry comes from the geometry library's mesh helpers; these fill the
// mesh's buffers with it.
#pragma once

#include <memory>
#include <vector>

#include "geometry/MeshHelpers.h"

class Material;
class Mesh;

// A mesh of columns x rows vertices for the caller to fill, its index buffer holding the grid's
// triangles. Null, after a log line, for a grid smaller than 2 x 2 or larger than a mesh holds.
std::unique_ptr<Mesh> CreateGridMesh(int columns, int rows, const Material& material);

// The loft between the rails as one charted sheet (wrapping in u for closed rails). Null, after a log
// line, when the helpers refuse the rails or the grid.
std::unique_ptr<Mesh> LoftMesh(const std::vector<Vec3>& railA, const std::vector<Vec3>& railB, int columns, int rows,
                               float textureScale, const Material& material, bool closed, LoftMapping mapping);

// The tube along the path with one radius per path point, its normals computed from its faces, charted
// as one sheet wrapping in v. Null, after a log line, when the helpers refuse the path.
std::unique_ptr<Mesh> TubeMesh(const std::vector<Vec3>& path, int segments, const std::vector<float>& radii,
                               const Material& material);
