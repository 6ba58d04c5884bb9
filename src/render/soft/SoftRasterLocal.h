// Private to the rasteriser: the recorded work of a frame, the drawing of one tile of it, the stepping
// state of one span and the span fillers that consume it.
#pragma once

#include "core/SpinLock.h"
#include "platform/system/PageMemory.h"
#include "render/soft/RasterState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// floor(value) as an integer, for values well inside the range of int.
inline int FloorToInt(double value) {
#if defined(__SSE2__)
    const int truncated = _mm_cvttsd_si32(_mm_set_sd(value));
#else
    const int truncated = static_cast<int>(value);
#endif
    return truncated - (value < double(truncated) ? 1 : 0);
}

// Texture coordinates in texels with 12 fraction bits.
constexpr double TexelScale = 4096.0;

// To the nearest integer, ties to even (the default rounding mode), without a library call.
inline std::int64_t RoundNearest(double value) {
#if defined(__SSE2__) && defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(value));
#else
    return std::llrint(value);
#endif
}

// The textures a span filler samples: the base texture's level chosen for the triangle, the lightmap
// and the mask.
struct FillerSamplers {
    SamplerLevel base;
    SamplerLevel lightmap;
    SamplerLevel mask;
};

// Fixed-point stepping of one span. Depth is z * 2^24; texture coordinates are texels with 12 fraction
// bits; colour lanes hold a channel c (0 ... 255) as c * 64 in the byte order of a pixel (blue, green,
// red, alpha) and step with signed saturation.
struct SpanState {
    std::uint32_t* colour = nullptr;
    std::uint32_t* depth = nullptr;
    std::uint32_t z = 0;
    std::uint32_t dz = 0; // a signed step added modulo 2^32
    std::int16_t lanes[4] = {};
    std::int16_t laneSteps[4] = {};
    std::uint32_t u0 = 0, v0 = 0, du0 = 0, dv0 = 0;
    std::uint32_t u1 = 0, v1 = 0, du1 = 0, dv1 = 0;
    std::uint32_t u2 = 0, v2 = 0, du2 = 0, dv2 = 0;
};

// Runs the filler over n pixels from the span state's addresses, advancing every address and step.
void RunSpanFiller(SpanFiller filler, SpanState& span, int n, const FillerSamplers& samplers);
// The same filler in plain channel-by-channel arithmetic, which the vector one must match bit for bit.
void RunReferenceFiller(SpanFiller filler, SpanState& span, int n, const FillerSamplers& samplers);

// ---- Recorded work ----

// What a recorded triangle is drawn with: its filler and the textures bound when it was recorded.
struct DrawSetup {
    SpanFiller filler = SpanFiller::None;
    BaseSampler stage0;
    SamplerLevel stage1;
    SamplerLevel stage2;
};

// An entry of a tile's bin: a triangle, by its vertices in the vertex blocks and its draw set-up; or, with a
// kind's bit in the set-up's place, an upright quad or a line, by its index, or a run of a draw's triangles,
// by the first of them among the segment's runs, their count and the flag of those that reach into the tile.
struct TriangleRecord {
    std::uint32_t vertices[3];
    std::uint32_t setup;
};
constexpr std::uint32_t QuadEntry = 0x80000000u;
constexpr std::uint32_t LineEntry = 0x40000000u;
constexpr std::uint32_t RunEntry = 0x20000000u;
constexpr std::uint32_t EntryKinds = QuadEntry | LineEntry | RunEntry;
// A triangle of a run, of a draw over one tile or two, holds beside its set-up which of them it reaches
// into; the run's entry in a tile's bin holds the one to look for in its last place. A segment's set-ups
// are far fewer than the bits below.
constexpr std::uint32_t RunInFirst = 0x10000000u;
constexpr std::uint32_t RunInSecond = 0x08000000u;
constexpr std::uint32_t SetupIndex = RunInSecond - 1;

// A line as Bresenham's algorithm walks it: integer end points inside the target and the colour.
struct LineRecord {
    std::int32_t x0, y0, x1, y1;
    std::uint32_t colour;
};

