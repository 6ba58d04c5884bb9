// The lightmap build's working parts: the work of its lighting pass that the workers share, and the scan
// conversion of a triangle in texel space. Only the builder and its tests use them.
#pragma once

#include "geometry/Matrix.h"
#include "geometry/Rect.h"
#include "geometry/Vector.h"
#include "render/LightmapBuilder.h"
#include "render/LightmapPacking.h"
#include "render/VertexFormats.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// One chart vertex as the lighting sees it: world position, unit world normal, and where it lies on the
// sheet, in texels.
struct LitVertex {
    Vec3 position;
    Vec3 normal;
    float x = 0.0f;
    float y = 0.0f;
};

// ---- The lighting pass's work ----

// A spare record, or a new one when there is none.
template <typename T> std::unique_ptr<T> TakeSpare(std::vector<std::unique_ptr<T>>& spare) {
    if (spare.empty()) {
        return std::make_unique<T>();
    }
    std::unique_ptr<T> record = std::move(spare.back());
    spare.pop_back();
    return record;
}

// A work list emptied for the next mesh: it keeps its room unless that is more than most meshes need.
template <typename T> void EmptyForReuse(std::vector<T>& list) {
    constexpr size_t KeptRoom = 4096;
    if (list.capacity() > KeptRoom) {
        list = {};
    } else {
        list.clear();
    }
}

// Points to light, in chunks, and where their colours go.
struct LightmapBuilder::Batch {
    const Vec3* points = nullptr;
    const Vec3* normals = nullptr;
    // The indexes of the lights that can reach the points.
    const std::vector<int32_t>* lights = nullptr;
    uint32_t* out = nullptr;
    // Or rows of points, worked out by fillRow as they are lit, each row's colours going to rowOut(row);
    // then count and chunkSize are whole rows of rowLength points.
    const std::function<void(int32_t, Vec3*, Vec3*)>* fillRow = nullptr;
    const std::function<uint32_t*(int32_t)>* rowOut = nullptr;
    int32_t rowLength = 0;
    int32_t count = 0;
    int32_t chunkSize = ChunkPoints;
    // Progress units of the whole batch, counted a chunk at a time.
    int64_t work = 0;
    // The chart whose texels these are, finished after its last chunk, or the points that wait to be
    // handed over; both null for points a caller waits for.
    ChartWork* chart = nullptr;
    MeshWork* later = nullptr;
    std::atomic<int32_t> chunksLeft{0};
    std::atomic<int32_t> pointsLit{0};

    int32_t GetChunkCount() const { return (count + chunkSize - 1) / chunkSize; }
    // The points with their normals and lights, their colours going to colours, zeroed to their count.
    void SetPoints(const std::vector<Vec3>& at, const std::vector<Vec3>& facing, const std::vector<int32_t>& reaching,
                   std::vector<uint32_t>& colours) {
        colours.assign(at.size(), 0);
        points = at.data();
        normals = facing.data();
        lights = &reaching;
        out = colours.data();
        count = int32_t(at.size());
    }
    // As a new batch is.
    void Reset() {
        points = nullptr;
        normals = nullptr;
        lights = nullptr;
        out = nullptr;
        fillRow = nullptr;
        rowOut = nullptr;
        rowLength = 0;
        count = 0;
        chunkSize = ChunkPoints;
        work = 0;
        chart = nullptr;
        later = nullptr;
        chunksLeft.store(0, std::memory_order_relaxed);
        pointsLit.store(0, std::memory_order_relaxed);
    }
};

// One chart of a mesh, lit in a rectangle of its own of the chart's size before it is known where on which
// sheet it lands: its corner at (0, 0), its inside from (1, 1), so that its texels and their world points
// are the same wherever it goes.
struct LightmapBuilder::ChartWork {
    LightmapChart chart;
    // The mesh whose charts wait for this one; null for a chart lit again on its own.
    MeshWork* mesh = nullptr;
    std::vector<LitVertex> vertices;
    std::vector<int32_t> lights;
    // The texels the chart's triangles cover, each with the position and normal of the last triangle that
    // covers it, its index in the rectangle (row by row) and its colour.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<int32_t> texelOf;
    std::vector<uint32_t> colours;
    // The rectangle's texels once lit and bled, unset where nothing was lit; and the one colour of its
    // inside when every texel lit there is alike (or none is), else 0.
    std::vector<uint32_t> texels;
    uint32_t uniform = 0;
    Batch batch;
    std::atomic<bool> finished{false};

    // As a new record is, with the lists' room kept.
    void Reset() {
        chart = {};
        mesh = nullptr;
        EmptyForReuse(vertices);
        EmptyForReuse(lights);
        EmptyForReuse(positions);
        EmptyForReuse(normals);
        EmptyForReuse(texelOf);
        EmptyForReuse(colours);
        EmptyForReuse(texels);
        uniform = 0;
        batch.Reset();
        finished.store(false, std::memory_order_relaxed);
    }
};

