// The geometry of deck stairs: the stringers at both sides, the underside, bottom and back, the treads and
// risers, a closing board under a deep frame, and the railings from a post at the foot up to the deck.
#include "objects/buildings/DeckStairs.h"

#include "document/ClassIds.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "geometry/Constants.h"
#include "objects/buildings/Deck.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float PanelUvScale = 0.08f;
constexpr float TreadUvScale = 0.03f;
// A flight never has more steps than this, however low its rise is against its height.
constexpr int32_t MaxSteps = 1000;

// A polygon of a side panel, its points no lower than the floor; nothing when it has no area left.
void AddPanel(MeshBuilder& builder, std::vector<Vec3> points, const Vec3& normal, float floor) {
    for (Vec3& p : points) {
        p.y = std::max(p.y, floor);
    }
    std::vector<Vec3> kept;
    for (const Vec3& p : points) {
        if (kept.empty() || (p - kept.back()).Length() > 1e-4f) {
            kept.push_back(p);
        }
    }
    while (kept.size() > 1 && (kept.back() - kept.front()).Length() <= 1e-4f) {
        kept.pop_back();
    }
    if (kept.size() < 3) {
        return;
    }
    Vec3 area = Vec3(0, 0, 0);
    for (size_t i = 0; i < kept.size(); ++i) {
        area = area + kept[i].Cross(kept[(i + 1) % kept.size()]);
    }
    if (area.Length() < 1e-4f) {
        return;
    }
    Matrix mapping;
    mapping.AlongSegment(Vec3(0, 0, 0), Vec3(0, 0, 1), normal, PanelUvScale);
    builder.AddConcavePoly(kept, normal, mapping);
}

// A quad no lower than the floor; nothing when it is flattened to a line.
void AddFloorQuad(MeshBuilder& builder, Vec3 a, Vec3 b, Vec3 c, Vec3 d, float floor, float uvScale) {
    for (Vec3* p : {&a, &b, &c, &d}) {
        p->y = std::max(p->y, floor);
    }
    if ((b - a).Cross(d - a).Length() < 1e-4f && (c - b).Cross(d - b).Length() < 1e-4f) {
        return;
    }
    builder.AddQuad(a, b, c, d, uvScale);
}

} // namespace

StairsSteps CountStairs(float height, float rise, float run) {
    StairsSteps flight;
    const float steps = (height - 0.01f) / rise;
    flight.count = std::isfinite(steps) && steps > 0.0f ? int32_t(std::min(steps, float(MaxSteps))) : 0;
    flight.stepRise = height / float(flight.count + 1);
    flight.totalRun = float(flight.count) * run;
    flight.treads = std::max(flight.count, 1);
    return flight;
}

void BuildStairSteps(MeshBuilder& steps, MeshBuilder& treads, const StairsSteps& flight, float width, float height,
                     float run, float frameHeight) {
    const float h = width * 0.5f;
    const int32_t n = flight.treads;
    const float v = flight.stepRise;
    const float t = float(n) * run;
    const float floor = -height;
    // 1. The side panels: the profile of the steps over the underside's slope.
    std::vector<Vec3> side = {Vec3(-h, -height, -t), Vec3(-h, -height, run - t), Vec3(-h, -2 * v, 0)};
    for (int32_t k = 1; k <= n; ++k) {
        side.emplace_back(-h, -float(k) * v, -float(k - 1) * run);
        side.emplace_back(-h, -float(k) * v, -float(k) * run);
    }
    AddPanel(steps, side, Vec3(-1, 0, 0), floor);
    std::vector<Vec3> other;
    for (auto it = side.rbegin(); it != side.rend(); ++it) {
        other.emplace_back(h, it->y, it->z);
    }
    AddPanel(steps, other, Vec3(1, 0, 0), floor);
    // 2. The underside, the bottom and the back.
    AddFloorQuad(steps, Vec3(-h, -height, run - t), Vec3(h, -height, run - t), Vec3(h, -2 * v, 0), Vec3(-h, -2 * v, 0),
                 floor, PanelUvScale);
    // The bottom faces the ground (a quad faces the way its corners turn).
    AddFloorQuad(steps, Vec3(-h, -height, -t), Vec3(h, -height, -t), Vec3(h, -height, run - t),
                 Vec3(-h, -height, run - t), floor, PanelUvScale);
    AddFloorQuad(steps, Vec3(h, -v, 0), Vec3(-h, -v, 0), Vec3(-h, -2 * v, 0), Vec3(h, -2 * v, 0), floor, PanelUvScale);
    // 3. The closing board, when the top tread lies more than the frame's depth below the deck.
    if (1.0f - v < -frameHeight) {
        steps.AddQuad(Vec3(-h, -frameHeight, 0), Vec3(h, -frameHeight, 0), Vec3(h, 1 - v, 0), Vec3(-h, 1 - v, 0),
                      PanelUvScale);
        steps.AddQuad(Vec3(h, -frameHeight, 0), Vec3(-h, -frameHeight, 0), Vec3(-h, 1 - v, 0), Vec3(h, 1 - v, 0),
                      PanelUvScale);
    }
    // 4. The treads, each with a unit of nosing over the next step.
    for (int32_t k = 1; k <= n; ++k) {
        const float y = -float(k) * v;
        treads.AddBox(BoundingBox(Vec3(-h, y, -float(k) * run - 1), Vec3(h, y + 1, -float(k - 1) * run)),
                      Matrix::Identity(), TreadUvScale, true, true);
    }
    // 5. The risers.
    for (int32_t k = 1; k <= n; ++k) {
        const float z = -float(k) * run;
        AddFloorQuad(steps, Vec3(-h, -float(k) * v, z), Vec3(h, -float(k) * v, z), Vec3(h, -float(k + 1) * v, z),
                     Vec3(-h, -float(k + 1) * v, z), floor, PanelUvScale);
    }
}

