// Regions: set-up, the rebuild, the height profile, the edit bracket, transforms and properties.
#include "objects/landscape/Region.h"

#include "core/App.h"
#include "core/Persist.h"
#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "document/OutlineProperties.h"
#include "document/SceneQueries.h"
#include "geometry/GridRaster.h"
#include "geometry/NearestPointRows.h"
#include "geometry/PointList.h"
#include "objects/landscape/GroundLocal.h"
#include "objects/landscape/LandscapeLocal.h"
#include "objects/landscape/Terrain.h"
#include "platform/ResourceIds.h"
#include "platform/system/Diagnostics.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>

namespace {

ClassInfoOf<Region> s_regionClass;

// The texture of a file name; none for an empty name.
Texture* TextureOf(const std::string& name) { return name.empty() ? nullptr : GetTexture(name, false); }

std::string TextureName(const Texture* texture) { return texture != nullptr ? texture->GetName() : std::string(); }

} // namespace

Region::Region(int32_t index, uint32_t magic) : PropertyClass(index, magic) {
    // Regions lie on the ground: they cast no shadows into the lightmap.
    flags &= ~ObjectFlags::LitCaster;
    worldToUV.SetMapProjection(Vec3(0, 0, 0), Vec2(TextureRepeat, -TextureRepeat));
    SetTexture(TextureOf(GetDefaultProps().GetString(RowMaterial, DefaultTexture)));
}

Region::~Region() = default;

ClassInfo& Region::GetClassInfo() { return s_regionClass; }

void Region::Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness) {
    // Sharpness values count only when there is exactly one per point; otherwise none are passed.
    // The true closes the outline.
    outline.Set(Matrix::Identity(), points, sharpness.size() == points.size() ? sharpness.data() : nullptr, true,
                nullptr);
    AllocatePriority();
    Rebuild(3);
}

void Region::AllocatePriority() { renderPriority = NextRenderPriority(ClassIds::Region, renderPriority); }

// The sign does not matter, so a dug region counts as raised too: -36 and 36 both do, 0 does not.
bool Region::IsRaised() const { return std::fabs(topologyHeight) >= 1e-6f; }

// ---- The operations Region adds ----

void Region::Rebuild(int32_t level) {
    SetDirty();
    outline.DropToTerrain(DrapeMode::Terrain, 0.0f, -1);
    if (level == 0) {
        UpdateBounds();
        return;
    }
    if (IsRaised()) {
        // Called on both sides of UpdateBounds: here with the old bounds, so that the ground left
        // behind is renewed, and below with the new ones. A raised region moved from x 0..100 to
        // 300..400 needs both.
        Ground::InvalidateTerrain(bounds);
    }
    UpdateBounds();
    if (IsRaised()) {
        Ground::InvalidateTerrain(bounds);
    }
    if (level == 2) {
        // A pure move keeps the grid's size, and the mask follows through worldToMaskUV.
        return;
    }
    // Nothing is built in its place here; GetHeightDeltas makes the new grid when it is next asked
    // for.
    DropHeightDeltas();
    // The blur is skipped while an edit is running, and the rebuild in EndEdit makes the mask
    // again.
    mask.Build(GetCurve().points, bounds, IsEditing() ? 0 : MaskBlurPasses);
}

// Virtual: a path returns its ribbon instead, and bounds, mask, picking rectangle and height
// profile all follow what this returns.
const Polyline& Region::GetCurve() { return outline.GetCurve(); }

void Region::SetTexture(Texture* texture) { groundTexture = texture; }

void Region::UpdateBounds() {
    bounds = BoundsOfPoints(GetCurve().points);
    if (!bounds.IsValid()) {
        worldToMaskUV = Matrix::Identity();
        return;
    }
    Vec3 size = bounds.GetSize();
    // At least 1 each way, so a degenerate outline does not give the projection an extent of zero.
    // The bounds themselves are not widened.
    size.x = std::max(size.x, 1.0f);
    size.z = std::max(size.z, 1.0f);
    worldToMaskUV.SetMapProjection(bounds.min, Vec2(size.x, size.z));
}

