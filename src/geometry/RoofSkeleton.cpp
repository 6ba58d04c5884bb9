// The weighted straight skeleton: the wavefront simulation and the walk that checks and links its faces.
//
// Every outline edge carries a roof plane: at a point p inside, edge e's plane stands at
// rise_e * (n_e . p - c_e), where n_e is the edge's inward unit normal, c_e = n_e . (a point of the edge) and
// rise_e = tan(slope_e). Seen from above, at height h the edge's front has moved in by h / rise_e. A corner of
// the wavefront lies on the fronts of its two edges, so it moves along the line where their planes meet; we
// keep that path as a ground offset per unit of height. Between events nothing but those straight paths
// changes, so every event can be computed from the current corners alone: when an active list changes, the
// events of its corners are computed again and older ones are dropped by their stamp.
#include "geometry/RoofSkeleton.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Tol = SkeletonReal::Tolerance;
constexpr double Pi = 3.141592653589793;
// Two edges whose directions differ by an angle with a smaller sine count as parallel.
constexpr double ParallelSine = 1e-8;
// A closing or approaching speed below this (per unit of height) never meets.
constexpr double SpeedFloor = 1e-12;

bool IsFinite(double v) { return std::isfinite(v) && std::fabs(v) < 1e300; }

bool SamePlace(const SkeletonInputVertex& a, const SkeletonInputVertex& b) {
    return a.x.Equals(b.x) && a.z.Equals(b.z);
}

bool SamePlace(const SkeletonPoint& p, double x, double z) { return p.x.Equals(x) && p.z.Equals(z); }

// The corners as the construction takes them: a corner at the same place as the one before is dropped.
std::vector<SkeletonInputVertex> Deduplicated(const std::vector<SkeletonInputVertex>& polygon) {
    std::vector<SkeletonInputVertex> corners;
    corners.reserve(polygon.size());
    for (const SkeletonInputVertex& p : polygon) {
        if (corners.empty() || !SamePlace(corners.back(), p)) {
            corners.push_back(p);
        }
    }
    return corners;
}

// Which side of the line from a to b the point lies on: positive to the left (x right, z up).
double Orientation(double ax, double az, double bx, double bz, double px, double pz) {
    return (bx - ax) * (pz - az) - (bz - az) * (px - ax);
}

bool OnSegment(double ax, double az, double bx, double bz, double px, double pz) {
    const double dx = bx - ax;
    const double dz = bz - az;
    const double length = std::sqrt(dx * dx + dz * dz);
    if (length < Tol) {
        return std::hypot(px - ax, pz - az) < Tol;
    }
    const double along = ((px - ax) * dx + (pz - az) * dz) / length;
    const double across = std::fabs(Orientation(ax, az, bx, bz, px, pz)) / length;
    return across < Tol && along > -Tol && along < length + Tol;
}

bool SegmentsTouch(const SkeletonInputVertex& a, const SkeletonInputVertex& b, const SkeletonInputVertex& c,
                   const SkeletonInputVertex& d) {
    const double o1 = Orientation(a.x.value, a.z.value, b.x.value, b.z.value, c.x.value, c.z.value);
    const double o2 = Orientation(a.x.value, a.z.value, b.x.value, b.z.value, d.x.value, d.z.value);
    const double o3 = Orientation(c.x.value, c.z.value, d.x.value, d.z.value, a.x.value, a.z.value);
    const double o4 = Orientation(c.x.value, c.z.value, d.x.value, d.z.value, b.x.value, b.z.value);
    if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) {
        return true;
    }
    return OnSegment(a.x.value, a.z.value, b.x.value, b.z.value, c.x.value, c.z.value) ||
           OnSegment(a.x.value, a.z.value, b.x.value, b.z.value, d.x.value, d.z.value) ||
           OnSegment(c.x.value, c.z.value, d.x.value, d.z.value, a.x.value, a.z.value) ||
           OnSegment(c.x.value, c.z.value, d.x.value, d.z.value, b.x.value, b.z.value);
}

