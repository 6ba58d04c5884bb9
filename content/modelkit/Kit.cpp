// The modelling kit's primitives and the model file.
#include "modelkit/Kit.h"

#include "common/Noise.h"
#include "core/App.h"
#include "core/DataStream.h"
#include "core/ResourceLibrary.h"
#include "render/Mesh.h"
#include "render/Texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace Kit {

namespace {

constexpr float TwoPi = 6.2831853f;

Vec3 Unit(Vec3 v) {
    v.Normalize();
    return v;
}

// Subtracting the moved origin takes the matrix's translation out again, leaving turn, mirror and
// scale. The scale stays in the length, so callers pass the result through Unit before using it as
// a normal.
Vec3 TransformDirection(const Vec3& v, const Matrix& m) { return v.Transform(m) - Vec3().Transform(m); }

// Collects what the model writer writes.
class ByteSink : public DataStream {
public:
    uint32_t Read(void*, uint32_t) override { return 0; }
    uint32_t Write(const void* source, uint32_t count) override {
        const auto* from = static_cast<const uint8_t*>(source);
        bytes.insert(bytes.end(), from, from + count);
        return count;
    }
    uint32_t ReadLine(char*, uint32_t) override { return 0; }
    uint32_t WriteLine(const char* text) override { return WriteTextLine(text); }
    // Seeking does nothing, and Write appends whatever the position asked for. Whatever is written
    // here has to come front to back, without going back to patch an earlier field.
    uint32_t Seek(uint32_t) override { return 0; }
    uint32_t SeekEnd() override { return 0; }
    uint32_t Tell() override { return uint32_t(bytes.size()); }
    bool IsOpen() override { return true; }
    uint32_t Size() override { return uint32_t(bytes.size()); }

    std::vector<uint8_t> bytes;
};

std::unique_ptr<Mesh> MeshOf(const Part& part, const Material& material) {
    // Hands over bare pointers into the part's vectors together with their sizes. AddNode sorts
    // out empty parts before it comes here.
    return std::make_unique<Mesh>(part.vertices.data(), part.indices.data(), 0, int32_t(part.vertices.size()),
                                  int32_t(part.indices.size()), material, false);
}

// Any vector not parallel to the direction.
Vec3 Perpendicular(const Vec3& d) {
    // The cross product shrinks towards zero as two vectors line up, so a steep direction is
    // crossed with x instead of y. The limit of 0.9 assumes a direction of length one.
    const Vec3 other = std::fabs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    return Unit(d.Cross(other));
}

} // namespace

uint16_t Part::Vertex(const Vec3& p, const Vec3& n, float u, float v) {
    // The returned index is what Triangle and Quad take. Having 16 bits, it limits a part to 65536
    // vertices; the next one would come back as 0 and join triangles to the first vertex.
    vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v});
    return uint16_t(vertices.size() - 1);
}

void Part::Triangle(uint16_t a, uint16_t b, uint16_t c) {
    const MeshVertex& va = vertices[a];
    const MeshVertex& vb = vertices[b];
    const MeshVertex& vc = vertices[c];
    const Vec3 pa(va.x, va.y, va.z);
    // The cross product gives the side this order of corners faces, to be compared with the sum of
    // the three vertex normals. Callers therefore need not mind the order of corners, but must set
    // normals that point out of the visible side.
    const Vec3 face = (Vec3(vb.x, vb.y, vb.z) - pa).Cross(Vec3(vc.x, vc.y, vc.z) - pa);
    const Vec3 normal(va.nx + vb.nx + vc.nx, va.ny + vb.ny + vc.ny, va.nz + vb.nz + vc.nz);
    indices.push_back(a);
    // For corners (0,0,0), (1,0,0) and (0,0,1) the cross product points down; with normals
    // pointing up the dot is negative and b and c change places. A triangle without area gives 0
    // and keeps its order.
    if (face.Dot(normal) >= 0.0f) {
        indices.push_back(b);
        indices.push_back(c);
    } else {
        indices.push_back(c);
        indices.push_back(b);
    }
}

