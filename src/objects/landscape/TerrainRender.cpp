// Drawing the terrain: each visible tile picks its level of detail, takes a vertex buffer from the pool of
// that level (kept from frame to frame while the level stays) and is drawn with the shared index lists;
// then the skirt, the outline, the grid lines and the compass. The lightmap pass and the region patches
// redraw the same tiles with the levels this frame chose.
#include "objects/landscape/Terrain.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/WorkerPool.h"
#include "document/SceneHost.h"
#include "document/View.h"
#include "geometry/GridRaster.h"
#include "geometry/MeshHelpers.h"
#include "render/Device.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

bool IsRealtime() {
    SceneHost* host = GetSceneHost();
    return host != nullptr && host->IsRealtime();
}

// The view's mode (top-down or perspective); without a view, a perspective one.
int32_t ViewMode() {
    const View* view = View::Get();
    return view != nullptr ? view->GetViewMode() : View::PerspectiveMode;
}

// Squared eye distances within which levels 2 and 1 are drawn in the walkthrough.
constexpr float LevelDistanceSquared[TileLevelCount] = {0.0f, 810000.0f, 360000.0f};

// The most pixels a square of that side can cover on a screen of that size near any corner of the box at
// its middle height, whichever way it faces: a small patch of area A with unit normal n covers
// A |n . (Ayz, Azx, Axy)| on the screen, where Ayz, Azx and Axy are what squares of unit area upright
// along z, lying flat and upright along x cover, so at most A times the length of that vector. So a mound's
// side turned to the eye counts as much as flat ground seen from above. Infinite where a corner lies at or
// behind the eye, where nothing can be said.
float LargestCellArea(const Matrix& viewProj, const BoundingBox& box, float side, float width, float height) {
    const Matrix& m = viewProj;
    const float y = 0.5f * (box.min.y + box.max.y);
    struct Point {
        float x, y;
        bool valid;
    };
    auto screen = [&](const Vec3& p) {
        const float w = p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44;
        if (!(w > 1e-3f)) {
            return Point{0.0f, 0.0f, false};
        }
        const float cx = p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41;
        const float cy = p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42;
        return Point{0.5f * width * cx / w, 0.5f * height * cy / w, true};
    };
    auto area = [](const Point& o, const Point& u, const Point& v) {
        return std::fabs((u.x - o.x) * (v.y - o.y) - (v.x - o.x) * (u.y - o.y));
    };
    float largest = 0.0f;
    for (int corner = 0; corner < 4; ++corner) {
        const Vec3 at((corner & 1) ? box.max.x : box.min.x, y, (corner & 2) ? box.max.z : box.min.z);
        const Point p = screen(at);
        const Point alongX = screen(at + Vec3(side, 0, 0));
        const Point alongY = screen(at + Vec3(0, side, 0));
        const Point alongZ = screen(at + Vec3(0, 0, side));
        if (!p.valid || !alongX.valid || !alongY.valid || !alongZ.valid) {
            return std::numeric_limits<float>::infinity();
        }
        const float flat = area(p, alongX, alongZ);
        const float facingZ = area(p, alongX, alongY);
        const float facingX = area(p, alongZ, alongY);
        largest = std::max(largest, std::sqrt(flat * flat + facingZ * facingZ + facingX * facingX));
    }
    return largest;
}

// Writes the whole buffer.
template <class Buffer> void Fill(Buffer& buffer, const void* data, size_t bytes) {
    void* bits = nullptr;
    CheckDeviceResult(buffer.Lock(0, 0, &bits, LockDiscard));
    std::memcpy(bits, data, bytes);
    CheckDeviceResult(buffer.Unlock());
}

} // namespace