// An upright screen rectangle of a screen-sprite set-up, laid out once, when it is recorded: the level of
// its texture, the pixels it covers (columns first ... last of rows firstRow ... endRow - 1) and how a
// pixel's column and row give its texel, in texels of the level with 12 fraction bits. Each tile works out
// the texels of its own part.
struct QuadLayout {
    SamplerLevel level;
    int first = 0;
    int last = 0;
    int firstRow = 0;
    int endRow = 0;
    double u = 0.0, x = 0.0, du = 0.0, scaleU = 0.0; // u at pixel column x, and its step per column
    double v = 0.0, y = 0.0, dv = 0.0, scaleV = 0.0; // v at pixel row y, and its step per row

    // The texel coordinate of the centre of pixel column (or row) at, scaled to fixed point.
    double U(int at) const { return (u + (at + 0.5 - x) * du) * scaleU; }
    double V(int at) const { return (v + (at + 0.5 - y) * dv) * scaleV; }
};

// The most of some room the last few recordings took: what is kept for the next ones, so that room made
// for a busy view goes back once the views are quieter again.
class RecentPeak {
public:
    // Notes what a recording took; gives the most any of the last few took.
    std::size_t Note(std::size_t taken) {
        recent[next] = taken;
        next = (next + 1) % Recordings;
        return Most();
    }
    // The most any of the last few recordings took.
    std::size_t Most() const { return *std::max_element(std::begin(recent), std::end(recent)); }

private:
    static constexpr std::size_t Recordings = 8;
    std::size_t recent[Recordings] = {};
    std::size_t next = 0;
};

// The room of a raster's recorded work, shared by all its segments: room is taken as a segment records and
// given back once its work is drawn, so that it goes where the work of the next lot is, whichever segment
// that is. Room comes in whole pages of the system's, in sizes of a power of two; what is given back stays
// for the room taken next, up to what the last few frames took at most of each size, and the rest goes
// back to the system as each frame ends. Any thread may take and give back at once.
class RecordingRoom {
public:
    // Room of less than this comes from the heap, not from here.
    static constexpr std::size_t LeastBytes = std::size_t(4) << 10;

    RecordingRoom() = default;
    ~RecordingRoom();
    RecordingRoom(const RecordingRoom&) = delete;
    RecordingRoom& operator=(const RecordingRoom&) = delete;

    // Room of at least bytes (LeastBytes or more); granted tells how much it is.
    void* Take(std::size_t bytes, std::size_t& granted);
    // Room Take gave, of the bytes it asked for or was granted.
    void GiveBack(void* room, std::size_t bytes);
    // A frame ended: room none of the last few frames needed goes back to the system.
    void EndFrame();
    // Everything given back goes to the system; the bytes it held.
    std::size_t Release();

private:
    static constexpr int FirstShift = 12; // LeastBytes
    static constexpr int Sizes = 48 - FirstShift;
    static int SizeOf(std::size_t bytes);
    struct Size {
        std::vector<void*> kept;
        std::size_t taken = 0;     // pieces out now
        std::size_t mostTaken = 0; // the most out at once since the frame began
        RecentPeak recent;
    };
    // Every thread that records takes it for each block or list it gets or gives back, for a few list
    // operations at a time.
    SpinLock lock;
    Size sizes[Sizes];
};

// The allocator of the recorded work's large lists: room of PagedBytes or more comes in whole pages of the
// system's, which go back to it as soon as the list lets them go (see Platform::AllocatePages); less comes
// from the heap. A list of a raster's segment takes its room of LeastBytes or more from the raster's
// RecordingRoom instead.
template <typename T> struct PageAllocator {
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    static constexpr std::size_t PagedBytes = std::size_t(64) << 10;

    PageAllocator() = default;
    explicit PageAllocator(RecordingRoom* shared) : room(shared) {}
    template <typename U> PageAllocator(const PageAllocator<U>& other) : room(other.room) {}
    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        std::size_t granted = 0;
        void* taken = room != nullptr && bytes >= RecordingRoom::LeastBytes ? room->Take(bytes, granted)
                      : bytes < PagedBytes                                  ? ::operator new(bytes)
                                                                            : Platform::AllocatePages(bytes);
        if (taken == nullptr) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(taken);
    }
    void deallocate(T* taken, std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (room != nullptr && bytes >= RecordingRoom::LeastBytes) {
            room->GiveBack(taken, bytes);
        } else if (bytes < PagedBytes) {
            ::operator delete(taken);
        } else {
            Platform::FreePages(taken, bytes);
        }
    }
    // An entry made without a value is left as it is: every list that grows by resize writes each entry it
    // grew by straight after, so a cleared one would only be written twice.
    template <typename U> void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    template <typename U> bool operator==(const PageAllocator<U>& other) const { return room == other.room; }

    RecordingRoom* room = nullptr;
};
template <typename T> using PagedList = std::vector<T, PageAllocator<T>>;

