// The terrain's set-up, persistence, dirty rectangles and height queries.
#include "objects/landscape/Terrain.h"

#include "core/App.h"
#include "core/Paths.h"
#include "core/Persist.h"
#include "document/PropertyTable.h"
#include "document/SceneHost.h"
#include "geometry/Clip.h"
#include "geometry/GridRaster.h"
#include "objects/landscape/TerrainLightmapBuilder.h"
#include "platform/system/Diagnostics.h"
#include "render/Material.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>

namespace {

ClassInfoOf<Terrain> s_terrainClass;
// Not owned. The latest terrain to register takes the place, and a terrain clears it on
// destruction only if it still holds it, so destroying an older one does not unseat its successor.
Terrain* s_sceneTerrain = nullptr;

// Rounds to the nearest integer, halves away from zero.
int32_t RoundHalfAway(float value) { return static_cast<int32_t>(std::round(value)); }

} // namespace

Terrain::Terrain(int32_t index, uint32_t magic) : Object(index, magic) {
    flags |= ObjectFlags::LitReceiver | ObjectFlags::LitCaster | ObjectFlags::OnePerScene;
    SetTexture(::GetTexture(DefaultTexture, false));
    compassTexture = ::GetTexture(CompassTexture, true);
    worldToUV.SetMapProjection(Vec3(0, 0, 0), Vec2(1200, -1200));
    worldToDetailUV.SetMapProjection(Vec3(0, 0, 0), Vec2(72, -72));
}

Terrain::~Terrain() {
    if (s_sceneTerrain == this) {
        s_sceneTerrain = nullptr;
    }
}

Terrain* Terrain::GetSceneTerrain() { return s_sceneTerrain; }

ClassInfo& Terrain::GetClassInfo() { return s_terrainClass; }

void Terrain::Register() { s_sceneTerrain = this; }

// Needs the scene host to put the object into, so Load postpones this when the terrain is not in a
// scene yet.
void Terrain::AddLightmapPassObject() {
    SceneHost* host = GetSceneHost();
    if (host == nullptr) {
        return;
    }
    Control* pass = App::Get().CreateControl(ClassIds::RenderTerrainLMap);
    // The class is created by its id as a plain control, so it is checked to be an object before
    // the cast.
    if (pass != nullptr && pass->IsObject()) {
        host->AddObject(static_cast<Object*>(pass), false);
    }
}

void Terrain::InitDefault() {
    Register();
    Resize(DefaultSize);
    AddLightmapPassObject();
}

void Terrain::Resize(int32_t size) {
    int32_t n = static_cast<int32_t>(static_cast<float>(size) / CellSize);
    // Rounds to the nearest multiple of 32 cells: 450 cells become 448 and 470 become 480. Fewer
    // than 16 give an empty grid, which BoxToGridRect and GetHeightAt treat as covering nothing.
    cols = std::max((n + 16) & ~31, 0);
    rows = (cols + 16) & ~31;
    SetGridCellSize(CellSize);

    gridRect = {0, 0, cols, rows};
    // The old rectangles refer to the old grid. Resize itself marks nothing dirty, so a caller
    // that wants the ground rebuilt invalidates it afterwards, as Load does.
    dirtyRect = {};
    lastRebuiltRect = {};
    extent = Vec3(CellSize * cols, 2400, CellSize * rows);
    bounds = BoundingBox(Vec3(0, 0, 0), Vec3(extent.x, 0, extent.z));
    tilesX = cols / TileCells;
    tilesY = rows / TileCells;

    size_t count = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    heights.assign(count, 0);
    baseHeights.assign(count, 0);
    shading.assign(count, 0xFF);
    // The old tiles give their buffers back before the records go.
    ReleaseAllTileBuffers();
    tiles.assign(static_cast<size_t>(tilesX) * static_cast<size_t>(tilesY), TerrainTile{});

    worldToLightmapUV.SetMapProjection(Vec3(0, 0, 0), Vec2(extent.x, extent.z));
    // The same four sides twice, first in cells and then in world units; ClipSegment uses the
    // second set.
    RectSidePlanes(gridRect, 0.0f, gridPlanes);
    RectSidePlanes({0, 0, static_cast<int>(extent.x), static_cast<int>(extent.z)}, 0.0f, worldPlanes);
    BuildSkirt();
}