// What the lighting pass writes in the visits' order: a charted mesh (copies of its vertices and indices,
// its world matrix and its charts), or a vertex-lit mesh's vertices, whose colours go to a caller.
struct LightmapBuilder::MeshWork {
    Mesh* mesh = nullptr;
    Matrix world;
    std::vector<MeshVertex> vertices;
    // A vertex-lit mesh's vertices when other meshes share them; vertices is then empty.
    std::shared_ptr<const std::vector<MeshVertex>> sharedVertices;
    std::vector<uint16_t> indices;
    // The vertices' positions in the world.
    std::vector<Vec3> positions;
    // The points it holds for as long as it waits.
    int64_t points = 0;
    std::vector<std::unique_ptr<ChartWork>> charts;
    int64_t texels = 0;
    std::atomic<int32_t> chartsLeft{0};
    std::atomic<bool> finished{false};

    // The points' normals, lights and colours, and where the colours go.
    std::vector<Vec3> normals;
    std::vector<int32_t> lights;
    std::vector<uint32_t> colours;
    Batch batch;
    std::function<void(const uint32_t* colours)> done;

    // As a new record is, with the lists' room kept; its charts go to spare.
    void Reset(std::vector<std::unique_ptr<ChartWork>>& spare) {
        mesh = nullptr;
        world = Matrix();
        EmptyForReuse(vertices);
        sharedVertices.reset();
        EmptyForReuse(indices);
        EmptyForReuse(positions);
        points = 0;
        for (std::unique_ptr<ChartWork>& chart : charts) {
            chart->Reset();
            spare.push_back(std::move(chart));
        }
        charts.clear();
        texels = 0;
        chartsLeft.store(0, std::memory_order_relaxed);
        finished.store(false, std::memory_order_relaxed);
        EmptyForReuse(normals);
        EmptyForReuse(lights);
        EmptyForReuse(colours);
        batch.Reset();
        done = nullptr;
    }
};

// One job of the lighting pass: scan converting a mesh's charts, working out a vertex-lit mesh's points, or
// lighting a chunk of a batch.
struct LightmapBuilder::Job {
    enum class Kind { ScanMesh, ScanVertices, LightChunk };
    Kind kind = Kind::LightChunk;
    void* target = nullptr;
    int32_t chunk = 0;
};

// The lighting pass's jobs, which the workers and the calling thread take: urgent ones (what the calling
// thread waits for) first. Every change that the calling thread might be waiting for counts as an event.
class LightmapJobQueue {
public:
    using Job = LightmapBuilder::Job;

    void Push(const Job* list, size_t count, bool urgent);
    // The next job; false when there is none. A worker waits for one until the queue closes.
    bool Take(Job& job, bool wait);
    // Wakes the threads that wait on the queue: something they may wait for has happened.
    void Notify();
    uint64_t GetEvents();
    // The calling thread waits until a job comes, something happens after the events it saw, or the time
    // is up.
    void Wait(uint64_t seen, uint32_t ms);
    // Workers no longer wait for jobs; with drop, the jobs left go too.
    void Close(bool drop);
    void Open();

private:
    std::mutex mutex;
    // Workers sleep on one, the calling thread on the other; each is woken only when someone sleeps.
    std::condition_variable jobReady;
    std::condition_variable changed;
    std::deque<Job> urgentJobs;
    std::deque<Job> otherJobs;
    uint64_t events = 0;
    int32_t idleWorkers = 0;
    bool callerWaiting = false;
    bool closed = false;
};

// One edge or span walk of the scan conversion: position, normal and texel x at the current row or column,
// and their steps.
struct LightmapScanStep {
    Vec3 position;
    Vec3 normal;
    float x = 0.0f;
    Vec3 positionStep;
    Vec3 normalStep;
    float xStep = 0.0f;

    void Advance() {
        position += positionStep;
        normal += normalStep;
        x += xStep;
    }
};

// The walk down the edge from a to b, started at the centre of the given row.
inline LightmapScanStep SetupEdge(const LitVertex& a, const LitVertex& b, int32_t row) {
    float dy = b.y - a.y;
    if (dy < 1e-6f) {
        dy = 1.0f;
    }
    LightmapScanStep s;
    s.positionStep = (b.position - a.position) * (1.0f / dy);
    s.normalStep = (b.normal - a.normal) * (1.0f / dy);
    s.xStep = (b.x - a.x) / dy;
    const float offset = float(row) + 0.5f - a.y;
    s.position = a.position + s.positionStep * offset;
    s.normal = a.normal + s.normalStep * offset;
    s.x = a.x + s.xStep * offset;
    return s;
}

