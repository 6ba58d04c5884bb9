// Growing a designed tree: the trunk's centre line and rings, the tube around them, the branches spread up
// the trunk and the leaf clusters on the branches' markers. The order of the random draws is part of what
// a saved design looks like, so every draw below happens in a fixed place: the trunk's ten, then per
// branch its shape, three scales, tilt, roll, the sway phase its node's name draws and its leaf count,
// and the leaves' own sequence, which runs on from branch to branch.
#include "objects/landscape/TreeEditor.h"

#include "geometry/Constants.h"
#include "geometry/Plane.h"
#include "geometry/PointList.h"
#include "geometry/Random.h"
#include "geometry/Spline.h"
#include "objects/landscape/LandscapeLocal.h"
#include "render/BufferLock.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

using namespace Landscape;

namespace {

constexpr int32_t ControlPoints = 5;
// The bark repeats once every this many inches up the trunk and wraps twice around it.
constexpr float BarkRepeat = 12.0f;
constexpr float BarkWraps = 2.0f;

// A top and bottom pair of Min and Max values at t (0 at the lowest branch, 1 at the top), the minimum
// first.
struct Range {
    float lo;
    float hi;
};

Range Interpolate(float minTop, float maxTop, float minBottom, float maxBottom, float t) {
    Range r{minBottom + (minTop - minBottom) * t, maxBottom + (maxTop - maxBottom) * t};
    if (r.lo > r.hi) {
        std::swap(r.lo, r.hi);
    }
    return r;
}

// The random generator's state, put back when the guard goes.
class SeedGuard {
public:
    SeedGuard() : saved(RandomSeed) {}
    ~SeedGuard() { RandomSeed = saved; }
    SeedGuard(const SeedGuard&) = delete;
    SeedGuard& operator=(const SeedGuard&) = delete;

private:
    uint32_t saved;
};

// Every node of the model by its name without regard to case (the first one depth first, a node before
// its children, as a search by name finds it), with the product of its and its ancestors' matrices.
struct PlacedNode {
    const ModelNode* node;
    Matrix world;
};
using NodeIndex = std::map<std::string, PlacedNode>;

std::string Lower(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

void IndexNodes(const ModelNode& node, const Matrix* parent, NodeIndex& index) {
    const Matrix world = parent != nullptr ? node.GetMatrix() * *parent : node.GetMatrix();
    index.emplace(Lower(node.GetName()), PlacedNode{&node, world});
    for (const auto& child : node.GetChildren()) {
        IndexNodes(*child, &world, index);
    }
}

// The first mesh of the node's subtree (its own meshes before its children's) and the matrix of the node
// that holds it; false when the subtree has none.
bool FirstMesh(const ModelNode& node, const Matrix& world, const Mesh*& mesh, Matrix& meshWorld) {
    if (!node.GetMeshes().empty()) {
        mesh = node.GetMeshes().front().get();
        meshWorld = world;
        return true;
    }
    for (const auto& child : node.GetChildren()) {
        if (FirstMesh(*child, child->GetMatrix() * world, mesh, meshWorld)) {
            return true;
        }
    }
    return false;
}

const PlacedNode* FindPlaced(const NodeIndex& index, const char* format, int32_t a, int32_t b = 0) {
    char name[64];
    std::snprintf(name, sizeof(name), format, a, b);
    auto it = index.find(Lower(name));
    return it != index.end() ? &it->second : nullptr;
}

// The shape's vertices placed by the matrix: positions as points, normals as directions made unit
// length again, as baking a model's matrices into its meshes would leave them.
bool ReadShape(const PlacedNode& placed, TreeShape& shape) {
    const Mesh* mesh = nullptr;
    Matrix world;
    if (!FirstMesh(*placed.node, placed.world, mesh, world)) {
        return false;
    }
    shape.vertices = mesh->GetVertices();
    shape.indices = mesh->GetIndices();
    shape.material = mesh->material;
    for (MeshVertex& v : shape.vertices) {
        const Vec3 p = Vec3(v.x, v.y, v.z).Transform(world);
        Vec3 n = Vec3(v.nx, v.ny, v.nz).TransformDirection(world);
        n.Normalize();
        v = {p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v};
    }
    return true;
}

// A marker's centroid and the normal of its first triangle.
bool ReadMarker(const PlacedNode& placed, AttachPoint& point) {
    TreeShape marker;
    if (!ReadShape(placed, marker) || marker.vertices.empty()) {
        return false;
    }
    Vec3 sum;
    for (const MeshVertex& v : marker.vertices) {
        sum += Vec3(v.x, v.y, v.z);
    }
    point.position = sum * (1.0f / float(marker.vertices.size()));
    point.normal = Vec3(0, 1, 0);
    if (marker.indices.size() >= 3) {
        const MeshVertex& a = marker.vertices[marker.indices[0]];
        const MeshVertex& b = marker.vertices[marker.indices[1]];
        const MeshVertex& c = marker.vertices[marker.indices[2]];
        point.normal = TriangleNormal(Vec3(a.x, a.y, a.z), Vec3(b.x, b.y, b.z), Vec3(c.x, c.y, c.z));
    }
    return true;
}

void IndexModel(Model* model, NodeIndex& index) {
    if (model != nullptr) {
        model->Touch();
        IndexNodes(model->GetRoot(), nullptr, index);
    }
}

// The trunk's centre line: five control points, each but the foot wandering further off the vertical,
// sampled by the outline spline. The foot stays at the origin but still draws its two numbers.
std::vector<Vec3> TrunkCurve(const TreeDesign& design) {
    const float h = design.trunkHeight;
    const float a = design.trunkCurveFactor * 0.01f * h * 0.2f;
    std::vector<Vec3> controls;
    for (int32_t k = 0; k < ControlPoints; ++k) {
        const float s = float(k) * 0.25f;
        const float x = RandomFloat(-a, a) * s;
        const float z = RandomFloat(-a, a) * s;
        controls.emplace_back(x, float(k) * h / 4.0f, z);
    }
    std::vector<Vec3> curve;
    SampleSpline(controls, nullptr, curve, false, nullptr, DrapeMode::None, SplineSamplesPerSegment);
    return curve;
}

Vec3 CurvePoint(const std::vector<Vec3>& curve, float distance) {
    int segment = 0;
    float start = 0.0f;
    return PointAtDistance(curve, distance, segment, start, false);
}

Vec3 ScaledDirection(const Vec3& direction, const Matrix& scale) {
    Vec3 n = direction.TransformDirection(scale);
    if (n.Length() > 1e-6f) {
        n.Normalize();
    }
    return n;
}

} // namespace

// ---- The tree ----

void TreeEditor::Build() {
    // Values set on the design directly are held to their ranges as the table holds every other.
    GetPropertyTable().Reapply(*this);
    const TreeDesign& d = design;
    SeedGuard guard;
    RandomSeed = uint32_t(d.trunkSeed);
    RefreshShapes();
    rebuildPending = 0;
    if (!model) {
        return;
    }
    Model& tree = *model.Get();
    tree.SetRoot(std::make_unique<ModelNode>("", &tree));
    auto rootNode = std::make_unique<ModelNode>("Root", &tree);
    auto trunkNode = std::make_unique<ModelNode>("Trunk", &tree);
    auto foliageNode = std::make_unique<ModelNode>("Foliage", &tree);
    ModelNode& trunk = *trunkNode;
    ModelNode& branches = *foliageNode;
    branches.SetFlags(branches.GetFlags() | ModelNodeFlags::NotCoronaPickable);

    const float h = d.trunkHeight;
    const std::vector<Vec3> curve = TrunkCurve(d);
    const float curveLength = PathLength(curve, false);

    const int32_t segments = d.trunkNumSegs;
    ringCentres.clear();
    ringRadii.clear();
    int walkSegment = 0;
    float walkStart = 0.0f;
    for (int32_t i = 0; i <= segments; ++i) {
        const float distance = float(i) * curveLength / float(segments);
        ringCentres.push_back(PointAtDistance(curve, distance, walkSegment, walkStart, false));
        ringRadii.push_back(d.trunkBotDiam / 2.0f +
                            float(i) * (d.trunkTopDiam - d.trunkBotDiam) / float(segments) / 2.0f);
    }
    trunk.AddMesh(BuildTrunk(ringCentres, d.trunkNumSides, ringRadii));

    if (!branchParts.empty()) {
        RandomSeed = uint32_t(d.branchSeed);
        uint32_t foliageSeed = uint32_t(d.foliageSeed);
        float end = std::min(d.branchEndHeight, h);
        float start = std::min(d.branchStartHeight, h);
        if (start >= end) {
            start = end;
            end = end + 1.0f;
        }
        const Material& branchMaterial = branchParts.front().material;
        const Material* foliageMaterial = foliageShapes.empty() ? nullptr : &foliageShapes.front().material;
        const int32_t parts = int32_t(branchParts.size());
        const int32_t shapes = int32_t(foliageShapes.size());

        float height = start;
        float yaw = 0.0f;
        for (int32_t b = 0; b < d.numBranches; ++b) {
            const BranchPart& part = branchParts[size_t(RandomInt(0, parts - 1))];
            height = std::min(height + d.branchSpacingDist, end);
            yaw += d.branchSpacingAngle * DegreesToRadians;
            const float t = (height - start) / (end - start);

            const Range scale = Interpolate(d.branchMinScaleTop, d.branchMaxScaleTop, d.branchMinScaleBottom,
                                            d.branchMaxScaleBottom, t);
            const float r1 = RandomFloat(scale.lo * 0.01f, scale.hi * 0.01f);
            const float r2 = RandomFloat(scale.lo * 0.01f, scale.hi * 0.01f);
            const float r3 = RandomFloat(scale.lo * 0.01f, scale.hi * 0.01f);
            const Range tiltRange =
                Interpolate(d.branchMinTiltTop, d.branchMaxTiltTop, d.branchMinTiltBottom, d.branchMaxTiltBottom, t);
            const float tilt = RandomFloat(tiltRange.lo, tiltRange.hi) * DegreesToRadians;
            const Range rollRange =
                Interpolate(d.branchMinRollTop, d.branchMaxRollTop, d.branchMinRollBottom, d.branchMaxRollBottom, t);
            const float roll = RandomFloat(rollRange.lo, rollRange.hi) * DegreesToRadians;

            const Vec3 attach = CurvePoint(curve, height / h * curveLength);

            // The branch's own copy of its shape, scaled, and its markers with it.
            const Matrix scaling = Matrix::Scaling(r3, r2, r1);
            std::vector<MeshVertex> vertices = part.vertices;
            for (MeshVertex& v : vertices) {
                const Vec3 p = Vec3(v.x, v.y, v.z).Transform(scaling);
                const Vec3 n = ScaledDirection(Vec3(v.nx, v.ny, v.nz), scaling);
                v = {p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v};
            }
            std::vector<AttachPoint> markers = part.attachPoints;
            for (AttachPoint& marker : markers) {
                marker.position = marker.position.Transform(scaling);
                marker.normal = ScaledDirection(marker.normal, scaling);
            }

            Matrix placement;
            placement.RotateX(roll);
            placement.RotateZ(tilt);
            placement.RotateY(yaw);
            placement.Translate(attach);

            char name[32];
            std::snprintf(name, sizeof(name), "Branch%d_Wind1", b);
            auto branchNode = std::make_unique<ModelNode>(name, &tree);
            branchNode->SetDynamic(true);
            MeshBuilder plain(WeldMode::Plain);
            plain.AddTriangles(std::move(vertices), part.indices, nullptr);
            auto branchMesh = plain.CreateMesh(branchMaterial, true);
            branchMesh->sortMode = MeshSortMode::Never;
            branchNode->AddMesh(std::move(branchMesh));
            branchNode->SetMatrix(placement);

            const Range counts = Interpolate(float(d.foliageMinTop), float(d.foliageMaxTop), float(d.foliageMinBottom),
                                             float(d.foliageMaxBottom), t);
            int32_t lo = int32_t(counts.lo);
            int32_t hi = int32_t(counts.hi);
            if (lo > hi) {
                std::swap(lo, hi);
            }
            int32_t n = RandomInt(lo, hi);
            n = std::min(n, int32_t(markers.size()));
            if (shapes == 0) {
                n = 0;
            }

            if (n > 0) {
                const uint32_t branchState = RandomSeed;
                RandomSeed = foliageSeed;
                const Range leafTilt = Interpolate(d.foliageMinTiltTop, d.foliageMaxTiltTop, d.foliageMinTiltBottom,
                                                   d.foliageMaxTiltBottom, t);
                const Range leafRoll = Interpolate(d.foliageMinRollTop, d.foliageMaxRollTop, d.foliageMinRollBottom,
                                                   d.foliageMaxRollBottom, t);
                MeshBuilder leaves(WeldMode::Weld);
                auto flush = [&] {
                    auto mesh = leaves.CreateMesh(*foliageMaterial, true);
                    mesh->sortMode = MeshSortMode::Never;
                    branchNode->AddMesh(std::move(mesh));
                    leaves.Clear();
                };
                for (int32_t p = 0; p < n; ++p) {
                    const TreeShape& shape = foliageShapes[size_t(RandomInt(0, shapes - 1))];
                    const float leafTiltAngle = RandomFloat(leafTilt.lo, leafTilt.hi) * DegreesToRadians;
                    const float leafRollAngle = RandomFloat(leafRoll.lo, leafRoll.hi) * DegreesToRadians;
                    const AttachPoint& marker = markers[size_t(p)];
                    Matrix leaf;
                    leaf.RotateZ(HalfPi);
                    leaf.RotateX(HalfPi);
                    leaf.RotateZ(leafRollAngle);
                    leaf.RotateX(leafTiltAngle);
                    Matrix facing;
                    facing.OrientTowards(marker.position, marker.position + marker.normal, Vec3(0, 1, 0));
                    const Matrix placed = leaf * facing;
                    leaves.AddTriangles(shape.vertices, shape.indices, &placed);
                    if (leaves.GetVertexCount() > FoliageMeshVertices) {
                        flush();
                    }
                }
                if (leaves.GetVertexCount() > 0) {
                    flush();
                }
                foliageSeed = RandomSeed;
                RandomSeed = branchState;
            }
            branches.AddChild(std::move(branchNode));
        }
    }

    branches.SetDynamic(true);
    rootNode->AddChild(std::move(trunkNode));
    rootNode->AddChild(std::move(foliageNode));
    tree.GetRoot().AddChild(std::move(rootNode));
    UpdatePlacement();
    triangleCount = tree.GetTriangleCount();
}

std::unique_ptr<Mesh> TreeEditor::BuildTrunk(const std::vector<Vec3>& centres, int32_t sides,
                                             const std::vector<float>& radii) {
    auto mesh = std::make_unique<Mesh>();
    const Material bark(Color::FromArgb(0xFFFFFFFF), trunkTex.Get(), ShaderRow::Model, false);
    const int32_t rings = int32_t(std::min(centres.size(), radii.size()));
    mesh->sortMode = MeshSortMode::Never;
    if (rings < 2 || sides < 3 || !mesh->Create(rings * (sides + 1), 2 * sides * (rings - 1), bark)) {
        mesh->material = bark;
        return mesh;
    }
    const float length = PathLength(centres, false);
    {
        BufferLock vertexLock(mesh->GetVertexBuffer());
        BufferLock indexLock(mesh->GetIndexBuffer());
        if (!vertexLock.IsLocked() || !indexLock.IsLocked()) {
            return mesh;
        }
        // One ring of unit radius; the last vertex closes the ring at the first one's place with u = 2,
        // so the bark wraps around twice without a seam in its coordinates.
        std::vector<MeshVertex> ring(size_t(sides) + 1);
        for (int32_t k = 0; k <= sides; ++k) {
            const float theta = k < sides ? TwoPi * float(k) / float(sides) : 0.0f;
            ring[size_t(k)] = {
                -std::cos(theta), 0.0f, -std::sin(theta), 0, 0, 0, BarkWraps * float(k) / float(sides), 0.0f};
        }
        MeshVertex* vertices = vertexLock.As<MeshVertex>();
        for (int32_t i = 0; i < rings; ++i) {
            const Vec3& c = centres[size_t(i)];
            const float r = radii[size_t(i)];
            const float v = float(i) * length / BarkRepeat / float(rings - 1);
            for (int32_t k = 0; k <= sides; ++k) {
                MeshVertex out = ring[size_t(k)];
                out.x = out.x * r + c.x;
                out.y = c.y;
                out.z = out.z * r + c.z;
                out.v = v;
                *vertices++ = out;
            }
        }
        uint16_t* indices = indexLock.As<uint16_t>();
        const int32_t step = sides + 1;
        for (int32_t i = 0; i + 1 < rings; ++i) {
            for (int32_t k = 0; k < sides; ++k) {
                const auto a = uint16_t(i * step + k);
                *indices++ = a;
                *indices++ = uint16_t(a + step);
                *indices++ = uint16_t(a + 1);
                *indices++ = uint16_t(a + 1);
                *indices++ = uint16_t(a + step);
                *indices++ = uint16_t(a + step + 1);
            }
        }
    }
    mesh->ComputeBounds();
    mesh->ComputeNormals(true);
    mesh->SetSingleChart(false, true);
    return mesh;
}

// ---- The shapes ----

void TreeEditor::BuildBranches(std::vector<BranchPart>& list) {
    list.clear();
    NodeIndex index;
    IndexModel(branchModel.Get(), index);
    for (int32_t g = 0;; ++g) {
        const PlacedNode* shapeNode = FindPlaced(index, "branch%d", g);
        BranchPart part;
        if (shapeNode == nullptr || !ReadShape(*shapeNode, part)) {
            break;
        }
        for (int32_t v = 0;; ++v) {
            const PlacedNode* markerNode = FindPlaced(index, "branch%d_attach%d", g, v);
            if (markerNode == nullptr) {
                break;
            }
            AttachPoint point;
            if (ReadMarker(*markerNode, point)) {
                part.attachPoints.push_back(point);
            }
        }
        list.push_back(std::move(part));
    }
}

void TreeEditor::BuildFoliage(std::vector<TreeShape>& list) {
    list.clear();
    NodeIndex index;
    IndexModel(foliageModel.Get(), index);
    for (int32_t g = 0;; ++g) {
        const PlacedNode* shapeNode = FindPlaced(index, "foliage%d", g);
        TreeShape shape;
        if (shapeNode == nullptr || !ReadShape(*shapeNode, shape)) {
            break;
        }
        list.push_back(std::move(shape));
    }
}

void TreeEditor::RefreshShapes() {
    if (branchShapesStale) {
        BuildBranches(branchParts);
        branchShapesStale = false;
    }
    if (foliageShapesStale) {
        BuildFoliage(foliageShapes);
        foliageShapesStale = false;
    }
}
