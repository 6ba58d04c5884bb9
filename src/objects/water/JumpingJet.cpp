// Jumping jets: the arc thrown from the model's marker, the water's travel along it, the timer, drawing,
// the document keys and the property rows.
#include "objects/water/JumpingJet.h"

#include "core/Persist.h"
#include "core/Units.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/SceneQueries.h"
#include "geometry/Plane.h"
#include "objects/ambient/ParticleEmitter.h"
#include "objects/ambient/SoundEffect.h"
#include "objects/water/WaterLocal.h"
#include "objects/water/WaterRippleEmitter.h"
#include "platform/system/TextCase.h"
#include "render/BufferLock.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/MeshShapes.h"
#include "render/Model.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Throws a stream from a marker in the model and shows it as stretches of water travelling along a
// fixed arc. Setup reloads the model, has BuildArc trace the arc through the scene and wrap a tube
// round it, and sets the clocks. In the walkthrough Update passes on and off samples down the tube
// through UpdateFlow, moves its surface and lets StepOnOff choose what leaves the nozzle next. The
// arc stays put between builds; vertex alpha alone makes water seem to start, travel and stop.
// Render only queues the jet, and DrawJet does the drawing later.
ClassInfoOf<JumpingJet> s_jumpingJetClass;

constexpr int32_t TubeSides = 4;
// Each arc point is a ring of the tube's sides and the seam vertex that closes it.
constexpr int32_t RingVertices = TubeSides + 1;
// The arc is followed only while its height stays between minus and plus this value.
constexpr float ProbeHeight = 1200.0f;

// The jet's model in the far-to-near list, named by handle: a jet deleted before the flush draws nothing.
class JetDrawItem : public RenderItem {
public:
    JetDrawItem(float distanceFromCamera, Handle jet) : RenderItem(distanceFromCamera), handle(jet) {}
    void Draw(RenderContext& context) override {
        if (auto* jet = ResolveObjectHandle<JumpingJet>(handle)) {
            jet->DrawJet(context);
        }
    }

private:
    Handle handle;
};

// Decides whether a landing gets a ripple; spray and sound start on any surface.
bool IsWaterHit(const Object* object, int32_t subIndex) {
    return object != nullptr && subIndex == 1 &&
           (object->IsKindOf(ClassIds::Pond) || object->IsKindOf(ClassIds::Stream) ||
            object->IsKindOf(ClassIds::Waterfall));
}

// A handle that no longer resolves is passed over, so effects that ended or never started need no
// check by the caller.
void SetEffectActive(Handle handle, bool active) {
    if (auto* effect = static_cast<Effect*>(ResolveHandle(handle))) {
        effect->SetActive(active);
    }
}

// A time of the jet's timer, in seconds.
PropertyRow SecondsRow(const char* label) { return NumberRow(UnitKind::Seconds, 2, 0.0f, 60.0f, label); }

} // namespace

JumpingJet::JumpingJet(int32_t index, uint32_t magic)
    : PropertyClass(index, magic), bumpTexture(GetTexture(BumpTexture, false)) {
    // The jet takes light but is not among the objects that cast it.
    flags &= ~ObjectFlags::LitCaster;
    flags |= ObjectFlags::LitReceiver;
}

JumpingJet::~JumpingJet() {
    jetMesh.reset();
    deformer.Reset();
    history.clear();
    bumpTexture.Release();
}

ClassInfo& JumpingJet::GetClassInfo() { return s_jumpingJetClass; }

// The timer and flow are stored before Setup, which throws the arc with the flow rate and sets the
// clocks from the start delay.
void JumpingJet::Create(const Vec3& position, float angle, float newElevation, float newOnTime, float newOffTime,
                        float newStartDelay, float newFlowRate) {
    SetPlacement(ModelFile, position, Vec3(), Vec3(angle, 0, 0), newElevation, false, true);
    onTime = newOnTime;
    offTime = newOffTime;
    startDelay = newStartDelay;
    flowRate = newFlowRate;
    Setup();
}

// ---- The arc ----