void Terrain::SetTexture(Texture* texture) {
    groundTexture = texture;
    if (texture != nullptr) {
        // The detail texture is found by name in a "detail" folder beside the ground texture, so
        // "data\ground\grass.jpg" looks for "data\ground\detail\grass~d.jpg".
        PathParts parts = SplitPath(texture->GetName());
        std::string detail = parts.drive + parts.directory + "detail\\" + parts.name + "~d" + parts.extension;
        detailTexture = ::GetTexture(detail, false);
    }
    farDetailTexture = ::GetTexture(Material::DefaultFarDetailFile, false);
}

bool Terrain::BoxToGridRect(const BoundingBox& box, Rect* out) const {
    Vec3 a = ScaleToGridUnits(box.min);
    Vec3 b = ScaleToGridUnits(box.max);
    Rect rect;
    // Boxes far outside the grid would overflow the conversions; they cover nothing anyway.
    constexpr float limit = 1.0e6f;
    // At least 4 columns are needed for the clamps below, whose lower limit of 1 may not exceed
    // cols - 2.
    if (cols >= 4 && box.IsValid() && std::fabs(a.x) < limit && std::fabs(a.z) < limit && std::fabs(b.x) < limit &&
        std::fabs(b.z) < limit) {
        int32_t x0 = static_cast<int32_t>(a.x);
        int32_t z0 = static_cast<int32_t>(a.z);
        // The rectangle starts one cell early and stays off the grid's border. A box from 10.4 to
        // 20.9 cells gives left 9 and right 10 + 10 + 1 = 21.
        rect.left = std::clamp(x0 - 1, 1, cols - 2);
        rect.top = std::clamp(z0 - 1, 1, rows - 2);
        rect.right = std::min(std::max(x0 + static_cast<int32_t>(b.x - a.x) + 1, 1), cols - 2);
        rect.bottom = std::min(std::max(z0 + static_cast<int32_t>(b.z - a.z) + 1, 1), rows - 2);
    }
    // An area narrower than two cells either way counts as not covered, and the caller gets an
    // empty rectangle.
    bool covers = rect.right - rect.left >= 2 && rect.bottom - rect.top >= 2;
    if (out != nullptr) {
        *out = covers ? rect : Rect{};
    }
    return covers;
}

void Terrain::InvalidateBox(const BoundingBox& box) {
    Rect rect;
    if (BoxToGridRect(box, &rect)) {
        InvalidateRect(&rect);
    }
}

void Terrain::InvalidateRect(const Rect* rect) {
    Rect add = rect != nullptr ? *rect : gridRect;
    if (IsRectEmpty(add)) {
        return;
    }
    // An empty rectangle is replaced, not merged, since its zero corner would stretch the union to
    // the grid's origin. Otherwise one rectangle spans all pending changes, including the ground
    // between two distant ones.
    if (IsRectEmpty(dirtyRect)) {
        dirtyRect = add;
    } else {
        dirtyRect = {std::min(dirtyRect.left, add.left), std::min(dirtyRect.top, add.top),
                     std::max(dirtyRect.right, add.right), std::max(dirtyRect.bottom, add.bottom)};
    }
    dirtyRect.left = std::max(dirtyRect.left, gridRect.left);
    dirtyRect.top = std::max(dirtyRect.top, gridRect.top);
    dirtyRect.right = std::min(dirtyRect.right, gridRect.right);
    dirtyRect.bottom = std::min(dirtyRect.bottom, gridRect.bottom);
    // Clipping a rectangle that lies wholly off the grid can turn its sides around, so it is put
    // back to the plain empty one.
    if (IsRectEmpty(dirtyRect)) {
        dirtyRect = {};
    }
}

// Counted in tiles, with right and bottom exclusive. The margin is there because a vertex normal
// reads its neighbours, so a change shows beyond its own cells. With tiles of 32 cells, columns 32
// to 40 would give tiles 0 up to, but not including, 2.
Rect Terrain::TilesTouching(const Rect& rect) const {
    return {std::clamp((rect.left - 1) / TileCells, 0, std::max(tilesX - 1, 0)),
            std::clamp((rect.top - 1) / TileCells, 0, std::max(tilesY - 1, 0)),
            std::clamp((rect.right + 33) / TileCells, 0, tilesX),
            std::clamp((rect.bottom + 33) / TileCells, 0, tilesY)};
}

// Reads the four neighbouring heights, so the vertex may not lie on the grid's border; GetHeightAt
// checks this before it calls.
Vec3 Terrain::VertexNormal(int32_t column, int32_t row) const {
    size_t i = Index(column, row);
    // One cell is 6 x 16 height units; the central differences span two cells but the normal keeps the
    // steepness of one.
    Vec3 v(float(heights[i - 1] - heights[i + 1]), 96.0f,
           float(heights[i - static_cast<size_t>(cols)] - heights[i + static_cast<size_t>(cols)]));
    v.Normalize();
    return v;
}

