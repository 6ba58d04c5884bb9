/*
 * Moves and draws a grid of water cells. Resize has to come first, since it makes the buffers and
 * the cells; the owner then fills in the vertices and colours. QueueDraw drives the rest: Step
 * computes velocities, advances heights and normals, shifts the rows of flowing water and hands
 * motion over links, and a draw item is queued that calls Draw later. Drops and links change only
 * cells, so their effect shows after a following step. Links and draw items hold raw pointers to
 * surfaces they do not own, so they check them against a shared register of living surfaces before
 * use.
 */
#include "objects/water/RippleSurface.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/SceneHost.h"
#include "geometry/MeshHelpers.h"
#include "render/BufferLock.h"
#include "render/Device.h"
#include "render/DeviceBuffers.h"
#include "render/MeshShapes.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// The surfaces alive now, each with its serial; a surface made where a deleted one lay has another.
std::unordered_map<const RippleSurface*, uint64_t>& LiveSurfaces() {
    static std::unordered_map<const RippleSurface*, uint64_t> s_live;
    return s_live;
}
// Starts at 1, so the 0 that a Link's targetSerial defaults to matches no surface.
uint64_t s_nextSerial = 1;

// Compared with squared distances, so NearestVertex reaches about 3162 units.
constexpr float FarSquared = 9999999.0f;
// The scroll waits (1 - flow) times this between two row shifts.
constexpr float ScrollPeriod = 0.1f;

bool InWalkthrough() {
    const SceneHost* host = GetSceneHost();
    return host != nullptr && host->IsRealtime();
}

bool IsUserDragging() {
    const Settings* settings = App::Get().GetSettings();
    return settings != nullptr && (settings->viewFlags & ViewFlagInteractiveDrag) != 0;
}

// The surface's place on the far-to-near list, drawn under the matrix of the moment it was queued.
class RippleDrawItem : public RenderItem {
public:
    // Keeps the serial beside the pointer because the surface may be deleted between queueing and
    // drawing; Draw then does nothing.
    RippleDrawItem(float distanceFromCamera, const Matrix& worldMatrix, RippleSurface& drawn)
        : RenderItem(distanceFromCamera), world(worldMatrix), surface(&drawn), serial(drawn.GetSerial()) {}
    void Draw(RenderContext& context) override {
        if (RippleSurface::IsAlive(surface, serial)) {
            surface->Draw(context, world);
        }
    }

private:
    Matrix world;
    RippleSurface* surface;
    uint64_t serial;
};

} // namespace

RippleSurface::RippleSurface() : serial(s_nextSerial++) { LiveSurfaces()[this] = serial; }

RippleSurface::~RippleSurface() { LiveSurfaces().erase(this); }

// Looks the pointer up without following it, so it may be given the address of a deleted surface.
// A new surface at an old address is found too, but its serial differs.
bool RippleSurface::IsAlive(const RippleSurface* surface, uint64_t serial) {
    if (surface == nullptr) {
        return false;
    }
    const auto found = LiveSurfaces().find(surface);
    return found != LiveSurfaces().end() && found->second == serial;
}

void RippleSurface::Resize(int32_t newColumns, int32_t newRows, float newSpacing, float newFlow) {
    const Settings* settings = App::Get().GetSettings();
    Texture* environment = settings != nullptr ? static_cast<Texture*>(settings->GetEnvironmentMap()) : nullptr;
    // Made anew on each call, which puts the opacity back to DefaultOpacity; an owner's SetOpacity
    // has to come afterwards.
    material =
        Material(Color(1.0f, 1.0f, 1.0f, DefaultOpacity), environment, ShaderRow::Water, false, MaterialKind::Water);
    spacing = newSpacing;
    flow = newFlow;
    // 16-bit indices reach 65536 vertices, for example 256 x 256. The product is taken in 64 bits
    // so that a huge grid cannot overflow into the allowed range.
    const bool usable = newColumns >= 2 && newRows >= 2 && int64_t(newColumns) * newRows <= 65536;
    if (!usable) {
        App::Get().Log("RippleSurface::Resize: a grid of %d x %d vertices cannot be made", newColumns, newRows);
        newColumns = 0;
        newRows = 0;
    }
    // With an unchanged size the buffers keep their vertices and colours, and only the cells are
    // calmed at the end.
    if (newColumns != columns || newRows != rows) {
        columns = newColumns;
        rows = newRows;
        vertexBuffer.reset();
        colorBuffer.reset();
        indexBuffer.reset();
        vertexCount = columns * rows;
        indexCount = usable ? TriStripIndexCount(columns, rows) : 0;
        if (usable) {
            vertexBuffer = MakeVertexBuffer(uint32_t(vertexCount) * sizeof(MeshVertex), VertexFormatMesh);
            colorBuffer = MakeVertexBuffer(uint32_t(vertexCount) * 4, VertexFormatDiffuse);
            indexBuffer = MakeIndexBuffer(uint32_t(indexCount) * sizeof(uint16_t));
            if (indexBuffer != nullptr) {
                BuildTriStrip(*indexBuffer, indexCount, columns, Rect{0, 0, columns, rows});
            }
        }
        cells.assign(size_t(vertexCount), Cell{});
    }
    std::fill(cells.begin(), cells.end(), Cell{});
}

