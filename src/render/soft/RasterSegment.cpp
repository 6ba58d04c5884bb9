// The software rasteriser's stores of recorded work: the vertex blocks, the tiling of the target and the
// segments whose bins hold each tile's work in the order it came.
#include "render/soft/SoftRasterLocal.h"

#include <algorithm>
#include <atomic>

namespace {

// Vertex blocks start with room for this many units of 8 bytes and double up to a block's most. Those of a
// raster's room are of two sizes, each as large as a draw needs where it needs more: a small first one, since
// many segments hold a few vertices only, and then all of one size, so that a segment holds at most the
// rest of its last block beyond its vertices, and any segment's blocks fit any other's.
constexpr std::uint32_t FirstBlockUnits = (std::uint32_t(112) << 10) / VertexBlocks::UnitBytes;
constexpr std::uint32_t FirstSharedBlockUnits = (std::uint32_t(16) << 10) / VertexBlocks::UnitBytes;
constexpr std::uint32_t SharedBlockUnits = (std::uint32_t(64) << 10) / VertexBlocks::UnitBytes;
// How many entries of a tile ahead of the one being drawn its triangle's vertices are fetched.
constexpr std::ptrdiff_t PrefetchAhead = 6;

std::atomic<std::uint64_t> s_segmentNumbers{0};

} // namespace

// ---- The shared room ----

RecordingRoom::~RecordingRoom() { Release(); }

int RecordingRoom::SizeOf(std::size_t bytes) {
    int shift = FirstShift;
    while ((std::size_t(1) << shift) < bytes) {
        ++shift;
    }
    return shift - FirstShift;
}

void* RecordingRoom::Take(std::size_t bytes, std::size_t& granted) {
    const int size = SizeOf(std::max(bytes, LeastBytes));
    if (size >= Sizes) {
        return nullptr;
    }
    granted = std::size_t(1) << (size + FirstShift);
    {
        const std::lock_guard<SpinLock> held(lock);
        Size& of = sizes[size];
        ++of.taken;
        of.mostTaken = std::max(of.mostTaken, of.taken);
        if (!of.kept.empty()) {
            void* room = of.kept.back();
            of.kept.pop_back();
            return room;
        }
    }
    void* room = Platform::AllocatePages(granted);
    if (room == nullptr) {
        const std::lock_guard<SpinLock> held(lock);
        --sizes[size].taken;
    }
    return room;
}

void RecordingRoom::GiveBack(void* room, std::size_t bytes) {
    if (room == nullptr) {
        return;
    }
    const int size = SizeOf(std::max(bytes, LeastBytes));
    const std::lock_guard<SpinLock> held(lock);
    Size& of = sizes[size];
    --of.taken;
    of.kept.push_back(room);
}

void RecordingRoom::EndFrame() {
    std::vector<std::pair<void*, std::size_t>> going;
    {
        const std::lock_guard<SpinLock> held(lock);
        for (int size = 0; size < Sizes; ++size) {
            Size& of = sizes[size];
            const std::size_t wanted = of.recent.Note(of.mostTaken);
            of.mostTaken = of.taken;
            while (!of.kept.empty() && of.taken + of.kept.size() > wanted) {
                going.emplace_back(of.kept.back(), std::size_t(1) << (size + FirstShift));
                of.kept.pop_back();
            }
        }
    }
    for (const auto& [room, bytes] : going) {
        Platform::FreePages(room, bytes);
    }
}

std::size_t RecordingRoom::Release() {
    // The pages go back to the system once the lock is given up, as in EndFrame.
    std::vector<void*> going[Sizes];
    {
        const std::lock_guard<SpinLock> held(lock);
        for (int size = 0; size < Sizes; ++size) {
            going[size].swap(sizes[size].kept);
        }
    }
    std::size_t released = 0;
    for (int size = 0; size < Sizes; ++size) {
        const std::size_t bytes = std::size_t(1) << (size + FirstShift);
        for (void* room : going[size]) {
            Platform::FreePages(room, bytes);
            released += bytes;
        }
    }
    return released;
}