float Terrain::GetHeightAt(const Vec3& point, Vec3* normal, uint8_t* outside) const {
    Vec3 g = ScaleToGridUnits(point);
    // Far-off points are off the grid; checking first keeps the rounding in range.
    if (std::fabs(g.x) < 1.0e6f && std::fabs(g.z) < 1.0e6f) {
        // The height is that of the nearest vertex, without interpolation: 10.4 cells reads column
        // 10 and 10.5 reads column 11.
        int32_t col = RoundHalfAway(g.x);
        int32_t row = RoundHalfAway(g.z);
        if (col >= 1 && col < cols - 1 && row >= 1 && row < rows - 1) {
            if (outside != nullptr) {
                *outside = 0;
            }
            if (normal != nullptr) {
                *normal = VertexNormal(col, row);
            }
            // Heights are stored in sixteenths of a unit, so 40 means 2.5.
            return heights[Index(col, row)] / 16.0f;
        }
    }
    // Off the grid, and on its outermost vertices, the ground counts as flat at height 0, and only
    // the outside flag tells this from real ground at 0.
    if (normal != nullptr) {
        *normal = Vec3(0, 1, 0);
    }
    if (outside != nullptr) {
        *outside = 1;
    }
    return 0.0f;
}

bool Terrain::ClipSegment(Vec3& a, Vec3& b, bool& clipped) const {
    return ClipSegmentToPlanes(a, b, worldPlanes, 4, clipped);
}

const PropertyTable<Terrain>& Terrain::GetPropertyTable() {
    static const PropertyTable<Terrain> s_table{
        Property<Terrain>()
            .Key("Texture")
            .AddValue(std::string(DefaultTexture))
            .Access({[](Terrain& terrain) -> PropertyValue {
                         return terrain.groundTexture ? terrain.groundTexture->GetName() : std::string(DefaultTexture);
                     },
                     [](Terrain& terrain, const PropertyValue& value) {
                         // Goes through SetTexture so that the matching detail texture changes
                         // too.
                         terrain.SetTexture(::GetTexture(PropertyDetail::TextOf(value), false));
                     }})
            .Flags(PropertyFlags::MissingIsAddValue),
    };
    return s_table;
}

void Terrain::Load(Persist* reader) {
    Object::Load(reader);
    GetPropertyTable().Load(*this, *reader);
    // The grid has to exist before the whole of it can be invalidated at the end.
    Resize(DefaultSize);
    if (GetSceneHost() != nullptr) {
        Register();
        AddLightmapPassObject();
    } else {
        // Without a host the registration and the pass object both wait for OnAdded.
        lightmapPassPending = true;
    }
    std::fill(baseHeights.begin(), baseHeights.end(), int16_t(0));
    InvalidateRect(nullptr);
}

void Terrain::OnAdded() {
    if (s_sceneTerrain != this) {
        Register();
    }
    if (lightmapPassPending) {
        // Cleared first, so that adding the terrain again, after an undo for instance, does not
        // create a second pass object.
        lightmapPassPending = false;
        AddLightmapPassObject();
    }
}

void Terrain::Save(Persist* writer) {
    Object::Save(writer);
    GetPropertyTable().Save(*this, *writer);
}

void Terrain::Update() {
    SceneHost* host = GetSceneHost();
    bool realtime = host != nullptr && host->IsRealtime();
    // While the host runs in real time the changes stay pending and keep merging into the dirty
    // rectangle, until an update outside it rebuilds them together.
    if (!realtime && !IsRectEmpty(dirtyRect)) {
        RebuildDirty();
    }
}

void Terrain::SetSelected(bool selected) {
    (void)selected;
    // The request is ignored and the flag cleared either way, so the terrain never shows as
    // selected.
    flags &= ~ObjectFlags::Selected;
}

void Terrain::EndEdit() {
    Object::EndEdit();
    InvalidateRect(nullptr);
}

void Terrain::Light(LightmapContext* context) {
    // Any other kind of context, or a null one, gives a null pointer here and the terrain does
    // nothing. The scene's lightmap build passes a context that is also a terrain builder.
    if (auto* builder = dynamic_cast<TerrainLightmapBuilder*>(context)) {
        CreateLightmap(*builder);
    }
}
