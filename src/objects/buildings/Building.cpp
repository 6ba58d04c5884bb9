// Houses: the set-up, the rebuild, the walls' picking and placement for wall objects, the keys and the rows.
#include "objects/buildings/Building.h"

#include "core/Persist.h"
#include "document/Blob.h"
#include "document/ModelLighting.h"
#include "document/OutlineProperties.h"
#include "document/PropertyTable.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
#include "document/TextureProperty.h"
#include "geometry/Constants.h"
#include "geometry/Plane.h"
#include "geometry/RayIntersect.h"
#include "objects/buildings/BuildingShell.h"
#include "objects/buildings/HardscapeLocal.h"
#include "objects/buildings/WallObject.h"
#include "render/ModelLibrary.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

ClassInfoOf<Building> s_buildingClass;

} // namespace

// Sets up the model under a numbered name and the default textures. The outline gets its points
// later, from Create or from loading, and only then is a shell built.
Building::Building(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
    char name[32];
    std::snprintf(name, sizeof(name), "Building%d", App::Get().NextNameNumber());
    model = CreateModel(name);
    roofTexture = TextureOrNone(GetDefaultProps().GetString(PropRoofTexture, ""));
    wallTexture = TextureOrNone(GetDefaultProps().GetString(PropWallTexture, ""));
}

Building::~Building() {
    // The list holds handles, so clearing it does not destroy the wall objects.
    wallObjects.clear();
    roofTexture.Release();
    wallTexture.Release();
    model.Release();
}

ClassInfo& Building::GetClassInfo() { return s_buildingClass; }

// Makes sure the outline has a gable channel with one value per point, where a value above 0 marks
// the wall starting at that point. Existing values are kept and missing ones become 0, so an empty
// channel on a four-point house ends as four zeros.
void Building::SetGableChannel() {
    if (outline.GetChannelCount() < 1) {
        outline.ResetChannels(1);
    }
    OutlineDataChannel& gables = outline.Channel(GableChannel);
    gables.values.resize(size_t(outline.GetPointCount()), 0.0f);
    // The data pointer is taken after the resize, which may have moved the values.
    outline.SetChannelInfo(GableChannel, 0.0f, 1.0f, gables.values.data(), true);
}

// Replaces the whole outline and style, and builds once at the end when every value is in place.
void Building::Create(const std::vector<Vec3>& points, float newWallHeight, float newElevation, float newPitch,
                      const std::string& roofTexturePath, const std::string& wallTexturePath, uint32_t newTrimColor) {
    const std::vector<float> sharp(points.size(), 1.0f);
    outline.Set(Matrix::Identity(), points, sharp.data(), true, nullptr);
    // Clears the channels of any former outline, so the new house starts without gables.
    outline.ResetChannels(1);
    SetGableChannel();
    wallHeight = newWallHeight;
    elevation = newElevation;
    roofPitch = newPitch;
    roofTexture = TextureOrNone(roofTexturePath);
    wallTexture = TextureOrNone(wallTexturePath);
    trimColor = newTrimColor;
    Rebuild();
}

// Drapes the outline, builds the shell from it and then lets the wall objects follow. The order
// matters: the shell needs the draped points, and the wall objects need the finished house.
void Building::Rebuild() {
    outline.SetSharpnessPercent(100.0f);
    outline.DropToTerrain(DrapeMode::Terrain, 0.0f, -1);
    ShellStyle shell;
    shell.roofPitch = roofPitch;
    shell.roofTexture = roofTexture.Get();
    shell.wallTexture = wallTexture.Get();
    shell.trimColor = trimColor;
    shell.wallHeight = wallHeight;
    shell.elevation = elevation;
    shell.overhang = overhang;
    shell.fasciaWidth = fasciaWidth;
    // A width of 0 stands for no corner trim, so the stored width survives switching the trim off.
    shell.cornerTrimWidth = cornerTrim ? cornerTrimWidth : 0.0f;
    if (model) {
        BuildBuildingShell(*model.Get(), outline, shell, floorHeight);
    }
    // The wall objects see the house changed while they follow it.
    SetDirty();
    for (Object* object : ResolveObjects(wallObjects)) {
        object->Update();
        object->ClearDirty();
    }
    // The mark was needed only while the wall objects updated; left set, it would outlast the
    // change it stands for.
    ClearDirty();
}

