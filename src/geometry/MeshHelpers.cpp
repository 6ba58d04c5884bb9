// Index lists and vertex arrays built from point lists.
#include "geometry/MeshHelpers.h"

#include "geometry/Constants.h"
#include "geometry/Matrix.h"
#include "geometry/PointList.h"
#include "geometry/RailWalkLocal.h"
#include "geometry/Rect.h"
#include "platform/Diagnostics.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int MaxVertices = 65536; // what 16-bit indices reach

float Component(const Vec3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// (b - a) x (c - a) in the projection.
float Cross2D(const Vec3& a, const Vec3& b, const Vec3& c, ProjectionAxes axes) {
    return (Component(b, axes.u) - Component(a, axes.u)) * (Component(c, axes.v) - Component(a, axes.v)) -
           (Component(c, axes.u) - Component(a, axes.u)) * (Component(b, axes.v) - Component(a, axes.v));
}

Vec3 UnitOrZero(Vec3 v) {
    v.Normalize();
    return v;
}

// The projection in which a polygon facing along the normal runs counter-clockwise when its triangles run
// clockwise seen from the normal's side.
ProjectionAxes AxesForNormal(const Vec3& n) {
    const float ax = std::fabs(n.x);
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    if (ax > ay && ax > az) {
        return n.x > 0 ? ProjectionAxes{2, 1} : ProjectionAxes{1, 2};
    }
    if (ax > ay) {
        return n.z > 0 ? ProjectionAxes{1, 0} : ProjectionAxes{0, 1};
    }
    if (ay > az) {
        return n.y < 0 ? ProjectionAxes{2, 0} : ProjectionAxes{0, 2};
    }
    return n.z > 0 ? ProjectionAxes{1, 0} : ProjectionAxes{0, 1};
}

// The seam strips differ only in where pair k's two indices lie, given the snapped edge position and the inner
// position along the edge.
template <typename PairAt>
void StitchStrip(const char* function, uint16_t* out, int count, int n, int m, PairAt pairAt) {
    const int needed = StitchStripIndexCount(n, m);
    if (needed == 0 || count < needed) {
        Platform::Fatal("%s: %d indices do not make the seam of a %d-vertex edge against %d", function, count, n, m);
    }
    const int step = (n - 1) / (m - 1);
    const int half = step / 2;
    for (int k = 1; k <= needed / 2; ++k) {
        const int edge = step * ((half + k - 1) / step);
        const int inner = std::min(k, n - 2);
        const auto [first, second] = pairAt(edge, inner);
        *out++ = uint16_t(first);
        *out++ = uint16_t(second);
    }
}

struct IndexPair {
    int first;
    int second;
};

} // namespace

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

int TriStripIndexCount(int columns, int rows) { return 2 * ((columns + 1) * rows - columns) - 4; }

void BuildTriStrip(uint16_t* out, int count, int rowLength, const Rect& rect) {
    const int w = rect.GetWidth();
    const int h = rect.GetHeight();
    if (w < 1 || h < 2 || count != TriStripIndexCount(w, h)) {
        Platform::Fatal("Invalid # of indices passed to BuildTriStrip");
    }
    int e = rect.left + rowLength * rect.top;
    for (int pair = 0; pair + 1 < h; ++pair) {
        const int f = e + rowLength;
        for (int j = 0; j < w; ++j) {
            *out++ = uint16_t(e + j);
            *out++ = uint16_t(f + j);
        }
        if (pair + 2 < h) {
            // Two degenerate triangles carry the strip from the end of this row pair to the start of the next.
            *out++ = uint16_t(f + w - 1);
            *out++ = uint16_t(f);
        }
        e = f;
    }
}

int StitchStripIndexCount(int n, int m) {
    if (n < 3 || m < 2 || m > n || (n - 1) % (m - 1) != 0) {
        return 0;
    }
    return 2 * (m == n ? n : n - 1);
}

void StitchStripFirstRow(uint16_t* out, int count, int n, int m) {
    StitchStrip("StitchStripFirstRow", out, count, n, m, [n](int edge, int inner) {
        return IndexPair{edge, n + inner};
    });
}

