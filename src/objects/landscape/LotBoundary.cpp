// Lot boundaries: the outline on the ground, its area, drawing, picking, keys and rows.
#include "objects/landscape/LotBoundary.h"

#include "core/Persist.h"
#include "core/Units.h"
#include "document/DefaultPropTables.h"
#include "document/RayQuery.h"
#include "geometry/Constants.h"
#include "geometry/PointList.h"
#include "objects/landscape/LandscapeLocal.h"
#include "render/RenderContext.h"

using namespace Landscape;

namespace {

ClassInfoOf<LotBoundary> s_lotBoundaryClass;

void AppendOptionRows(Props& list, uint32_t color) {
    list.Add(Prop(3, "Options", PropType::PropGroup));
    list.Add(MakeColorProp(LotBoundary::PropColor, color, PropType::PropColor, "Color"));
    list.Add(Prop(LotBoundary::PropEditPoints, "Edit points", PropType::PropToggle));
}

} // namespace

LotBoundary::LotBoundary(int32_t index, uint32_t magic) : Object(index, magic) {
    flags &= ~(ObjectFlags::LitReceiver | ObjectFlags::LitCaster);
}

LotBoundary::~LotBoundary() = default;

ClassInfo& LotBoundary::GetClassInfo() { return s_lotBoundaryClass; }

void LotBoundary::Create(const std::vector<Vec3>& points, uint32_t newColor) {
    color = newColor;
    const std::vector<float> sharp(points.size(), 1.0f);
    outline.Set(Matrix::Identity(), points, sharp.data(), true, nullptr);
    Rebuild();
}

void LotBoundary::Rebuild() {
    SetDirty();
    outline.SetSharpnessPercent(100.0f);
    outline.DropToTerrain(DrapeMode::Terrain, 0.0f, -1);
    std::vector<Vec3> points = outline.GetLocalPoints();
    outline.GetMatrix().TransformPoints(points.data(), int(points.size()));
    area = PolygonArea(points) * SquareInchesToSquareFeet;
    bounds = BoundsOfPoints(outline.GetCurve().points);
}

void LotBoundary::Render(RenderContext* context) {
    if (context == nullptr || InWalkthrough()) {
        return;
    }
    if (ShowsSelection(*this)) {
        outline.Render(*context, IsPointMode(), true, RenderContext::White);
    } else {
        outline.Render(*context, false, true, color);
    }
}

void LotBoundary::Update() {
    if (IsTerrainChanged()) {
        Rebuild();
    }
}

void LotBoundary::EndEdit() {
    Object::EndEdit();
    Rebuild();
}

void LotBoundary::RayPick(RayQuery& query) {
    if (query.callerWord != RayCaller::Selection || !query.Accept(this)) {
        return;
    }
    PickCurve(query, *this, outline.GetCurve());
}

void LotBoundary::ApplyTransform(const Matrix& matrix) {
    if (SetOutlineTransform(outline, matrix, "LotBoundary")) {
        Rebuild();
    }
}

void LotBoundary::Save(Persist* writer) {
    Object::Save(writer);
    writer->WriteUInt("Color", color);
    outline.Save(*writer);
}

void LotBoundary::Load(Persist* reader) {
    Object::Load(reader);
    reader->ReadUInt("Color", color, 0);
    if (!outline.Load(*reader)) {
        App::Get().Log("LotBoundary::Load: the outline was refused; the boundary keeps no points");
    }
    Rebuild();
}

void LotBoundary::SetProp(int32_t id, const char* text, const Blob* blob) {
    (void)blob;
    if (id == PropColor) {
        color = uint32_t(ParseInt(text != nullptr ? text : ""));
    }
}

void LotBoundary::GetPropText(int32_t id, std::string& text, Blob* blob) {
    (void)blob;
    if (id == PropColor) {
        text = FormatUInt(color);
    }
}

void LotBoundary::GetProps(Props& list) {
    if (list.IsEmpty()) {
        list.Add(Prop(2, EditTitle(Label), PropType::PropTitle));
    }
    AppendOptionRows(list, color);
    list.Add(Prop(PropArea, FormatMeasurement(UnitKind::Area, area, 0), PropType::PropStatic, "Area"));
    list.Add(Prop(PropAcres, FormatMeasurement(UnitKind::Number, area * SquareFeetToAcres, 3), PropType::PropStatic,
                  "Acres"));
}

Props& LotBoundary::GetDefaultProps() {
    static Props s_table;
    return s_table;
}

void LotBoundary::BuildDefaultProps() {
    Props& table = GetDefaultProps();
    if (!BeginAddTable(table, Label)) {
        return;
    }
    AppendOptionRows(table, DefaultColor);
    DefaultPropTableRegistry::Get().Register(ClassId, &table);
}
