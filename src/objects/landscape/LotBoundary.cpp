// Lot boundaries: the outline on the ground, its area, drawing, picking, keys and rows.
#include "objects/landscape/LotBoundary.h"

#include "core/Persist.h"
#include "core/Units.h"
#include "document/PropertyTable.h"
#include "document/RayQuery.h"
#include "geometry/Constants.h"
#include "geometry/PointList.h"
#include "objects/landscape/LandscapeLocal.h"
#include "render/RenderContext.h"

using namespace Landscape;

namespace {

ClassInfoOf<LotBoundary> s_lotBoundaryClass;

} // namespace

LotBoundary::LotBoundary(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    // Clears just these two bits and keeps the other flags the base constructor set.
    flags &= ~(ObjectFlags::LitReceiver | ObjectFlags::LitCaster);
}

LotBoundary::~LotBoundary() = default;

ClassInfo& LotBoundary::GetClassInfo() { return s_lotBoundaryClass; }

void LotBoundary::Create(const std::vector<Vec3>& points, uint32_t newColor) {
    color = newColor;
    // One full sharpness for each point, so the two arrays passed to the outline have equal
    // length.
    const std::vector<float> sharp(points.size(), 1.0f);
    outline.Set(Matrix::Identity(), points, sharp.data(), true, nullptr);
    Rebuild();
}

// Brings the draped curve, the area and the bounds back in step with the control points. Creation,
// loading, edits, accepted transforms and terrain changes all end here, so whatever else alters
// the outline must call it too.
void LotBoundary::Rebuild() {
    SetDirty();
    // Set again on every rebuild, so an edited or loaded outline returns to straight corners.
    outline.SetSharpnessPercent(100.0f);
    outline.DropToTerrain(DrapeMode::Terrain, 0.0f, -1);
    // A copy is moved into world space, so the outline's own points stay local and a scaling in
    // its matrix counts towards the area.
    std::vector<Vec3> points = outline.GetLocalPoints();
    outline.GetMatrix().TransformPoints(points.data(), int(points.size()));
    // A lot of 1200 by 1200 inches is 1,440,000 square inches, which gives 10,000 square feet.
    area = PolygonArea(points) * SquareInchesToSquareFeet;
    // Taken from the curve, not the corners, and after the draping, so that the box follows the
    // line as it lies on the ground.
    bounds = BoundsOfPoints(outline.GetCurve().points);
}

void LotBoundary::Render(RenderContext* context) {
    if (context == nullptr || InWalkthrough()) {
        return;
    }
    // Selection replaces the lot's own colour with white, and point mode matters only while the
    // lot is selected.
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
    // The base class closes the edit first, then the lot is measured in its final shape.
    Object::EndEdit();
    Rebuild();
}

void LotBoundary::RayPick(RayQuery& query) {
    // Queries other than a selection pass the lot by. Since the curve alone is tested, a click on
    // the ground inside the outline does not pick it.
    if (query.callerWord != RayCaller::Selection || !query.Accept(this)) {
        return;
    }
    PickCurve(query, *this, outline.GetCurve());
}

void LotBoundary::ApplyTransform(const Matrix& matrix) {
    // A refused matrix leaves the outline unchanged, so the area and bounds still hold and no
    // rebuild is needed.
    if (SetOutlineTransform(outline, matrix, "LotBoundary")) {
        Rebuild();
    }
}

const PropertyTable<LotBoundary>& LotBoundary::GetPropertyTable() {
    // The table is built once, on the first call. The colour needs no change handler because
    // Render reads it at every draw, and the two measurement rows work from the area found by the
    // last rebuild.
    static const PropertyTable<LotBoundary> s_table{
        Property<LotBoundary>(PropOptions).Row(PlainRow(PropType::PropGroup, "Options")),
        Property<LotBoundary>(PropColor)
            .Key("Color")
            .Row(PlainRow(PropType::PropColor, "Color"))
            .AddValue(DefaultColor)
            .Access(Member<&LotBoundary::color>()),
        Property<LotBoundary>(PropEditPoints).Row(PlainRow(PropType::PropToggle, "Edit points")),
        Property<LotBoundary>(PropArea)
            .Row(PlainRow(PropType::PropStatic, "Area"))
            .Access({[](LotBoundary& lot) -> PropertyValue { return FormatMeasurement(UnitKind::Area, lot.area, 0); }})
            .Flags(PropertyFlags::NotInAddTable),
        Property<LotBoundary>(PropAcres)
            .Row(PlainRow(PropType::PropStatic, "Acres"))
            .Access({[](LotBoundary& lot) -> PropertyValue {
                // 10,000 square feet come to about 0.23 acres.
                return FormatMeasurement(UnitKind::Number, lot.area * SquareFeetToAcres, 3);
            }})
            .Flags(PropertyFlags::NotInAddTable),
        Property<LotBoundary>().Keys(
            [](LotBoundary& lot, Persist& writer) { lot.outline.Save(writer); },
            [](LotBoundary& lot, Persist& reader) {
                // A refused outline is only logged here, and the colour key is separate from it.
                if (!lot.outline.Load(reader)) {
                    App::Get().Log("LotBoundary::Load: the outline was refused; the boundary keeps no points");
                }
            }),
    };
    return s_table;
}

// Neither area nor bounds has a key in the table, so both are worked out afresh from the loaded
// outline.
void LotBoundary::OnLoaded() { Rebuild(); }
