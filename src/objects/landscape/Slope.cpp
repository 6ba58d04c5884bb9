/*
 * Turns a line of control points, each with a rise and a run, into outlines for the editor and a
 * grid of height deltas for the terrain. BuildGeometry derives the crest, top and far lines from
 * the outline, and BuildHeightDeltas later fills the grid from those lines, so the geometry has to
 * be current before the terrain asks for the grid. Rebuild ties the two together: its level
 * decides whether the cached grid is dropped and whether the terrain is told. While the ground is
 * being edited only the outlines follow, and EndEdit catches up with a full rebuild.
 */
#include "objects/landscape/Slope.h"

#include "core/App.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "document/OutlineProperties.h"
#include "geometry/Clip.h"
#include "geometry/GridRaster.h"
#include "objects/landscape/GroundLocal.h"
#include "objects/landscape/LandscapeLocal.h"
#include "objects/landscape/Terrain.h"
#include "platform/ResourceIds.h"
#include "platform/system/Diagnostics.h"
#include "platform/window/WaitCursor.h"
#include "render/PolylineDraw.h"
#include "render/RenderContext.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace {

ClassInfoOf<Slope> s_slopeClass;

// Half the crest of a new slope: one and a half terrains either way of the drag's start, clipped to the
// terrain; a short crest when that fails.
constexpr float CrestHalf = 2688.0f * 1.5f;
constexpr float ShortCrestHalf = 120.0f;

// The four sides of the terrain, one unit inside; false without a terrain.
bool TerrainSidePlanes(Plane planes[4]) {
    Terrain* terrain = Ground::SceneTerrain();
    if (terrain == nullptr) {
        return false;
    }
    // The largest corner alone gives the size because the terrain's box starts at the origin.
    const Vec3 extent = terrain->GetBounds().max;
    RectSidePlanes(Rect{0, 0, static_cast<int>(extent.x), static_cast<int>(extent.z)}, 1.0f, planes);
    return true;
}

// The unit perpendicular of a ground direction, to its left in the top view; (0, 0, 0) for none.
Vec3 LeftOf(const Vec3& from, const Vec3& to) {
    // Heights are ignored. A line running toward +x gives +z, and BuildGeometry raises the ground
    // on that side of the crest.
    float dx = to.x - from.x;
    float dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length > 1e-6f) {
        dx /= length;
        dz /= length;
    }
    return Vec3(-dz, 0.0f, dx);
}

// The angle or the grade the slope's first rise and run give, as its row shows it.
PropertyValue SlopeTextOf(Slope& slope, bool grade) {
    std::string angleText;
    std::string gradeText;
    Slope::SlopeTexts(slope.GetOutline()->GetChannelValue(Slope::RiseChannel),
                      slope.GetOutline()->GetChannelValue(Slope::RunChannel), angleText, gradeText);
    return grade ? gradeText : angleText;
}

} // namespace

// The slope has no surface that could receive light or cast a shadow, so both flags are taken off.
Slope::Slope(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    flags &= ~(ObjectFlags::LitReceiver | ObjectFlags::LitCaster);
}

Slope::~Slope() = default;

ClassInfo& Slope::GetClassInfo() { return s_slopeClass; }

// BuildGeometry gives up on an outline with fewer than two channels, so a loaded slope passes
// through here before its first Rebuild. An outline that already has both channels skips the reset
// and only gets its limits set.
void Slope::EnsureChannels() {
    if (outline.GetChannelCount() < 2) {
        outline.ResetChannels(2);
    }
    outline.SetChannelInfo(RiseChannel, 0.0f, MaxRise, nullptr, false);
    outline.SetChannelInfo(RunChannel, 0.0f, MaxRun, nullptr, false);
}

void Slope::Create(const Vec3& a, const Vec3& b, float rise) {
    Vec3 d = b - a;
    const float run = std::sqrt(d.x * d.x + d.z * d.z);
    if (run > 1e-6f) {
        d = d.DivScalar(run);
    }
    // The crest starts on the perpendicular's positive side so that LeftOf points back along the
    // drag. A drag from (0, 0, 0) to (300, 0, 400) has run 500, direction (0.6, 0, 0.8) and
    // perpendicular (-0.8, 0, 0.6); the crest then runs along (0.8, 0, -0.6), whose left is (0.6,
    // 0, 0.8) again. Listing the points the other way round would raise the wrong side.
    const Vec3 perp(-d.z, 0.0f, d.x);
    std::vector<Vec3> crest = {a + perp * CrestHalf, a, a - perp * CrestHalf};
    Plane planes[4];
    // The clipped crest must still have three points, since the runs and rises below hold exactly
    // one value for each.
    if (!TerrainSidePlanes(planes) || !ClipOpenPointsToPlanes(crest, planes, 4) || crest.size() != 3) {
        crest = {a + perp * ShortCrestHalf, a, a - perp * ShortCrestHalf};
    }
    const float sharpness[3] = {0.0f, 0.0f, 0.0f};
    outline.Set(Matrix::Identity(), crest, sharpness, false, nullptr);
    outline.ResetChannels(2);
    const float runs[3] = {run, run, run};
    const float rises[3] = {rise, rise, rise};
    outline.SetChannelInfo(RunChannel, 0.0f, MaxRun, runs, false);
    outline.SetChannelInfo(RiseChannel, 0.0f, MaxRise, rises, false);
    Rebuild(3);
}

