// Meshes: buffers, geometry, drawing, picking and skinning, and the mesh block of model files.
#include "render/Mesh.h"

#include "core/App.h"
#include "core/DataStream.h"
#include "core/Settings.h"
#include "geometry/Constants.h"
#include "geometry/MeshHelpers.h"
#include "geometry/Plane.h"
#include "geometry/RayIntersect.h"
#include "geometry/ScreenProjection.h"
#include "render/BufferLock.h"
#include "render/DebugLines.h"
#include "render/Device.h"
#include "render/DeviceBuffers.h"
#include "render/DeviceResult.h"
#include "render/FileNumbersLocal.h"
#include "render/MeshLightmapBuilder.h"
#include "render/MeshPickBlocks.h"
#include "render/MeshRayQuery.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace {

constexpr uint32_t DebugLineColor = 0xFFFFFF00;
constexpr float PickNormalLength = 20.0f;

// Without settings no debug flag is set, so every debug drawing stays off. The flags are fetched
// anew at each call, so a change shows at the next draw or pick.
uint32_t DebugFlags() {
    Settings* settings = App::Get().GetSettings();
    return settings != nullptr ? settings->debugFlags : 0;
}

Vec3 PositionOf(const MeshVertex& v) { return {v.x, v.y, v.z}; }

Vec3 NormalOf(const MeshVertex& v) { return {v.nx, v.ny, v.nz}; }

// The direction v times the matrix without its translation.
Vec3 RotateDirection(const Vec3& v, const Matrix& m) {
    // Vectors are rows here, so the fourth row with the translation is left out: moving a mesh
    // must not bend its normals. Scale does come through: under a scale of 2, (0, 0, 1) becomes
    // (0, 0, 2), which is why callers that need a unit vector normalise afterwards.
    return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
            v.x * m._13 + v.y * m._23 + v.z * m._33};
}

void FillColors(VertexBuffer* colors) {
    BufferLock lock(colors);
    if (lock.IsLocked()) {
        // The lock's length is in bytes and a colour takes four, so a stream of 400 bytes gets 100
        // opaque white entries. A buffer that cannot be locked keeps its contents.
        std::fill_n(lock.As<uint32_t>(), lock.GetLength() / 4, 0xFFFFFFFFu);
    }
}

// The white colour stream of that many vertices that meshes share until they write theirs.
std::shared_ptr<VertexBuffer> SharedWhiteColors(int32_t vertexCount) {
    static std::mutex s_mutex;
    // The map holds weak references, so it does not keep a stream alive: once the last mesh drops
    // it the entry expires, and the next request for that vertex count makes a new one.
    static std::unordered_map<int32_t, std::weak_ptr<VertexBuffer>> s_white;
    // Held to the end of the function, so two threads asking for the same count cannot both create
    // a stream, and the reference into the map is not used while another thread changes the map.
    std::lock_guard<std::mutex> lock(s_mutex);
    std::weak_ptr<VertexBuffer>& held = s_white[vertexCount];
    std::shared_ptr<VertexBuffer> colors = held.lock();
    if (colors == nullptr) {
        colors = MakeVertexBuffer(uint32_t(vertexCount) * 4, VertexFormatDiffuse);
        FillColors(colors.get());
        held = colors;
    }
    return colors;
}

// Reads and drops count bytes; false when the stream ends first.
bool SkipBytes(DataStream& stream, uint64_t count) {
    uint8_t scratch[1024];
    while (count > 0) {
        // The scratch buffer bounds each read: 2500 bytes go as 1024, 1024 and 452. Taking the
        // minimum in 64 bits keeps a large count from being cut before it is compared.
        uint32_t chunk = uint32_t(std::min<uint64_t>(count, sizeof scratch));
        if (stream.Read(scratch, chunk) != chunk) {
            return false;
        }
        count -= chunk;
    }
    return true;
}

} // namespace

Mesh::Mesh() = default;

// A copy shares the vertex, index, chart, skin and pick data with its source and is marked as not
// owning them, which makes SetSkin, TransformVertices and BuildCharts leave the shared data alone.
// The colour and lightmap coordinate streams are not taken over, since they depend on where an
// instance stands; the copy starts without them.
Mesh::Mesh(const Mesh& source)
    : material(source.material), sortMode(source.sortMode), vertexBuffer(source.vertexBuffer),
      indexBuffer(source.indexBuffer), charts(source.charts), skinRecords(source.skinRecords),
      restVertices(source.restVertices), vertexCount(source.vertexCount), indexCount(source.indexCount),
      ownsBuffers(false), bounds(source.bounds), pickCache(source.pickCache) {}

// Builds a finished mesh from arrays. The last argument settles how Light will treat it: a
// vertex-lit mesh gets a colour stream and no charts, any other gets charts. If the buffers are
// refused, the mesh is empty but has its material.
Mesh::Mesh(const MeshVertex* vertices, const uint16_t* indices, int32_t indexBase, int32_t vertices_, int32_t indices_,
           const Material& meshMaterial, bool vertexLit) {
    material = meshMaterial;
    if (!CreateBuffers(vertices_, indices_)) {
        return;
    }
    {
        // The inner scope ends both locks before ComputeBounds and BuildCharts lock the same
        // buffers again.
        BufferLock vertexLock(vertexBuffer.get());
        BufferLock indexLock(indexBuffer.get());
        if (vertexLock.IsLocked()) {
            std::memcpy(vertexLock.As<MeshVertex>(), vertices, size_t(vertexCount) * sizeof(MeshVertex));
        }
        if (indexLock.IsLocked()) {
            uint16_t* out = indexLock.As<uint16_t>();
            for (int32_t i = 0; i < indexCount; ++i) {
                // The source indices may count from the start of a larger vertex array. With a
                // base of 100, the indices 100, 101, 102 become 0, 1, 2, which address this mesh's
                // own vertices.
                out[i] = uint16_t(indices[i] - indexBase);
            }
        }
    }
    ComputeBounds();
    if (vertexLit) {
        CreateColorBuffer();
    } else {
        BuildCharts();
    }
}

