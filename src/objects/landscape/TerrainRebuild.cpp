// The surface rebuild: contributors' height deltas over the dirty rectangle, the shading and the tiles'
// roughness classes.
#include "objects/landscape/Terrain.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/HeightDeltaGrid.h"
#include "document/SceneHost.h"
#include "document/SceneObjectList.h"
#include "geometry/Color.h"
#include "geometry/Plane.h"
#include "platform/system/Diagnostics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool Intersects(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The light of the shading: the sun of the time of day in the walkthrough, else straight overhead.
struct ShadingLight {
    Vec3 direction{0, 1, 0};
    float ambient = 0.0f;
    float diffuse = 1.0f;
};

// The brightness of a time of day's colour, which it keeps as red, green and blue.
float Brightness(const Vec3& rgb) { return Luminance(Color(rgb.x, rgb.y, rgb.z, 1.0f)); }

ShadingLight CurrentShadingLight() {
    ShadingLight light;
    const Settings* settings = App::Get().GetSettings();
    if (settings == nullptr) {
        return light;
    }
    const TimeOfDay& time = settings->GetTimeOfDay();
    SceneHost* host = GetSceneHost();
    if (host != nullptr && host->IsRealtime()) {
        light.direction = time.sunDirection.Negate();
    }
    light.ambient = Brightness(time.ambient);
    light.diffuse = Brightness(time.diffuse);
    return light;
}

uint8_t Shade(float lit, const ShadingLight& light) {
    return static_cast<uint8_t>(std::min(std::max(lit, 0.0f) * light.diffuse + light.ambient, 1.0f) * 255.0f);
}

} // namespace

void Terrain::RebuildDirty() {
    if (IsRectEmpty(dirtyRect) || heights.empty()) {
        dirtyRect = {};
        return;
    }
    if (!IsEditing()) {
        SetDirty();
    }

    std::vector<Object*> pending;
    if (SceneHost* host = GetSceneHost()) {
        for (Object* object : host->GetObjectList().GetObjects()) {
            if (object != this && object->GetHeightDeltas() != nullptr) {
                pending.push_back(object);
            }
        }
    }

    // Grow over every contributor that overlaps the rectangle, and over those that overlap them in
    // turn, until a pass adds nobody.
    std::vector<Object*> active;
    bool moved = true;
    while (moved && !pending.empty()) {
        moved = false;
        for (auto it = pending.begin(); it != pending.end();) {
            Rect r;
            if (BoxToGridRect((*it)->GetBounds(), &r) && Intersects(r, dirtyRect)) {
                dirtyRect = Union(dirtyRect, r);
                active.push_back(*it);
                it = pending.erase(it);
                moved = true;
            } else {
                ++it;
            }
        }
    }

    for (int32_t row = dirtyRect.top; row < dirtyRect.bottom; ++row) {
        std::copy_n(baseHeights.begin() + static_cast<ptrdiff_t>(Index(dirtyRect.left, row)),
                    dirtyRect.right - dirtyRect.left,
                    heights.begin() + static_cast<ptrdiff_t>(Index(dirtyRect.left, row)));
    }
    for (Object* contributor : active) {
        AddHeightDeltas(contributor);
    }

    ClassifyTiles(dirtyRect);
    ComputeShading(&dirtyRect);

    int16_t lowest = 32000;
    int16_t highest = -32000;
    for (int16_t h : heights) {
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
    }
    bounds.min.y = lowest / 16.0f;
    bounds.max.y = highest / 16.0f;

    lastRebuiltRect = dirtyRect;
    dirtyRect = {};
}

