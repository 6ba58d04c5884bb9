// House shells: the footprint and its slopes, the node tree, the walls, the corner posts and the flat slabs.
// The pitched roof is in BuildingRoof.cpp.
#include "objects/buildings/BuildingShell.h"

#include "core/App.h"
#include "document/ControlPointOutline.h"
#include "geometry/Color.h"
#include "geometry/Constants.h"
#include "geometry/MeshHelpers.h"
#include "geometry/Plane.h"
#include "objects/buildings/BuildingsLocal.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/MeshShapes.h"
#include "render/Model.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Shell;

namespace {

// The footprint in world coordinates at height 0 and the slope (radians) of each edge's roof plane.
void FootprintOf(const ControlPointOutline& outline, float pitch, std::vector<Vec3>& points,
                 std::vector<float>& slopes) {
    // The outline keeps local points, so its matrix has to be applied before the heights are
    // dropped. Points and slopes run in parallel: slopes[i] belongs to the edge from point i to
    // the next one.
    points = outline.GetLocalPoints();
    outline.GetMatrix().TransformPoints(points.data(), static_cast<int>(points.size()));
    slopes.assign(points.size(), pitch * Buildings::DegreesToRadians);
    // Channel 0 holds the gable flags. An outline without channels, or with fewer values than
    // points, leaves the remaining edges at the pitch.
    const OutlineDataChannel* gables = outline.GetChannelCount() > 0 ? &outline.Channel(0) : nullptr;
    bool allGables = !points.empty();
    for (size_t i = 0; i < points.size(); ++i) {
        points[i].y = 0.0f;
        if (gables != nullptr && i < gables->values.size() && gables->values[i] > 0.0f) {
            slopes[i] = GableSlope;
        } else {
            allGables = false;
        }
    }
    // A roof needs one wall that is not a gable: the first takes the pitch.
    if (allGables) {
        // allGables starts out false for an empty outline, so slopes[0] exists whenever this runs.
        slopes[0] = pitch * Buildings::DegreesToRadians;
    }
}

// The lowest point of the outline's curve, which lies on the ground; the points when there is no curve.
float LowestGround(const ControlPointOutline& outline) {
    const std::vector<Vec3>& samples = outline.GetCurve().points;
    // FarValue doubles as the mark for "nothing found"; an outline with neither samples nor points
    // ends as height 0.
    float lowest = FarValue;
    for (const Vec3& p : samples) {
        lowest = std::min(lowest, p.y);
    }
    if (samples.empty()) {
        for (int32_t i = 0; i < outline.GetPointCount(); ++i) {
            lowest = std::min(lowest, outline.GetPoint(i).y);
        }
    }
    return lowest == FarValue ? 0.0f : lowest;
}

Material TexturedMaterial(Texture* texture) { return Material(Color::FromArgb(0xFFFFFFFF), texture, 0, false); }

// Null when the builder collected no triangles, so callers test the result before they add it to a
// node.
std::unique_ptr<Mesh> MeshOf(const MeshBuilder& builder, const Material& material) {
    if (builder.GetIndices().empty()) {
        return nullptr;
    }
    return builder.CreateMesh(material, false);
}

// A vertical face of a trim post between two points of its section.
void AddPostFace(MeshBuilder& builder, const Vec3& a, const Vec3& b, const Vec3& normal, float floor, float top) {
    const Vec3 lowA(a.x, floor, a.z);
    const Vec3 lowB(b.x, floor, b.z);
    Matrix texture;
    // The texture runs along the foot of the face, which keeps its grain in line with the wall
    // whichever way the wall points.
    texture.AlongSegment(lowA, lowB, normal, RoofTextureScale);
    builder.AddConcavePoly({lowA, lowB, Vec3(b.x, top, b.z), Vec3(a.x, top, a.z)}, normal, texture);
}

} // namespace

void BuildWalls(ModelNode& node, const std::vector<Vec3>& footprint, float floor, float wallHeight,
                const Material& material) {
    const size_t n = footprint.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec3& a = footprint[i];
        // The modulo closes the ring: the last wall runs back to point 0.
        const Vec3& b = footprint[(i + 1) % n];
        const std::vector<Vec3> bottom = {Vec3(a.x, floor, a.z), Vec3(b.x, floor, b.z)};
        const std::vector<Vec3> top = {Vec3(a.x, floor + wallHeight, a.z), Vec3(b.x, floor + wallHeight, b.z)};
        // Each wall is a mesh of its own, lofted from a two-point bottom line to a two-point top
        // line. An edge for which no mesh comes back is passed over.
        if (auto mesh = LoftMesh(bottom, top, 2, 2, WallTextureScale, material, false, LoftMapping::Vertical)) {
            node.AddMesh(std::move(mesh));
        }
    }
}

