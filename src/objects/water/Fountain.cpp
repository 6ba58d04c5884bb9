// Fountains: the set-up of sprays, effects and sound from the model's markers, their animation, the
// document keys and the property rows.
#include "objects/water/Fountain.h"

#include "core/Persist.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/SceneQueries.h"
#include "geometry/Plane.h"
#include "objects/ambient/ParticleEmitter.h"
#include "objects/ambient/SoundEffect.h"
#include "objects/water/WaterLocal.h"
#include "objects/water/WaterRippleEmitter.h"
#include "platform/system/TextCase.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>

namespace {

// Turns marker parts in a nozzle model into moving water and draws it. Create and Load fill in the
// fountain's values and then run Setup, which reloads the model, swaps spray markers for generated
// meshes and, in the walkthrough, starts the effects, ripples and sound. Setup leaves a list of
// deformers that Render reads to move the meshes, so that list has to be dropped whenever the
// model behind it is replaced. Mesh shapes, effect sizes and sound volume read their settings only
// while being built, so a new value shows there after the next Setup.
ClassInfoOf<Fountain> s_fountainClass;

// Each row holds scaleU, scaleV, speed and amplitude, and the rows run lowA, highA, lowB, highB.
// Halfway between its two rates the first round wave is 1.75, 0.75, 0.425, 0.875.
const Fountain::SprayWaves s_roundWaves = {
    {1.0f, 0.5f, 0.1f, 0.5f}, {2.5f, 1.0f, 0.75f, 1.25f}, {2.5f, 1.0f, 1.0f, 0.5f}, {2.5f, 1.0f, 2.0f, 1.25f}};
const Fountain::SprayWaves s_cascadeWaves = {
    {1.0f, 0.5f, 0.5f, 0.25f}, {1.0f, 0.5f, 0.85f, 2.0f}, {1.5f, 1.0f, 0.5f, 0.35f}, {2.5f, 1.0f, 1.2f, 2.25f}};

// Blends each field linearly and does not clamp, so it relies on WaveBlend to keep the factor
// between 0 and 1.
DeformerWave Blend(const DeformerWave& low, const DeformerWave& high, float a) {
    return {low.scaleU + (high.scaleU - low.scaleU) * a, low.scaleV + (high.scaleV - low.scaleV) * a,
            low.speed + (high.speed - low.speed) * a, low.amplitude + (high.amplitude - low.amplitude) * a};
}

// The centre of a part's first mesh and the normal of its first triangle, in world space.
bool MarkerFrame(ModelNode& node, const Matrix& world, Vec3& centre, Vec3& normal) {
    // Setup skips a part for which this returns false and leaves it in the model.
    if (node.GetMeshes().empty()) {
        return false;
    }
    const Mesh& mesh = *node.GetMeshes().front();
    const std::vector<MeshVertex> vertices = mesh.GetVertices();
    // The division for the centre needs at least one vertex.
    if (vertices.empty()) {
        return false;
    }
    Vec3 sum;
    for (const MeshVertex& v : vertices) {
        sum += Vec3(v.x, v.y, v.z).Transform(world);
    }
    // This is the mean of the vertices, not the middle of their box, so a side with more vertices
    // pulls the centre towards it.
    centre = sum * (1.0f / float(vertices.size()));
    // Straight up stands in when the first triangle is incomplete or names a vertex that does not
    // exist.
    normal = Vec3(0, 1, 0);
    const std::vector<uint16_t> indices = mesh.GetIndices();
    if (indices.size() >= 3 && indices[0] < vertices.size() && indices[1] < vertices.size() &&
        indices[2] < vertices.size()) {
        auto at = [&](uint16_t i) { return Vec3(vertices[i].x, vertices[i].y, vertices[i].z).Transform(world); };
        normal = TriangleNormal(at(indices[0]), at(indices[1]), at(indices[2]));
    }
    return true;
}

bool IsWaterObject(const Object* object, int32_t subIndex) {
    return object != nullptr && subIndex == 1 &&
           (object->IsKindOf(ClassIds::Pond) || object->IsKindOf(ClassIds::Stream) ||
            object->IsKindOf(ClassIds::Waterfall));
}

} // namespace

// Bells and trumpets share the round waves.
const Fountain::SprayWaves& Fountain::WavesOf(SprayKind kind) {
    return kind == SprayKind::Cascade ? s_cascadeWaves : s_roundWaves;
}

