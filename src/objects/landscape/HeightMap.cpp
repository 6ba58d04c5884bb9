/*
 * Raises or lowers a rectangle of ground by the brightness of an image. Rebuild keeps the outline,
 * the bounds and a world-to-image matrix in step with the rectangle, and reports the old and new
 * areas to the terrain when the height is not zero. BuildHeightDeltas then walks the terrain cells
 * within the bounds, uses that matrix to find the texel for a cell, and writes its shaped grey
 * times topologyHeight. Loading, panel changes and finished edits lead back to Rebuild or a
 * transform update.
 */
#include "objects/landscape/HeightMap.h"

#include "core/App.h"
#include "core/Persist.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "geometry/Constants.h"
#include "geometry/GridRaster.h"
#include "geometry/Spline.h"
#include "objects/landscape/GroundLocal.h"
#include "objects/landscape/LandscapeLocal.h"
#include "objects/landscape/Region.h"
#include "objects/landscape/Terrain.h"
#include "platform/ResourceIds.h"
#include "render/PolylineDraw.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <cmath>

namespace {

ClassInfoOf<HeightMap> s_heightMapClass;

std::string ImageName(const Texture* texture) { return texture != nullptr ? texture->GetName() : std::string(); }

// A texel index for a coordinate from 0 to 1, halves rounded away from zero, at most the last texel.
int32_t TexelOf(float coordinate, int32_t size) {
    // With four texels, 0.3 gives 1.2 and so texel 1, while 1.0 gives 4 and is held to 3, the last
    // valid index.
    return std::min(static_cast<int32_t>(std::round(coordinate * float(size))), size - 1);
}

} // namespace

HeightMap::HeightMap(int32_t index, uint32_t magic) : PropertyClass(index, magic, MinPanelSize, MaxSize) {}

HeightMap::~HeightMap() = default;

ClassInfo& HeightMap::GetClassInfo() { return s_heightMapClass; }

// Tests the magnitude, so a negative height, which lowers the ground, also counts as raised.
bool HeightMap::IsRaised() const { return std::fabs(topologyHeight) >= 1e-6f; }

// Bends the grey scale while keeping its ends: for a positive exponent 0 stays 0 and 1 stays 1. If
// the exponent were 2, a grey of 0.5 would become 1 - 0.25 = 0.75.
float HeightMap::ShapeGrey(float grey) { return 1.0f - std::pow(1.0f - grey, ProfileExponent(25.0f)); }

void HeightMap::LoadImage(const std::string& file, const Vec3& pos, float width, float length, float height,
                          float angle) {
    rect.pos = pos;
    rect.width = LimitExtent(width, MinSize, MaxSize);
    rect.length = LimitExtent(length, MinSize, MaxSize);
    // An infinite or NaN angle would spoil the transform and the image mapping derived from it, so
    // it becomes 0.
    rect.angle = std::isfinite(angle) ? angle : 0.0f;
    topologyHeight = height;
    SetImage(file);
    UpdateTransform(false);
}

// An empty name clears the image, and BuildHeightDeltas then makes no deltas whatever the height
// is.
void HeightMap::SetImage(const std::string& file) { image = file.empty() ? nullptr : GetTexture(file, false); }