// The points keep the outline's order, so index i here is outline point i, and wall i runs from it
// to the next point, the last wall closing back to point 0.
std::vector<Vec3> Building::GetFootprint() const {
    std::vector<Vec3> points = outline.GetLocalPoints();
    outline.GetMatrix().TransformPoints(points.data(), static_cast<int>(points.size()));
    return points;
}

// An id that is no longer in the outline, a missing channel or a value list that is too short all
// count as no gable.
bool Building::IsGableWall(int32_t pointId) const {
    const int32_t index = outline.FindPointById(pointId);
    if (index < 0 || outline.GetChannelCount() <= GableChannel) {
        return false;
    }
    const std::vector<float>& values = outline.Channel(GableChannel).values;
    return size_t(index) < values.size() && values[size_t(index)] > 0.0f;
}

// The closest points of the line and each wall's infinite line: the wall whose line comes nearest wins, the
// first of equal ones. The parameter along the wall is that of its line, so a point beyond a wall's end gives
// a parameter outside 0..1.
float Building::PickWall(const Vec3& a, const Vec3& b, WallAttachment& record) {
    const std::vector<Vec3> points = GetFootprint();
    const size_t n = points.size();
    // The same constant is the starting bound for the squared distances and the answer when no
    // wall wins, in which case the record is left untouched.
    float best = NoWall;
    int32_t winner = -1;
    float along = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        Vec3 onLine;
        Vec3 onWall;
        float s = 0.0f;
        float t = 0.0f;
        // The modulo closes the ring: with four points, wall 3 runs from point 3 to point 0. Pairs
        // for which no closest points are found are passed over.
        if (!ClosestPointsOfLines(a, b, points[i], points[(i + 1) % n], onLine, onWall, s, t)) {
            continue;
        }
        const float squared = onLine.DistanceSquared(onWall);
        if (squared < best) {
            best = squared;
            winner = int32_t(i);
            along = t;
        }
    }
    if (winner < 0) {
        return NoWall;
    }
    record.parent = GetHandle();
    // The id of the wall's first point is stored, not its index, because inserting or deleting
    // other points shifts the indices.
    record.id = outline.GetPointId(winner);
    record.dist = along;
    // Squares are enough for comparing, so the one root is taken here: a best of 4 returns 2.
    return std::sqrt(best);
}

// Turns an attachment back into a placement on the wall as it stands now, so an object follows its
// wall when the house changes. On failure the result is false and the matrix is the identity,
// which callers must not take for a placement.
bool Building::GetWallObjectTransform(Matrix& out, const WallAttachment& record, float objectElevation) {
    out.SetIdentity();
    const int32_t index = outline.FindPointById(record.id);
    if (index < 0) {
        return false;
    }
    const std::vector<Vec3> points = GetFootprint();
    Vec3 a = points[size_t(index)];
    Vec3 b = points[(size_t(index) + 1) % points.size()];
    // Both ends are put at floor height, so a draped outline with uneven points still gives a
    // level wall.
    a.y = floorHeight;
    b.y = floorHeight;
    Vec3 back = a - b;
    const float length = back.Length();
    // A wall of no length has no direction to face: the object keeps its placement.
    if (!(length > Tolerance)) {
        // The test is written as a negated greater-than so that a length that is not a number is
        // refused as well.
        return false;
    }
    back = back * (1.0f / length);
    // The wall's direction crossed with up gives a level vector square to the wall, which the
    // frame at b then faces.
    Vec3 normal = back.Cross(Vec3(0, 1, 0));
    normal.Normalize();
    Matrix wall;
    wall.OrientTowards(b, b + normal, Vec3(0, 1, 0));
    Matrix local;
    if (PolygonNormal(points).y < 0.0f) {
        // A footprint wound the other way has its computed normal on the opposite side, so the
        // object is given half a turn to face the same side of the house.
        local.RotateY(Pi);
    }
    // The frame starts at b while the stored parameter counts from a, hence the 1 - dist. On a
    // wall 120 long, 0.25 gives 90 from b, which is 30 from a. Setting the translation after the
    // turn keeps the turn from moving the object.
    local.SetTranslation(length * (1.0f - record.dist), objectElevation, 0.0f);
    // The local offset applies first and the wall's frame second; swapping the factors would turn
    // the offset about the wrong origin.
    out = local * wall;
    return true;
}

