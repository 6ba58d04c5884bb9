// Meshes from primitives for the model generators. Lengths are inches, y is up, models stand on their
// origin and face +Z. A Part collects the triangles of one mesh; every primitive appends to it, and a
// triangle is wound so that it faces the way its vertices' normals point. A ModelFile gathers parts as
// nodes and writes the model with the renderer's own model writer.
#pragma once

#include "geometry/BoundingBox.h"
#include "geometry/Matrix.h"
#include "geometry/Vector.h"
#include "render/Material.h"
#include "render/Model.h"
#include "render/VertexFormats.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kit {

// A rectangle of texture coordinates: u0, v0 at the left and top, u1, v1 at the right and bottom.
struct Uv {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 1.0f;
    float v1 = 1.0f;
};

class Part {
public:
    uint16_t Vertex(const Vec3& position, const Vec3& normal, float u, float v);
    // One triangle, turned to face the average of its vertices' normals.
    void Triangle(uint16_t a, uint16_t b, uint16_t c);
    // Two triangles over the corners in order round the quad.
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d);
    // Another part's triangles placed by the matrix (normals turned with it).
    void Append(const Part& other, const Matrix& matrix);

    bool IsEmpty() const { return indices.empty(); }
    size_t GetVertexCount() const { return vertices.size(); }
    size_t GetTriangleCount() const { return indices.size() / 3; }

    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

// The six faces of a box placed by the matrix; texture coordinates scaled from inches.
void Box(Part& part, const BoundingBox& box, const Matrix& matrix, float uvScale);
// A surface of revolution about the y axis: the profile runs bottom to top as (radius, height); u goes
// round, v along the profile (vScale per inch). Caps close the bottom and top when asked.
void Lathe(Part& part, const std::vector<Vec2>& profile, int sides, const Matrix& matrix, float vScale, bool capBottom,
           bool capTop);
// A tube along a path with a radius per point (a branch, a stem, a trunk), open at both ends; u goes round
// uRepeat times, v along the path (vScale per inch).
void Tube(Part& part, const std::vector<Vec3>& path, const std::vector<float>& radii, int sides, float uRepeat,
          float vScale);
// A strap along a spine with a width per point, seen from both sides: a leaf blade, a grass blade, a
// frond. The strap lies across the given direction; u runs across (0 to 1), v from the base (v1) to the
// tip (v0) of the texture rectangle.
void Strap(Part& part, const std::vector<Vec3>& spine, const std::vector<float>& widths, const Vec3& across,
           const Uv& uv);
// A flat picture card seen from both sides, its bottom edge centred on the base point.
void Card(Part& part, const Vec3& base, const Vec3& right, const Vec3& up, const Uv& uv);
// Cards crossed about the vertical through the base point, turned by the start angle (radians).
void CrossedCards(Part& part, const Vec3& base, float width, float height, int count, float startAngle, const Uv& uv);
// A flat disc facing up (and, double-sided, down), texture mapped across its square.
void Disc(Part& part, const Vec3& centre, float radius, int sides, bool doubleSided, const Uv& uv);
// A sphere of the radii about the centre, subdivided from an icosahedron, each point pushed out along its
// direction by radius x (1 + displacement(direction)); smooth normals; texture coordinates taken from the
// two axes across the larger normal component, uvScale per inch.
void Blob(Part& part, const Vec3& centre, const Vec3& radii, int subdivisions,
          const std::function<float(const Vec3& direction)>& displacement, float uvScale);

// Repeatable random numbers of the generators: a float in [0, 1) for a seed and two counters, and one in
// the range.
float Random(uint32_t seed, int32_t a, int32_t b = 0);
float Random(uint32_t seed, int32_t a, int32_t b, float lo, float hi);
// A point turned about the y axis by the angle (radians).
Vec3 TurnY(const Vec3& point, float angle);

// Materials of the models: a texture named by its data path (it is written into the file, not read), or
// a plain colour.
Material Textured(const std::string& texture, int32_t shaderRow = ShaderRow::Model);
Material Solid(float r, float g, float b, float a = 1.0f);

// A model's file bytes, as the renderer's writer writes them; empty when it failed.
std::vector<uint8_t> ModelBytes(Model& model);

class ModelFile {
public:
    explicit ModelFile(const std::string& dataPath);

    // A node under the root with the part as its one mesh; an empty part adds an empty node.
    ModelNode& AddNode(const std::string& name, const Part& part, const Material& material,
                       const Matrix& local = Matrix());
    // Several meshes in one node.
    ModelNode& AddNode(const std::string& name, const std::vector<std::pair<const Part*, Material>>& meshes,
                       const Matrix& local = Matrix());
    Model& GetModel() { return model; }
    // The model file's bytes; empty when the writer failed.
    std::vector<uint8_t> Bytes();

private:
    Model model;
};

} // namespace Kit
