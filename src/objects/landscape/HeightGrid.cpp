/*
 * Ties a rectangle of ground and its 5 x 5 net of heights to the document, the terrain and the
 * property panel. Rebuild is the centre: it renews the net's curves, the outline and the bounds,
 * and above level 0 reports the changed area to the terrain unless the net is flat.
 * BuildHeightDeltas turns those curves into terrain offsets, so a Rebuild has to come before it.
 * BeginEdit and EndEdit put a terrain hold around an edit, and the height and the loading code in
 * the property table write to the same net.
 */
#include "objects/landscape/HeightGrid.h"

#include "core/App.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "geometry/ScreenProjection.h"
#include "geometry/Spline.h"
#include "objects/landscape/GroundLocal.h"
#include "objects/landscape/LandscapeLocal.h"
#include "objects/landscape/Terrain.h"
#include "platform/ResourceIds.h"
#include "platform/system/Diagnostics.h"
#include "render/PolylineDraw.h"
#include "render/RenderContext.h"

#include <cmath>
#include <cstdio>

namespace {

ClassInfoOf<HeightGrid> s_heightGridClass;

} // namespace

HeightGrid::HeightGrid(int32_t index, uint32_t magic) : PropertyClass(index, magic, MinPanelSize, MaxSize) {}

HeightGrid::~HeightGrid() = default;

ClassInfo& HeightGrid::GetClassInfo() { return s_heightGridClass; }

// The sizes pass through LimitExtent with the 24 to 600 range before they are stored, and the
// transform is updated last, when the whole rectangle is in place.
void HeightGrid::Create(const Vec3& pos, float width, float length, float angle) {
    rect.pos = pos;
    rect.width = LimitExtent(width, MinSize, MaxSize);
    rect.length = LimitExtent(length, MinSize, MaxSize);
    rect.angle = angle;
    UpdateTransform(false);
}