// A roof needs an outline that neither crosses nor touches itself: no two edges meet except neighbours at
// their shared corner, and no corner folds an edge back onto the one before.
bool IsSimpleOutline(const std::vector<SkeletonInputVertex>& corners) {
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        const SkeletonInputVertex& a = corners[i];
        const SkeletonInputVertex& b = corners[(i + 1) % n];
        const SkeletonInputVertex& c = corners[(i + 2) % n];
        const double ux = b.x.value - a.x.value;
        const double uz = b.z.value - a.z.value;
        const double vx = c.x.value - b.x.value;
        const double vz = c.z.value - b.z.value;
        const double lu = std::hypot(ux, uz);
        const double lv = std::hypot(vx, vz);
        if (lu < Tol || lv < Tol) {
            return false;
        }
        if (std::fabs(ux * vz - uz * vx) < ParallelSine * lu * lv && ux * vx + uz * vz < 0) {
            return false;
        }
        for (size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) {
                continue;
            }
            if (SegmentsTouch(a, b, corners[j], corners[(j + 1) % n])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// ---- Rays ----

double NormalizeSkeletonAngle(double angle) {
    if (!std::isfinite(angle)) {
        return 0.0;
    }
    angle = std::fmod(angle, 2.0 * Pi);
    while (angle >= Pi) {
        angle -= 2.0 * Pi;
    }
    while (angle < -Pi) {
        angle += 2.0 * Pi;
    }
    return angle;
}

SkeletonRay::SkeletonRay(const SkeletonPoint& from, double direction, double rise, uint8_t isBisector)
    : origin(from), angle(NormalizeSkeletonAngle(direction)), pitch(rise), bisector(isBisector) {}

// ---- Construction ----

struct RoofSkeleton::Edge {
    double ax = 0.0;
    double az = 0.0;
    // Unit direction from its start corner to its end corner, and the unit normal into the outline (to the
    // right of the direction).
    double ux = 0.0;
    double uz = 0.0;
    double nx = 0.0;
    double nz = 0.0;
    double c = 0.0;
    // Height gained per unit of distance from the edge's line, and its inverse: how far the front moves in
    // per unit of height.
    double rise = 0.0;
    double run = 0.0;
};

// A possible next event of one corner.
struct RoofSkeleton::Candidate {
    double height = SkeletonNone;
    double x = 0.0;
    double z = 0.0;
    int32_t type = SkeletonEvent::Edge;
    int32_t a = -1;
    int32_t b = -1;
    int32_t opposite = -1;

    bool Exists() const { return height != SkeletonNone; }
};

RoofSkeleton::RoofSkeleton() = default;

RoofSkeleton::~RoofSkeleton() = default;

int32_t RoofSkeleton::CreateVertex(double x, double height, double z, int32_t leftEdge, int32_t rightEdge) {
    SkeletonVertex v;
    v.point = {x, height, z};
    v.leftEdge = leftEdge;
    v.rightEdge = rightEdge;
    v.id = static_cast<int32_t>(vertices.size());
    vertices.push_back(v);
    return v.id;
}

// The path of a corner from its two edges. Where the edges turn, it is where their planes meet. Where they
// run on in the same direction, the corner moves square off them. Where they fold back onto each other
// (their fronts have just met), the corner runs along the level ridge between them, away from the edge it
// arrived on.
void RoofSkeleton::SetPath(SkeletonVertex& v) {
    const Edge& left = edges[v.leftEdge];
    const Edge& right = edges[v.rightEdge];
    const double cross = left.ux * right.uz - left.uz * right.ux;
    const double dot = left.ux * right.ux + left.uz * right.uz;
    v.level = false;
    v.reflex = false;
    if (std::fabs(cross) > ParallelSine) {
        // n_left . step = run_left and n_right . step = run_right.
        v.stepX = (left.run * right.nz - right.run * left.nz) / cross;
        v.stepZ = (right.run * left.nx - left.run * right.nx) / cross;
        // A left turn of a clockwise outline opens the corner beyond a half turn.
        v.reflex = cross > 0.0;
    } else if (dot > 0.0 && std::fabs(left.run - right.run) <= 1e-12 * std::max(left.run, right.run)) {
        v.stepX = left.nx * left.run;
        v.stepZ = left.nz * left.run;
    } else if (dot > 0.0) {
        // Edges in line at different pitches: beyond the corner the shallower plane is the lower, so the
        // steeper edge's front is overtaken at once and the corner runs along it at this height.
        const double sign = left.run < right.run ? -1.0 : 1.0;
        v.stepX = sign * left.ux;
        v.stepZ = sign * left.uz;
        v.level = true;
    } else {
        v.stepX = -left.ux;
        v.stepZ = -left.uz;
        v.level = true;
    }
    if (!IsFinite(v.stepX) || !IsFinite(v.stepZ)) {
        failed = true;
        v.stepX = 0.0;
        v.stepZ = 0.0;
    }
    const double ground = std::hypot(v.stepX, v.stepZ);
    const double pitch = v.level ? 0.0 : std::atan2(1.0, ground);
    v.bisector = SkeletonRay(v.point, std::atan2(v.stepZ, v.stepX), pitch, 1);
}

void RoofSkeleton::PositionAt(const SkeletonVertex& v, double height, double& x, double& z) const {
    if (v.level) {
        // A level ridge exists only at its own height; before it has run, it is where it was made.
        x = v.point.x.value;
        z = v.point.z.value;
        return;
    }
    const double dh = height - v.point.y.value;
    x = v.point.x.value + v.stepX * dh;
    z = v.point.z.value + v.stepZ * dh;
}

// The event where the edge from corner a to the next corner b shrinks to nothing. Everything is measured
// from the younger corner's own height, where both positions are exact, and never extrapolated to a height
// that a corner has not reached: a corner whose edges nearly fold back runs far for a tiny gain in height.
RoofSkeleton::Candidate RoofSkeleton::EdgeCandidate(const SkeletonVertex& a, const SkeletonVertex& b) const {
    Candidate result;
    const Edge& e = edges[a.rightEdge];
    double h = 0.0;
    double x = 0.0;
    double z = 0.0;
    if (!a.level && !b.level) {
        // The edge's length along its direction changes linearly with the height; it vanishes where it is zero.
        const double from = std::max(a.point.y.value, b.point.y.value);
        double ax = 0.0;
        double az = 0.0;
        double bx = 0.0;
        double bz = 0.0;
        PositionAt(a, from, ax, az);
        PositionAt(b, from, bx, bz);
        const double length = (bx - ax) * e.ux + (bz - az) * e.uz;
        const double closing = (a.stepX - b.stepX) * e.ux + (a.stepZ - b.stepZ) * e.uz;
        if (length <= Tol && closing >= -SpeedFloor) {
            // Already as short as nothing and not growing (two corners that meet and then travel together,
            // or an edge that rounding has left a little inside out): it goes at once.
            h = from;
        } else if (closing <= SpeedFloor) {
            return result;
        } else {
            h = from + length / closing;
        }
        PositionAt(a, h, ax, az);
        PositionAt(b, h, bx, bz);
        x = 0.5 * (ax + bx);
        z = 0.5 * (az + bz);
    } else if (a.level && !b.level) {
        h = a.point.y.value;
        PositionAt(b, h, x, z);
        if ((x - a.point.x.value) * a.stepX + (z - a.point.z.value) * a.stepZ < -Tol) {
            return result;
        }
    } else if (b.level && !a.level) {
        h = b.point.y.value;
        PositionAt(a, h, x, z);
        if ((x - b.point.x.value) * b.stepX + (z - b.point.z.value) * b.stepZ < -Tol) {
            return result;
        }
    } else {
        const double dx = b.point.x.value - a.point.x.value;
        const double dz = b.point.z.value - a.point.z.value;
        if (dx * a.stepX + dz * a.stepZ < -Tol || dx * b.stepX + dz * b.stepZ > Tol) {
            return result;
        }
        h = std::max(a.point.y.value, b.point.y.value);
        x = a.point.x.value + 0.5 * dx;
        z = a.point.z.value + 0.5 * dz;
    }
    if (!IsFinite(h) || !IsFinite(x) || !IsFinite(z)) {
        return result;
    }
    result.height = h;
    result.x = x;
    result.z = z;
    result.type = SkeletonEvent::Edge;
    result.a = a.id;
    result.b = b.id;
    return result;
}

// The first opposite edge of its list that a reflex corner runs into: the height at which its path meets
// the edge's plane, accepted when the meeting point lies within the edge's front at that height, ahead of
// the corner's start and not below the heights already swept.
RoofSkeleton::Candidate RoofSkeleton::SplitCandidate(const SkeletonVertex& v) const {
    Candidate best;
    const double speed = std::hypot(v.stepX, v.stepZ);
    const size_t limit = vertices.size();
    size_t count = 0;
    for (int32_t w = v.next; w != v.previous && count < limit; w = vertices[w].next, ++count) {
        const SkeletonVertex& start = vertices[w];
        const SkeletonVertex& end = vertices[start.next];
        if (start.rightEdge == v.leftEdge || start.rightEdge == v.rightEdge) {
            continue;
        }
        const Edge& e = edges[start.rightEdge];
        const double approach = 1.0 - e.rise * (e.nx * v.stepX + e.nz * v.stepZ);
        if (approach <= SpeedFloor) {
            continue;
        }
        // How far the edge's plane stands above the corner where it started, and so how much higher the
        // corner meets it.
        const double gap = e.rise * (e.nx * v.point.x.value + e.nz * v.point.z.value - e.c) - v.point.y.value;
        const double rise = gap / approach;
        const double h = v.point.y.value + rise;
        if (!IsFinite(h) || rise * speed < -Tol || h < currentHeight - Tol || h >= best.height) {
            continue;
        }
        double x = 0.0;
        double z = 0.0;
        PositionAt(v, h, x, z);
        double sx = 0.0;
        double sz = 0.0;
        double ex = 0.0;
        double ez = 0.0;
        PositionAt(start, h, sx, sz);
        PositionAt(end, h, ex, ez);
        const double fromStart = (x - sx) * e.ux + (z - sz) * e.uz;
        const double toEnd = (ex - x) * e.ux + (ez - z) * e.uz;
        if (fromStart < -Tol || toEnd < -Tol) {
            continue;
        }
        best.height = h;
        best.x = x;
        best.z = z;
        best.type = SkeletonEvent::Split;
        best.a = v.id;
        best.b = v.id;
        best.opposite = w;
    }
    return best;
}

// The corner's next event: the nearest along its path of the collapse of either of its edges and, for a
// reflex corner, a split. At equal distances the previous edge wins over the next, an edge over a split.
void RoofSkeleton::ComputeEvent(int32_t vertex) {
    SkeletonVertex& v = vertices[vertex];
    ++v.stamp;
    if (v.processed) {
        return;
    }
    // A level ridge runs its whole way at one height, so of the events at that height it meets the nearer
    // neighbour first: only the ridge itself chooses between its two.
    const SkeletonVertex& previous = vertices[v.previous];
    const SkeletonVertex& next = vertices[v.next];
    const Candidate candidates[3] = {v.level || !previous.level ? EdgeCandidate(previous, v) : Candidate(),
                                     v.level || !next.level ? EdgeCandidate(v, next) : Candidate(),
                                     v.reflex && !v.level ? SplitCandidate(v) : Candidate()};
    const Candidate* chosen = nullptr;
    double chosenDistance = SkeletonNone;
    for (const Candidate& c : candidates) {
        if (!c.Exists()) {
            continue;
        }
        const double distance = std::hypot(c.x - v.point.x.value, c.z - v.point.z.value);
        if (chosen == nullptr || SkeletonReal(distance).Less(chosenDistance)) {
            chosen = &c;
            chosenDistance = distance;
        }
    }
    if (chosen == nullptr) {
        return;
    }
    SkeletonEvent event;
    event.point = {chosen->x, chosen->height, chosen->z};
    event.vertexA = chosen->a;
    event.vertexB = chosen->b;
    event.height = chosen->height;
    event.type = chosen->type;
    event.owner = vertex;
    event.stamp = v.stamp;
    event.opposite = chosen->opposite;
    Push(event);
}

int32_t RoofSkeleton::ListSize(int32_t member) const {
    int32_t count = 0;
    int32_t v = member;
    const int32_t limit = static_cast<int32_t>(vertices.size());
    do {
        ++count;
        v = vertices[v].next;
    } while (v != member && count <= limit);
    return count;
}

void RoofSkeleton::RecomputeList(int32_t member) {
    int32_t v = member;
    size_t count = 0;
    do {
        ComputeEvent(v);
        v = vertices[v].next;
    } while (v != member && ++count <= vertices.size());
}

void RoofSkeleton::AddLine(int32_t from, int32_t to) {
    SkeletonLine line;
    line.start = vertices[from].point;
    line.end = vertices[to].point;
    line.startVertex = from;
    line.endVertex = to;
    lines.push_back(line);
}

void RoofSkeleton::Build(const std::vector<SkeletonInputVertex>& polygon) {
    edges.clear();
    queue.clear();
    vertices.clear();
    lines.clear();
    outlineLines.clear();
    inputCount = 0;
    sequence = 0;
    currentHeight = 0.0;
    failed = false;

    const std::vector<SkeletonInputVertex> corners = Deduplicated(polygon);
    const int32_t n = static_cast<int32_t>(corners.size());
    for (const SkeletonInputVertex& c : corners) {
        if (!IsFinite(c.x.value) || !IsFinite(c.z.value) || !IsFinite(c.slope.value) || c.slope.value <= 0.0 ||
            c.slope.value >= 0.5 * Pi) {
            failed = true;
            return;
        }
    }
    inputCount = n;
    for (int32_t i = 0; i < n; ++i) {
        const SkeletonInputVertex& a = corners[i];
        const SkeletonInputVertex& b = corners[(i + 1) % n];
        SkeletonLine line;
        line.start = {a.x, 0.0, a.z};
        line.end = {b.x, 0.0, b.z};
        line.startVertex = i;
        line.endVertex = (i + 1) % n;
        outlineLines.push_back(line);
    }
    if (n <= 2) {
        return;
    }
    edges.resize(n);
    for (int32_t i = 0; i < n; ++i) {
        const SkeletonInputVertex& a = corners[i];
        const SkeletonInputVertex& b = corners[(i + 1) % n];
        Edge& e = edges[i];
        const double dx = b.x.value - a.x.value;
        const double dz = b.z.value - a.z.value;
        const double length = std::hypot(dx, dz);
        if (length < Tol) {
            // Only the closing edge can be this short: the last corner repeats the first.
            failed = true;
            return;
        }
        e.ax = a.x.value;
        e.az = a.z.value;
        e.ux = dx / length;
        e.uz = dz / length;
        e.nx = e.uz;
        e.nz = -e.ux;
        e.c = e.nx * e.ax + e.nz * e.az;
        e.rise = std::tan(a.slope.value);
        e.run = 1.0 / e.rise;
    }
    vertices.reserve(static_cast<size_t>(4 * n));
    for (int32_t i = 0; i < n; ++i) {
        CreateVertex(corners[i].x.value, 0.0, corners[i].z.value, (i + n - 1) % n, i);
    }
    for (int32_t i = 0; i < n; ++i) {
        vertices[i].next = (i + 1) % n;
        vertices[i].previous = (i + n - 1) % n;
        SetPath(vertices[i]);
    }
    for (int32_t i = 0; i < n; ++i) {
        ComputeEvent(i);
    }

    // Each processed event retires at least one corner and a split adds one, so a sound run processes a few
    // times n events; recomputation after each change queues at most a list's worth more. Anything beyond a
    // generous multiple of n squared is a construction gone wrong.
    const uint64_t cap = 16ull * static_cast<uint64_t>(n) * static_cast<uint64_t>(n) + 64ull;
    uint64_t pops = 0;
    while (!queue.empty() && !failed) {
        if (++pops > cap) {
            failed = true;
            break;
        }
        const SkeletonEvent event = Pop();
        if (!IsCurrent(event)) {
            continue;
        }
        currentHeight = std::max(currentHeight, event.height);
        if (event.type == SkeletonEvent::Split) {
            HandleSplit(event);
        } else if (ListSize(event.vertexA) <= 3) {
            HandlePeak(event);
        } else {
            HandleEdge(event);
        }
    }
}

bool RoofSkeleton::IsCurrent(const SkeletonEvent& event) const {
    const SkeletonVertex& owner = vertices[event.owner];
    if (owner.processed || owner.stamp != event.stamp) {
        return false;
    }
    const SkeletonVertex& a = vertices[event.vertexA];
    const SkeletonVertex& b = vertices[event.vertexB];
    if (a.processed || b.processed) {
        return false;
    }
    if (event.type == SkeletonEvent::Edge) {
        return a.next == event.vertexB;
    }
    const SkeletonVertex& start = vertices[event.opposite];
    return !start.processed && !vertices[start.next].processed && event.opposite != event.owner &&
           start.next != event.owner;
}

int32_t RoofSkeleton::MergeCorners(const SkeletonEvent& event) {
    const int32_t a = event.vertexA;
    const int32_t b = event.vertexB;
    const int32_t n = CreateVertex(event.point.x.value, event.height, event.point.z.value, vertices[a].leftEdge,
                                   vertices[b].rightEdge);
    const int32_t before = vertices[a].previous;
    const int32_t after = vertices[b].next;
    vertices[n].previous = before;
    vertices[n].next = after;
    vertices[before].next = n;
    vertices[after].previous = n;
    for (const int32_t old : {a, b}) {
        vertices[old].processed = 1;
        vertices[old].mergedInto = n;
        AddLine(old, n);
    }
    SetPath(vertices[n]);
    return n;
}

void RoofSkeleton::HandleEdge(const SkeletonEvent& event) {
    const int32_t made = MergeCorners(event);
    RecomputeList(made);
}

// An edge of a list of three corners vanishes: its two corners merge, and what is left is the last ridge
// from there to the third corner (of no length when all three meet, as they do when the three edges enclose
// a triangle). When the two that meet are level ridges along one line, the third stands on that line and
// the ridges meet where it is.
void RoofSkeleton::HandlePeak(const SkeletonEvent& event) {
    const int32_t a = event.vertexA;
    const int32_t b = event.vertexB;
    const int32_t c = vertices[a].previous;
    SkeletonEvent peak = event;
    if (vertices[a].level && vertices[b].level && !vertices[c].level) {
        double x = 0.0;
        double z = 0.0;
        PositionAt(vertices[c], event.height, x, z);
        peak.point.x = x;
        peak.point.z = z;
    }
    const int32_t made = MergeCorners(peak);
    CloseList(made, vertices[made].next);
}

// A reflex corner reaches the front of an opposite edge, which cuts its list in two: the edge's start, a new
// corner, the corner's old next, ... on one side; the corner's old previous, a second new corner at the same
// place, the edge's end, ... on the other.
void RoofSkeleton::HandleSplit(const SkeletonEvent& event) {
    const int32_t v = event.owner;
    const int32_t start = event.opposite;
    const int32_t end = vertices[start].next;
    const int32_t splitEdge = vertices[start].rightEdge;
    const double x = event.point.x.value;
    const double z = event.point.z.value;
    const int32_t first = CreateVertex(x, event.height, z, splitEdge, vertices[v].rightEdge);
    const int32_t second = CreateVertex(x, event.height, z, vertices[v].leftEdge, splitEdge);
    const int32_t after = vertices[v].next;
    const int32_t before = vertices[v].previous;

    vertices[start].next = first;
    vertices[first].previous = start;
    vertices[first].next = after;
    vertices[after].previous = first;

    vertices[before].next = second;
    vertices[second].previous = before;
    vertices[second].next = end;
    vertices[end].previous = second;

    vertices[v].processed = 1;
    vertices[v].mergedInto = second;
    // The second new corner stands where the first does; the result merges them.
    AddLine(v, first);

    for (const int32_t made : {first, second}) {
        SetPath(vertices[made]);
    }
    for (const int32_t made : {first, second}) {
        if (ListSize(made) <= 2) {
            CloseList(made, vertices[made].next);
        } else {
            RecomputeList(made);
        }
    }
}

// A list of two corners is a last ridge between them.
void RoofSkeleton::CloseList(int32_t a, int32_t b) {
    if (vertices[a].processed || vertices[b].processed) {
        return;
    }
    vertices[a].processed = 1;
    vertices[b].processed = 1;
    if (a != b) {
        AddLine(a, b);
    }
}

// ---- The event queue: a binary min-heap on height ----

bool RoofSkeleton::Before(const SkeletonEvent& a, const SkeletonEvent& b) const {
    if (!SkeletonReal(a.height).Equals(b.height)) {
        return a.height < b.height;
    }
    return tieOrder == SkeletonTieOrder::FirstComputed ? a.sequence < b.sequence : a.sequence > b.sequence;
}

void RoofSkeleton::Push(SkeletonEvent event) {
    event.sequence = sequence++;
    queue.push_back(event);
    size_t i = queue.size() - 1;
    while (i > 0) {
        const size_t parent = (i - 1) / 2;
        if (!Before(queue[i], queue[parent])) {
            break;
        }
        std::swap(queue[i], queue[parent]);
        i = parent;
    }
}

SkeletonEvent RoofSkeleton::Pop() {
    const SkeletonEvent top = queue.front();
    queue.front() = queue.back();
    queue.pop_back();
    size_t i = 0;
    const size_t n = queue.size();
    for (;;) {
        const size_t left = 2 * i + 1;
        const size_t right = left + 1;
        size_t smallest = i;
        if (left < n && Before(queue[left], queue[smallest])) {
            smallest = left;
        }
        if (right < n && Before(queue[right], queue[smallest])) {
            smallest = right;
        }
        if (smallest == i) {
            break;
        }
        std::swap(queue[i], queue[smallest]);
        i = smallest;
    }
    return top;
}

// ---- Result and the face walk ----

bool RoofSkeleton::Result(std::vector<SkeletonLine>& out, const std::vector<SkeletonInputVertex>& polygon) {
    out.clear();
    if (failed || inputCount < 3) {
        return false;
    }
    for (const SkeletonVertex& v : vertices) {
        if (!v.processed) {
            return false;
        }
    }

    // Corners made at the same place are one node of the skeleton: each later one is merged into the first
    // at its place, an event corner also into an outline corner there.
    const int32_t count = static_cast<int32_t>(vertices.size());
    std::vector<int32_t> node(count);
    for (int32_t i = 0; i < count; ++i) {
        node[i] = i;
    }
    for (int32_t j = inputCount; j < count; ++j) {
        for (int32_t i = inputCount; i < j; ++i) {
            if (node[i] == i && vertices[i].point.SamePlace(vertices[j].point)) {
                node[j] = i;
                break;
            }
        }
    }

    std::vector<SkeletonLine> merged = outlineLines;
    merged.reserve(outlineLines.size() + lines.size());
    std::vector<std::pair<int32_t, int32_t>> seen;
    for (const SkeletonLine& line : outlineLines) {
        seen.emplace_back(std::min(line.startVertex, line.endVertex), std::max(line.startVertex, line.endVertex));
    }
    for (const SkeletonLine& line : lines) {
        const int32_t s = node[line.startVertex];
        const int32_t e = node[line.endVertex];
        if (s == e) {
            continue;
        }
        const std::pair<int32_t, int32_t> key(std::min(s, e), std::max(s, e));
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
            continue;
        }
        seen.push_back(key);
        SkeletonLine kept;
        kept.start = vertices[s].point;
        kept.end = vertices[e].point;
        kept.startVertex = s;
        kept.endVertex = e;
        merged.push_back(kept);
    }
    for (size_t i = 0; i < merged.size(); ++i) {
        merged[i].id = static_cast<int32_t>(i);
    }
    lines = std::move(merged);
    if (!ValidateOutlines(polygon)) {
        return false;
    }
    out = lines;
    return true;
}

// Among the other lines at the end of this one where the walk leaves it, the sharpest turn to the left (x
// right, z up): the key 3 - c for a left turn, c + 1 otherwise, c the cosine between the way in and the way
// out, so a face on the left is walked round.
int32_t RoofSkeleton::NextLineAround(int32_t line, bool atEnd, const std::vector<std::vector<int32_t>>& around) const {
    const SkeletonLine& current = lines[line];
    const int32_t node = atEnd ? current.endVertex : current.startVertex;
    const SkeletonPoint& here = atEnd ? current.end : current.start;
    const SkeletonPoint& from = atEnd ? current.start : current.end;
    double dx = here.x.value - from.x.value;
    double dz = here.z.value - from.z.value;
    const double dLength = std::hypot(dx, dz);
    if (dLength <= 0.0) {
        return -1;
    }
    dx /= dLength;
    dz /= dLength;
    int32_t best = -1;
    double bestKey = -1.0;
    for (const int32_t candidate : around[node]) {
        if (candidate == line) {
            continue;
        }
        const SkeletonLine& other = lines[candidate];
        const SkeletonPoint& far = other.startVertex == node ? other.end : other.start;
        double cx = far.x.value - here.x.value;
        double cz = far.z.value - here.z.value;
        const double cLength = std::hypot(cx, cz);
        if (cLength <= 0.0) {
            continue;
        }
        cx /= cLength;
        cz /= cLength;
        const double c = dx * cx + dz * cz;
        // The y of the cross product (dx, 0, dz) x (cx, 0, cz): negative for a turn to the left.
        const double crossY = dz * cx - dx * cz;
        const double key = crossY < 0.0 ? 3.0 - c : c + 1.0;
        if (key > bestKey) {
            bestKey = key;
            best = candidate;
        }
    }
    return best;
}

// For every outline edge, the walk from the edge's start corner round the face on its inside, recording
// each step's link, must come back over the edge's end corner onto the edge itself without touching another
// outline edge. Every point on the way must stand on the edge's roof plane, and the faces together must
// cover the outline exactly once: a skeleton that rounding or a degenerate outline has led astray is refused
// rather than drawn with holes or overlaps.
bool RoofSkeleton::ValidateOutlines(const std::vector<SkeletonInputVertex>& polygon) {
    const std::vector<SkeletonInputVertex> corners = Deduplicated(polygon);
    const int32_t n = static_cast<int32_t>(corners.size());
    if (n != inputCount || n < 3 || !IsSimpleOutline(corners)) {
        return false;
    }
    std::vector<std::vector<int32_t>> around(vertices.size());
    for (const SkeletonLine& line : lines) {
        around[line.startVertex].push_back(line.id);
        around[line.endVertex].push_back(line.id);
    }
    double minX = corners[0].x.value;
    double maxX = minX;
    double minZ = corners[0].z.value;
    double maxZ = minZ;
    double outlineArea = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const SkeletonInputVertex& a = corners[i];
        const SkeletonInputVertex& b = corners[(i + 1) % n];
        minX = std::min(minX, a.x.value);
        maxX = std::max(maxX, a.x.value);
        minZ = std::min(minZ, a.z.value);
        maxZ = std::max(maxZ, a.z.value);
        outlineArea += a.x.value * b.z.value - b.x.value * a.z.value;
    }
    const double extent = std::hypot(maxX - minX, maxZ - minZ);
    const size_t stepLimit = lines.size() + 2;
    double faceArea = 0.0;
    std::vector<const SkeletonPoint*> face;
    for (int32_t i = 0; i < n; ++i) {
        const SkeletonInputVertex& a = corners[i];
        const SkeletonInputVertex& b = corners[(i + 1) % n];
        int32_t edgeLine = -1;
        for (int32_t k = 0; k < n; ++k) {
            if (SamePlace(lines[k].start, a.x.value, a.z.value) && SamePlace(lines[k].end, b.x.value, b.z.value)) {
                edgeLine = k;
                break;
            }
        }
        if (edgeLine < 0) {
            return false;
        }
        const int32_t target = lines[edgeLine].endVertex;
        int32_t current = edgeLine;
        bool atEnd = false;
        bool arrived = false;
        face.clear();
        for (size_t step = 0;; ++step) {
            if (step > stepLimit) {
                return false;
            }
            SkeletonLine& line = lines[current];
            face.push_back(atEnd ? &line.end : &line.start);
            int32_t& link = (atEnd ? line.endLinks : line.startLinks)[WalkSide(atEnd)];
            if (link < 0) {
                link = NextLineAround(current, atEnd, around);
                if (link < 0) {
                    return false;
                }
            }
            const int32_t node = atEnd ? line.endVertex : line.startVertex;
            const int32_t next = link;
            if (arrived) {
                // From the end corner the walk must step back onto its own edge.
                if (next != edgeLine) {
                    return false;
                }
                break;
            }
            if (next < n) {
                return false;
            }
            current = next;
            atEnd = lines[next].startVertex == node;
            arrived = (atEnd ? lines[next].endVertex : lines[next].startVertex) == target;
        }
        const Edge& e = edges[i];
        const double allowed = 1e-6 * std::max(1.0, e.rise * extent);
        for (size_t j = 0; j < face.size(); ++j) {
            const SkeletonPoint& p = *face[j];
            const SkeletonPoint& q = *face[(j + 1) % face.size()];
            const double plane = e.rise * (e.nx * p.x.value + e.nz * p.z.value - e.c);
            if (!(std::fabs(plane - p.y.value) <= allowed)) {
                return false;
            }
            faceArea += p.x.value * q.z.value - q.x.value * p.z.value;
        }
    }
    // The walks go round the faces the other way from the outline.
    return std::fabs(faceArea + outlineArea) <= 1e-6 * std::fabs(outlineArea);
}