// Transformed vertices kept for the frame, in blocks that never move, so that a draw's vertices stay where
// the pipeline wrote them while later draws add more. A draw keeps each vertex whole (a ClipVertex) or its
// plain part only (see VertexBytes), so the blocks are counted in units of 8 bytes: an index names a
// vertex's block in the bits above BlockShift and its first unit in the bits below. A block holds at
// most MaxDrawVertices whole vertices; blocks start small and grow, since a part of a frame may hold a few
// vertices only. A block is whole pages of the system's, not cleared when it is made: the pipeline writes
// every vertex it reserves, and pages of room never used are never touched. The blocks of a raster's
// segment come from the raster's RecordingRoom and go back to it when the vertices are forgotten.
class VertexBlocks {
public:
    static constexpr std::size_t UnitBytes = 8;
    static constexpr int BlockShift = 18;
    static constexpr std::uint32_t BlockUnits = 1u << BlockShift;
    static_assert(sizeof(PlainVertex) % UnitBytes == 0 && sizeof(ClipVertex) % UnitBytes == 0);
    static_assert(std::size_t(MaxDrawVertices) * sizeof(ClipVertex) <= BlockUnits * UnitBytes);

    explicit VertexBlocks(RecordingRoom* shared = nullptr) : room(shared) {}
    ~VertexBlocks() { FreeFrom(0); }
    VertexBlocks(const VertexBlocks&) = delete;
    VertexBlocks& operator=(const VertexBlocks&) = delete;

    // The units a vertex of bytes takes: the step from its index to the next vertex's.
    static constexpr std::uint32_t UnitsOf(int bytes) { return std::uint32_t(std::size_t(bytes) / UnitBytes); }
    // The vertex of the index in its block, whose room starts at block.
    static const PlainVertex& In(const std::byte* block, std::uint32_t index) {
        return *reinterpret_cast<const PlainVertex*>(block + std::size_t(index & (BlockUnits - 1)) * UnitBytes);
    }

    // count vertices of bytes each (a multiple of UnitBytes, at most a ClipVertex) in one block; first is
    // the index of the first, and the next one's is first + UnitsOf(bytes).
    std::byte* Reserve(int count, int bytes, std::uint32_t& first);
    // Gives back the last count vertices of bytes each of the latest reservation, when nothing refers to
    // them.
    void Release(int count, int bytes) { used -= std::min(used, std::uint32_t(std::max(count, 0)) * UnitsOf(bytes)); }
    const PlainVertex& At(std::uint32_t index) const { return In(blocks[index >> BlockShift].room, index); }
    // The blocks' addresses, block by block.
    void CopyAddresses(std::vector<const std::byte*>& to) const;
    // Forgets the vertices. Blocks of the raster's room go back to it; otherwise the blocks stay for the
    // next frame, but those none of the last few frames needed go back.
    void Clear();
    // The bytes of the vertices held since the last Clear.
    std::size_t Bytes() const { return (filled + used) * UnitBytes; }
    // The room of the blocks, held or not.
    std::size_t HeldBytes() const;

private:
    struct Block {
        std::byte* room = nullptr;
        std::uint32_t units = 0;
        std::size_t bytes = 0;
    };
    // Room for at least units units, at most BlockUnits.
    Block Make(std::uint32_t units);
    // The blocks from first on go.
    void FreeFrom(std::size_t first);

    RecordingRoom* room = nullptr;
    std::vector<Block> blocks;
    std::uint32_t block = 0; // the block being filled
    std::uint32_t used = 0;  // units used in it
    std::size_t filled = 0;  // units in the blocks before it
    RecentPeak blocksTaken;
};

// How the target is cut into tiles: squares of 1 << shift pixels a side, in rows of columns tiles, the last
// ones in a row or column cut short by the target's edge. The columns may start offset pixels left of the
// target, the first one cut short by its left edge, so that the tiles' rows start on a cache line of the
// target. One tile covers the whole target where the pool has one thread.
struct Tiling {
    int width = 0;
    int height = 0;
    int columnShift = 0; // a tile is 1 << columnShift pixels wide
    int rowShift = 0;    // and 1 << rowShift pixels high
    int offset = 0;      // less than a tile's width
    int columns = 0;
    int rows = 0;

