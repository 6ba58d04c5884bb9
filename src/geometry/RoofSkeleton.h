// The weighted straight skeleton of a building outline: the ridges, hips and valleys of a roof whose planes
// rise from the outline's edges, each edge at its own pitch. The construction runs in double precision: a
// wavefront of the outline's edges moves inward and upward, each edge at the speed its pitch gives, and the
// events where an edge shrinks to nothing (edge events), where a reflex corner runs into an opposite edge
// (split events) and where a piece of the wavefront vanishes (peaks) are processed in order of height over
// circular lists of the active corners. The result is the skeleton's segments in (x, height, z), with the
// links of a walk around every roof face, so that each outline edge's face can be traced from them.
//
// The outline runs clockwise in the plan (x to the right, z upwards): its inside lies to the right of each edge.
#pragma once

#include <cstdint>
#include <vector>

// A double compared with the skeleton's tolerance: two values are equal when they differ by less than it.
struct SkeletonReal {
    static constexpr double Tolerance = 0.00005;

    double value = 0.0;

    constexpr SkeletonReal() = default;
    constexpr SkeletonReal(double v) : value(v) {}

    bool Equals(SkeletonReal o) const { return value - o.value < Tolerance && o.value - value < Tolerance; }
    bool Less(SkeletonReal o) const { return value < o.value && !Equals(o); }
    bool Greater(SkeletonReal o) const { return value > o.value && !Equals(o); }
};

// Stands for a missing point, distance or height.
constexpr double SkeletonNone = 1.797693e308;

// A point of the skeleton; y is the height above the outline. Two points are at the same place when their x
// and z are equal within the tolerance, whatever their heights.
struct SkeletonPoint {
    SkeletonReal x;
    SkeletonReal y;
    SkeletonReal z;

    bool IsNone() const { return x.value == SkeletonNone; }
    bool SamePlace(const SkeletonPoint& o) const { return x.Equals(o.x) && z.Equals(o.z); }
    static SkeletonPoint None() { return {SkeletonNone, SkeletonNone, SkeletonNone}; }
};

// One outline corner; slope is the pitch (radians) of the roof plane on the edge that starts at this corner.
struct SkeletonInputVertex {
    SkeletonReal x;
    SkeletonReal y;
    SkeletonReal z;
    SkeletonReal slope;
};

// A half-line in the ground plane that rises as it goes: angle is its direction (atan2 of dz, dx), pitch the
// angle at which the height grows along it.
struct SkeletonRay {
    SkeletonPoint origin;
    SkeletonReal angle;
    SkeletonReal pitch;
    // 1 for a corner's path, 0 for an edge.
    uint8_t bisector = 0;

    SkeletonRay() = default;
    // The angle is normalised into [-pi, pi).
    SkeletonRay(const SkeletonPoint& from, double direction, double rise, uint8_t isBisector);
};

// Angles in [-pi, pi).
double NormalizeSkeletonAngle(double angle);

// A corner of the wavefront: an outline corner, or one made where the wavefront changed.
struct SkeletonVertex {
    // Where and at which height the corner appeared.
    SkeletonPoint point;
    // The path it moves along from there.
    SkeletonRay bisector;
    // The outline edges on either side: the one arriving from the previous corner and the one leaving to the
    // next, by their index in the outline (edge i runs from corner i to corner i + 1).
    int32_t leftEdge = -1;
    int32_t rightEdge = -1;
    // Neighbours in its active list, and the corner that replaced it.
    int32_t next = -1;
    int32_t previous = -1;
    int32_t mergedInto = -1;
    uint8_t processed = 0;
    // Its position in the skeleton's vertex list.
    int32_t id = 0;

    // The path as arithmetic: the ground offset per unit of height, or for a level ridge (which runs at
    // the height it was made) the unit direction of the ridge.
    double stepX = 0.0;
    double stepZ = 0.0;
    bool level = false;
    // The corner turns away from the inside, so it may run into an opposite edge.
    bool reflex = false;
    // Counts the events computed for the corner; only the latest is current.
    uint32_t stamp = 0;
};

// A change of the wavefront at a height.
struct SkeletonEvent {
    enum Type : int32_t { Edge = 0, Split = 1 };

    SkeletonPoint point;
    // Edge events: the two corners of the vanishing edge, in list order. Split events: the reflex corner twice.
    int32_t vertexA = -1;
    int32_t vertexB = -1;
    double height = SkeletonNone;
    int32_t type = Edge;