void Part::Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    // The corners go round the edge, not row by row, since the quad is split along the diagonal
    // from a to c. Each half finds its own winding.
    Triangle(a, b, c);
    Triangle(a, c, d);
}

void Part::Append(const Part& other, const Matrix& m) {
    // Taken before anything is added, as the other part's indices count from its own first vertex.
    // The other part must be a different object: its vertices are being read while these grow.
    const uint16_t base = uint16_t(vertices.size());
    for (const MeshVertex& v : other.vertices) {
        const Vec3 p = Vec3(v.x, v.y, v.z).Transform(m);
        const Vec3 n = Unit(TransformDirection(Vec3(v.nx, v.ny, v.nz), m));
        vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v});
    }
    // A mirroring matrix turns the windings over; the triangles are turned to their normals again.
    for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        // All vertices are in place by now, which Triangle needs, as it reads their positions and
        // normals.
        Triangle(uint16_t(base + other.indices[i]), uint16_t(base + other.indices[i + 1]),
                 uint16_t(base + other.indices[i + 2]));
    }
}

// Every face gets four vertices of its own, 24 in all, because a shared corner could hold only one
// normal and the edges would look rounded. The s is texture repeats per unit of length, measured
// before the matrix is applied, so scaling the box stretches its texture.
void Box(Part& part, const BoundingBox& box, const Matrix& m, float s) {
    const Vec3& a = box.min;
    const Vec3& b = box.max;
    struct Face {
        Vec3 normal;
        Vec3 corners[4];
    };
    const Face faces[6] = {
        {{0, 0, -1}, {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}}},
        {{0, 0, 1}, {{b.x, a.y, b.z}, {a.x, a.y, b.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}}},
        {{-1, 0, 0}, {{a.x, a.y, b.z}, {a.x, a.y, a.z}, {a.x, b.y, a.z}, {a.x, b.y, b.z}}},
        {{1, 0, 0}, {{b.x, a.y, a.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {b.x, b.y, a.z}}},
        {{0, 1, 0}, {{a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}}},
        {{0, -1, 0}, {{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, a.y, a.z}, {a.x, a.y, a.z}}},
    };
    for (const Face& f : faces) {
        const Vec3 n = Unit(TransformDirection(f.normal, m));
        const Vec3 across = f.corners[1] - f.corners[0];
        const Vec3 up = f.corners[3] - f.corners[0];
        uint16_t k[4];
        for (int i = 0; i < 4; ++i) {
            const Vec3 local = f.corners[i] - f.corners[0];
            // The two terms add up to the corner's own position along the edge, times s, so the
            // texture is fixed to the box's space and not to the face. On the face towards -z, x
            // from 2 to 5 with s = 0.5 gives u from 1 to 2.5. Boxes side by side in the same space
            // thus continue one pattern.
            const float u = s * local.Dot(Unit(across)) + s * f.corners[0].Dot(Unit(across));
            // Negative because v runs down the texture while the face's up direction runs up.
            const float v = -s * local.Dot(Unit(up)) - s * f.corners[0].Dot(Unit(up));
            k[i] = part.Vertex(f.corners[i].Transform(m), n, u, v);
        }
        part.Quad(k[0], k[1], k[2], k[3]);
    }
}