// A post at every outward corner where the walls turn by at least 20 degrees: an L of the trim width along
// both walls, standing half an inch proud of them, with a mitre where its two faces meet.
void BuildCornerTrim(ModelNode& node, const std::vector<Vec3>& footprint, float floor, float wallHeight, float width,
                     const Material& material) {
    const size_t n = footprint.size();
    // All posts go into this one builder, so a house gets at most one trim mesh.
    MeshBuilder builder(WeldMode::Weld);
    const float top = floor + wallHeight;
    for (size_t i = 0; i < n; ++i) {
        const Vec3& c = footprint[i];
        const Vec3& p = footprint[(i + n - 1) % n];
        const Vec3& q = footprint[(i + 1) % n];
        // p, c and q are the previous, current and next corner. In a footprint that runs the
        // agreed way, a normal pointing down means the walls turn inward here, where no post
        // stands.
        if (TriangleNormal(c, q, p).y < 0.0f) {
            continue;
        }
        const Vec3 here = Buildings::OutwardNormal(c, q);
        const Vec3 before = Buildings::OutwardNormal(p, c);
        // The angle between the two outward normals equals the turn of the walls: 0 on a straight
        // run, about 1.57 at a square corner. Rounding can push the dot product just past 1, where
        // acos gives no number, hence the clamp.
        if (std::acos(std::clamp(here.Dot(before), -1.0f, 1.0f)) < CornerTrimAngle) {
            continue;
        }
        Vec3 alongHere = q - c;
        alongHere.Normalize();
        Vec3 alongBefore = p - c;
        alongBefore.Normalize();
        Vec3 bisector = here + before;
        bisector.Normalize();
        // lean is the cosine of half the turn. Dividing the thickness by it puts the mitre point
        // the full thickness out from both walls: at a square corner 0.5 / 0.7071 = 0.7071 along
        // the bisector. Near zero the walls fold back on themselves and the mitre would run off
        // without limit.
        const float lean = bisector.Dot(here);
        if (lean <= Tolerance) {
            continue;
        }
        // Example in x and z: corner at (0, 0), next wall towards +x with its normal +z, previous
        // wall coming from -z with its normal -x, width 4. Then s0 = (4, 0), s2 = (0, -4), s3 =
        // (-0.5, -4), s4 = (-0.5, 0.5) and s5 = (4, 0.5).
        const Vec3 s0 = c + alongHere * width;
        const Vec3 s2 = c + alongBefore * width;
        const Vec3 s3 = s2 + before * TrimThickness;
        const Vec3 s4 = c + bisector * (TrimThickness / lean);
        const Vec3 s5 = s0 + here * TrimThickness;
        // First the two broad faces, which meet at s4, then the two thin ends that close the post
        // against the walls. The sides on the walls get no face.
        AddPostFace(builder, s4, s5, here, floor, top);
        AddPostFace(builder, s3, s4, before, floor, top);
        AddPostFace(builder, s5, s0, alongHere, floor, top);
        AddPostFace(builder, s2, s3, alongBefore, floor, top);
    }
    if (auto mesh = MeshOf(builder, material)) {
        node.AddMesh(std::move(mesh));
    }
}

void BuildFlatSlab(ModelNode& node, const std::vector<Vec3>& footprint, float height, const Vec3& normal,
                   const Material& material) {
    // The polygon stays at the footprint's height; only the node's matrix carries the lift, so the
    // height must not be added to the points too.
    Matrix lift;
    lift.Translate(0.0f, height, 0.0f);
    node.SetMatrix(lift);
    BoundingBox box;
    box.AddPoints(footprint);
    const Vec3 centre = box.GetCenter();
    Matrix texture;
    // The texture is centred on the footprint's bounding box and tipped from the ground plane into
    // the texture plane; at a scale of 0.01 one texture unit spans 100 inches.
    texture.Translate(-centre.x, 0.0f, -centre.z);
    texture.RotateX(-HalfPi);
    texture.Scale(SlabTextureScale, SlabTextureScale, 1.0f);
    MeshBuilder builder(WeldMode::Weld);
    builder.AddConcavePoly(footprint, normal, texture);
    if (auto mesh = MeshOf(builder, material)) {
        node.AddMesh(std::move(mesh));
    }
}