// ---- Vertex blocks ----

VertexBlocks::Block VertexBlocks::Make(std::uint32_t units) {
    Block made;
    std::size_t bytes = std::size_t(units) * UnitBytes;
    if (room != nullptr) {
        made.room = static_cast<std::byte*>(room->Take(bytes, bytes));
    } else {
        made.room = static_cast<std::byte*>(Platform::AllocatePages(bytes));
    }
    if (made.room == nullptr) {
        throw std::bad_alloc();
    }
    made.bytes = bytes;
    made.units = std::uint32_t(std::min<std::size_t>(BlockUnits, bytes / UnitBytes));
    return made;
}

void VertexBlocks::FreeFrom(std::size_t first) {
    for (std::size_t i = first; i < blocks.size(); ++i) {
        if (room != nullptr) {
            room->GiveBack(blocks[i].room, blocks[i].bytes);
        } else {
            Platform::FreePages(blocks[i].room, blocks[i].bytes);
        }
    }
    blocks.resize(std::min(first, blocks.size()));
}

std::byte* VertexBlocks::Reserve(int count, int bytes, std::uint32_t& first) {
    if (count <= 0 || count > MaxDrawVertices || bytes <= 0 || bytes > int(sizeof(ClipVertex))) {
        first = 0;
        return nullptr;
    }
    const std::uint32_t units = std::uint32_t(count) * UnitsOf(bytes);
    if (blocks.empty()) {
        blocks.push_back(Make(std::max(room != nullptr ? FirstSharedBlockUnits : FirstBlockUnits, units)));
        block = 0;
        used = 0;
        filled = 0;
    }
    if (used + units > blocks[block].units) {
        const std::uint32_t previous = blocks[block].units;
        filled += used;
        ++block;
        used = 0;
        // A block too small for the draw, kept from an earlier frame, makes way for one that fits.
        if (block < blocks.size() && blocks[block].units < units) {
            FreeFrom(block);
        }
        if (block == blocks.size()) {
            const std::uint32_t grown = room != nullptr ? SharedBlockUnits : 2 * previous;
            blocks.push_back(Make(std::min(BlockUnits, std::max(units, grown))));
        }
    }
    first = (block << BlockShift) | used;
    std::byte* at = blocks[block].room + std::size_t(used) * UnitBytes;
    used += units;
    return at;
}

void VertexBlocks::CopyAddresses(std::vector<const std::byte*>& to) const {
    to.resize(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        to[i] = blocks[i].room;
    }
}

std::size_t VertexBlocks::HeldBytes() const {
    std::size_t bytes = 0;
    for (const Block& kept : blocks) {
        bytes += kept.bytes;
    }
    return bytes;
}

void VertexBlocks::Clear() {
    const std::size_t kept = room != nullptr ? 0 : blocksTaken.Note(Bytes() > 0 ? block + 1 : 0);
    if (blocks.size() > kept) {
        FreeFrom(kept);
    }
    block = 0;
    used = 0;
    filled = 0;
}

Tiling Tiling::Of(int width, int height, int columnShift, int rowShift, int offset) {
    Tiling tiling;
    tiling.width = std::max(width, 0);
    tiling.height = std::max(height, 0);
    tiling.columnShift = columnShift;
    tiling.rowShift = rowShift;
    const std::int64_t tileWidth = std::int64_t(1) << columnShift;
    const std::int64_t tileHeight = std::int64_t(1) << rowShift;
    tiling.offset = int(std::clamp<std::int64_t>(offset, 0, tileWidth - 1));
    tiling.columns = int((tiling.width + tiling.offset + tileWidth - 1) >> columnShift);
    tiling.rows = int((tiling.height + tileHeight - 1) >> rowShift);
    return tiling;
}