void Lathe(Part& part, const std::vector<Vec2>& profile, int sides, const Matrix& m, float vScale, bool capBottom,
           bool capTop) {
    // Too few points or sides leave the part untouched, without an error.
    if (profile.size() < 2 || sides < 3) {
        return;
    }
    // Distance along the profile, which becomes v. Spacing v by length and not by point number
    // keeps the texture from stretching on long segments.
    std::vector<float> along(profile.size(), 0.0f);
    for (size_t i = 1; i < profile.size(); ++i) {
        along[i] = along[i - 1] + std::hypot(profile[i].x - profile[i - 1].x, profile[i].y - profile[i - 1].y);
    }
    const uint16_t base = uint16_t(part.vertices.size());
    for (size_t i = 0; i < profile.size(); ++i) {
        // The profile's normal: its tangent turned outwards.
        const Vec2 prev = profile[i == 0 ? 0 : i - 1];
        const Vec2 next = profile[std::min(i + 1, profile.size() - 1)];
        const float dr = next.x - prev.x;
        const float dy = next.y - prev.y;
        // One vertex more than there are sides: the last lies on the first but has u = 1. Without
        // it the final side would run the whole texture backwards from its last u to 0.
        for (int k = 0; k <= sides; ++k) {
            const float a = TwoPi * float(k) / float(sides);
            const float c = std::cos(a);
            const float s = std::sin(a);
            const Vec3 p(profile[i].x * c, profile[i].y, profile[i].x * s);
            // For a straight wall going up, dr is 0 and the normal is (c, 0, s), away from the
            // axis. A profile that runs downwards gets normals towards the axis, and Triangle then
            // turns the faces inwards. A pot can so go up its outside and down its inside in one
            // profile.
            const Vec3 n = Unit(TransformDirection(Unit(Vec3(dy * c, -dr, dy * s)), m));
            part.Vertex(p.Transform(m), n, float(k) / float(sides), along[i] * vScale);
        }
    }
    const int ring = sides + 1;
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int k = 0; k < sides; ++k) {
            // Rings lie one after another, each of sides + 1 vertices, so b sits straight above or
            // below a on the next ring, and a + 1 exists even for the last side.
            const uint16_t a = uint16_t(base + i * ring + k);
            const uint16_t b = uint16_t(base + (i + 1) * ring + k);
            // Where the profile meets the axis the quad is a triangle: its other half has no area but
            // would still cover texture space, wound the other way.
            const bool pointBelow = profile[i].x <= 1e-4f;
            const bool pointAbove = profile[i + 1].x <= 1e-4f;
            if (!pointBelow && !pointAbove) {
                part.Quad(a, uint16_t(a + 1), uint16_t(b + 1), b);
            } else if (!pointBelow) {
                // For a cone from (1, 0) to (0, 2) this branch draws the triangle from two points
                // of the wide ring to the tip. The tip has a vertex for each side, so every
                // triangle keeps its own normal and u there. When both points are on the axis
                // nothing is drawn.
                part.Triangle(a, uint16_t(a + 1), uint16_t(b + 1));
            } else if (!pointAbove) {
                part.Triangle(a, uint16_t(b + 1), b);
            }
        }
    }
    // Caps use vertices of their own, since their flat normal differs from the wall's along the
    // same edge. The texture is a circle inscribed in the unit square, whatever the radius. A
    // profile that ends on the axis is closed already and gets no cap.
    auto cap = [&](const Vec2& edge, float facing) {
        if (edge.x <= 1e-4f) {
            return;
        }
        const Vec3 n = Unit(TransformDirection(Vec3(0, facing, 0), m));
        const uint16_t centre = part.Vertex(Vec3(0, edge.y, 0).Transform(m), n, 0.5f, 0.5f);
        const uint16_t first = uint16_t(part.vertices.size());
        for (int k = 0; k <= sides; ++k) {
            const float a = TwoPi * float(k) / float(sides);
            part.Vertex(Vec3(edge.x * std::cos(a), edge.y, edge.x * std::sin(a)).Transform(m), n,
                        0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
        }
        for (int k = 0; k < sides; ++k) {
            part.Triangle(centre, uint16_t(first + k), uint16_t(first + k + 1));
        }
    };
    // The first point's cap faces down and the last one's up, so capped profiles are to be given
    // from bottom to top.
    if (capBottom) {
        cap(profile.front(), -1.0f);
    }
    if (capTop) {
        cap(profile.back(), 1.0f);
    }
}