void StitchStripLastRow(uint16_t* out, int count, int n, int m) {
    StitchStrip("StitchStripLastRow", out, count, n, m, [n](int edge, int inner) {
        return IndexPair{n * (n - 2) + inner, n * (n - 1) + edge};
    });
}

void StitchStripFirstColumn(uint16_t* out, int count, int n, int m) {
    StitchStrip("StitchStripFirstColumn", out, count, n, m, [n](int edge, int inner) {
        return IndexPair{n * (n - edge - 1), n * (n - inner - 1) + 1};
    });
}

void StitchStripLastColumn(uint16_t* out, int count, int n, int m) {
    StitchStrip("StitchStripLastColumn", out, count, n, m, [n](int edge, int inner) {
        return IndexPair{n * (edge + 1) - 1, n * (inner + 1) - 2};
    });
}

void GridVertexNormals(PlainMeshVertex* vertices, int columns, int rows, bool wrap) {
    if (!vertices || columns < 1 || rows < 1) {
        return;
    }
    const auto at = [&](int row, int column) -> PlainMeshVertex& {
        return vertices[size_t(row) * size_t(columns) + size_t(column)];
    };
    for (int y = 0; y + 1 < rows; ++y) {
        for (int x = 0; x + 1 < columns; ++x) {
            PlainMeshVertex& a = at(y, x);
            PlainMeshVertex& b = at(y, x + 1);
            PlainMeshVertex& c = at(y + 1, x);
            PlainMeshVertex& d = at(y + 1, x + 1);
            const Vec3 f = UnitOrZero((a.position - b.position).Cross(c.position - a.position));
            const Vec3 g = UnitOrZero((c.position - b.position).Cross(d.position - c.position));
            a.normal += f;
            b.normal += f + g;
            c.normal += f + g;
            d.normal += g;
        }
    }
    if (wrap && rows > 1) {
        for (int x = 0; x < columns; ++x) {
            const Vec3 sum = at(0, x).normal + at(rows - 1, x).normal;
            at(0, x).normal = sum;
            at(rows - 1, x).normal = sum;
        }
    }
    for (size_t i = 0; i < size_t(columns) * size_t(rows); ++i) {
        vertices[i].normal.Normalize();
    }
}

bool BuildLoftArrays(const std::vector<Vec3>& railA, const std::vector<Vec3>& railB, int columns, int rows,
                     float textureScale, bool closed, LoftMapping mapping, MeshArrays& out) {
    out = MeshArrays();
    if (railA.empty() || railB.empty() || columns < 2 || rows < 2 || columns > MaxVertices / rows) {
        Platform::Logf("BuildLoftArrays: cannot loft %d x %d vertices between rails of %zu and %zu points", columns,
                       rows, railA.size(), railB.size());
        return false;
    }
    const float lengthA = PathLength(railA, false);
    const float lengthB = PathLength(railB, false);
    out.vertices.resize(size_t(columns) * size_t(rows));
    out.indices.resize(size_t(6) * size_t(columns - 1) * size_t(rows - 1));
    GridTriangleIndices(out.indices.data(), columns, rows);

    const float columnStep = 1.0f / float(columns - 1);
    WalkRails(railA, railB, lengthA, lengthB, rows, [&](int r, float a, const Vec3& pa, const Vec3& pb) {
        const Vec3 across = pb - pa;
        const float width = across.Length();
        PlainMeshVertex* row = &out.vertices[size_t(r) * size_t(columns)];
        float t = 0.0f;
        for (int k = 0; k < columns; ++k, t += columnStep) {
            PlainMeshVertex& vertex = row[k];
            vertex.position = pa + across * t;
            vertex.u = a * lengthA * textureScale;
            vertex.v = mapping == LoftMapping::Vertical ? textureScale * vertex.position.y : textureScale * width * t;
        }
    });
    GridVertexNormals(out.vertices.data(), columns, rows, closed);
    return true;
}

