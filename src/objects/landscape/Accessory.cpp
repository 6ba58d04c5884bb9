// Placed models: the placement matrix, the ground under them, drawing (with the walkthrough's fade of
// small models), picking, the transform drags, the document keys and the property rows.
#include "objects/landscape/Accessory.h"

#include "core/Persist.h"
#include "document/DefaultPropTables.h"
#include "document/LightmapContext.h"
#include "document/ModelLighting.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/SceneHost.h"
#include "document/SceneQueries.h"
#include "geometry/Plane.h"
#include "geometry/ScalarMath.h"
#include "objects/landscape/LandscapeLocal.h"
#include "platform/TextCase.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Landscape;

namespace {

ClassInfoOf<Accessory> s_accessoryClass;

// The walkthrough fades models smaller than the limit between the two distances.
struct FadeBand {
    float sizeLimit;
    float start;
    float end;
    float startSquared;
    float endSquared;
};

constexpr FadeBand MakeBand(float limit, float start, float end) {
    return {limit, start, end, start * start, end * end};
}

constexpr FadeBand SmallBand = MakeBand(24.0f, 360.0f, 720.0f);
constexpr FadeBand MediumBand = MakeBand(72.0f, 720.0f, 960.0f);

// Below this a model has faded to nothing.
constexpr float FadeCutOff = 0.01f;

Vec3 MaxEach(const Vec3& v, float least) { return {std::max(v.x, least), std::max(v.y, least), std::max(v.z, least)}; }

bool IsTiny(float value) { return std::fabs(value) < 1e-6f; }

float TerrainHeightAt(float x, float z) {
    return SurfaceHeightAt(Vec3(x, 0, z), nullptr, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
}

// Undo state: a few floats kept beside the value text.
void SaveFloats(Blob* blob, const Vec3& value) {
    if (blob != nullptr) {
        const float values[3] = {value.x, value.y, value.z};
        blob->Assign(values, sizeof(values));
    }
}

bool RestoreFloats(const Blob* blob, Vec3& value) {
    size_t bytes = 0;
    const uint8_t* data = blob != nullptr ? blob->Get(&bytes) : nullptr;
    if (data == nullptr || bytes < 3 * sizeof(float)) {
        return false;
    }
    float values[3];
    std::memcpy(values, data, sizeof(values));
    value = Vec3(values[0], values[1], values[2]);
    return true;
}

} // namespace

Accessory::Accessory(int32_t index, uint32_t magic) : Object(index, magic) {
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
}

Accessory::~Accessory() {
    if (model) {
        model->SetBoundsListener(nullptr);
    }
    model.Release();
}

ClassInfo& Accessory::GetClassInfo() { return s_accessoryClass; }

std::string Accessory::GetModelPath() const { return model ? model->GetName() : std::string(); }

// ---- Placement ----

void Accessory::SetPlacement(const std::string& path, const Vec3& position, const Vec3& newSize, const Vec3& newAngles,
                             float newElevation, bool align, bool keepAspect) {
    pos = position;
    size = newSize;
    angles = newAngles;
    elevation = newElevation;
    alignToTerrain = align;
    aspect = keepAspect;
    SetModel(path);
}

void Accessory::SetModel(const std::string& path) {
    Model* instance = GetModelInstance(path, "");
    if (instance == nullptr) {
        App::Get().Log("Accessory::SetModel: no model library for %s", path.c_str());
        return;
    }
    if (model) {
        model->SetBoundsListener(nullptr);
    }
    model = instance;
    // Wherever the model moves or changes, the scene's ray index takes its new bounds.
    model->SetBoundsListener([this] { NotifyPickReachChanged(); });
    NotifyPickReachChanged();
    const BoundingBox box = model->GetBounds();
    naturalSize = MaxEach(box.GetSize(), 1.0f);
    if (IsTiny(size.x) && IsTiny(size.y) && IsTiny(size.z)) {
        size = naturalSize;
    }
    modelCentre = box.GetCenter();
    UpdatePlacement();
}

void Accessory::ReloadModelFile(const std::string& path) {
    if (!::ReloadModelFile(path)) {
        return;
    }
    SceneHost* host = GetSceneHost();
    if (host == nullptr) {
        return;
    }
    for (Object* object : host->GetObjectList().GetObjects()) {
        if (object->IsKindOf(Accessory::ClassId)) {
            auto* placed = static_cast<Accessory*>(object);
            if (Platform::EqualNoCase(placed->GetModelPath(), path)) {
                placed->SetModel(path);
            }
        }
    }
}

float Accessory::GetGroundHeight(bool withWater) {
    return SurfaceHeightAt(Vec3(pos.x, 0, pos.z), nullptr, nullptr, nullptr, this, SurfaceMode::Everything, nullptr,
                           withWater ? RayQueryFlags::Water : 0u, RayQueryFlags::Objects);
}

void Accessory::AlignAnglesToTerrain() {
    const Vec3 h = model->GetBounds().GetSize() * 0.5f;
    const float corners[4][2] = {
        {pos.x - h.x, pos.z - h.z}, {pos.x - h.x, pos.z + h.z}, {pos.x + h.x, pos.z + h.z}, {pos.x + h.x, pos.z - h.z}};
    std::vector<Vec3> quad;
    for (const auto& corner : corners) {
        quad.emplace_back(corner[0], TerrainHeightAt(corner[0], corner[1]), corner[1]);
    }
    Vec3 n = PolygonNormal(quad);
    // The corners run either way round; the tilt is taken from the upward side.
    if (n.y < 0.0f) {
        n = -n;
    }
    const Vec3 forward = Vec3(0, 0, 1).Transform(Matrix::RotationY(angles.y * DegreesToRadians));
    Vec3 right = n.Cross(forward);
    right.Normalize();
    Vec3 along = right.Cross(n);
    along.Normalize();
    angles.x = -PitchAngle(along) * RadiansToDegrees;
    angles.z = -PitchAngle(right) * RadiansToDegrees;
}

void Accessory::UpdatePlacement() {
    if (!model) {
        return;
    }
    const float ground = GetGroundHeight(false);
    if (alignToTerrain) {
        AlignAnglesToTerrain();
    }
    const Vec3 scale = size.DivComponents(naturalSize);
    const Vec3 centre = modelCentre.MulComponents(scale);
    Matrix m;
    m.Scale(scale);
    m.Translate(centre.Negate());
    m.RotateZ(angles.z * DegreesToRadians);
    m.RotateX(angles.x * -DegreesToRadians);
    m.RotateY(angles.y * DegreesToRadians);
    m.Translate(centre);
    m.Translate(pos.x, ground + elevation, pos.z);
    model->Touch();
    model->GetRoot().SetMatrix(m);
    SetDirty();
}

void Accessory::ApplyAspect() {
    if (!aspect) {
        return;
    }
    const float ratio = size.x / naturalSize.x;
    size.y = ratio * naturalSize.y;
    size.z = ratio * naturalSize.z;
}

// ---- Drawing and picking ----

void Accessory::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
    if (IsDragDrawing() && !IsSelected()) {
        context->DrawBoxEdges(model->GetBounds(), RenderContext::White);
        return;
    }
    const Scene* scene = Scene::Get();
    if (InWalkthrough() && (scene == nullptr || !scene->IsRecordingMovie())) {
        RenderFaded(*context);
    } else {
        model->Draw(*context);
    }
    if (ShowsSelection(*this)) {
        model->Submit(*context, RenderContext::White);
    }
}