// Attaching twice leaves a single entry, so Rebuild does not update an object two times. Only the
// house's list changes here, not the object's own attachment record.
void Building::AttachWallObject(Object* object) {
    if (object == nullptr) {
        return;
    }
    const Handle handle = object->GetHandle();
    if (std::find(wallObjects.begin(), wallObjects.end(), handle) == wallObjects.end()) {
        wallObjects.push_back(handle);
    }
}

void Building::DetachWallObject(Object* object) {
    if (object == nullptr) {
        return;
    }
    const auto found = std::find(wallObjects.begin(), wallObjects.end(), object->GetHandle());
    if (found != wallObjects.end()) {
        wallObjects.erase(found);
    }
}

// Hands each object its present transform back, so that its own placement code runs again after
// the points of the walls have changed.
void Building::ReapplyWallObjects() {
    for (Object* object : ResolveObjects(wallObjects)) {
        object->ApplyTransform(object->GetTransform());
    }
}

// Answers only for mode -1; other modes add nothing.
void Building::CollectAttached(std::vector<Object*>& list, int32_t mode) {
    if (mode != -1) {
        return;
    }
    const Scene* scene = Scene::Get();
    for (Object* object : ResolveObjects(wallObjects)) {
        // The list holds wall objects only.
        auto* wallObject = static_cast<WallObject*>(object);
        // Objects already in the list are skipped, as are those the scene does not hold, such as
        // ones removed while their handle stayed here.
        if (std::find(list.begin(), list.end(), object) == list.end() && scene != nullptr && scene->HasObject(object) &&
            wallObject->GetAttachment() != nullptr) {
            list.push_back(object);
        }
    }
}

// ---- Drawing, picking, lighting ----

void Building::Render(RenderContext* context) {
    Hardscape::RenderOutlinedModel(context, *this, model.Get(), &outline, RenderContext::White);
}

void Building::Update() {
    // The house drapes to the terrain, so a terrain change means a new shell; during the
    // walkthrough it is left as built.
    if (!Landscape::InWalkthrough() && Hardscape::IsTerrainChanged()) {
        Rebuild();
    }
}

void Building::RayPick(RayQuery& query) { Landscape::PickModel(query, *this, model.Get(), false); }

BoundingBox Building::GetBounds() { return model ? model->GetBounds() : BoundingBox(); }

void Building::Light(LightmapContext* context) { LightObjectModel(context, model.Get()); }

void Building::ClearLighting() {
    if (model) {
        model->ClearLighting();
    }
}

// ---- Edits ----

void Building::BeginEdit(EditKind kind) {
    Object::BeginEdit(kind);
    // Remembered so that EndEdit can tell a property edit from the others.
    editKind = int32_t(kind);
}

void Building::EndEdit() {
    Object::EndEdit();
    // Property edits are left out because the changed rows of the property table rebuild by
    // themselves, and a second build would be wasted.
    if (editKind != int32_t(EditKind::Property)) {
        Rebuild();
    }
    editKind = -1;
}

void Building::ApplyTransform(const Matrix& matrix) {
    // Rebuilds only when the outline accepted the new transform.
    if (Landscape::SetOutlineTransform(outline, matrix, GetClassName())) {
        Rebuild();
    }
}