bool Terrain::CreateDeviceBuffers(Device& device) {
    if (!indexBuffers.empty()) {
        return true;
    }
    for (size_t level = 0; level < TileLevelCount; ++level) {
        BufferPool& pool = pools[level];
        uint32_t bytes = uint32_t(TileLevelSide[level] * TileLevelSide[level]) * sizeof(ColorVertex);
        for (int32_t i = 0; i < TileLevelPoolSize[level]; ++i) {
            std::unique_ptr<VertexBuffer> buffer;
            CheckDeviceResult(device.CreateVertexBuffer(bytes, 0, VertexFormatColor, MemoryPool::SystemMemory, buffer));
            if (buffer == nullptr) {
                return false;
            }
            pool.buffers.push_back(std::move(buffer));
            pool.owners.push_back(-1);
            pool.freeList.push_back(static_cast<uint8_t>(i));
        }
    }
    for (const std::vector<uint16_t>& list : GetTileIndexLists()) {
        std::unique_ptr<IndexBuffer> buffer;
        uint32_t bytes = uint32_t(list.size() * sizeof(uint16_t));
        CheckDeviceResult(device.CreateIndexBuffer(bytes, 0, IndexFormat::Index16, MemoryPool::SystemMemory, buffer));
        if (buffer == nullptr) {
            return false;
        }
        Fill(*buffer, list.data(), bytes);
        indexBuffers.push_back(std::move(buffer));
    }
    std::vector<uint16_t> strip(28);
    BuildTriStrip(strip.data(), 28, 4, {0, 0, 4, 4});
    for (size_t piece = 0; piece < 4; ++piece) {
        CheckDeviceResult(device.CreateVertexBuffer(16 * sizeof(ColorVertex), 0, VertexFormatColor,
                                                    MemoryPool::SystemMemory, skirtBuffers[piece]));
        CheckDeviceResult(device.CreateIndexBuffer(28 * sizeof(uint16_t), 0, IndexFormat::Index16,
                                                   MemoryPool::SystemMemory, skirtIndices[piece]));
        if (skirtBuffers[piece] == nullptr || skirtIndices[piece] == nullptr) {
            return false;
        }
        Fill(*skirtIndices[piece], strip.data(), 28 * sizeof(uint16_t));
    }
    skirtChanged = true;
    return true;
}

void Terrain::Render(RenderContext* context) {
    Device* device = Device::GetCurrent();
    if (device == nullptr || device->GetCaptureState() == CaptureState::Captured || tiles.empty() ||
        !CreateDeviceBuffers(*device)) {
        return;
    }
    device->SetTexture0(groundTexture.Get());
    // The lightmapped row samples the lightmap in stage 1.
    device->SetTexture1(lightmap.Get());
    device->SetTexture2(detailTexture.Get());
    device->SetTexture3(farDetailTexture.Get());
    device->SetWorldToUV(worldToUV);
    device->SetWorldToDetailUV(worldToDetailUV);
    device->SelectShader(lightmap ? ShaderTerrainLightmap : ShaderTerrain);

    for (int32_t ty = 0; ty < tilesY; ++ty) {
        for (int32_t tx = 0; tx < tilesX; ++tx) {
            UpdateTileLevel(context, tx, ty);
        }
    }
    DrawTiles(*device, {0, 0, tilesX, tilesY}, false);
    DrawSkirt(context, *device);

    const bool realtime = IsRealtime();
    const Settings* settings = App::Get().GetSettings();
    const int32_t mode = ViewMode();
    if (!realtime && settings != nullptr && settings->showGrid && mode <= View::TopDownMode &&
        !device->IsRenderingOffscreen()) {
        DrawGridLines(context, bounds, settings->gridSize, 0xC0B8DBFE);
    }
    if (mode == View::TopDownMode && !realtime && !device->IsRenderingOffscreen() && compassTexture) {
        DrawCompass(*context, *device);
    }
}

void Terrain::DrawCompass(RenderContext& context, const Device& device) {
    // Beside the lot's east edge, at most 240 pixels across and a tenth of the view's shorter side
    // from its centre to its edge, and whole inside the view: a small window gets a small compass,
    // and a lot that fills the view pushes it inward rather than cutting it off.
    const ScreenPoint anchor = context.ProjectPoint(CompassAnchor);
    if (anchor.clip & (ClipNear | ClipFar)) {
        return;
    }
    const int32_t width = static_cast<int32_t>(device.GetViewport().width);
    const int32_t height = static_cast<int32_t>(device.GetViewport().height);
    const int32_t half = std::min(CompassMaxHalfSize, std::min(width, height) / 10);
    if (half < 1) {
        return;
    }
    // A compass whose place lies off the view by more than its size is not shown, as a view of the
    // lot's middle needs none; one that would reach into the view is moved in whole.
    const float reach = static_cast<float>(half);
    if (anchor.x < -reach || anchor.x > static_cast<float>(width) + reach || anchor.y < -reach ||
        anchor.y > static_cast<float>(height) + reach) {
        return;
    }
    const int32_t x = std::clamp(static_cast<int32_t>(std::lround(anchor.x)), half, width - half);
    const int32_t y = std::clamp(static_cast<int32_t>(std::lround(anchor.y)), half, height - half);
    Texture* texture = compassTexture.Get();
    const Rect source{0, 0, texture->GetWidth(), texture->GetHeight()};
    context.DrawTexturedQuad(texture, source, {x - half, y - half, x + half, y + half}, ShaderRow::Sprite2D,
                             0xFFFFFFFF);
}

