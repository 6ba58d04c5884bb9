// Rock borders: the outline draped on the ground and filled with the rocks of a rock-border model, their
// keys (older documents' "Path" skipped) and their rows.
#include "objects/landscape/RockBorder.h"

#include "core/Persist.h"
#include "document/LightmapContext.h"
#include "document/ModelLighting.h"
#include "document/OutlineProperties.h"
#include "document/PropertyTable.h"
#include "document/RayQuery.h"
#include "geometry/PointList.h"
#include "geometry/ScalarMath.h"
#include "objects/landscape/LandscapeLocal.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Landscape;

namespace {

ClassInfoOf<RockBorder> s_rockBorderClass;

constexpr const char* BorderDetailTexture = "data\\rock\\detail\\rock_detail.jpg";
// The rock-border models are built for a rock of 12 units.
constexpr float ModelRockScale = 0.083333336f;
// A generated mesh is closed once it holds more than this many vertices.
constexpr int32_t MeshVertexLimit = 1024;
// No border of a garden holds more rocks than this (8,192 rocks of a foot run for a mile and a half); a
// document asking for more (tiny rocks along a long line, a point miles away) gets this many rather than
// seconds of building and a gigabyte of rocks nobody can see.
constexpr int64_t MaxRocks = 8192;

// One rock of the source model with its matrix within that model; cx is the centre of its bounds
// along x in model units, and t is cx divided by the model's width.
struct RockPart {
    ModelNode* node;
    Matrix world;
    float cx;
    float t;
};

// False for NaN, infinity, zero and negative values, so a value that passes is fit to divide by or
// to step with.
bool IsPositive(float value) { return std::isfinite(value) && value >= 1e-6f; }

} // namespace