void Slope::BuildGeometry() {
    outline.DropToTerrain(DrapeMode::Terrain, 0.0f, -1);
    std::vector<Vec3> crest = outline.GetLocalPoints();
    outline.GetMatrix().TransformPoints(crest.data(), static_cast<int>(crest.size()));
    const size_t n = crest.size();
    arrows.clear();
    // Stale lines must not outlive the outline they came from: with an empty crest line
    // BuildHeightDeltas makes no grid, and the overlay has no arrows left to draw.
    if (n < 2 || outline.GetChannelCount() < 2) {
        for (Polyline* line : {&influenceOutline, &faceOutline, &runLine, &crestLine, &farLine}) {
            line->points.clear();
            line->UpdateLength();
        }
        return;
    }
    const std::vector<float>& rises = outline.Channel(RiseChannel).values;
    const std::vector<float>& runs = outline.Channel(RunChannel).values;
    std::vector<Vec3> far(n);
    std::vector<Vec3> top(n);
    Vec3 previous;
    Vec3 current;
    for (size_t i = 0; i < n; ++i) {
        // From here on y is a height change, not a height: 0 on the crest and the rise on the top
        // and far lines. The grid takes these values as deltas, so the draped height of the
        // control points must not leak in.
        crest[i].y = 0.0f;
        // The last point has no segment after it and keeps the perpendicular of the one before;
        // the first point likewise uses its own for both sides, so both ends stand square to the
        // line.
        if (i + 1 < n) {
            current = LeftOf(crest[i], crest[i + 1]);
        }
        if (i == 0) {
            previous = current;
        }
        // The mitred direction between the two segments' perpendiculars, and how far along it the top of
        // the face lies: never beyond four runs, nor beyond the plateau's reach.
        Vec3 along = previous + current;
        if (along.Length() > 1e-6f) {
            along.Normalize();
        }
        // The cosine of half the turn. Dividing the run by it keeps the face's full width on both
        // segments: at a right-angled corner c is about 0.707, so a run of 100 reaches about 141
        // along the mitre. Where the line doubles back on itself the perpendiculars cancel, and c
        // is set to 1 to avoid dividing by nearly zero.
        float c = previous.Dot(along);
        if (c < 1e-6f) {
            c = 1.0f;
        }
        const float run = runs[i];
        const float h = std::min(std::min(run / c, 4.0f * run), reach);
        far[i] = crest[i] + along * reach;
        far[i].y = rises[i];
        top[i] = crest[i] + along * h;
        top[i].y = rises[i];
        arrows.push_back({crest[i], top[i]});
        previous = current;
    }
    // Crest line, then the far or top line back; sharp at the four corners.
    std::vector<Vec3> influence(crest);
    std::vector<Vec3> face(crest);
    for (size_t i = n; i-- > 0;) {
        influence.push_back(Vec3(far[i].x, 0.0f, far[i].z));
        face.push_back(top[i]);
    }
    std::vector<float> corners(2 * n, 0.0f);
    // The crest takes indices 0 to n - 1 and the returning line n to 2n - 1, beginning at the last
    // control point. With three points the sharp corners are 0, 2, 3 and 5.
    corners[0] = corners[n - 1] = corners[n] = corners[2 * n - 1] = 1.0f;
    influenceOutline.SetSpline(influence, corners.data(), nullptr, true, DrapeMode::None);
    faceOutline.SetSpline(face, corners.data(), nullptr, true, DrapeMode::None);
    crestLine.SetSpline(crest, nullptr, nullptr, false, DrapeMode::None);
    runLine.SetSpline(top, nullptr, nullptr, false, DrapeMode::None);
    farLine.SetSpline(far, nullptr, nullptr, false, DrapeMode::None);
    Plane planes[4];
    if (TerrainSidePlanes(planes)) {
        // The bounds are taken from this outline, so when clipping leaves nothing the unclipped
        // one is put back instead of an empty box.
        const Polyline unclipped = influenceOutline;
        influenceOutline.ClipToPlanes(planes, 4);
        if (influenceOutline.points.empty()) {
            influenceOutline = unclipped;
        }
    }
}