// Level 0 stops once the curves, outline and bounds follow the new ground: it invalidates nothing
// and keeps the deltas. The higher levels invalidate the area left behind as well as the area now
// covered. Of these, level 2 keeps the height deltas and the others drop them.
void HeightGrid::Rebuild(int32_t level) {
    SetDirty();
    net.Build(transform, rect.width, rect.length);
    corners = rect.LocalCorners();
    for (Vec3& corner : corners) {
        // The transform decides where the corner lies; its height is then replaced by that of the
        // ground at that place.
        corner = corner.Transform(transform);
        corner.y = DrapedHeight(corner, DrapeMode::Terrain);
    }
    const float sharp[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The corners are in world space by now, so no transform is passed along.
    outline.SetSpline(corners, sharp, nullptr, true, DrapeMode::Terrain);
    if (level == 0) {
        bounds = BoundsOfPoints(outline.points);
        return;
    }
    const bool raised = !net.IsFlat();
    if (raised) {
        // This has to run before bounds is overwritten, as the old area is known nowhere else and
        // its ground would keep the former shape.
        Ground::InvalidateTerrain(bounds);
    }
    bounds = BoundsOfPoints(outline.points);
    if (raised) {
        Ground::InvalidateTerrain(bounds);
    }
    if (level != 2) {
        heightDeltas.reset();
    }
}

// Dropping the old deltas first means that a flat net, or bounds for which no grid is made, leaves
// the object with none instead of outdated ones.
void HeightGrid::BuildHeightDeltas() {
    heightDeltas.reset();
    if (net.IsFlat()) {
        return;
    }
    Rect r;
    std::unique_ptr<HeightDeltaGrid> grid = Ground::NewGridFor(bounds, &r);
    if (grid == nullptr) {
        return;
    }
    // The origin is the grid's left and top cell in grid units, which makes the net's vertices
    // relative to this grid.
    net.BuildDeltas(*grid, Vec3(float(r.left), 0.0f, float(r.top)));
    heightDeltas = std::move(grid);
}

void HeightGrid::DrawOverlay(RenderContext& context) {
    if (!Ground::ShowsSelection(*this)) {
        DrawPolyline(context, outline, Ground::IdleColor);
        return;
    }
    const bool pointMode = Landscape::IsPointMode();
    const Settings* settings = App::Get().GetSettings();
    if (pointMode && settings != nullptr && settings->IsAutoDim()) {
        // The corners were stored in world space by Rebuild, hence the identity matrix.
        context.DrawEdgeLengths(corners, Matrix::Identity(), true, true);
    }
    net.Draw(context, pointMode);
    DrawPolyline(context, outline, Ground::SelectedColor);
}

// ---- Object ----

PropertyObject::PanelTitle HeightGrid::GetTitle() {
    return {RowTitle, DocumentStringFirstPart(StringId::HeightGridName)};
}

void HeightGrid::OnLoaded() { UpdateTransform(false); }

bool HeightGrid::GetPointScreenRect(int32_t pointIndex, Rect& screen) {
    // GetWorldPoint answers in world space, so a single point is projected with the identity
    // matrix.
    const Vec3 point = net.GetWorldPoint(pointIndex);
    return ProjectToScreenRect(Matrix::Identity(), &point, 1, sizeof(Vec3), screen);
}

void HeightGrid::OnAdded() {
    if (!net.IsFlat()) {
        Ground::InvalidateTerrain(bounds);
    }
}

void HeightGrid::OnRemoved() {
    if (!net.IsFlat()) {
        Ground::InvalidateTerrain(bounds);
    }
    // Out of the document (an undo step holds it) the grid has no ground to shape; it is built again when
    // the terrain next asks for it.
    heightDeltas.reset();
}

// The hold is skipped for a drag of a flat net. Other kinds of edit take it even when the net is
// flat, because they may give it heights.
void HeightGrid::BeginEdit(EditKind kind) {
    Object::BeginEdit(kind);
    // A flat grid dragged around leaves the ground alone.
    if (kind == EditKind::Drag && net.IsFlat()) {
        return;
    }
    terrainSuspended.HoldOnce(kind);
}

void HeightGrid::EndEdit() {
    Object::EndEdit();
    terrainSuspended.Release();
    // The rebuild waits until no edit is open any more, and follows the release of the hold.
    if (!IsEditing()) {
        Rebuild(3);
    }
}

Vec3& HeightGrid::GetPoint(Vec3& out, int32_t pointIndex) {
    out = net.GetWorldPoint(pointIndex);
    return out;
}

// The position is ignored, since net points stay at their places in the rectangle. The call still
// reports success, and with notify set it rebuilds the grid.
bool HeightGrid::MovePoint(int32_t pointIndex, const Vec3& position, bool notify) {
    (void)pointIndex;
    (void)position;
    if (notify) {
        Rebuild(3);
    }
    return true;
}

// The net has a fixed 25 points, so nothing can be inserted and -1 is returned; DeletePoint
// refuses in the same way.
int32_t HeightGrid::InsertPointAt(const Vec3& position, int32_t segmentValue) {
    (void)position;
    (void)segmentValue;
    return -1;
}

bool HeightGrid::DeletePoint(int32_t pointIndex, bool notify) {
    (void)pointIndex;
    (void)notify;
    return false;
}

const PropertyTable<HeightGrid>& HeightGrid::GetPropertyTable() {
    using namespace PropertyFlags;
    static const PropertyTable<HeightGrid> s_table{
        Property<HeightGrid>(RowOptions).Row(PlainRow(PropType::PropGroup, StringId::Options)),
        ExtentProperty<HeightGrid, &GroundRect::width>(RowWidth, StringId::WidthLabel, 0.0f, NotInAddTable),
        ExtentProperty<HeightGrid, &GroundRect::length>(RowLength, StringId::Length, 0.0f, NotInAddTable),
        Property<HeightGrid>(RowEditPoints).Row(PlainRow(PropType::PropToggle, StringId::EditPoints)),
        Property<HeightGrid>(RowHeight)
            .Row(NumberRow(UnitKind::Length, 0, -600.0f, 600.0f, StringId::HeightLabel, -120.0f, 120.0f))
            .AddValue(0.0f)
            .Access({[](HeightGrid& grid) -> PropertyValue { return grid.net.GetHeight(false); }})
            .Text(
                [](HeightGrid& grid, std::string& text, Blob* blob) {
                    // The caller may pass no block, but GetHeightText needs one to write to when
                    // the heights differ.
                    Blob unused;
                    grid.net.GetHeightText(text, blob != nullptr ? *blob : unused);
                },
                [](HeightGrid& grid, const char* text, const Blob* blob) {
                    if (grid.net.SetHeightText(text, blob)) {
                        // Rebuild invalidates nothing for a flat net. When 50 is set back to 0 on
                        // all points, the net is already flat here, so the old area has to be
                        // reported before Rebuild is called.
                        if (grid.net.IsFlat()) {
                            // The grid stops contributing: the ground under it returns.
                            Ground::InvalidateTerrain(grid.bounds);
                        }
                        grid.Rebuild(3);
                    }
                }),
        Property<HeightGrid>().Keys([](HeightGrid& grid, Persist& writer) { grid.rect.Write(writer); },
                                    [](HeightGrid& grid, Persist& reader) {
                                        grid.rect.Read(reader);
                                        // Held to what the Add tool makes: larger grids would overflow the net's
                                        // surface, smaller ones have no surface at all.
                                        grid.rect.width = LimitExtent(grid.rect.width, MinSize, MaxSize);
                                        grid.rect.length = LimitExtent(grid.rect.length, MinSize, MaxSize);
                                    }),
        Property<HeightGrid>().Keys(
            [](HeightGrid& grid, Persist& writer) {
                writer.WriteInt("NumPoints", HeightGridNet::PointCount);
                for (int32_t i = 0; i < HeightGridNet::PointCount; ++i) {
                    char key[16];
                    std::snprintf(key, sizeof key, "CP%d", i);
                    writer.WriteFloat(key, grid.net.GetPointHeight(i));
                }
            },
            [](HeightGrid& grid, Persist& reader) {
                int32_t count = 0;
                reader.ReadInt("NumPoints", count, 0);
                // Starting from zero heights means that points the document does not supply end up
                // at 0 rather than at an earlier value.
                grid.net.Reset();
                // The count comes from the document and bounds the loop: 30 becomes 25 and -3
                // becomes 0.
                count = std::clamp(count, 0, HeightGridNet::PointCount);
                for (int32_t i = 0; i < count; ++i) {
                    char key[16];
                    std::snprintf(key, sizeof key, "CP%d", i);
                    float height = 0.0f;
                    if (!reader.ReadFloat(key, height, 0.0f)) {
                        // The count promised the line.
                        reader.ReportDamage(std::string("a height grid lacks its line ") + key);
                        // Heights read so far are kept, and the remaining points stay at 0 from
                        // the reset. If CP7 is missing, points 0 to 6 have been read.
                        break;
                    }
                    // A refused height does not end the loading: that point stays at 0 and the
                    // next one is read.
                    if (!grid.net.SetPointHeight(i, height)) {
                        Platform::Logf("HeightGrid::Load: height %d (%f) lies beyond %.0f and is refused", i, height,
                                       HeightGridNet::MaxHeight);
                    }
                }
            }),
    };
    return s_table;
}
