// The lightmap build: its passes, the progress and cancel bookkeeping, the lighting of points on the
// worker pool, and the lightmapping of a charted mesh (packing, scan conversion, solid charts, bleeding
// and the lightmap coordinates).
#include "render/LightmapBuilder.h"

#include "core/App.h"
#include "core/StringTable.h"
#include "core/WorkerPool.h"
#include "geometry/Color.h"
#include "geometry/Constants.h"
#include "geometry/ImageFilter.h"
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
constexpr uint32_t AllSamples = 0x7FFFFFFF;

// A chart's extent in texture coordinates, 1 for charts without one.
float UvRange(float low, float high) { return high - low < Tolerance ? 1.0f : high - low; }

Vec3 RotateDirection(const Vec3& v, const Matrix& m) {
    return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
            v.x * m._13 + v.y * m._23 + v.z * m._33};
}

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

// Points to light with the workers and where their colours go: a chart's texels or a batch of vertices.
struct LightmapBuilder::Batch {
    const Vec3* points = nullptr;
    const Vec3* normals = nullptr;
    // The light list of each point (null: every point takes lists[0]).
    const int32_t* listOfPoint = nullptr;
    std::vector<const std::vector<int32_t>*> lists;
    uint32_t* out = nullptr;
    int32_t count = 0;
    // Progress units the whole batch is worth.
    int64_t work = 0;
    // Points lit when the batch returned.
    int64_t finished = 0;
};

// One chart of the mesh being lightmapped, with its lit vertices and its texels to light.
struct LightmapBuilder::ChartWork {
    LightmapChart chart;
    std::vector<LitVertex> vertices;
    // Its texels are records recordBegin .. recordEnd of the mesh's.
    int32_t recordBegin = 0;
    int32_t recordEnd = 0;
};

LightmapBuilder::LightmapBuilder(const LightmapSetup& buildSetup, LightmapProgress& window)
    : setup(buildSetup), progress(window), quality(LightmapQualityOf(buildSetup.shadowQuality)),
      towardSun(buildSetup.sunDirection.Negate()), shadowGrid(buildSetup.sunDirection, buildSetup.sceneBounds),
      atlas(std::make_unique<LightmapAtlas>()), callerThread(std::this_thread::get_id()),
      laneCaches(size_t(std::max(buildSetup.workerCount, 1))) {
    setup.workerCount = std::max(setup.workerCount, 1);
    progress.Start(LoadString(TitleString));
    lastPumpTime = progress.GetMilliseconds();
}

LightmapBuilder::~LightmapBuilder() = default;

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
    if (!runPass(LightmapPass::AddCasters)) {
        return false;
    }
    shadowGrid.SortCells();
    const uint32_t prepared = progress.GetMilliseconds();
    NewSheet();
    const bool lit = runPass(LightmapPass::Light);
    FlushSheet();
    atlas->Clear();
    if (!lit) {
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

int64_t LightmapBuilder::GetWorkDone() const {
    int64_t done = workCommitted;
    if (batchPoints > 0) {
        done += batchWork * batchPointsDone.load(std::memory_order_relaxed) / batchPoints;
    }
    return done;
}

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

void LightmapBuilder::CollectLightsInBox(const BoundingBox& box) {
    nearbyLights.clear();
    for (size_t i = 0; i < setup.lights.size(); ++i) {
        if (GetLightBounds(setup.lights[i]).Overlaps(box)) {
            nearbyLights.push_back(int32_t(i));
        }
    }
}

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
    batch.lists = {&nearbyLights};
    batch.out = out;
    batch.count = count;
    batch.work = count;
    const bool done = LightBatch(batch);
    counts.litVertices += batch.finished;
    workCommitted += batch.finished;
    return done;
}

// ---- Point lighting ----