void Slope::Rebuild(int32_t level) {
    // A full rebuild replaces the height grid of a slope that may reach across the whole terrain.
    std::optional<Platform::WaitCursor> wait;
    if (level != 0 && level != 2 && !Ground::IsEditingGround(*this)) {
        wait.emplace();
    }
    SetDirty();
    BuildGeometry();
    // Returning here also leaves the bounds at the area last given to the terrain, so the rebuild
    // after the edit can still invalidate the ground the slope has left.
    if (Ground::IsEditingGround(*this)) {
        // The outlines follow the drag; the ground waits for its end.
        return;
    }
    // Here the ground has changed, not the slope, so the grid stays and the terrain is not
    // invalidated; doing so would let one terrain rebuild ask for the next.
    if (level == 0) {
        bounds = BoundsOfPoints(influenceOutline.points);
        return;
    }
    // The old area is invalidated before the bounds are replaced and the new area after, so ground
    // the slope no longer covers loses its shape too.
    Ground::InvalidateTerrain(bounds);
    // A pure move shifts the deltas without changing them, so level 2 keeps the grid.
    if (level != 2) {
        heightDeltas.reset();
    }
    bounds = BoundsOfPoints(influenceOutline.points);
    Ground::InvalidateTerrain(bounds);
}

void Slope::BuildHeightDeltas() {
    // Dropped first, so that an early return leaves no grid instead of an outdated one.
    heightDeltas.reset();
    Rect r;
    std::unique_ptr<HeightDeltaGrid> grid = Ground::NewGridFor(bounds, &r);
    if (grid == nullptr || crestLine.points.empty()) {
        return;
    }
    // The grid covers only the slope's bounds, so the surfaces are built relative to its corner,
    // not to the terrain's.
    const Vec3 origin(float(r.left), 0.0f, float(r.top));
    std::vector<Vec3> vertices;
    std::vector<uint16_t> indices;
    // The ramp from the crest up to the top of the face, then the plateau out to the far line.
    BuildGridSurface(crestLine.points, runLine.points, vertices, indices, origin, crestLine.length, runLine.length,
                     std::max(crestLine.length, runLine.length));
    RasterizePolygonToGrid(grid->AsGrid16(), vertices, indices);
    BuildGridSurface(runLine.points, farLine.points, vertices, indices, origin, runLine.length, farLine.length,
                     std::max(runLine.length, farLine.length));
    RasterizePolygonToGrid(grid->AsGrid16(), vertices, indices);
    // Smoothing comes after both surfaces are in the grid, so it also softens the edge where the
    // ramp meets the plateau.
    SmoothGrid16(grid->AsGrid16(), 8);
    heightDeltas = std::move(grid);
}

void Slope::DrawOverlay(RenderContext& context) {
    if (!Ground::ShowsSelection(*this)) {
        DrawPolyline(context, faceOutline, Ground::IdleColor);
        return;
    }
    DrawPolyline(context, faceOutline, Ground::SelectedColor);
    if (IsEditing()) {
        DrawPolyline(context, influenceOutline, Ground::SelectedColor);
    }
    if (Landscape::IsPointMode()) {
        outline.DrawPointMarkers(context);
        const Settings* settings = App::Get().GetSettings();
        if (settings != nullptr && settings->IsAutoDim()) {
            context.DrawEdgeLengths(outline.GetLocalPoints(), outline.GetMatrix(), false, true);
        }
    }
    for (const Arrow& arrow : arrows) {
        context.DrawDirectionArrow(arrow.from, arrow.to, 6.0f, Ground::SelectedColor, DrapeMode::None);
    }
}

void Slope::SlopeTexts(float rise, float run, std::string& angle, std::string& grade) {
    angle.clear();
    grade.clear();
    if (std::fabs(rise) == OutlineMixedValue || std::fabs(run) == OutlineMixedValue || std::fabs(run) < 1e-6f) {
        return;
    }
    char text[64];
    // A rise of 120 over a run of 240 gives a ratio of 0.5, shown as 27° and 50%. Both texts are
    // rounded to whole numbers.
    std::snprintf(text, sizeof text, "%.0f\u00B0", std::atan(rise / run) * 57.295776f);
    angle = text;
    std::snprintf(text, sizeof text, "%.0f%%", rise / run * 100.0f);
    grade = text;
}

