// The geometry of decks: the board surface on top and below, the frame round the edge, the railing posts
// with their caps, the posts down to the ground on a grid, and a railing along every edge whose flag is
// set, with a gap where stairs stand.
#include "objects/buildings/Deck.h"

#include "core/App.h"
#include "geometry/Constants.h"
#include "geometry/Plane.h"
#include "geometry/PointList.h"
#include "geometry/ScalarMath.h"
#include "objects/buildings/HardscapeLocal.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>

using namespace Hardscape;

namespace {

constexpr float HalfPost = 1.75f;
constexpr float PostUvScale = 0.08f;
// The board texture repeats every 33.3 units.
constexpr float BoardUvScale = 0.03f;
// Railing posts reach this far above the rail height; their caps sit there.
constexpr float PostAboveRail = 2.5f;
// The ground posts' grid: 7 in from the outline's box, 12 between the tries of a row, a row every 48 once
// a row has held two posts, and one more post per 51.5 units between the two of a row.
constexpr float GridInset = 7.0f;
constexpr float GridStep = 12.0f;
constexpr float RowStep = 48.0f;
constexpr float PostsPerUnit = 0.019417476f;
// A deck from a document may be far larger than any garden: its grid stops after this many rows and
// tries, and after this many posts, so that it is built within a frame. A deck over the whole ground
// (2,688 square) has about 3,000.
constexpr int32_t MaxGridSteps = 1024;
constexpr int32_t MaxGroundPosts = 16384;
// A railing holds at most this many balusters: 1,024 at the usual spacing run for over 400 feet, twice
// across the whole ground. A longer edge, such as one to a point miles away, spreads them out instead of
// building a mesh too large to draw.
constexpr int32_t MaxBalusters = 1024;

// The vertices of a post's box with both end faces: six faces of four.
constexpr size_t PostVertices = 24;

float Heading(const Vec3& from, const Vec3& to) { return HeadingAngle(to - from); }

} // namespace

void SplitDeckEdgesAtStairs(const std::vector<DeckStairsGap>& stairs, std::vector<Vec3>& points,
                            std::vector<uint8_t>& flags, const std::vector<int32_t>& ids) {
    const size_t n = points.size();
    if (n < 2 || flags.size() != n || ids.size() != n) {
        return;
    }
    // The pieces after each gap take the flag the edge was drawn with, however many stairs share it.
    const std::vector<uint8_t> drawn = flags;
    std::vector<DeckSplitPoint> splits;
    for (const DeckStairsGap& gap : stairs) {
        const auto found = std::find(ids.begin(), ids.end(), gap.id);
        if (found == ids.end()) {
            continue;
        }
        const int32_t i = int32_t(found - ids.begin());
        const float length = (points[(size_t(i) + 1) % n] - points[size_t(i)]).Length();
        if (!(length > 0.0f) || !std::isfinite(gap.dist) || !std::isfinite(gap.width)) {
            continue;
        }
        const float half = (gap.width + 3.5f) * 0.5f / length;
        const float t0 = std::clamp(gap.dist - half, 0.0f, 1.0f);
        const float t1 = std::clamp(gap.dist + half, 0.0f, 1.0f);
        const float margin = 3.5f / length;
        if (t0 > margin) {
            splits.push_back({i, t0, 0});
        } else {
            flags[size_t(i)] = 0;
        }
        if (1.0f - margin > t1) {
            splits.push_back({i, t1, drawn[size_t(i)]});
        }
    }
    std::sort(splits.begin(), splits.end(), [](const DeckSplitPoint& a, const DeckSplitPoint& b) {
        return a.edge != b.edge ? a.edge < b.edge : a.t < b.t;
    });
    std::vector<Vec3> newPoints;
    std::vector<uint8_t> newFlags;
    size_t s = 0;
    for (size_t i = 0; i < n; ++i) {
        newPoints.push_back(points[i]);
        newFlags.push_back(flags[i]);
        const Vec3& a = points[i];
        const Vec3& b = points[(i + 1) % n];
        for (; s < splits.size() && splits[s].edge == int32_t(i); ++s) {
            newPoints.push_back(a + (b - a) * splits[s].t);
            newFlags.push_back(uint8_t(splits[s].flag));
        }
    }
    points = std::move(newPoints);
    flags = std::move(newFlags);
}

void AddDeckGroundPost(const Vec3& position, MeshBuilder& builder) {
    const float ground = GroundHeight(position);
    if (!(ground < position.y - 1.0f)) {
        return;
    }
    Matrix at;
    at.Translate(position.x, 0.0f, position.z);
    builder.AddBox(BoundingBox(Vec3(-HalfPost, ground, -HalfPost), Vec3(HalfPost, position.y, HalfPost)), at,
                   PostUvScale, true, true);
}

