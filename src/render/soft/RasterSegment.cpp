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
    if (blocks.empty()) {
        blocks.push_back(std::make_unique<ClipVertex[]>(FirstBlockSize));
        capacities.push_back(FirstBlockSize);
        block = 0;
        used = 0;
    }
    if (used + std::uint32_t(count) > capacities[block]) {
        const std::uint32_t previous = capacities[block];
        ++block;
        used = 0;
        // A block too small for the draw, kept from an earlier frame, makes way for one that fits.
        if (block < blocks.size() && capacities[block] < std::uint32_t(count)) {
            blocks.erase(blocks.begin() + block, blocks.end());
            capacities.erase(capacities.begin() + block, capacities.end());
        }
        if (block == blocks.size()) {
            const std::uint32_t size = std::min(BlockSize, std::max(std::uint32_t(count), 2 * previous));
            blocks.push_back(std::make_unique<ClipVertex[]>(size));
            capacities.push_back(size);
        }
    }
    first = (block << BlockShift) | used;
    ClipVertex* at = &blocks[block][used];
    used += std::uint32_t(count);
    return at;
}

void VertexBlocks::CopyAddresses(std::vector<const ClipVertex*>& to) const {
    to.resize(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        to[i] = blocks[i].get();
    }
}

void VertexBlocks::Clear() {
    block = 0;
    used = 0;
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

void RasterSegment::Start(const Tiling& frameTiling) {
    tiling = frameTiling;
    vertices.Clear();
    lines.clear();
    setups.clear();
    quads.clear();
    if (bins.size() < size_t(tiling.Count())) {
        bins.resize(size_t(tiling.Count()));
    }
    for (std::vector<TriangleRecord>& bin : bins) {
        bin.clear();
    }
    setupChanged = true;
    number = ++s_segmentNumbers;
}

void RasterSegment::ForgetDrawn() {
    lines.clear();
    quads.clear();
    for (std::vector<TriangleRecord>& bin : bins) {
        bin.clear();
    }
}

void RasterSegment::DrawTile(const TileTarget& target, int tile) const {
    const ClipVertex* const* const table = blocks.data();
    auto Vertex = [table](std::uint32_t index) -> const ClipVertex& {
        return table[index >> VertexBlocks::BlockShift][index & (VertexBlocks::BlockSize - 1)];
    };
    for (const TriangleRecord& entry : bins[size_t(tile)]) {
        if ((entry.setup & (LineEntry | QuadEntry)) == 0) {
            DrawTriangleInTile(target, setups[entry.setup], Vertex(entry.vertices[0]), Vertex(entry.vertices[1]),
                               Vertex(entry.vertices[2]));
        } else if ((entry.setup & LineEntry) != 0) {
            DrawLineInTile(target, lines[entry.vertices[0]]);
        } else {
            DrawQuadInTile(target, quads[entry.vertices[0]]);
        }
    }
}

bool RasterSegment::StartsByCovering(const TileTarget& target, int tile) const {
    const std::vector<TriangleRecord>& bin = bins[size_t(tile)];
    if (bin.empty() || (bin.front().setup & QuadEntry) == 0) {
        return false;
    }
    return QuadCoversTile(target, quads[bin.front().vertices[0]]);
}