Vec3 LightmapBuilder::SunLight(const Vec3& point, const Vec3& normal, ShadowCache* cache) const {
    const float d = towardSun.Dot(normal);
    if (d <= 0.0f) {
        return setup.ambient + setup.sunColor * (-d * 0.1f);
    }
    const Vec3 towardLight = (point + normal * 0.1f).Transform(shadowGrid.GetMatrix());
    if (shadowGrid.IsShadowed(towardLight, cache)) {
        return setup.ambient + setup.sunColor * (d * 0.25f);
    }
    const float e = d > 0.9f ? d + (d - 0.9f) * 1.5f : d;
    return setup.ambient + setup.sunColor * e;
}

uint32_t LightmapBuilder::LightPoint(const Vec3& point, const Vec3& normal, uint32_t maxSamples,
                                     const std::vector<int32_t>& lights, ShadowCache* cache) const {
    auto sample = [&](const Vec3& at) {
        Vec3 light = SunLight(at, normal, cache);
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
        Matrix frame;
        frame.OrientTowards(Vec3(0, 0, 0), normal, Vec3(-1, 0, 0));
        const Vec3 u(frame._11, frame._12, frame._13);
        const Vec3 v(frame._21, frame._22, frame._23);
        for (uint32_t i = 0; i < samples; ++i) {
            light += sample(point + u * SamplePattern[i].x + v * SamplePattern[i].y);
        }
        light = light * (1.0f / float(samples));
    }
    light = light * 0.5f;
    return Color(std::min(light.x, 1.0f), std::min(light.y, 1.0f), std::min(light.z, 1.0f), 1.0f).ToArgb();
}

bool LightmapBuilder::LightBatch(Batch& batch) {
    const int32_t chunks = (batch.count + ChunkPoints - 1) / ChunkPoints;
    const int32_t lanes = std::min(setup.workerCount, chunks);
    batchPoints = batch.count;
    batchWork = batch.work;
    batchPointsDone.store(0, std::memory_order_relaxed);
    std::atomic<int32_t> nextChunk{0};
    // Each lane takes chunks until none are left or the build is cancelled, and writes only the colours of
    // its own chunks. The calling thread answers the windows between its chunks, and while it waits.
    auto lane = [&](int32_t laneIndex) {
        ShadowCache* cache = &laneCaches[size_t(laneIndex)];
        const bool onCaller = std::this_thread::get_id() == callerThread;
        for (;;) {
            if (IsCancelled()) {
                return;
            }
            const int32_t chunk = nextChunk.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= chunks) {
                return;
            }
            const int32_t begin = chunk * ChunkPoints;
            const int32_t end = std::min(begin + ChunkPoints, batch.count);
            for (int32_t i = begin; i < end; ++i) {
                const std::vector<int32_t>& lights =
                    *batch.lists[batch.listOfPoint != nullptr ? size_t(batch.listOfPoint[i]) : 0];
                batch.out[i] = LightPoint(batch.points[i], batch.normals[i], AllSamples, lights, cache);
            }
            batchPointsDone.fetch_add(end - begin, std::memory_order_relaxed);
            if (onCaller) {
                UpdateProgress();
            }
        }
    };
    WorkerPool& pool = setup.pool != nullptr ? *setup.pool : WorkerPool::Get();
    pool.RunWhileWaiting(
        lanes, lane, [this] { UpdateProgress(); }, PumpIntervalMs);
    batch.finished = batchPointsDone.load(std::memory_order_relaxed);
    batchPoints = 0;
    batchWork = 0;
    return batch.finished == batch.count && !IsCancelled();
}

// ---- Sheets ----