// Lays the source model's rocks along the points, repeating the whole set in order of x until the
// line is used up, and merges them into larger meshes that share one material. Each rock stands at
// its own distance along the line, so the set bends with the curve.
void PlaceBorderRocks(Model* target, Texture* texture, const std::vector<Vec3>& points, float rockSize, bool smooth,
                      bool clear) {
    if (target == nullptr) {
        return;
    }
    target->Touch();
    ModelNode& root = target->GetRoot();
    // Emptied before the inputs are checked, so a border with an unusable size or fewer than two
    // points ends up without rocks instead of keeping the old ones.
    if (clear) {
        root.DeleteChildren();
        root.DeleteMeshes();
    }
    if (!IsPositive(rockSize) || points.size() < 2) {
        return;
    }
    const float length = PathLength(points, false);
    // The placing loop ends on distance > length, which a NaN or infinite length would never
    // satisfy.
    if (!std::isfinite(length)) {
        return;
    }
    ResourceRef<Model> source = GetModelInstance(smooth ? SmoothRockBorderModel : RockBorderModel, "");
    if (!source) {
        return;
    }
    const BoundingBox sourceBounds = source->GetBounds();
    const float width = sourceBounds.max.x - sourceBounds.min.x;
    if (!IsPositive(width)) {
        return;
    }

    std::vector<NodeMatch> matches;
    source->FindNodesByPrefix("rock", matches);
    std::vector<RockPart> parts;
    const Material* rockMaterial = nullptr;
    for (const NodeMatch& match : matches) {
        const Matrix world = match.node->GetMatrix() * match.parentMatrix;
        if (match.node->GetMeshes().empty()) {
            continue;
        }
        // The last part with meshes gives the material.
        rockMaterial = &match.node->GetMeshes().front()->material;
        BoundingBox box;
        for (const auto& mesh : match.node->GetMeshes()) {
            mesh->AccumulateBounds(world, box);
        }
        if (!box.IsValid()) {
            continue;
        }
        const float cx = box.GetCenter().x;
        parts.push_back({match.node, world, cx, cx / width});
    }
    if (parts.empty() || rockMaterial == nullptr) {
        return;
    }
    // The loop walks the parts by rising x; unsorted, a gap between neighbours could be negative
    // and the distance would run backwards.
    std::stable_sort(parts.begin(), parts.end(), [](const RockPart& a, const RockPart& b) { return a.cx < b.cx; });

    Material material = *rockMaterial;
    material.SetDetailTexture(::GetTexture(BorderDetailTexture, false));
    material.baseTexture = texture;

    // A rock size of 12 gives a scale of 1, and 24 gives 2.
    const float s = rockSize * ModelRockScale;
    Vec3 direction = points[1] - points[0];
    Vec3 previous;
    bool hasPrevious = false;
    const size_t n = parts.size();
    size_t i = 0;
    // Equals s times the first part's cx; a centre on the negative side of the model's origin
    // would start before the line, so it is clamped to 0.
    float distance = std::max(0.0f, s * parts[0].t * width);
    int segment = 0;
    float segmentStart = 0.0f;
    MeshBuilder builder(WeldMode::Plain);
    std::vector<Mesh*> meshes;
    for (int64_t placed = 0; placed < MaxRocks; ++placed) {
        const Vec3 p = PointAtDistance(points, distance, segment, segmentStart, false);
        // The first rock keeps the heading of the first segment; later ones follow the straight
        // line from the previous rock to this one.
        if (hasPrevious) {
            direction = p - previous;
        }
        const float heading = HeadingAngle(direction);
        previous = p;
        hasPrevious = true;

        const RockPart& part = parts[i];
        Matrix m = part.world;
        // The order matters: cx is in model units, so the shift comes before the scaling, and the
        // turn comes before the move to p, so that the rock turns in place. Only x is centred;
        // height and sideways offset stay as modelled.
        m.Translate(-part.cx, 0, 0);
        m.Scale(s, s, s);
        m.RotateY(heading);
        m.Translate(p);
        meshes.clear();
        for (const auto& mesh : part.node->GetMeshes()) {
            meshes.push_back(mesh.get());
        }
        builder.AddMeshes(meshes, &m);
        // Tested after a whole rock is added, so a rock is never split between meshes and a mesh
        // can pass the limit by up to one rock's vertices.
        if (builder.GetVertexCount() > MeshVertexLimit) {
            root.AddMesh(builder.CreateMesh(material, true));
            builder.Clear();
        }

        const size_t next = (i + 1) % n;
        // The last part wraps round to the first of the next repeat. With t of 0.1, 0.4 and 0.8
        // the gaps are 0.3, 0.4 and 0.3, which add up to 1, so each repeat advances by s times the
        // model's width.
        const float gap = next != 0 ? parts[next].t - parts[i].t : 1.0f - parts[i].t + parts[0].t;
        distance += gap * s * width;
        i = next;
        if (distance > length) {
            break;
        }
        // Reached only while some of the line is left, because a finished line has already broken
        // out above.
        if (placed + 1 == MaxRocks) {
            App::Get().Log("PlaceBorderRocks: the border stops after %lld rocks", static_cast<long long>(MaxRocks));
        }
    }
    if (builder.GetVertexCount() > 0) {
        root.AddMesh(builder.CreateMesh(material, true));
    }
}

RockBorder::RockBorder(int32_t index, uint32_t magic)
    : PropertyClass(index, magic), rockTexture(::GetTexture(DefaultTexture, false)) {
    char name[32];
    std::snprintf(name, sizeof(name), "RockBorder%d", App::Get().NextNameNumber());
    model = CreateModel(name);
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
}

RockBorder::~RockBorder() {
    rockTexture.Release();
    model.Release();
}

ClassInfo& RockBorder::GetClassInfo() { return s_rockBorderClass; }

void RockBorder::Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness, float newRockSize,
                        bool newSmooth, bool closed, const std::string& texturePath) {
    rockTexture = ::GetTexture(texturePath, false);
    rockSize = newRockSize;
    smooth = newSmooth;
    // Sharpness values count only when there is one for each point; otherwise the outline is given
    // none.
    outline.Set(Matrix::Identity(), points, sharpness.size() == points.size() ? sharpness.data() : nullptr, closed,
                nullptr);
    Rebuild();
}

// Drapes the outline first, because the rocks take their heights from its curve, and then replaces
// all the rocks.
void RockBorder::Rebuild() {
    outline.DropToTerrain(DrapeMode::Terrain, 0.0f, -1);
    std::vector<Vec3> points = outline.GetCurve().points;
    // PlaceBorderRocks measures an open line, so the first point is repeated to carry rocks across
    // the closing stretch.
    if (outline.IsClosed() && !points.empty()) {
        points.push_back(points.front());
    }
    PlaceBorderRocks(model.Get(), rockTexture.Get(), points, rockSize, smooth, true);
}

