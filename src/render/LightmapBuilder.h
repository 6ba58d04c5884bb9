// The lightmap build of the walkthrough: lights the whole scene once, statically, from the sun of the time
// of day (which casts shadows through the ShadowGrid) and the garden's lights (which add light without
// shadows). Meshes with charts get their texels packed into shared 512 x 512 sheet textures and a second
// uv stream that addresses them; meshes without charts that have a colour stream get one colour per
// vertex; the terrain lights its own lightmap through the same point lighting.
//
// The build visits the scene four times through a callback (count casters, count receivers, add casters,
// light), and the visited objects call back into the MeshLightmapBuilder interface. Everything that
// decides where a texel goes, every texture, lock, log line and window call happens on the calling
// thread in the visits' order. What does not depend on where a chart lands runs on the worker pool while
// the calling thread goes on visiting: each chart is scan converted, lit and bled in a rectangle of its
// own, and the calling thread then places the meshes' charts on the sheets in the visits' order and copies
// their texels there. Every piece of that work is a pure function of its mesh, the shadow grid and the
// lights, and writes only its own output, so that any number of workers gives the same bytes.
#pragma once

#include "core/Forward.h"
#include "core/Resource.h"
#include "geometry/BoundingBox.h"
#include "geometry/Matrix.h"
#include "geometry/Vector.h"
#include "render/Forward.h"
#include "render/LightSource.h"
#include "render/MeshLightmapBuilder.h"
#include "render/ShadowGrid.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

class LightmapAtlas;
class LightmapJobQueue;

// Texel size and light samples of a "ShadowQuality" value.
struct LightmapQuality {
    float texelSize;  // world units (inches) per lightmap texel
    uint32_t samples; // light samples per texel or vertex
};
LightmapQuality LightmapQualityOf(int32_t shadowQuality);

// Everything the build needs to know of the scene besides what its visits hand it.
struct LightmapSetup {
    int32_t shadowQuality = 1;
    // The sun of the time of day: the way its light travels, and the ambient and sun colours (red,
    // green, blue from 0 to 1).
    Vec3 sunDirection{0, -1, 0};
    Vec3 ambient;
    Vec3 sunColor;
    BoundingBox sceneBounds;
    // Copies of the scene's lights.
    std::vector<LightSource> lights;
    // Threads that light points at once, the caller's included; the program passes the processor count.
    int32_t workerCount = 1;
    // Null for the program's pool.
    WorkerPool* pool = nullptr;
};

// The work done and the work expected, by kind.
struct LightmapCounts {
    int64_t litVertices = 0;
    int64_t expectedLitVertices = 0;
    int64_t litTriangles = 0;
    int64_t expectedLitTriangles = 0;
    int64_t shadowCasters = 0;
    int64_t expectedShadowCasters = 0;
};

// How long the last build took: preparing (the counting passes, the casters and the grid's sort) and
// lighting, in milliseconds.
struct LightmapTimes {
    uint32_t prepMs = 0;
    uint32_t lightingMs = 0;
};

// The bar's range and position of the build's 64-bit work sums: the sums themselves while they fit the
// bar's 32-bit range, else scaled down to it. Positions past the total stay at the end.
int32_t LightmapBarRange(int64_t total);
int32_t LightmapBarPosition(int64_t position, int64_t total);

class LightmapBuilder final : public MeshLightmapBuilder {
public:
    static constexpr int32_t SheetSize = 512;
    // Texels nothing has lit yet; lit texels always have alpha 0xFF, so the key never collides.
    static constexpr uint32_t UnsetTexel = 0x007F7F7F;
    // A chart's side at most, its one-texel gutter on each side included.
    static constexpr int32_t MaxChartSide = 504;
    // Progress units of one lit triangle; a shadow caster and a lit vertex count one.
    static constexpr int64_t TriangleWork = 500;
    // The bar is set and the messages pumped at most this often, and at the end of each pass.
    static constexpr uint32_t PumpIntervalMs = 30;
    // Points a worker lights between two looks at the cancel flag.
    static constexpr int32_t ChunkPoints = 256;
    // A mesh of at most this many chunks is lit by the thread that scanned it.
    static constexpr size_t OwnChunks = 4;
    // The calling thread queues its jobs for the workers this many at a time.
    static constexpr size_t HandOverJobs = 16;