// The factor is 1/90, the span from 10 to 100: a rate of 55 gives 0.5 and the default 20 about
// 0.11. A rate read as 0 clamps to 0.
float Fountain::WaveBlend(float rate) { return std::clamp((rate - 10.0f) * 0.011111111f, 0.0f, 1.0f); }

Fountain::Fountain(int32_t index, uint32_t magic)
    : PropertyClass(index, magic), bumpTexture(GetTexture(BumpTexture, false)),
      maskTexture(GetTexture(MaskTexture, false)), scrollTexture(GetTexture(ScrollTexture, false)) {}

// The animators go while the base class still holds the model with the meshes they were set up on.
Fountain::~Fountain() {
    animators.clear();
    bumpTexture.Release();
    maskTexture.Release();
    scrollTexture.Release();
}

ClassInfo& Fountain::GetClassInfo() { return s_fountainClass; }

// The placement comes first because Setup takes the model path back from the object.
void Fountain::Create(const std::string& modelPath, const Vec3& position, float newElevation) {
    SetPlacement(modelPath, position, Vec3(), Vec3(), newElevation, false, true);
    Setup();
}

// ---- The model ----

void Fountain::SetModel(const std::string& path) {
    Accessory::SetModel(path);
    if (!model) {
        return;
    }
    ModelNode& root = model->GetRoot();
    const Matrix placed = root.GetMatrix();
    // With the root at identity the bounds come out in the model's own space, so neither elevation
    // nor turning sways the test. The placement is put back right after.
    root.SetMatrix(Matrix::Identity());
    // A lowest point at 0 counts as resting on water, one at 14 does not. Without a model the
    // earlier answer stays.
    restsOnWater = model->GetBounds().min.y < RestsOnWaterBelow;
    root.SetMatrix(placed);
}

// The caller's choice is ignored: the model's own shape decides whether water counts as ground.
float Fountain::GetGroundHeight(bool withWater) {
    (void)withWater;
    return Accessory::GetGroundHeight(restsOnWater);
}

void Fountain::Setup() {
    // The deformers were set up on meshes of the model that SetModel is about to replace, so they
    // must go first.
    animators.clear();
    StopOwnEffects();
    // In the walkthrough its bird parts give their perches again below, where they now are.
    Water::WithdrawPerchesOf(this);
    SetModel(Water::StoredModelPath(*this));
    if (!model) {
        needsBuild = false;
        return;
    }
    Model& shown = *model.Get();
    // A copy, taken before parts are removed or added, so that each spray is measured against the
    // same box and not against the sprays built before it.
    const BoundingBox modelBounds = shown.GetBounds();
    std::vector<NodeMatch> found;
    shown.FindNodesByPrefix("preview", found);
    // Backwards, so that a child is removed before its parent takes it along and leaves its entry
    // dangling.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        (void)shown.RemoveNode(it->node);
    }
    found.clear();
    shown.FindNodesByPrefix("Nozzle", found);
    for (const NodeMatch& match : found) {
        match.node->SetFlags(match.node->GetFlags() | ModelNodeFlags::NotPickable);
    }
    // During an edit the markers stay in the model unbuilt and no animator exists.
    // BuildsAfterEdits asks for the build once the edit is over.
    if (IsEditing() || Water::IsEditingGround(*this)) {
        needsBuild = false;
        return;
    }
    const bool realtime = Water::InWalkthrough();
    std::vector<NodeMatch> markers;
    shown.FindNodesByPrefix("fx_", markers);
    // Outside the walkthrough a cascade is built only beside a bell or trumpet that has a mesh;
    // otherwise its marker stays in the model as it is.
    bool cascades = realtime;
    for (const NodeMatch& match : markers) {
        const std::string& name = match.node->GetName();
        if (!match.node->GetMeshes().empty() &&
            (Platform::StartsWithNoCase(name, "fx_bell") || Platform::StartsWithNoCase(name, "fx_trumpet"))) {
            cascades = true;
        }
    }
    bool water = false;
    // Children come after their parents: walked backwards, no part met has gone with its parent.
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
        ModelNode* node = it->node;
        Vec3 centre;
        Vec3 normal;
        if (!MarkerFrame(*node, node->GetMatrix() * it->parentMatrix, centre, normal)) {
            continue;
        }
        const std::string name = node->GetName();
        if (Platform::StartsWithNoCase(name, "fx_bell")) {
            BuildSprayPart(SprayKind::Bell, node, centre, modelBounds);
            water = true;
        } else if (Platform::StartsWithNoCase(name, "fx_trumpet")) {
            BuildSprayPart(SprayKind::Trumpet, node, centre, modelBounds);
            water = true;
        } else if (Platform::StartsWithNoCase(name, "fx_waterfall")) {
            if (cascades) {
                BuildSprayPart(SprayKind::Cascade, node, centre, modelBounds);
            }
            water = true;
        } else {
            // Outside the walkthrough these markers are just removed, with nothing started in
            // their place.
            if (realtime) {
                if (Platform::StartsWithNoCase(name, "fx_bird")) {
                    if (PerchList* perches = Water::ScenePerches()) {
                        (void)perches->TryAddPerch(centre, this);
                    }
                } else if (Platform::StartsWithNoCase(name, "fx_ripple")) {
                    ProbeRipple(centre);
                    water = true;
                } else {
                    // Dropping the three characters of "fx_" leaves the name of the effect to
                    // start.
                    StartPartEffect(name.substr(3), centre, normal);
                    water = true;
                }
            }
            (void)shown.RemoveNode(node);
        }
    }
    shown.SetBoundsStale();
    // Bird perches do not set the water flag, so a model with nothing but perches stays silent.
    if (realtime && water) {
        if (Scene* scene = Scene::Get()) {
            Effect* sound = scene->StartEffect(Sound, modelBounds.GetCenter(), Vec3(0, 0, 0), this);
            if (sound != nullptr && sound->IsKindOf(ClassIds::SoundEffect)) {
                static_cast<SoundEffect*>(sound)->SetVolume(soundVolume);
            }
        }
    }
    needsBuild = false;
}