bool Terrain::DrawsEveryTileCoarse() {
    const Device* device = Device::GetCurrent();
    return device != nullptr && device->GetCaptureState() != CaptureState::Capturing && device->IsSoftware() &&
           IsRealtime();
}

bool Terrain::GetCoarseHeightAt(float x, float z, float& height) const {
    const Vec3 g = ScaleToGridUnits(Vec3(x, 0, z));
    const int32_t step = TileLevelStep[0];
    const float u = g.x / float(step);
    const float v = g.z / float(step);
    if (!(u >= 0.0f && v >= 0.0f && u * float(step) < float(cols - 1) && v * float(step) < float(rows - 1))) {
        return false;
    }
    const int32_t i = int32_t(u);
    const int32_t j = int32_t(v);
    const float fx = u - float(i);
    const float fz = v - float(j);
    // The corners as the tiles read them: the far tiles repeat the grid's last vertex.
    const auto at = [&](int32_t di, int32_t dj) {
        return heights[Index(std::min((i + di) * step, cols - 1), std::min((j + dj) * step, rows - 1))] / 16.0f;
    };
    // The tile strips split each quad along the diagonal from its (0, 1) corner to its (1, 0) corner.
    if (fx + fz <= 1.0f) {
        const float h00 = at(0, 0);
        height = h00 + fx * (at(1, 0) - h00) + fz * (at(0, 1) - h00);
    } else {
        const float h11 = at(1, 1);
        height = h11 + (1.0f - fx) * (at(0, 1) - h11) + (1.0f - fz) * (at(1, 0) - h11);
    }
    return true;
}

void Terrain::UpdateTileLevel(RenderContext* context, int32_t tx, int32_t ty) {
    TerrainTile& tile = GetTile(tx, ty);
    tile.drawn = 0;
    constexpr float tileSize = TileCells * CellSize;
    BoundingBox box(Vec3(tx * tileSize, -1200, ty * tileSize), Vec3(tx * tileSize + 198, 1200, ty * tileSize + 198));
    if (context != nullptr && !context->BoxInView(box)) {
        tile.wantedLevel = NoTileLevel;
        ReleaseTileBuffer(tile);
        return;
    }
    int32_t wanted = tile.detailClass;
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && (settings->viewFlags & ViewFlagInteractiveDrag) != 0) {
        wanted = 0;
    }
    const bool realtime = IsRealtime();
    if (DrawsEveryTileCoarse()) {
        wanted = 0;
    }
    if (realtime && context != nullptr) {
        float d2 = context->GetCameraPos().DistanceSquared(box.GetCenter());
        while (wanted > 0 && d2 >= LevelDistanceSquared[wanted]) {
            --wanted;
        }
    } else if (context != nullptr && wanted > 0) {
        // The software device pays for every triangle, and a tile whose finest cells cover less than a pixel
        // on the screen shows nothing that a coarser level would not: such a tile drops a level while the
        // coarser level's cells still cover less than two by two pixels. Picking reads the heights
        // themselves and keeps every detail.
        const Device* device = Device::GetCurrent();
        const DeviceViewport* viewport = device != nullptr ? &device->GetViewport() : nullptr;
        if (device != nullptr && device->IsSoftware() && viewport->width > 0 && viewport->height > 0) {
            const BoundingBox ground(Vec3(box.min.x, bounds.min.y, box.min.z),
                                     Vec3(box.max.x, bounds.max.y, box.max.z));
            const Matrix viewProj = context->GetView() * context->GetProjection();
            while (wanted > 0 && LargestCellArea(viewProj, ground, CellSize * float(TileLevelStep[size_t(wanted - 1)]),
                                                 float(viewport->width), float(viewport->height)) < 4.0f) {
                --wanted;
            }
        }
    }
    tile.wantedLevel = static_cast<uint8_t>(wanted);
    if (tile.wantedLevel != tile.bufferLevel) {
        ReleaseTileBuffer(tile);
    }
}

