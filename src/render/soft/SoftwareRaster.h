// The pixel half of the software renderer: scan-converts projected triangles into the colour and depth
// targets of the raster state through one of the span fillers, and draws plain lines.
//
// Triangles and lines are not drawn when they arrive. They are recorded, with the filler and textures they
// are drawn with, and sorted into tiles of the target by the pixels they may touch; a draw that lies in one
// tile, or in two, goes into them whole, and each tile draws those of its triangles that reach into it.
// Finish draws the tiles on the worker pool, each taken by the first thread that is free, the busiest
// first; every tile runs its own triangles and lines in the order they came. A pixel lies in one tile only,
// and a tile draws its pixels of a triangle exactly as a walk of the whole triangle would, so the pixels are
// the same, bit for bit, for any number of tiles or threads. With one thread the whole target is one tile,
// drawn every few thousand triangles while their vertices are still in the cache. With several, a thread
// draws a tile in colour and depth buffers of its own, which stay in its cache, and then writes the tile's
// colour to the target in whole lines past the caches; its depth goes back only where something reads it
// later.
//
// A frame may hold parts whose work is recorded later, on the pool, several parts at once, each into a
// store of its own, and its work takes the part's place in the frame's order. Each part that nothing more
// can join goes to the pool at once, while the frame is still being made, and the first free worker takes
// it; the tiles follow the last part, each drawing the segments in order as they come to be recorded. The
// vertex pipeline's work runs on every core that way, beside the making of the frame.
//
// A frame too large to keep whole is drawn in lots (DrawBehind): the tiles of the work so far go to the
// pool behind its parts, and the parts of the next lot are recorded while they draw. Each tile draws its
// lots in their order; at most LotsHeld lots are held at a time, so that the recording goes on while the
// lot just handed over still waits for its last parts and the one before it still draws. A thread takes
// first the tiles it drew of the lot before, whose pixels are still in its cache.
#pragma once

#include "platform/Rect.h"
#include "render/soft/RasterState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct RasterSegment;
struct TileTarget;
class SoftwareRaster;

// The tiles a draw's vertices lie in: one (second -1) or two side by side or one above the other, the
// second from the pixel column or row boundary on (rows tells which); none where first is -1.
struct StoredTiles {
    int first = -1;
    int second = -1;
    bool rows = false;
    int boundary = 0;
};

// Records triangles and lines, with the filler and textures of the raster state, into a store of work.
class RasterRecorder {
public:
    // Records into the segment, for a part (see SoftwareRaster::Part), from its start: it forgets what it
    // held.
    RasterRecorder(RasterState& rasterState, RasterSegment& into);
    ~RasterRecorder() = default;
    RasterRecorder(const RasterRecorder&) = delete;
    RasterRecorder& operator=(const RasterRecorder&) = delete;

    // The span filler of the row with the state's bound textures: SpanFiller::None when the row draws no
    // triangles or a texture it needs is missing.
    static SpanFiller ChooseFiller(const RasterState& state, int row);
    // Makes the row current for the triangles that follow and chooses its span filler from the bound
    // textures (ChooseFiller). The filler and the textures bound now are those the following triangles
    // are drawn with.
    SpanFiller SelectFiller(int row);

    // Projected vertices (see ClipVertex) inside the target, as the pipeline's projection leaves them, in
    // its winding; back-facing triangles are dropped.
    void DrawTriangle(const ClipVertex* a, const ClipVertex* b, const ClipVertex* c);
    // Projected end points; the colour is the first vertex's. No depth test or write.
    void DrawLine(const ClipVertex* a, const ClipVertex* b);

    // Room for count (at most MaxDrawVertices) transformed vertices of bytes each (a PlainVertex or a whole
    // ClipVertex, see VertexBytes) that stay put until the recorded work is finished, so that triangles of
    // a draw can name them by index; first is the index of the first.
    std::byte* ReserveVertices(int count, int bytes, std::uint32_t& first);
    // Gives back the room of the latest reservation when no triangle names its vertices.
    void ReleaseVertices(int count, int bytes);
    // Triangles of the vertices ReserveVertices gave at first, of bytes each, three indices each from
    // there, in order. storedCount, where it is not 0, is how many vertices from there the triangles may
    // name, all of them inside the view: the triangles of a draw whose vertices lie in one tile, or in two
    // side by side or one above the other, are binned there together.
    void DrawStoredTriangles(const std::byte* vertices, int bytes, std::uint32_t first,
                             const std::uint16_t (*triangles)[3], int count, int storedCount = 0);
    // The rectangle of four stored vertices of bytes each from first on, its sides along the axes, the
    // first at its top left and the others clockwise, its texture upright on it: the pixels of the
    // triangles (0, 1, 2) and (0, 2, 3), copied from the texture without depth. Texels that fail the alpha
    // test are left out.
    void DrawStoredQuad(std::uint32_t first, int bytes);

