// The lightmap build's lighting pass on the workers: the job queue, the workers' lanes and the calling
// thread's help, and the jobs themselves: scan converting a mesh's charts each in a rectangle of its own,
// lighting chunks of points, and finishing a chart once all its texels are lit.
#include "render/LightmapBuilder.h"

#include "core/WorkerPool.h"
#include "geometry/Constants.h"
#include "geometry/ImageFilter.h"
#include "render/LightmapBuilderLocal.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr uint32_t AllSamples = 0x7FFFFFFF;

// A chart's extent in texture coordinates, 1 for charts without one.
float UvRange(float low, float high) { return high - low < Tolerance ? 1.0f : high - low; }

} // namespace

// ---- LightmapJobQueue ----

void LightmapJobQueue::Push(const Job* list, size_t count, bool urgent) {
    if (count == 0) {
        return;
    }
    bool wake = false;
    bool callerWaits = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::deque<Job>& queue = urgent ? urgentJobs : otherJobs;
        queue.insert(queue.end(), list, list + count);
        ++events;
        wake = idleWorkers > 0;
        callerWaits = callerWaiting;
    }
    // One sleeping worker is woken; a worker that takes a job and leaves more wakes the next, so the
    // thread that queues does not wake them all itself.
    if (wake) {
        jobReady.notify_one();
    }
    if (callerWaits) {
        changed.notify_all();
    }
}

bool LightmapJobQueue::Take(Job& job, bool wait) {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        for (std::deque<Job>* queue : {&urgentJobs, &otherJobs}) {
            if (!queue->empty()) {
                job = queue->front();
                queue->pop_front();
                const bool wakeNext = idleWorkers > 0 && !(urgentJobs.empty() && otherJobs.empty());
                lock.unlock();
                if (wakeNext) {
                    jobReady.notify_one();
                }
                return true;
            }
        }
        if (!wait || closed) {
            return false;
        }
        ++idleWorkers;
        jobReady.wait(lock);
        --idleWorkers;
    }
}

void LightmapJobQueue::Notify() {
    bool callerWaits = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++events;
        callerWaits = callerWaiting;
    }
    if (callerWaits) {
        changed.notify_all();
    }
}

uint64_t LightmapJobQueue::GetEvents() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
}

void LightmapJobQueue::Wait(uint64_t seen, uint32_t ms) {
    std::unique_lock<std::mutex> lock(mutex);
    callerWaiting = true;
    changed.wait_for(lock, std::chrono::milliseconds(ms),
                     [&] { return events != seen || !urgentJobs.empty() || !otherJobs.empty(); });
    callerWaiting = false;
}

void LightmapJobQueue::Close(bool drop) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        if (drop) {
            urgentJobs.clear();
            otherJobs.clear();
        }
        ++events;
    }
    jobReady.notify_all();
    changed.notify_all();
}

void LightmapJobQueue::Open() {
    std::lock_guard<std::mutex> lock(mutex);
    closed = false;
}

// ---- Workers and the calling thread ----

void LightmapBuilder::StartWorkers() {
    if (launchedOn != nullptr || setup.workerCount <= 1) {
        return;
    }
    jobs->Open();
    WorkerPool& pool = setup.pool != nullptr ? *setup.pool : WorkerPool::Get();
    // The calling thread visits the scene and places the lit charts meanwhile; the others take the jobs.
    lanes = setup.workerCount - 1;
    laneWork = [this](int32_t lane) { WorkerLane(lane); };
    if (pool.Launch(lanes, laneWork)) {
        launchedOn = &pool;
    } else {
        lanes = 0;
    }
}

void LightmapBuilder::StopWorkers() {
    if (launchedOn == nullptr) {
        return;
    }
    handedOver.clear();
    jobs->Close(IsCancelled());
    launchedOn->Join();
    launchedOn = nullptr;
    lanes = 0;
}