void JumpingJet::Setup() {
    // The mesh the model's part shares buffers with goes only after the model was replaced.
    std::unique_ptr<Mesh> previous = std::move(jetMesh);
    // The deformer was set up on the old mesh, so it lets go before that mesh is freed below.
    deformer.Reset();
    StopOwnEffects();
    // The handles are cleared with the effects they named; StartSplash fills them again if the new
    // arc lands.
    splashEffect = NullHandle;
    splashSound = NullHandle;
    splashRipple = NullHandle;
    arcPoints.clear();
    arcPointCount = 0;
    travelTime = 0.0f;
    history.clear();
    std::string path = Water::StoredModelPath(*this);
    if (path.empty()) {
        path = ModelFile;
    }
    SetModel(path);
    previous.reset();
    if (model) {
        std::vector<NodeMatch> markers;
        model->FindNodesByPrefix("fx_", markers);
        for (const NodeMatch& match : markers) {
            ModelNode& node = *match.node;
            if (node.GetMeshes().empty() || !Platform::StartsWithNoCase(node.GetName(), JetPart)) {
                continue;
            }
            // The part's matrix times its parent's takes the marker into world space, where the
            // arc is traced.
            const Matrix world = node.GetMatrix() * match.parentMatrix;
            const Mesh& marker = *node.GetMeshes().front();
            const std::vector<MeshVertex> vertices = marker.GetVertices();
            const std::vector<uint16_t> indices = marker.GetIndices();
            if (vertices.empty()) {
                continue;
            }
            Vec3 sum;
            for (const MeshVertex& v : vertices) {
                sum += Vec3(v.x, v.y, v.z).Transform(world);
            }
            const Vec3 centre = sum * (1.0f / float(vertices.size()));
            // The stream leaves along the normal of the marker's first triangle, or straight up if
            // that triangle is not usable.
            Vec3 direction(0, 1, 0);
            if (indices.size() >= 3 && indices[0] < vertices.size() && indices[1] < vertices.size() &&
                indices[2] < vertices.size()) {
                auto at = [&](uint16_t i) {
                    return Vec3(vertices[i].x, vertices[i].y, vertices[i].z).Transform(world);
                };
                direction = TriangleNormal(at(indices[0]), at(indices[1]), at(indices[2]));
            }
            node.DeleteChildren();
            BuildArc(node, centre, direction, match.parentMatrix);
            // Only the first usable marker becomes a jet. Stopping here also matters because
            // DeleteChildren may have freed parts that later entries of the list still point to.
            break;
        }
    }
    on = true;
    needsBuild = false;
    const float now = App::Get().GetGameTime();
    // All three clocks start at the end of the delay, so waiting time counts neither as on time
    // nor as water travelled.
    startAt = now + startDelay;
    lastSwitch = startAt;
    lastShift = startAt;
    if (Water::InWalkthrough()) {
        // The history is still all zeros and no time has passed since the last shift, so this call
        // makes the whole tube clear and silences the splash before the first frame.
        UpdateFlow();
    }
    if (model) {
        model->SetSortMode(MeshSortMode::Never);
    }
}

// Each effect is kept by handle, so UpdateFlow can switch it later without owning it. A null water
// object means dry ground: spray and sound, but no ripple.
void JumpingJet::StartSplash(const Vec3& at, Object* water) {
    Scene* scene = Scene::Get();
    if (scene == nullptr) {
        return;
    }
    if (ParticleEmitter* emitter = Water::StartLandingSpray(Splash, at, this, splashSize / 100.0f)) {
        splashEffect = emitter->GetHandle();
    }
    if (water != nullptr) {
        if (WaterRippleEmitter* ripple = CreateRippleEmitterOn(at, 0.1f, 8.0f, water, this)) {
            splashRipple = ripple->GetHandle();
        }
    }
    Effect* sound = scene->StartEffect(SplashSound, at, Vec3(0, 0, 0), this);
    if (sound != nullptr && sound->IsKindOf(ClassIds::SoundEffect)) {
        splashSound = sound->GetHandle();
    }
}

