// The pitched roof of a house: faces traced from the roof skeleton, the rakes where roof faces meet gables,
// the overhang of eaves and rakes, and the meshes of the roof, the gables, the fascia and the soffits.
#include "core/App.h"
#include "geometry/Constants.h"
#include "geometry/Plane.h"
#include "geometry/RayIntersect.h"
#include "geometry/RoofSkeleton.h"
#include "objects/buildings/BuildingShell.h"
#include "objects/buildings/BuildingsLocal.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"

#include <algorithm>
#include <cmath>

using namespace Shell;

namespace {

constexpr const char* InvalidRoof = "Invalid shape -- cannot build roof";

bool SamePoint(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) < FaceMatchTolerance && std::fabs(a.y - b.y) < FaceMatchTolerance &&
           std::fabs(a.z - b.z) < FaceMatchTolerance;
}

Vec3 Unit(const Vec3& v) {
    Vec3 u = v;
    u.Normalize();
    return u;
}

// A gable stands on its wall: it takes the wall's own mapping, distance along the wall from its start and
// height, both at the wall's scale, so that the wall's texture runs on into the gable without a seam.
Matrix WallMapping(const Vec3& start, const Vec3& end) {
    Vec3 along(end.x - start.x, 0.0f, end.z - start.z);
    if (along.Normalize() <= Tolerance) {
        along = Vec3(1, 0, 0);
    }
    const float s = WallTextureScale;
    return Matrix(along.x * s, 0, 0, 0, 0, s, 0, 0, along.z * s, 0, 0, 0, -(start.x * along.x + start.z * along.z) * s,
                  0, 0, 1);
}

// The gable face that borders each roof face edge, and the directions in which its eave and rakes move out.
void FindRakes(std::vector<RoofFace>& faces, size_t index) {
    RoofFace& face = faces[index];
    const size_t m = face.points.size();
    for (size_t j = 0; j < m; ++j) {
        const Vec3& from = face.points[j];
        const Vec3& to = face.points[(j + 1) % m];
        const Vec3 normal = Buildings::OutwardNormal(from, to);
        // Only the first face that holds the edge, run the other way, counts.
        for (size_t k = 0; k < faces.size(); ++k) {
            if (k == index) {
                continue;
            }
            RoofFace& other = faces[k];
            const size_t count = other.points.size();
            size_t match = count;
            for (size_t e = 0; e < count; ++e) {
                if (SamePoint(other.points[e], to) && SamePoint(other.points[(e + 1) % count], from)) {
                    match = e;
                    break;
                }
            }
            if (match == count) {
                continue;
            }
            if (other.IsGable()) {
                if (other.normal.Dot(normal) > Tolerance) {
                    face.gableIds[j] = other.gableNumber;
                } else {
                    other.gableIds[match] = 0;
                }
            }
            break;
        }
    }
    for (size_t j = 0; j < m; ++j) {
        if (j != 0 && face.gableIds[j] == 0) {
            continue;
        }
        const Vec3& here = face.points[j];
        const Vec3& next = face.points[(j + 1) % m];
        const Vec3 normal = Buildings::OutwardNormal(here, next);
        const Vec3 into = Unit(here - face.points[(j + m - 1) % m]);
        const Vec3 fromBeyond = Unit(next - face.points[(j + 2) % m]);
        const float intoOut = into.x * normal.x + into.z * normal.z;
        const float beyondOut = fromBeyond.x * normal.x + fromBeyond.z * normal.z;
        if (std::fabs(intoOut) > 0.01f) {
            face.offsetDirections[j] += into * (1.0f / intoOut);
        }
        if (std::fabs(beyondOut) > 0.01f) {
            face.offsetDirections[(j + 1) % m] += fromBeyond * (1.0f / beyondOut);
        }
    }
}

const RoofFace* GableNumbered(const std::vector<RoofFace>& faces, int32_t number) {
    for (const RoofFace& face : faces) {
        if (face.gableNumber == number) {
            return &face;
        }
    }
    return nullptr;
}

} // namespace

bool TraceRoofFace(const std::vector<SkeletonLine>& lines, const Vec3& a, const Vec3& b, std::vector<Vec3>& polygon) {
    polygon.clear();
    std::vector<SkeletonPoint> points;
    if (!RoofSkeleton::TraceFace(lines, a.x, a.z, b.x, b.z, points)) {
        return false;
    }
    for (const SkeletonPoint& p : points) {
        polygon.emplace_back(float(p.x.value), float(p.y.value), float(p.z.value));
    }
    return true;
}

namespace {

// A footprint of float corners that is nearly symmetric (a regular polygon, a star) meets the skeleton with
// events a hair apart rather than at one place, which it cannot always join into one roof. Staggering the
// edges' slopes by a few hundred-thousandths of a radian, by a fixed pattern, moves such events clearly apart;
// it changes the roof's heights by far less than a hundredth of an inch.
constexpr double SlopeStagger = 1e-5;

bool SkeletonOf(const std::vector<Vec3>& footprint, const std::vector<float>& slopes, double stagger,
                std::vector<SkeletonLine>& lines) {
    const size_t n = footprint.size();
    std::vector<SkeletonInputVertex> polygon;
    polygon.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double step = double(int((i * 7919) % 13) - 6) / 6.0;
        polygon.push_back({double(footprint[i].x), 0.0, double(footprint[i].z), double(slopes[i]) + stagger * step});
    }
    RoofSkeleton skeleton;
    skeleton.Build(polygon);
    return skeleton.Result(lines, polygon);
}

} // namespace