void HeightMap::Rebuild(int32_t level) {
    SetDirty();
    const float sharp[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The corners are local here, so the transform goes along with them.
    outline.SetSpline(rect.LocalCorners(), sharp, &transform, true, DrapeMode::Terrain);
    // When just the ground has changed, the re-draped outline is enough: the bounds, the image
    // mapping and the deltas stay as they are.
    if (level == 0) {
        return;
    }
    if (IsRaised()) {
        // Reports the area as it was, before bounds is replaced; the second call below reports the
        // new one.
        Ground::InvalidateTerrain(bounds);
    }
    bounds = BoundsOfPoints(outline.points);
    // World to image: the image's first column lies at local -x, its first row at local +z.
    worldToImage = transform;
    // A transform without an inverse would leave no usable mapping, so the steps below then start
    // from the identity.
    if (!worldToImage.TryInvert()) {
        worldToImage = Matrix::Identity();
    }
    // Brings the rectangle to -0.5 to 0.5 on both axes and reverses z. The next two steps turn z
    // into the image's y, and the last shifts the range to 0 to 1. In a 120 by 120 map, local x 30
    // and z 60 end at 0.75 and 0, in the first row.
    worldToImage.Scale(1.0f / rect.width, 1.0f, -1.0f / rect.length);
    worldToImage.RotateX(Pi * 0.5f);
    worldToImage.Scale(1.0f, -1.0f, 1.0f);
    worldToImage.Translate(0.5f, 0.5f, 0.0f);
    if (IsRaised()) {
        Ground::InvalidateTerrain(bounds);
    }
    // A plain move keeps the deltas; a change of shape, image or height drops them.
    if (level != 2) {
        heightDeltas.reset();
    }
}

void HeightMap::BuildHeightDeltas() {
    // Each early return below leaves the map without deltas, because the old ones are gone by
    // then.
    heightDeltas.reset();
    if (!IsRaised() || !image) {
        return;
    }
    Rect r;
    std::unique_ptr<HeightDeltaGrid> grid = Ground::NewGridFor(bounds, &r);
    if (grid == nullptr) {
        return;
    }
    // The lock is a local object, so it lasts through the loops that read the pixels.
    TextureLock lock(image.Get(), LockRead, 0);
    const TextureImage* pixels = image->GetImage();
    const Surface* level = pixels != nullptr ? pixels->GetLevel(0) : nullptr;
    if (lock.GetBits() == nullptr || level == nullptr) {
        return;
    }
    const int32_t w = level->width;
    const int32_t h = level->height;
    // The shaped height of each texel, worked out the first time a vertex lands on it.
    std::vector<float> shaped(static_cast<size_t>(w) * static_cast<size_t>(h), -1.0f);
    for (int32_t j = 0; j < grid->GetHeight(); ++j) {
        for (int32_t i = 0; i < grid->GetWidth(); ++i) {
            const Vec3 p = ScaleToWorldUnits(Vec3(float(r.left + i), 0.0f, float(r.top + j))).Transform(worldToImage);
            // The grid covers the bounds along the world's axes, so a turned rectangle leaves
            // cells outside the image. Written as a negated test, it also skips a NaN coordinate,
            // which would make a bad index.
            if (!(p.x >= 0.0f && p.x <= 1.0f && p.y >= 0.0f && p.y <= 1.0f)) {
                continue;
            }
            const int32_t column = TexelOf(p.x, w);
            const int32_t row = TexelOf(p.y, h);
            float& height = shaped[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(column)];
            if (height < 0.0f) {
                const uint32_t texel = level->GetPixel(column, row);
                // The weights add up to 1, so white gives 1 and the texel 0x808080 gives 128 /
                // 255, about 0.5.
                const float grey = (0.3f * float((texel >> 16) & 0xFF) + 0.59f * float((texel >> 8) & 0xFF) +
                                    0.11f * float(texel & 0xFF)) /
                                   255.0f;
                height = grey > 0.0f ? ShapeGrey(grey) : 0.0f;
            }
            // Black texels write nothing to their cell. The test is on the shaped grey, before the
            // sign of topologyHeight comes in: 0.5 with a height of -40 still writes -20.
            if (height > 0.0f) {
                grid->At(i, j) = HeightToCell(height * topologyHeight);
            }
        }
    }
    // Smoothing runs on the finished grid, so it also softens the steps between neighbouring
    // texels and at the image's edge.
    SmoothGrid16(grid->AsGrid16(), 8);
    heightDeltas = std::move(grid);
}

void HeightMap::DrawOverlay(RenderContext& context) {
    if (!Ground::ShowsSelection(*this)) {
        DrawPolyline(context, outline, Ground::IdleColor);
        return;
    }
    DrawPolyline(context, outline, Ground::SelectedColor);
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && settings->IsAutoDim() && Landscape::IsPointMode() && bounds.IsValid()) {
        std::vector<Vec3> corners = {Vec3(bounds.min.x, 0, bounds.min.z), Vec3(bounds.min.x, 0, bounds.max.z),
                                     Vec3(bounds.max.x, 0, bounds.max.z), Vec3(bounds.max.x, 0, bounds.min.z)};
        for (Vec3& corner : corners) {
            // The corners were made with height 0 and get the ground's height here, so that the
            // dimensions lie on the terrain.
            corner.y = DrapedHeight(corner, DrapeMode::Terrain);
        }
        context.DrawEdgeLengths(corners, Matrix::Identity(), true, true);
    }
}