// Steps a falling point through the scene, casting a ray over each piece of its path, until it
// hits something, leaves the terrain or reaches the step limit. The points then become the tube's
// centre line.
void JumpingJet::BuildArc(ModelNode& part, const Vec3& centre, const Vec3& direction, const Matrix& parentMatrix) {
    jetMesh.reset();
    deformer.Reset();
    part.SetFlags((part.GetFlags() & ~(ModelNodeFlags::CastsShadows | ModelNodeFlags::ReceivesLight)) |
                  ModelNodeFlags::Visible);
    part.SetDynamic(true);
    const bool realtime = Water::InWalkthrough();
    const Terrain* terrain = Water::SceneTerrain();
    const BoundingBox ground = terrain != nullptr ? const_cast<Terrain*>(terrain)->GetBounds() : BoundingBox();
    // A flow rate of 50 gives a starting speed of 200 units a second.
    Vec3 velocity = direction * (flowRate * 4.0f);
    Vec3 position = centre;
    Vec3 previous = centre;
    int32_t steps = 0;
    arcPoints.clear();
    while (true) {
        Vec3 hit;
        Object* object = nullptr;
        int32_t subIndex = 0;
        // On the first pass both ends are the nozzle itself; after that the ray covers the last
        // step, so a thin surface between two points is not jumped over.
        if (CastRayIntoScene(previous, position, &hit, nullptr, &object, nullptr, &subIndex, RayQueryFlags::Water, 0,
                             RayCaller::Surface)) {
            if (realtime) {
                StartSplash(hit, IsWaterHit(object, subIndex) ? object : nullptr);
            }
            arcPoints.push_back(hit);
            break;
        }
        // Without a valid ground box the loop ends on its first pass, which leaves too few points
        // for a tube.
        const bool inside = ground.IsValid() && position.x >= ground.min.x && position.x <= ground.max.x &&
                            position.z >= ground.min.z && position.z <= ground.max.z && position.y >= -ProbeHeight &&
                            position.y <= ProbeHeight;
        if (!inside) {
            break;
        }
        arcPoints.push_back(position);
        previous = position;
        // The position moves with the old velocity before the fall is taken off, so the first step
        // follows the nozzle's direction exactly.
        position += velocity * ArcStep;
        velocity.y -= FallPerStep;
        ++steps;
        if (steps >= MaxArcSteps) {
            break;
        }
    }
    // A tube needs three points or more. With fewer, jetMesh stays null and the point count 0,
    // which makes Update and UpdateFlow return early.
    if (arcPoints.size() <= 2) {
        arcPoints.clear();
        return;
    }
    // A hit adds a point but no step: nozzle, one point in the air and a hit are three points and
    // two steps, so the travel time is two ArcSteps.
    travelTime = float(steps) * ArcStep;
    arcPointCount = int32_t(arcPoints.size());
    // One sample per arc point, all 0, so the tube starts without water.
    history.assign(arcPoints.size(), 0);
    const std::vector<float> radii(arcPoints.size(), ArcRadius);
    // The arc is a thin stream in the air, as a fountain's spray is, and is shaded as one: the water row
    // would show it the deep colour of a pond seen from above, an opaque dark tube.
    jetMesh = TubeMesh(arcPoints, TubeSides, radii, Water::WaterMaterial(ShaderRow::Fountain));
    if (jetMesh == nullptr) {
        arcPoints.clear();
        arcPointCount = 0;
        history.clear();
        return;
    }
    // The arc is in world space, so the part's matrix has to cancel its parent's to leave the
    // points where they were traced.
    Matrix inverse = parentMatrix;
    if (!inverse.TryInvert()) {
        inverse = Matrix::Identity();
    }
    part.SetMatrix(inverse);
    part.DeleteMeshes();
    // The model's copy shares the vertex buffers with jetMesh, so what the deformer does to
    // jetMesh shows in the model, while the colours that UpdateFlow writes belong to the copy.
    auto shown = std::make_unique<Mesh>(*jetMesh);
    shown->CreateColorBuffer();
    part.AddMesh(std::move(shown));
    deformer.Setup(jetMesh.get(), -0.5f);
}