// Builds the spray in world space from the marker's centre, then hangs it under the root with a
// matrix that cancels the root's placement.
void Fountain::BuildSprayPart(SprayKind kind, ModelNode* marker, const Vec3& centre, const BoundingBox& modelBounds) {
    Model& shown = *model.Get();
    marker->SetFlags(marker->GetFlags() | ModelNodeFlags::Visible);
    shown.SetBoundsStale();
    BoundingBox bounds = modelBounds;
    if (kind != SprayKind::Cascade) {
        const Vec3 extent = bounds.GetSize();
        // Keeps a bell or trumpet from falling down a tall, narrow model: a box 20 wide and 60
        // high gets a cap of 24, so its bottom is raised to 24 below its top. A cascade keeps the
        // full height.
        const float cap = std::max(extent.x, extent.z) + 4.0f;
        if (extent.y > cap) {
            bounds.min.y = bounds.max.y - cap;
        }
    }
    (void)shown.RemoveNode(marker);
    auto part = std::make_unique<ModelNode>("WaterMesh", &shown);
    part->SetDynamic(true);
    part->SetFlags(part->GetFlags() | ModelNodeFlags::NotPickable);
    Material material = Water::WaterMaterial(ShaderRow::Fountain);
    material.owner = GetHandle();
    const bool realtime = Water::InWalkthrough();
    BuildFountainSpray(kind, this, *part, material, centre, bounds, spraySize / 100.0f, sprayDensity / 100.0f,
                       flowRate / 100.0f, realtime);
    // The inverse times the root's matrix is identity, which keeps the world-space vertices where
    // they were made. A root that cannot be inverted leaves the part with identity.
    Matrix inverse = shown.GetRoot().GetMatrix();
    if (!inverse.TryInvert()) {
        inverse = Matrix::Identity();
    }
    part->SetMatrix(inverse);
    // The pointer is taken before the move, which empties the unique_ptr.
    ModelNode* added = part.get();
    shown.GetRoot().AddChild(std::move(part));
    if (realtime && !added->GetMeshes().empty()) {
        auto deformer = std::make_unique<MeshDeformer>();
        // A spray whose deformer cannot be set up is still drawn, only without moving.
        if (deformer->Setup(added->GetMeshes().front().get(), -0.25f)) {
            animators.push_back({kind, std::move(deformer)});
        }
    }
}

// Looks from 60 above the marker to 24 below it, and places a ripple only if the hit is on water.
void Fountain::ProbeRipple(const Vec3& centre) {
    Vec3 hit;
    Object* object = nullptr;
    int32_t subIndex = 0;
    if (CastRayIntoScene(centre + Vec3(0, 60, 0), centre - Vec3(0, 24, 0), &hit, nullptr, &object, this, &subIndex,
                         RayQueryFlags::Water, 0, RayCaller::Surface) &&
        IsWaterObject(object, subIndex)) {
        CreateRippleEmitterOn(hit, 0.05f, 4.0f, object, this);
    }
}