void Accessory::RenderFaded(RenderContext& context) {
    const BoundingBox bounds = model->GetBounds();
    const Vec3 extent = bounds.GetSize();
    const float largest = std::max({extent.x, extent.y, extent.z});
    if (largest >= MediumBand.sizeLimit) {
        model->Draw(context);
        return;
    }
    const FadeBand& band = largest < SmallBand.sizeLimit ? SmallBand : MediumBand;
    const float distanceSquared = bounds.GetCenter().DistanceSquared(context.GetCameraPos());
    if (distanceSquared > band.endSquared) {
        return;
    }
    if (distanceSquared <= band.startSquared) {
        model->Draw(context);
        return;
    }
    const float k = 1.0f - (std::sqrt(distanceSquared) - band.start) * (1.0f / (band.end - band.start));
    if (k >= 1.0f) {
        model->Draw(context);
        return;
    }
    if (k <= FadeCutOff) {
        return;
    }
    // Narrower, not shorter, in the model's own X and Z, for this draw only. The narrowed model lies within
    // its box, so the box computed before serves the draw's culling and is put back with the matrix.
    ModelNode& root = model->GetRoot();
    const Matrix placed = root.GetMatrix();
    root.SetMatrix(Matrix::Scaling(k, 1.0f, k) * placed);
    model->RestoreBounds(bounds);
    model->Draw(context);
    root.SetMatrix(placed);
    model->RestoreBounds(bounds);
}

