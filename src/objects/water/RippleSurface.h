// The simulated surface of every body of water in the walkthrough: a pond's water, a stream's strip, a
// waterfall's pools. A grid of vertices whose owner places and colours them; the surface keeps a height
// and a velocity per cell, steps them as a damped wave field at most 30 times a second, and rewrites the
// inner vertices' normals from the heights, so the water shimmers while its vertices stay where the owner
// put them. Drops push the water down around a cell; links hand the motion of a cell on to another
// surface (a stream into its pond). The whole surface is one triangle strip drawn with the water shader
// in the far-to-near pass.
#pragma once

#include "geometry/BoundingBox.h"
#include "geometry/Vector.h"
#include "render/Forward.h"
#include "render/GpuBuffer.h"
#include "render/Material.h"
#include "render/VertexFormats.h"

#include <cstdint>
#include <memory>
#include <vector>

class RippleSurface {
public:
    // Steps come at most this often, whatever the frame rate.
    static constexpr float StepInterval = 0.033333f;
    static constexpr float Damping = 0.98f;
    // Sort key of a surface's draw item until its owner sets its own.
    static constexpr float DefaultDrawDistance = 9999999.0f;
    static constexpr float DefaultOpacity = 0.85f;

    struct Cell {
        float height = 0.0f;
        float velocity = 0.0f;
    };

    RippleSurface();
    virtual ~RippleSurface();
    RippleSurface(const RippleSurface&) = delete;
    RippleSurface& operator=(const RippleSurface&) = delete;

    // A grid of columns x rows vertices (row along z, column along x) with the water material of the
    // current time of day; every cell calm. Buffers are made only when the size changes. A grid of fewer
    // than 2 columns or rows, or of more vertices than 16-bit indices reach, has no buffers and no cells.
    void Resize(int32_t columns, int32_t rows, float spacing, float flow);
    // Every cell calm, every inner normal straight up, no links.
    void Clear();

    // The inner cell under a position, by its place in the box (the owner's bounds); -1 outside the inner
    // cells, the outer ring included.
    int32_t CellAt(const BoundingBox& box, const Vec3& position) const;
    float HeightAt(int32_t cell) const;
    // The inner vertex nearest to the position (ties keep the first in row order); -1 when none lies
    // nearer than 9999999 squared or the grid has no inner vertex.
    int32_t NearestVertex(const Vec3& position) const;
    // Pushes the water down around an inner cell: the cell by the strength, its four edge neighbours by
    // half, its corners by a quarter. Cells of the outer ring, and cells outside the grid, are ignored.
    void Drop(int32_t cell, float strength);
    // From now on each step hands the motion of the own cell to the target's cell and calms the own one;
    // a second link to the same target cell changes nothing.
    void AddDropSource(RippleSurface* target, int32_t targetCell, int32_t ownCell);

    // Once per frame from the owner's ground pass: steps the water (in the walkthrough) and queues the
    // surface's draw. Nothing while the device captures the static scene; no step while the user drags.
    void QueueDraw(RenderContext& context);
    // One simulation step when one is due: at most once per frame, only in the walkthrough, at most 30
    // a second.
    void Step();
    // The draw itself: the strip under the matrix with the water shader and the surface's opacity.
    void Draw(RenderContext& context, const Matrix& world);

    // ---- State ----
    int32_t GetColumns() const { return columns; }
    int32_t GetRows() const { return rows; }
    int32_t GetVertexCount() const { return vertexCount; }
    int32_t GetIndexCount() const { return indexCount; }
    float GetSpacing() const { return spacing; }
    float GetFlow() const { return flow; }
    // Game time after which the rows shift on next.
    float GetNextScrollTime() const { return nextScrollTime; }
    float GetDrawDistance() const { return drawDistance; }
    void SetDrawDistance(float distance) { drawDistance = distance; }
    // The water's opacity, the alpha of the material's colour.
    void SetOpacity(float opacity) { material.color.a = opacity; }
    float GetOpacity() const { return material.color.a; }
    Material& GetMaterial() { return material; }
    VertexBuffer* GetVertexBuffer() const { return vertexBuffer.get(); }
    VertexBuffer* GetColorBuffer() const { return colorBuffer.get(); }
    IndexBuffer* GetIndexBuffer() const { return indexBuffer.get(); }
    const std::vector<Cell>& GetCells() const { return cells; }
    size_t GetLinkCount() const { return links.size(); }
    bool HasGrid() const { return !cells.empty(); }
    bool IsInner(int32_t column, int32_t row) const {
        return column >= 1 && column <= columns - 2 && row >= 1 && row <= rows - 2;
    }

    // Whether the surface with that serial still lives: links and emitters hold surfaces that other
    // objects own, and use them only while they do.
    static bool IsAlive(const RippleSurface* surface, uint64_t serial);
    uint64_t GetSerial() const { return serial; }

private:
    struct Link {
        RippleSurface* target = nullptr;
        uint64_t targetSerial = 0;
        int32_t targetCell = 0;
        int32_t ownCell = 0;
    };

    void VelocityPass();
    // Advances the heights and writes the inner normals into the locked vertices.
    void IntegrationPass(MeshVertex* vertices);
    void Scroll();
    void PassOnLinks();
    Cell& At(int32_t column, int32_t row) { return cells[size_t(row) * size_t(columns) + size_t(column)]; }
    float HeightOf(int32_t column, int32_t row) const {
        return cells[size_t(row) * size_t(columns) + size_t(column)].height;
    }

    std::vector<Cell> cells;
    std::unique_ptr<VertexBuffer> vertexBuffer;
    std::unique_ptr<VertexBuffer> colorBuffer;
    std::unique_ptr<IndexBuffer> indexBuffer;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t lastSteppedFrame = -1;
    float spacing = 0.0f;
    float flow = 0.0f;
    float nextScrollTime = 0.0f;
    float drawDistance = DefaultDrawDistance;
    Material material;
    std::vector<Link> links;
    float lastStepTime = 0.0f;
    uint64_t serial = 0;
};