bool BuildRoof(std::vector<RoofFace>& faces, const std::vector<Vec3>& footprint, const std::vector<float>& slopes) {
    faces.clear();
    const size_t n = footprint.size();
    std::vector<SkeletonLine> lines;
    if (!SkeletonOf(footprint, slopes, 0.0, lines) && !SkeletonOf(footprint, slopes, SlopeStagger, lines)) {
        App::Get().Log("%s", InvalidRoof);
        return false;
    }
    faces.resize(n);
    int32_t gables = 0;
    for (size_t i = 0; i < n; ++i) {
        RoofFace& face = faces[i];
        if (!TraceRoofFace(lines, footprint[i], footprint[(i + 1) % n], face.points) || face.points.size() < 3) {
            App::Get().Log("%s", InvalidRoof);
            faces.clear();
            return false;
        }
        face.normal = PolygonNormal(face.points);
        if (std::fabs(slopes[i] - GableSlope) < 1e-6f) {
            face.gableNumber = ++gables;
        }
        face.gableIds.assign(face.points.size(), face.gableNumber);
        face.offsetDirections.assign(face.points.size(), Vec3());
        if (face.IsGable()) {
            face.textureMatrix = WallMapping(face.points[0], face.points[1]);
        } else {
            face.textureMatrix.AlongSegment(face.points[0], face.points[1], face.normal, RoofTextureScale);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (!faces[i].IsGable()) {
            FindRakes(faces, i);
        }
    }
    return true;
}

// For each eave and rake, the paths of its two ends moved out by the overhang are taken as lines: where they
// meet within the move, the edge would shrink to nothing and then turn inside out. The edge's outward
// distance to that meeting point limits the overhang. The parameters along the paths are those of the
// infinite lines; only meetings on the way out count.
float MaxSafeOverhang(const std::vector<RoofFace>& faces, float overhang) {
    float safe = NoLimit;
    for (const RoofFace& face : faces) {
        if (face.IsGable()) {
            continue;
        }
        const size_t m = face.points.size();
        for (size_t j = 0; j < m; ++j) {
            const size_t k = (j + 1) % m;
            const Vec3& a = face.points[j];
            const Vec3& b = face.points[k];
            Vec3 onA;
            Vec3 onB;
            float s = 0.0f;
            float t = 0.0f;
            if (!ClosestPointsOfLines(a, a + face.offsetDirections[j] * overhang, b,
                                      b + face.offsetDirections[k] * overhang, onA, onB, s, t)) {
                continue;
            }
            if (!(s > 1e-6f && s <= 1.000001f && t > 1e-6f && t <= 1.000001f)) {
                continue;
            }
            const Vec3 meeting = (onA + onB) * 0.5f;
            const float distance = std::fabs((meeting - a).Dot(Buildings::OutwardNormal(a, b)));
            safe = std::min(safe, distance);
        }
    }
    return safe;
}

// The eaves never move inward: an overhang that the margin would turn negative stays at the walls.
void ExtendRoofOverhang(std::vector<RoofFace>& faces, float overhang) {
    const float step = std::max(0.0f, std::min(overhang, MaxSafeOverhang(faces, overhang)) - OverhangMargin);
    for (RoofFace& face : faces) {
        for (size_t j = 0; j < face.points.size(); ++j) {
            face.points[j] += face.offsetDirections[j] * step;
        }
    }
}

void BuildRoofMeshes(ModelNode& roof, ModelNode& walls, const std::vector<RoofFace>& faces, float gableLift,
                     const Material& roofMaterial, const Material& wallMaterial) {
    MeshBuilder roofBuilder(WeldMode::Weld);
    MeshBuilder wallBuilder(WeldMode::Weld);
    for (const RoofFace& face : faces) {
        if (!face.IsGable()) {
            roofBuilder.AddConcavePoly(face.points, face.normal, face.textureMatrix);
            continue;
        }
        std::vector<Vec3> raised = face.points;
        for (Vec3& p : raised) {
            p.y += gableLift;
        }
        wallBuilder.AddConcavePoly(raised, face.normal, face.textureMatrix);
    }
    if (!roofBuilder.GetIndices().empty()) {
        roof.AddMesh(roofBuilder.CreateMesh(roofMaterial, false));
    }
    if (!wallBuilder.GetIndices().empty()) {
        walls.AddMesh(wallBuilder.CreateMesh(wallMaterial, false));
    }
}

// Under every roof face its soffit, the face turned over one fascia width lower, and along its eave and its
// rakes the fascia band down from the roof edge over that width.
void BuildFascia(ModelNode& roof, const std::vector<RoofFace>& faces, float fasciaWidth, const Material& material) {
    MeshBuilder builder(WeldMode::Weld);
    const Vec3 down(0.0f, fasciaWidth, 0.0f);
    for (const RoofFace& face : faces) {
        if (face.IsGable()) {
            continue;
        }
        std::vector<Vec3> soffit(face.points.rbegin(), face.points.rend());
        for (Vec3& p : soffit) {
            p -= down;
        }
        builder.AddConcavePoly(soffit, -face.normal, face.textureMatrix);
        const size_t m = face.points.size();
        for (size_t j = 0; j < m; ++j) {
            if (j != 0 && face.gableIds[j] == 0) {
                continue;
            }
            const Vec3& a = face.points[j];
            const Vec3& b = face.points[(j + 1) % m];
            Vec3 normal;
            if (j == 0) {
                normal = Buildings::OutwardNormal(a, b);
                if (normal.LengthSquared() < 0.5f) {
                    normal = Vec3(0, 0, 1);
                }
            } else if (const RoofFace* gable = GableNumbered(faces, face.gableIds[j])) {
                normal = gable->normal;
            }
            Matrix texture;
            texture.AlongSegment(a, b, normal, RoofTextureScale);
            builder.AddConcavePoly({b, a, a - down, b - down}, normal, texture);
        }
    }
    if (!builder.GetIndices().empty()) {
        roof.AddMesh(builder.CreateMesh(material, false));
    }
}