// ---- Object ----

PropertyObject::PanelTitle HeightMap::GetTitle() {
    return {RowTitle, DocumentStringFirstPart(StringId::HeightMapName)};
}

void HeightMap::OnLoaded() { UpdateTransform(false); }

void HeightMap::OnAdded() {
    if (IsRaised()) {
        Ground::InvalidateTerrain(bounds);
    }
}

void HeightMap::OnRemoved() {
    if (IsRaised()) {
        Ground::InvalidateTerrain(bounds);
    }
    // Out of the document (an undo step holds it) the grid has no ground to shape; it is built again when
    // the terrain next asks for it.
    heightDeltas.reset();
}

void HeightMap::BeginEdit(EditKind kind) {
    Object::BeginEdit(kind);
    // The hold is taken for each kind of edit, even while the height is zero.
    terrainHolds.Hold(kind);
}

void HeightMap::EndEdit() {
    Object::EndEdit();
    terrainHolds.Release();
    // With another edit still open the rebuild is left to the EndEdit that closes the last one.
    if (!IsEditing()) {
        Rebuild(3);
    }
}

const PropertyTable<HeightMap>& HeightMap::GetPropertyTable() {
    static const PropertyTable<HeightMap> s_table{
        Property<HeightMap>(RowOptions).Row(PlainRow(PropType::PropGroup, StringId::Options)),
        Property<HeightMap>(RowImage)
            .Key("Texture")
            .Row(ArtRow(PropType::PropTexture, StringId::Material, ImageFolder))
            .AddValue(std::string(DefaultImage))
            .Access({[](HeightMap& map) -> PropertyValue { return ImageName(map.image.Get()); },
                     [](HeightMap& map, const PropertyValue& value) { map.SetImage(std::get<std::string>(value)); }})
            .Changed([](HeightMap& map) { map.Rebuild(3); })
            .Flags(PropertyFlags::MissingIsAddValue),
        ExtentProperty<HeightMap, &GroundRect::width>(RowWidth, StringId::WidthLabel, 120.0f, 0),
        ExtentProperty<HeightMap, &GroundRect::length>(RowLength, StringId::Length, 120.0f, 0),
        // The image mapping divides by the sizes: they are held to what a map can have.
        Property<HeightMap>().Keys([](HeightMap& map, Persist& writer) { map.rect.Write(writer); },
                                   [](HeightMap& map, Persist& reader) {
                                       // Read into a temporary first, so unchecked sizes or angles
                                       // from the document do not reach the map's own rectangle.
                                       GroundRect read;
                                       read.Read(reader);
                                       map.rect.pos = read.pos;
                                       map.rect.width = LimitExtent(read.width, MinSize, MaxSize);
                                       map.rect.length = LimitExtent(read.length, MinSize, MaxSize);
                                       map.rect.angle = std::isfinite(read.angle) ? read.angle : 0.0f;
                                   }),
        Property<HeightMap>(RowHeight)
            .Key("TopologyHeight")
            .Row(NumberRow(UnitKind::Length, 0, -HeightRange, HeightRange, StringId::Height, -HeightRange, HeightRange))
            .AddValue(0.0f)
            .Access(Member<&HeightMap::topologyHeight>())
            .Text(nullptr,
                  [](HeightMap& map, const char* text, const Blob* blob) {
                      (void)blob;
                      // A height that ChangeValue does not report as changed ends here, without
                      // invalidating or rebuilding anything.
                      if (!Ground::ChangeValue(map.topologyHeight, ParseFloat(text))) {
                          return;
                      }
                      // Going from 40 to 0 makes IsRaised false before Rebuild runs, and Rebuild
                      // would then report neither area.
                      if (!map.IsRaised()) {
                          // The map stops contributing: the ground under it returns.
                          Ground::InvalidateTerrain(map.bounds);
                      }
                      map.Rebuild(3);
                  }),
    };
    return s_table;
}