// Works in two passes, because each height depends on the greatest distance found anywhere in the
// outline. The first pass measures every vertex, the second turns the distances into cells.
void Region::FillHeightProfile(const Polyline& curve, const Rect& rect, float height, float exponent,
                               HeightDeltaGrid& grid) {
    NearestPointRows nearest(curve.points);
    const int32_t w = grid.GetWidth();
    const int32_t h = grid.GetHeight();
    // The distance of every vertex inside the outline from the outline, none within the flat band.
    std::vector<float> distance(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0f);
    std::vector<float> xs(static_cast<size_t>(std::max(w, 0)));
    std::vector<float> rowDistance(xs.size());
    std::vector<uint8_t> rowInside(xs.size());
    for (int32_t i = 0; i < w; ++i) {
        // The x positions are the same for every row, so they are worked out once. Adding
        // rect.left turns a grid column into a terrain column, as rect.top does for rows.
        xs[size_t(i)] = ScaleToWorldUnits(Vec3(float(i + rect.left), 0.0f, 0.0f)).x;
    }
    float farthest = 0.0f;
    PolygonRowSweep inside(curve.points);
    // An open curve has no inside: the loop does not run, all distances stay 0 and so do the
    // cells.
    for (int32_t j = 0; j < h && curve.closed; ++j) {
        const float z = ScaleToWorldUnits(Vec3(0.0f, 0.0f, float(j + rect.top))).z;
        // Which vertices of this row lie inside the outline, and their distances from it.
        inside.Row(z, xs.data(), w, rowInside.data());
        nearest.Row(z, xs.data(), w, rowDistance.data());
        for (int32_t i = 0; i < w; ++i) {
            float d = 0.0f;
            if (rowInside[size_t(i)] != 0) {
                d = rowDistance[size_t(i)];
                if (d < FlatBand) {
                    d = 0.0f;
                }
            }
            distance[static_cast<size_t>(j) * w + i] = d;
            farthest = std::max(farthest, d);
        }
    }
    // With no vertex inside beyond the flat band, the divisor becomes 1, so the ratio below is
    // never taken against a value near zero.
    if (farthest < 1e-6f) {
        farthest = 1.0f;
    }
    for (int32_t j = 0; j < h; ++j) {
        for (int32_t i = 0; i < w; ++i) {
            const float d = distance[static_cast<size_t>(j) * w + i];
            // Rises from 0 at the outline to the full height at the farthest vertex. With exponent
            // 2 and height 36, a vertex halfway in gets (1 - 0.5 * 0.5) * 36 = 27.
            grid.At(i, j) = d > 0.0f ? HeightToCell((1.0f - std::pow(1.0f - d / farthest, exponent)) * height) : 0;
        }
    }
}

void Region::BuildHeightDeltas() {
    DropHeightDeltas();
    if (!IsRaised()) {
        return;
    }
    Rect r;
    // The rectangle comes back filled with the terrain vertices the grid covers, and the profile
    // needs it to place its columns and rows.
    std::unique_ptr<HeightDeltaGrid> grid = Ground::NewGridFor(bounds, &r);
    if (grid == nullptr) {
        return;
    }
    FillHeightProfile(GetCurve(), r, topologyHeight, ProfileExponent(edgeShape), *grid);
    // An edit smooths with 1 instead of 8, as the grid is made again and again while it lasts.
    SmoothGrid16(grid->AsGrid16(), IsEditing() ? 1 : 8);
    heightDeltas = std::move(grid);
}

// ---- Object ----

void Region::Render(RenderContext* context) {
    if (context != nullptr) {
        RenderGround(context);
    }
}

void Region::Update() {
    if (Ground::IsTerrainChanged()) {
        // Level 0 does not invalidate the terrain. A higher level would make a raised region
        // answer each change of the ground with another one.
        Rebuild(0);
    }
}

bool Region::GetScreenRect(Rect& rect) { return GetCurve().ScreenRect(&rect); }

void Region::OnAdded() {
    // A region that comes back after OnRemoved has lost its mask and height grid, so it is rebuilt
    // in full before it counts as ground again.
    if (buildReleased) {
        buildReleased = false;
        Rebuild(3);
    }
    if (IsRaised()) {
        Ground::InvalidateTerrain(bounds);
    }
}

void Region::OnRemoved() {
    if (IsRaised()) {
        Ground::InvalidateTerrain(bounds);
    }
    // The outline and the properties stay; only what Rebuild and GetHeightDeltas can make again is
    // given up.
    ReleaseBuild();
}

void Region::ReleaseBuild() {
    mask.Release();
    DropHeightDeltas();
    buildReleased = true;
}

HeightDeltaGrid* Region::GetHeightDeltas() {
    // A grid whose size no longer fits the bounds is dropped first, so it is built anew below. The
    // result is null for a flat region.
    Ground::DropGridOfOtherSize(heightDeltas, bounds);
    if (heightDeltas == nullptr) {
        BuildHeightDeltas();
    }
    return heightDeltas.get();
}

void Region::BeginEdit(EditKind kind) {
    Object::BeginEdit(kind);
    // A flat region dragged around leaves the ground alone.
    if (kind != EditKind::Drag || IsRaised()) {
        terrainSuspended.HoldOnce(kind);
    }
}