void BuildStairRailing(ModelNode& root, MeshBuilder& builder, float x, float height, const StairsSteps& flight,
                       float railHeight, float railSpacing, const std::vector<Mesh*>& capMeshes,
                       const Material& material) {
    const float v = flight.stepRise;
    const float t = flight.totalRun;
    const float r = railHeight;
    // 1. The post at the foot of the flight, outside its side.
    const float postTop = v - height + r + 2.5f;
    builder.AddBox(BoundingBox(Vec3(x - 3.5f, -height, -t), Vec3(x, postTop, 3.5f - t)), Matrix::Identity(),
                   PanelUvScale, true, false);
    // 2. Its cap.
    if (!capMeshes.empty()) {
        auto cap = std::make_unique<ModelNode>("Cap", root.GetModel());
        cap->SetMatrix(Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x - 1.75f, postTop, 1.75f - t, 1));
        for (const Mesh* mesh : capMeshes) {
            auto copy = std::make_unique<Mesh>(*mesh);
            copy->material = material;
            cap->AddMesh(std::move(copy));
        }
        root.AddChild(std::move(cap));
    }
    // 3. The hand rail and the lower rail, climbing from the post to the deck's edge.
    const float a = std::atan((height - v) / (t - 1.75f));
    const float length = (t - 1.75f) / std::cos(a);
    for (const float y : {v - height + r, v - height + 4.0f}) {
        Matrix rail = Matrix::RotationX(HalfPi - a);
        rail.Translate(x - 0.125f, y, 1.75f - t);
        builder.AddBox(BoundingBox(Vec3(-3.25f, 0, 0), Vec3(0, length, 1.5f)), rail, PanelUvScale, true, false);
    }
    // 4. Balusters between them.
    const float fit = t / (railSpacing + 1.0f);
    const int32_t n = fit >= 1.0f ? int32_t(std::min(fit, float(MeshBuilder::MaxVertices))) : 0;
    const Vec3 top(x - 1.625f, -0.75f, 0);
    const Vec3 foot(x - 1.625f, v - height - 0.75f, 1.75f - t);
    for (int32_t k = 1; k <= n; ++k) {
        Matrix at;
        at.Translate(top + (foot - top) * (float(k) / float(n + 1)));
        builder.AddBox(BoundingBox(Vec3(-0.5f, 4.75f, -0.5f), Vec3(0.5f, r - 0.75f, 0.5f)), at, PanelUvScale, true,
                       false);
    }
}

float DeckStairs::StairsAutoHeight(Deck& deck, float rise, float run, const Matrix& matrix, float current) {
    Scene* scene = Scene::Get();
    if (scene == nullptr) {
        return current;
    }
    const Vec3 start = matrix.GetTranslation();
    const Vec3 end = Vec3(0, -600 * rise, -600 * run).Transform(matrix);
    RayQuery query(
        start, end, RayQueryFlags::Terrain | RayQueryFlags::Objects,
        [](RayQuery&, Object* object) {
            return object->IsKindOf(ClassIds::Deck) || object->IsKindOf(ClassIds::Building);
        },
        nullptr, &deck);
    scene->RayPick(query);
    if (!query.HasHit()) {
        return current;
    }
    return std::max(rise, start.y - query.hitPoint.y);
}

float DeckStairs::BuildStairs(Deck& deck, Model& model, const StairsShape& shape) {
    // 1. A new root with the stairs' transform and a node for the flight.
    model.Touch();
    const Matrix transform = model.GetRoot().GetMatrix();
    auto root = std::make_unique<ModelNode>("", &model);
    root->SetMatrix(transform);
    auto stairsNode = std::make_unique<ModelNode>("Stairs", &model);
    ModelNode& stairs = *stairsNode;
    root->AddChild(std::move(stairsNode));
    ModelNode& rootNode = *root;
    model.SetRoot(std::move(root));

    // 2., 3. The height and the steps.
    float height = shape.height;
    if (shape.autoHeight) {
        height = StairsAutoHeight(deck, shape.rise, shape.run, transform, height);
    }
    const StairsSteps flight = CountStairs(height, shape.rise, shape.run);

    // 4., 5. The steps in the deck's wood.
    Material stepsMaterial(Color(1, 1, 1, 1), deck.GetTexture(), ShaderRow::Model, false);
    Material treadsMaterial(Color(1, 1, 1, 1), deck.GetTexture(), ShaderRow::Model, false);
    MeshBuilder steps(WeldMode::Weld);
    MeshBuilder treads(WeldMode::Weld);
    BuildStairSteps(steps, treads, flight, shape.width, height, shape.run, deck.GetShape().frameHeight);

    // 6. The railings; a flight of one tread has no run for them.
    if (flight.totalRun > 0.0f) {
        std::vector<Mesh*> capMeshes;
        if (Model* cap = deck.GetCapModel()) {
            cap->Touch();
            cap->CollectMeshes(capMeshes);
        }
        const DeckShape& deckShape = deck.GetShape();
        if (shape.leftRailing) {
            BuildStairRailing(rootNode, steps, -shape.width * 0.5f, height, flight, deckShape.railHeight,
                              deckShape.railSpacing, capMeshes, stepsMaterial);
        }
        if (shape.rightRailing) {
            BuildStairRailing(rootNode, steps, shape.width * 0.5f + 3.5f, height, flight, deckShape.railHeight,
                              deckShape.railSpacing, capMeshes, stepsMaterial);
        }
    }

    // 7. The meshes.
    stairs.AddMesh(steps.CreateMesh(stepsMaterial, false));
    stairs.AddMesh(treads.CreateMesh(treadsMaterial, false));
    model.SetBoundsStale();
    return height;
}