void LightmapBuilder::WorkerLane(int32_t lane) {
    // A pool that could not hand the lanes to its workers runs them on the calling thread at once: they
    // have nothing to do there, and the calling thread does every job itself.
    if (std::this_thread::get_id() == callerThread) {
        return;
    }
    ShadowCache* cache = &laneCaches[size_t(lane) % laneCaches.size()];
    Job job;
    while (jobs->Take(job, true)) {
        RunJob(job, cache);
    }
}

void LightmapBuilder::RunJob(const Job& job, ShadowCache* cache) {
    // After a cancel the jobs left are dropped: whatever waits for them stops at the cancel.
    if (IsCancelled()) {
        return;
    }
    switch (job.kind) {
    case Job::Kind::ScanMesh:
        ScanMesh(*static_cast<MeshWork*>(job.target), cache);
        break;
    case Job::Kind::ScanVertices:
        ScanVertices(*static_cast<MeshWork*>(job.target), cache);
        break;
    case Job::Kind::LightChunk:
        LightChunk(*static_cast<Batch*>(job.target), job.chunk, cache);
        break;
    }
}

void LightmapBuilder::HandOver(const std::vector<Job>& list) {
    handedOver.insert(handedOver.end(), list.begin(), list.end());
    if (handedOver.size() >= HandOverJobs) {
        QueueHandedOver();
    }
}

void LightmapBuilder::QueueHandedOver() {
    jobs->Push(handedOver.data(), handedOver.size(), false);
    handedOver.clear();
}

void LightmapBuilder::HelpUntil(const std::function<bool()>& done) {
    // What is waited for may be among the jobs not queued yet.
    QueueHandedOver();
    for (;;) {
        const uint64_t seen = jobs->GetEvents();
        if (IsCancelled()) {
            // Nothing that was waited for comes now; once the workers have stopped, none of them is left
            // with the caller's points or a mesh's charts.
            StopWorkers();
            return;
        }
        if (done()) {
            return;
        }
        Job job;
        if (jobs->Take(job, false)) {
            RunJob(job, &callerCache);
        } else {
            jobs->Wait(seen, PumpIntervalMs);
        }
        UpdateProgress();
    }
}

void LightmapBuilder::LightLater(Batch& batch, bool urgent) { LightLater(std::vector<Batch*>{&batch}, urgent); }

void LightmapBuilder::LightLater(const std::vector<Batch*>& batches, bool urgent) {
    const std::vector<Job> list = ChunksOf(batches, urgent);
    jobs->Push(list.data(), list.size(), urgent);
}

std::vector<LightmapBuilder::Job> LightmapBuilder::ChunksOf(const std::vector<Batch*>& batches, bool urgent) {
    // Points the calling thread waits for go in chunks small enough that every thread gets a few; the
    // others, of which there are many, in chunks of ChunkPoints; rows go whole, as many to a chunk as make
    // ChunkPoints. No chunk is larger but for a row longer than that, so that the workers look at the
    // cancel flag often. The batches are not read here once their chunks are queued.
    const int32_t threads = lanes + 1;
    std::vector<Job> list;
    for (Batch* batch : batches) {
        if (batch->fillRow != nullptr) {
            batch->chunkSize = std::max(ChunkPoints / batch->rowLength, 1) * batch->rowLength;
        } else {
            batch->chunkSize =
                urgent ? std::clamp(batch->count / (threads * 4), 16, int32_t(ChunkPoints)) : ChunkPoints;
        }
        const int32_t chunks = batch->GetChunkCount();
        batch->chunksLeft.store(chunks, std::memory_order_relaxed);
        for (int32_t i = 0; i < chunks; ++i) {
            list.push_back({Job::Kind::LightChunk, batch, i});
        }
    }
    return list;
}

// ---- The jobs ----