Mesh::~Mesh() = default;

// Clears first, so a refusal leaves an empty mesh instead of the old geometry. The upper limit on
// vertices matters because indices are 16 bits wide. The new buffers are not filled here; the
// caller writes them and then calls ComputeBounds.
bool Mesh::CreateBuffers(int32_t vertices, int32_t indices) {
    Clear();
    if (vertices < 0 || indices < 0 || vertices > MaxVertices) {
        App::Get().Log("Mesh::Create: %d vertices and %d indices cannot be held", vertices, indices);
        return false;
    }
    vertexCount = vertices;
    indexCount = indices;
    vertexBuffer = MakeVertexBuffer(uint32_t(vertices) * sizeof(MeshVertex), VertexFormatMesh);
    indexBuffer = MakeIndexBuffer(uint32_t(indices) * sizeof(uint16_t));
    // A new cache object, not an emptied one: copies of the former geometry may still share the
    // old cache.
    pickCache = std::make_shared<MeshPickCache>();
    return true;
}

// Drops this mesh's references only; copies that share the streams keep them. The material and the
// sort mode stay as they are.
void Mesh::Clear() {
    vertexBuffer.reset();
    indexBuffer.reset();
    charts.reset();
    lightmapUVBuffer.reset();
    skinRecords.reset();
    restVertices.reset();
    colorBuffer.reset();
    colorsShared = false;
    pickCache.reset();
    vertexCount = 0;
    indexCount = 0;
    // A mesh that began as a copy owns whatever it creates from here on, so the methods that
    // rewrite buffers work on it again.
    ownsBuffers = true;
    bounds.Reset();
}

bool Mesh::Create(int32_t vertices, int32_t triangles, const Material& meshMaterial) {
    material = meshMaterial;
    // Tested before the multiplication by three, which would overflow a 32-bit count above
    // 715,827,882 triangles.
    if (triangles < 0 || triangles > std::numeric_limits<int32_t>::max() / 3) {
        App::Get().Log("Mesh::Create: %d triangles cannot be held", triangles);
        Clear();
        return false;
    }
    return CreateBuffers(vertices, triangles * 3);
}

// Makes the buffers of a regular grid and fills in the indices; the vertices are left to the
// caller. A grid of 3 x 3 vertices has 2 x 2 cells, so 9 vertices, 8 triangles and 24 indices.
// Fewer than two columns or rows would give no cell at all.
bool Mesh::CreateGrid(int32_t columns, int32_t rows, const Material& meshMaterial) {
    // The product is formed in 64 bits: 70,000 x 70,000 would overflow 32 bits and could slip
    // under the limit.
    if (columns < 2 || rows < 2 || int64_t(columns) * rows > MaxVertices) {
        App::Get().Log("Mesh::CreateGrid: a grid of %d x %d vertices cannot be made", columns, rows);
        material = meshMaterial;
        Clear();
        return false;
    }
    if (!Create(columns * rows, 2 * (columns - 1) * (rows - 1), meshMaterial)) {
        return false;
    }
    BufferLock indices(indexBuffer.get());
    if (indices.IsLocked()) {
        GridTriangleIndices(indices.As<uint16_t>(), columns, rows);
    }
    return true;
}

void Mesh::CreateColorBuffer() {
    // An existing stream is kept, whether own or shared, so calling this twice does not wipe
    // colours already written.
    if (colorBuffer || vertexCount == 0) {
        return;
    }
    colorBuffer = MakeVertexBuffer(uint32_t(vertexCount) * 4, VertexFormatDiffuse);
    colorsShared = false;
    FillColors(colorBuffer.get());
}

// Call this before writing colours. A shared white stream is replaced by an own one that is also
// white, so the look does not change, while writing into the shared one would recolour other
// meshes with the same vertex count. Null when the mesh has no colour stream.
VertexBuffer* Mesh::GetWritableColorBuffer() {
    if (colorsShared) {
        // The old stream has to go first, because CreateColorBuffer does nothing while one is
        // held.
        colorBuffer.reset();
        CreateColorBuffer();
    }
    return colorBuffer.get();
}

void Mesh::ResetColors() {
    // A shared stream is white already.
    if (!colorsShared) {
        FillColors(colorBuffer.get());
    }
}

// Makes room for one coordinate pair per vertex and leaves the contents to whoever lays out the
// lightmap. A stream already there is kept.
void Mesh::CreateLightmapUVBuffer() {
    if (lightmapUVBuffer || vertexCount == 0) {
        return;
    }
    lightmapUVBuffer = MakeVertexBuffer(uint32_t(vertexCount) * sizeof(LightmapUV), VertexFormatLightmapUV);
}

void Mesh::SetSingleChart(bool wrapU, bool wrapV) {
    // One chart from triangle 0 and vertex 0 covers the whole mesh, as a chart runs to the start
    // of the next or to the end. A new list is made because copies may share the old one.
    charts = std::make_shared<MeshChartList>(1, MeshChart{0, 0, uint8_t(wrapU ? 1 : 0), uint8_t(wrapV ? 1 : 0)});
}

// Turns the mesh into one lit by vertex: without charts, Light takes its colour branch. White
// colours are borrowed so that many meshes need no stream of their own until one is written. A
// mesh that has colours keeps them.
void Mesh::ReleaseLighting() {
    charts.reset();
    lightmapUVBuffer.reset();
    if (!colorBuffer && vertexCount > 0) {
        colorBuffer = SharedWhiteColors(vertexCount);
        colorsShared = true;
    }
}

// Needs an owning mesh and exactly one record per vertex. The vertices in the buffer at this
// moment become the rest pose, so they must be filled in before the call.
bool Mesh::SetSkin(std::vector<SkinRecord> records) {
    if (!ownsBuffers || vertexCount == 0 || records.size() != size_t(vertexCount)) {
        App::Get().Log("Mesh::SetSkin: %zu skin records for %d vertices", records.size(), vertexCount);
        return false;
    }
    skinRecords = std::make_shared<std::vector<SkinRecord>>(std::move(records));
    restVertices = std::make_shared<std::vector<MeshVertex>>(GetVertices());
    // Charts and skinning exclude each other here: BuildCharts does not split a skinned mesh, so
    // charts made earlier are dropped.
    charts.reset();
    return true;
}