    static Tiling Of(int width, int height, int columnShift, int rowShift, int offset = 0);
    int Count() const { return columns * rows; }
    bool operator==(const Tiling&) const = default;
    // The column of tiles of pixel column x, and the first pixel column of a column of tiles (which may
    // lie left of the target).
    int ColumnOf(int x) const { return (x + offset) >> columnShift; }
    int LeftOf(int column) const { return (column << columnShift) - offset; }
    // The row of tiles of pixel row y, and the first pixel row of a row of tiles.
    int RowOf(int y) const { return y >> rowShift; }
    int TopOf(int row) const { return row << rowShift; }
};

// The part of the targets one tile draws: columns left ... right - 1 of rows top ... bottom - 1.
struct TileTarget {
    std::uint32_t* colour = nullptr;
    int colourPitch = 0;
    std::uint32_t* depth = nullptr;
    int depthPitch = 0;
    int width = 0;
    int height = 0;
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    // The frame's pixel that colour and depth point at: (0, 0) for the frame's own targets, the tile's
    // corner for a thread's buffers of one tile, which hold only the tile.
    int originLeft = 0;
    int originTop = 0;

    // The pixel of the frame's column x in row y. The offset is worked out before it meets the pointer,
    // so that a buffer of one tile is never pointed at outside itself.
    std::uint32_t* ColourAt(int x, int y) const {
        return colour + (std::ptrdiff_t(y - originTop) * colourPitch + (x - originLeft));
    }
    std::uint32_t* DepthAt(int x, int y) const {
        return depth + (std::ptrdiff_t(y - originTop) * depthPitch + (x - originLeft));
    }
};

// Recorded work in the order it came, sorted into the tiles it may touch: what the raster records itself,
// or a part of the frame recorded on the pool.
struct RasterSegment {
    // Room of size LeastBytes or more comes from the shared room when there is one.
    explicit RasterSegment(RecordingRoom* shared = nullptr)
        : vertices(shared), binned(PageAllocator<Binned>(shared)), tileEntries(PageAllocator<TriangleRecord>(shared)),
          runs(PageAllocator<TriangleRecord>(shared)) {}

    VertexBlocks vertices;
    std::vector<LineRecord> lines;
    std::vector<DrawSetup> setups;
    std::vector<QuadLayout> quads;
    Tiling tiling;
    // The set-up of what is recorded next differs from the last one stored.
    bool setupChanged = true;
    // Changes whenever the vertices are forgotten, so that no draw takes over vertices that went.
    std::uint64_t number = 0;
    // The vertex blocks' addresses, taken just before the tiles draw.
    std::vector<const std::byte*> blocks;

    // Ready for work in tiles of the tiling; forgets everything recorded.
    void Start(const Tiling& frameTiling);
    // The work goes; the vertices, set-ups and numbering stay for what is recorded next.
    void ForgetDrawn();
    // Its work is drawn: the room of its vertices and entries goes back to the shared room, where there
    // is one.
    void GiveBackRoom();
    // An entry as it came, with its tile.
    struct Binned {
        TriangleRecord entry;
        std::uint32_t tile;
    };
    // What an entry of a tile takes, as it came and sorted into its tile.
    static constexpr std::size_t EntryBytes = sizeof(Binned) + sizeof(TriangleRecord);

    // Puts an entry into a tile, after the tile's entries so far.
    void Put(const TriangleRecord& entry, int tile) {
        if (oneTile) {
            tileEntries.push_back(entry);
        } else {
            binned.push_back({entry, std::uint32_t(tile)});
            ++tileEnds[std::size_t(tile)];
        }
    }
    // With one tile, the tile's entries, which the binning may fill itself.
    PagedList<TriangleRecord>& OneTileEntries() { return tileEntries; }
    // With several tiles, the entries as they came and how many of them each tile has, which the binning
    // may fill itself: every entry it adds counts in its tile.
    PagedList<Binned>& SeveralTileEntries() { return binned; }
    std::uint32_t* TileCounts() { return tileEnds.data(); }
    // With several tiles, the triangles of draws that lie in one tile or two, in the order they came, which
    // the binning may fill itself: each tile's bin names a draw's by one entry (RunEntry).
    PagedList<TriangleRecord>& Runs() { return runs; }
    // The entries so far.
    std::size_t EntryCount() const { return oneTile || sealed ? tileEntries.size() : binned.size(); }
    // The work so far is whole: its entries go to their tiles and the vertex blocks' addresses are taken,
    // so that the tiles may be drawn. Sealing it again changes nothing; nothing is put into it after it is
    // sealed but after ForgetDrawn or Start. The entries as they came go back to the shared room.
    void Seal();

