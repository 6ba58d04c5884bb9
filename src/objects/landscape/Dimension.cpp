// Dimension lines: their rebuild over the ground, drawing, picking of the line and of its extension lines,
// keys and rows.
#include "objects/landscape/Dimension.h"

#include "core/Persist.h"
#include "document/PropertyTable.h"
#include "document/RayQuery.h"
#include "document/SceneQueries.h"
#include "document/View.h"
#include "geometry/Constants.h"
#include "geometry/RayIntersect.h"
#include "geometry/ScalarMath.h"
#include "objects/landscape/LandscapeLocal.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"

#include <algorithm>
#include <cmath>

using namespace Landscape;

namespace {

ClassInfoOf<Dimension> s_dimensionClass;

// The dimension's drawing, run when the far-to-near list is drawn so that the lines lie over the scene.
class DimensionItem : public RenderItem {
public:
    // Distance zero sorts the item as the nearest one, so it is drawn after the items further
    // away. It keeps a handle instead of the reference, and Draw resolves that again, so a
    // dimension that no longer resolves by then is skipped.
    explicit DimensionItem(Dimension& drawn) : RenderItem(0.0f), handle(drawn.GetHandle()) {}
    void Draw(RenderContext& context) override {
        Control* control = ResolveObjectHandle(handle);
        // The kind check must stay ahead of the static_cast, which verifies nothing itself.
        if (control != nullptr && control->IsKindOf(Dimension::ClassId)) {
            static_cast<Dimension*>(control)->Draw(context);
        }
    }

private:
    Handle handle;
};

} // namespace

Dimension::Dimension(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    // The dimension is made of drawn lines, so it gives up both lighting roles, receiving and
    // casting.
    flags &= ~(ObjectFlags::LitReceiver | ObjectFlags::LitCaster);
}

Dimension::~Dimension() = default;

ClassInfo& Dimension::GetClassInfo() { return s_dimensionClass; }

void Dimension::Create(const std::vector<Vec3>& points, uint32_t newColor, float newElevation) {
    lineColor = newColor;
    elevation = newElevation;
    const std::vector<float> sharp(points.size(), 1.0f);
    // The identity matrix means the points come in as world positions. A sharpness of 1 for each
    // point keeps the corners hard.
    outline.Set(Matrix::Identity(), points, sharp.data(), false, nullptr);
    Rebuild();
}

// Returns a copy moved into world space, so a caller may change the heights, as Rebuild does,
// without touching the outline.
std::vector<Vec3> Dimension::WorldPoints() const {
    std::vector<Vec3> points = outline.GetLocalPoints();
    outline.GetMatrix().TransformPoints(points.data(), int(points.size()));
    return points;
}

// Derives what drawing and picking read: ground points, raised points, the line's height and the
// bounds. With ground at 10, 30 and 20 and an elevation of 48, the line lies at 30 + 48 = 78 and
// the extension lines end at 78 + 6 = 84. It has to run after any change to the outline, the
// elevation or the terrain.
void Dimension::Rebuild() {
    SetDirty();
    outline.SetSharpnessPercent(100.0f);
    groundPoints = WorldPoints();
    float top = -FarValue;
    for (Vec3& point : groundPoints) {
        // The ground points keep the height of the terrain under them, where the extension lines start.
        point.y = SurfaceHeightAt(point, nullptr, nullptr, nullptr, nullptr, SurfaceMode::Terrain, nullptr, 0, 0);
        top = std::max(top, point.y);
    }
    // Without points, top is still -FarValue, so the elevation alone serves as the height.
    const float line = groundPoints.empty() ? elevation : top + elevation;
    raisedPoints = groundPoints;
    for (Vec3& point : raisedPoints) {
        point.y = line + ExtensionOverhang;
    }
    outline.DropToTerrain(DrapeMode::None, line, -1);
    // The curve is read only after DropToTerrain has been given the new line height. The ground
    // and raised points are added because the extension lines reach below and above the curve, and
    // bounds of the curve alone would cut them off.
    bounds = BoundsOfPoints(outline.GetCurve().points);
    bounds.AddPoints(groundPoints);
    bounds.AddPoints(raisedPoints);
}