std::vector<MeshVertex> Mesh::GetVertices() const {
    std::vector<MeshVertex> out;
    CopyVertices(out);
    return out;
}

std::vector<uint16_t> Mesh::GetIndices() const {
    std::vector<uint16_t> out;
    CopyIndices(out);
    return out;
}

void Mesh::CopyVertices(std::vector<MeshVertex>& out) const {
    // Cleared before the lock is tried, so a failure gives an empty vector and not stale data;
    // BuildCharts notices it by comparing sizes. Clearing keeps the capacity, which helps callers
    // that reuse one vector.
    out.clear();
    BufferLock lock(vertexBuffer.get(), LockReadOnly);
    if (lock.IsLocked()) {
        out.assign(lock.As<MeshVertex>(), lock.As<MeshVertex>() + vertexCount);
    }
}

void Mesh::CopyIndices(std::vector<uint16_t>& out) const {
    out.clear();
    BufferLock lock(indexBuffer.get(), LockReadOnly);
    if (lock.IsLocked()) {
        out.assign(lock.As<uint16_t>(), lock.As<uint16_t>() + indexCount);
    }
}

void Mesh::ComputeBounds() {
    // With no vertices, or a buffer that cannot be locked, the box stays in its reset state.
    bounds.Reset();
    BufferLock lock(vertexBuffer.get(), LockReadOnly);
    if (!lock.IsLocked()) {
        return;
    }
    const MeshVertex* vertices = lock.As<MeshVertex>();
    for (int32_t i = 0; i < vertexCount; ++i) {
        bounds.Extend(PositionOf(vertices[i]));
    }
}

// Extends the caller's box without resetting it, so several meshes can be gathered into one.
// Transforming each vertex gives a tighter box under rotation than transforming the corners of the
// stored bounds.
void Mesh::AccumulateBounds(const Matrix& m, BoundingBox& box) const {
    BufferLock lock(vertexBuffer.get(), LockReadOnly);
    if (!lock.IsLocked()) {
        return;
    }
    const MeshVertex* vertices = lock.As<MeshVertex>();
    for (int32_t i = 0; i < vertexCount; ++i) {
        box.Extend(PositionOf(vertices[i]).Transform(m));
    }
}

// Sums the normals of the triangles around each vertex. Faces pointing along (1, 0, 0) and (0, 1,
// 0) give (1, 1, 0), which normalising turns into about (0.71, 0.71, 0). Sharing goes by index, so
// two vertices at one place with different indices keep separate normals and a hard edge. Without
// normalize the raw sums remain.
void Mesh::ComputeNormals(bool normalize) {
    BufferLock vertexLock(vertexBuffer.get());
    BufferLock indexLock(indexBuffer.get(), LockReadOnly);
    if (!vertexLock.IsLocked()) {
        return;
    }
    MeshVertex* vertices = vertexLock.As<MeshVertex>();
    for (int32_t i = 0; i < vertexCount; ++i) {
        // The loop below only adds, so the old normals must be cleared first.
        vertices[i].nx = vertices[i].ny = vertices[i].nz = 0.0f;
    }
    if (indexLock.IsLocked()) {
        const uint16_t* indices = indexLock.As<uint16_t>();
        for (int32_t t = 0; t + 2 < indexCount; t += 3) {
            MeshVertex* corner[3] = {&vertices[indices[t]], &vertices[indices[t + 1]], &vertices[indices[t + 2]]};
            // Each triangle counts equally, whatever its area.
            Vec3 n = Plane::FromPoints(PositionOf(*corner[0]), PositionOf(*corner[1]), PositionOf(*corner[2])).normal;
            for (MeshVertex* v : corner) {
                v->nx += n.x;
                v->ny += n.y;
                v->nz += n.z;
            }
        }
    }
    if (normalize) {
        for (int32_t i = 0; i < vertexCount; ++i) {
            Vec3 n = NormalOf(vertices[i]);
            n.Normalize();
            vertices[i].nx = n.x;
            vertices[i].ny = n.y;
            vertices[i].nz = n.z;
        }
    }
}

void Mesh::TransformVertices(const Matrix& m) {
    // A copy may not do this: its vertices are shared, and the move would show in the source and
    // its other copies.
    if (!ownsBuffers || vertexCount == 0) {
        return;
    }
    BufferLock lock(vertexBuffer.get());
    if (!lock.IsLocked()) {
        return;
    }
    MeshVertex* vertices = lock.As<MeshVertex>();
    for (int32_t i = 0; i < vertexCount; ++i) {
        Vec3 p = PositionOf(vertices[i]).Transform(m);
        Vec3 n = RotateDirection(NormalOf(vertices[i]), m);
        n.Normalize();
        // The texture coordinates are carried over unchanged. The stored bounds are not updated
        // here; ComputeBounds does that.
        vertices[i] = {p.x, p.y, p.z, n.x, n.y, n.z, vertices[i].u, vertices[i].v};
    }
}