    // Changes whenever the stored vertices go or stop being those that later triangles may name.
    std::uint64_t GetRecordingNumber() const;

protected:
    // For the raster itself, which opens its segments as work comes.
    explicit RasterRecorder(RasterState& rasterState, SoftwareRaster& frame);

    // The segment recorded into, opened for the raster's own work when it has none.
    RasterSegment& Segment();
    // The state's target is there and of the size the frame's tiles were chosen for.
    bool FitsFrame() const;
    bool CanRecordTriangles() const;
    bool Record(const PlainVertex& a, const PlainVertex& b, const PlainVertex& c, std::uint32_t ia, std::uint32_t ib,
                std::uint32_t ic);
    // The index of the set-up (filler and textures) of what is recorded now.
    std::uint32_t CurrentSetup(RasterSegment& into);
    void Recorded();
    // The tiles storedCount stored vertices from first on lie in, worked out once for the batches of a draw.
    StoredTiles TilesOfStored(RasterSegment& into, const std::byte* stored, int bytes, std::uint32_t first,
                              int storedCount);

    RasterState& state;
    RasterSegment* segment = nullptr;
    SoftwareRaster* frame = nullptr; // null for a part
    // The latest draw's vertices (by the recording, where they are, the first and the count) and the tiles
    // they lie in.
    struct StoredDraw {
        std::uint64_t recording = 0;
        const std::byte* vertices = nullptr;
        std::uint32_t first = 0;
        int count = 0;
        StoredTiles tiles;
    };
    StoredDraw lastStored;
};

class SoftwareRaster : public RasterRecorder {
public:
    explicit SoftwareRaster(RasterState& rasterState);
    ~SoftwareRaster();

    // On more than one thread the frame is drawn in tiles of this many pixels, each by one thread.
    static constexpr int TileWidth = 256;
    static constexpr int TileHeight = 32;
    // The lots of recorded work a frame holds at most: one being recorded while those before it draw. A
    // lot's tiles wait for its last parts to be recorded; with two lots the recording would stop there
    // for the lot before as well, and the workers would run out of parts to record.
    static constexpr int LotsHeld = 3;

    // What every tile does to its pixels before the work recorded after it: the start of a frame. Copies
    // come from buffers of the target's size that stay put until the work is finished.
    struct FrameStart {
        bool clearDepth = false;
        std::uint32_t depth = 0;
        const std::uint32_t* colourFrom = nullptr;
        const std::uint32_t* depthFrom = nullptr;
    };
    void StartFrame(const FrameStart& start);

    // Work recorded when the frame is drawn, in its place in the frame's order.
    class Part {
    public:
        // Records the part's triangles and lines through a RasterRecorder made on the segment, on
        // whichever thread the pool gives it, beside other parts. It reads nothing that another thread
        // may change meanwhile.
        virtual void Record(RasterSegment& into) = 0;

    protected:
        ~Part() = default;
    };
    // The part's work comes after everything recorded so far and before everything recorded after it.
    // The part stays alive until the work is finished or discarded, and unchanged from the moment
    // anything comes after it: from then on the pool may record it. The parts before it go to the pool
    // now, or, held, with those of the next AddPart or HandOverAll: parts added one right after the
    // other go over together, in one hand-over.
    enum class HandOver { Now, Held };
    void AddPart(Part& part, HandOver handOver = HandOver::Now);
    // Every part added so far is whole and goes to the pool now; the raster's own work or a part that
    // comes next goes after them.
    void HandOverAll();
    // Nothing came after the part so far.
    bool EndsWith(const Part& part) const;

    // Hands everything recorded so far over to be drawn into the targets on the pool while the frame goes
    // on: what comes after it draws after it in every tile. Before it returns, the oldest lot of work
    // handed over (that of LotsHeld - 1 DrawBehinds before) has been drawn and its room is free again, so
    // that the frame holds at most LotsHeld lots of recorded work; meanwhile this thread takes a share of
    // the pool's work. Where the pool cannot take the tiles (one thread, one tile, the pool busy
    // elsewhere) it draws them at once, as Finish does. The targets must stay as they are until the frame
    // is finished.
    void DrawBehind();

