// Index lists and vertex arrays built from point lists.
#include "geometry/MeshHelpers.h"

#include "geometry/Constants.h"
#include "geometry/Matrix.h"
#include "geometry/PointList.h"
#include "geometry/RailWalkLocal.h"
#include "geometry/Rect.h"
#include "platform/system/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

namespace {

// A run of points removed one after another longer than this keeps its next point, so that the test of a
// removal against the points removed before it looks at a bounded number of them.
constexpr size_t MaxRemovedRun = 64;

bool NearSegment(const Vec3& q, const Vec3& a, const Vec3& b, float tolerance) {
    return q.Distance(ClosestPointOnSegment(q, a, b)) < tolerance;
}

// Whether q, the point after p, goes: it nearly repeats p, or it lies within the tolerance of the line from p
// to the point after q, and so does every point removed on the way from p to q, whose outline that line
// becomes. Without the second test a finely drawn curve would creep away, each point close to the line
// from the last point kept while that line drifts from the points it replaces: the boards of a round deck
// of 10,000 points came out twelve-sided.
bool IsClosePoint(const Vec3& p, const Vec3& q, const Vec3& afterNext, const Vec3* run, size_t runLength,
                  float tolerance) {
    if (Vec3NearlyEqual(q, p, tolerance)) {
        return true;
    }
    if (!NearSegment(q, p, afterNext, tolerance) || runLength >= MaxRemovedRun) {
        return false;
    }
    return std::all_of(run, run + runLength, [&](const Vec3& r) { return NearSegment(r, p, afterNext, tolerance); });
}

} // namespace