// Splits the mesh into charts, groups of triangles connected through shared vertices, and rewrites
// both buffers so that each chart's triangles and vertices lie together. A chart can then be
// described by its first triangle and first vertex. The rewrite happens in place, hence the need
// for ownership. When charts exist or cannot be made, the current list is returned, which may be
// null.
const MeshChartList* Mesh::BuildCharts() {
    if (charts || vertexCount == 0 || IsSkinned() || !ownsBuffers) {
        return charts.get();
    }
    std::vector<MeshVertex> vertices = GetVertices();
    std::vector<uint16_t> indices = GetIndices();
    if (vertices.size() != size_t(vertexCount) || indices.size() != size_t(indexCount)) {
        return nullptr;
    }
    const int32_t triangles = indexCount / 3;

    // The triangles of every vertex, as one list split by offsets.
    std::vector<int32_t> firstUse(size_t(vertexCount) + 1, 0);
    for (int32_t i = 0; i < triangles * 3; ++i) {
        ++firstUse[size_t(indices[size_t(i)]) + 1];
    }
    for (size_t v = 1; v < firstUse.size(); ++v) {
        firstUse[v] += firstUse[v - 1];
    }
    std::vector<int32_t> uses(size_t(triangles) * 3);
    // A copy of the start offsets that moves forward as slots are filled; firstUse itself must
    // stay intact for the fill below.
    std::vector<int32_t> filled(firstUse.begin(), firstUse.end() - 1);
    for (int32_t i = 0; i < triangles * 3; ++i) {
        uses[size_t(filled[indices[size_t(i)]]++)] = i / 3;
    }

    // A flood fill through shared vertex indices gives every triangle the number of the first triangle of
    // its component.
    constexpr int32_t Unvisited = std::numeric_limits<int32_t>::max();
    std::vector<int32_t> chartOf(size_t(triangles), Unvisited);
    // An explicit stack replaces recursion, whose depth could grow with the triangle count.
    // Triangles are marked when pushed, not when popped, so none is pushed twice.
    std::vector<int32_t> stack;
    for (int32_t start = 0; start < triangles; ++start) {
        if (chartOf[size_t(start)] != Unvisited) {
            continue;
        }
        chartOf[size_t(start)] = start;
        stack.push_back(start);
        while (!stack.empty()) {
            int32_t t = stack.back();
            stack.pop_back();
            for (int32_t corner = 0; corner < 3; ++corner) {
                uint16_t v = indices[size_t(t * 3 + corner)];
                for (int32_t u = firstUse[v]; u < firstUse[size_t(v) + 1]; ++u) {
                    int32_t other = uses[size_t(u)];
                    if (chartOf[size_t(other)] == Unvisited) {
                        chartOf[size_t(other)] = start;
                        stack.push_back(other);
                    }
                }
            }
        }
    }

    std::vector<int32_t> order(static_cast<size_t>(triangles));
    for (int32_t t = 0; t < triangles; ++t) {
        order[size_t(t)] = t;
    }
    // Stable, so triangles keep their former order within a chart. If triangles 0 and 2 are
    // connected and 1 stands alone, chartOf is 0, 1, 0 and the order becomes 0, 2, 1, with charts
    // starting at triangles 0 and 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return chartOf[size_t(a)] < chartOf[size_t(b)]; });

    // New arrays in chart order: each chart's vertices follow each other, copied on first use.
    auto list = std::make_shared<MeshChartList>();
    std::vector<MeshVertex> newVertices;
    newVertices.reserve(vertices.size());
    std::vector<uint16_t> newIndices;
    newIndices.reserve(indices.size());
    std::vector<int32_t> newPosition(vertices.size(), -1);
    int32_t currentChart = -1;
    for (int32_t t : order) {
        if (chartOf[size_t(t)] != currentChart) {
            currentChart = chartOf[size_t(t)];
            list->push_back({uint32_t(newIndices.size() / 3), uint32_t(newVertices.size()), 0, 0});
        }
        for (int32_t corner = 0; corner < 3; ++corner) {
            uint16_t v = indices[size_t(t * 3 + corner)];
            // Sharing a vertex puts triangles in the same chart, so a vertex belongs to one chart
            // at most and is copied once. No vertex is duplicated, and the new array fits the old
            // buffer.
            if (newPosition[v] < 0) {
                newPosition[v] = int32_t(newVertices.size());
                newVertices.push_back(vertices[v]);
            }
            newIndices.push_back(uint16_t(newPosition[v]));
        }
    }
    // Vertices that no triangle uses keep their old contents in the slots after the used ones.
    for (size_t v = 0; v < vertices.size() && newVertices.size() < vertices.size(); ++v) {
        if (newPosition[v] < 0) {
            newVertices.push_back(vertices[v]);
        }
    }
    {
        BufferLock vertexLock(vertexBuffer.get());
        BufferLock indexLock(indexBuffer.get());
        if (vertexLock.IsLocked()) {
            std::memcpy(vertexLock.As<MeshVertex>(), newVertices.data(), newVertices.size() * sizeof(MeshVertex));
        }
        if (indexLock.IsLocked()) {
            std::memcpy(indexLock.As<uint16_t>(), newIndices.data(), newIndices.size() * sizeof(uint16_t));
        }
    }
    if (restVertices) {
        *restVertices = newVertices;
    }
    charts = std::move(list);
    return charts.get();
}

// Draws the mesh now or queues it for the sorted transparent pass. Only an immediate draw applies
// the skin and the debug overlays.
void Mesh::Submit(RenderContext& context) {
    if (vertexCount == 0) {
        return;
    }
    bool sorted =
        sortMode == MeshSortMode::Always || (sortMode == MeshSortMode::WhenTransparent && material.IsTransparent());
    // Skinned meshes are not queued, because a queued item carries no bone palette and its Draw
    // does not apply the skin. During the flush itself meshes are drawn directly instead of being
    // queued again.
    if (!IsSkinned() && !RenderContext::IsFlushingTransparent() && sorted) {
        Device* device = Device::GetCurrent();
        // The water alpha is device state that may have changed by the time the queue is drawn, so
        // its present value goes with the item, which sets it again before drawing.
        float alpha = device != nullptr ? device->GetWaterAlpha() : 1.0f;
        // The item refers to the mesh by a plain pointer, so the mesh must live until the item has
        // been drawn.
        context.AddTransparent(new MeshRenderItem(GetViewDepth(context), context.GetWorld(), this, alpha));
        return;
    }
    // Posed right before the draw, since copies share the vertex buffer and another instance may
    // have written its own pose there.
    if (IsSkinned() && restVertices) {
        ApplySkin(context);
    }
    context.DrawMesh(material, vertexBuffer.get(), indexBuffer.get(), vertexCount, indexCount / 3,
                     lightmapUVBuffer.get(), colorBuffer.get());
    uint32_t debug = DebugFlags();
    if (debug & DebugNormals) {
        DrawNormals(context);
    }
    if (debug & DebugBoundingBoxes) {
        context.DrawBoxEdges(bounds, RenderContext::White);
    }
}

