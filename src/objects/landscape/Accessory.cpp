// Placed models: the placement matrix, the ground under them, drawing (with the walkthrough's fade of
// small models), picking, the transform drags, the document keys and the property rows.
#include "objects/landscape/Accessory.h"

#include "core/Persist.h"
#include "document/LightmapContext.h"
#include "document/ModelLighting.h"
#include "document/PropertyTable.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/SceneHost.h"
#include "document/SceneQueries.h"
#include "geometry/Plane.h"
#include "geometry/ScalarMath.h"
#include "objects/landscape/LandscapeLocal.h"
#include "platform/system/TextCase.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Landscape;

namespace {

// Places a model in the scene and keeps its root matrix in step with a few stored values:
// position, size, angles in degrees and elevation above the ground. SetModel takes an instance,
// measures its natural size and centre, and ends in UpdatePlacement, which turns the values into
// the matrix. Loading, drags, property edits and terrain changes set what they need and then come
// to UpdatePlacement too; a value changed without it does not show. Drawing, picking and bounds
// read the model as it was last placed. Sizes become scales through the natural size, so a model
// has to be taken before any scale means something.
ClassInfoOf<Accessory> s_accessoryClass;

// The walkthrough fades models smaller than the limit between the two distances.
struct FadeBand {
    float sizeLimit;
    float start;
    float end;
    // The squares let RenderFaded sort out near and far models without a square root; it takes the
    // root only inside the band.
    float startSquared;
    float endSquared;
};

// Derives the squares from the plain distances, so the two cannot drift apart: a start of 360
// gives 129600.
constexpr FadeBand MakeBand(float limit, float start, float end) {
    return {limit, start, end, start * start, end * end};
}

constexpr FadeBand SmallBand = MakeBand(24.0f, 360.0f, 720.0f);
// Takes over at exactly the small limit: a largest side of 23.9 fades from 360 to 720, one of 24
// from 720 to 960, and one of 72 or more does not fade.
constexpr FadeBand MediumBand = MakeBand(72.0f, 720.0f, 960.0f);

// Below this a model has faded to nothing.
constexpr float FadeCutOff = 0.01f;

// Raises each component to the given least value; a component already above it stays.
Vec3 MaxEach(const Vec3& v, float least) { return {std::max(v.x, least), std::max(v.y, least), std::max(v.z, least)}; }

bool IsTiny(float value) { return std::fabs(value) < 1e-6f; }

// Asks for the terrain surface alone, unlike GetGroundHeight, which asks for everything. The
// height given in the point is a plain 0.
float TerrainHeightAt(float x, float z) {
    return SurfaceHeightAt(Vec3(x, 0, z), nullptr, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
}

// Undo state: a few floats kept beside the value text.
void SaveFloats(Blob* blob, const Vec3& value) {
    // Callers may pass no blob when they want just the text.
    if (blob != nullptr) {
        const float values[3] = {value.x, value.y, value.z};
        blob->Assign(values, sizeof(values));
    }
}

bool RestoreFloats(const Blob* blob, Vec3& value) {
    size_t bytes = 0;
    const uint8_t* data = blob != nullptr ? blob->Get(&bytes) : nullptr;
    // A missing or short blob leaves the value untouched and returns false, which tells the
    // property setters that this is a plain edit and the text counts.
    if (data == nullptr || bytes < 3 * sizeof(float)) {
        return false;
    }
    float values[3];
    // Copied bytewise, since the blob's bytes need not be aligned for floats.
    std::memcpy(values, data, sizeof(values));
    value = Vec3(values[0], values[1], values[2]);
    return true;
}

} // namespace

Accessory::Accessory(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
}

Accessory::~Accessory() {
    if (model) {
        // The listener holds a bare pointer to this object. It is cleared before the reference is
        // released, so a model that lives on elsewhere cannot call into a destroyed object.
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
    // Comes last, because SetModel reads the size to decide whether to take the natural one, and
    // its closing UpdatePlacement reads all the other values.
    SetModel(path);
}

void Accessory::SetModel(const std::string& path) {
    Model* instance = GetModelInstance(path, "");
    // Without an instance the old model, its listener and its natural size all stay as they are.
    if (instance == nullptr) {
        App::Get().Log("Accessory::SetModel: no model library for %s", path.c_str());
        return;
    }
    if (model) {
        // The outgoing model must stop reporting to this object before the reference to it is
        // replaced.
        model->SetBoundsListener(nullptr);
    }
    model = instance;
    // Wherever the model moves or changes, the scene's ray index takes its new bounds.
    model->SetBoundsListener([this] { NotifyPickReachChanged(); });
    NotifyPickReachChanged();
    const BoundingBox box = model->GetBounds();
    // At least 1 on each axis, because sizes are divided by it: a flat panel of 40 by 100 by 0
    // counts as 1 deep. It is measured before UpdatePlacement sets a matrix that would change the
    // box.
    naturalSize = MaxEach(box.GetSize(), 1.0f);
    // A size of zero on all three axes asks for the natural size. Any other size is kept, so a
    // reloaded or exchanged model is stretched to the size already set.
    if (IsTiny(size.x) && IsTiny(size.y) && IsTiny(size.z)) {
        size = naturalSize;
    }
    // Kept unscaled; UpdatePlacement multiplies it by the current scale.
    modelCentre = box.GetCenter();
    UpdatePlacement();
}

void Accessory::ReloadModelFile(const std::string& path) {
    // The leading colons pick the library's function; without them the method would call itself.
    // When it returns false the placed models are left alone.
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
            // Paths are compared without regard to case, so different spellings of one file name
            // still match.
            if (Platform::EqualNoCase(placed->GetModelPath(), path)) {
                // Takes a new instance for this object, while size, angles and elevation stay. Its
                // natural size is measured again, so the scale follows a file whose dimensions
                // changed.
                placed->SetModel(path);
            }
        }
    }
}

