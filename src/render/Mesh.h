// One drawable piece of geometry: an indexed triangle list of MeshVertex with 16-bit indices in vertex and
// index buffers, one material, its bounding box, and the streams that lighting and skinning add. A mesh draws
// at once or, when it is transparent, queues itself on the render context's far-to-near list. Copies share
// the buffers of the mesh they were made from; the shared parts stay alive as long as any mesh holds them.
#pragma once

#include "core/Forward.h"
#include "geometry/BoundingBox.h"
#include "geometry/Matrix.h"
#include "geometry/Rect.h"
#include "render/Forward.h"
#include "render/GpuBuffer.h"
#include "render/Material.h"
#include "render/RenderItem.h"
#include "render/VertexFormats.h"

#include <cstdint>
#include <memory>
#include <vector>

class MeshRayQuery;

// One connected group of triangles that the lightmap builder lays out as one rectangle. Its triangles run
// from firstTriangle to the next chart's, its vertices from firstVertex likewise. The wrap flags ask the
// bleed filter to copy the last texel column (U) or row (V) into the first, for surfaces that close around.
// The starts are 32-bit so that meshes of more than 65,535 triangles chart correctly.
struct MeshChart {
    uint32_t firstTriangle = 0;
    uint32_t firstVertex = 0;
    uint8_t wrapU = 0;
    uint8_t wrapV = 0;
};

// The bones and weights of one vertex of a skinned mesh, as model files store them. Bone numbers index the
// skin palette, whose entry 0 is the identity; the fourth weight is 1 - weight0 - weight1 - weight2.
struct SkinRecord {
    float weight0;
    float weight1;
    float weight2;
    uint8_t bone0;
    uint8_t bone1;
    uint8_t bone2;
    uint8_t bone3;
};
static_assert(sizeof(SkinRecord) == 16);

// The mesh block header of model files; the material block, the vertices, the indices and the skin records
// follow it.
struct MeshBlockHeader {
    static constexpr uint32_t Tag = 0x44444444;
    uint32_t tag;
    uint32_t vertexCount;
    uint32_t triangleCount;
    uint32_t skinRecordCount; // the vertex count when skinned, else 0
};
static_assert(sizeof(MeshBlockHeader) == 16);

// When a mesh goes on the far-to-near list instead of being drawn at once.
enum class MeshSortMode : int32_t {
    Never = 0,
    Always = 1,
    WhenTransparent = 2,
};

using MeshChartList = std::vector<MeshChart>;

class Mesh {
public:
    // A mesh holds at most this many vertices: indices are 16-bit.
    static constexpr int32_t MaxVertices = 65536;

    // No buffers, no geometry, the default material, sorted when transparent.
    Mesh();
    // Shares the source's buffers, charts, skin records and rest copy; has no colour or lightmap stream.
    Mesh(const Mesh& source);
    // Copies the vertices and the indices (each less indexBase) into new buffers and computes the bounds;
    // then charts the mesh, or with vertexLit gives it a white colour stream instead.
    Mesh(const MeshVertex* vertices, const uint16_t* indices, int32_t indexBase, int32_t vertexCount,
         int32_t indexCount, const Material& material, bool vertexLit);
    virtual ~Mesh();

    Mesh& operator=(const Mesh&) = delete;

    // ---- Buffers ----

    // Empty buffers of those sizes for the caller to fill. False, with the mesh left empty, for negative
    // counts or more than MaxVertices vertices.
    bool Create(int32_t vertices, int32_t triangles, const Material& meshMaterial);
    // A grid of columns x rows vertices for the caller to fill, its indices holding the grid's triangles.
    // False, with the mesh left empty, for a grid smaller than 2 x 2 or larger than a mesh holds.
    bool CreateGrid(int32_t columns, int32_t rows, const Material& meshMaterial);
    void CreateColorBuffer();
    void ResetColors();
    void CreateLightmapUVBuffer();
    // One chart over every triangle, for surfaces that are one sheet.
    void SetSingleChart(bool wrapU, bool wrapV);
    // Turns a lightmapped mesh into a vertex-coloured one: no charts, no lightmap coordinates, a white
    // colour stream (lamps and glass that light themselves). The white stream is one that meshes of the
    // same vertex count share until one of them writes its colours (GetWritableColorBuffer): a garden's
    // every plant has one.
    void ReleaseLighting();
    // Makes the mesh skinned: one record per vertex, the current vertices kept as the rest copy, no charts.
    // False, with nothing changed, when the record count is not the vertex count or the buffers are shared.
    bool SetSkin(std::vector<SkinRecord> records);

    // ---- Geometry ----
    void ComputeBounds();
    void AccumulateBounds(const Matrix& m, BoundingBox& box) const;
    // Every vertex normal becomes the sum of the unit normals of the triangles that use it.
    void ComputeNormals(bool normalize);
    // Only a mesh that owns its buffers: positions as points, normals without the translation.
    void TransformVertices(const Matrix& m);
    // Connected components by shared vertex index, each made one chart; see Mesh.cpp. Null for a mesh
    // without vertices and for a skinned mesh.
    const MeshChartList* BuildCharts();

    // ---- Drawing ----
    void Submit(RenderContext& context);
    // The view-space depth of the first vertex under the context's world matrix; 0 for an empty mesh.
    float GetViewDepth(const RenderContext& context) const;
    // A line from every vertex 3 units along its normal, in yellow.
    void DrawNormals(RenderContext& context) const;
    // The vertex buffer skinned from the rest copy with the context's bone palette.
    void ApplySkin(RenderContext& context);