// The first vertex stands for the whole mesh, which keeps the sort key cheap. World comes before
// view, and the z in view space is the depth; an empty or unlockable mesh gives 0.
float Mesh::GetViewDepth(const RenderContext& context) const {
    BufferLock lock(vertexBuffer.get(), LockReadOnly);
    if (vertexCount == 0 || !lock.IsLocked()) {
        return 0.0f;
    }
    return PositionOf(lock.As<MeshVertex>()[0]).Transform(context.GetWorld()).Transform(context.GetView()).z;
}

void Mesh::DrawNormals(RenderContext& context) const {
    std::vector<MeshVertex> vertices = GetVertices();
    if (vertices.empty()) {
        return;
    }
    const Matrix& world = context.GetWorld();
    std::vector<ColorVertex> lines;
    lines.reserve(vertices.size() * 2);
    for (const MeshVertex& v : vertices) {
        Vec3 from = PositionOf(v).Transform(world);
        Vec3 n = RotateDirection(NormalOf(v), world);
        // Normalised after the world matrix, so the lines are 3 world units long whatever the
        // scale of the mesh.
        n.Normalize();
        Vec3 to = from + n * 3.0f;
        lines.push_back({from.x, from.y, from.z, DebugLineColor});
        lines.push_back({to.x, to.y, to.z, DebugLineColor});
    }
    // The end points are already in world space, so an identity matrix is pushed; the mesh's own
    // world matrix would move them a second time. The scope object pops it again.
    context.PushMatrix(Matrix::Identity(), true);
    MatrixScope scope(context);
    context.DrawLineList(lines.data(), int32_t(lines.size()));
}

// Blends each vertex from the untouched rest pose into the buffer. Starting from the buffer
// instead would pile one pose on top of the last. Without a palette, records or a lock, the buffer
// keeps what it had.
void Mesh::ApplySkin(RenderContext& context) {
    const std::vector<Matrix>& palette = context.GetBonePalette();
    BufferLock lock(vertexBuffer.get());
    if (!lock.IsLocked() || !restVertices || !skinRecords || palette.empty()) {
        return;
    }
    MeshVertex* out = lock.As<MeshVertex>();
    // The three sizes should agree; the smallest bounds the loop so that no array is read past its
    // end.
    const size_t count = std::min({size_t(vertexCount), restVertices->size(), skinRecords->size()});
    // A bone number past the palette counts as the identity at entry 0.
    auto bone = [&](uint8_t index) -> const Matrix& { return palette[index < palette.size() ? index : 0]; };
    for (size_t i = 0; i < count; ++i) {
        const MeshVertex& rest = (*restVertices)[i];
        const SkinRecord& skin = (*skinRecords)[i];
        // Only three weights are stored and the fourth is the remainder, so they always add up to
        // one: 0.5, 0.3 and 0.1 leave 0.1 for the last bone.
        const float weights[4] = {skin.weight0, skin.weight1, skin.weight2,
                                  1.0f - skin.weight0 - skin.weight1 - skin.weight2};
        const uint8_t bones[4] = {skin.bone0, skin.bone1, skin.bone2, skin.bone3};
        Vec3 p;
        Vec3 n;
        for (int k = 0; k < 4; ++k) {
            const Matrix& m = bone(bones[k]);
            p += PositionOf(rest).Transform(m) * weights[k];
            n += RotateDirection(NormalOf(rest), m) * weights[k];
        }
        out[i].x = p.x;
        out[i].y = p.y;
        out[i].z = p.z;
        out[i].nx = n.x;
        out[i].ny = n.y;
        out[i].nz = n.z;
    }
}

// Turns a mesh away for three reasons: it is empty, the query wants just a first hit and has one,
// or it is water and the query did not ask for water.
bool Mesh::IsPickedBy(const MeshRayQuery& query) const {
    return vertexCount != 0 && !(query.HasHit() && (query.flags & RayQueryFlags::FirstHit)) &&
           !(material.kind == MaterialKind::Water && !(query.flags & RayQueryFlags::Water));
}

void Mesh::RayPick(const Matrix& world, MeshRayQuery& query, ModelNode* node) const {
    // Asked here too, although the overload asks again, so that a mesh out of the question costs
    // no matrix inversion.
    if (!IsPickedBy(query)) {
        return;
    }
    // A node matrix of a model file may flatten its meshes; a flat mesh offers nothing to hit.
    Matrix toMesh = world;
    if (toMesh.TryInvert()) {
        RayPick(world, toMesh, query, node);
    }
}