void RippleSurface::Clear() {
    if (!cells.empty()) {
        std::fill(cells.begin(), cells.end(), Cell{});
        // With every cell calm the pass adds nothing to the heights and writes (0, 1, 0) into the
        // inner normals.
        BufferLock lock(vertexBuffer.get());
        if (lock.IsLocked()) {
            IntegrationPass(lock.As<MeshVertex>());
        }
    }
    links.clear();
}

int32_t RippleSurface::CellAt(const BoundingBox& box, const Vec3& position) const {
    // Below 3 x 3 there is no inner cell. The test also keeps the 0 of an empty grid out of the
    // divisions.
    if (columns < 3 || rows < 3) {
        return -1;
    }
    // The box is cut into columns x rows equal cells. With 16 columns over a box from 0 to 64 a
    // cell is 4 wide: x = 10 gives 2.5 and so column 2, while x = 3 gives 0.75 and is refused as
    // part of the outer ring.
    const float cellX = (box.max.x - box.min.x) / float(columns);
    const float cellZ = (box.max.z - box.min.z) / float(rows);
    const float x = (position.x - box.min.x) / cellX;
    const float z = (position.z - box.min.z) / cellZ;
    // Tested as floats first: a flat box or a far position must not reach the integer conversion.
    if (!(x >= 1.0f && x < float(columns - 1)) || !(z >= 1.0f && z < float(rows - 1))) {
        return -1;
    }
    const int32_t column = static_cast<int32_t>(x);
    const int32_t row = static_cast<int32_t>(z);
    return IsInner(column, row) ? column + columns * row : -1;
}

float RippleSurface::HeightAt(int32_t cell) const {
    return cell >= 0 && size_t(cell) < cells.size() ? cells[size_t(cell)].height : 0.0f;
}

int32_t RippleSurface::NearestVertex(const Vec3& position) const {
    if (columns < 3 || rows < 3) {
        return -1;
    }
    // The cells hold no positions, so these are read back from the vertices the owner filled in.
    BufferLock lock(vertexBuffer.get(), LockReadOnly);
    if (!lock.IsLocked()) {
        return -1;
    }
    const MeshVertex* vertices = lock.As<const MeshVertex>();
    int32_t nearest = -1;
    float best = FarSquared;
    for (int32_t r = 1; r <= rows - 2; ++r) {
        for (int32_t c = 1; c <= columns - 2; ++c) {
            const MeshVertex& v = vertices[r * columns + c];
            const float d = Vec3(v.x, v.y, v.z).DistanceSquared(position);
            if (d < best) {
                best = d;
                nearest = r * columns + c;
            }
        }
    }
    return nearest;
}

void RippleSurface::Drop(int32_t cell, float strength) {
    if (cell < 0 || columns <= 0 || size_t(cell) >= cells.size()) {
        return;
    }
    const int32_t column = cell % columns;
    const int32_t row = cell / columns;
    // An inner cell has all eight neighbours inside the grid, so the writes below need no checks
    // of their own.
    if (!IsInner(column, row)) {
        return;
    }
    // On calm water a strength of 1 gives this cell the velocity -1. The next step damps it to
    // -0.98 and sinks the cell to -0.98; the step after that turns it upward at about 0.18,
    // because the neighbours sank less.
    At(column, row).velocity -= strength;
    const float edge = strength * 0.5f;
    const float corner = strength * 0.25f;
    At(column - 1, row).velocity -= edge;
    At(column + 1, row).velocity -= edge;
    At(column, row - 1).velocity -= edge;
    At(column, row + 1).velocity -= edge;
    At(column - 1, row - 1).velocity -= corner;
    At(column + 1, row - 1).velocity -= corner;
    At(column - 1, row + 1).velocity -= corner;
    At(column + 1, row + 1).velocity -= corner;
}

void RippleSurface::AddDropSource(RippleSurface* target, int32_t targetCell, int32_t ownCell) {
    if (target == nullptr) {
        return;
    }
    for (const Link& link : links) {
        // The serial counts too: an old link to a deleted surface must not block one to a new
        // surface at the same address.
        if (link.target == target && link.targetSerial == target->serial && link.targetCell == targetCell) {
            return;
        }
    }
    links.push_back({target, target->serial, targetCell, ownCell});
}

void RippleSurface::QueueDraw(RenderContext& context) {
    const Device* device = Device::GetCurrent();
    if (device != nullptr && device->GetCaptureState() == CaptureState::Capturing) {
        return;
    }
    // The simulation runs only from here within this class, so water whose owner does not queue it
    // stands still.
    if (!IsUserDragging()) {
        Step();
    }
    if (vertexBuffer == nullptr) {
        return;
    }
    context.AddTransparent(new RippleDrawItem(drawDistance, context.GetWorld(), *this));
}

