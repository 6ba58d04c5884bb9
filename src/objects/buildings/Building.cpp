// Houses: the set-up, the rebuild, the walls' picking and placement for wall objects, the keys and the rows.
#include "objects/buildings/Building.h"

#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/Blob.h"
#include "document/DefaultPropTables.h"
#include "document/ModelLighting.h"
#include "document/RayQuery.h"
#include "document/Scene.h"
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

Texture* TextureOf(const std::string& name) { return name.empty() ? nullptr : ::GetTexture(name, false); }

struct HouseRowValues {
    std::string roofTexture;
    std::string wallTexture;
    float wallHeight = Building::DefaultWallHeight;
    float elevation = 0.0f;
    float roofPitch = Building::DefaultRoofPitch;
    uint32_t trimColor = Building::DefaultTrimColor;
    int32_t gable = 0;
};

void AppendHouseRows(Props& list, const HouseRowValues& values) {
    list.Add(Prop(Building::PropOptions, "Options", PropType::PropGroup));
    list.Add(Prop(Building::PropRoofTexture, values.roofTexture, PropType::PropTexture, "Roof material",
                  Building::RoofFolder));
    list.Add(Prop(Building::PropWallTexture, values.wallTexture, PropType::PropTexture, "Wall material",
                  Building::WallFolder));
    list.Add(MakeFloatProp(Building::PropHeight, UnitKind::Length, values.wallHeight, 0, 12.0f, 600.0f, "Height", 12.0f,
                           360.0f));
    list.Add(MakeFloatProp(Building::PropElevation, UnitKind::Length, values.elevation, 0, -600.0f, 600.0f, "Elevation",
                           0.0f, 360.0f));
    list.Add(
        MakeFloatProp(Building::PropPitch, UnitKind::Angle, values.roofPitch, 0, 0.0f, 70.0f, "Pitch", 0.0f, 70.0f));
    list.Add(MakeColorProp(Building::PropTrimColor, values.trimColor, PropType::PropColor, "Trim color"));
    list.Add(Prop(Building::PropEditPoints, "Edit points", PropType::PropToggle));
    list.Add(MakeChoiceProp(Building::PropGable, values.gable, "Gable roof", PropType::PropCheckbox));
}

// A number a document stores: one that is not finite reads as 0, the value of a missing key.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

} // namespace

Building::Building(int32_t index, uint32_t magic) : Object(index, magic) {
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster;
    char name[32];
    std::snprintf(name, sizeof(name), "Building%d", App::Get().NextNameNumber());
    model = CreateModel(name);
    roofTexture = TextureOf(GetDefaultProps().GetString(PropRoofTexture, ""));
    wallTexture = TextureOf(GetDefaultProps().GetString(PropWallTexture, ""));
}

Building::~Building() {
    wallObjects.clear();
    roofTexture.Release();
    wallTexture.Release();
    model.Release();
}

ClassInfo& Building::GetClassInfo() { return s_buildingClass; }

void Building::SetGableChannel() {
    if (outline.GetChannelCount() < 1) {
        outline.ResetChannels(1);
    }
    OutlineDataChannel& gables = outline.Channel(GableChannel);
    gables.values.resize(size_t(outline.GetPointCount()), 0.0f);
    outline.SetChannelInfo(GableChannel, 0.0f, 1.0f, gables.values.data(), true);
}

void Building::Create(const std::vector<Vec3>& points, float newWallHeight, float newElevation, float newPitch,
                      const std::string& roofTexturePath, const std::string& wallTexturePath, uint32_t newTrimColor) {
    const std::vector<float> sharp(points.size(), 1.0f);
    outline.Set(Matrix::Identity(), points, sharp.data(), true, nullptr);
    outline.ResetChannels(1);
    SetGableChannel();
    wallHeight = newWallHeight;
    elevation = newElevation;
    roofPitch = newPitch;
    roofTexture = TextureOf(roofTexturePath);
    wallTexture = TextureOf(wallTexturePath);
    trimColor = newTrimColor;
    Rebuild();
}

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
    ClearDirty();
}

std::vector<Vec3> Building::GetFootprint() const {
    std::vector<Vec3> points = outline.GetLocalPoints();
    outline.GetMatrix().TransformPoints(points.data(), static_cast<int>(points.size()));
    return points;
}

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
    float best = NoWall;
    int32_t winner = -1;
    float along = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        Vec3 onLine;
        Vec3 onWall;
        float s = 0.0f;
        float t = 0.0f;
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
    record.id = outline.GetPointId(winner);
    record.dist = along;
    return std::sqrt(best);
}

bool Building::GetWallObjectTransform(Matrix& out, const WallAttachment& record, float objectElevation) {
    out.SetIdentity();
    const int32_t index = outline.FindPointById(record.id);
    if (index < 0) {
        return false;
    }
    const std::vector<Vec3> points = GetFootprint();
    Vec3 a = points[size_t(index)];
    Vec3 b = points[(size_t(index) + 1) % points.size()];
    a.y = floorHeight;
    b.y = floorHeight;
    Vec3 back = a - b;
    const float length = back.Length();
    // A wall of no length has no direction to face: the object keeps its placement.
    if (!(length > Tolerance)) {
        return false;
    }
    back = back * (1.0f / length);
    Vec3 normal = back.Cross(Vec3(0, 1, 0));
    normal.Normalize();
    Matrix wall;
    wall.OrientTowards(b, b + normal, Vec3(0, 1, 0));
    Matrix local;
    if (PolygonNormal(points).y < 0.0f) {
        local.RotateY(Pi);
    }
    local.SetTranslation(length * (1.0f - record.dist), objectElevation, 0.0f);
    out = local * wall;
    return true;
}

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