    // Starts the progress window and builds the shadow grid along the sun.
    LightmapBuilder(const LightmapSetup& setup, LightmapProgress& progress);
    ~LightmapBuilder() override;
    LightmapBuilder(const LightmapBuilder&) = delete;
    LightmapBuilder& operator=(const LightmapBuilder&) = delete;

    // Visits the scene once per pass (0 to 3); the visit stops as soon as IsCancelled holds.
    using Visit = std::function<void(int32_t pass)>;
    // Runs the four passes and logs the times and counts; false when the user cancelled. Every worker
    // has finished when it returns. Work written before a cancel stays.
    bool Build(const Visit& visit);

    // ---- MeshLightmapBuilder ----
    int32_t GetPass() const override { return pass; }
    bool IsCancelled() const override { return cancelled.load(std::memory_order_relaxed); }
    void AddExpectedCounts(int32_t triangles, int32_t vertices, int32_t casters) override;
    const Matrix& GetShadowMatrix() const override { return shadowGrid.GetMatrix(); }
    void AddShadowCasters(const Vec3* gridPositions, const uint16_t* indices, int32_t triangleCount) override;
    void LightmapMesh(Mesh& mesh, const Matrix& world) override;
    void CollectLightsInBox(const BoundingBox& box) override;
    uint32_t LightVertices(const Vec3& point, const Vec3& normal, int32_t ignored, uint32_t maxSamples) override;
    bool LightPoints(const Vec3* points, const Vec3* normals, int32_t count, uint32_t* out) override;
    // The terrain's rows of points (its LightRows): each row is filled, lit and written by whichever
    // thread takes it, so that working out the points is spread over the workers too.
    bool LightRows(int32_t rowCount, int32_t rowLength, const std::function<void(int32_t, Vec3*, Vec3*)>& fill,
                   const std::function<uint32_t*(int32_t)>& out);
    void LightVerticesLater(const MeshVertex* vertices, int32_t count, const Matrix& world,
                            std::function<void(const uint32_t* colours)> done, const GpuBuffer* source) override;

    bool IsCountingPass() const { return pass == LightmapPass::CountCasters || pass == LightmapPass::CountReceivers; }
    bool IsCasterPass() const { return pass == LightmapPass::CountCasters || pass == LightmapPass::AddCasters; }

    // ---- Lighting of one point, a pure function of its arguments and the build's grid and sun ----

    // The sun's light at a point with its unit normal, before the final halving.
    Vec3 SunLight(const Vec3& point, const Vec3& normal, ShadowCache* cache) const;
    // The packed colour of a point: the average of its light samples, halved and limited to 1.0.
    // lights indexes the build's lights that can reach the point.
    uint32_t LightPoint(const Vec3& point, const Vec3& normal, uint32_t maxSamples, const std::vector<int32_t>& lights,
                        ShadowCache* cache) const;

    // ---- State, for the caller and for tests ----
    const LightmapCounts& GetCounts() const { return counts; }
    const LightmapTimes& GetTimes() const { return times; }
    const ShadowGrid& GetShadowGrid() const { return shadowGrid; }
    float GetTexelSize() const { return quality.texelSize; }
    // Every sheet this build made, in order; the last is the current one.
    const std::vector<ResourceRef<Texture>>& GetSheets() const { return sheets; }
    const std::vector<int32_t>& GetNearbyLights() const { return nearbyLights; }
    // How often the build pumped the messages.
    int32_t GetPumpCount() const { return pumpCount; }

private:
    friend class LightmapJobQueue;
    struct Batch;
    struct ChartWork;
    struct MeshWork;
    struct Job;

    // The bar and the pump: at most every PumpIntervalMs, or now when forced. Calling thread only.
    bool UpdateProgress(bool force = false);
    int64_t GetWorkDone() const;
    void NewSheet();
    void FlushSheet();
    // The indexes of the lights that can reach the box, in place of what found held.
    void LightsInBox(const BoundingBox& box, std::vector<int32_t>& found) const;

    // ---- The lighting pass's work, on the workers and the calling thread (LightmapWork.cpp) ----