// Takes the ray into mesh space instead of every vertex into the world. Callers that already hold
// the inverse matrix can pass it directly; it must belong to the given world matrix.
void Mesh::RayPick(const Matrix& world, const Matrix& toMesh, MeshRayQuery& query, ModelNode* node) const {
    if (!IsPickedBy(query)) {
        return;
    }
    Vec3 origin = query.origin.Transform(toMesh);
    Vec3 direction = query.end.Transform(toMesh) - origin;
    // The length is in mesh units: with a world scale of 2, a ray of 10 world units is 5 long
    // here. It must not be mixed with query.bestDistance, which is measured in the world.
    float length = direction.Normalize();
    // The box test comes before the locks, so a ray that misses the mesh does not touch the
    // buffers.
    if (!RayIntersectsBox(bounds, origin, direction, length)) {
        return;
    }
    BufferLock vertexLock(vertexBuffer.get(), LockReadOnly);
    BufferLock indexLock(indexBuffer.get(), LockReadOnly);
    if (!vertexLock.IsLocked() || !indexLock.IsLocked()) {
        return;
    }
    const MeshVertex* vertices = vertexLock.As<MeshVertex>();
    const uint16_t* indices = indexLock.As<uint16_t>();
    // The triangle of index triple t, in index order; true once the pick is done.
    auto test = [&](int32_t t) {
        const MeshVertex& v0 = vertices[indices[t]];
        const MeshVertex& v1 = vertices[indices[t + 1]];
        const MeshVertex& v2 = vertices[indices[t + 2]];
        Vec3 hit;
        Vec2 uv;
        if (!RayIntersectsTriangle(origin, direction, length, PositionOf(v0), PositionOf(v1), PositionOf(v2), &hit,
                                   &uv)) {
            return false;
        }
        Vec3 worldHit = hit.Transform(world);
        // Measured in the world, so hits on meshes of different scale can be compared through the
        // one query.
        float distance = worldHit.Distance(query.origin);
        if (distance < query.bestDistance) {
            Vec3 n0 = NormalOf(v0);
            // The two coordinates weigh the second and third corner, and the first gets the rest.
            // For 0.25 and 0.5 the weights are 0.25, 0.25 and 0.5, so the normal changes smoothly
            // across the triangle.
            Vec3 normal = n0 + (NormalOf(v1) - n0) * uv.x + (NormalOf(v2) - n0) * uv.y;
            normal = RotateDirection(normal, world);
            normal.Normalize();
            query.SetMeshHit(worldHit, normal, distance, node, int32_t(material.kind));
            if (DebugFlags() & DebugPickNormals) {
                AddDebugLine(worldHit, worldHit + normal * PickNormalLength, DebugLineColor);
            }
            if (query.flags & RayQueryFlags::FirstHit) {
                return true;
            }
        }
        // Shortens the ray to this hit, in mesh units, so triangles behind it fail early. It
        // happens even when another mesh already has a nearer hit, since anything farther in this
        // mesh cannot win either.
        length = hit.Distance(origin);
        return false;
    };
    // The cache is shared with copies of the mesh, so they can use the same blocks. The local
    // shared pointer keeps the blocks alive during the search; without blocks, the plain loop
    // below tests every triangle.
    const std::shared_ptr<const MeshPickBlocks> blocks =
        pickCache != nullptr ? pickCache->Get(vertexBuffer.get(), vertexCount, indexBuffer.get(), indexCount) : nullptr;
    if (blocks == nullptr) {
        for (int32_t t = 0; t + 2 < indexCount; t += 3) {
            if (test(t)) {
                return;
            }
        }
        return;
    }
    // Four triangles at a time are turned down as the test would turn each down with the distance that
    // stands when the block comes; the ones left are tested in their order, each with the distance that
    // stands then, which after a hit can only be shorter.
    const std::vector<MeshPickBlocks::Block>& all = blocks->GetBlocks();
    const int32_t triangles = blocks->GetTriangleCount();
    for (size_t b = 0; b < all.size(); ++b) {
        // Each set bit is a triangle left to test, lowest first; bits & (bits - 1) clears the one
        // just done. In block 3 the bits 1010 stand for triangles 13 and 15.
        for (uint32_t bits = MeshPickBlocks::MayHit(all[b], origin, direction, length); bits != 0; bits &= bits - 1) {
            const int32_t triangle = int32_t(b) * 4 + std::countr_zero(bits);
            // The last block may have slots past the end: 5 triangles need two blocks, and in the
            // second only slot 0 is a real triangle.
            if (triangle < triangles && test(triangle * 3)) {
                return;
            }
        }
    }
}

// A rectangle without width or height counts as empty and is replaced, otherwise it is extended,
// so a caller can gather several meshes by starting from an empty one. With null the method only
// tells whether the mesh projects to the screen. On false the rectangle is not touched.
bool Mesh::GetScreenRect(const Matrix& world, Rect* rect) const {
    BufferLock lock(vertexBuffer.get(), LockReadOnly);
    Rect found;
    if (vertexCount == 0 || !lock.IsLocked() ||
        !ProjectToScreenRect(world, lock.As<MeshVertex>(), vertexCount, sizeof(MeshVertex), found)) {
        return false;
    }
    if (rect != nullptr) {
        if (rect->GetWidth() <= 0 || rect->GetHeight() <= 0) {
            *rect = found;
        } else {
            ExtendRect(*rect, found.left, found.top);
            ExtendRect(*rect, found.right, found.bottom);
        }
    }
    return true;
}

// Called for each pass of a lightmap build; the builder's pass selects the work. Charts decide
// first: a mesh with charts gets a lightmap, one without charts but with colours is lit by vertex,
// and one with neither only casts shadows.
void Mesh::Light(const Matrix& world, MeshLightmapBuilder& builder) {
    if (vertexCount == 0) {
        return;
    }
    const int32_t triangles = indexCount / 3;
    switch (builder.GetPass()) {
    case LightmapPass::CountCasters:
        builder.AddExpectedCounts(0, 0, triangles);
        break;
    case LightmapPass::CountReceivers:
        // Must choose as the Light pass does, or the expected totals would not match the work. A
        // mesh of 12 triangles and 24 vertices adds 12 triangles with charts, 24 vertices with
        // colours alone, and nothing otherwise.
        builder.AddExpectedCounts(charts ? triangles : 0, !charts && colorBuffer ? vertexCount : 0, 0);
        break;
    case LightmapPass::AddCasters:
        AddShadowCasters(world, builder);
        break;
    case LightmapPass::Light:
        if (charts) {
            builder.LightmapMesh(*this, world);
            // A cancelled build leaves charts without their lightmap; they keep the shading they had.
            if (!builder.IsCancelled()) {
                material.shader = Device::GetLightmappedShader(material.shader);
            }
        } else if (colorBuffer) {
            LightVertices(world, builder);
        }
        break;
    default:
        break;
    }
}