// The walk along a row from one edge to the other, started at the centre of the texel first.
inline LightmapScanStep SetupSpan(const LightmapScanStep& from, const LightmapScanStep& to, int32_t first) {
    float dx = to.x - from.x;
    if (dx < 1e-6f) {
        dx = 1.0f;
    }
    LightmapScanStep s;
    s.positionStep = (to.position - from.position) * (1.0f / dx);
    s.normalStep = (to.normal - from.normal) * (1.0f / dx);
    const float offset = float(first) + 0.5f - from.x;
    s.position = from.position + s.positionStep * offset;
    s.normal = from.normal + s.normalStep * offset;
    return s;
}

// The texels of one row between the two edge walks. The bounds are the texel centres inside the span;
// when the span reaches none they are exchanged (so the two texels on either side are lit, and a
// triangle wound the other way is walked from its other edge), and then limited to the clip rectangle
// again, so that no texel lands outside it.
template <typename Plot>
void LightSpan(const LightmapScanStep& a, const LightmapScanStep& b, int32_t row, const Rect& clip, Plot& plot) {
    int32_t first = std::max(int32_t(std::ceil(a.x - 0.5f)), clip.left);
    int32_t last = std::min(int32_t(std::floor(b.x - 0.5f)), clip.right - 1);
    const LightmapScanStep* from = &a;
    const LightmapScanStep* to = &b;
    if (first > last) {
        std::swap(first, last);
        std::swap(from, to);
        first = std::max(first, clip.left);
        last = std::min(last, clip.right - 1);
    }
    LightmapScanStep s = SetupSpan(*from, *to, first);
    for (int32_t x = first; x <= last; ++x) {
        Vec3 normal = s.normal;
        normal.Normalize();
        plot(x, row, s.position, normal);
        s.position += s.positionStep;
        s.normal += s.normalStep;
    }
}

// Scan conversion of the triangle a, b, c in texel space (rows are y, a texel's centre at +0.5), calling
// plot(x, y, position, normal) for every texel whose centre it covers inside the clip rectangle (right and
// bottom exclusive). A triangle that reaches no texel centre lights one texel, at a's texel.
template <typename Plot>
void LightTriangle(const LitVertex& a, const LitVertex& b, const LitVertex& c, const Rect& clip, Plot&& plot) {
    // Corners come from a mesh's texture coordinates; any that are not numbers, or lie far off the
    // sheet, light nothing rather than walk rows without end.
    constexpr float Far = 1.0e6f;
    for (const LitVertex* corner : {&a, &b, &c}) {
        if (!(std::fabs(corner->x) < Far && std::fabs(corner->y) < Far)) {
            return;
        }
    }
    if (clip.right <= clip.left || clip.bottom <= clip.top) {
        return;
    }
    const LitVertex* v[3] = {&a, &b, &c};
    int32_t top = 0;
    for (int32_t i = 1; i < 3; ++i) {
        if (v[i]->y < v[top]->y) {
            top = i;
        }
    }
    const int32_t previous = (top + 2) % 3;
    const int32_t next = (top + 1) % 3;
    auto endRow = [](const LitVertex& to) { return int32_t(std::floor(to.y + 0.5f)); };
    // Rows above the clip rectangle draw nothing: the walk starts at its top row, where the edges are set
    // up directly. Chart corners lie inside the rectangle, so this only matters for stray corners.
    const int32_t row = std::max(int32_t(std::ceil(v[top]->y - 0.5f)), clip.top);
    // The left chain steps to the previous corner, the right chain to the next; the edge between those two
    // is the third edge, taken up by whichever chain ends first.
    LightmapScanStep left = SetupEdge(*v[top], *v[previous], row);
    int32_t leftEnd = endRow(*v[previous]);
    bool leftOnLast = false;
    LightmapScanStep right = SetupEdge(*v[top], *v[next], row);
    int32_t rightEnd = endRow(*v[next]);
    bool rightOnLast = false;
    int32_t setups = 2;
    bool drawn = false;
    for (int32_t y = row; y < clip.bottom; ++y) {
        if (y >= leftEnd && !leftOnLast && setups < 3) {
            left = SetupEdge(*v[previous], *v[next], y);
            leftEnd = endRow(*v[next]);
            leftOnLast = true;
            ++setups;
        }
        if (y >= rightEnd && !rightOnLast && setups < 3) {
            right = SetupEdge(*v[next], *v[previous], y);
            rightEnd = endRow(*v[previous]);
            rightOnLast = true;
            ++setups;
        }
        if (y >= leftEnd || y >= rightEnd) {
            break;
        }
        LightSpan(left, right, y, clip, plot);
        drawn = true;
        left.Advance();
        right.Advance();
    }
    if (!drawn) {
        const int32_t x = std::clamp(int32_t(a.x), clip.left, clip.right - 1);
        const int32_t y = std::clamp(int32_t(a.y), clip.top, clip.bottom - 1);
        Vec3 normal = a.normal;
        plot(x, y, a.position, normal);
    }
}