float Accessory::GetGroundHeight(bool withWater) {
    // Only the x and z of the position count, so its stored y does not affect the height. Water is
    // asked for on request; UpdatePlacement does without it.
    return SurfaceHeightAt(Vec3(pos.x, 0, pos.z), nullptr, nullptr, nullptr, this, SurfaceMode::Everything, nullptr,
                           withWater ? RayQueryFlags::Water : 0u, RayQueryFlags::Objects);
}

// Works out the tilt about X and Z from the terrain under the corners of the model's box and
// leaves the yaw alone. Needs a model; UpdatePlacement checks for one first.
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
    // The heading on level ground, from the yaw alone.
    const Vec3 forward = Vec3(0, 0, 1).Transform(Matrix::RotationY(angles.y * DegreesToRadians));
    // Two cross products lay the heading onto the slope: right is square to both normal and
    // heading, along is the heading within the slope. On flat ground with yaw 0 the normal is (0,
    // 1, 0) and the heading (0, 0, 1), so right is (1, 0, 0), along is (0, 0, 1) and neither is
    // tilted.
    Vec3 right = n.Cross(forward);
    right.Normalize();
    Vec3 along = right.Cross(n);
    along.Normalize();
    angles.x = -PitchAngle(along) * RadiansToDegrees;
    angles.z = -PitchAngle(right) * RadiansToDegrees;
}

// Rebuilds the matrix from the stored values each time rather than adjusting the old one, so
// repeated calls do not pile up rounding errors.
void Accessory::UpdatePlacement() {
    if (!model) {
        return;
    }
    const float ground = GetGroundHeight(false);
    if (alignToTerrain) {
        // Overwrites the X and Z angles, so it must run before they go into the matrix. Angles set
        // by hand on those axes do not last while aligning is on.
        AlignAnglesToTerrain();
    }
    // A natural width of 40 and a size of 80 give a scale of 2; a negative size gives a negative
    // scale, which mirrors.
    const Vec3 scale = size.DivComponents(naturalSize);
    const Vec3 centre = modelCentre.MulComponents(scale);
    Matrix m;
    m.Scale(scale);
    // The model is moved so that its scaled centre is at the origin, turned, and moved back, so it
    // turns about its own middle. The scaling has already been applied, so the centre must be the
    // scaled one: a centre 50 high at scale 2 is taken as 100.
    m.Translate(centre.Negate());
    m.RotateZ(angles.z * DegreesToRadians);
    m.RotateX(angles.x * -DegreesToRadians);
    m.RotateY(angles.y * DegreesToRadians);
    m.Translate(centre);
    // The height comes from the ground and the elevation; pos.y plays no part.
    m.Translate(pos.x, ground + elevation, pos.z);
    model->Touch();
    model->GetRoot().SetMatrix(m);
    SetDirty();
}

void Accessory::ApplyAspect() {
    if (!aspect) {
        return;
    }
    // The width leads: with a natural size of 10 by 20 by 30 and a width of 20 the ratio is 2, and
    // height and depth become 40 and 60.
    const float ratio = size.x / naturalSize.x;
    size.y = ratio * naturalSize.y;
    size.z = ratio * naturalSize.z;
}

// ---- Drawing and picking ----