namespace {

// Empties the list, and gives back its room where it is more than twice what the last few recordings took.
template <typename T> void EmptyKeeping(PagedList<T>& list, RecentPeak& taken) {
    const std::size_t kept = taken.Note(list.size());
    list.clear();
    if (list.capacity() > 2 * kept) {
        PagedList<T>().swap(list);
        list.reserve(kept);
    }
}

} // namespace

void RasterSegment::Start(const Tiling& frameTiling) {
    tiling = frameTiling;
    vertices.Clear();
    lines.clear();
    setups.clear();
    quads.clear();
    if (binned.get_allocator().room != nullptr) {
        GiveBackRoom();
        // The entries as they came take their room once, as much as this segment's last few recordings
        // took, rather than growing into it a copy at a time; it goes back when the segment is sealed.
        if (tiling.Count() > 1) {
            binned.reserve(binnedTaken.Most());
        }
    } else {
        EmptyKeeping(binned, binnedTaken);
        EmptyKeeping(tileEntries, entriesTaken);
        EmptyKeeping(runs, runsTaken);
    }
    oneTile = tiling.Count() == 1;
    sealed = false;
    tileEnds.assign(std::size_t(std::max(tiling.Count(), 1)), 0);
    workFrom = 0;
    workEnd = 0;
    setupChanged = true;
    number = ++s_segmentNumbers;
}

void RasterSegment::ForgetDrawn() {
    lines.clear();
    quads.clear();
    binned.clear();
    tileEntries.clear();
    runs.clear();
    std::fill(tileEnds.begin(), tileEnds.end(), 0);
    workFrom = 0;
    workEnd = 0;
    sealed = false;
}

void RasterSegment::GiveBackRoom() {
    vertices.Clear();
    PagedList<Binned>(binned.get_allocator()).swap(binned);
    PagedList<TriangleRecord>(tileEntries.get_allocator()).swap(tileEntries);
    PagedList<TriangleRecord>(runs.get_allocator()).swap(runs);
}

void RasterSegment::Seal() {
    vertices.CopyAddresses(blocks);
    if (oneTile) {
        tileEnds[0] = std::uint32_t(tileEntries.size());
        workFrom = 0;
        workEnd = tileEntries.empty() ? 0 : 1;
        return;
    }
    if (sealed) {
        return;
    }
    // A counting sort, which keeps each tile's entries in the order they came: from the tiles' counts,
    // kept as the entries came, where each tile starts, then every entry to its tile's next place, which
    // leaves each place at the tile's end.
    const int tiles = int(tileEnds.size());
    workFrom = 0;
    while (workFrom < tiles && tileEnds[std::size_t(workFrom)] == 0) {
        ++workFrom;
    }
    workEnd = tiles;
    while (workEnd > workFrom && tileEnds[std::size_t(workEnd - 1)] == 0) {
        --workEnd;
    }
    std::uint32_t at = 0;
    for (int tile = workFrom; tile < workEnd; ++tile) {
        std::uint32_t& end = tileEnds[std::size_t(tile)];
        const std::uint32_t count = end;
        end = at;
        at += count;
    }
    if (workEnd < tiles) {
        std::fill(tileEnds.begin() + workEnd, tileEnds.end(), at);
    }
    tileEntries.resize(binned.size());
    TriangleRecord* const into = tileEntries.data();
    std::uint32_t* const places = tileEnds.data();
    for (const Binned& put : binned) {
        into[places[put.tile]++] = put.entry;
    }
    sealed = true;
    // The entries as they came are not read again: their room serves the segments recorded next.
    if (binned.get_allocator().room != nullptr) {
        binnedTaken.Note(binned.size());
        PagedList<Binned>(binned.get_allocator()).swap(binned);
    }
}