void RippleSurface::Draw(RenderContext& context, const Matrix& world) {
    Device* device = Device::GetCurrent();
    if (device == nullptr || vertexBuffer == nullptr || indexCount < 3) {
        return;
    }
    context.PushMatrix(world, true);
    device->SetWaterAlpha(material.color.a);
    // A strip of n indices holds n - 2 triangles, and that count is what is passed.
    context.DrawMeshStrip(material, vertexBuffer.get(), indexBuffer.get(), vertexCount, indexCount - 2, nullptr,
                          colorBuffer.get());
    context.PopMatrix();
}

void RippleSurface::Step() {
    const App& app = App::Get();
    const int32_t frame = app.GetFrameCounter();
    if (frame == lastSteppedFrame) {
        return;
    }
    // Noted before the other tests, so a second call in the same frame returns at once even if the
    // first did not step.
    lastSteppedFrame = frame;
    if (!InWalkthrough()) {
        return;
    }
    const float now = app.GetGameTime();
    if (now - lastStepTime < StepInterval) {
        return;
    }
    lastStepTime = now;
    if (columns < 3 || rows < 3) {
        return;
    }
    VelocityPass();
    {
        BufferLock lock(vertexBuffer.get());
        if (lock.IsLocked()) {
            IntegrationPass(lock.As<MeshVertex>());
        }
    }
    // A flow of 0.8 makes the wait (1 - 0.8) * 0.1 = 0.02, shorter than a step, so the rows then
    // shift at most once per step. Still water, with flow 0, never shifts.
    if (flow > 0.0f && now > nextScrollTime) {
        Scroll();
        nextScrollTime = now + (1.0f - flow) * ScrollPeriod;
    }
    PassOnLinks();
}

void RippleSurface::VelocityPass() {
    // Only heights are read, so the cells may be visited in any order.
    for (int32_t r = 1; r <= rows - 2; ++r) {
        for (int32_t c = 1; c <= columns - 2; ++c) {
            const float edges = HeightOf(c - 1, r) + HeightOf(c + 1, r) + HeightOf(c, r - 1) + HeightOf(c, r + 1);
            const float corners =
                HeightOf(c - 1, r - 1) + HeightOf(c + 1, r - 1) + HeightOf(c - 1, r + 1) + HeightOf(c + 1, r + 1);
            // The weights add up to 1 (4/6 + 4/12), so level water gains no velocity. The outer
            // ring is read here but advanced by neither pass, which makes it a fixed edge for the
            // waves.
            const float average = edges / 6.0f + corners / 12.0f;
            Cell& cell = At(c, r);
            cell.velocity = 2.0f * (average - cell.height) + Damping * cell.velocity;
        }
    }
}

void RippleSurface::IntegrationPass(MeshVertex* vertices) {
    // Row by row: each normal sees the heights of the cells before it already advanced.
    for (int32_t r = 1; r <= rows - 2; ++r) {
        for (int32_t c = 1; c <= columns - 2; ++c) {
            Cell& cell = At(c, r);
            cell.height += cell.velocity;
            const float previousColumn = HeightOf(c - 1, r - 1) + HeightOf(c - 1, r) + HeightOf(c - 1, r + 1);
            const float nextColumn = HeightOf(c + 1, r - 1) + HeightOf(c + 1, r) + HeightOf(c + 1, r + 1);
            const float previousRow = HeightOf(c - 1, r - 1) + HeightOf(c, r - 1) + HeightOf(c + 1, r - 1);
            const float nextRow = HeightOf(c - 1, r + 1) + HeightOf(c, r + 1) + HeightOf(c + 1, r + 1);
            MeshVertex& vertex = vertices[r * columns + c];
            // The normal leans towards the lower side: heights that sum to 0.5 more in the
            // previous column give nx = 0.5. It is not brought to length 1 here, and the vertex
            // position stays untouched.
            vertex.nx = previousColumn - nextColumn;
            vertex.ny = 1.0f;
            vertex.nz = previousRow - nextRow;
        }
    }
}

void RippleSurface::Scroll() {
    // Downstream first, so that each row takes the one above it as it was.
    for (int32_t r = rows - 2; r >= 1; --r) {
        for (int32_t c = 1; c <= columns - 2; ++c) {
            Cell& above = At(c, r - 1);
            At(c, r) = above;
            // This lasts only in row 0; the other rows are overwritten by the next turn of the
            // outer loop. Row 0 keeps its height but feeds its velocity in just once.
            above.velocity = 0.0f;
        }
    }
}

void RippleSurface::PassOnLinks() {
    for (const Link& link : links) {
        // Checked at each step, because either surface may have been resized or deleted since the
        // link was made.
        if (link.ownCell < 0 || size_t(link.ownCell) >= cells.size() || !IsAlive(link.target, link.targetSerial)) {
            continue;
        }
        std::vector<Cell>& targetCells = link.target->cells;
        if (link.targetCell < 0 || size_t(link.targetCell) >= targetCells.size()) {
            continue;
        }
        Cell& own = cells[size_t(link.ownCell)];
        Cell& target = targetCells[size_t(link.targetCell)];
        target.height += own.height;
        target.velocity += own.velocity;
        // The motion is moved, not copied; left in place, it would be added to the target again at
        // the next step.
        own = Cell{};
    }
}