bool BuildBuildingShell(Model& model, ControlPointOutline& outline, const ShellStyle& shell, float& floorHeight) {
    float pitch = shell.roofPitch;
    // Written as a negated comparison so that a pitch that is not a number also counts as flat.
    const bool flat = !(pitch >= FlatRoofPitch);
    if (flat) {
        pitch = FlatRoofPitch;
    }
    model.SetRoot(std::make_unique<ModelNode>("", &model));
    auto walls = std::make_unique<ModelNode>("Walls", &model);
    auto roof = std::make_unique<ModelNode>("Roof", &model);

    std::vector<Vec3> footprint;
    std::vector<float> slopes;
    FootprintOf(outline, pitch, footprint, slopes);
    std::vector<int> removed;
    RemoveClosePoints(footprint, &removed, ClosePointTolerance);
    for (const int index : removed) {
        // slopes must stay parallel to footprint. Each index is applied to slopes as the earlier
        // erasures have left it.
        slopes.erase(slopes.begin() + index);
    }
    if (footprint.size() < 3) {
        App::Get().Log("Invalid building shape");
        return false;
    }
    // Every footprint runs the same way round from here on: clockwise seen from above, with its outward edge
    // normals the edge directions crossed with up. Each slope stays with its edge.
    if (PolygonNormal(footprint).y < 0.0f) {
        std::reverse(footprint.begin(), footprint.end());
        std::reverse(slopes.begin(), slopes.end());
        // Reversing points A B C gives C B A, whose edges are CB, BA, AC. The reversed slopes read
        // CA, BC, AB, one place off; rotating them left by one gives BC, AB, CA.
        std::rotate(slopes.begin(), slopes.begin() + 1, slopes.end());
    }

    const Material roofMaterial = TexturedMaterial(shell.roofTexture);
    Material wallMaterial = TexturedMaterial(shell.wallTexture);
    wallMaterial.SetDetailTexture(GetTexture(WallDetailTexture, false));
    Material trimMaterial(Color::FromArgb(shell.trimColor), nullptr, 0, true);
    trimMaterial.SetDetailTexture(GetTexture(TrimDetailTexture, false));

    const float floor = LowestGround(outline) + shell.elevation;
    floorHeight = floor;
    BuildWalls(*walls, footprint, floor, shell.wallHeight, wallMaterial);
    if (shell.cornerTrimWidth > Tolerance) {
        BuildCornerTrim(*walls, footprint, floor, shell.wallHeight, shell.cornerTrimWidth, trimMaterial);
    }
    bool built = true;
    if (flat) {
        BuildFlatSlab(*roof, footprint, floor + shell.wallHeight, Vec3(0, 1, 0), roofMaterial);
    } else {
        std::vector<RoofFace> faces;
        if (BuildRoof(faces, footprint, slopes)) {
            if (shell.overhang > 0.0f) {
                // The overhang has to come before the meshes and the fascia, since both are made
                // from the moved faces.
                ExtendRoofOverhang(faces, shell.overhang);
            }
            BuildRoofMeshes(*roof, *walls, faces, floor + shell.wallHeight, roofMaterial, wallMaterial);
            BuildFascia(*roof, faces, shell.fasciaWidth, trimMaterial);
            Matrix lift;
            // The roof node rises by the fascia width on top of the wall height, while gable faces
            // go into the wall node at wall height. With floor 0 and the defaults that is 124
            // against 120.
            lift.Translate(0.0f, floor + shell.wallHeight + shell.fasciaWidth, 0.0f);
            roof->SetMatrix(lift);
        } else {
            // A failed roof does not stop the build: the walls, the floor slab and the outline's
            // new heights still follow, and only the result reports it.
            built = false;
        }
    }
    ModelNode& root = model.GetRoot();
    root.AddChild(std::move(walls));
    root.AddChild(std::move(roof));
    if (shell.elevation > 1.0f) {
        auto slab = std::make_unique<ModelNode>("Floor", &model);
        BuildFlatSlab(*slab, footprint, floor, Vec3(0, -1, 0), trimMaterial);
        root.AddChild(std::move(slab));
    }
    model.SetBoundsStale();
    // This comes last because LowestGround needs the outline as it lay on the ground.
    outline.DropToTerrain(DrapeMode::None, floor, -1);
    return built;
}