void Tube(Part& part, const std::vector<Vec3>& path, const std::vector<float>& radii, int sides, float uRepeat,
          float vScale) {
    // One radius belongs to each point of the path. A mismatch draws nothing. The ends of a tube
    // stay open.
    if (path.size() < 2 || radii.size() != path.size() || sides < 3) {
        return;
    }
    // A frame carried along the path without twisting.
    Vec3 tangent = Unit(path[1] - path[0]);
    Vec3 side = Perpendicular(tangent);
    float along = 0.0f;
    const uint16_t base = uint16_t(part.vertices.size());
    for (size_t i = 0; i < path.size(); ++i) {
        const Vec3 next = i + 1 < path.size() ? path[i + 1] - path[i] : path[i] - path[i - 1];
        const Vec3 prev = i > 0 ? path[i] - path[i - 1] : next;
        // The mean of the directions before and after the point, so the ring stands midway in a
        // bend. The first and last points have one segment and use it twice. Neighbouring points
        // must differ, or the segment has no direction.
        const Vec3 t = Unit(Unit(next) + Unit(prev));
        // Takes out of the last ring's side direction the part that runs along the new tangent and
        // keeps the rest. Choosing a fresh side at each point could make it jump from one ring to
        // the next and wring the tube.
        side = Unit(t.Cross(side.Cross(t)));
        const Vec3 other = t.Cross(side);
        if (i > 0) {
            along += path[i].Distance(path[i - 1]);
        }
        for (int k = 0; k <= sides; ++k) {
            const float a = TwoPi * float(k) / float(sides);
            // Both directions are of length one and square to each other, so their mix is too: it
            // serves as the normal and, times the radius, as the offset from the path.
            const Vec3 n = side * std::cos(a) + other * std::sin(a);
            part.Vertex(path[i] + n * radii[i], n, uRepeat * float(k) / float(sides), along * vScale);
        }
        tangent = t;
    }
    const int ring = sides + 1;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        for (int k = 0; k < sides; ++k) {
            const uint16_t a = uint16_t(base + i * ring + k);
            const uint16_t b = uint16_t(base + (i + 1) * ring + k);
            part.Quad(a, uint16_t(a + 1), uint16_t(b + 1), b);
        }
    }
}

// Both faces are built, each with its own vertices, because the two sides need opposite normals.
// The across vector must not run along the spine, as nothing would be left of it to span the
// width.
void Strap(Part& part, const std::vector<Vec3>& spine, const std::vector<float>& widths, const Vec3& across,
           const Uv& uv) {
    if (spine.size() < 2 || widths.size() != spine.size()) {
        return;
    }
    for (float facing : {1.0f, -1.0f}) {
        const uint16_t base = uint16_t(part.vertices.size());
        for (size_t i = 0; i < spine.size(); ++i) {
            const Vec3 t = Unit(i + 1 < spine.size() ? spine[i + 1] - spine[i] : spine[i] - spine[i - 1]);
            // Only the part of across that is square to the spine is kept, so the strap holds its
            // stated width even where it bends towards that vector.
            const Vec3 side = Unit(across - t * across.Dot(t));
            const Vec3 n = Unit(t.Cross(side)) * facing;
            // Goes by point number, not by length, from v1 at the root to v0 at the tip: five
            // points over 0..1 get 1, 0.75, 0.5, 0.25 and 0. Evenly spaced points keep the texture
            // even.
            const float v = uv.v1 + (uv.v0 - uv.v1) * float(i) / float(spine.size() - 1);
            part.Vertex(spine[i] - side * (widths[i] * 0.5f), n, uv.u0, v);
            part.Vertex(spine[i] + side * (widths[i] * 0.5f), n, uv.u1, v);
        }
        for (size_t i = 0; i + 1 < spine.size(); ++i) {
            const uint16_t a = uint16_t(base + 2 * i);
            // Each spine point has added two vertices, so a and a + 1 are one row and a + 2 and a
            // + 3 the next. The last two are swapped to go round the edge.
            part.Quad(a, uint16_t(a + 1), uint16_t(a + 3), uint16_t(a + 2));
        }
    }
}

