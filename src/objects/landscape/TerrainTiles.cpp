// Index lists of the terrain tiles and the choice among them.
#include "objects/landscape/TerrainTiles.h"

#include "geometry/MeshHelpers.h"
#include "geometry/Rect.h"

#include <algorithm>

namespace {

std::vector<uint16_t> WholeStrip(int side, const Rect& rect) {
    std::vector<uint16_t> out(static_cast<size_t>(TriStripIndexCount(rect.GetWidth(), rect.GetHeight())));
    BuildTriStrip(out.data(), static_cast<int>(out.size()), side, rect);
    return out;
}

// The four seams of a patch of n vertices a side against a neighbour of m, in side order.
void AddSeams(std::vector<std::vector<uint16_t>>& lists, int n, int m) {
    using Builder = void (*)(uint16_t*, int, int, int);
    constexpr Builder builders[TileSideCount] = {StitchStripLastRow, StitchStripFirstRow, StitchStripFirstColumn,
                                                 StitchStripLastColumn};
    for (Builder build : builders) {
        std::vector<uint16_t> out(static_cast<size_t>(StitchStripIndexCount(n, m)));
        build(out.data(), static_cast<int>(out.size()), n, m);
        lists.push_back(std::move(out));
    }
}

std::vector<std::vector<uint16_t>> BuildLists() {
    std::vector<std::vector<uint16_t>> lists;
    lists.push_back(WholeStrip(5, {0, 0, 5, 5}));
    lists.push_back(WholeStrip(17, {0, 0, 17, 17}));
    lists.push_back(WholeStrip(17, {1, 1, 16, 16}));
    AddSeams(lists, 17, 17);
    AddSeams(lists, 17, 5);
    lists.push_back(WholeStrip(33, {0, 0, 33, 33}));
    lists.push_back(WholeStrip(33, {1, 1, 32, 32}));
    AddSeams(lists, 33, 33);
    AddSeams(lists, 33, 17);
    AddSeams(lists, 33, 5);
    return lists;
}

} // namespace

const std::vector<std::vector<uint16_t>>& GetTileIndexLists() {
    static const std::vector<std::vector<uint16_t>> s_lists = BuildLists();
    return s_lists;
}

std::vector<int32_t> SelectTileIndexLists(uint8_t level, const std::array<uint8_t, TileSideCount>& neighbours) {
    if (level == 0) {
        return {0};
    }
    if (level >= TileLevelCount) {
        return {};
    }
    // A hidden neighbour (NoTileLevel) is never coarser.
    bool stitch = std::any_of(neighbours.begin(), neighbours.end(), [level](uint8_t n) { return n < level; });
    int32_t base = level == 1 ? 1 : 11;
    if (!stitch) {
        return {base};
    }
    // Every side gets its seam, so the tile's border ring is whole; beside a hidden neighbour the seam of
    // the tile's own level, since the ring can still show at the edge of the view.
    std::vector<int32_t> lists = {base + 1};
    for (int32_t side = 0; side < TileSideCount; ++side) {
        uint8_t neighbour = neighbours[static_cast<size_t>(side)];
        int32_t coarser = neighbour == NoTileLevel ? 0 : std::max(int32_t(level) - int32_t(neighbour), 0);
        lists.push_back(base + 2 + side + 4 * coarser);
    }
    return lists;
}