void Mesh::AddShadowCasters(const Matrix& world, MeshLightmapBuilder& builder) {
    std::vector<MeshVertex> vertices = GetVertices();
    std::vector<uint16_t> indices = GetIndices();
    if (vertices.empty() || indices.size() < 3) {
        return;
    }
    // Row vectors apply the left matrix first: from mesh to world, then into the shadow grid.
    const Matrix toGrid = world * builder.GetShadowMatrix();
    std::vector<Vec3> positions;
    positions.reserve(vertices.size());
    for (const MeshVertex& v : vertices) {
        positions.push_back(PositionOf(v).Transform(toGrid));
    }
    const uint32_t triangles = uint32_t(indices.size() / 3);
    if (!charts || charts->empty()) {
        builder.AddShadowCasters(positions.data(), indices.data(), int32_t(triangles));
        return;
    }
    // Handing over one chart at a time lets a cancelled build stop between charts.
    for (size_t k = 0; k < charts->size() && !builder.IsCancelled(); ++k) {
        const uint32_t first = std::min((*charts)[k].firstTriangle, triangles);
        // A chart ends where the next begins, and the last at the end of the mesh. Charts starting
        // at 0, 40 and 100 of 120 triangles give 40, 60 and 20. The limits keep a chart list that
        // does not fit the indices from reading past them.
        const uint32_t end = k + 1 < charts->size() ? std::min((*charts)[k + 1].firstTriangle, triangles) : triangles;
        if (end > first) {
            builder.AddShadowCasters(positions.data(), indices.data() + size_t(first) * 3, int32_t(end - first));
        }
    }
}

// Fills both arrays with world positions and unit normals, index for index with the vertices, and
// gathers the box in the same pass. Earlier contents of the arrays are overwritten.
BoundingBox WorldVertices(const MeshVertex* vertices, size_t count, const Matrix& world, std::vector<Vec3>& positions,
                          std::vector<Vec3>& normals) {
    positions.resize(count);
    normals.resize(count);
    BoundingBox box;
    for (size_t i = 0; i < count; ++i) {
        positions[i] = PositionOf(vertices[i]).Transform(world);
        box.Extend(positions[i]);
        Vec3 normal = RotateDirection(NormalOf(vertices[i]), world);
        normal.Normalize();
        normals[i] = normal;
    }
    return box;
}

// Here the work is done at once: done runs before the method returns, so the vertices need to stay
// readable only during the call. When LightPoints reports failure done is not called, and the
// caller's colours and shader stay as they were.
void MeshLightmapBuilder::LightVerticesLater(const MeshVertex* vertices, int32_t count, const Matrix& world,
                                             std::function<void(const uint32_t* colours)> done,
                                             const GpuBuffer* /*source*/) {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    // The lights are gathered for the box of these vertices before LightPoints runs, which is
    // handed only points, normals and room for the colours.
    CollectLightsInBox(WorldVertices(vertices, size_t(count), world, positions, normals));
    std::vector<uint32_t> colours(static_cast<size_t>(count));
    if (LightPoints(positions.data(), normals.data(), count, colours.data())) {
        done(colours.data());
    }
}

void Mesh::LightVertices(const Matrix& world, MeshLightmapBuilder& builder) {
    if (vertexCount == 0 || !colorBuffer) {
        return;
    }
    BufferLock vertexLock(vertexBuffer.get(), LockReadOnly);
    if (!vertexLock.IsLocked()) {
        return;
    }
    // The colours go into the stream once all are lit; a cancelled build leaves the stream as it was. The
    // stream is made the mesh's own here, while the scene is visited, not when the colours come.
    GetWritableColorBuffer();
    const size_t count = size_t(vertexCount);
    builder.LightVerticesLater(
        vertexLock.As<MeshVertex>(), vertexCount, world,
        [this, count](const uint32_t* colours) {
            BufferLock lock(colorBuffer.get());
            if (!lock.IsLocked()) {
                return;
            }
            // The smaller of the two counts is copied, so a stream shorter than the lit vertices
            // is not written past its end.
            std::copy_n(colours, std::min(count, size_t(lock.GetLength() / 4)), lock.As<uint32_t>());
            // Changed only after the colours are in place, so the vertex-lit shader is not chosen
            // when the stream could not be locked.
            material.shader = Device::GetVertexLitShader(material.shader);
        },
        vertexBuffer.get());
}

// Undoes the shader choice of a lighting build and drops the lightmap texture. Charts and lightmap
// coordinates remain, so the mesh can be lit again.
void Mesh::ClearLightmap() {
    material.shader = Device::GetUnlitShader(material.shader);
    material.lightmapTexture.Release();
}