// Moves the on and off samples along the arc by the time passed, writes them as alpha into the
// rings, and switches the splash by what reaches the end.
void JumpingJet::UpdateFlow() {
    if (!model || arcPointCount <= 0) {
        return;
    }
    ModelNode* part = model->FindNode(JetPart);
    if (part == nullptr || part->GetMeshes().empty()) {
        return;
    }
    Mesh& mesh = *part->GetMeshes().front();
    BufferLock colors(mesh.GetColorBuffer());
    if (!colors.IsLocked()) {
        return;
    }
    const float now = App::Get().GetGameTime();
    const float dt = now - lastShift;
    if (dt >= ArcStep) {
        // The cap keeps the shift below the length of the history. After a long frame the rest
        // stays in lastShift and is caught up in later calls.
        const int32_t k = std::min(int32_t(dt * PointsPerSecond), arcPointCount - 1);
        if (k > 0) {
            // The oldest sample is at the front and the newest at the back. With five points, all
            // 0, and the jet on, a shift of 2 gives 0, 0, 0, 255, 255.
            std::rotate(history.begin(), history.begin() + k, history.end());
            std::fill(history.end() - k, history.end(), on ? uint8_t(255) : uint8_t(0));
            // Moves on by whole steps only, so the fraction left over counts towards the next
            // shift and the speed does not depend on the frame rate.
            lastShift += float(k) * ArcStep;
        }
    }
    uint32_t* color = colors.As<uint32_t>();
    // Colours are four bytes each; the smaller of the two counts keeps the writes inside the
    // locked buffer.
    const int32_t vertexCount = std::min<int32_t>(mesh.GetVertexCount(), int32_t(colors.GetLength() / 4));
    uint32_t lastAlpha = 0;
    for (int32_t i = 0; i < arcPointCount; ++i) {
        // Read from the back, so the nozzle shows the newest sample: in the case above points 0
        // and 1 are opaque and the other three clear.
        const uint32_t alpha = history[size_t(arcPointCount - 1 - i)];
        for (int32_t k = 0; k < RingVertices; ++k) {
            // Point 3 owns vertices 15 to 19, as each ring has five.
            const int32_t vertex = i * RingVertices + k;
            if (vertex < vertexCount) {
                color[vertex] = (alpha << 24) | 0xFFFFFFu;
                // After the loop this holds the alpha at the far end of the arc, the oldest
                // sample, so the splash follows the nozzle with the delay of the flight.
                lastAlpha = alpha;
            }
        }
    }
    // The splash runs, and is heard, while water arrives.
    const bool arriving = lastAlpha != 0;
    SetEffectActive(splashEffect, arriving);
    SetEffectActive(splashRipple, arriving);
    if (auto* sound = static_cast<SoundEffect*>(ResolveHandle(splashSound))) {
        // The sound is muted and not stopped, so its handle stays usable for the next arrival.
        sound->SetVolume(arriving ? splashVolume : 0);
    }
}

// An off time of 0 keeps the jet on for good. With an on time of 0 and some off time it goes off
// soon after the start and stays off. Only new samples change: water already in the air flies on.
void JumpingJet::StepOnOff() {
    const float now = App::Get().GetGameTime();
    const float t = now - lastSwitch;
    if (on && t > onTime && offTime > 0.0f) {
        on = false;
        lastSwitch = now;
    } else if (!on && t >= offTime && onTime > 0.0f) {
        on = true;
        lastSwitch = now;
    }
}

// ---- Accessory and Object ----

void JumpingJet::Update() {
    ModelWaterFeature::Update();
    if (!Water::InWalkthrough() || jetMesh == nullptr) {
        return;
    }
    const float now = App::Get().GetGameTime();
    // A startAt above 0 means the delay is still running. Once it is over, the clocks restart at
    // the present frame and the 0 keeps this from happening twice.
    if (startAt > 0.0f) {
        if (now < startAt) {
            return;
        }
        startAt = 0.0f;
        lastSwitch = now;
        lastShift = now;
    }
    // The flow is shifted before the timer steps, so the time just passed is filled with the state
    // that held during it.
    UpdateFlow();
    deformer.Animate(bumpTexture.Get(), waveA, waveB, -now, false);
    StepOnOff();
}

void JumpingJet::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
    const BoundingBox& box = model->GetBounds();
    if (!context->BoxInView(box)) {
        return;
    }
    // The item carries the handle and the distance from the camera to the middle of the box, by
    // which it takes its place in the list.
    context->AddTransparent(new JetDrawItem(box.GetCenter().Distance(context->GetCameraPos()), GetHandle()));
}

// The alpha is set here and not in Render, since other water drawn between queueing and drawing
// may change it on the shared device.
void JumpingJet::DrawJet(RenderContext& context) {
    if (Device* device = Device::GetCurrent()) {
        device->SetWaterAlpha(1.0f - transparency * 0.01f);
    }
    Accessory::Render(&context);
}

// Only selection queries can hit a jet. BuildArc casts as RayCaller::Surface, so a stream is not
// stopped by its own model or by another jet.
void JumpingJet::RayPick(RayQuery& query) {
    if (query.callerWord == RayCaller::Selection && query.Accept(this)) {
        Accessory::RayPick(query);
    }
}

void JumpingJet::Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
                       const Vec3& delta) {
    (void)start;
    (void)startScale;
    // Scaling a group moves the jet but keeps its size: at 100 from the centre, a delta of 0.5
    // puts it at 150.
    const Vec3 f = Vec3(1, 1, 1) + delta;
    pos = centre + (startPos - centre).MulComponents(f);
    UpdatePlacement();
}