void Accessory::RayPick(RayQuery& query) { PickModel(query, *this, model.Get(), IsSelected()); }

PickReach Accessory::GetPickReach(BoundingBox& box) {
    if (!model) {
        return PickReach::Nowhere;
    }
    box = model->GetBounds();
    return PickReach::Within;
}

bool Accessory::GetScreenRect(Rect& rect) { return model && model->GetScreenRect(&rect); }

BoundingBox Accessory::GetBounds() { return model ? model->GetBounds() : BoundingBox(pos, pos); }

void Accessory::LightModel(LightmapContext* context) { LightObjectModel(context, model.Get()); }

void Accessory::ClearLighting() {
    if (model) {
        model->ClearLighting();
    }
}

void Accessory::Update() {
    if (IsTerrainChanged()) {
        UpdatePlacement();
    }
}

// ---- Transform drags ----

Vec3& Accessory::GetPosition(Vec3& out) {
    out = pos;
    return out;
}

Vec3& Accessory::GetScale(Vec3& out) {
    out = size.DivComponents(naturalSize);
    return out;
}

float Accessory::GetYaw() const { return angles.y * DegreesToRadians; }

void Accessory::Move(const Matrix& start, const Vec3& origin, const Vec3& delta) {
    (void)start;
    pos = origin + delta;
    UpdatePlacement();
}

void Accessory::Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPos, float startYaw, float delta) {
    (void)start;
    pos = TurnAboutVertical(startPos, centre, delta);
    angles.y = (startYaw + delta) * 57.2957763671875f;
    UpdatePlacement();
}

void Accessory::Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
                      const Vec3& delta) {
    (void)start;
    const Vec3 f = Vec3(1, 1, 1) + delta;
    pos = ScaleAbout(startPos, centre, f);
    size = naturalSize.MulComponents(startScale).MulComponents(f);
    size.x = std::max(size.x, MinDragSize);
    size.y = std::max(size.y, MinDragSize);
    size.z = std::max(size.z, MinDragSize);
    UpdatePlacement();
}

Matrix Accessory::GetTransform() {
    if (!model) {
        return Matrix::Identity();
    }
    model->Touch();
    return model->GetRoot().GetMatrix();
}

// ---- Document keys ----

void Accessory::Save(Persist* writer) {
    Object::Save(writer);
    writer->WriteString("Path", GetModelPath());
    writer->WriteFloat("Elevation", elevation);
    writer->WriteVec3("Pos", pos);
    writer->WriteVec3("Size", size);
    writer->WriteVec3("Angles", angles);
    writer->WriteBool("AlignToTerrain", alignToTerrain);
    writer->WriteBool("Aspect", aspect);
}

void Accessory::Load(Persist* reader) {
    Object::Load(reader);
    std::string path;
    float loadedElevation = 0.0f;
    Vec3 loadedPos;
    Vec3 loadedSize;
    Vec3 loadedAngles;
    bool align = false;
    bool keepAspect = false;
    reader->ReadString("Path", path, "");
    reader->ReadFloat("Elevation", loadedElevation, 0.0f);
    reader->ReadVec3("Pos", loadedPos, Vec3());
    reader->ReadVec3("Size", loadedSize, Vec3());
    reader->ReadVec3("Angles", loadedAngles, Vec3());
    reader->ReadBool("AlignToTerrain", align, false);
    reader->ReadBool("Aspect", keepAspect, false);
    SetPlacement(path, loadedPos, loadedSize, loadedAngles, loadedElevation, align, keepAspect);
    // A size that is zero along one axis would flatten the model to nothing and make its matrix singular;
    // that axis takes the natural size. A negative size mirrors the model and stays.
    bool fixed = false;
    for (float Vec3::*axis : {&Vec3::x, &Vec3::y, &Vec3::z}) {
        if (IsTiny(size.*axis)) {
            size.*axis = naturalSize.*axis;
            fixed = true;
        }
    }
    if (fixed) {
        UpdatePlacement();
    }
}

