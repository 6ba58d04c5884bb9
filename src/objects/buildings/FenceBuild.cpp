// The geometry of fences: the line cut into sections no longer than the post spacing, and in each section
// a post at its start, its rails and its boards, copied from the part models and stretched to size; a
// stepped section stays level at the highest ground under it.
#include "objects/buildings/Fence.h"

#include "core/App.h"
#include "geometry/Constants.h"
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

// The part models' reference sizes.
constexpr float PostModelHeight = 72.0f;
constexpr float RailModelLength = 72.0f;
constexpr float BoardModelWidth = 6.0f;
constexpr float BoardModelHeight = 72.0f;
// Posts are 3.5 wide; boards stand 1.25 off the post line.
constexpr float PostWidth = 3.5f;
constexpr float HalfPost = 1.75f;
constexpr float BoardSetBack = 1.25f;
constexpr float BoardInset = 3.0f;
// The ground along a section is sampled every unit, at most this many times.
constexpr int32_t MaxGroundSamples = 4096;
constexpr float SamePointTolerance = 1e-6f;

float HorizontalDistance(const Vec3& a, const Vec3& b) { return std::hypot(b.x - a.x, b.z - a.z); }

bool SamePoint(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) <= SamePointTolerance && std::fabs(a.y - b.y) <= SamePointTolerance &&
           std::fabs(a.z - b.z) <= SamePointTolerance;
}

std::vector<Mesh*> MeshesOf(Model* model) {
    std::vector<Mesh*> meshes;
    if (model != nullptr) {
        model->Touch();
        model->UpdateTransforms();
        model->CollectMeshes(meshes);
    }
    return meshes;
}

struct PartMeshes {
    std::vector<Mesh*> board;
    std::vector<Mesh*> cap;
    std::vector<Mesh*> post;
    std::vector<Mesh*> rail;
};

void AddFencePost(MeshBuilder& builder, const PartMeshes& parts, const Vec3& position, float height, float heading) {
    Matrix post;
    post.RotateY(heading);
    post.Scale(1.0f, height / PostModelHeight, 1.0f);
    post.Translate(position);
    builder.AddMeshes(parts.post, &post);
    if (!parts.cap.empty()) {
        Matrix cap;
        cap.RotateY(heading);
        cap.Translate(position.x, position.y + height, position.z);
        builder.AddMeshes(parts.cap, &cap);
    }
}

void AddFenceRail(MeshBuilder& builder, const PartMeshes& parts, const Matrix& placement, float length) {
    Matrix rail = Matrix::Scaling(length / RailModelLength, 1.0f, 1.0f);
    // The model's X axis turns to Z, which the placement points along the section.
    rail.RotateY(-HalfPi);
    rail *= placement;
    builder.AddMeshes(parts.rail, &rail);
}

void AddFenceRails(MeshBuilder& builder, const PartMeshes& parts, const Vec3& start, float postHeight, int32_t rails,
                   const Vec3& direction, float length, float lowest) {
    Matrix placement;
    placement.OrientTowards(Vec3(), direction, Vec3(0, 1, 0));
    if (rails == 1) {
        Matrix at = placement;
        at.Translate(start + Vec3(0, postHeight * 0.5f, 0));
        AddFenceRail(builder, parts, at, length);
        return;
    }
    const float low = start.y + lowest;
    const float high = start.y + postHeight - lowest;
    const float step = (std::max(high, low) - low) / float(rails - 1);
    for (int32_t k = 0; k < rails; ++k) {
        Matrix at = placement;
        at.Translate(start.x, low + float(k) * step, start.z);
        AddFenceRail(builder, parts, at, length);
    }
}

// The boards between two posts; how many were placed (none when the section is too short, and never more
// than the limits allow).
int32_t AddFenceBoards(MeshBuilder& builder, const PartMeshes& parts, const Vec3& start, const Vec3& end, float heading,
                       const FenceStyle& style, bool switchSides, int32_t allowed) {
    const float spacing = style.boardSpacing;
    const float width = style.boardWidth;
    if (!(spacing + width >= 1e-6f)) {
        return 0;
    }
    const float h = HorizontalDistance(start, end);
    const float fit = (h - spacing - PostWidth) / (spacing + width);
    if (!(fit >= 1.0f) || allowed < 1) {
        return 0;
    }
    const int32_t n = int32_t(std::min({fit, float(FenceLimits::MaxBoardsPerSection), float(allowed)}));
    Matrix board;
    board.Translate(BoardInset, 0.0f, switchSides ? -BoardSetBack : BoardSetBack);
    board.Scale(width / BoardModelWidth, (style.boardHeight - style.boardOffset) / BoardModelHeight, 1.0f);
    board.RotateY(heading);
    const float gap = (h - PostWidth - float(n) * width) / float(n + 1);
    const float step = (width + gap) / h;
    const float first = gap / (h - PostWidth) + HalfPost / h;
    const float y0 = start.y + style.boardOffset;
    const float dy = n > 1 ? (end.y - start.y) / float(n - 1) : 0.0f;
    for (int32_t k = 0; k < n; ++k) {
        Vec3 position = start + (end - start) * (first + float(k) * step);
        position.y = y0 + float(k) * dy;
        Matrix placed = board;
        placed.Translate(position);
        builder.AddMeshes(parts.board, &placed);
    }
    return n;
}

} // namespace

