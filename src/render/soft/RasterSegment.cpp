// The software rasteriser's stores of recorded work: the vertex blocks, the tiling of the target and the
// segments whose bins hold each tile's work in the order it came.
#include "render/soft/SoftRasterLocal.h"

#include <algorithm>
#include <atomic>

namespace {

// Vertex blocks start with room for this many vertices and double up to MaxDrawVertices.
constexpr std::uint32_t FirstBlockSize = 2048;

std::atomic<std::uint64_t> s_segmentNumbers{0};

} // namespace

ClipVertex* VertexBlocks::Reserve(int count, std::uint32_t& first) {
    if (count <= 0 || count > int(BlockSize)) {
        first = 0;
        return nullptr;
    }
    auto make = [](std::uint32_t size) {
        const std::size_t bytes = std::size_t(size) * sizeof(ClipVertex);
        auto* room = static_cast<ClipVertex*>(Platform::AllocatePages(bytes));
        if (room == nullptr) {
            throw std::bad_alloc();
        }
        return Block{{room, FreeVertices{bytes}}, size};
    };
    if (blocks.empty()) {
        blocks.push_back(make(std::max(FirstBlockSize, std::uint32_t(count))));
        block = 0;
        used = 0;
        filled = 0;
    }
    if (used + std::uint32_t(count) > blocks[block].capacity) {
        const std::uint32_t previous = blocks[block].capacity;
        filled += used;
        ++block;
        used = 0;
        // A block too small for the draw, kept from an earlier frame, makes way for one that fits.
        if (block < blocks.size() && blocks[block].capacity < std::uint32_t(count)) {
            blocks.erase(blocks.begin() + block, blocks.end());
        }
        if (block == blocks.size()) {
            blocks.push_back(make(std::min(BlockSize, std::max(std::uint32_t(count), 2 * previous))));
        }
    }
    first = (block << BlockShift) | used;
    ClipVertex* at = &blocks[block].vertices[used];
    used += std::uint32_t(count);
    return at;
}

void VertexBlocks::CopyAddresses(std::vector<const ClipVertex*>& to) const {
    to.resize(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        to[i] = blocks[i].vertices.get();
    }
}

std::size_t VertexBlocks::HeldBytes() const {
    std::size_t bytes = 0;
    for (const Block& kept : blocks) {
        bytes += std::size_t(kept.capacity) * sizeof(ClipVertex);
    }
    return bytes;
}

void VertexBlocks::Clear() {
    const std::size_t kept = blocksTaken.Note(Count() > 0 ? block + 1 : 0);
    if (blocks.size() > kept) {
        blocks.erase(blocks.begin() + std::ptrdiff_t(kept), blocks.end());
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
    EmptyKeeping(binned, binnedTaken);
    EmptyKeeping(tileEntries, entriesTaken);
    oneTile = tiling.Count() == 1;
    tileEnds.assign(std::size_t(std::max(tiling.Count(), 1)), 0);
    setupChanged = true;
    number = ++s_segmentNumbers;
}

void RasterSegment::ForgetDrawn() {
    lines.clear();
    quads.clear();
    binned.clear();
    tileEntries.clear();
    std::fill(tileEnds.begin(), tileEnds.end(), 0);
}

void RasterSegment::Seal() {
    vertices.CopyAddresses(blocks);
    if (oneTile) {
        tileEnds[0] = std::uint32_t(tileEntries.size());
        return;
    }
    // A counting sort, which keeps each tile's entries in the order they came: the tiles' counts, where
    // each tile starts, then every entry to its tile's next place, which leaves each place at the tile's end.
    std::fill(tileEnds.begin(), tileEnds.end(), 0);
    for (const Binned& put : binned) {
        ++tileEnds[put.tile];
    }
    std::uint32_t at = 0;
    for (std::uint32_t& end : tileEnds) {
        const std::uint32_t count = end;
        end = at;
        at += count;
    }
    tileEntries.resize(binned.size());
    for (const Binned& put : binned) {
        tileEntries[tileEnds[put.tile]++] = put.entry;
    }
}

void RasterSegment::DrawTile(const TileTarget& target, int tile) const {
    const ClipVertex* const* const table = blocks.data();
    auto Vertex = [table](std::uint32_t index) -> const ClipVertex& {
        return table[index >> VertexBlocks::BlockShift][index & (VertexBlocks::BlockSize - 1)];
    };
    for (const TriangleRecord* entry = TileBegin(tile); entry != TileEnd(tile); ++entry) {
        if ((entry->setup & (LineEntry | QuadEntry)) == 0) {
            DrawTriangleInTile(target, setups[entry->setup], Vertex(entry->vertices[0]), Vertex(entry->vertices[1]),
                               Vertex(entry->vertices[2]));
        } else if ((entry->setup & LineEntry) != 0) {
            DrawLineInTile(target, lines[entry->vertices[0]]);
        } else {
            DrawQuadInTile(target, quads[entry->vertices[0]]);
        }
    }
}

bool RasterSegment::StartsByCovering(const TileTarget& target, int tile) const {
    if (!HasWorkIn(tile) || (TileBegin(tile)->setup & QuadEntry) == 0) {
        return false;
    }
    return QuadCoversTile(target, quads[TileBegin(tile)->vertices[0]]);
}

std::size_t RasterSegment::KeptBytes() const {
    return vertices.Count() * sizeof(ClipVertex) + binned.size() * sizeof(Binned) +
           tileEntries.size() * sizeof(TriangleRecord) + lines.size() * sizeof(LineRecord) +
           quads.size() * sizeof(QuadLayout) + setups.size() * sizeof(DrawSetup);
}

std::size_t RasterSegment::HeldBytes() const {
    return vertices.HeldBytes() + binned.capacity() * sizeof(Binned) + tileEntries.capacity() * sizeof(TriangleRecord) +
           lines.capacity() * sizeof(LineRecord) + quads.capacity() * sizeof(QuadLayout) +
           setups.capacity() * sizeof(DrawSetup) + tileEnds.capacity() * sizeof(std::uint32_t) +
           blocks.capacity() * sizeof(const ClipVertex*);
}