void Terrain::DrawTiles(Device& device, const Rect& tileRect, bool reset) {
    if (reset) {
        for (int32_t ty = tileRect.top; ty < tileRect.bottom; ++ty) {
            for (int32_t tx = tileRect.left; tx < tileRect.right; ++tx) {
                GetTile(tx, ty).drawn = 0;
            }
        }
    }
    PrepareTileFills(tileRect);
    SweepTiles(device, tileRect);
    // The heights may change before the next sweep.
    preparedFills.clear();
    nextPreparedFill = 0;
}

void Terrain::SweepTiles(Device& device, const Rect& tileRect) {
    auto sweep = [&](bool cachedOnly) {
        for (int32_t ty = tileRect.top; ty < tileRect.bottom; ++ty) {
            for (int32_t tx = tileRect.left; tx < tileRect.right; ++tx) {
                DrawTile(device, tx, ty, cachedOnly);
            }
        }
    };
    const int32_t passes = device.GetPassCount(device.GetShaderRow());
    if (passes < 2) {
        device.BeginEffect(0);
        sweep(true);
        sweep(false);
        device.EndEffect();
        return;
    }
    // Several passes: each pass draws every tile, so the drawn flags are cleared between passes. Tiles
    // whose buffers are valid go first, before any tile has to refill (and perhaps evict) one.
    for (bool cachedOnly : {true, false}) {
        for (int32_t pass = 0; pass < passes; ++pass) {
            device.BeginEffect(pass);
            for (int32_t ty = tileRect.top; ty < tileRect.bottom; ++ty) {
                for (int32_t tx = tileRect.left; tx < tileRect.right; ++tx) {
                    TerrainTile& tile = GetTile(tx, ty);
                    if (tile.drawn != 0) {
                        continue;
                    }
                    DrawTile(device, tx, ty, cachedOnly);
                    if (pass != passes - 1) {
                        tile.drawn = 0;
                    }
                }
            }
            device.EndEffect();
        }
    }
}

void Terrain::DrawTile(Device& device, int32_t tx, int32_t ty, bool cachedOnly) {
    TerrainTile& tile = GetTile(tx, ty);
    if (tile.wantedLevel == NoTileLevel || tile.drawn != 0) {
        return;
    }
    const int32_t level = tile.wantedLevel;
    if (tile.bufferLevel != tile.wantedLevel || tile.bufferIndex == NoTileLevel) {
        if (cachedOnly) {
            return;
        }
        const int32_t tileIndex = static_cast<int32_t>(TileIndex(tx, ty));
        AcquireTileBuffer(tile, tileIndex, level);
        VertexBuffer& buffer = *pools[static_cast<size_t>(level)].buffers[tile.bufferIndex];
        if (!TakePreparedFill(tileIndex, level, buffer)) {
            // Every vertex is written again: the bytes of before need not be kept, even while the device
            // still has to draw what this buffer held for another tile earlier in the frame.
            void* bits = nullptr;
            CheckDeviceResult(buffer.Lock(0, 0, &bits, LockDiscard));
            FillTileVertices(static_cast<ColorVertex*>(bits), tx, ty, level);
            CheckDeviceResult(buffer.Unlock());
        }
    }
    BufferPool& pool = pools[static_cast<size_t>(level)];
    device.SetVertexStream16(pool.buffers[tile.bufferIndex].get());

    std::array<uint8_t, TileSideCount> neighbours{};
    for (int32_t side = 0; side < TileSideCount; ++side) {
        int32_t nx = std::clamp(tx + TileSideDx[static_cast<size_t>(side)], 0, tilesX - 1);
        int32_t nz = std::clamp(ty + TileSideDz[static_cast<size_t>(side)], 0, tilesY - 1);
        neighbours[static_cast<size_t>(side)] = GetTile(nx, nz).wantedLevel;
    }
    const int32_t vertexCount = TileLevelSide[static_cast<size_t>(level)] * TileLevelSide[static_cast<size_t>(level)];
    for (int32_t list : SelectTileIndexLists(static_cast<uint8_t>(level), neighbours)) {
        IndexBuffer* indices = indexBuffers[static_cast<size_t>(list)].get();
        device.SetIndices(indices);
        device.DrawIndexedStrip(vertexCount, static_cast<int32_t>(indices->GetIndexCount()) - 2);
    }
    tile.drawn = 1;
    auto& use = pool.useList;
    use.erase(std::remove(use.begin(), use.end(), tile.bufferIndex), use.end());
    use.push_back(tile.bufferIndex);
}