void Terrain::AddHeightDeltas(Object* contributor) {
    Rect r;
    HeightDeltaGrid* grid = contributor != nullptr ? contributor->GetHeightDeltas() : nullptr;
    if (grid == nullptr || !BoxToGridRect(contributor->GetBounds(), &r)) {
        return;
    }
    // A grid made for other bounds would be read past its end; it waits for its owner's rebuild.
    if (grid->GetWidth() != r.GetWidth() || grid->GetHeight() != r.GetHeight()) {
        Platform::Logf("Terrain::AddHeightDeltas: %s gives a %dx%d grid for a %dx%d rectangle; skipped",
                       contributor->GetClassName(), grid->GetWidth(), grid->GetHeight(), r.GetWidth(), r.GetHeight());
        return;
    }
    for (int32_t y = 0; y < r.GetHeight(); ++y) {
        int16_t* out = &heights[Index(r.left, r.top + y)];
        for (int32_t x = 0; x < r.GetWidth(); ++x) {
            // Saturating, so that deltas beyond the range flatten instead of wrapping into a cliff.
            int32_t sum = int32_t(out[x]) + int32_t(grid->At(x, y));
            out[x] = static_cast<int16_t>(
                std::clamp<int32_t>(sum, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
        }
    }
}

void Terrain::ComputeShading(const Rect* rect) {
    if (cols < 3) {
        return;
    }
    bool whole = rect == nullptr || *rect == gridRect;
    Rect asked = rect != nullptr ? *rect : gridRect;
    Rect r = {std::max(asked.left - 2, 1), std::max(asked.top - 2, 1), std::min(asked.right + 2, cols - 1),
              std::min(asked.bottom + 2, rows - 1)};
    ShadingLight light = CurrentShadingLight();
    // Most of a garden is level ground: a vertex whose neighbours lie level across it has the upright
    // normal, whose shade is the same everywhere, so it is not worked out again for each of them.
    const uint8_t flat = Shade(light.direction.y, light);
    const size_t stride = static_cast<size_t>(cols);
    for (int32_t row = r.top; row < r.bottom; ++row) {
        for (int32_t col = r.left; col < r.right; ++col) {
            const size_t i = Index(col, row);
            const bool level = heights[i - 1] == heights[i + 1] && heights[i - stride] == heights[i + stride];
            shading[i] = level ? flat : Shade(VertexNormal(col, row).Dot(light.direction), light);
        }
    }
    if (whole) {
        for (int32_t i = 0; i < cols; ++i) {
            shading[Index(i, 0)] = flat;
            shading[Index(i, rows - 1)] = flat;
        }
        for (int32_t i = 0; i < rows; ++i) {
            shading[Index(0, i)] = flat;
            shading[Index(cols - 1, i)] = flat;
        }
        SetSkirtColor(0xFF000000u | flat * 0x010101u);
    }
    ReleaseTilesTouching(r);
}

void Terrain::ClassifyTiles(const Rect& rect) {
    Rect t = TilesTouching(rect);
    for (int32_t ty = t.top; ty < t.bottom; ++ty) {
        for (int32_t tx = t.left; tx < t.right; ++tx) {
            ClassifyTile(tx, ty);
        }
    }
}

void Terrain::ClassifyTile(int32_t tx, int32_t ty) {
    int32_t x0 = tx * TileCells;
    int32_t z0 = ty * TileCells;
    int32_t x1 = std::min(x0 + 33, cols - 1);
    int32_t z1 = std::min(z0 + 33, rows - 1);
    TerrainTile& tile = GetTile(tx, ty);
    // A tile of level ground (most of a garden) lies in its own plane: the finest class.
    const int16_t first = heights[Index(x0, z0)];
    bool level = true;
    for (int32_t z = z0; z <= z1 && level; ++z) {
        const int16_t* row = &heights[Index(x0, z)];
        level = std::all_of(row, row + (x1 - x0 + 1), [first](int16_t h) { return h == first; });
    }
    if (level) {
        tile.detailClass = 0;
        ReleaseTileBuffer(tile);
        return;
    }
    constexpr float k = (1.0f / 6.0f) * (1.0f / 16.0f);
    auto point = [&](int32_t x, int32_t z) { return Vec3(float(x), heights[Index(x, z)] * k, float(z)); };
    Vec3 corners[4] = {point(x0, z0), point(x0, z1), point(x1, z1), point(x1, z0)};
    Plane plane = PlaneFromPolygon(corners, 4);
    float deviation = 0.0f;
    for (int32_t z = z0; z < z1; ++z) {
        for (int32_t x = x0; x < x1; ++x) {
            deviation = std::max(deviation, std::fabs(plane.Distance(point(x, z))));
        }
    }
    tile.detailClass = deviation * 6.0f > 9.0f ? 2 : deviation * 6.0f > 3.0f ? 1 : 0;
    ReleaseTileBuffer(tile);
}

void Terrain::ReleaseTilesTouching(const Rect& rect) {
    Rect t = TilesTouching(rect);
    for (int32_t ty = t.top; ty < t.bottom; ++ty) {
        for (int32_t tx = t.left; tx < t.right; ++tx) {
            ReleaseTileBuffer(GetTile(tx, ty));
        }
    }
}

void Terrain::FillTileVertices(ColorVertex* out, int32_t tx, int32_t ty, int32_t level) const {
    const int32_t step = TileLevelStep[static_cast<size_t>(level)];
    const int32_t x0 = tx * TileCells;
    const int32_t x1 = x0 + TileCells;
    for (int32_t z = ty * TileCells; z <= ty * TileCells + TileCells; z += step) {
        const size_t row = Index(0, std::min(z, rows - 1));
        const int16_t* rowHeights = heights.data() + row;
        const uint8_t* rowShading = shading.data() + row;
        const float zPosition = static_cast<float>(z) * CellSize;
        for (int32_t x = x0; x <= x1; x += step) {
            // The far tiles read the last vertex again; their positions go on to the grid's edge.
            const int32_t column = std::min(x, cols - 1);
            *out++ = {static_cast<float>(x) * CellSize, rowHeights[column] / 16.0f, zPosition,
                      0xFF000000u | rowShading[column] * 0x010101u};
        }
    }
}

void Terrain::BuildSkirt() {
    constexpr float far = 24000.0f;
    float sx = extent.x;
    float sz = extent.z;
    // Per piece: the inner edge from start to end, one unit inside the rectangle, and the outer edge
    // 24000 units out, reaching the outer corners.
    struct Edge {
        Vec3 innerStart, innerEnd, outerStart, outerEnd;
    };
    const Edge edges[4] = {
        {{sx - 1, 0, 1}, {1, 0, 1}, {sx + far, 0, -far}, {-far, 0, -far}},
        {{1, 0, sz - 1}, {sx - 1, 0, sz - 1}, {-far, 0, sz + far}, {sx + far, 0, sz + far}},
        {{1, 0, 1}, {1, 0, sz - 1}, {-far, 0, -far}, {-far, 0, sz + far}},
        {{sx - 1, 0, sz - 1}, {sx - 1, 0, 1}, {sx + far, 0, sz + far}, {sx + far, 0, -far}},
    };
    for (size_t piece = 0; piece < 4; ++piece) {
        const Edge& e = edges[piece];
        for (int32_t row = 0; row < 4; ++row) {
            float t = row / 3.0f;
            Vec3 start = e.innerStart + (e.outerStart - e.innerStart) * t;
            Vec3 end = e.innerEnd + (e.outerEnd - e.innerEnd) * t;
            for (int32_t col = 0; col < 4; ++col) {
                Vec3 p = start + (end - start) * (col / 3.0f);
                skirt[piece][static_cast<size_t>(row * 4 + col)] = {p.x, 0.0f, p.z, 0xFFFFFFFFu};
            }
        }
    }
    skirtChanged = true;
}

void Terrain::SetSkirtColor(uint32_t color) {
    for (auto& piece : skirt) {
        for (ColorVertex& v : piece) {
            v.color = color;
        }
    }
    skirtChanged = true;
}