void Fountain::StartPartEffect(const std::string& name, const Vec3& centre, const Vec3& normal) {
    Scene* scene = Scene::Get();
    Effect* effect = scene != nullptr ? scene->StartEffect(name.c_str(), centre, normal, this) : nullptr;
    if (effect == nullptr || !effect->IsKindOf(ClassIds::ParticleEmitter)) {
        return;
    }
    // The nozzle's own effects point where its marker faces, and grow with the fountain and its flow.
    auto* emitter = static_cast<ParticleEmitter*>(effect);
    const Vec3 scale = size.DivComponents(naturalSize);
    // The largest axis scale is multiplied by a flow factor of 1 at rate 10, 2 at 55 and 3 at 100.
    // It is not clamped, so a rate of 0 gives about 0.78.
    const float s = std::max({scale.x, scale.y, scale.z}) * ((flowRate - 10.0f) * 0.011111111f * 2.0f + 1.0f);
    emitter->ScaleMotion(Vec3(s, s, s));
    emitter->ScaleSizes(s);
    if (Water::IsEvening()) {
        emitter->ScaleAlpha(0.35f);
    }
}

// ---- Accessory and Object ----

void Fountain::BeginEdit(EditKind kind) {
    ModelWaterFeature::BeginEdit(kind);
    animators.clear();
}

// The device is shared, so each fountain sets its own values again; a transparency of 10 gives an
// alpha of 0.9.
void Fountain::PrepareMaterial(RenderContext* context, Material* material) {
    (void)context;
    (void)material;
    if (Device* device = Device::GetCurrent()) {
        device->SetTexture(2, maskTexture.Get());
        device->SetTexture(3, scrollTexture.Get());
        device->SetWaterAlpha(1.0f - transparency * 0.01f);
    }
}

void Fountain::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
    if (Water::IsDragDrawing() && !IsSelected()) {
        context->DrawBoxEdges(model->GetBounds(), RenderContext::White);
        return;
    }
    // Testing the view before animating spares the work for fountains out of sight.
    if (!context->BoxInView(model->GetBounds())) {
        return;
    }
    if (Water::InWalkthrough()) {
        const float a = WaveBlend(flowRate);
        // The phase is taken from the game clock and not summed up per frame, so frames skipped
        // while out of view cause no lag.
        const float phase = -App::Get().GetGameTime();
        for (const SprayAnimator& animator : animators) {
            const SprayWaves& waves = WavesOf(animator.kind);
            animator.deformer->Animate(bumpTexture.Get(), Blend(waves.lowA, waves.highA, a),
                                       Blend(waves.lowB, waves.highB, a), phase, false);
        }
    }
    Accessory::Render(context);
}

// The spray's keys after the placed model's; they have no rows. A document without them reads them as 0.
const PropertyTable<Fountain>& Fountain::GetSprayKeys() {
    static const PropertyTable<Fountain> s_table{
        Property<Fountain>().Key("FlowRate").AddValue(0.0f).Access(Member<&Fountain::flowRate>()),
        Property<Fountain>().Key("Transparency").AddValue(0.0f).Access(Member<&Fountain::transparency>()),
        Property<Fountain>().Key("SpraySize").AddValue(0.0f).Access(Member<&Fountain::spraySize>()),
        Property<Fountain>().Key("SprayDensity").AddValue(0.0f).Access(Member<&Fountain::sprayDensity>()),
        Property<Fountain>().Key("SoundVolume").AddValue(0).Access(Member<&Fountain::soundVolume>()),
    };
    return s_table;
}

void Fountain::Save(Persist* writer) {
    Accessory::Save(writer);
    GetSprayKeys().Save(*this, *writer);
}

// Reads in the order Save writes. Setup comes last because it builds from the flow, size, density
// and volume just read.
void Fountain::Load(Persist* reader) {
    Accessory::Load(reader);
    GetSprayKeys().Load(*this, *reader);
    Setup();
}

const PropertyTable<Accessory>& Fountain::GetPropertyTable() {
    static const PropertyTable<Accessory> s_table = PlacedModelTable(DefaultModel, ModelFolder);
    return s_table;
}