void Accessory::Render(RenderContext* context) {
    if (context == nullptr || !model) {
        return;
    }
    // During a drag the objects that are not selected are drawn as bare boxes, and the selected
    // ones in full.
    if (IsDragDrawing() && !IsSelected()) {
        context->DrawBoxEdges(model->GetBounds(), RenderContext::White);
        return;
    }
    const Scene* scene = Scene::Get();
    // While a movie is recorded models are drawn in full at any distance; with no scene at all the
    // walkthrough still fades.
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
    // Falls evenly from 1 at the start of the band to 0 at its end: a model with a largest side of
    // 10 seen from 540 gives 1 - 180 / 360 = 0.5 and is drawn at half width.
    const float k = 1.0f - (std::sqrt(distanceSquared) - band.start) * (1.0f / (band.end - band.start));
    // Rounding just past the start can still give 1, and then the matrix need not be touched.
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
    // From here to the end there must be no early return, or the model would stay narrowed for
    // picking and for the next frame.
    const Matrix placed = root.GetMatrix();
    root.SetMatrix(Matrix::Scaling(k, 1.0f, k) * placed);
    model->RestoreBounds(bounds);
    model->Draw(context);
    root.SetMatrix(placed);
    model->RestoreBounds(bounds);
}

void Accessory::RayPick(RayQuery& query) { PickModel(query, *this, model.Get(), IsSelected()); }

// Without a model the box is left unset and Nowhere is returned; otherwise the box is the model's
// current one. The listener set in SetModel reports when it changes.
PickReach Accessory::GetPickReach(BoundingBox& box) {
    if (!model) {
        return PickReach::Nowhere;
    }
    box = model->GetBounds();
    return PickReach::Within;
}

bool Accessory::GetScreenRect(Rect& rect) { return model && model->GetScreenRect(&rect); }

// Without a model this is an empty box at the position, so callers still get a place.
BoundingBox Accessory::GetBounds() { return model ? model->GetBounds() : BoundingBox(pos, pos); }

void Accessory::LightModel(LightmapContext* context) { LightObjectModel(context, model.Get()); }

void Accessory::ClearLighting() {
    if (model) {
        model->ClearLighting();
    }
}

void Accessory::Update() {
    // The height and, when aligned, the tilt come from the ground, so both are worked out again
    // when the terrain changes.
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
    // The size as a factor of the natural size, which is the form Scale takes back as startScale.
    out = size.DivComponents(naturalSize);
    return out;
}

// In radians, while the stored angle is in degrees; Rotate expects its start yaw in the same unit.
float Accessory::GetYaw() const { return angles.y * DegreesToRadians; }

void Accessory::Move(const Matrix& start, const Vec3& origin, const Vec3& delta) {
    (void)start;
    // Counted from the position at the start of the drag, so delta is the whole way moved and not
    // the last step.
    pos = origin + delta;
    UpdatePlacement();
}

void Accessory::Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPos, float startYaw, float delta) {
    (void)start;
    pos = TurnAboutVertical(startPos, centre, delta);
    // Start yaw and delta are radians and are turned into the degrees the field holds. If the
    // model is aligned, UpdatePlacement then finds the tilt for the new heading.
    angles.y = (startYaw + delta) * 57.2957763671875f;
    UpdatePlacement();
}