    // The workers take the pass's jobs until StopWorkers; without them the calling thread does them all.
    void StartWorkers();
    void StopWorkers();
    void WorkerLane(int32_t lane);
    void RunJob(const Job& job, ShadowCache* cache);
    // Lights the batch on the workers and the calling thread, with the lights collected last, and waits
    // for it; false after a cancel.
    bool LightNow(Batch& batch);
    // The calling thread's jobs for the workers, queued several at a time: waking a worker costs more than
    // lighting most meshes, and a worker that takes one of several wakes the next. Whatever the calling
    // thread waits for is queued before it waits.
    void HandOver(const std::vector<Job>& list);
    void QueueHandedOver();
    // Queues the chunks of batches of points.
    void LightLater(Batch& batch, bool urgent);
    void LightLater(const std::vector<Batch*>& batches, bool urgent);
    // The batches' chunks, each batch's count of chunks left set.
    std::vector<Job> ChunksOf(const std::vector<Batch*>& batches, bool urgent);
    // The calling thread does jobs, and answers the windows between them, until done holds or the build
    // is cancelled.
    void HelpUntil(const std::function<bool()>& done);
    // Sets a chart up in a rectangle of its own of the chart's size: its lit vertices, its lights and the
    // texels its triangles cover.
    void ScanChart(const MeshWork& mesh, ChartWork& chart) const;
    void ScanMesh(MeshWork& mesh, ShadowCache* cache);
    // A vertex-lit mesh's points in the world, their lights, and their lighting.
    void ScanVertices(MeshWork& mesh, ShadowCache* cache);
    // Lights the batches' chunks here when they are few, else queues them.
    void LightChunks(const std::vector<Batch*>& batches, ShadowCache* cache);
    void LightChunk(Batch& batch, int32_t chunk, ShadowCache* cache);
    // The chart's texels once all are lit: set, tested for one colour and bled.
    void FinishChart(ChartWork& chart);

    // ---- Placing the lit charts on the sheets, in the visits' order (LightmapBuilder.cpp) ----

    // Queues what waits to be written, and writes what is done at the front of the queue; while too much
    // waits, the calling thread helps.
    void Enqueue(std::unique_ptr<MeshWork> work);
    void PlaceFinishedMeshes();
    void PlaceMesh(MeshWork& mesh);
    // Work records, and their lists' room, serve mesh after mesh (TakeSpare): allocating them for each mesh
    // on one thread and freeing them on another costs the calling thread more than the rest of a small mesh.
    void Recycle(std::unique_ptr<MeshWork> work);
    // Lights a chart again at the size of the rectangle it got, which is smaller than it asked for.
    bool RelightChart(const MeshWork& mesh, ChartWork& chart);

    LightmapSetup setup;
    LightmapProgress& progress;
    LightmapQuality quality;
    int32_t pass = LightmapPass::CountCasters;
    Vec3 towardSun;
    ShadowGrid shadowGrid;
    LightmapCounts counts;
    LightmapTimes times;
    std::vector<ResourceRef<Texture>> sheets;
    std::unique_ptr<LightmapAtlas> atlas;
    std::vector<int32_t> nearbyLights;

    std::atomic<bool> cancelled{false};
    std::thread::id callerThread;
    // Progress: the work counted on the calling thread, and the work the lighting jobs have done.
    int64_t workCommitted = 0;
    std::atomic<int64_t> workLit{0};
    int64_t expectedTotal = 0;
    uint32_t lastPumpTime = 0;
    int32_t pumpCount = 0;

    // What the lighting pass has yet to write, in the visits' order: charted meshes waiting for their
    // sheet and points waiting to be handed over; and the texels and points they hold.
    std::deque<std::unique_ptr<MeshWork>> waiting;
    std::vector<std::unique_ptr<MeshWork>> spareMeshes;
    // The vertex buffers vertex-lit meshes were read from, by the content revision they had: a buffer that
    // a second mesh shares (copies of one model) gets one copy of its vertices for all of them.
    struct SharedVertices {
        uint32_t revision = 0;
        int32_t count = 0;
        std::shared_ptr<const std::vector<MeshVertex>> copy;
    };
    std::unordered_map<const GpuBuffer*, SharedVertices> sharedVertices;
    std::vector<std::unique_ptr<ChartWork>> spareCharts;
    int64_t waitingTexels = 0;
    int64_t waitingVertices = 0;
    std::unique_ptr<LightmapJobQueue> jobs;
    std::vector<Job> handedOver;
    // The pool the workers were launched on while they work, the lanes' work, and the number of lanes.
    WorkerPool* launchedOn = nullptr;
    std::function<void(int32_t)> laneWork;
    int32_t lanes = 0;

    // One shadow cache per worker lane, and one for the points the calling thread lights.
    std::vector<ShadowCache> laneCaches;
    ShadowCache callerCache;
};