void LightmapBuilder::ScanChart(const MeshWork& mesh, ChartWork& work) const {
    const LightmapChart& chart = work.chart;
    const int32_t w = chart.width;
    const int32_t h = chart.height;
    const float innerW = float(w - 2);
    const float innerH = float(h - 2);
    const float uRange = UvRange(chart.uvMin.x, chart.uvMax.x);
    const float vRange = UvRange(chart.uvMin.y, chart.uvMax.y);
    BoundingBox box;
    work.vertices.resize(size_t(chart.vertexCount));
    for (int32_t j = 0; j < chart.vertexCount; ++j) {
        const MeshVertex& mv = mesh.vertices[size_t(chart.firstVertex + j)];
        LitVertex& lv = work.vertices[size_t(j)];
        lv.position = mesh.positions[size_t(chart.firstVertex + j)];
        lv.normal = Vec3(mv.nx, mv.ny, mv.nz).TransformDirection(mesh.world);
        lv.normal.Normalize();
        lv.x = 1.0f + (mv.u - chart.uvMin.x) * innerW / uRange;
        lv.y = 1.0f + (mv.v - chart.uvMin.y) * innerH / vRange;
        box.Extend(lv.position);
    }
    LightsInBox(box, work.lights);
    // Every texel the triangles cover gets the position and normal of the last triangle that covers it.
    std::vector<int32_t> pointAt(size_t(w) * size_t(h), -1);
    auto plot = [&](int32_t x, int32_t y, const Vec3& position, const Vec3& normal) {
        const int32_t texel = y * w + x;
        int32_t& at = pointAt[size_t(texel)];
        if (at < 0) {
            at = int32_t(work.positions.size());
            work.positions.push_back(position);
            work.normals.push_back(normal);
            work.texelOf.push_back(texel);
        } else {
            work.positions[size_t(at)] = position;
            work.normals[size_t(at)] = normal;
        }
    };
    const Rect inner{1, 1, w - 1, h - 1};
    for (int32_t t = 0; t < chart.triangleCount; ++t) {
        const uint16_t* corner = &mesh.indices[size_t(chart.firstTriangle + t) * 3];
        const int32_t a = int32_t(corner[0]) - chart.firstVertex;
        const int32_t b = int32_t(corner[1]) - chart.firstVertex;
        const int32_t c = int32_t(corner[2]) - chart.firstVertex;
        // A triangle that reaches outside its chart's vertices has no place on its rectangle.
        if (a < 0 || b < 0 || c < 0 || a >= chart.vertexCount || b >= chart.vertexCount || c >= chart.vertexCount) {
            continue;
        }
        LightTriangle(work.vertices[size_t(a)], work.vertices[size_t(b)], work.vertices[size_t(c)], inner, plot);
    }
    work.batch.SetPoints(work.positions, work.normals, work.lights, work.colours);
    work.batch.chart = &work;
}

void LightmapBuilder::ScanMesh(MeshWork& mesh, ShadowCache* cache) {
    std::vector<Batch*> lit;
    std::vector<ChartWork*> unlit;
    for (const std::unique_ptr<ChartWork>& chart : mesh.charts) {
        if (IsCancelled()) {
            return;
        }
        ScanChart(mesh, *chart);
        chart->batch.work = int64_t(chart->chart.triangleCount) * TriangleWork;
        if (chart->batch.count > 0) {
            lit.push_back(&chart->batch);
        } else {
            unlit.push_back(chart.get());
        }
    }
    // The mesh is done once its last chart is: its own lists are not read again after that.
    LightChunks(lit, cache);
    for (ChartWork* chart : unlit) {
        FinishChart(*chart);
    }
}

void LightmapBuilder::ScanVertices(MeshWork& mesh, ShadowCache* cache) {
    if (IsCancelled()) {
        return;
    }
    const std::vector<MeshVertex>& vertices = mesh.sharedVertices ? *mesh.sharedVertices : mesh.vertices;
    const BoundingBox box = WorldVertices(vertices.data(), vertices.size(), mesh.world, mesh.positions, mesh.normals);
    LightsInBox(box, mesh.lights);
    Batch& batch = mesh.batch;
    batch.SetPoints(mesh.positions, mesh.normals, mesh.lights, mesh.colours);
    batch.work = batch.count;
    batch.later = &mesh;
    // The mesh is done once its last chunk is.
    LightChunks({&batch}, cache);
}