    // Once sealed: draws its work in the tile, in the order it came. Returns how many triangles, lines and
    // quads that was, the tile's share of the work.
    std::size_t DrawTile(const TileTarget& target, int tile) const;
    // Whether its first work in the tile is a quad that covers the tile whole (QuadCoversTile); false when
    // it has none there.
    bool StartsByCovering(const TileTarget& target, int tile) const;
    std::size_t EntriesIn(int tile) const { return MayHaveWorkIn(tile) ? TileEnd(tile) - TileBegin(tile) : 0; }
    bool HasWorkIn(int tile) const { return EntriesIn(tile) > 0; }
    // The memory its recorded work holds: vertices, entries, lines, quads and set-ups.
    std::size_t KeptBytes() const;
    // The room it holds for its work, used or kept for later work.
    std::size_t HeldBytes() const;

private:
    // Whether the tile lies between the first and the last tile with entries, which tells most tiles it
    // has nothing for from the segment alone, without reading where the tile's entries are.
    bool MayHaveWorkIn(int tile) const { return unsigned(tile - workFrom) < unsigned(workEnd - workFrom); }
    const TriangleRecord* TileBegin(int tile) const {
        return tileEntries.data() + (tile > 0 ? tileEnds[size_t(tile - 1)] : 0);
    }
    const TriangleRecord* TileEnd(int tile) const { return tileEntries.data() + tileEnds[size_t(tile)]; }

    // Entries as they came, each with its tile (one over several tiles is there once for each), and once
    // sealed the same tile by tile, each tile's in the order they came, so that a tile reads its own in one
    // sweep; with one tile they go straight to the tile. The room held is what recent recordings took, not
    // the most any tile once had.
    bool oneTile = true;
    bool sealed = false; // with several tiles: the entries are in their tiles
    PagedList<Binned> binned;
    PagedList<TriangleRecord> tileEntries;
    PagedList<TriangleRecord> runs;
    // Until sealed, how many entries each tile has; then where each tile's entries end in tileEntries.
    std::vector<std::uint32_t> tileEnds;
    // Once sealed: the tiles workFrom ... workEnd - 1 hold all its entries; none before.
    int workFrom = 0;
    int workEnd = 0;
    RecentPeak binnedTaken;
    RecentPeak entriesTaken;
    RecentPeak runsTaken;
};

// How a triangle is set up: small ones in single precision unless the full set-up is asked for.
enum class TriangleSetup { Fitting, Full };

// Draws what of the triangle or line lies in the tile, exactly as drawing it whole would there.
void DrawTriangleInTile(const TileTarget& target, const DrawSetup& setup, const PlainVertex& a, const PlainVertex& b,
                        const PlainVertex& c, TriangleSetup how = TriangleSetup::Fitting);
void DrawLineInTile(const TileTarget& target, const LineRecord& line);
// The level of the base texture a triangle (or a quad, by three of its corners) is drawn with: from the
// ratio of its area in texels of the top level to its area in pixels.
SamplerLevel ChooseLevel(const BaseSampler& stage, const PlainVertex& a, const PlainVertex& b, const PlainVertex& c);
// Lays out the rectangle from three of its corners, top left, top right and bottom right, in a target of
// width x height pixels. False when it has no pixel there.
bool LayQuad(const BaseSampler& stage, const PlainVertex& topLeft, const PlainVertex& topRight,
             const PlainVertex& bottomRight, int width, int height, QuadLayout& quad);
void DrawQuadInTile(const TileTarget& target, const QuadLayout& quad);
// Whether drawing the quad would write every pixel of the tile, each with a texel that passes the alpha
// test, so that nothing of the tile's colour before it shows afterwards.
bool QuadCoversTile(const TileTarget& target, const QuadLayout& quad);