// The walk keeps a current point and tests the point after it, removing that one again and again until one
// stays, which becomes the current point. Until the walk comes round, the list is the points kept so far
// followed by those not yet reached, so a point is taken from the one or kept in the other without moving
// the rest; once the last point is current, the points after it are the first ones kept, removed from the
// front. The points removed after each kept point are kept in order too, for the test of the removals that
// would replace their stretch of the outline.
int RemoveClosePoints(std::vector<Vec3>& points, std::vector<int>* removed, float tolerance) {
    const size_t n = points.size();
    if (n <= 1) {
        return int(n);
    }
    std::vector<Vec3> kept;
    kept.reserve(n);
    kept.push_back(points[0]);
    std::vector<Vec3> gone;
    // Where in gone the run of points removed after each kept point begins.
    std::vector<size_t> runOf = {0};
    for (size_t next = 1; next < n; ++next) {
        // The point after next is the first of the list once next is the last.
        const Vec3& afterNext = next + 1 < n ? points[next + 1] : kept.front();
        const size_t run = runOf.back();
        if (IsClosePoint(kept.back(), points[next], afterNext, gone.data() + run, gone.size() - run, tolerance)) {
            if (removed) {
                removed->push_back(int(kept.size()));
            }
            gone.push_back(points[next]);
        } else {
            kept.push_back(points[next]);
            runOf.push_back(gone.size());
        }
    }
    // The last point kept is current, and the first points come after it. Removing the front point replaces
    // the stretch from the last point to the point after the front one: the points removed after the last,
    // the fronts removed before, and the points removed after the front one.
    std::vector<Vec3> stretch(gone.begin() + long(runOf.back()), gone.end());
    size_t front = 0;
    while (kept.size() - front > 1) {
        std::vector<Vec3> tested = stretch;
        tested.insert(tested.end(), gone.begin() + long(runOf[front]), gone.begin() + long(runOf[front + 1]));
        if (!IsClosePoint(kept.back(), kept[front], kept[front + 1], tested.data(), tested.size(), tolerance)) {
            break;
        }
        stretch.push_back(kept[front]);
        stretch.insert(stretch.end(), gone.begin() + long(runOf[front]), gone.begin() + long(runOf[front + 1]));
        ++front;
        if (removed) {
            removed->push_back(0);
        }
    }
    points.assign(kept.begin() + long(front), kept.end());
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

// The points of the polygon that the ear clipping has not yet cut off: a ring in outline order, and a grid of
// cells over the projection, so that the test for points inside a candidate ear looks only at the points in
// the cells under the ear's box. The grid has about one cell per point; a polygon with a coordinate that is
// not finite keeps every point in one cell, which the test then looks through whole.
class RemainingPoints {
public:
    RemainingPoints(const std::vector<Vec3>& polygon, ProjectionAxes projection) : points(polygon), axes(projection) {
        const int32_t n = int32_t(points.size());
        next.resize(size_t(n));
        previous.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            next[size_t(i)] = (i + 1) % n;
            previous[size_t(i)] = (i + n - 1) % n;
        }
        float lowU = FarValue;
        float lowV = FarValue;
        float highU = -FarValue;
        float highV = -FarValue;
        bool finite = n > 0;
        for (const Vec3& p : points) {
            const float u = Component(p, axes.u);
            const float v = Component(p, axes.v);
            finite = finite && std::isfinite(u) && std::isfinite(v);
            lowU = std::min(lowU, u);
            lowV = std::min(lowV, v);
            highU = std::max(highU, u);
            highV = std::max(highV, v);
        }
        const float extentU = highU - lowU;
        const float extentV = highV - lowV;
        if (finite && std::isfinite(extentU) && std::isfinite(extentV) && extentU > 0.0f && extentV > 0.0f) {
            side = std::max(1, int32_t(std::sqrt(double(n))));
            originU = lowU;
            originV = lowV;
            scaleU = float(side) / extentU;
            scaleV = float(side) / extentV;
            // A point the float test finds inside an ear lies within its rounding of the ear; the box of
            // cells looked at reaches far beyond that.
            margin = 1e-4f * std::max({std::fabs(lowU), std::fabs(lowV), std::fabs(highU), std::fabs(highV), 1.0f});
        }
        head.assign(size_t(side) * size_t(side), -1);
        cellNext.assign(size_t(n), -1);
        cellPrevious.assign(size_t(n), -1);
        cellOf.resize(size_t(n));
        for (int32_t i = 0; i < n; ++i) {
            const int32_t cell = CellAt(Component(points[size_t(i)], axes.u), Component(points[size_t(i)], axes.v));
            cellOf[size_t(i)] = cell;
            cellNext[size_t(i)] = head[size_t(cell)];
            if (head[size_t(cell)] >= 0) {
                cellPrevious[size_t(head[size_t(cell)])] = i;
            }
            head[size_t(cell)] = i;
        }
    }

    int32_t Next(int32_t point) const { return next[size_t(point)]; }

    // Cuts the point off the ring and out of its cell.
    void Remove(int32_t point) {
        next[size_t(previous[size_t(point)])] = next[size_t(point)];
        previous[size_t(next[size_t(point)])] = previous[size_t(point)];
        const int32_t before = cellPrevious[size_t(point)];
        const int32_t after = cellNext[size_t(point)];
        if (before >= 0) {
            cellNext[size_t(before)] = after;
        } else {
            head[size_t(cellOf[size_t(point)])] = after;
        }
        if (after >= 0) {
            cellPrevious[size_t(after)] = before;
        }
    }

    // Whether the corner a, b, c (points of the ring) turns counter-clockwise and no other remaining point
    // lies in its triangle (edges count as inside). A point that lies where a corner lies is a bridge's other
    // end, not a point inside, so that the polygon may visit one place twice.
    bool IsEar(int32_t a, int32_t b, int32_t c) const {
        const Vec3& pa = points[size_t(a)];
        const Vec3& pb = points[size_t(b)];
        const Vec3& pc = points[size_t(c)];
        if (Cross2D(pa, pb, pc, axes) < Tolerance) {
            return false;
        }
        const auto [u0, v0] =
            CellRange(std::min({Component(pa, axes.u), Component(pb, axes.u), Component(pc, axes.u)}),
                      std::min({Component(pa, axes.v), Component(pb, axes.v), Component(pc, axes.v)}), -margin);
        const auto [u1, v1] =
            CellRange(std::max({Component(pa, axes.u), Component(pb, axes.u), Component(pc, axes.u)}),
                      std::max({Component(pa, axes.v), Component(pb, axes.v), Component(pc, axes.v)}), margin);
        for (int32_t cv = v0; cv <= v1; ++cv) {
            for (int32_t cu = u0; cu <= u1; ++cu) {
                for (int32_t k = head[size_t(cv) * size_t(side) + size_t(cu)]; k >= 0; k = cellNext[size_t(k)]) {
                    if (k == a || k == b || k == c) {
                        continue;
                    }
                    const Vec3& p = points[size_t(k)];
                    if (p == pa || p == pb || p == pc) {
                        continue;
                    }
                    if (PointInTriangle2D(p, pa, pb, pc, axes)) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

private:
    int32_t CellIndex(float at, float origin, float scale) const {
        const float cell = (at - origin) * scale;
        return cell <= 0.0f ? 0 : cell >= float(side - 1) ? side - 1 : int32_t(cell);
    }
    int32_t CellAt(float u, float v) const {
        return CellIndex(v, originV, scaleV) * side + CellIndex(u, originU, scaleU);
    }
    // The column and row of the cell under (u, v) moved out by the margin.
    std::pair<int32_t, int32_t> CellRange(float u, float v, float by) const {
        return {CellIndex(u + by, originU, scaleU), CellIndex(v + by, originV, scaleV)};
    }

    const std::vector<Vec3>& points;
    ProjectionAxes axes;
    std::vector<int32_t> next;
    std::vector<int32_t> previous;
    int32_t side = 1;
    float originU = 0.0f;
    float originV = 0.0f;
    float scaleU = 0.0f;
    float scaleV = 0.0f;
    float margin = 0.0f;
    // Each cell's first point, and each point's neighbours in its cell and its cell.
    std::vector<int32_t> head;
    std::vector<int32_t> cellNext;
    std::vector<int32_t> cellPrevious;
    std::vector<int32_t> cellOf;
};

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

    // The walk over the ring of remaining points: a is the candidate corner's first point, b and c the
    // two after it. A corner that is no ear moves the walk one point on; an ear cuts b off and the walk goes
    // on from c, which now follows a.
    const int n = int(points.size());
    RemainingPoints remaining(points, axes);
    int m = n;
    int budget = 2 * m;
    int32_t a = n - 1;
    while (m > 2) {
        if (budget-- <= 0) {
            return false;
        }
        const int32_t b = remaining.Next(a);
        const int32_t c = remaining.Next(b);
        if (!remaining.IsEar(a, b, c)) {
            a = b;
            continue;
        }
        out.push_back(points[size_t(c)]);
        out.push_back(points[size_t(b)]);
        out.push_back(points[size_t(a)]);
        remaining.Remove(b);
        --m;
        budget = 2 * m;
        a = c;
    }
    return whole;
}