void Building::ReapplyWallObjects() {
    for (Object* object : ResolveObjects(wallObjects)) {
        object->ApplyTransform(object->GetTransform());
    }
}

void Building::CollectAttached(std::vector<Object*>& list, int32_t mode) {
    if (mode != -1) {
        return;
    }
    const Scene* scene = Scene::Get();
    for (Object* object : ResolveObjects(wallObjects)) {
        // The list holds wall objects only.
        auto* wallObject = static_cast<WallObject*>(object);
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
    editKind = int32_t(kind);
}

void Building::EndEdit() {
    Object::EndEdit();
    if (editKind != int32_t(EditKind::Property)) {
        Rebuild();
    }
    editKind = -1;
}

void Building::ApplyTransform(const Matrix& matrix) {
    if (Landscape::SetOutlineTransform(outline, matrix, GetClassName())) {
        Rebuild();
    }
}

void Building::InsertPointRecord(int32_t pointIndex, const OutlinePointRecord& record, bool notify) {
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

// ---- Keys ----

void Building::Save(Persist* writer) {
    Object::Save(writer);
    writer->WriteString("RoofTexture", GetRoofTextureName());
    writer->WriteString("WallTexture", GetWallTextureName());
    writer->WriteFloat("WallHeight", wallHeight);
    writer->WriteFloat("Elevation", elevation);
    writer->WriteFloat("RoofPitch", roofPitch);
    writer->WriteUInt("TrimColor", trimColor);
    outline.Save(*writer);
}

void Building::Load(Persist* reader) {
    Object::Load(reader);
    std::string roof;
    std::string wall;
    reader->ReadString("RoofTexture", roof, DefaultRoofTexture);
    reader->ReadString("WallTexture", wall, DefaultWallTexture);
    reader->ReadFloat("WallHeight", wallHeight, 0.0f);
    reader->ReadFloat("Elevation", elevation, 0.0f);
    reader->ReadFloat("RoofPitch", roofPitch, 0.0f);
    reader->ReadUInt("TrimColor", trimColor, 0);
    wallHeight = FiniteOrZero(wallHeight);
    elevation = FiniteOrZero(elevation);
    roofPitch = FiniteOrZero(roofPitch);
    roofTexture = TextureOf(roof);
    wallTexture = TextureOf(wall);
    if (!outline.Load(*reader)) {
        App::Get().Log("Building::Load: the outline was refused; the house keeps no points");
    }
    outline.SetClosed(true);
    SetGableChannel();
    Rebuild();
}

// ---- Rows ----

void Building::SetProp(int32_t id, const char* text, const Blob* blob) {
    const char* value = text != nullptr ? text : "";
    switch (id) {
    case PropRoofTexture:
        roofTexture = TextureOf(value);
        break;
    case PropWallTexture:
        wallTexture = TextureOf(value);
        break;
    case PropHeight:
        wallHeight = ParseFloat(value);
        break;
    case PropElevation:
        elevation = ParseFloat(value);
        break;
    case PropPitch:
        roofPitch = ParseFloat(value);
        break;
    case PropTrimColor:
        trimColor = uint32_t(ParseInt(value));
        break;
    case PropGable:
        if (!outline.SetChannelValueText(GableChannel, value, blob)) {
            return;
        }
        break;
    default:
        return;
    }
    Rebuild();
}

void Building::GetPropText(int32_t id, std::string& text, Blob* blob) {
    switch (id) {
    case PropRoofTexture:
        text = GetRoofTextureName();
        break;
    case PropWallTexture:
        text = GetWallTextureName();
        break;
    case PropHeight:
        text = FormatFloat(wallHeight);
        break;
    case PropElevation:
        text = FormatFloat(elevation);
        break;
    case PropPitch:
        text = FormatFloat(roofPitch);
        break;
    case PropTrimColor:
        text = FormatUInt(trimColor);
        break;
    case PropGable: {
        Blob scratch;
        outline.GetChannelText(GableChannel, text, blob != nullptr ? *blob : scratch);
        break;
    }
    default:
        break;
    }
}

void Building::GetProps(Props& list) {
    if (list.IsEmpty()) {
        list.Add(Prop(PropTitle, Landscape::EditTitle(Label), PropType::PropTitle));
    }
    HouseRowValues values;
    values.roofTexture = GetRoofTextureName();
    values.wallTexture = GetWallTextureName();
    values.wallHeight = wallHeight;
    values.elevation = elevation;
    values.roofPitch = roofPitch;
    values.trimColor = trimColor;
    values.gable = GetOutlineChannelCheck(this);
    AppendHouseRows(list, values);
}

Props& Building::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

void Building::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    if (!Landscape::BeginAddTable(table, Label)) {
        return;
    }
    HouseRowValues values;
    values.roofTexture = DefaultRoofTexture;
    values.wallTexture = DefaultWallTexture;
    AppendHouseRows(table, values);
    DefaultPropTableRegistry::Get().Register(ClassId, &table);
}
