// Drawing one tile of the recorded work's upright quads, copied from their texture row by row, and of its
// Bresenham lines, each clipped to the pixels of the tile.
#include "render/soft/SoftSpanFill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Texel indices beyond this are not sure to be worked out in order (the conversion to an integer fails
// there); a quad reaching that far is taken to show texels that fail the alpha test.
constexpr double FarTexel = 1e15;

// The texel indices 0 ... mask + 1 - 1 (a power of two) that whole indices low ... high wrap to: one or two
// runs, from runs[i][0] to runs[i][1]; their count.
int WrappedRuns(std::int64_t low, std::int64_t high, std::uint32_t mask, std::uint32_t (&runs)[2][2]) {
    if (high - low >= std::int64_t(mask)) {
        runs[0][0] = 0;
        runs[0][1] = mask;
        return 1;
    }
    const std::uint32_t from = std::uint32_t(low) & mask;
    const std::uint32_t to = std::uint32_t(high) & mask;
    if (from <= to) {
        runs[0][0] = from;
        runs[0][1] = to;
        return 1;
    }
    runs[0][0] = from;
    runs[0][1] = mask;
    runs[1][0] = 0;
    runs[1][1] = to;
    return 2;
}

// Whether every texel of the level in columns lowColumn ... highColumn of rows lowRow ... highRow passes
// the alpha test.
bool TexelsPass(const SamplerLevel& level, std::uint32_t lowColumn, std::uint32_t highColumn, std::uint32_t lowRow,
                std::uint32_t highRow) {
    const auto* texels = static_cast<const std::uint32_t*>(level.bits);
    for (std::uint32_t row = lowRow; row <= highRow; ++row) {
        const std::uint32_t* line = texels + (std::size_t(row) << level.pitchShift);
        // No early way out inside a row, so that the row is compared several texels at a time.
        bool pass = true;
        for (std::uint32_t column = lowColumn; column <= highColumn; ++column) {
            pass &= line[column] >= SoftSpans::AlphaTestThreshold;
        }
        if (!pass) {
            return false;
        }
    }
    return true;
}

// The pixels of the quad in the tile: columns first ... last of rows firstRow ... endRow - 1; false when it
// has none there.
struct QuadPart {
    int first, last, firstRow, endRow;
};
bool PartInTile(const TileTarget& target, const QuadLayout& quad, QuadPart& part) {
    part.first = std::max(quad.first, target.left);
    part.last = std::min(quad.last, target.right - 1);
    part.firstRow = std::max(quad.firstRow, target.top);
    part.endRow = std::min(quad.endRow, target.bottom);
    return part.first <= part.last && part.firstRow < part.endRow;
}

// A pixel's texel column or row, from its coordinate in texels with 12 fraction bits: 20 whole bits of it,
// taken round the level by the mask.
inline std::uint32_t TexelIndex(double scaled, std::uint32_t mask) {
    return (static_cast<std::uint32_t>(RoundNearest(scaled)) >> 12) & mask;
}