void Terrain::PrepareTileFills(const Rect& tileRect) {
    preparedFills.clear();
    nextPreparedFill = 0;
    // The tiles the sweep fills: those in view, not drawn yet, without a buffer of their level. Every
    // tile with a buffer is drawn before any of these takes one, so none of them loses a buffer before
    // its fill, and the sweep comes to their first fills in this order.
    for (int32_t ty = tileRect.top; ty < tileRect.bottom; ++ty) {
        for (int32_t tx = tileRect.left; tx < tileRect.right; ++tx) {
            const TerrainTile& tile = GetTile(tx, ty);
            if (tile.wantedLevel != NoTileLevel && tile.drawn == 0 &&
                (tile.bufferLevel != tile.wantedLevel || tile.bufferIndex == NoTileLevel)) {
                preparedFills.push_back({static_cast<int32_t>(TileIndex(tx, ty)), tile.wantedLevel});
            }
        }
    }
    // A single fill is not worth a run of the pool.
    if (preparedFills.size() < 2) {
        preparedFills.clear();
        return;
    }
    preparedBytes.resize(preparedFills.size());
    for (size_t i = 0; i < preparedFills.size(); ++i) {
        const int32_t side = TileLevelSide[static_cast<size_t>(preparedFills[i].level)];
        preparedBytes[i].resize(static_cast<size_t>(side * side) * sizeof(ColorVertex));
    }
    // Each fill reads the heights and shading alone and writes its own bytes.
    WorkerPool::Get().Run(static_cast<int32_t>(preparedFills.size()), [this](int32_t i) {
        const PreparedFill& fill = preparedFills[static_cast<size_t>(i)];
        FillTileVertices(reinterpret_cast<ColorVertex*>(preparedBytes[static_cast<size_t>(i)].data()),
                         fill.tile % tilesX, fill.tile / tilesX, fill.level);
    });
}

bool Terrain::TakePreparedFill(int32_t tileIndex, int32_t level, VertexBuffer& buffer) {
    if (nextPreparedFill >= preparedFills.size()) {
        return false;
    }
    const PreparedFill& fill = preparedFills[nextPreparedFill];
    if (fill.tile != tileIndex || fill.level != level) {
        return false;
    }
    return buffer.ExchangeBytes(preparedBytes[nextPreparedFill++]);
}

void Terrain::AcquireTileBuffer(TerrainTile& tile, int32_t tileIndex, int32_t level) {
    BufferPool& pool = pools[static_cast<size_t>(level)];
    if (tile.bufferIndex != NoTileLevel) {
        ReleaseTileBuffer(tile);
    }
    tile.bufferLevel = static_cast<uint8_t>(level);
    uint8_t index;
    if (!pool.freeList.empty()) {
        index = pool.freeList.front();
        pool.freeList.erase(pool.freeList.begin());
        pool.useList.push_back(index);
    } else {
        // Evict the least recently drawn; the index keeps its place until the new owner is drawn.
        index = pool.useList.front();
        int32_t owner = pool.owners[index];
        if (owner >= 0) {
            TerrainTile& evicted = tiles[static_cast<size_t>(owner)];
            evicted.bufferIndex = NoTileLevel;
            evicted.bufferLevel = NoTileLevel;
        }
    }
    pool.owners[index] = tileIndex;
    tile.bufferIndex = index;
}

void Terrain::ReleaseTileBuffer(TerrainTile& tile) {
    if (tile.bufferIndex != NoTileLevel && tile.bufferLevel < TileLevelCount) {
        BufferPool& pool = pools[tile.bufferLevel];
        if (tile.bufferIndex < pool.owners.size()) {
            pool.owners[tile.bufferIndex] = -1;
            pool.useList.erase(std::remove(pool.useList.begin(), pool.useList.end(), tile.bufferIndex),
                               pool.useList.end());
            pool.freeList.push_back(tile.bufferIndex);
        }
    }
    tile.bufferIndex = NoTileLevel;
    tile.bufferLevel = NoTileLevel;
}

void Terrain::ReleaseAllTileBuffers() {
    for (TerrainTile& tile : tiles) {
        ReleaseTileBuffer(tile);
    }
}

