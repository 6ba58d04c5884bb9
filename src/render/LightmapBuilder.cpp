// The lightmap build: its passes, the progress and cancel bookkeeping, the lighting of points, and the
// placing of charted meshes on the sheets (packing, solid charts and the lightmap coordinates) once their
// charts are lit.
#include "render/LightmapBuilder.h"

#include "core/App.h"
#include "core/StringTable.h"
#include "core/WorkerPool.h"
#include "geometry/Color.h"
#include "geometry/Constants.h"
#include "geometry/ImageFilter.h"
#include "platform/ResourceIds.h"
#include "render/BufferLock.h"
#include "render/LightmapBuilderLocal.h"
#include "render/LightmapProgress.h"
#include "render/Mesh.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// The light samples of a texel or vertex: offsets (s, t) in world units along two axes of the surface.
constexpr std::array<Vec2, 9> SamplePattern{
    {{0, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
// A chart's extent in texture coordinates, 1 for charts without one.
float UvRange(float low, float high) { return high - low < Tolerance ? 1.0f : high - low; }

// How much the lighting pass lets wait for its sheet at once: the texels and the vertices of the meshes
// queued, so that the workers always have work while the memory stays bounded.
constexpr int64_t MaxWaitingTexels = int64_t(1) << 20;
constexpr int64_t MaxWaitingVertices = int64_t(1) << 18;

} // namespace

LightmapQuality LightmapQualityOf(int32_t shadowQuality) {
    switch (shadowQuality) {
    case 1:
        return {4.0f, 1};
    case 2:
        return {2.0f, 9};
    case 3:
        return {1.0f, 9};
    default:
        return {4.0f, 9};
    }
}

int32_t LightmapBarRange(int64_t total) {
    return int32_t(std::clamp<int64_t>(total, 0, std::numeric_limits<int32_t>::max()));
}

int32_t LightmapBarPosition(int64_t position, int64_t total) {
    const int32_t range = LightmapBarRange(total);
    if (position <= 0 || range == 0) {
        return 0;
    }
    if (position >= total) {
        return range;
    }
    if (total == range) {
        return int32_t(position);
    }
    // Both sums are far below 2^53, so the quotient is exact enough and rises with the position.
    return int32_t(double(position) / double(total) * double(range));
}

LightmapBuilder::LightmapBuilder(const LightmapSetup& buildSetup, LightmapProgress& window)
    : setup(buildSetup), progress(window), quality(LightmapQualityOf(buildSetup.shadowQuality)),
      towardSun(buildSetup.sunDirection.Negate()), shadowGrid(buildSetup.sunDirection, buildSetup.sceneBounds),
      atlas(std::make_unique<LightmapAtlas>()), callerThread(std::this_thread::get_id()),
      jobs(std::make_unique<LightmapJobQueue>()), laneCaches(size_t(std::max(buildSetup.workerCount, 1))) {
    setup.workerCount = std::max(setup.workerCount, 1);
    progress.Start(LoadString(StringId::LightmapProgress));
    lastPumpTime = progress.GetMilliseconds();
}

LightmapBuilder::~LightmapBuilder() { StopWorkers(); }

bool LightmapBuilder::Build(const Visit& visit) {
    const uint32_t start = progress.GetMilliseconds();
    auto runPass = [&](int32_t which) {
        pass = which;
        visit(which);
        UpdateProgress(true);
        return !IsCancelled();
    };
    if (!runPass(LightmapPass::CountCasters) || !runPass(LightmapPass::CountReceivers)) {
        return false;
    }
    expectedTotal =
        counts.expectedLitTriangles * TriangleWork + counts.expectedShadowCasters + counts.expectedLitVertices;
    progress.SetRange(LightmapBarRange(expectedTotal));
    // The counted triangles are the most the grid can be given.
    shadowGrid.Reserve(size_t(std::max<int64_t>(counts.expectedShadowCasters, 0)));
    if (!runPass(LightmapPass::AddCasters)) {
        return false;
    }
    shadowGrid.SortCells(setup.pool != nullptr ? setup.pool : &WorkerPool::Get(), setup.workerCount);
    const uint32_t prepared = progress.GetMilliseconds();
    NewSheet();
    StartWorkers();
    pass = LightmapPass::Light;
    visit(pass);
    // The meshes still waiting for their sheet, once their charts are lit.
    while (!waiting.empty() && !IsCancelled()) {
        HelpUntil([this] { return waiting.front()->finished.load(std::memory_order_acquire); });
        PlaceFinishedMeshes();
    }
    StopWorkers();
    waiting.clear();
    spareMeshes.clear();
    sharedVertices.clear();
    spareCharts.clear();
    UpdateProgress(true);
    FlushSheet();
    atlas->Clear();
    if (IsCancelled()) {
        return false;
    }
    const uint32_t end = progress.GetMilliseconds();
    times = {prepared - start, end - prepared};
    App::Get().Log("Lightmap build time: %d seconds (prep = %d, lighting = %d)", int((end - start) / 1000),
                   int((prepared - start) / 1000), int((end - prepared) / 1000));
    App::Get().Log("%lld lit verts (expected=%lld), %lld lit tris (expected=%lld), %lld shadow casters (expected=%lld)",
                   static_cast<long long>(counts.litVertices), static_cast<long long>(counts.expectedLitVertices),
                   static_cast<long long>(counts.litTriangles), static_cast<long long>(counts.expectedLitTriangles),
                   static_cast<long long>(counts.shadowCasters), static_cast<long long>(counts.expectedShadowCasters));
    return true;
}

// ---- Progress ----

int64_t LightmapBuilder::GetWorkDone() const { return workCommitted + workLit.load(std::memory_order_relaxed); }

bool LightmapBuilder::UpdateProgress(bool force) {
    if (IsCancelled()) {
        return false;
    }
    if (std::this_thread::get_id() != callerThread) {
        return true;
    }
    const uint32_t now = progress.GetMilliseconds();
    if (!force && now - lastPumpTime < PumpIntervalMs) {
        return true;
    }
    lastPumpTime = now;
    progress.SetPos(LightmapBarPosition(GetWorkDone(), expectedTotal));
    ++pumpCount;
    // A quit asked for while the build runs ends the build; the program quits once it has returned.
    if (!progress.Pump() || progress.IsCancelled()) {
        cancelled.store(true, std::memory_order_relaxed);
    }
    return !IsCancelled();
}

// ---- The passes' entries ----

void LightmapBuilder::AddExpectedCounts(int32_t triangles, int32_t vertices, int32_t casters) {
    counts.expectedLitTriangles += triangles;
    counts.expectedLitVertices += vertices;
    counts.expectedShadowCasters += casters;
}

void LightmapBuilder::AddShadowCasters(const Vec3* gridPositions, const uint16_t* indices, int32_t triangleCount) {
    if (IsCancelled() || triangleCount <= 0 || gridPositions == nullptr || indices == nullptr) {
        return;
    }
    for (int32_t t = 0; t < triangleCount; ++t) {
        const uint16_t* corner = indices + size_t(t) * 3;
        shadowGrid.AddTriangle(gridPositions[corner[0]], gridPositions[corner[1]], gridPositions[corner[2]]);
        ++counts.shadowCasters;
        ++workCommitted;
        if (!UpdateProgress()) {
            return;
        }
    }
}

void LightmapBuilder::LightsInBox(const BoundingBox& box, std::vector<int32_t>& found) const {
    found.clear();
    for (size_t i = 0; i < setup.lights.size(); ++i) {
        if (GetLightBounds(setup.lights[i]).Overlaps(box)) {
            found.push_back(int32_t(i));
        }
    }
}

void LightmapBuilder::CollectLightsInBox(const BoundingBox& box) { LightsInBox(box, nearbyLights); }

uint32_t LightmapBuilder::LightVertices(const Vec3& point, const Vec3& normal, int32_t ignored, uint32_t maxSamples) {
    (void)ignored;
    ++counts.litVertices;
    ++workCommitted;
    if (!UpdateProgress()) {
        return 0;
    }
    return LightPoint(point, normal, maxSamples, nearbyLights, &callerCache);
}

bool LightmapBuilder::LightPoints(const Vec3* points, const Vec3* normals, int32_t count, uint32_t* out) {
    if (IsCancelled()) {
        return false;
    }
    if (count <= 0 || points == nullptr || normals == nullptr || out == nullptr) {
        return true;
    }
    Batch batch;
    batch.points = points;
    batch.normals = normals;
    batch.out = out;
    batch.count = count;
    return LightNow(batch);
}

bool LightmapBuilder::LightRows(int32_t rowCount, int32_t rowLength,
                                const std::function<void(int32_t, Vec3*, Vec3*)>& fill,
                                const std::function<uint32_t*(int32_t)>& out) {
    if (IsCancelled()) {
        return false;
    }
    if (rowCount <= 0 || rowLength <= 0 || !fill || !out) {
        return true;
    }
    Batch batch;
    batch.fillRow = &fill;
    batch.rowOut = &out;
    batch.rowLength = rowLength;
    batch.count = rowCount * rowLength;
    return LightNow(batch);
}

bool LightmapBuilder::LightNow(Batch& batch) {
    // The workers light the points first, beside whatever charts they are lighting; the calling thread
    // lights them too, and waits for the last chunks.
    const std::vector<int32_t> lights = nearbyLights;
    batch.lights = &lights;
    batch.work = batch.count;
    LightLater(batch, true);
    // After a cancel the workers have stopped when this returns, so none is left with the batch.
    HelpUntil([&batch] { return batch.chunksLeft.load(std::memory_order_acquire) == 0; });
    counts.litVertices += batch.pointsLit.load(std::memory_order_acquire);
    return batch.chunksLeft.load(std::memory_order_acquire) == 0 && !IsCancelled();
}

// ---- Point lighting ----

namespace {

// The sun's light at the points of a surface with the given unit normal, before the final halving: the
// cosine towards the sun, and the light facing away, in shadow and lit.
struct SunShares {
    float d;
    Vec3 away;
    Vec3 shadowed;
    Vec3 lit;

    SunShares(const Vec3& towardSun, const Vec3& normal, const Vec3& ambient, const Vec3& sunColor)
        : d(towardSun.Dot(normal)), away(ambient + sunColor * (-d * 0.1f)), shadowed(ambient + sunColor * (d * 0.25f)),
          lit(ambient + sunColor * (d > 0.9f ? d + (d - 0.9f) * 1.5f : d)) {}

    // The light at a point, given the point moved a little towards the sun (point + normal * 0.1).
    Vec3 At(const Vec3& towardLight, const ShadowGrid& grid, ShadowCache* cache) const {
        if (d <= 0.0f) {
            return away;
        }
        return grid.IsShadowed(towardLight.Transform(grid.GetMatrix()), cache) ? shadowed : lit;
    }
};

} // namespace

Vec3 LightmapBuilder::SunLight(const Vec3& point, const Vec3& normal, ShadowCache* cache) const {
    return SunShares(towardSun, normal, setup.ambient, setup.sunColor).At(point + normal * 0.1f, shadowGrid, cache);
}

uint32_t LightmapBuilder::LightPoint(const Vec3& point, const Vec3& normal, uint32_t maxSamples,
                                     const std::vector<int32_t>& lights, ShadowCache* cache) const {
    // Every sample has the point's normal, so the sun's lights and the step towards the sun are worked out
    // once (the operations of SunLight); a sample only asks the grid which of them it gets.
    const SunShares sun(towardSun, normal, setup.ambient, setup.sunColor);
    const Vec3 towardLight = normal * 0.1f;
    auto sample = [&](const Vec3& at) {
        Vec3 light = sun.At(at + towardLight, shadowGrid, cache);
        for (const int32_t i : lights) {
            light += IlluminatePoint(setup.lights[size_t(i)], at, normal);
        }
        return light;
    };
    const uint32_t samples = quality.samples == 1 ? 1 : std::clamp<uint32_t>(maxSamples, 1, 9);
    Vec3 light;
    if (samples == 1) {
        light = sample(point);
    } else {
        // The X and Y axes of the matrix OrientTowards((0, 0, 0), normal, (-1, 0, 0)) would make.
        const FrameAxes frame = FrameAxes::Towards(Vec3(0, 0, 0), normal, Vec3(-1, 0, 0));
        for (uint32_t i = 0; i < samples; ++i) {
            light += sample(point + frame.x * SamplePattern[i].x + frame.y * SamplePattern[i].y);
        }
        light = light * (1.0f / float(samples));
    }
    light = light * 0.5f;
    return Color(std::min(light.x, 1.0f), std::min(light.y, 1.0f), std::min(light.z, 1.0f), 1.0f).ToArgb();
}

// ---- Sheets ----

void LightmapBuilder::NewSheet() {
    FlushSheet();
    sheets.emplace_back(CreateTexture(NewTextureName("$LMapSheet_%d"), SheetSize, SheetSize, 1, PixelFormat::A8R8G8B8));
    atlas->Clear();
}

void LightmapBuilder::FlushSheet() {
    if (sheets.empty() || !sheets.back()) {
        return;
    }
    // The texture's rows lie its own pitch apart, which need not be 512 texels.
    TextureLock lock(sheets.back().Get(), LockWrite, 0);
    constexpr size_t RowBytes = size_t(SheetSize) * sizeof(uint32_t);
    if (lock.GetBits() == nullptr || lock.GetPitch() < RowBytes) {
        return;
    }
    const uint32_t* texels = atlas->GetTexels();
    for (int32_t y = 0; y < SheetSize; ++y) {
        std::memcpy(lock.GetBits() + size_t(y) * lock.GetPitch(), texels + size_t(y) * SheetSize, RowBytes);
    }
}

// ---- Lightmapping a charted mesh ----

void LightmapBuilder::LightmapMesh(Mesh& mesh, const Matrix& world) {
    const MeshChartList* meshCharts = mesh.GetCharts();
    if (IsCancelled() || meshCharts == nullptr || meshCharts->empty()) {
        return;
    }
    std::unique_ptr<MeshWork> work = TakeSpare(spareMeshes);
    mesh.CopyVertices(work->vertices);
    if (work->vertices.empty()) {
        Recycle(std::move(work));
        return;
    }
    work->mesh = &mesh;
    work->world = world;
    mesh.CopyIndices(work->indices);
    work->positions.reserve(work->vertices.size());
    for (const MeshVertex& v : work->vertices) {
        work->positions.push_back(Vec3(v.x, v.y, v.z).Transform(world));
    }
    work->points = int64_t(work->positions.size());
    // The charts' sizes are known now; where they go is decided once they are lit, in this order.
    for (size_t i = 0; i < meshCharts->size(); ++i) {
        std::unique_ptr<ChartWork> chart = TakeSpare(spareCharts);
        chart->chart =
            SetupChart(*meshCharts, int32_t(i), work->vertices, work->positions, work->indices, quality.texelSize);
        chart->mesh = work.get();
        work->texels += int64_t(chart->chart.width) * chart->chart.height;
        work->charts.push_back(std::move(chart));
    }
    work->chartsLeft.store(int32_t(work->charts.size()), std::memory_order_relaxed);
    HandOver({{Job::Kind::ScanMesh, work.get(), 0}});
    Enqueue(std::move(work));
    nearbyLights.clear();
}

void LightmapBuilder::LightVerticesLater(const MeshVertex* vertices, int32_t count, const Matrix& world,
                                         std::function<void(const uint32_t* colours)> done, const GpuBuffer* source) {
    if (IsCancelled() || vertices == nullptr || count <= 0) {
        return;
    }
    // The points, their box and their lights are worked out on a worker, which lights them too.
    std::unique_ptr<MeshWork> work = TakeSpare(spareMeshes);
    if (source != nullptr) {
        SharedVertices& seen = sharedVertices[source];
        if (seen.revision != source->GetContentRevision() || seen.count != count) {
            seen = {source->GetContentRevision(), count, nullptr};
        } else if (!seen.copy) {
            seen.copy = std::make_shared<const std::vector<MeshVertex>>(vertices, vertices + count);
        }
        work->sharedVertices = seen.copy;
    }
    if (!work->sharedVertices) {
        work->vertices.assign(vertices, vertices + count);
    }
    work->world = world;
    work->points = count;
    work->done = std::move(done);
    HandOver({{Job::Kind::ScanVertices, work.get(), 0}});
    Enqueue(std::move(work));
}

void LightmapBuilder::Enqueue(std::unique_ptr<MeshWork> work) {
    waitingTexels += work->texels;
    waitingVertices += work->points;
    waiting.push_back(std::move(work));
    PlaceFinishedMeshes();
    while (!waiting.empty() && !IsCancelled() &&
           (waitingTexels > MaxWaitingTexels || waitingVertices > MaxWaitingVertices)) {
        HelpUntil([this] { return waiting.front()->finished.load(std::memory_order_acquire); });
        PlaceFinishedMeshes();
    }
}

void LightmapBuilder::Recycle(std::unique_ptr<MeshWork> work) {
    work->Reset(spareCharts);
    spareMeshes.push_back(std::move(work));
}

void LightmapBuilder::PlaceFinishedMeshes() {
    while (!waiting.empty() && !IsCancelled() && waiting.front()->finished.load(std::memory_order_acquire)) {
        std::unique_ptr<MeshWork> work = std::move(waiting.front());
        waiting.pop_front();
        waitingTexels -= work->texels;
        waitingVertices -= work->points;
        PlaceMesh(*work);
        Recycle(std::move(work));
    }
}

bool LightmapBuilder::RelightChart(const MeshWork& mesh, ChartWork& work) {
    work.mesh = nullptr;
    work.finished.store(false, std::memory_order_relaxed);
    work.positions.clear();
    work.normals.clear();
    work.texelOf.clear();
    ScanChart(mesh, work);
    // Its work was counted when it was lit the first time.
    work.batch.work = 0;
    if (work.batch.count == 0) {
        FinishChart(work);
    } else {
        LightLater(work.batch, true);
        HelpUntil([&work] { return work.finished.load(std::memory_order_acquire); });
    }
    return work.finished.load(std::memory_order_acquire);
}

void LightmapBuilder::PlaceMesh(MeshWork& work) {
    if (work.done) {
        counts.litVertices += work.batch.count;
        work.done(work.colours.data());
        return;
    }
    if (sheets.empty()) {
        NewSheet();
    }
    // Packing: every chart of the mesh on one sheet. The first chart that does not fit moves them all to a
    // new sheet; on that sheet a chart that still does not fit is shrunk until it does.
    bool moved = false;
    for (size_t i = 0; i < work.charts.size();) {
        LightmapChart& chart = work.charts[i]->chart;
        if (atlas->AllocateRect(chart.width, chart.height, chart.rect)) {
            chart.placed = true;
            ++i;
            continue;
        }
        if (!moved) {
            NewSheet();
            moved = true;
            i = 0;
            continue;
        }
        chart.placed = atlas->AllocateRectShrinking(chart.width, chart.height, true, chart.rect);
        ++i;
    }

    // Then, chart by chart in order, the texels onto the sheet, the solid charts collapsed and the
    // lightmap coordinates written.
    Mesh& mesh = *work.mesh;
    mesh.CreateLightmapUVBuffer();
    BufferLock uvLock(mesh.GetLightmapUVBuffer());
    LightmapUV* uvs = uvLock.As<LightmapUV>();
    const size_t uvCount = uvLock.IsLocked() ? uvLock.GetLength() / sizeof(LightmapUV) : 0;
    for (const std::unique_ptr<ChartWork>& chartWork : work.charts) {
        ChartWork& lit = *chartWork;
        LightmapChart& chart = lit.chart;
        bool solid = false;
        int32_t cx = 0;
        int32_t cy = 0;
        if (chart.placed) {
            // A chart shrunk to fit is lit again at the size it got.
            if (chart.rect.GetWidth() != chart.width || chart.rect.GetHeight() != chart.height) {
                chart.width = chart.rect.GetWidth();
                chart.height = chart.rect.GetHeight();
                if (!RelightChart(work, lit)) {
                    return;
                }
            }
            counts.litTriangles += chart.triangleCount;
            if (lit.uniform != 0) {
                // Every lit texel alike (or none lit): one 3 x 3 block per colour serves every such chart.
                atlas->FreeRect(chart.rect);
                if (atlas->FindSolid(lit.uniform, cx, cy)) {
                    chart.rect = {cx - 1, cy - 1, cx + 2, cy + 2};
                    solid = true;
                } else {
                    Rect block;
                    if (atlas->AllocateRectShrinking(3, 3, moved, block)) {
                        cx = block.left + 1;
                        cy = block.top + 1;
                        atlas->AddSolid(lit.uniform, cx, cy);
                        atlas->FillRect(block, lit.uniform);
                        chart.rect = block;
                        solid = true;
                    } else {
                        // The chart's own rectangle was just freed, so a block always fits there; should it
                        // not, the chart keeps its texels' place without them.
                        chart.placed = false;
                    }
                }
            } else {
                const Rect& r = chart.rect;
                for (int32_t y = 0; y < chart.height; ++y) {
                    std::copy_n(lit.texels.data() + size_t(y) * size_t(chart.width), chart.width,
                                &atlas->Texel(r.left, r.top + y));
                }
            }
        }
        EmptyForReuse(lit.texels);
        const Rect& r = chart.rect;
        const float innerW = float(r.right - r.left - 2);
        const float innerH = float(r.bottom - r.top - 2);
        const float uRange = UvRange(chart.uvMin.x, chart.uvMax.x);
        const float vRange = UvRange(chart.uvMin.y, chart.uvMax.y);
        for (int32_t j = 0; j < chart.vertexCount; ++j) {
            const size_t vi = size_t(chart.firstVertex + j);
            if (vi >= uvCount) {
                break;
            }
            const MeshVertex& mv = work.vertices[vi];
            float x = 0.0f;
            float y = 0.0f;
            if (solid) {
                x = float(cx) + (mv.u - chart.uvMin.x) / uRange;
                y = float(cy) + (mv.v - chart.uvMin.y) / vRange;
            } else {
                x = float(r.left + 1) + (mv.u - chart.uvMin.x) * innerW / uRange;
                y = float(r.top + 1) + (mv.v - chart.uvMin.y) * innerH / vRange;
            }
            uvs[vi] = {x / float(SheetSize), y / float(SheetSize)};
        }
    }
    mesh.material.lightmapTexture = sheets.back();
}