bool BuildTubeArrays(const std::vector<Vec3>& path, int segments, const std::vector<float>& radii, MeshArrays& out) {
    out = MeshArrays();
    const int n = int(path.size());
    if (n < 2 || segments < 3 || radii.size() != path.size() || segments + 1 > MaxVertices / n) {
        Platform::Logf("BuildTubeArrays: cannot build a tube of %d segments along %d points with %zu radii", segments,
                       n, radii.size());
        return false;
    }
    const int ring = segments + 1;
    std::vector<PlainMeshVertex> templateRing(static_cast<size_t>(ring));
    float angle = 0.0f;
    const float angleStep = TwoPi / float(segments);
    for (int k = 0; k < segments; ++k, angle += angleStep) {
        templateRing[size_t(k)].position = {-std::cos(angle), std::sin(angle), 0.0f};
        templateRing[size_t(k)].u = float(k) / float(segments);
    }
    templateRing[size_t(segments)].position = templateRing[0].position;
    templateRing[size_t(segments)].u = 1.0f;

    out.vertices.reserve(size_t(n) * size_t(ring));
    float v = 0.0f;
    const float vStep = 1.0f / float(n - 1);
    for (int i = 0; i < n; ++i, v += vStep) {
        Vec3 direction = i + 1 < n ? path[size_t(i + 1)] - path[size_t(i)] : path[size_t(i)] - path[size_t(i - 1)];
        if (direction.Normalize() < Tolerance) {
            direction = {0.0f, 0.0f, 1.0f};
        }
        Matrix orient;
        orient.OrientTowards(path[size_t(i)], path[size_t(i)] + direction, {0.0f, 1.0f, 0.0f});
        const Matrix transform = Matrix::Scaling(radii[size_t(i)], radii[size_t(i)], 1.0f) * orient;
        for (const PlainMeshVertex& t : templateRing) {
            PlainMeshVertex vertex = t;
            vertex.position = t.position.Transform(transform);
            vertex.v = v;
            out.vertices.push_back(vertex);
        }
    }
    out.indices.reserve(size_t(6) * size_t(segments) * size_t(n - 1));
    for (int i = 0; i + 1 < n; ++i) {
        const int b = i * ring;
        for (int k = 0; k < segments; ++k) {
            for (int index : {b + k, b + k + ring, b + k + 1, b + k + 1, b + k + ring, b + k + ring + 1}) {
                out.indices.push_back(uint16_t(index));
            }
        }
    }
    return true;
}

bool Vec3NearlyEqual(const Vec3& a, const Vec3& b, float tolerance) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

int RemoveClosePoints(std::vector<Vec3>& points, std::vector<int>* removed, float tolerance) {
    int i = 0;
    // A lone point is never a repeat of itself.
    while (i < int(points.size()) && points.size() > 1) {
        const int count = int(points.size());
        const int next = (i + 1) % count;
        const int afterNext = (next + 1) % count;
        const Vec3& p = points[size_t(i)];
        const Vec3& q = points[size_t(next)];
        const bool close = Vec3NearlyEqual(q, p, tolerance) ||
                           q.Distance(ClosestPointOnSegment(q, p, points[size_t(afterNext)])) < tolerance;
        if (!close) {
            ++i;
            continue;
        }
        points.erase(points.begin() + next);
        if (removed) {
            removed->push_back(next);
        }
        // Removing the first point moves the current one down; it is tested again against its new neighbour.
        if (next < i) {
            --i;
        }
    }
    return int(points.size());
}

float ProjectedPolygonArea(const std::vector<Vec3>& polygon, ProjectionAxes axes) {
    float sum = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vec3& previous = polygon[i == 0 ? polygon.size() - 1 : i - 1];
        const Vec3& current = polygon[i];
        sum += Component(previous, axes.u) * Component(current, axes.v) -
               Component(previous, axes.v) * Component(current, axes.u);
    }
    return -0.5f * sum;
}

bool PointInTriangle2D(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, ProjectionAxes axes) {
    return Cross2D(a, b, p, axes) >= 0.0f && Cross2D(b, c, p, axes) >= 0.0f && Cross2D(c, a, p, axes) >= 0.0f;
}