    // The corner whose event this is, and its stamp when it was computed.
    int32_t owner = -1;
    uint32_t stamp = 0;
    // Split events: the corner at the start of the edge that is split.
    int32_t opposite = -1;
    // The order of computation, which breaks ties between events of equal height.
    uint64_t sequence = 0;
};

// One segment of the skeleton, or one outline edge. Each end keeps, for each side of the line, the line
// that follows it in the walk around the face on that side: side 0 is left of the direction from the start
// to the end, side 1 right of it.
struct SkeletonLine {
    SkeletonPoint start;
    int32_t startLinks[2] = {-1, -1};
    SkeletonPoint end;
    int32_t endLinks[2] = {-1, -1};
    // The line's position in the result, -1 for an outline edge until then.
    int32_t id = -1;
    // The skeleton vertices at its ends (after coincident ones are merged).
    int32_t startVertex = -1;
    int32_t endVertex = -1;
};

// The order in which events of equal height are processed: the result is the same either way, and a test
// checks that.
enum class SkeletonTieOrder { FirstComputed, LastComputed };

class RoofSkeleton {
public:
    RoofSkeleton();
    virtual ~RoofSkeleton();

    RoofSkeleton(const RoofSkeleton&) = delete;
    RoofSkeleton& operator=(const RoofSkeleton&) = delete;

    // Runs the construction over one closed outline. Consecutive corners at the same place count as one.
    void Build(const std::vector<SkeletonInputVertex>& polygon);
    // The skeleton's lines, outline edges first, each numbered by its position, with the links of the
    // walk around every face. Empty, with false, when the construction failed or its lines do not close a
    // face over every edge of the polygon (the one Build was given).
    bool Result(std::vector<SkeletonLine>& out, const std::vector<SkeletonInputVertex>& polygon);

    void SetTieOrder(SkeletonTieOrder order) { tieOrder = order; }

    // The walk around the face of the outline edge from corner a to corner b, following the links that
    // Result recorded: a, b, then the skeleton's points from b's side back to a's. False when no line runs
    // from a to b or the walk breaks off.
    static bool TraceFace(const std::vector<SkeletonLine>& lines, double ax, double az, double bx, double bz,
                          std::vector<SkeletonPoint>& out);

    // The link slot that a walk keeping its face on its left reads when it leaves a line at that end.
    static int32_t WalkSide(bool leavesAtEnd) { return leavesAtEnd ? 0 : 1; }

private:
    struct Edge;
    struct Candidate;

    int32_t CreateVertex(double x, double height, double z, int32_t leftEdge, int32_t rightEdge);
    void SetPath(SkeletonVertex& v);
    void PositionAt(const SkeletonVertex& v, double height, double& x, double& z) const;
    Candidate EdgeCandidate(const SkeletonVertex& v, const SkeletonVertex& n) const;
    Candidate SplitCandidate(const SkeletonVertex& v) const;
    void ComputeEvent(int32_t vertex);
    void RecomputeList(int32_t member);
    int32_t ListSize(int32_t member) const;
    void AddLine(int32_t from, int32_t to);

    int32_t MergeCorners(const SkeletonEvent& event);
    void HandleEdge(const SkeletonEvent& event);
    void HandlePeak(const SkeletonEvent& event);
    void HandleSplit(const SkeletonEvent& event);
    void CloseList(int32_t a, int32_t b);
    bool IsCurrent(const SkeletonEvent& event) const;

    void Push(SkeletonEvent event);
    SkeletonEvent Pop();
    bool Before(const SkeletonEvent& a, const SkeletonEvent& b) const;

    bool ValidateOutlines(const std::vector<SkeletonInputVertex>& polygon);
    int32_t NextLineAround(int32_t line, bool atEnd, const std::vector<std::vector<int32_t>>& around) const;

    std::vector<Edge> edges;
    std::vector<SkeletonEvent> queue;
    std::vector<SkeletonVertex> vertices;
    std::vector<SkeletonLine> lines;
    std::vector<SkeletonLine> outlineLines;
    int32_t inputCount = 0;

    SkeletonTieOrder tieOrder = SkeletonTieOrder::FirstComputed;
    uint64_t sequence = 0;
    double currentHeight = 0.0;
    // Set when the input or the construction went wrong; the result is then empty.
    bool failed = false;
};