void LightmapBuilder::NewSheet() {
    FlushSheet();
    char name[64];
    std::snprintf(name, sizeof(name), "$LMapSheet_%d", App::Get().NextNameNumber());
    sheets.emplace_back(CreateTexture(name, SheetSize, SheetSize, 1, PixelFormat::A8R8G8B8));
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
    const std::vector<MeshVertex> vertices = mesh.GetVertices();
    const std::vector<uint16_t> indices = mesh.GetIndices();
    if (vertices.empty()) {
        return;
    }
    if (sheets.empty()) {
        NewSheet();
    }

    // Packing: every chart of the mesh on one sheet. The first chart that does not fit moves them all to a
    // new sheet; on that sheet a chart that still does not fit is shrunk until it does.
    std::vector<ChartWork> work(meshCharts->size());
    for (size_t i = 0; i < work.size(); ++i) {
        work[i].chart = SetupChart(*meshCharts, int32_t(i), vertices, indices, world, quality.texelSize);
    }
    bool moved = false;
    for (size_t i = 0; i < work.size();) {
        LightmapChart& chart = work[i].chart;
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

    // Scan conversion: every texel a chart's triangles cover gets the position and normal of the last
    // triangle that covers it.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<int32_t> listOfPoint;
    std::vector<int32_t> texelOfPoint;
    std::vector<std::vector<int32_t>> lightLists(work.size());
    if (pointAt.empty()) {
        pointAt.assign(size_t(SheetSize) * SheetSize, -1);
    }
    // The texel-to-point map is left all -1 for the next mesh, however this one ends.
    struct ForgetPoints {
        std::vector<int32_t>& map;
        const std::vector<int32_t>& texels;
        ~ForgetPoints() {
            for (const int32_t texel : texels) {
                map[size_t(texel)] = -1;
            }
        }
    } forget{pointAt, texelOfPoint};
    int64_t scanned = 0;
    for (size_t k = 0; k < work.size(); ++k) {
        ChartWork& w = work[k];
        const LightmapChart& chart = w.chart;
        const Rect& r = chart.rect;
        const float innerW = float(r.right - r.left - 2);
        const float innerH = float(r.bottom - r.top - 2);
        const float uRange = UvRange(chart.uvMin.x, chart.uvMax.x);
        const float vRange = UvRange(chart.uvMin.y, chart.uvMax.y);
        BoundingBox box;
        w.vertices.resize(size_t(chart.vertexCount));
        for (int32_t j = 0; j < chart.vertexCount; ++j) {
            const MeshVertex& mv = vertices[size_t(chart.firstVertex + j)];
            LitVertex& lv = w.vertices[size_t(j)];
            lv.position = Vec3(mv.x, mv.y, mv.z).Transform(world);
            lv.normal = RotateDirection(Vec3(mv.nx, mv.ny, mv.nz), world);
            lv.normal.Normalize();
            lv.x = float(r.left + 1) + (mv.u - chart.uvMin.x) * innerW / uRange;
            lv.y = float(r.top + 1) + (mv.v - chart.uvMin.y) * innerH / vRange;
            box.Extend(lv.position);
        }
        w.recordBegin = int32_t(positions.size());
        if (!chart.placed) {
            w.recordEnd = w.recordBegin;
            continue;
        }
        CollectLightsInBox(box);
        lightLists[k] = nearbyLights;
        const Rect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        auto plot = [&](int32_t x, int32_t y, const Vec3& position, const Vec3& normal) {
            int32_t& at = pointAt[size_t(y) * SheetSize + size_t(x)];
            if (at < 0) {
                at = int32_t(positions.size());
                positions.push_back(position);
                normals.push_back(normal);
                listOfPoint.push_back(int32_t(k));
                texelOfPoint.push_back(y * SheetSize + x);
            } else {
                positions[size_t(at)] = position;
                normals[size_t(at)] = normal;
            }
        };
        for (int32_t t = 0; t < chart.triangleCount; ++t) {
            ++counts.litTriangles;
            ++scanned;
            if (!UpdateProgress()) {
                return;
            }
            const uint16_t* corner = &indices[size_t(chart.firstTriangle + t) * 3];
            const int32_t a = int32_t(corner[0]) - chart.firstVertex;
            const int32_t b = int32_t(corner[1]) - chart.firstVertex;
            const int32_t c = int32_t(corner[2]) - chart.firstVertex;
            // A triangle that reaches outside its chart's vertices has no place on its rectangle.
            if (a < 0 || b < 0 || c < 0 || a >= chart.vertexCount || b >= chart.vertexCount || c >= chart.vertexCount) {
                continue;
            }
            LightTriangle(w.vertices[size_t(a)], w.vertices[size_t(b)], w.vertices[size_t(c)], inner, plot);
        }
        w.recordEnd = int32_t(positions.size());
    }

    // The lighting of every texel, on the workers.
    std::vector<uint32_t> colours(positions.size(), 0);
    Batch batch;
    batch.points = positions.data();
    batch.normals = normals.data();
    batch.listOfPoint = listOfPoint.data();
    for (const std::vector<int32_t>& list : lightLists) {
        batch.lists.push_back(&list);
    }
    batch.out = colours.data();
    batch.count = int32_t(positions.size());
    batch.work = scanned * TriangleWork;
    const bool lit = batch.count == 0 || LightBatch(batch);
    workCommitted += scanned * TriangleWork;
    if (!lit) {
        return;
    }

    // Then, chart by chart in order, the texels onto the sheet, the solid charts collapsed, the gutters bled
    // and the lightmap coordinates written.
    mesh.CreateLightmapUVBuffer();
    BufferLock uvLock(mesh.GetLightmapUVBuffer());
    LightmapUV* uvs = uvLock.As<LightmapUV>();
    const size_t uvCount = uvLock.IsLocked() ? uvLock.GetLength() / sizeof(LightmapUV) : 0;
    std::vector<uint32_t> scratch;
    for (ChartWork& w : work) {
        LightmapChart& chart = w.chart;
        bool solid = false;
        int32_t cx = 0;
        int32_t cy = 0;
        if (chart.placed) {
            for (int32_t i = w.recordBegin; i < w.recordEnd; ++i) {
                atlas->GetTexels()[size_t(texelOfPoint[size_t(i)])] = colours[size_t(i)];
            }
            const Rect inner{chart.rect.left + 1, chart.rect.top + 1, chart.rect.right - 1, chart.rect.bottom - 1};
            const uint32_t c = atlas->UniformRectColor(inner);
            if (c != 0) {
                // Every lit texel alike (or none lit): one 3 x 3 block per colour serves every such chart.
                atlas->FreeRect(chart.rect);
                if (atlas->FindSolid(c, cx, cy)) {
                    chart.rect = {cx - 1, cy - 1, cx + 2, cy + 2};
                    solid = true;
                } else {
                    Rect block;
                    if (atlas->AllocateRectShrinking(3, 3, moved, block)) {
                        cx = block.left + 1;
                        cy = block.top + 1;
                        atlas->AddSolid(c, cx, cy);
                        atlas->FillRect(block, c);
                        chart.rect = block;
                        solid = true;
                    } else {
                        // The chart's own rectangle was just freed, so a block always fits there; should it
                        // not, the chart keeps its texels' place without them.
                        chart.placed = false;
                    }
                }
            }
            if (chart.placed) {
                for (int32_t pass2 = 0; pass2 < 2; ++pass2) {
                    BleedColorKeyRect(atlas->GetTexels(), SheetSize, SheetSize, chart.rect, chart.wrapU, chart.wrapV,
                                      &scratch);
                }
            }
        }
        const float uRange = UvRange(chart.uvMin.x, chart.uvMax.x);
        const float vRange = UvRange(chart.uvMin.y, chart.uvMax.y);
        for (int32_t j = 0; j < chart.vertexCount; ++j) {
            const size_t vi = size_t(chart.firstVertex + j);
            if (vi >= uvCount) {
                break;
            }
            const LitVertex& lv = w.vertices[size_t(j)];
            float x = lv.x;
            float y = lv.y;
            if (solid) {
                const MeshVertex& mv = vertices[vi];
                x = float(cx) + (mv.u - chart.uvMin.x) / uRange;
                y = float(cy) + (mv.v - chart.uvMin.y) / vRange;
            }
            uvs[vi] = {x / float(SheetSize), y / float(SheetSize)};
        }
    }
    mesh.material.lightmapTexture = sheets.back();
    nearbyLights.clear();
}