bool IsEar(const std::vector<Vec3>& polygon, int a, int b, int c, int remaining, const std::vector<int>& indices,
           ProjectionAxes axes) {
    const Vec3& pa = polygon[size_t(indices[size_t(a)])];
    const Vec3& pb = polygon[size_t(indices[size_t(b)])];
    const Vec3& pc = polygon[size_t(indices[size_t(c)])];
    if (Cross2D(pa, pb, pc, axes) < Tolerance) {
        return false;
    }
    for (int k = 0; k < remaining; ++k) {
        if (k != a && k != b && k != c && PointInTriangle2D(polygon[size_t(indices[size_t(k)])], pa, pb, pc, axes)) {
            return false;
        }
    }
    return true;
}

namespace {

// An ear test that lets the polygon visit one place twice: a point that lies where a corner of the
// candidate lies is a bridge's other end, not a point inside it.
bool IsBridgedEar(const std::vector<Vec3>& polygon, int a, int b, int c, int remaining, const std::vector<int>& indices,
                  ProjectionAxes axes) {
    const Vec3& pa = polygon[size_t(indices[size_t(a)])];
    const Vec3& pb = polygon[size_t(indices[size_t(b)])];
    const Vec3& pc = polygon[size_t(indices[size_t(c)])];
    if (Cross2D(pa, pb, pc, axes) < Tolerance) {
        return false;
    }
    for (int k = 0; k < remaining; ++k) {
        if (k == a || k == b || k == c) {
            continue;
        }
        const Vec3& p = polygon[size_t(indices[size_t(k)])];
        if (p == pa || p == pb || p == pc) {
            continue;
        }
        if (PointInTriangle2D(p, pa, pb, pc, axes)) {
            return false;
        }
    }
    return true;
}

// Whether the corner at position i of the polygon turns clockwise (the polygon runs counter-clockwise).
bool IsReflex(const std::vector<Vec3>& polygon, size_t i, ProjectionAxes axes) {
    const size_t n = polygon.size();
    return Cross2D(polygon[(i + n - 1) % n], polygon[i], polygon[(i + 1) % n], axes) < 0.0f;
}

// Joins a hole (running clockwise) into the polygon (running counter-clockwise): a bridge runs from the
// hole's vertex farthest along u to a vertex of the polygon that it can see, and the hole's points follow
// in between two copies of each bridge end. False when no such vertex is found.
bool BridgeHole(std::vector<Vec3>& polygon, const std::vector<Vec3>& hole, ProjectionAxes axes) {
    size_t m = 0;
    for (size_t i = 1; i < hole.size(); ++i) {
        if (Component(hole[i], axes.u) > Component(hole[m], axes.u)) {
            m = i;
        }
    }
    const Vec3& mp = hole[m];
    const float mu = Component(mp, axes.u);
    const float mv = Component(mp, axes.v);
    // The nearest edge that a ray from the hole's vertex along +u meets.
    float nearest = FarValue;
    size_t bridge = polygon.size();
    Vec3 hit;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vec3& a = polygon[i];
        const Vec3& b = polygon[(i + 1) % polygon.size()];
        const float av = Component(a, axes.v);
        const float bv = Component(b, axes.v);
        // Only edges that face the hole count: where a bridge runs both ways, one of its two copies.
        if ((av > mv) == (bv > mv) || av == bv || Cross2D(a, b, mp, axes) <= 0.0f) {
            continue;
        }
        const float t = (mv - av) / (bv - av);
        const float u = Component(a, axes.u) + t * (Component(b, axes.u) - Component(a, axes.u));
        if (u < mu || u >= nearest) {
            continue;
        }
        nearest = u;
        hit = a + (b - a) * t;
        // Of the edge's ends, the one farther along u.
        bridge = Component(a, axes.u) > Component(b, axes.u) ? i : (i + 1) % polygon.size();
    }
    if (bridge == polygon.size()) {
        return false;
    }
    // A reflex vertex inside the triangle of the hole's vertex, the hit and the chosen end would block the
    // bridge; of those, the one nearest the ray's direction is seen instead.
    const Vec3 chosen = polygon[bridge];
    float bestCos = -2.0f;
    float bestDistance = FarValue;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vec3& p = polygon[i];
        if (i == bridge || p == chosen || !IsReflex(polygon, i, axes)) {
            continue;
        }
        const bool inside = PointInTriangle2D(p, mp, hit, chosen, axes) || PointInTriangle2D(p, mp, chosen, hit, axes);
        if (!inside) {
            continue;
        }
        const float du = Component(p, axes.u) - mu;
        const float dv = Component(p, axes.v) - mv;
        const float length = std::sqrt(du * du + dv * dv);
        if (length < Tolerance) {
            continue;
        }
        const float c = du / length;
        if (c > bestCos + 1e-6f || (std::fabs(c - bestCos) <= 1e-6f && length < bestDistance)) {
            bestCos = c;
            bestDistance = length;
            bridge = i;
        }
    }
    std::vector<Vec3> joined;
    joined.reserve(polygon.size() + hole.size() + 2);
    joined.insert(joined.end(), polygon.begin(), polygon.begin() + long(bridge) + 1);
    for (size_t k = 0; k <= hole.size(); ++k) {
        joined.push_back(hole[(m + k) % hole.size()]);
    }
    joined.insert(joined.end(), polygon.begin() + long(bridge), polygon.end());
    polygon = std::move(joined);
    return true;
}