// ---- Object ----

void Slope::Render(RenderContext* context) {
    // In the walkthrough the slope is seen only through the ground it shapes, so its outlines are
    // left out.
    if (context != nullptr && !Landscape::InWalkthrough()) {
        context->AddTransparent(new Ground::OverlayItem<Slope>(*this, 0.0f));
    }
}

void Slope::Update() {
    if (Ground::IsTerrainChanged()) {
        Rebuild(0);
    }
}

// The channel rows take a member without arguments, so this stands in for Rebuild with its level.
void Slope::RebuildAll() { Rebuild(3); }

void Slope::OnLoaded() {
    EnsureChannels();
    Rebuild(3);
}

void Slope::RayPick(RayQuery& query) { Ground::PickArea(query, this, faceOutline, nullptr); }

void Slope::OnAdded() { Ground::InvalidateTerrain(bounds); }

void Slope::OnRemoved() {
    Ground::InvalidateTerrain(bounds);
    // Out of the document (an undo step holds it) the grid has no ground to shape; it is built again when
    // the terrain next asks for it.
    heightDeltas.reset();
}

// The grid is made on demand. The result is null while the slope has no usable geometry or area,
// and the next call tries again.
HeightDeltaGrid* Slope::GetHeightDeltas() {
    Ground::DropGridOfOtherSize(heightDeltas, bounds);
    if (heightDeltas == nullptr) {
        BuildHeightDeltas();
    }
    return heightDeltas.get();
}

void Slope::BeginEdit(EditKind kind) {
    Object::BeginEdit(kind);
    terrainHolds.Hold(kind);
}

void Slope::EndEdit() {
    // The edit is closed and the terrain released before the rebuild, because Rebuild leaves the
    // ground alone while it is being edited.
    Object::EndEdit();
    terrainHolds.Release();
    Rebuild(3);
}

void Slope::ApplyTransform(const Matrix& matrix) {
    // The old matrix is copied before the outline takes the new one. Given the new translation, it
    // equals the new matrix only if nothing but the position changed: a shift by 100 along x
    // rebuilds at level 2 and keeps the grid, while a turn or a scaling rebuilds at level 1 and
    // drops it.
    Matrix moved = outline.GetMatrix();
    if (!Landscape::SetOutlineTransform(outline, matrix, ClassName)) {
        return;
    }
    moved.SetTranslation(matrix.GetTranslation());
    Rebuild(moved.NearlyEqual(matrix, 1e-6f) ? 2 : 1);
}

void Slope::OnOutlineChanged() {
    // The crest is an open line with a low and a raised side, and BuildGeometry treats its two
    // ends as ends, so an edit may not close it.
    outline.SetClosed(false);
    Rebuild(3);
}

const PropertyTable<Slope>& Slope::GetPropertyTable() {
    using namespace PropertyFlags;
    static const PropertyTable<Slope> s_table{
        Property<Slope>(RowOptions).Row(PlainRow(PropType::PropGroup, StringId::Options)),
        Property<Slope>(RowEditPoints).Row(PlainRow(PropType::PropToggle, StringId::EditPoints)),
        ChannelProperty<Slope, RiseChannel, &Slope::RebuildAll>(
            RowRise, NumberRow(UnitKind::Length, 0, 0.0f, MaxRise, StringId::Rise, 0.0f, 600.0f), 120.0f),
        ChannelProperty<Slope, RunChannel, &Slope::RebuildAll>(
            RowRun, NumberRow(UnitKind::Length, 0, 12.0f, MaxRun, StringId::Run, 12.0f, 1200.0f), 0.0f),
        // The angle and the grade only show what the rise and the run give.
        Property<Slope>(RowAngle)
            .Row(PlainRow(PropType::PropStatic, StringId::Angle))
            .AddValue(std::string())
            .Access({[](Slope& slope) { return SlopeTextOf(slope, false); }})
            .Flags(NotInAddTable),
        Property<Slope>(RowGrade)
            .Row(PlainRow(PropType::PropStatic, StringId::Grade))
            .AddValue(std::string())
            .Access({[](Slope& slope) { return SlopeTextOf(slope, true); }})
            .Flags(NotInAddTable),
        // A damaged outline is reported to the reader, which refuses the document.
        Property<Slope>().Keys([](Slope& slope, Persist& writer) { slope.outline.Save(writer); },
                               [](Slope& slope, Persist& reader) { slope.outline.Load(reader); }),
    };
    return s_table;
}

PropertyObject::PanelTitle Slope::GetTitle() { return {RowTitle, DocumentStringFirstPart(StringId::SlopeName)}; }
