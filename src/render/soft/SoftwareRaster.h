// The pixel half of the software renderer: scan-converts projected triangles into the colour and depth
// targets of the raster state through one of the span fillers, and draws plain lines.
//
// Triangles and lines are not drawn when they arrive. They are recorded, with the filler and textures they
// are drawn with, and sorted into horizontal bands of the target by the rows they touch. The worker pool
// draws what has come so far while the rest of the frame is recorded, and Finish draws what is left; every
// band runs its own triangles and lines in the order they came.
// A pixel lies in one band only and each band walks a triangle's edges from the triangle's top whatever
// band it is, so the pixels are the same, bit for bit, for any number of bands or threads.
#pragma once

#include "render/soft/RasterState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct BandTarget;

class SoftwareRaster {
public:
    explicit SoftwareRaster(RasterState& rasterState);
    ~SoftwareRaster();
    SoftwareRaster(const SoftwareRaster&) = delete;
    SoftwareRaster& operator=(const SoftwareRaster&) = delete;

    // Makes the row current for the triangles that follow and chooses its span filler from the bound
    // textures. Gives SpanFiller::None when the row draws no triangles or a texture it needs is missing.
    // The filler and the textures bound now are those the following triangles are drawn with.
    SpanFiller SelectFiller(int row);

    // Projected vertices (see ClipVertex) inside the target, as the pipeline's projection leaves them, in
    // its winding; back-facing triangles are dropped.
    void DrawTriangle(const ClipVertex* a, const ClipVertex* b, const ClipVertex* c);
    // Projected end points; the colour is the first vertex's. No depth test or write.
    void DrawLine(const ClipVertex* a, const ClipVertex* b);

    // Room for count (at most MaxDrawVertices) transformed vertices that stay put until the recorded work
    // is finished, so that triangles of a draw can name them by index; first is the index of the first.
    ClipVertex* ReserveVertices(int count, std::uint32_t& first);
    // Gives back the room of the latest reservation when no triangle names its vertices.
    void ReleaseVertices(int count);
    // A triangle of vertices given by ReserveVertices, by their indices.
    void DrawStoredTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Triangles of the vertices ReserveVertices gave at first, three indices each from there, in order.
    void DrawStoredTriangles(const ClipVertex* vertices, std::uint32_t first, const std::uint16_t (*triangles)[3],
                             int count);
    // The rectangle of four stored vertices from first on, its sides along the axes, the first at its top
    // left and the others clockwise, its texture upright on it: the pixels of the triangles (0, 1, 2) and
    // (0, 2, 3), copied from the texture without depth. Texels that fail the alpha test are left out.
    void DrawStoredQuad(std::uint32_t first);

    // What every band does to its rows before the work recorded after it: the start of a frame. Copies
    // come from buffers of the target's size that stay put until the work is finished.
    struct FrameStart {
        bool clearDepth = false;
        std::uint32_t depth = 0;
        const std::uint32_t* colourFrom = nullptr;
        const std::uint32_t* depthFrom = nullptr;
    };
    void StartFrame(const FrameStart& start);

    // Draws everything recorded into the targets of the raster state and forgets it. The targets, the
    // viewport size and the textures recorded with the triangles must be as they were while recording.
    void Finish();
    // Finish, and each band, once its rows are drawn, calls bandDrawn(top, bottom) for them on the thread
    // that drew them, several bands at once. True when the bands ran, so that every row of the target
    // went through bandDrawn.
    using BandDrawn = std::function<void(int top, int bottom)>;
    bool Finish(const BandDrawn& bandDrawn);
    // Forgets the recorded work without drawing it.
    void Discard();
    bool HasWork() const;
    // Changes whenever the recorded work is finished or discarded, and with it the stored vertices.
    std::uint64_t GetRecordingNumber() const;

private:
    struct Recording;

    bool Record(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, std::uint32_t ia, std::uint32_t ib,
                std::uint32_t ic);
    // The index of the set-up (filler and textures) of what is recorded now.
    std::uint32_t CurrentSetup();
    // The targets are those the work was recorded for.
    bool FitsTarget() const;
    // Draws every band's recorded work into the targets, each band then calling bandDrawn if there is one.
    void DrawBands(const BandDrawn* bandDrawn = nullptr);
    // Draws what was recorded so far once there is enough of it: with a single band at once, so that the
    // triangles' vertices are read while they are still in the cache; with several, on the pool while
    // the rest of the frame is recorded, when the pool is done with the part before. Every band draws its
    // work in the order it came either way, so the pixels are those of drawing it all at the end.
    void DrawSoFar();
    // The targets of the raster state, all rows.
    BandTarget WholeTarget() const;

    RasterState& state;
    std::unique_ptr<Recording> recording;
};