float MaxU(const std::vector<Vec3>& points, ProjectionAxes axes) {
    float best = -FarValue;
    for (const Vec3& p : points) {
        best = std::max(best, Component(p, axes.u));
    }
    return best;
}

} // namespace

bool TriangulateConcavePolygon(const std::vector<Vec3>& polygon, const Vec3& normal, std::vector<Vec3>& out) {
    return TriangulatePolygonWithHoles(polygon, {}, normal, out);
}

bool TriangulatePolygonWithHoles(const std::vector<Vec3>& outer, const std::vector<std::vector<Vec3>>& holes,
                                 const Vec3& normal, std::vector<Vec3>& out) {
    std::vector<Vec3> points = outer;
    if (RemoveClosePoints(points, nullptr, 0.1f) <= 2) {
        return false;
    }
    const ProjectionAxes axes = AxesForNormal(normal);
    // The outline runs counter-clockwise in the projection and the holes the other way.
    if (ProjectedPolygonArea(points, axes) > 0.0f) {
        std::reverse(points.begin(), points.end());
    }
    std::vector<std::vector<Vec3>> cleaned;
    for (const std::vector<Vec3>& hole : holes) {
        std::vector<Vec3> h = hole;
        if (RemoveClosePoints(h, nullptr, 0.1f) <= 2) {
            continue;
        }
        if (ProjectedPolygonArea(h, axes) < 0.0f) {
            std::reverse(h.begin(), h.end());
        }
        cleaned.push_back(std::move(h));
    }
    // The holes farthest along u first, so that each bridge lies clear of the holes still to come.
    std::stable_sort(cleaned.begin(), cleaned.end(), [axes](const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
        return MaxU(a, axes) > MaxU(b, axes);
    });
    bool whole = true;
    for (const std::vector<Vec3>& hole : cleaned) {
        if (!BridgeHole(points, hole, axes)) {
            whole = false;
        }
    }

    const int n = int(points.size());
    std::vector<int> indices(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        indices[size_t(i)] = i;
    }
    int m = n;
    int budget = 2 * m;
    int j = n - 1;
    while (m > 2) {
        if (budget-- <= 0) {
            return false;
        }
        const int a = j;
        const int b = (j + 1) % m;
        const int c = (j + 2) % m;
        if (!IsBridgedEar(points, a, b, c, m, indices, axes)) {
            j = (j + 1) % m;
            continue;
        }
        out.push_back(points[size_t(indices[size_t(c)])]);
        out.push_back(points[size_t(indices[size_t(b)])]);
        out.push_back(points[size_t(indices[size_t(a)])]);
        indices.erase(indices.begin() + b);
        --m;
        budget = 2 * m;
        // The walk goes on from the clipped corner's place, which now holds the corner after it.
        j = b % m;
    }
    return whole;
}