void Region::EndEdit() {
    Object::EndEdit();
    // The hold on the terrain ends before the rebuild, so that the final shape is passed on
    // without it.
    terrainSuspended.Release();
    Rebuild(3);
}

void Region::ApplyTransform(const Matrix& matrix) {
    // Taken before the outline receives the new matrix. With the new translation put in, it equals
    // the new matrix exactly when nothing but the position changed: a shift by 50 gives level 2,
    // while a turn gives level 1 and a new mask.
    Matrix moved = outline.GetMatrix();
    if (!Landscape::SetOutlineTransform(outline, matrix, ClassName)) {
        return;
    }
    moved.SetTranslation(matrix.GetTranslation());
    Rebuild(moved.NearlyEqual(matrix, 1e-6f) ? 2 : 1);
}

void Region::OnOutlineChanged() {
    // A region encloses an area, so its outline is closed again after each change of its points;
    // Path overrides this to keep its own open.
    outline.SetClosed(true);
    Rebuild(3);
}

void Region::RebuildAll() { Rebuild(3); }

const PropertyTable<Region>& Region::GetPropertyTable() {
    static const PropertyTable<Region> s_table{
        Property<Region>(RowOptions).Row(PlainRow(PropType::PropGroup, StringId::Options)),
        Property<Region>(RowMaterial)
            .Row(ArtRow(PropType::PropTexture, StringId::Material, TextureFolder))
            .AddValue(std::string(DefaultTexture))
            .Access({[](Region& region) -> PropertyValue { return TextureName(region.groundTexture.Get()); },
                     [](Region& region, const PropertyValue& value) {
                         region.SetTexture(TextureOf(PropertyDetail::TextOf(value)));
                     }}),
        // Raising or digging rebuilds the ground under the region; a region that stops doing either gives
        // back the ground under it.
        Property<Region>(RowHeight)
            .Key("TopologyHeight")
            .Row(NumberRow(UnitKind::Length, 0, -HeightRange, HeightRange, StringId::Height, -36.0f, 36.0f))
            .AddValue(0.0f)
            .Access(Member<&Region::topologyHeight>())
            .Text(nullptr,
                  [](Region& region, const char* text, const Blob* blob) {
                      (void)blob;
                      if (!Ground::ChangeValue(region.topologyHeight, ParseFloat(text))) {
                          return;
                      }
                      if (!region.IsRaised()) {
                          // Going from 36 to 0 leaves the region flat, and Rebuild then skips its
                          // own invalidation; without this call the old mound would remain in the
                          // ground.
                          Ground::InvalidateTerrain(region.bounds);
                      }
                      region.Rebuild(3);
                  })
            .KeyAt(2),
        Property<Region>(RowEditPoints).Row(PlainRow(PropType::PropToggle, StringId::EditPoints)),
        SharpnessProperty<Region, &Region::RebuildAll>(
            RowSharpness, NumberRow(UnitKind::Number, 0, 0.0f, 100.0f, StringId::CornerSharpness)),
        // The material's key falls back to grass whatever the class's Add tool gives; the grass texture
        // key is written for older readers and passed over.
        Property<Region>()
            .Keys(
                [](Region& region, Persist& writer) {
                    writer.WriteString("GroundTexture", TextureName(region.groundTexture.Get()));
                    writer.WriteString("GrassTexture", GrassTexture);
                },
                [](Region& region, Persist& reader) {
                    std::string file;
                    std::string unused;
                    reader.ReadString("GroundTexture", file, DefaultTexture);
                    reader.ReadString("GrassTexture", unused, GrassTexture);
                    // An empty name gives no texture, so a region saved without a material loads
                    // without one.
                    region.SetTexture(TextureOf(file));
                })
            .KeyAt(1),
        Property<Region>()
            .Keys([](Region& region, Persist& writer) { writer.WriteUInt("RenderPriority", region.renderPriority); },
                  [](Region& region, Persist& reader) {
                      // The present value serves as the default, so a document lacking the key
                      // leaves the priority unchanged.
                      reader.ReadUInt("RenderPriority", region.renderPriority, region.renderPriority);
                  })
            .KeyAt(3),
        // A damaged outline is reported to the reader, which refuses the document.
        Property<Region>()
            .Keys([](Region& region, Persist& writer) { region.outline.Save(writer); },
                  [](Region& region, Persist& reader) { region.outline.Load(reader); })
            .KeyAt(4),
    };
    return s_table;
}

PropertyObject::PanelTitle Region::GetTitle() { return {RowTitle, DocumentStringFirstPart(StringId::RegionName)}; }