void Building::InsertPointRecord(int32_t pointIndex, const OutlinePointRecord& record, bool notify) {
    // The base class changes the outline first; the wall objects must be placed against the new
    // points.
    Object::InsertPointRecord(pointIndex, record, notify);
    ReapplyWallObjects();
}

int32_t Building::InsertPointAt(const Vec3& position, int32_t segmentValue) {
    const int32_t index = Object::InsertPointAt(position, segmentValue);
    ReapplyWallObjects();
    return index;
}

bool Building::DeletePoint(int32_t pointIndex, bool notify) {
    const bool deleted = Object::DeletePoint(pointIndex, notify);
    ReapplyWallObjects();
    return deleted;
}

// ---- Keys and rows ----

const PropertyTable<Building>& Building::GetPropertyTable() {
    using namespace PropertyFlags;
    // Shared by the rows whose value shapes the shell, so setting one of them rebuilds at once.
    const auto rebuild = [](Building& house) { house.Rebuild(); };
    static const PropertyTable<Building> s_table{
        Property<Building>(PropOptions).Row(PlainRow(PropType::PropGroup, "Options")),
        Property<Building>(PropRoofTexture)
            .Key("RoofTexture")
            .Row(ArtRow(PropType::PropTexture, "Roof material", RoofFolder))
            .AddValue(std::string(DefaultRoofTexture))
            .Access(TextureMember<&Building::roofTexture>())
            .Changed(rebuild)
            .Flags(MissingIsAddValue),
        Property<Building>(PropWallTexture)
            .Key("WallTexture")
            .Row(ArtRow(PropType::PropTexture, "Wall material", WallFolder))
            .AddValue(std::string(DefaultWallTexture))
            .Access(TextureMember<&Building::wallTexture>())
            .Changed(rebuild)
            .Flags(MissingIsAddValue),
        Property<Building>(PropHeight)
            .Key("WallHeight")
            .Row(NumberRow(UnitKind::Length, 0, 12.0f, 600.0f, "Height", 12.0f, 360.0f))
            .AddValue(DefaultWallHeight)
            .Access(Member<&Building::wallHeight>())
            .Changed(rebuild),
        Property<Building>(PropElevation)
            .Key("Elevation")
            .Row(NumberRow(UnitKind::Length, 0, -600.0f, 600.0f, "Elevation", 0.0f, 360.0f))
            .AddValue(0.0f)
            .Access(Member<&Building::elevation>())
            .Changed(rebuild),
        Property<Building>(PropPitch)
            .Key("RoofPitch")
            .Row(NumberRow(UnitKind::Angle, 0, 0.0f, 70.0f, "Pitch", 0.0f, 70.0f))
            .AddValue(DefaultRoofPitch)
            .Access(Member<&Building::roofPitch>())
            .Changed(rebuild),
        Property<Building>(PropTrimColor)
            .Key("TrimColor")
            .Row(PlainRow(PropType::PropColor, "Trim color"))
            .AddValue(DefaultTrimColor)
            .Access(Member<&Building::trimColor>())
            .Changed(rebuild),
        Property<Building>(PropEditPoints).Row(PlainRow(PropType::PropToggle, "Edit points")),
        FlagChannelProperty<Building, &Building::Rebuild>(PropGable, "Gable roof", 0),
        Property<Building>().Keys([](Building& house, Persist& writer) { house.outline.Save(writer); },
                                  [](Building& house, Persist& reader) {
                                      // A refused outline is logged and not treated as fatal, so
                                      // reading goes on.
                                      if (!house.outline.Load(reader)) {
                                          App::Get().Log(
                                              "Building::Load: the outline was refused; the house keeps no points");
                                      }
                                  }),
    };
    return s_table;
}

// Closes the ring and completes the gable channel before building, because the saved outline may
// lack values for some points and the shell is built from both.
void Building::OnLoaded() {
    outline.SetClosed(true);
    SetGableChannel();
    Rebuild();
}