void BuildDeckRailing(MeshBuilder& builder, const Vec3& a, const Vec3& b, float railHeight, float railSpacing) {
    const float heading = Heading(a, b);
    const float length = (b - a).Length();
    const float fit = length / (railSpacing + 1.0f);
    const int32_t n = fit >= 1.0f ? int32_t(std::min(fit, float(MaxBalusters))) : 0;
    for (int32_t k = 1; k <= n; ++k) {
        const Vec3 p = a + (b - a) * (float(k) / float(n + 1));
        Matrix at = Matrix::RotationY(heading);
        at.Translate(p.x, 0.0f, p.z);
        builder.AddBox(BoundingBox(Vec3(-0.5f, p.y + 4.0f, -0.5f), Vec3(0.5f, p.y + railHeight - 1.5f, 0.5f)), at,
                       PostUvScale, true, false);
    }
    for (const float y : {a.y + railHeight - 1.5f, a.y + 4.0f - 1.5f}) {
        Matrix rail = Matrix::RotationX(HalfPi);
        rail.RotateY(heading + HalfPi);
        rail.Translate(a.x, y, a.z);
        builder.AddBox(BoundingBox(Vec3(-1.625f, 0, -1.5f), Vec3(1.625f, length, 0)), rail, PostUvScale, true, true);
    }
}

void BuildDeckBody(ModelNode& root, MeshPieces& boards, MeshPieces& frame, const std::vector<Vec3>& points,
                   const std::vector<uint8_t>& flags, const DeckShape& shape, float deckTop,
                   const std::vector<Mesh*>& capMeshes, const Material& frameMaterial) {
    const size_t n = points.size();
    if (n < 3) {
        return;
    }
    BoundingBox box;
    for (const Vec3& p : points) {
        box.Extend(p);
    }
    // 1. The boards' mapping: one repeat per 33.3 units, turned by the board direction.
    Matrix mapping;
    mapping.Translate(box.GetCenter().Negate());
    mapping.RotateX(-HalfPi);
    mapping.Scale(BoardUvScale, BoardUvScale, 1.0f);
    mapping.RotateZ(shape.boardDir * 0.017453292f);
    // 2., 3. The top and the underside.
    boards.AddConcavePoly(points, Vec3(0, 1, 0), mapping);
    std::vector<Vec3> low = points;
    for (Vec3& p : low) {
        p.y -= shape.frameHeight;
    }
    boards.AddConcavePoly(low, Vec3(0, -1, 0), mapping);
    // 4. The frame round the edge.
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const std::vector<Vec3> quad = {low[i], low[j], points[j], points[i]};
        Vec3 normal = PolygonNormal(quad);
        if (normal.Normalize() < Tolerance) {
            continue;
        }
        Matrix along;
        along.AlongSegment(quad[1], quad[2], normal, PostUvScale);
        frame.AddConcavePoly(quad, normal, along);
    }
    // 5. A railing post at every corner that a railing reaches, and its cap.
    for (size_t k = 0; k < n; ++k) {
        const size_t before = k == 0 ? n - 1 : k - 1;
        if (flags[k] == 0 && flags[before] == 0) {
            continue;
        }
        const float heading = Heading(points[k], points[(k + 1) % n]);
        Matrix at = Matrix::RotationY(heading);
        at.Translate(points[k].x, 0.0f, points[k].z);
        const float top = deckTop + shape.railHeight + PostAboveRail;
        frame.WithRoomFor(PostVertices)
            .AddBox(BoundingBox(Vec3(-HalfPost, deckTop - shape.frameHeight, -HalfPost), Vec3(HalfPost, top, HalfPost)),
                    at, PostUvScale, true, true);
        if (!capMeshes.empty()) {
            auto cap = std::make_unique<ModelNode>("Cap", root.GetModel());
            Matrix placed = Matrix::RotationY(heading);
            placed.Translate(points[k].x, top, points[k].z);
            cap->SetMatrix(placed);
            for (const Mesh* mesh : capMeshes) {
                auto copy = std::make_unique<Mesh>(*mesh);
                copy->material = frameMaterial;
                cap->AddMesh(std::move(copy));
            }
            root.AddChild(std::move(cap));
        }
    }
    // 6. Posts down to the ground on a grid inside the outline.
    const float bottom = deckTop - shape.frameHeight;
    const float x0 = box.min.x + GridInset;
    const float x1 = box.max.x - GridInset;
    int32_t posts = 0;
    // Each place on the grid counts, whether or not the ground there is low enough for a post.
    auto groundPost = [&](float x, float z) {
        if (posts == MaxGroundPosts) {
            App::Get().Log("BuildDeckBody: the ground posts stop after %d", MaxGroundPosts);
        }
        if (posts++ < MaxGroundPosts) {
            AddDeckGroundPost(Vec3(x, bottom, z), frame.WithRoomFor(PostVertices));
        }
    };
    bool placedRow = false;
    int32_t rows = 0;
    for (float z = box.min.z + GridInset; z < box.max.z - GridInset && rows < MaxGridSteps; ++rows) {
        bool second = false;
        float first = 0.0f;
        bool found = false;
        int32_t steps = 0;
        for (float x = x0; x < x1 && steps < MaxGridSteps; x += GridStep, ++steps) {
            if (PointInPolygonXZ(points, Vec2(x, z))) {
                first = x;
                found = true;
                break;
            }
        }
        if (found) {
            groundPost(first, z);
            steps = 0;
            for (float x = x1; x > x0 && steps < MaxGridSteps; x -= GridStep, ++steps) {
                if (!PointInPolygonXZ(points, Vec2(x, z))) {
                    continue;
                }
                groundPost(x, z);
                second = true;
                const float d = x - first;
                const int32_t between = int32_t(std::min(d * PostsPerUnit, float(MaxGridSteps)));
                for (int32_t k = 1; k <= between; ++k) {
                    const float px = first + d * float(k) / float(between + 1);
                    if (PointInPolygonXZ(points, Vec2(px, z))) {
                        groundPost(px, z);
                    }
                }
                break;
            }
        }
        placedRow = placedRow || second;
        z += placedRow ? RowStep : GridStep;
    }
}