bool RoofSkeleton::TraceFace(const std::vector<SkeletonLine>& lines, double ax, double az, double bx, double bz,
                             std::vector<SkeletonPoint>& out) {
    out.clear();
    int32_t start = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (SamePlace(lines[i].start, ax, az) && SamePlace(lines[i].end, bx, bz)) {
            start = static_cast<int32_t>(i);
            break;
        }
    }
    if (start < 0) {
        return false;
    }
    int32_t current = start;
    bool atEnd = false;
    for (size_t step = 0; step <= lines.size(); ++step) {
        const SkeletonLine& line = lines[current];
        out.push_back(atEnd ? line.end : line.start);
        const int32_t next = (atEnd ? line.endLinks : line.startLinks)[WalkSide(atEnd)];
        if (next < 0 || next >= static_cast<int32_t>(lines.size())) {
            break;
        }
        if (next == start) {
            // Collected a, the skeleton's points, b: reversed and turned right by one this reads a, b and
            // the skeleton's points from b's side back to a's.
            std::reverse(out.begin(), out.end());
            std::rotate(out.rbegin(), out.rbegin() + 1, out.rend());
            return true;
        }
        const SkeletonLine& entered = lines[next];
        const SkeletonPoint& node = atEnd ? line.end : line.start;
        const bool enteredAtEnd = entered.startVertex >= 0
                                      ? entered.endVertex == (atEnd ? line.endVertex : line.startVertex)
                                      : entered.end.SamePlace(node);
        // Entered at its end, it is left from its start, and the other way round.
        atEnd = !enteredAtEnd;
        current = next;
    }
    out.clear();
    return false;
}