    // Draws everything recorded into the targets of the raster state and forgets it. The targets, the
    // viewport size and the textures recorded with the triangles must be as they were while recording.
    void Finish();
    // Finish, and as each tile is drawn, tileDrawn(rectangle, pixels, pitch) is called for its pixels on
    // the thread that drew it, while they are in its cache, several tiles at once: the tile's finished
    // colour from pixels on, in rows pitch pixels apart (the colour target holds the same). True when the
    // tiles ran, so that every pixel of the target went through tileDrawn.
    //
    // With DepthAfter::Dropped nothing reads the depth target after this (the frame ends here, and the
    // next one starts from cleared or copied depth): the tiles may keep their depth to themselves and
    // leave the depth target as it was.
    //
    // rowsFirst is work of the thread that calls Finish that needs only some rows of the frame finished
    // (text over the frame, and those rows to the window): the tiles that reach into rows top ... bottom - 1
    // go early, right after the busiest tile for each thread, and once each of them is drawn and through
    // tileDrawn, that thread does the work between its own tiles while the other threads draw the rest.
    // It is done at most once, only on that thread, and only where the tiles take the order of the frame
    // before: not with one tile, on the first frame or on new tiles. Whether it was done, the work itself
    // has to tell; if not, the caller does it after.
    using TileDrawn = std::function<void(const Platform::Rect& tile, const std::uint32_t* pixels, int pitch)>;
    enum class DepthAfter { Kept, Dropped };
    struct RowsFirst {
        int top = 0;
        int bottom = 0;
        std::function<void()> work;
    };
    bool Finish(const TileDrawn& tileDrawn, DepthAfter depthAfter = DepthAfter::Kept,
                const RowsFirst* rowsFirst = nullptr);
    // Forgets the recorded work without drawing it.
    void Discard();
    bool HasWork() const;
    // The memory the raster's own recorded work holds (not that of the parts) since it was last handed
    // over: its transformed vertices, binned triangles, lines and set-ups.
    std::size_t KeptBytes() const;
    // Changes whenever the recorded work is handed over (DrawBehind), finished or discarded. Parts added
    // before a change may be read until the one after it.
    std::uint64_t GetFrameNumber() const;
    // Between frames: the stores kept for the work of the frames to come go, with all their room, which
    // the next frame makes again. The bytes they held; none while a frame is being made.
    std::size_t GiveBackRoom();

private:
    friend class RasterRecorder;
    struct Frame;
    struct Batch;

    // Hands the parts that are whole to the workers, who record them while the frame goes on: those of
    // the pieces before whole, or every piece but the last.
    void HandOverParts();
    void HandOverParts(std::size_t whole);
    // Waits for the parts handed over; they are recorded then.
    void JoinRecording();
    void PartsRecorded();
    // The tiles' order, the busiest first, from their work.
    void OrderTiles();
    // The tiles for the target, chosen when the first work of a frame comes.
    void StartTiles();
    // A segment for the raster's own work, or for a part, which its recorder starts.
    RasterSegment& OpenSegment(bool forPart = false);
    // The targets are those the work was recorded for.
    bool FitsTarget() const;
    // Draws the frame's segments into their tiles, each then going to tileDrawn if there is one.
    void DrawTiles(const TileDrawn* tileDrawn, DepthAfter depthAfter, const RowsFirst* rowsFirst = nullptr);
    // The tiles' order is known, from the frame before or chosen now.
    bool TilesOrdered() const;
    // Gives the lot's tiles to the pool's run after its parts; false when the run has no room for them.
    bool HandOverTiles(Batch& batch);
    // The lot's segments are drawn, or were never handed over: its room is taken again.
    void Recycle(Batch& batch);
    // The lot's segments are whole, the targets taken, and its tiles are to go to tileDrawn if there is
    // one and keep the depth or not.
    void PrepareTiles(Batch& batch, const TileDrawn* tileDrawn, DepthAfter depthAfter);
    // The targets the tiles of the frame draw into, taken as the first of them go.
    void TakeWholeTarget();
    // Moves the tiles that reach into the rows to the front of the tile order, after the busiest tile for
    // each thread; the tiles keep their order otherwise.
    void PutRowsFirst(const RowsFirst& rows);
    // The lot's work in one tile, on whichever thread the pool gives it, once the lots before have drawn it.
    void DrawTile(const Batch& batch, int tile) const;
    // One tile of several drawn in buffers of the thread's own, from the start of the frame when there is
    // one, and then put into the targets.
    void DrawOwnTile(const Batch& batch, const TileTarget& target, int tile) const;
    // With one tile, draws what was recorded so far once there is enough of it, while the triangles'
    // vertices are still in the cache; the pixels are those of drawing it all at the end.
    void DrawSoFar();
    // The targets of the raster state, all of them.
    TileTarget WholeTarget() const;
    // The part of the frame's targets one tile of several draws.
    TileTarget TileOf(int tile) const;
    // The pixels the tiles keep between lots go into the frame's targets (once the lots are drawn).
    void PutKeptTiles();

    std::unique_ptr<Frame> work;
};