// The base is the middle of the bottom edge. The right and up vectors carry the full width and
// height in their lengths. The picture's lower edge, v1, lies at the bottom, and seen from behind
// it appears mirrored.
void Card(Part& part, const Vec3& base, const Vec3& right, const Vec3& up, const Uv& uv) {
    const Vec3 normal = Unit(right.Cross(up));
    const Vec3 corners[4] = {base - right * 0.5f, base + right * 0.5f, base + right * 0.5f + up,
                             base - right * 0.5f + up};
    const float us[4] = {uv.u0, uv.u1, uv.u1, uv.u0};
    const float vs[4] = {uv.v1, uv.v1, uv.v0, uv.v0};
    for (float facing : {1.0f, -1.0f}) {
        uint16_t k[4];
        for (int i = 0; i < 4; ++i) {
            k[i] = part.Vertex(corners[i], normal * facing, us[i], vs[i]);
        }
        part.Quad(k[0], k[1], k[2], k[3]);
    }
}

void CrossedCards(Part& part, const Vec3& base, float width, float height, int count, float startAngle, const Uv& uv) {
    for (int i = 0; i < count; ++i) {
        // Half a turn is shared out, not a whole one, because a card reaches to both sides of its
        // base and shows on both faces. Three cards stand at 0, 60 and 120 degrees; over a full
        // turn, two would fall on the same plane.
        const float a = startAngle + 3.1415927f * float(i) / float(count);
        Card(part, base, Vec3(std::cos(a), 0, std::sin(a)) * width, Vec3(0, height, 0), uv);
    }
}

void Disc(Part& part, const Vec3& centre, float radius, int sides, bool doubleSided, const Uv& uv) {
    for (float facing : {1.0f, -1.0f}) {
        if (facing < 0 && !doubleSided) {
            break;
        }
        const Vec3 n(0, facing, 0);
        // The disc takes the circle, or ellipse, that fits the uv rectangle, so a flower painted
        // in the middle of its card lies centred. The lower side uses the same coordinates with
        // the normal turned over.
        const uint16_t middle = part.Vertex(centre, n, (uv.u0 + uv.u1) * 0.5f, (uv.v0 + uv.v1) * 0.5f);
        const uint16_t first = uint16_t(part.vertices.size());
        for (int k = 0; k <= sides; ++k) {
            const float a = TwoPi * float(k) / float(sides);
            const float c = std::cos(a);
            const float s = std::sin(a);
            part.Vertex(centre + Vec3(c * radius, 0, s * radius), n, uv.u0 + (uv.u1 - uv.u0) * (0.5f + 0.5f * c),
                        uv.v0 + (uv.v1 - uv.v0) * (0.5f + 0.5f * s));
        }
        for (int k = 0; k < sides; ++k) {
            part.Triangle(middle, uint16_t(first + k), uint16_t(first + k + 1));
        }
    }
}