void RockBorder::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
    if (IsDragDrawing() && !IsSelected()) {
        context->DrawBoxEdges(model->GetBounds(), RenderContext::White);
        return;
    }
    model->Draw(*context);
    if (ShowsSelection(*this)) {
        outline.Render(*context, IsPointMode(), true, RenderContext::White);
    }
}

void RockBorder::Update() {
    // The rocks stand at heights taken from the ground when they were built, so changed ground
    // means laying them again.
    if (IsTerrainChanged()) {
        Rebuild();
    }
}

// Every ray that tests objects, drops onto the ground included, meets the rocks.
void RockBorder::RayPick(RayQuery& query) { PickModel(query, *this, model.Get(), false); }

BoundingBox RockBorder::GetBounds() { return model ? model->GetBounds() : BoundingBox(); }

void RockBorder::Light(LightmapContext* context) { LightObjectModel(context, model.Get()); }

void RockBorder::ClearLighting() {
    if (model) {
        model->ClearLighting();
    }
}

void RockBorder::ApplyTransform(const Matrix& matrix) {
    // The rocks are built at world positions and do not follow the outline by themselves.
    if (SetOutlineTransform(outline, matrix, "RockBorder")) {
        Rebuild();
    }
}

// The rows are listed in one order and the keys numbered in another by KeyAt: the old path 1,
// texture 2, rock size 3, smoothness 4, outline 5. Texture, size and smoothness rebuild when
// changed, since all three are fixed into the meshes as they are made.
const PropertyTable<RockBorder>& RockBorder::GetPropertyTable() {
    static const PropertyTable<RockBorder> s_table{
        Property<RockBorder>(PropOptions).Row(PlainRow(PropType::PropGroup, "Options")),
        Property<RockBorder>(PropTexture)
            .Key("RockTex")
            .Row(ArtRow(PropType::PropTexture, "Material", TextureFolder))
            .AddValue(std::string(DefaultTexture))
            .Access({[](RockBorder& border) -> PropertyValue { return border.GetTextureName(); },
                     [](RockBorder& border, const PropertyValue& value) {
                         border.rockTexture = ::GetTexture(std::get<std::string>(value), false);
                     }})
            .Changed([](RockBorder& border) { border.Rebuild(); })
            .Flags(PropertyFlags::MissingIsAddValue)
            .KeyAt(2),
        // The outline keeps whether it is closed.
        ClosedProperty<RockBorder>(PropClosed, "Closed"),
        Property<RockBorder>(PropSmooth)
            .Key("Smooth")
            .Row(PlainRow(PropType::PropCheckbox, "Smoother rocks"))
            .AddValue(0)
            .Access(Member<&RockBorder::smooth>())
            .Changed([](RockBorder& border) { border.Rebuild(); })
            .KeyAt(4),
        Property<RockBorder>(PropRockSize)
            .Key("Size")
            .Row(NumberRow(UnitKind::Length, 1, 6.0f, 60.0f, "Rock size"))
            .AddValue(DefaultRockSize)
            .Access(Member<&RockBorder::rockSize>())
            .Changed([](RockBorder& border) { border.Rebuild(); })
            .KeyAt(3),
        Property<RockBorder>(PropEditPoints).Row(PlainRow(PropType::PropToggle, "Edit points")),
        SharpnessProperty<RockBorder>(PropSharpness),
        Property<RockBorder>().KeyAt(1).Keys(nullptr,
                                             [](RockBorder& border, Persist& reader) {
                                                 (void)border;
                                                 // Read and thrown away; this entry has no writer, so
                                                 // saving leaves the key out.
                                                 std::string unused;
                                                 reader.ReadString("Path", unused, "");
                                             }),
        Property<RockBorder>().KeyAt(5).Keys(
            [](RockBorder& border, Persist& writer) { border.outline.Save(writer); },
            [](RockBorder& border, Persist& reader) {
                if (!border.outline.Load(reader)) {
                    App::Get().Log("RockBorder::Load: the outline was refused; the border keeps no points");
                }
            }),
    };
    return s_table;
}

// The table stores the outline and the settings but not the rocks, so they are built from those
// once loading is done.
void RockBorder::OnLoaded() { Rebuild(); }
