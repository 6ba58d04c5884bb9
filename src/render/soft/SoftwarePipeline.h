// The vertex half of the software renderer: fetches a draw call's vertices in the current row's way,
// transforms, lights and clips them, divides by w, maps them to the viewport and hands triangles and lines
// to the rasteriser.
#pragma once

#include "render/soft/RasterState.h"
#include "render/soft/SoftRows.h"
#include "render/soft/SoftwareRaster.h"

#include <array>
#include <cstdint>

class SoftwarePipeline {
public:
    // The state's vertex cache and clip codes must hold MaxDrawVertices entries.
    SoftwarePipeline(RasterState& rasterState, RasterRecorder& rasteriser) : state(rasterState), raster(rasteriser) {}

    // The lowest and the highest index of a draw.
    struct IndexRange {
        int lowest = 0;
        int highest = -1;
    };
    // The range of the first count indices (empty for none).
    static IndexRange RangeOf(const std::uint16_t* indices, int count);

    // Indexed triangles over vertices 0 ... vertexCount - 1 of the current sources, of which those from the
    // lowest index to the highest are transformed. Where those pass the cache (MaxDrawVertices), the
    // triangles are drawn in pieces of whole triangles in their order, each piece's vertices fitting it. A
    // call with an index outside its vertices, or a source shorter than vertexCount, draws nothing. known,
    // when given, is the RangeOf the draw's indexCount indices, as a caller that saw them before unchanged
    // remembers it; the indices are not read again to find it.
    void DrawTriangleList(int vertexCount, const std::uint16_t* indices, int indexCount,
                          const IndexRange* known = nullptr);
    void DrawTriangleStrip(int vertexCount, const std::uint16_t* indices, int indexCount,
                           const IndexRange* known = nullptr);
    // A fan of the memory vertices (sprite or screen vertices): triangles (0, i, i + 1). Its index list has
    // room for 24 indices, so a fan of more than 10 vertices draws nothing.
    void DrawFan(int vertexCount);

    // Lines of colour vertices, always fetched as line vertices whatever row is current; more than the
    // cache holds are drawn in pieces of whole lines.
    void DrawLineList(const ColorVertex* vertices, int count);
    void DrawLineStrip(const ColorVertex* vertices, int count);

    // The planes of the view volume the clip-space vertex lies outside (ClipBitLeft ... ClipBitFar).
    static std::uint8_t ClipCode(const ClipVertex& v);

    // Whether a draw under the state would go ahead, as the draw itself decides: its row has a span
    // filler for the bound textures, and its counts and indices fit its vertex sources. What is refused
    // is logged the first time, as the draw logs it.
    static bool AcceptsTriangles(const RasterState& state, int vertexCount, const std::uint16_t* indices,
                                 int indexCount, bool strip, const IndexRange* known = nullptr);
    static bool AcceptsLines(const ColorVertex* vertices, int count);

private:
    enum class Primitive { List, Strip };

    static constexpr int MaxClipVertices = 16;

    // AcceptsTriangles, giving the indices' range of a draw that goes ahead.
    static bool CheckTriangles(const RasterState& state, int vertexCount, const std::uint16_t* indices, int indexCount,
                               bool strip, IndexRange& named, const IndexRange* known);

    // The steps of a draw, for the row (fetch and attributes) the draw has set up.
    // Fills the vertex cache and the clip codes from their starts with vertices first ... first + count - 1
    // (count at most MaxDrawVertices) and their codes, projecting those inside the view volume; gives the
    // OR and the AND of their codes.
    void TransformVertices(int first, int count, std::uint8_t& orCodes, std::uint8_t& andCodes);
    // Clips a triangle of unprojected vertices against the planes in codes; the polygon lands in out
    // (room for MaxClipVertices) and its vertex count is returned, 0 when fewer than 3 remain.
    int ClipTriangle(const ClipVertex* a, const ClipVertex* b, const ClipVertex* c, std::uint8_t codes,
                     ClipVertex* out);
    // Moves the end points of an unprojected line onto the view volume; false when none of it is inside.
    bool ClipLine(ClipVertex& a, ClipVertex& b);
    // Divides by w and maps to the viewport; x and y stay inside the target.
    void ProjectVertex(ClipVertex& v) const;

    // The sources hold vertexCount vertices of the fetch.
    static bool SourcesHold(const VertexSources& sources, int vertexCount, VertexFetch fetch);
    void Fetch(ClipVertex& out, int index) const;
    void DrawTriangles(Primitive primitive, int vertexCount, const std::uint16_t* indices, int indexCount,
                       const IndexRange* known);
    // Triangles first ... end - 1 of a checked draw, whose indices lie in named (at most MaxDrawVertices
    // of them): their vertices transformed into the cache, or taken over from the draw before.
    void DrawPiece(Primitive primitive, int vertexCount, const std::uint16_t* indices, int first, int end,
                   IndexRange named);
    // The three vertices fetched again, unprojected.
    void FetchCorners(int ia, int ib, int ic, ClipVertex (&corners)[3]) const;
    // A triangle of unprojected corners clipped against the planes in codes (those its corners lie
    // outside), projected and drawn as a fan.
    void DrawClipped(ClipVertex (&corners)[3], std::uint8_t codes, bool swapped);
    void DrawLines(const ColorVertex* vertices, int count, int stride);

    // What the transform of a draw's vertices depends on besides the vertices themselves: the matrices,
    // the light, the water, the viewport and the sizes uv1 and uv2 are scaled to.
    static constexpr int TransformInputCount = 6 * 16 + 4 + 1 + 3 * 4 + 4 + 4;
    using TransformInputs = std::array<float, TransformInputCount>;
    TransformInputs GatherTransformInputs() const;

    // The previous draw's transformed vertices, which a draw of the same streams with the same inputs
    // takes over instead of transforming them again (a terrain tile drawn in several strips).
    struct TransformedDraw {
        bool valid = false;
        std::uint64_t recording = 0;
        VertexFetch fetch = VertexFetch::MeshUV;
        int attributes = 0;
        int vertexCount = 0;
        IndexRange named; // the vertices transformed
        const void* streams[4] = {};
        TransformInputs inputs{};
        std::byte* vertices = nullptr;
        int vertexBytes = 0;
        std::uint32_t base = 0;
        std::uint8_t orCodes = 0;
        std::uint8_t andCodes = 0;
    };

    RasterState& state;
    RasterRecorder& raster;
    VertexFetch fetch = VertexFetch::MeshUV;
    int attributes = 0;
    TransformedDraw last;
};