void Blob(Part& part, const Vec3& centre, const Vec3& radii, int subdivisions,
          const std::function<float(const Vec3&)>& displacement, float uvScale) {
    // The icosahedron, subdivided with each new point pushed onto the unit sphere.
    const float t = 1.618034f;
    std::vector<Vec3> points = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& p : points) {
        p = Unit(p);
    }
    std::vector<std::array<uint32_t, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                                  {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                                  {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                                  {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    // Every level splits a face into four: 20, then 80, 320 and 1280, while the points go from 12
    // to 42, 162 and 642. Those counts matter for the 16-bit indices of the part.
    for (int level = 0; level < subdivisions; ++level) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        auto middle = [&](uint32_t a, uint32_t b) {
            // Ordering the pair makes an edge the same key from both of its faces. They then share
            // one middle point; with two, the normals gathered below would differ and a crease
            // would show.
            const auto key = std::minmax(a, b);
            auto found = middles.find(key);
            if (found != middles.end()) {
                return found->second;
            }
            points.push_back(Unit(points[a] + points[b]));
            const uint32_t index = uint32_t(points.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<std::array<uint32_t, 3>> finer;
        for (const auto& f : faces) {
            const uint32_t ab = middle(f[0], f[1]);
            const uint32_t bc = middle(f[1], f[2]);
            const uint32_t ca = middle(f[2], f[0]);
            finer.push_back({f[0], ab, ca});
            finer.push_back({f[1], bc, ab});
            finer.push_back({f[2], ca, bc});
            // The three corner triangles are joined by the one in the middle, which together cover
            // the old face exactly.
            finer.push_back({ab, bc, ca});
        }
        faces = std::move(finer);
    }
    std::vector<Vec3> placed(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        // The displacement sees the point on the unit sphere, before radii and centre, and its
        // result is a share of the radius. With radii (2, 1, 2) and a result of 0.1, the point at
        // (1, 0, 0) lands 2.2 from the centre. An empty function leaves the plain ellipsoid.
        const float k = 1.0f + (displacement ? displacement(points[i]) : 0.0f);
        placed[i] = centre + points[i].MulComponents(radii) * k;
    }
    // Smooth normals from the faces around each point.
    std::vector<Vec3> normals(points.size());
    for (const auto& f : faces) {
        const Vec3 n = (placed[f[1]] - placed[f[0]]).Cross(placed[f[2]] - placed[f[0]]);
        // The faces are turned away from the centre, which suits a shape whose surface can be seen
        // from there. A displacement must therefore stay above -1, or points would pass through
        // the centre.
        const float outward = n.Dot(placed[f[0]] - centre) >= 0.0f ? 1.0f : -1.0f;
        for (uint32_t i : f) {
            // The cross products are added at full length, which is twice the face's area, so
            // large faces count for more than slivers. Unit is applied later, when the vertex is
            // made.
            normals[i] += n * outward;
        }
    }
    // Box mapping: each face is projected along the axis its normal leans on most, and the faces of each
    // of the six directions get vertices of their own. So no two faces that share a vertex overlap in uv,
    // which keeps a lightmap chart (the faces joined by shared vertices) free of texels two sides claim.
    auto sideOf = [](const Vec3& n) {
        // The numbers are read again by the vertex lambda: 0 and 1 are the two directions of x, 2
        // and 3 those of y, 4 and 5 those of z. Both places have to change together.
        if (std::fabs(n.y) > std::fabs(n.x) && std::fabs(n.y) > std::fabs(n.z)) {
            return n.y > 0 ? 2 : 3;
        }
        if (std::fabs(n.x) > std::fabs(n.z)) {
            return n.x > 0 ? 0 : 1;
        }
        return n.z > 0 ? 4 : 5;
    };
    // Keyed by point and direction, so a point on the border between two directions becomes two
    // vertices with the same place and normal but different uv. The shading stays smooth across
    // the break in the texture.
    std::map<std::pair<uint32_t, int>, uint16_t> vertexOf;
    auto vertex = [&](uint32_t i, int side) {
        const auto key = std::make_pair(i, side);
        auto found = vertexOf.find(key);
        if (found != vertexOf.end()) {
            return found->second;
        }
        const Vec3 p = placed[i];
        float u = p.x;
        float v = p.y;
        // Drops the coordinate the face looks along and uses the other two: x and z for the top
        // and bottom, z and y for the x sides, x and y for the rest. The place includes the blob's
        // centre, so moving the blob also shifts its texture.
        if (side == 2 || side == 3) {
            v = p.z;
        } else if (side == 0 || side == 1) {
            u = p.z;
        }
        const uint16_t index = part.Vertex(p, Unit(normals[i]), u * uvScale, -v * uvScale);
        vertexOf.emplace(key, index);
        return index;
    };
    for (const auto& f : faces) {
        Vec3 n = (placed[f[1]] - placed[f[0]]).Cross(placed[f[2]] - placed[f[0]]);
        // The direction has to be the outward one before sideOf sees it, or a face on the top
        // could be filed with the bottom.
        if (n.Dot(placed[f[0]] - centre) < 0.0f) {
            n = n * -1.0f;
        }
        const int side = sideOf(n);
        part.Triangle(vertex(f[0], side), vertex(f[1], side), vertex(f[2], side));
    }
}

float Random(uint32_t seed, int32_t a, int32_t b) { return Content::HashUnit(seed, a, b); }

float Random(uint32_t seed, int32_t a, int32_t b, float lo, float hi) {
    // A hash of 0.25 between 2 and 6 gives 3. The same seed and numbers give the same value, so a
    // model comes out alike each time it is built.
    return lo + (hi - lo) * Content::HashUnit(seed, a, b);
}

// Turns the point about the world's Y axis through the origin, so a point away from it moves round
// in a circle.
Vec3 TurnY(const Vec3& p, float angle) { return p.Transform(Matrix::RotationY(angle)); }

Material Textured(const std::string& texture, int32_t shaderRow) {
    ResourceLibrary* library = App::Get().GetLibrary(App::ResourceKind::Texture);
    Texture* named = static_cast<Texture*>(library->Find(texture));
    // Looking the name up first lets models that wear the same picture share one texture. A new
    // one is handed to the library, which owns it from then on; the material gets a plain pointer.
    if (named == nullptr) {
        named = static_cast<Texture*>(library->Add(std::make_unique<Texture>(texture)));
    }
    return Material(Color(1, 1, 1, 1), named, shaderRow, false);
}

Material Solid(float r, float g, float b, float a) {
    return Material(Color(r, g, b, a), nullptr, ShaderRow::Model, true);
}

ModelFile::ModelFile(const std::string& dataPath) : model(dataPath) {
    model.InitEmpty();
    // The root is named after the file, without its folder and extension.
    std::string name = dataPath.substr(dataPath.find_last_of('\\') + 1);
    // Cuts at the last dot, so trees\oak.old.x ends up as oak.old. A name with no dot stays whole,
    // because npos as a length means all of it.
    name = name.substr(0, name.find_last_of('.'));
    model.GetRoot().SetName(name);
}

ModelNode& ModelFile::AddNode(const std::string& name, const Part& part, const Material& material,
                              const Matrix& local) {
    return AddNode(name, {{&part, material}}, local);
}

ModelNode& ModelFile::AddNode(const std::string& name, const std::vector<std::pair<const Part*, Material>>& meshes,
                              const Matrix& local) {
    auto node = std::make_unique<ModelNode>(name, &model);
    node->SetMatrix(local);
    for (const auto& [part, material] : meshes) {
        // Null and empty parts are passed over, so a builder may list optional pieces without
        // checking them. The node itself is added even if no mesh is left.
        if (part != nullptr && !part->IsEmpty()) {
            node->AddMesh(MeshOf(*part, material));
        }
    }
    // The reference is taken before the move, which leaves the pointer null. The node itself stays
    // where it is on the heap, now held by the tree, and the reference is good for as long as the
    // tree keeps it.
    ModelNode& added = *node;
    model.GetRoot().AddChild(std::move(node));
    return added;
}

std::vector<uint8_t> ModelBytes(Model& model) {
    ByteSink sink;
    // A failed write gives an empty vector and drops whatever had been collected, so callers see
    // the failure by the missing bytes and never get half a file.
    if (!model.Write(sink)) {
        return {};
    }
    return sink.bytes;
}

// Each call writes the model as it stands into a fresh sink, so nodes added after one call appear
// in the next.
std::vector<uint8_t> ModelFile::Bytes() { return ModelBytes(model); }

} // namespace Kit