std::size_t RasterSegment::DrawTile(const TileTarget& target, int tile) const {
    if (!MayHaveWorkIn(tile)) {
        return 0;
    }
    const std::byte* const* const table = blocks.data();
    auto Vertex = [table](std::uint32_t index) -> const PlainVertex& {
        return VertexBlocks::In(table[index >> VertexBlocks::BlockShift], index);
    };
    // The vertices of a triangle a few entries on are asked for now: where the target has several tiles, a
    // part recorded on another thread left them in memory, not in this thread's cache, and a small triangle
    // is drawn in less time than they take to come. Most fillers read a vertex's plain part only.
    // With one tile they were transformed just before and are in the cache.
    const std::ptrdiff_t ahead = tiling.Count() > 1 ? PrefetchAhead : 0;
    auto prefetch = [&Vertex](const TriangleRecord& entry) {
        for (const std::uint32_t index : entry.vertices) {
            const char* vertex = reinterpret_cast<const char*>(&Vertex(index));
            __builtin_prefetch(vertex);
            __builtin_prefetch(vertex + 39);
        }
    };
    // A run's triangles hold their tiles' flags beside the set-up's index; others hold none.
    auto triangle = [&](const TriangleRecord& entry) {
        DrawTriangleInTile(target, setups[entry.setup & SetupIndex], Vertex(entry.vertices[0]),
                           Vertex(entry.vertices[1]), Vertex(entry.vertices[2]));
    };
    std::size_t work = 0;
    const TriangleRecord* const end = TileEnd(tile);
    for (const TriangleRecord* entry = TileBegin(tile); entry != end; ++entry) {
        if (ahead > 0 && end - entry > ahead && (entry[ahead].setup & EntryKinds) == 0) {
            prefetch(entry[ahead]);
        }
        if ((entry->setup & EntryKinds) == 0) {
            triangle(*entry);
            ++work;
        } else if ((entry->setup & RunEntry) != 0) {
            // A draw's triangles, each drawn where it reaches into this tile.
            const TriangleRecord* const first = runs.data() + entry->vertices[0];
            const TriangleRecord* const last = first + entry->vertices[1];
            const std::uint32_t here = entry->vertices[2];
            for (const TriangleRecord* in = first; in != last; ++in) {
                if (last - in > PrefetchAhead && (in[PrefetchAhead].setup & here) != 0) {
                    prefetch(in[PrefetchAhead]);
                }
                if ((in->setup & here) != 0) {
                    triangle(*in);
                    ++work;
                }
            }
        } else if ((entry->setup & LineEntry) != 0) {
            DrawLineInTile(target, lines[entry->vertices[0]]);
            ++work;
        } else {
            DrawQuadInTile(target, quads[entry->vertices[0]]);
            ++work;
        }
    }
    return work;
}

bool RasterSegment::StartsByCovering(const TileTarget& target, int tile) const {
    if (!HasWorkIn(tile) || (TileBegin(tile)->setup & QuadEntry) == 0) {
        return false;
    }
    return QuadCoversTile(target, quads[TileBegin(tile)->vertices[0]]);
}

std::size_t RasterSegment::KeptBytes() const {
    return vertices.Bytes() + binned.size() * sizeof(Binned) +
           (tileEntries.size() + runs.size()) * sizeof(TriangleRecord) + lines.size() * sizeof(LineRecord) +
           quads.size() * sizeof(QuadLayout) + setups.size() * sizeof(DrawSetup);
}

std::size_t RasterSegment::HeldBytes() const {
    return vertices.HeldBytes() + binned.capacity() * sizeof(Binned) +
           (tileEntries.capacity() + runs.capacity()) * sizeof(TriangleRecord) + lines.capacity() * sizeof(LineRecord) +
           quads.capacity() * sizeof(QuadLayout) + setups.capacity() * sizeof(DrawSetup) +
           tileEnds.capacity() * sizeof(std::uint32_t) + blocks.capacity() * sizeof(const std::byte*);
}