// ---- Properties ----

// The placed model's rows without its model and alignment, its elevation shown after the jet's angle in
// the jet's range, then the jet's flow and timer. A document without the timer's and the flow's keys
// reads them as 0: always on, at once, water dropping from the nozzle.
const PropertyTable<Accessory>& JumpingJet::GetPropertyTable() {
    using namespace PropertyFlags;
    // Only marks the jet for a rebuild, so several changes made together need not each trace the
    // arc again.
    const auto rebuild = [](Accessory& placed) { static_cast<JumpingJet&>(placed).needsBuild = true; };
    // Built once and shared by all jets, so the accessors must work on the object they are handed.
    // The KeyAt numbers put the keys in the order on time, off time, start delay, flow rate, which
    // differs from the order of the rows.
    static const PropertyTable<Accessory> s_table =
        Accessory::GetPropertyTable()
            .WithoutRows({PropModel, PropAlignToTerrain})
            .Plus({
                Property<Accessory>(RowAngle)
                    .Row(NumberRow(UnitKind::Angle, 2, -89.0f, 90.0f, "Angle", 40.0f, 80.0f))
                    .AddValue(60.0f)
                    .Access({[](Accessory& placed) -> PropertyValue { return placed.GetAngles().x; },
                             [](Accessory& placed, const PropertyValue& value) {
                                 // Writes the tilt alone and leaves the other two angles as they
                                 // are; the rebuild then traces the new arc.
                                 static_cast<JumpingJet&>(placed).angles.x = PropertyDetail::AsFloat(value);
                             }})
                    .Changed(rebuild),
            })
            .WithRowLast(PropElevation, NumberRow(UnitKind::Length, 0, 0.0f, 360.0f, "Elevation", 0.0f, 120.0f))
            .Plus({
                Property<Accessory>(RowDeadElevation)
                    .AddValue(0.0f)
                    .Access({[](Accessory& placed) -> PropertyValue { return placed.GetElevation(); },
                             [](Accessory& placed, const PropertyValue& value) {
                                 // Sets the same elevation as the visible row, but is kept off the
                                 // panel and the Add table.
                                 static_cast<JumpingJet&>(placed).elevation = PropertyDetail::AsFloat(value);
                             }})
                    .Changed(rebuild)
                    .Flags(NotOnPanel | NotInAddTable),
                Property<Accessory>(RowFlowRate)
                    .Key("FlowRate")
                    .Row(NumberRow(UnitKind::Number, 0, 25.0f, 100.0f, "Flow rate"))
                    .AddValue(50.0f)
                    .Access(Member<&JumpingJet::flowRate, Accessory>())
                    .Changed(rebuild)
                    .KeyAt(4),
                Property<Accessory>(RowStartDelay)
                    .Key("StartDelay")
                    .Row(SecondsRow("Start delay"))
                    .AddValue(0.0f)
                    .Access(Member<&JumpingJet::startDelay, Accessory>())
                    .Changed(rebuild)
                    .KeyAt(3),
                Property<Accessory>(RowOnTime)
                    .Key("OnTime")
                    .Row(SecondsRow("On time"))
                    .AddValue(1.0f)
                    .Access(Member<&JumpingJet::onTime, Accessory>())
                    .Changed(rebuild)
                    .KeyAt(1),
                Property<Accessory>(RowOffTime)
                    .Key("OffTime")
                    .Row(SecondsRow("Off time"))
                    .AddValue(1.0f)
                    .Access(Member<&JumpingJet::offTime, Accessory>())
                    .Changed(rebuild)
                    .KeyAt(2),
                Property<Accessory>(RowTravelTime)
                    .Row(PlainRow(PropType::PropStatic, "Travel time"))
                    .Access({[](Accessory& placed) -> PropertyValue {
                        // Has no setter, because BuildArc works the value out; it reads 0 when no
                        // arc could be made.
                        return FormatMeasurement(UnitKind::Seconds, static_cast<JumpingJet&>(placed).travelTime, 2);
                    }})
                    .Text([](Accessory& placed, std::string& text,
                             Blob*) { text = FormatFloat(static_cast<JumpingJet&>(placed).travelTime); },
                          nullptr)
                    .Flags(NotInAddTable),
            });
    return s_table;
}