    // ---- Queries ----

    // The nearest hit of the ray on this mesh placed by world; node is recorded as the hit node.
    void RayPick(const Matrix& world, MeshRayQuery& query, ModelNode* node) const;
    // Whether the ray is tested against this mesh at all: it has vertices, the query still looks, and it
    // asks for water where the mesh is water.
    bool IsPickedBy(const MeshRayQuery& query) const;
    // RayPick with the inverse of world given, for the meshes of one node, which share it.
    void RayPick(const Matrix& world, const Matrix& toMesh, MeshRayQuery& query, ModelNode* node) const;
    // The screen rectangle of the vertices placed by world; an empty rect is replaced, another one grown.
    bool GetScreenRect(const Matrix& world, Rect* rect) const;

    // ---- Lighting: the mesh's part of the lightmap build's passes ----

    // Counts in passes 0 and 1, adds the triangles to the shadow grid in pass 2, and in pass 3 lightmaps a
    // charted mesh or lights the vertices of one with a colour stream. An empty mesh does nothing.
    void Light(const Matrix& world, MeshLightmapBuilder& builder);
    // The triangles, placed by world, into the shadow grid: chart by chart, or all at once without charts.
    void AddShadowCasters(const Matrix& world, MeshLightmapBuilder& builder);
    // One lit colour per vertex placed by world into the colour stream; then the vertex-lit shader row.
    void LightVertices(const Matrix& world, MeshLightmapBuilder& builder);
    // Back to the unlit shader row, without a lightmap texture.
    void ClearLightmap();

    // ---- Model file block ----

    // One mesh block of at most `available` bytes. Counts, indices and bone numbers are checked against the
    // block and boneCount; false for a damaged block. An empty mesh (no vertices or no triangles) reads
    // whole and leaves the mesh empty; the caller decides what to do with it.
    bool Read(DataStream& stream, uint32_t available, uint32_t boneCount);
    bool Write(DataStream& stream) const;

    // ---- State ----
    VertexBuffer* GetVertexBuffer() const { return vertexBuffer.get(); }
    IndexBuffer* GetIndexBuffer() const { return indexBuffer.get(); }
    // The colour stream to read; it may be shared, so it is not written through this.
    VertexBuffer* GetColorBuffer() const { return colorBuffer.get(); }
    // The colour stream to write, the mesh's own: a shared one is copied first. Null without a stream.
    VertexBuffer* GetWritableColorBuffer();
    VertexBuffer* GetLightmapUVBuffer() const { return lightmapUVBuffer.get(); }
    const MeshChartList* GetCharts() const { return charts.get(); }
    const SkinRecord* GetSkinRecords() const { return skinRecords ? skinRecords->data() : nullptr; }
    const MeshVertex* GetRestVertices() const { return restVertices ? restVertices->data() : nullptr; }
    bool IsSkinned() const { return skinRecords != nullptr; }
    bool OwnsBuffers() const { return ownsBuffers; }
    int32_t GetVertexCount() const { return vertexCount; }
    int32_t GetIndexCount() const { return indexCount; }
    int32_t GetTriangleCount() const { return indexCount / 3; }
    const BoundingBox& GetBounds() const { return bounds; }
    // Copies of the buffers' contents, for tests, writers and builders.
    std::vector<MeshVertex> GetVertices() const;
    std::vector<uint16_t> GetIndices() const;
    // The same into out, whose room is used again.
    void CopyVertices(std::vector<MeshVertex>& out) const;
    void CopyIndices(std::vector<uint16_t>& out) const;

    Material material;
    MeshSortMode sortMode = MeshSortMode::WhenTransparent;

private:
    bool CreateBuffers(int32_t vertices, int32_t indices);
    void Clear();

    std::shared_ptr<VertexBuffer> vertexBuffer;
    std::shared_ptr<IndexBuffer> indexBuffer;
    std::shared_ptr<MeshChartList> charts;
    std::unique_ptr<VertexBuffer> lightmapUVBuffer;
    std::shared_ptr<std::vector<SkinRecord>> skinRecords;
    std::shared_ptr<std::vector<MeshVertex>> restVertices;
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    std::shared_ptr<VertexBuffer> colorBuffer;
    // The colour stream is the white one that meshes share.
    bool colorsShared = false;
    bool ownsBuffers = true;
    BoundingBox bounds;
    // The triangles laid out for picks, shared with the copies as the buffers are.
    std::shared_ptr<MeshPickCache> pickCache;
};

// The queued draw of one mesh: the world matrix and the water alpha of the moment it was queued.
class MeshRenderItem : public RenderItem {
public:
    MeshRenderItem(float depth, const Matrix& worldMatrix, Mesh* drawn, float alpha);
    void Draw(RenderContext& context) override;

private:
    Matrix world;
    Mesh* mesh;
    float waterAlpha;
};

// Pops the render context's matrix stack when it goes out of scope.
class MatrixScope {
public:
    explicit MatrixScope(RenderContext& held) : context(held) {}
    ~MatrixScope();
    MatrixScope(const MatrixScope&) = delete;
    MatrixScope& operator=(const MatrixScope&) = delete;

private:
    RenderContext& context;
};