float MaxGroundAlong(const Vec3& a, const Vec3& b) {
    float highest = b.y;
    const float length = (b - a).Length();
    if (!std::isfinite(length)) {
        return highest;
    }
    const float step = std::max(1.0f, length / float(MaxGroundSamples));
    const Vec3 direction = length > 0.0f ? (b - a) * (1.0f / length) : Vec3();
    for (float d = 0.0f; d < length; d += step) {
        highest = std::max(highest, GroundHeight(a + direction * d));
    }
    return highest;
}

void BuildFenceSections(const std::vector<Vec3>& points, std::vector<FenceSection>& sections, float postSpacing,
                        bool stepped, bool closed) {
    sections.clear();
    const size_t count = points.size();
    if (count == 0) {
        return;
    }
    // A spacing that would never move on (or is no number) is built with the default spacing.
    const float spacing = postSpacing > FenceLimits::MinPostSpacing ? postSpacing : FenceLimits::DefaultPostSpacing;
    Vec3 start = points[0];
    size_t i = 1;
    while (i <= count && (closed || i < count)) {
        const Vec3& next = i == count ? points[0] : points[i];
        const float h = HorizontalDistance(start, next);
        if (!(h > FenceLimits::MinPostSpacing)) {
            ++i;
            continue;
        }
        if (sections.size() >= size_t(FenceLimits::MaxSections)) {
            App::Get().Log("BuildFenceSections: the fence stops after %d sections", FenceLimits::MaxSections);
            return;
        }
        Vec3 end = start + (next - start) * (std::min(spacing, h) / h);
        end.y = GroundHeight(end);
        sections.push_back({start, end, stepped ? MaxGroundAlong(start, end) : start.y});
        start = end;
        if (spacing >= h) {
            ++i;
        }
    }
}

bool BuildFence(Model& model, const FenceParts& parts, const ControlPointOutline& outline, const FenceStyle& style,
                const FenceLayout& layout, Texture* texture) {
    // 1. The parts' meshes and a new root raised by the elevation.
    PartMeshes meshes;
    meshes.board = MeshesOf(parts.board);
    meshes.cap = MeshesOf(parts.cap);
    meshes.post = MeshesOf(parts.post);
    meshes.rail = MeshesOf(parts.rail);
    model.Touch();
    auto root = std::make_unique<ModelNode>("", &model);
    root->SetMatrix(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, layout.elevation, 0, 1));
    ModelNode& node = *root;
    model.SetRoot(std::move(root));

    // 2. The points in the world, the material, and whether the line closes on its first point.
    std::vector<Vec3> points = outline.GetLocalPoints();
    outline.GetMatrix().TransformPoints(points.data(), int(points.size()));
    Material material(Color(1, 1, 1, 1), texture, ShaderRow::Model, false);
    material.SetDetailTexture(::GetTexture(Fence::DetailTexture, false));
    const bool closed = points.size() >= 3 && SamePoint(points.back(), points.front());

    // 3. The sections.
    std::vector<FenceSection> sections;
    BuildFenceSections(points, sections, style.postSpacing, layout.stepped, closed);

    // 4. Each section's post, rails and boards as one mesh.
    const int32_t rails = std::clamp(style.numRails, 0, FenceLimits::MaxRails);
    int32_t boardsLeft = FenceLimits::MaxBoardsPerFence;
    for (size_t i = 0; i < sections.size(); ++i) {
        const FenceSection& section = sections[i];
        MeshBuilder builder(WeldMode::Plain);
        Vec3 s = section.start;
        Vec3 u = section.end;
        float postHeight = style.postHeight;
        if (layout.stepped) {
            s.y = section.height;
            u.y = section.height;
            // The post reaches from the ground up to the higher of the two levels it stands between.
            float top = style.postHeight + section.height;
            if (i > 0 || closed) {
                const FenceSection& previous = i > 0 ? sections[i - 1] : sections.back();
                top = std::max(top, style.postHeight + previous.height);
            }
            postHeight = top - section.start.y;
        }
        Vec3 d = u - s;
        const float length = d.Length();
        if (length > 1e-6f) {
            d = d * (1.0f / length);
        }
        const float heading = HeadingAngle(d);
        AddFencePost(builder, meshes, section.start, postHeight, heading);
        if (rails != 0) {
            AddFenceRails(builder, meshes, s, style.postHeight, rails, d, length, style.railOffset + HalfPost);
        }
        if (style.railStyle != Fence::RailRanch) {
            boardsLeft -= AddFenceBoards(builder, meshes, s, u, heading, style, layout.switchSides, boardsLeft);
        }
        if (!closed && i + 1 == sections.size()) {
            Vec3 base = section.end;
            if (layout.stepped) {
                base.y = section.height;
            }
            AddFencePost(builder, meshes, base, style.postHeight, heading);
        }
        if (!builder.GetIndices().empty()) {
            node.AddMesh(builder.CreateMesh(material, false));
        }
    }
    model.SetBoundsStale();
    return true;
}