// ---- Properties ----

void Accessory::SetProp(int32_t id, const char* text, const Blob* blob) {
    const char* value = text != nullptr ? text : "";
    switch (id) {
    case PropModel:
        size = Vec3();
        SetModel(value);
        return;
    case PropAlignToTerrain:
        alignToTerrain = ParseInt(value) > 0;
        if (!RestoreFloats(blob, angles)) {
            angles.x = 0.0f;
            angles.z = 0.0f;
        }
        break;
    case PropElevation:
        elevation = ParseFloat(value);
        break;
    case PropWidth:
        if (!RestoreFloats(blob, size)) {
            size.x = ParseFloat(value);
            ApplyAspect();
        }
        break;
    case PropHeight:
    case PropDepth:
        if (!RestoreFloats(blob, size)) {
            const float v = ParseFloat(value);
            if (id == PropHeight) {
                size.y = v;
                if (aspect) {
                    size.x = v / naturalSize.y * naturalSize.x;
                }
            } else {
                size.z = v;
                if (aspect) {
                    size.x = v / naturalSize.z * naturalSize.x;
                }
            }
            ApplyAspect();
        }
        break;
    case PropRotateX:
        angles.x = ParseFloat(value);
        break;
    case PropRotateY:
        angles.y = ParseFloat(value);
        break;
    case PropRotateZ:
        angles.z = ParseFloat(value);
        break;
    case PropAspect:
        aspect = ParseInt(value) > 0;
        if (!RestoreFloats(blob, size) && aspect) {
            ApplyAspect();
        }
        break;
    default:
        return;
    }
    UpdatePlacement();
}

void Accessory::GetPropText(int32_t id, std::string& text, Blob* blob) {
    switch (id) {
    case PropModel:
        text = GetModelPath();
        break;
    case PropAlignToTerrain:
        text = FormatInt(alignToTerrain ? 1 : 0);
        SaveFloats(blob, angles);
        break;
    case PropElevation:
        text = FormatFloat(elevation);
        break;
    case PropWidth:
        text = FormatFloat(size.x);
        SaveFloats(blob, size);
        break;
    case PropHeight:
        text = FormatFloat(size.y);
        SaveFloats(blob, size);
        break;
    case PropDepth:
        text = FormatFloat(size.z);
        SaveFloats(blob, size);
        break;
    case PropRotateX:
        text = FormatFloat(angles.x);
        break;
    case PropRotateY:
        text = FormatFloat(angles.y);
        break;
    case PropRotateZ:
        text = FormatFloat(angles.z);
        break;
    case PropAspect:
        text = FormatInt(aspect ? 1 : 0);
        SaveFloats(blob, size);
        break;
    default:
        break;
    }
}

namespace {

Prop ElevationRow(float value) {
    return MakeFloatProp(Accessory::PropElevation, UnitKind::Length, value, 0, -120.0f, 600.0f, "Elevation", 0.0f,
                         120.0f);
}

} // namespace

void Accessory::GetProps(Props& list) {
    if (list.IsEmpty()) {
        list.Add(Prop(2, EditTitle(Label), PropType::PropTitle));
    }
    list.Add(Prop(3, "Options", PropType::PropGroup));
    list.Add(Prop(PropModel, GetModelPath(), PropType::PropModel, "Model", ModelFolder));
    list.Add(MakeChoiceProp(PropAlignToTerrain, alignToTerrain ? 1 : 0, "Align to terrain", PropType::PropCheckbox));
    list.Add(ElevationRow(elevation));
}

void Accessory::ReplaceModelRow(Props& list, const char* folder) const {
    const int32_t at = list.Find(PropModel);
    if (at >= 0) {
        list[at] = Prop(PropModel, GetModelPath(), PropType::PropModel, "Model", folder);
    }
}

Props& Accessory::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

void Accessory::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    if (!BeginAddTable(table, Label)) {
        return;
    }
    table.Add(Prop(3, "Options", PropType::PropGroup));
    table.Add(Prop(PropModel, DefaultModel, PropType::PropModel, "Model", ModelFolder));
    table.Add(MakeChoiceProp(PropAlignToTerrain, 0, "Align to terrain", PropType::PropCheckbox));
    table.Add(ElevationRow(0.0f));
    DefaultPropTableRegistry::Get().Register(ClassId, &table);
}