void Terrain::DrawSkirt(RenderContext* context, Device& device) {
    if (skirtChanged) {
        for (size_t piece = 0; piece < 4; ++piece) {
            Fill(*skirtBuffers[piece], skirt[piece].data(), sizeof(skirt[piece]));
        }
        skirtChanged = false;
    }
    if (lightmap) {
        // Every skirt point reads the lightmap at (0, 0).
        device.SetWorldToLMapUV(Matrix::Scaling(0, 0, 0));
    }
    const int32_t passes = device.GetPassCount(device.GetShaderRow());
    for (int32_t pass = 0; pass < passes; ++pass) {
        device.BeginEffect(pass);
        for (size_t piece = 0; piece < 4; ++piece) {
            device.SetVertexStream16(skirtBuffers[piece].get());
            device.SetIndices(skirtIndices[piece].get());
            device.DrawIndexedStrip(16, 26);
        }
        device.EndEffect();
    }
    if (!IsRealtime() && context != nullptr) {
        const Vec3 outline[5] = {{0, 1, 0}, {extent.x, 1, 0}, {extent.x, 1, extent.z}, {0, 1, extent.z}, {0, 1, 0}};
        context->DrawLineStrip(outline, 5, 0xFF000000);
    }
}

void Terrain::DrawGridLines(RenderContext* context, const BoundingBox& box, float spacing, uint32_t color) {
    if (context == nullptr || !(spacing > 0.0f)) {
        return;
    }
    context->PushMatrix(Matrix::Identity(), true);
    std::vector<ColorVertex> lines;
    const int32_t nx = static_cast<int32_t>((box.max.x - box.min.x) / spacing) + 1;
    const int32_t nz = static_cast<int32_t>((box.max.z - box.min.z) / spacing) + 1;
    lines.reserve(static_cast<size_t>(nx + nz) * 2);
    for (int32_t i = 0; i < nx; ++i) {
        float x = box.min.x + i * spacing;
        lines.push_back({x, 0, box.min.z, color});
        lines.push_back({x, 0, box.max.z, color});
    }
    for (int32_t j = 0; j < nz; ++j) {
        float z = box.min.z + j * spacing;
        lines.push_back({box.min.x, 0, z, color});
        lines.push_back({box.max.x, 0, z, color});
    }
    // The grid lies at height 0 and is a drawing aid for the plan: raised ground must not hide it, so it
    // stands over what was drawn before it, as on a device that draws lines without depth.
    Device* device = Device::GetCurrent();
    if (device != nullptr) {
        device->SetLinesOverScene(true);
    }
    context->DrawLineList(lines.data(), static_cast<int32_t>(lines.size()));
    if (device != nullptr) {
        device->SetLinesOverScene(false);
    }
    context->PopMatrix();
}

void Terrain::RenderLightmapPass(RenderContext* context) {
    Device* device = Device::GetCurrent();
    if (device == nullptr || device->GetCaptureState() == CaptureState::Captured || !lightmap || tiles.empty() ||
        !CreateDeviceBuffers(*device)) {
        return;
    }
    device->SetTexture0(lightmap.Get());
    device->SetTexture1(farDetailTexture.Get());
    device->SetWorldToUV(worldToUV);
    device->SetWorldToDetailUV(worldToDetailUV);
    device->SetWorldToLMapUV(worldToLightmapUV);
    device->SelectShader(ShaderLightmapPass);
    DrawTiles(*device, {0, 0, tilesX, tilesY}, true);
    DrawSkirt(context, *device);
}

void Terrain::RenderRegionPatch(RenderContext* context, const BoundingBox& box, Texture* mask, Texture* ground,
                                const Matrix& patchWorldToUV, const Matrix& worldToMaskUV) {
    (void)context;
    Device* device = Device::GetCurrent();
    Rect rect;
    if (device == nullptr || device->GetCaptureState() == CaptureState::Captured || tiles.empty() ||
        !BoxToGridRect(box, &rect) || !CreateDeviceBuffers(*device)) {
        return;
    }
    device->SetTexture0(ground);
    device->SetTexture2(mask);
    device->SetTexture3(::FindTexture(Material::DefaultNearDetailFile));
    device->SetWorldToUV(patchWorldToUV);
    device->SetWorldToMaskUV(worldToMaskUV);
    device->SelectShader(ShaderRegion);
    DrawTiles(*device, TilesTouching(rect), true);
}