void Accessory::Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
                      const Vec3& delta) {
    (void)start;
    // Delta is the change from 1: 0.5 makes the model half as large again, and 0 leaves it.
    const Vec3 f = Vec3(1, 1, 1) + delta;
    pos = ScaleAbout(startPos, centre, f);
    // Built from the scale at the start of the drag, so repeated calls do not multiply up: natural
    // width 10, start scale 2 and delta 0.5 give 10 * 2 * 1.5 = 30.
    size = naturalSize.MulComponents(startScale).MulComponents(f);
    // Each axis is held at the least drag size, so shrinking cannot bring a side to zero.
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

void Accessory::SavePlacement(Persist& writer) {
    // The placed height is not written, since loading finds the ground again; the size is written
    // as a length, not as a scale.
    writer.WriteString("Path", GetModelPath());
    writer.WriteFloat("Elevation", elevation);
    writer.WriteVec3("Pos", pos);
    writer.WriteVec3("Size", size);
    writer.WriteVec3("Angles", angles);
    writer.WriteBool("AlignToTerrain", alignToTerrain);
    writer.WriteBool("Aspect", aspect);
}

void Accessory::LoadPlacement(Persist& reader) {
    std::string path;
    float loadedElevation = 0.0f;
    Vec3 loadedPos;
    Vec3 loadedSize;
    Vec3 loadedAngles;
    bool align = false;
    bool keepAspect = false;
    // A missing key gives its default. A missing size reads as zero on all axes, which SetModel
    // turns into the natural size.
    reader.ReadString("Path", path, "");
    reader.ReadFloat("Elevation", loadedElevation, 0.0f);
    reader.ReadVec3("Pos", loadedPos, Vec3());
    reader.ReadVec3("Size", loadedSize, Vec3());
    reader.ReadVec3("Angles", loadedAngles, Vec3());
    reader.ReadBool("AlignToTerrain", align, false);
    reader.ReadBool("Aspect", keepAspect, false);
    // Must come before the check of single axes, because the natural size they fall back on is
    // measured here.
    SetPlacement(path, loadedPos, loadedSize, loadedAngles, loadedElevation, align, keepAspect);
    // A size that is zero along one axis would flatten the model to nothing and make its matrix singular;
    // that axis takes the natural size. A negative size mirrors the model and stays.
    bool fixed = false;
    // SetModel replaces a size only when all axes are zero, so (0, 50, 20) arrives here unchanged
    // and just its x is filled in.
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

void Accessory::SetSizeText(float Vec3::*axis, const char* text, const Blob* blob) {
    // With undo state all three sizes come back exactly and the text is ignored; even scaling is
    // not applied again, as it could change them.
    if (!RestoreFloats(blob, size)) {
        const float value = ParseFloat(text);
        size.*axis = value;
        // With even scaling the width follows a new height or depth, and the rest follows the width.
        if (axis != &Vec3::x && aspect) {
            // With a natural size of 10 by 20 by 30, a new height of 40 gives a width of 40 / 20 *
            // 10 = 20, from which ApplyAspect sets the height to 40 and the depth to 60.
            size.x = value / naturalSize.*axis * naturalSize.x;
        }
        ApplyAspect();
    }
    UpdatePlacement();
}

void Accessory::GetSizeText(float Vec3::*axis, std::string& text, Blob* blob) const {
    text = FormatFloat(size.*axis);
    // All three sizes are saved even though the text shows one, because an edit under even scaling
    // changes the others too.
    SaveFloats(blob, size);
}

const PropertyTable<Accessory>& Accessory::GetPropertyTable() {
    using namespace PropertyFlags;
    // For rows that write straight into a field: the matrix is rebuilt after the value has
    // changed.
    const auto place = [](Accessory& placed) { placed.UpdatePlacement(); };
    static const PropertyTable<Accessory> s_table{
        Property<Accessory>(PropOptions).Row(PlainRow(PropType::PropGroup, "Options")),
        // A new model shows at its natural size.
        Property<Accessory>(PropModel)
            .Row(ArtRow(PropType::PropModel, "Model", ModelFolder))
            .AddValue(std::string(DefaultModel))
            .Access({[](Accessory& placed) -> PropertyValue { return placed.GetModelPath(); }})
            .Text(nullptr,
                  [](Accessory& placed, const char* text, const Blob* blob) {
                      (void)blob;
                      // Zero on all axes is what SetModel takes as the request for the natural
                      // size, so this must come before the call.
                      placed.size = Vec3();
                      placed.SetModel(text);
                  }),
        // Undo gives back the turns that aligning took away.
        Property<Accessory>(PropAlignToTerrain)
            .Row(PlainRow(PropType::PropCheckbox, "Align to terrain"))
            .AddValue(0)
            .Access({[](Accessory& placed) -> PropertyValue { return placed.alignToTerrain ? 1 : 0; }})
            .Text(
                [](Accessory& placed, std::string& text, Blob* blob) {
                    text = FormatInt(placed.alignToTerrain ? 1 : 0);
                    SaveFloats(blob, placed.angles);
                },
                [](Accessory& placed, const char* text, const Blob* blob) {
                    placed.alignToTerrain = ParseInt(text) > 0;
                    // On a plain edit, on or off, the tilt is dropped and the yaw stays. If
                    // aligning is now on, UpdatePlacement fills the tilt in again; if it is off,
                    // the model stands upright.
                    if (!RestoreFloats(blob, placed.angles)) {
                        placed.angles.x = 0.0f;
                        placed.angles.z = 0.0f;
                    }
                    placed.UpdatePlacement();
                }),
        Property<Accessory>(PropElevation)
            .Row(NumberRow(UnitKind::Length, 0, -120.0f, 600.0f, "Elevation", 0.0f, 120.0f))
            .AddValue(0.0f)
            .Access(Member<&Accessory::elevation>())
            .Changed(place),
        Property<Accessory>(PropWidth)
            .Row(PlainRow(PropType::PropFloat, "Width"))
            .Access({[](Accessory& placed) -> PropertyValue { return placed.size.x; }})
            .Flags(NotOnPanel | NotInAddTable)
            .Text([](Accessory& placed, std::string& text, Blob* blob) { placed.GetSizeText(&Vec3::x, text, blob); },
                  [](Accessory& placed, const char* text, const Blob* blob) {
                      placed.SetSizeText(&Vec3::x, text, blob);
                  }),
        Property<Accessory>(PropHeight)
            .Row(PlainRow(PropType::PropFloat, "Height"))
            .Access({[](Accessory& placed) -> PropertyValue { return placed.size.y; }})
            .Flags(NotOnPanel | NotInAddTable)
            .Text([](Accessory& placed, std::string& text, Blob* blob) { placed.GetSizeText(&Vec3::y, text, blob); },
                  [](Accessory& placed, const char* text, const Blob* blob) {
                      placed.SetSizeText(&Vec3::y, text, blob);
                  }),
        Property<Accessory>(PropDepth)
            .Row(PlainRow(PropType::PropFloat, "Depth"))
            .Access({[](Accessory& placed) -> PropertyValue { return placed.size.z; }})
            .Flags(NotOnPanel | NotInAddTable)
            .Text([](Accessory& placed, std::string& text, Blob* blob) { placed.GetSizeText(&Vec3::z, text, blob); },
                  [](Accessory& placed, const char* text, const Blob* blob) {
                      placed.SetSizeText(&Vec3::z, text, blob);
                  }),
        Property<Accessory>(PropRotateX)
            .Row(PlainRow(PropType::PropFloat, "Rotate about X"))
            .AddValue(0.0f)
            .Access({[](Accessory& placed) -> PropertyValue { return placed.angles.x; },
                     [](Accessory& placed, const PropertyValue& value) {
                         placed.angles.x = PropertyDetail::AsFloat(value);
                     }})
            .Changed(place)
            .Flags(NotOnPanel | NotInAddTable),
        Property<Accessory>(PropRotateY)
            .Row(PlainRow(PropType::PropFloat, "Rotate about Y"))
            .AddValue(0.0f)
            .Access({[](Accessory& placed) -> PropertyValue { return placed.angles.y; },
                     [](Accessory& placed, const PropertyValue& value) {
                         placed.angles.y = PropertyDetail::AsFloat(value);
                     }})
            .Changed(place)
            .Flags(NotOnPanel | NotInAddTable),
        Property<Accessory>(PropRotateZ)
            .Row(PlainRow(PropType::PropFloat, "Rotate about Z"))
            .AddValue(0.0f)
            .Access({[](Accessory& placed) -> PropertyValue { return placed.angles.z; },
                     [](Accessory& placed, const PropertyValue& value) {
                         placed.angles.z = PropertyDetail::AsFloat(value);
                     }})
            .Changed(place)
            .Flags(NotOnPanel | NotInAddTable),
        // Undo gives back the sizes that even scaling changed.
        Property<Accessory>(PropAspect)
            .Row(PlainRow(PropType::PropCheckbox, "Scale evenly"))
            .AddValue(0)
            .Access({[](Accessory& placed) -> PropertyValue { return placed.aspect ? 1 : 0; }})
            .Flags(NotOnPanel | NotInAddTable)
            .Text(
                [](Accessory& placed, std::string& text, Blob* blob) {
                    text = FormatInt(placed.aspect ? 1 : 0);
                    SaveFloats(blob, placed.size);
                },
                [](Accessory& placed, const char* text, const Blob* blob) {
                    placed.aspect = ParseInt(text) > 0;
                    // The restore stands first in the condition so that it also runs when the
                    // option is being switched off. When it succeeds ApplyAspect is skipped, which
                    // would otherwise overwrite the sizes just restored.
                    if (!RestoreFloats(blob, placed.size) && placed.aspect) {
                        placed.ApplyAspect();
                    }
                    placed.UpdatePlacement();
                }),
        Property<Accessory>().Keys([](Accessory& placed, Persist& writer) { placed.SavePlacement(writer); },
                                   [](Accessory& placed, Persist& reader) { placed.LoadPlacement(reader); }),
    };
    return s_table;
}

PropertyTable<Accessory> Accessory::PlacedModelTable(const char* modelPath, const char* folder) {
    // Derives a table for other placed models from the shared one, which stays unchanged: without
    // the terrain row, and with a model row that has its own folder and starting model.
    return GetPropertyTable()
        .WithoutRows({PropAlignToTerrain})
        .WithRow(PropModel, ArtRow(PropType::PropModel, "Model", folder), std::string(modelPath));
}