// Reads header, material, vertices, indices and skin records in that order. The sizes are checked
// before anything is allocated. On false the mesh has no geometry, though the material may already
// be the one from the file.
bool Mesh::Read(DataStream& stream, uint32_t available, uint32_t boneCount) {
    Clear();
    MeshBlockHeader header;
    // This first test also guarantees that the subtraction from available further down cannot wrap
    // below zero.
    if (available < sizeof header + sizeof(MaterialBlock) || stream.Read(&header, sizeof header) != sizeof header ||
        header.tag != MeshBlockHeader::Tag) {
        return false;
    }
    if (header.skinRecordCount != 0 && header.skinRecordCount != header.vertexCount) {
        App::Get().Log("Mesh::Read: %u skin records for %u vertices", header.skinRecordCount, header.vertexCount);
        return false;
    }
    // Summed in 64 bits, since the counts come from the file: 1,000,000,000 triangles need
    // 6,000,000,000 bytes of indices, which 32 bits cannot hold.
    const uint64_t body = uint64_t(header.vertexCount) * sizeof(MeshVertex) +
                          uint64_t(header.triangleCount) * 3 * sizeof(uint16_t) +
                          uint64_t(header.skinRecordCount) * sizeof(SkinRecord);
    if (body > available - sizeof header - sizeof(MaterialBlock)) {
        App::Get().Log("Mesh::Read: %u vertices and %u triangles run past the end of the file", header.vertexCount,
                       header.triangleCount);
        return false;
    }
    if (header.vertexCount > uint32_t(MaxVertices)) {
        App::Get().Log("Mesh::Read: %u vertices are more than a mesh holds", header.vertexCount);
        return false;
    }
    if (!material.Read(stream)) {
        return false;
    }
    // A block without vertices or without triangles is valid and gives an empty mesh with a
    // material. Its remaining bytes are still passed over, so the stream stands at whatever
    // follows the block.
    if (header.vertexCount == 0 || header.triangleCount == 0) {
        return SkipBytes(stream, body);
    }
    // Three times the triangle count fits a signed 32-bit number here: the indices take six bytes
    // per triangle, and the size check above has kept them within a 32-bit byte count.
    if (!CreateBuffers(int32_t(header.vertexCount), int32_t(header.triangleCount * 3))) {
        return false;
    }
    bool read = false;
    uint32_t nonFinite = 0;
    {
        BufferLock vertexLock(vertexBuffer.get());
        BufferLock indexLock(indexBuffer.get());
        const uint32_t vertexBytes = header.vertexCount * sizeof(MeshVertex);
        const uint32_t indexBytes = uint32_t(indexCount) * sizeof(uint16_t);
        read = vertexLock.IsLocked() && indexLock.IsLocked() &&
               stream.Read(vertexLock.As<void>(), vertexBytes) == vertexBytes &&
               stream.Read(indexLock.As<void>(), indexBytes) == indexBytes;
        if (read) {
            // A position, normal or texture coordinate that is no finite number reads as 0.
            nonFinite += RenderLocal::ReplaceNonFinite(
                vertexLock.As<float>(), size_t(header.vertexCount) * sizeof(MeshVertex) / sizeof(float), 0.0f);
        }
        if (read) {
            const uint16_t* indices = indexLock.As<uint16_t>();
            for (int32_t i = 0; i < indexCount; ++i) {
                // BuildCharts and RayPick use indices without checking them, so one bad index
                // rejects the whole mesh.
                if (indices[i] >= header.vertexCount) {
                    App::Get().Log("Mesh::Read: index %u of a mesh of %u vertices", indices[i], header.vertexCount);
                    read = false;
                    break;
                }
            }
        }
        if (read && header.skinRecordCount != 0) {
            auto records = std::make_shared<std::vector<SkinRecord>>(header.skinRecordCount);
            const uint32_t skinBytes = header.skinRecordCount * sizeof(SkinRecord);
            read = stream.Read(records->data(), skinBytes) == skinBytes;
            for (SkinRecord& r : *records) {
                nonFinite += RenderLocal::ReplaceNonFinite(&r.weight0, 3, 0.0f);
                uint32_t highest = std::max({r.bone0, r.bone1, r.bone2, r.bone3});
                // A number equal to boneCount is allowed, because entry 0 of the palette is the
                // identity and the bones follow it: a node with 5 bones accepts 0 to 5.
                if (read && highest > boneCount) {
                    App::Get().Log("Mesh::Read: bone %u of a node with %u bones", highest, boneCount);
                    read = false;
                }
            }
            // The rest pose is copied after the replacement of non-finite numbers, so both start
            // from the same values.
            const MeshVertex* vertices = vertexLock.As<MeshVertex>();
            restVertices = std::make_shared<std::vector<MeshVertex>>(vertices, vertices + header.vertexCount);
            skinRecords = std::move(records);
        }
    }
    // Runs after the locks have ended, so the buffers are not released while locked. A partly read
    // mesh is not kept.
    if (!read) {
        Clear();
        return false;
    }
    if (nonFinite > 0) {
        App::Get().Log("Mesh::Read: %u numbers that are not finite read as 0", nonFinite);
    }
    // The geometry is final only now. BuildCharts leaves a skinned mesh as it is, so its vertices
    // stay in step with their skin records.
    ComputeBounds();
    BuildCharts();
    return true;
}

bool Mesh::Write(DataStream& stream) const {
    std::vector<MeshVertex> vertices = GetVertices();
    std::vector<uint16_t> indices = GetIndices();
    const uint32_t skinCount = skinRecords ? uint32_t(vertices.size()) : 0;
    MeshBlockHeader header{MeshBlockHeader::Tag, uint32_t(vertices.size()), uint32_t(indices.size() / 3), skinCount};
    const uint32_t vertexBytes = uint32_t(vertices.size() * sizeof(MeshVertex));
    // Based on whole triangles, as the header is: of 8 indices, 2 triangles or 6 indices are
    // written.
    const uint32_t indexBytes = header.triangleCount * 3 * sizeof(uint16_t);
    if (stream.Write(&header, sizeof header) != sizeof header || !material.Write(stream) ||
        stream.Write(vertices.data(), vertexBytes) != vertexBytes ||
        stream.Write(indices.data(), indexBytes) != indexBytes) {
        return false;
    }
    if (skinCount != 0) {
        std::vector<SkinRecord> records(*skinRecords);
        // Read accepts only as many records as vertices, or none. Missing ones are filled with
        // full weight on bone 0, the identity, so those vertices stay in their rest position.
        records.resize(skinCount, SkinRecord{1.0f, 0.0f, 0.0f, 0, 0, 0, 0});
        const uint32_t skinBytes = skinCount * sizeof(SkinRecord);
        return stream.Write(records.data(), skinBytes) == skinBytes;
    }
    return true;
}

MeshRenderItem::MeshRenderItem(float depth, const Matrix& worldMatrix, Mesh* drawn, float alpha)
    : RenderItem(depth), world(worldMatrix), mesh(drawn), waterAlpha(alpha) {}

// Draws through the context directly and not through Submit, so the item cannot queue itself
// again.
void MeshRenderItem::Draw(RenderContext& context) {
    if (Device* device = Device::GetCurrent()) {
        // Puts back the water alpha that was current when the mesh was submitted.
        device->SetWaterAlpha(waterAlpha);
    }
    context.PushMatrix(world, true);
    MatrixScope scope(context);
    context.DrawMesh(mesh->material, mesh->GetVertexBuffer(), mesh->GetIndexBuffer(), mesh->GetVertexCount(),
                     mesh->GetTriangleCount(), mesh->GetLightmapUVBuffer(), mesh->GetColorBuffer());
}

// Pops one matrix when the scope ends, by whichever path. An object of this type therefore belongs
// right after the PushMatrix it answers for.
MatrixScope::~MatrixScope() { context.PopMatrix(); }