void LightmapBuilder::LightChunks(const std::vector<Batch*>& batches, ShadowCache* cache) {
    // A mesh of a few chunks (most plants and rocks) is lit here at once: queueing its chunks would wake
    // another worker for less work than the waking costs.
    const std::vector<Job> chunks = ChunksOf(batches, false);
    if (chunks.size() <= OwnChunks) {
        for (const Job& chunk : chunks) {
            RunJob(chunk, cache);
        }
    } else {
        jobs->Push(chunks.data(), chunks.size(), false);
    }
}

void LightmapBuilder::LightChunk(Batch& batch, int32_t chunk, ShadowCache* cache) {
    const int32_t begin = chunk * batch.chunkSize;
    const int32_t end = std::min(begin + batch.chunkSize, batch.count);
    if (batch.fillRow != nullptr) {
        // Rows worked out here, lit and written to their places.
        thread_local std::vector<Vec3> points;
        thread_local std::vector<Vec3> normals;
        const int32_t length = batch.rowLength;
        points.resize(size_t(length));
        normals.resize(size_t(length));
        for (int32_t row = begin / length; row < end / length; ++row) {
            (*batch.fillRow)(row, points.data(), normals.data());
            uint32_t* to = (*batch.rowOut)(row);
            for (int32_t i = 0; i < length; ++i) {
                to[i] = LightPoint(points[size_t(i)], normals[size_t(i)], AllSamples, *batch.lights, cache);
            }
        }
    } else {
        for (int32_t i = begin; i < end; ++i) {
            batch.out[i] = LightPoint(batch.points[i], batch.normals[i], AllSamples, *batch.lights, cache);
        }
    }
    // The chunks' shares of the batch's work add up to all of it.
    workLit.fetch_add(batch.work * end / batch.count - batch.work * begin / batch.count, std::memory_order_relaxed);
    batch.pointsLit.fetch_add(end - begin, std::memory_order_relaxed);
    // A caller's batch may be gone as soon as its last chunk is counted.
    ChartWork* chart = batch.chart;
    MeshWork* later = batch.later;
    if (batch.chunksLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (chart != nullptr) {
            FinishChart(*chart);
            return;
        }
        if (later != nullptr) {
            later->finished.store(true, std::memory_order_release);
        }
        jobs->Notify();
    }
}

void LightmapBuilder::FinishChart(ChartWork& work) {
    const int32_t w = work.chart.width;
    const int32_t h = work.chart.height;
    work.texels.assign(size_t(w) * size_t(h), UnsetTexel);
    for (size_t i = 0; i < work.texelOf.size(); ++i) {
        work.texels[size_t(work.texelOf[i])] = work.colours[i];
    }
    work.uniform = UniformRectColor(work.texels.data(), w, {1, 1, w - 1, h - 1});
    if (work.uniform == 0) {
        // Unset texels take the colour of their lit neighbours. Each bleed reads only the rectangle, so
        // bleeding it here gives the texels that bleeding it on the sheet would.
        thread_local std::vector<uint32_t> scratch;
        for (int32_t i = 0; i < 2; ++i) {
            BleedColorKeyRect(work.texels.data(), w, h, {0, 0, w, h}, work.chart.wrapU, work.chart.wrapV, &scratch);
        }
    }
    if (work.batch.count == 0) {
        workLit.fetch_add(work.batch.work, std::memory_order_relaxed);
    }
    EmptyForReuse(work.vertices);
    EmptyForReuse(work.positions);
    EmptyForReuse(work.normals);
    EmptyForReuse(work.texelOf);
    EmptyForReuse(work.colours);
    // Whoever waits for the chart or its mesh may go on with it at once, so neither is touched after.
    MeshWork* mesh = work.mesh;
    work.finished.store(true, std::memory_order_release);
    if (mesh == nullptr) {
        jobs->Notify();
    } else if (mesh->chartsLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        mesh->finished.store(true, std::memory_order_release);
        jobs->Notify();
    }
}