void Dimension::Draw(RenderContext& context) {
    const uint32_t color = IsSelected() ? RenderContext::White : lineColor;
    const std::vector<Vec3> points = WorldPoints();
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Vec3 d = points[i + 1] - points[i];
        const float length = d.Length();
        // Two points in the same place would divide by zero here. Their direction then stays
        // unnormalised, which does no harm because so short a segment takes the branch without
        // arrowheads.
        if (length > 1e-6f) {
            d = d * (1.0f / length);
        }
        if (length > ArrowSegmentMinimum) {
            // The shaft gives up one arrowhead length at each end: a segment of 20 has its shaft
            // from 6 to 14. The limit of 12 is two arrowheads, so the shaft cannot turn inside
            // out.
            const Vec3 segment[2] = {points[i] + d * ArrowLength, points[i + 1] - d * ArrowLength};
            // The arrowheads keep the line colour even when the dimension is selected.
            context.DrawArrow(segment[0], points[i], 0.5f, lineColor);
            context.DrawArrow(segment[1], points[i + 1], 0.5f, lineColor);
            context.DrawLineStrip(segment, 2, color);
        } else {
            const Vec3 segment[2] = {points[i], points[i + 1]};
            context.DrawLineStrip(segment, 2, color);
        }
    }
    for (size_t i = 0; i < groundPoints.size() && i < raisedPoints.size(); ++i) {
        const Vec3 extension[2] = {groundPoints[i], raisedPoints[i]};
        context.DrawLineStrip(extension, 2, color);
    }
    // The points are already in world space, hence the identity matrix; passing the outline's own
    // matrix would transform them twice.
    context.DrawEdgeLengths(points, Matrix::Identity(), false, true);
    if (ShowsSelection(*this) && IsPointMode()) {
        outline.DrawPointMarkers(context);
    }
}

void Dimension::Render(RenderContext* context) {
    if (context == nullptr || InWalkthrough()) {
        return;
    }
    context->AddTransparent(new DimensionItem(*this));
}

void Dimension::Update() {
    // The ground points and the line height are cached, so they go stale as soon as the terrain's
    // heights change.
    if (IsTerrainChanged()) {
        Rebuild();
    }
}

void Dimension::EndEdit() {
    Object::EndEdit();
    Rebuild();
}

// Answers selection rays only. The curve is offered first and the extension lines are tried
// separately, since they are not part of the outline's curve.
void Dimension::RayPick(RayQuery& query) {
    if (query.callerWord != RayCaller::Selection || !query.Accept(this)) {
        return;
    }
    PickCurve(query, *this, outline.GetCurve());
    // The extension lines: the one nearest the ray, when it lies within 8 pixels of it on the screen.
    bool found = false;
    float gap = 0.0f;
    Vec3 onExtension;
    Vec3 onRay;
    for (size_t i = 0; i < groundPoints.size() && i < raisedPoints.size(); ++i) {
        Vec3 a;
        Vec3 b;
        float paramA = 0.0f;
        float paramB = 0.0f;
        if (!ClosestPointsOfSegments(groundPoints[i], raisedPoints[i], query.origin, query.end, a, b, paramA, paramB)) {
            continue;
        }
        // Squared distances are enough to find the smallest gap.
        const float g = a.DistanceSquared(b);
        if (!found || g < gap) {
            found = true;
            gap = g;
            onExtension = a;
            onRay = b;
        }
    }
    // Without a view there are no pixels to measure, so the extension lines are left out, while
    // whatever PickCurve offered stands.
    const View* view = View::Get();
    if (!found || view == nullptr) {
        return;
    }
    // The candidate is chosen by its gap in the world but accepted by its gap in pixels, so the
    // reach of the pick stays the same on screen at any zoom.
    const Vec2 s0 = view->WorldToScreen(onExtension);
    const Vec2 s1 = view->WorldToScreen(onRay);
    if (ScreenDistanceSquared(int(s0.x), int(s0.y), int(s1.x), int(s1.y)) < int(CurvePickPixelsSquared)) {
        query.Offer(this, onRay, Vec3(0, 1, 0), std::sqrt(gap), 0, 0);
    }
}

void Dimension::ApplyTransform(const Matrix& matrix) {
    // The rebuild follows only when the outline reports that it took the matrix.
    if (SetOutlineTransform(outline, matrix, "Dimension")) {
        Rebuild();
    }
}

const PropertyTable<Dimension>& Dimension::GetPropertyTable() {
    static const PropertyTable<Dimension> s_table{
        Property<Dimension>(PropOptions).Row(PlainRow(PropType::PropGroup, "Options")),
        // Read when drawing: no rebuild.
        Property<Dimension>(PropLineColor)
            .Key("LineColor")
            .Row(PlainRow(PropType::PropColor, "Line color"))
            .AddValue(DefaultColor)
            .Access(Member<&Dimension::lineColor>()),
        Property<Dimension>(PropElevation)
            .Key("Elevation")
            .Row(NumberRow(UnitKind::Length, 0, 0.0f, 360.0f, "Elevation"))
            .AddValue(DefaultElevation)
            .Access(Member<&Dimension::elevation>())
            .Changed([](Dimension& dimension) { dimension.Rebuild(); }),
        Property<Dimension>(PropEditPoints).Row(PlainRow(PropType::PropToggle, "Edit points")),
        Property<Dimension>().Keys(
            [](Dimension& dimension, Persist& writer) { dimension.outline.Save(writer); },
            [](Dimension& dimension, Persist& reader) {
                // A refused outline is logged and loading goes on; Rebuild copes with an empty
                // list of points.
                if (!dimension.outline.Load(reader)) {
                    App::Get().Log("Dimension::Load: the outline was refused; the dimension keeps no points");
                }
            }),
    };
    return s_table;
}

// The keys hold just the colour, the elevation and the outline, so the ground points, raised
// points and bounds must be derived again after a load.
void Dimension::OnLoaded() { Rebuild(); }