void BuildDeck(Model& model, Model* capModel, ControlPointOutline& outline, Texture* texture, Texture* boardTexture,
               const DeckShape& shape, float& deckTop, const std::vector<DeckStairsGap>& stairs) {
    // 1. A new root with its node of meshes.
    model.Touch();
    auto root = std::make_unique<ModelNode>("", &model);
    auto deckNode = std::make_unique<ModelNode>("Deck", &model);
    ModelNode& deck = *deckNode;
    root->AddChild(std::move(deckNode));
    ModelNode& rootNode = *root;
    model.SetRoot(std::move(root));
    std::vector<Mesh*> capMeshes;
    if (capModel != nullptr) {
        capModel->Touch();
        capModel->CollectMeshes(capMeshes);
    }

    // 2. The points in the world, all at the deck top.
    std::vector<Vec3> points = outline.GetLocalPoints();
    const size_t n = points.size();
    outline.GetMatrix().TransformPoints(points.data(), int(n));
    float highest = -FarValue;
    for (const Vec3& p : outline.GetCurve().points) {
        highest = std::max(highest, p.y);
    }
    if (highest == -FarValue) {
        for (const Vec3& p : points) {
            highest = std::max(highest, p.y);
        }
    }
    deckTop = (highest == -FarValue ? 0.0f : highest) + shape.elevation;
    for (Vec3& p : points) {
        p.y = deckTop;
    }

    // 3. The railing flags, with the stairs' gaps.
    std::vector<uint8_t> flags(n, 0);
    std::vector<int32_t> ids(n, 0);
    const bool hasFlags = outline.GetChannelCount() > 0 && outline.Channel(0).values.size() == n;
    for (size_t i = 0; i < n; ++i) {
        flags[i] = hasFlags && outline.Channel(0).values[i] > 0.0f ? 1 : 0;
        ids[i] = outline.GetPointId(int32_t(i));
    }
    SplitDeckEdgesAtStairs(stairs, points, flags, ids);

    // 4. The polygon always winds with its normal up; each flag stays with its edge.
    if (points.size() >= 3 && PolygonNormal(points).y < 0.0f) {
        std::reverse(points.begin(), points.end());
        std::reverse(flags.begin(), flags.end());
        std::rotate(flags.begin(), flags.begin() + 1, flags.end());
    }

    // 5. Materials, builders and the body.
    Texture* detail = ::GetTexture(Deck::DetailTexture, false);
    Material boardMaterial(Color(1, 1, 1, 1), boardTexture, ShaderRow::Model, false);
    boardMaterial.SetDetailTexture(detail);
    Material frameMaterial(Color(1, 1, 1, 1), texture, ShaderRow::Model, false);
    frameMaterial.SetDetailTexture(detail);
    // The boards and the frame each go into as many meshes as they fill: a deck of many corners and ground
    // posts passes what one mesh's 16-bit indices reach.
    MeshPieces boards(WeldMode::Weld, boardMaterial, false);
    MeshPieces frame(WeldMode::Weld, frameMaterial, false);
    BuildDeckBody(rootNode, boards, frame, points, flags, shape, deckTop, capMeshes, frameMaterial);

    // 6. A railing along every flagged edge, each one mesh.
    const size_t m = points.size();
    for (size_t i = 0; i < m && m >= 3; ++i) {
        if (flags[i] == 0) {
            continue;
        }
        MeshBuilder railing(WeldMode::Weld);
        BuildDeckRailing(railing, points[i], points[(i + 1) % m], shape.railHeight, shape.railSpacing);
        deck.AddMesh(railing.CreateMesh(frameMaterial, false));
    }

    // 7. The boards, then the frame.
    for (MeshPieces* pieces : {&boards, &frame}) {
        for (std::unique_ptr<Mesh>& mesh : pieces->TakeMeshes()) {
            deck.AddMesh(std::move(mesh));
        }
    }

    // 8. The outline shows at the deck's height.
    outline.DropToTerrain(DrapeMode::None, deckTop, -1);
    model.SetBoundsStale();
}
