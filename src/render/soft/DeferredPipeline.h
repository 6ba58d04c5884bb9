// The vertex pipeline's work of a frame done on the worker pool: each draw call is kept with a copy of the
// raster state it was made under (one copy for a run of draws under the same state, whatever parts they
// land in), and the raster gets the calls in parts of several draws each; a large
// triangle list is cut into pieces of whole triangles in parts of their own. When the frame is drawn,
// every part runs its draws, in order, through a pipeline of its own, beside the other parts; their
// triangles and lines take the parts' places in the frame's order, so the pixels are those of running
// every draw as it came.
#pragma once

#include "render/soft/RasterState.h"
#include "render/soft/SoftRasterLocal.h"
#include "render/soft/SoftwarePipeline.h"
#include "render/soft/SoftwareRaster.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class DeferredPipeline {
public:
    DeferredPipeline(RasterState& rasterState, SoftwareRaster& rasteriser);
    ~DeferredPipeline();
    DeferredPipeline(const DeferredPipeline&) = delete;
    DeferredPipeline& operator=(const DeferredPipeline&) = delete;

    // The draws of SoftwarePipeline, checked (and refusals logged) now and run when the raster draws the
    // frame. The vertex and index buffers the state names must stay as they are until then (the device's
    // buffers let the raster finish before they change); the memory vertices of fans and lines are copied.
    void DrawTriangleList(int vertexCount, const std::uint16_t* indices, int indexCount,
                          const SoftwarePipeline::IndexRange* known = nullptr);
    void DrawTriangleStrip(int vertexCount, const std::uint16_t* indices, int indexCount,
                           const SoftwarePipeline::IndexRange* known = nullptr);
    void DrawFan(int vertexCount);
    void DrawLineList(const ColorVertex* vertices, int count);
    void DrawLineStrip(const ColorVertex* vertices, int count);

    // What the draws kept for the raster's current frame hold once they are recorded, as their counts
    // tell (the vertices they may transform, their triangles in the bins), with the copies of the state
    // they are run under.
    std::size_t KeptBytes() const;

private:
    struct Part;
    enum class Kind : std::uint8_t;

    // Takes the other set of parts once the raster took over, finished or dropped the lot kept so far.
    void StartIfNew();
    // The work a part of the frame takes.
    std::size_t Share() const;
    // The part the next draw goes into: the current one, or a new one once it holds its share of the
    // frame, unless the draw takes over the vertices of the draw before. A new part hands those before it
    // to the pool as the raster's AddPart does.
    Part& PartFor(bool sameStreams, SoftwareRaster::HandOver handOver);
    // What a draw's work is counted as: its vertices and indices.
    static std::size_t WorkOf(int vertexCount, int indexCount);
    // What a draw of the kind will hold once it is recorded.
    static std::size_t BytesOf(Kind kind, int count, int indexCount, bool sameStreams);
    void Keep(Kind kind, int count, const std::uint16_t* indices, int indexCount, const void* memory,
              std::size_t memoryBytes, std::size_t work,
              SoftwareRaster::HandOver handOver = SoftwareRaster::HandOver::Now);
    // A copy of the state of the draw to come: the last one kept when the state differs from it in the
    // vertex sources only.
    const RasterState* KeepState();

    RasterState& state;
    SoftwareRaster& raster;
    // The parts and the raster states of one lot of the raster's work (see SoftwareRaster::DrawBehind),
    // kept from lot to lot. The parts' draws point at the states, and the pool reads them while the frame
    // is being made, so a state once kept stays as it is. The pool may still read a lot's parts while the
    // next lot is kept, so two sets take turns: the raster is done with a set's lot by the time it comes
    // round again.
    struct Lot {
        std::vector<std::unique_ptr<Part>> parts;
        std::size_t used = 0; // of them in the lot
        RecentPeak partsTaken;
        std::vector<std::unique_ptr<RasterState>> states;
        std::size_t statesUsed = 0; // of them in the lot
        RecentPeak statesTaken;
    };
    std::array<Lot, 2> lots;
    std::size_t lot = 0;     // the one being kept
    std::uint64_t frame = 0; // the raster's number when it began
    bool open = false;       // the last part takes more draws
    // Indices and vertices kept in this lot and in the one before, for the size of a part.
    std::size_t frameWork = 0;
    std::size_t lastFrameWork = 0;
    std::size_t frameBytes = 0; // KeptBytes
    // The work of the last few frames.
    std::array<std::size_t, 4> recentWork{};
    std::size_t recentAt = 0;
};