// Whether every texel the part of the quad shows passes the alpha test. A texel's index is monotonic in
// the pixel's column (or row), so the texels shown lie among those between the indices at its ends, taken
// round the texture.
bool PartIsOpaque(const QuadLayout& quad, const QuadPart& part) {
    const double columnEnds[2] = {quad.U(part.first), quad.U(part.last)};
    const double rowEnds[2] = {quad.V(part.firstRow), quad.V(part.endRow - 1)};
    for (double end : {columnEnds[0], columnEnds[1], rowEnds[0], rowEnds[1]}) {
        if (!(std::fabs(end) < FarTexel)) {
            return false;
        }
    }
    // A pixel's texel index keeps 20 bits of the whole part (see TexelIndex).
    if (quad.level.widthMask >= (1u << 20) || quad.level.heightMask >= (1u << 20)) {
        return false;
    }
    auto index = [](double scaled) { return RoundNearest(scaled) >> 12; };
    std::uint32_t columns[2][2], rows[2][2];
    const int columnRuns = WrappedRuns(index(std::min(columnEnds[0], columnEnds[1])),
                                       index(std::max(columnEnds[0], columnEnds[1])), quad.level.widthMask, columns);
    const int rowRuns = WrappedRuns(index(std::min(rowEnds[0], rowEnds[1])), index(std::max(rowEnds[0], rowEnds[1])),
                                    quad.level.heightMask, rows);
    for (int r = 0; r < rowRuns; ++r) {
        for (int c = 0; c < columnRuns; ++c) {
            if (!TexelsPass(quad.level, columns[c][0], columns[c][1], rows[r][0], rows[r][1])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool LayQuad(const BaseSampler& stage, const PlainVertex& topLeft, const PlainVertex& topRight,
             const PlainVertex& bottomRight, int width, int height, QuadLayout& quad) {
    quad.level = ChooseLevel(stage, topLeft, topRight, bottomRight);
    const SamplerLevel& level = quad.level;
    if (!level.IsBound()) {
        return false;
    }
    // The pixels the two triangles cover: centres right of the left side up to the right side, and from
    // the top side down to above the bottom side. The corners may come turned half way round.
    const double left = std::min(topLeft.x, topRight.x);
    const double right = std::max(topLeft.x, topRight.x);
    const double top = std::min(topLeft.y, bottomRight.y);
    const double bottom = std::max(topLeft.y, bottomRight.y);
    quad.first = std::max(FloorToInt(left - 0.5) + 1, 0);
    quad.last = std::min(FloorToInt(right - 0.5), width - 1);
    quad.firstRow = std::max(FloorToInt(top + 0.5), 0);
    quad.endRow = std::min(FloorToInt(bottom + 0.5), height);
    // Texel columns and rows are linear in the pixel's centre, in texels of the level with 12 fraction bits.
    quad.u = topLeft.u0;
    quad.x = topLeft.x;
    quad.du = (double(topRight.u0) - topLeft.u0) / (double(topRight.x) - topLeft.x);
    quad.v = topRight.v0;
    quad.y = topRight.y;
    quad.dv = (double(bottomRight.v0) - topRight.v0) / (double(bottomRight.y) - topRight.y);
    quad.scaleU = double(level.width) * TexelScale;
    quad.scaleV = double(level.height) * TexelScale;
    return quad.first <= quad.last && quad.firstRow < quad.endRow;
}

bool QuadCoversTile(const TileTarget& target, const QuadLayout& quad) {
    QuadPart part;
    return quad.first <= target.left && quad.last >= target.right - 1 && quad.firstRow <= target.top &&
           quad.endRow >= target.bottom && PartInTile(target, quad, part) && PartIsOpaque(quad, part);
}

void DrawQuadInTile(const TileTarget& target, const QuadLayout& quad) {
    QuadPart part;
    if (!PartInTile(target, quad, part)) {
        return;
    }
    // Texels that fail the alpha test are left out, as the screen sprite's filler leaves them; where none
    // of those in use fails it, the rows are plain copies.
    const bool opaque = PartIsOpaque(quad, part);
    const int first = part.first;
    const int count = part.last - first + 1;
    // Each pixel's texel comes from its own column and row, so the tile takes its part of them.
    thread_local std::vector<std::uint32_t> s_columns;
    s_columns.resize(std::size_t(count));
    std::uint32_t* columnOf = s_columns.data();
    for (int i = 0; i < count; ++i) {
        columnOf[i] = TexelIndex(quad.U(first + i), quad.level.widthMask);
    }
    const auto* texels = static_cast<const std::uint32_t*>(quad.level.bits);
    const std::uint32_t* previous = nullptr; // the last row written, and the texel row it shows
    std::uint32_t previousRow = 0;
    for (int y = part.firstRow; y < part.endRow; ++y) {
        const std::uint32_t texelRow = TexelIndex(quad.V(y), quad.level.heightMask);
        const std::uint32_t* line = texels + (std::size_t(texelRow) << quad.level.pitchShift);
        std::uint32_t* out = target.ColourAt(first, y);
        if (opaque) {
            // A texture stretched over more rows than it has shows one texel row on several rows, and one
            // texel on a run of pixels: each distinct row is made once, in runs.
            if (previous != nullptr && texelRow == previousRow) {
                std::memcpy(out, previous, std::size_t(count) * sizeof(std::uint32_t));
            } else {
                for (int i = 0; i < count;) {
                    const std::uint32_t column = columnOf[i];
                    int end = i + 1;
                    while (end < count && columnOf[end] == column) {
                        ++end;
                    }
                    std::fill(out + i, out + end, line[column]);
                    i = end;
                }
            }
            previous = out;
            previousRow = texelRow;
        } else {
            for (int i = 0; i < count; ++i) {
                const std::uint32_t t = line[columnOf[i]];
                if (t >= SoftSpans::AlphaTestThreshold) {
                    out[i] = t;
                }
            }
        }
    }
}

void DrawLineInTile(const TileTarget& target, const LineRecord& line) {
    const int dx = std::abs(line.x1 - line.x0);
    const int dy = std::abs(line.y1 - line.y0);
    const int sx = line.x1 >= line.x0 ? 1 : -1;
    const int sy = line.y1 >= line.y0 ? 1 : -1;
    const std::uint32_t colour = line.colour;
    // Bresenham along the major axis; the far end point itself is not written. After k steps along it the
    // minor axis has moved c = (2 minor k + major - 1) / (2 major) times and the error term is
    // 2 minor - major + 2 minor k - 2 major c, so a tile starts at its own first pixel without walking the
    // pixels before it.
    if (dy < dx) {
        // Along x; the rows change once every few steps. The tile's columns are a range of steps.
        int k = sx > 0 ? target.left - line.x0 : line.x0 - (target.right - 1);
        const int end = std::min(dx, sx > 0 ? target.right - line.x0 : line.x0 - target.left + 1);
        k = std::max(k, 0);
        const int firstMinor = sy > 0 ? target.top - line.y0 : line.y0 - (target.bottom - 1);
        if (firstMinor > 0) {
            if (dy == 0) {
                return;
            }
            // The first step whose row lies in the tile.
            k = std::max(k, int((2 * std::int64_t(dx) * firstMinor - dx + 1 + 2 * std::int64_t(dy) - 1) /
                                (2 * std::int64_t(dy))));
        }
        if (k >= end) {
            return;
        }
        std::int64_t c = (2 * std::int64_t(dy) * k + dx - 1) / (2 * std::int64_t(dx));
        std::int64_t error = 2 * std::int64_t(dy) - dx + 2 * std::int64_t(dy) * k - 2 * std::int64_t(dx) * c;
        int x = line.x0 + sx * k;
        int y = line.y0 + sy * int(c);
        for (; k < end; ++k) {
            if (y < target.top || y >= target.bottom) {
                if ((sy > 0) == (y >= target.bottom)) {
                    break; // past the tile: no later step comes back
                }
            } else {
                *target.ColourAt(x, y) = colour;
            }
            if (error > 0) {
                y += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
            x += sx;
        }
        return;
    }
    // Along y: one row a step, so the tile's rows are a range of steps; the columns change once every few.
    int k = sy > 0 ? target.top - line.y0 : line.y0 - (target.bottom - 1);
    int end = sy > 0 ? target.bottom - line.y0 : line.y0 - target.top + 1;
    k = std::max(k, 0);
    end = std::min(end, dy);
    if (k >= end) {
        return;
    }
    const std::int64_t c = (2 * std::int64_t(dx) * k + dy - 1) / (2 * std::int64_t(dy));
    std::int64_t error = 2 * std::int64_t(dx) - dy + 2 * std::int64_t(dx) * k - 2 * std::int64_t(dy) * c;
    int x = line.x0 + sx * int(c);
    int y = line.y0 + sy * k;
    for (; k < end; ++k) {
        if (x >= target.left && x < target.right) {
            *target.ColourAt(x, y) = colour;
        }
        if (error > 0) {
            x += sx;
            error -= 2 * dy;
        }
        error += 2 * dx;
        y += sy;
    }
}
