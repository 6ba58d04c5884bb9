// Colour bleeding, alpha blurs and spreading.
#include "geometry/ImageFilter.h"

#include "platform/system/Diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Logs the caller's name and the size and returns false for a null array or a size that is not
// positive, so that callers leave before forming any offset. BleedColorKeyRect passes its stride
// as the width.
bool IsUsable(const void* pixels, int width, int height, const char* function) {
    if (!pixels || width <= 0 || height <= 0) {
        Platform::Logf("%s: no pixels (%d x %d)", function, width, height);
        return false;
    }
    return true;
}

// The pixel at (x, y) of the rectangle, its neighbours taken across the edges as BleedColorKeyBorder says.
void BleedEdgePixel(uint32_t* destination, const uint32_t* source, int stride, const Rect& rect, int x, int y,
                    bool wrapX, bool wrapY) {
    // With columns 0 to 3 in the rectangle, the left neighbour of column 0 is column 3 when x
    // wraps and column 0 itself when it does not. Without wrapping, the pixel's own row or column
    // is therefore read twice: a corner pixel counts four times in its own average.
    const int left = x > rect.left ? x - 1 : (wrapX ? rect.right - 1 : x);
    const int right = x < rect.right - 1 ? x + 1 : (wrapX ? rect.left : x);
    const int up = y > rect.top ? y - 1 : (wrapY ? rect.bottom - 1 : y);
    const int down = y < rect.bottom - 1 ? y + 1 : (wrapY ? rect.top : y);
    const size_t s = size_t(stride);
    // Rows go over as pixel offsets (row number times stride) and columns as plain numbers,
    // because BleedColorKey adds the two to index the source.
    BleedColorKey(destination, source, size_t(y) * s, size_t(up) * s, size_t(down) * s, size_t(x), size_t(left),
                  size_t(right), BleedKeyColor);
}

// The 1-2-1 kernel is separable: each pass sums every row across once and then the three row sums down, the
// same integers as the full 3 x 3 sum at a third of the reads. Only the alphas are read, so the pixels are
// written in place.
template <typename Pixel, typename AlphaOf, typename WithAlpha>
void BlurAlpha(Pixel* pixels, int width, int height, int passes, int threshold, AlphaOf alphaOf, WithAlpha withAlpha) {
    // Below three pixels in either direction there is no inner pixel to blur.
    if (width < 3 || height < 3) {
        return;
    }
    const size_t w = size_t(width);
    const size_t total = w * size_t(height);
    // Sixteen bits are enough for the row sums: four times an alpha of 255 is 1020.
    std::vector<uint16_t> alphas(total);
    std::vector<uint16_t> across(total, 0);
    for (int pass = 0; pass < passes; ++pass) {
        // The alphas are read afresh for each pass, so a pass works on the result of the one
        // before, while writes within a pass cannot disturb its own sums or threshold tests.
        for (size_t i = 0; i < total; ++i) {
            alphas[i] = uint16_t(alphaOf(pixels[i]));
        }
        // The first and last rows are summed too, since the inner rows next to them need those
        // sums. The outermost columns of the sums stay 0 and are not read.
        for (size_t y = 0; y < size_t(height); ++y) {
            const uint16_t* a = alphas.data() + y * w;
            uint16_t* sum = across.data() + y * w;
            for (size_t x = 1; x + 1 < w; ++x) {
                sum[x] = uint16_t(a[x - 1] + 2 * a[x] + a[x + 1]);
            }
        }
        for (size_t y = 1; y + 1 < size_t(height); ++y) {
            const uint16_t* up = across.data() + (y - 1) * w;
            const uint16_t* row = across.data() + y * w;
            const uint16_t* down = across.data() + (y + 1) * w;
            const uint16_t* a = alphas.data() + y * w;
            Pixel* out = pixels + y * w;
            for (size_t x = 1; x + 1 < w; ++x) {
                // The threshold only decides whether a pixel is rewritten; one below it still
                // contributes its alpha to its neighbours.
                if (int(a[x]) >= threshold) {
                    // The weights add up to 16, so the shift gives the average, rounded down, and
                    // it cannot exceed the largest alpha read. A lone 255 among zeros has a row
                    // sum of 510, doubled to 1020, and becomes 63; a uniform 255 sums to 4080 and
                    // stays 255.
                    out[x] = withAlpha(out[x], (int(up[x]) + 2 * int(row[x]) + int(down[x])) >> 4);
                }
            }
        }
    }
}

uint32_t Alpha32(uint32_t p) { return p >> 24; }

// The alpha must lie within 0 to 255, as the shift drops higher bits. The blur's average and
// SpreadAlpha's byte value both do.
uint32_t WithAlpha32(uint32_t p, int alpha) { return (p & 0x00FFFFFFu) | uint32_t(alpha) << 24; }

} // namespace

// Source and destination have to be different arrays when a whole area is bled, or pixels already
// averaged would feed the averages of those after them.
void BleedColorKey(uint32_t* destination, const uint32_t* source, size_t row, size_t previousRow, size_t nextRow,
                   size_t column, size_t leftColumn, size_t rightColumn, uint32_t key) {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
    uint32_t count = 0;
    for (size_t r : {previousRow, row, nextRow}) {
        for (size_t c : {leftColumn, column, rightColumn}) {
            const uint32_t p = source[r + c];
            // The comparison takes in the alpha byte, so an opaque pixel of the same grey is
            // averaged like any other colour.
            if (p != key) {
                red += (p >> 16) & 0xFF;
                green += (p >> 8) & 0xFF;
                blue += p & 0xFF;
                ++count;
            }
        }
    }
    // The source alphas play no part: one non-key pixel among the nine is enough for an opaque
    // result. The division drops the remainder, so reds of 10 and 21 give 15. Testing the count
    // first also keeps a block made up of keys from dividing by zero.
    destination[row + column] =
        count == 0 ? key : 0xFF000000u | (red / count) << 16 | (green / count) << 8 | (blue / count);
}

void BleedColorKeyBorder(uint32_t* destination, const uint32_t* source, int stride, const Rect& rect, bool wrapX,
                         bool wrapY) {
    // Each pixel goes through the edge rules, inner ones included, so this also works for
    // rectangles too narrow to have an inside.
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            BleedEdgePixel(destination, source, stride, rect, x, y, wrapX, wrapY);
        }
    }
}

void BleedColorKeyInner(uint32_t* destination, const uint32_t* source, int stride, const Rect& rect) {
    // BleedColorKey's nine-pixel sums, taken as three-pixel sums across each row and then three of those
    // down: the same integer sums, so the same pixels, with a third of the reads. Rows of sums are kept
    // for the row above, this one and the one below, in turn.
    const int first = rect.left + 1;
    // The end is exclusive: for a rectangle from column 0 to 8, first is 1 and end is 7, so
    // columns 1 to 6 are written and columns 0 and 7 only read.
    const int end = rect.right - 1;
    if (end <= first || rect.bottom - rect.top < 3) {
        return;
    }
    struct Sum {
        uint32_t red = 0;
        uint32_t green = 0;
        uint32_t blue = 0;
        uint32_t count = 0;
    };
    const size_t width = size_t(end - first);
    const size_t s = size_t(stride);
    std::vector<Sum> sums(width * 3);
    // Entry i is centred on column first + i. The reads therefore run from rect.left to rect.right
    // - 1 and stay inside the rectangle.
    auto across = [&](int y, Sum* out) {
        const uint32_t* row = source + size_t(y) * s;
        for (size_t i = 0; i < width; ++i) {
            Sum sum;
            for (size_t x = size_t(first) + i - 1; x <= size_t(first) + i + 1; ++x) {
                const uint32_t p = row[x];
                if (p != BleedKeyColor) {
                    sum.red += (p >> 16) & 0xFF;
                    sum.green += (p >> 8) & 0xFF;
                    sum.blue += p & 0xFF;
                    ++sum.count;
                }
            }
            out[i] = sum;
        }
    };
    // Three consecutive rows always fall into three different slots, so the sums for y - 1, y and
    // y + 1 can be held together. Counting from rect.top keeps the remainder from going negative.
    auto rowOf = [&](int y) { return sums.data() + size_t((y - rect.top) % 3) * width; };
    // The first two rows are summed ahead of the loop, which then has to add only the row below
    // the current one.
    across(rect.top, rowOf(rect.top));
    across(rect.top + 1, rowOf(rect.top + 1));
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        // This overwrites the sums of row y - 2, which are no longer needed. With the top at 0 and
        // y at 2, row 3 takes slot 0 from row 0.
        across(y + 1, rowOf(y + 1));
        const Sum* above = rowOf(y - 1);
        const Sum* here = rowOf(y);
        const Sum* below = rowOf(y + 1);
        uint32_t* out = destination + size_t(y) * s + size_t(first);
        for (size_t i = 0; i < width; ++i) {
            const uint32_t count = above[i].count + here[i].count + below[i].count;
            if (count == 0) {
                out[i] = BleedKeyColor;
                continue;
            }
            const uint32_t red = (above[i].red + here[i].red + below[i].red) / count;
            const uint32_t green = (above[i].green + here[i].green + below[i].green) / count;
            const uint32_t blue = (above[i].blue + here[i].blue + below[i].blue) / count;
            out[i] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
}

namespace {

// BleedColorKeyInner for the key pixels alone, the others left as they are in the destination.
void BleedKeyPixelsInner(uint32_t* destination, const uint32_t* source, int stride, const Rect& rect) {
    const size_t s = size_t(stride);
    // Rectangles with fewer than three rows or columns need no separate test, as one of the loops
    // then does not run.
    for (int y = rect.top + 1; y < rect.bottom - 1; ++y) {
        const size_t row = size_t(y) * s;
        const uint32_t* line = source + row;
        for (int x = rect.left + 1; x < rect.right - 1; ++x) {
            if (line[x] == BleedKeyColor) {
                const size_t column = size_t(x);
                BleedColorKey(destination, source, row, row - s, row + s, column, column - 1, column + 1,
                              BleedKeyColor);
            }
        }
    }
}

} // namespace

void BleedColorKeyRect(uint32_t* pixels, int stride, int height, const Rect& rect, bool wrapX, bool wrapY,
                       std::vector<uint32_t>* scratch, BleedTexels written) {
    if (!IsUsable(pixels, stride, height, "BleedColorKeyRect")) {
        return;
    }
    // The rectangle is cut to the image first, so wrapping joins the edges of the part that is
    // left.
    const Rect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, stride),
                 std::min(rect.bottom, height)};
    if (r.left >= r.right || r.top >= r.bottom) {
        return;
    }
    std::vector<uint32_t> own;
    std::vector<uint32_t>& buffer = scratch ? *scratch : own;
    const size_t total = size_t(stride) * size_t(height);
    // The buffer is laid out like the whole image, so one offset serves both. It only grows, and
    // pixels outside this call's writes may hold values from an earlier call.
    if (buffer.size() < total) {
        buffer.resize(total);
    }
    uint32_t* out = buffer.data();
    // The inside has all its neighbours at hand; only the outermost ring needs the edge rules. Where only
    // the key pixels take the ring, only theirs is worked out: a lightmap has few, and bleeds them many
    // times over.
    if (written == BleedTexels::All) {
        BleedColorKeyInner(out, pixels, stride, r);
    } else {
        BleedKeyPixelsInner(out, pixels, stride, r);
    }
    for (int y = r.top; y < r.bottom; ++y) {
        const bool edgeRow = y == r.top || y == r.bottom - 1;
        // The top and bottom rows are walked pixel by pixel; the rows between jump from the first
        // column to the last. With columns 0 to 4 they visit 0 and 4, and a rectangle one column
        // wide visits its column once.
        for (int x = r.left; x < r.right; x = (edgeRow || x == r.right - 1) ? x + 1 : r.right - 1) {
            BleedEdgePixel(out, pixels, stride, r, x, y, wrapX, wrapY);
        }
    }
    // Results go back only after the whole ring is worked out, because the averages have to come
    // from pixels as they were before the call.
    const size_t width = size_t(r.right - r.left);
    for (int y = r.top; y < r.bottom; ++y) {
        const size_t at = size_t(y) * size_t(stride) + size_t(r.left);
        if (written == BleedTexels::All) {
            std::copy(out + at, out + at + width, pixels + at);
            continue;
        }
        for (size_t i = at; i < at + width; ++i) {
            // The test must match that of BleedKeyPixelsInner: at other inner pixels the buffer
            // was not written in this call and may be stale.
            if (pixels[i] == BleedKeyColor) {
                pixels[i] = out[i];
            }
        }
    }
    if (wrapX) {
        for (int y = r.top; y < r.bottom; ++y) {
            uint32_t* row = pixels + size_t(y) * size_t(stride);
            row[r.left] = row[r.right - 1];
        }
    }
    // Rows follow columns, so the corners agree: with both wraps on, the top left pixel takes the
    // bottom left one, which has just taken the bottom right.
    if (wrapY) {
        const uint32_t* last = pixels + size_t(r.bottom - 1) * size_t(stride) + size_t(r.left);
        std::copy(last, last + width, pixels + size_t(r.top) * size_t(stride) + size_t(r.left));
    }
}

void BlurAlpha32(uint32_t* pixels, int width, int height, int passes, int threshold) {
    if (IsUsable(pixels, width, height, "BlurAlpha32")) {
        BlurAlpha(pixels, width, height, passes, threshold, Alpha32, WithAlpha32);
    }
}

void BlurAlpha16(uint16_t* pixels, int width, int height, int passes, int threshold) {
    if (IsUsable(pixels, width, height, "BlurAlpha16")) {
        // The 4-bit alpha keeps its own scale: fifteen throughout sums to 240, and the shift
        // returns 15, so the result fits the top four bits again.
        BlurAlpha(
            pixels, width, height, passes, threshold, [](uint16_t p) { return uint32_t(p >> 12); },
            [](uint16_t p, int alpha) { return uint16_t((p & 0x0FFF) | alpha << 12); });
    }
}

void SpreadAlpha(uint32_t* pixels, int width, int height, int passes, int threshold, uint8_t value) {
    if (!IsUsable(pixels, width, height, "SpreadAlpha")) {
        return;
    }
    const size_t w = size_t(width);
    std::vector<uint32_t> copy(pixels, pixels + w * size_t(height));
    for (int pass = 0; pass < passes; ++pass) {
        // Only inner pixels are tested, which keeps all eight neighbours inside the image. Border
        // pixels can receive the value but do not pass it on.
        for (int y = 1; y < height - 1; ++y) {
            for (int x = 1; x < width - 1; ++x) {
                // The test reads the pixels while the writes go to the copy, so the effect moves
                // one pixel per pass whatever the scan order. With threshold 0 and value 0, a lone
                // transparent pixel well inside the image grows to 3 x 3 after one pass and 5 x 5
                // after two.
                if (int(Alpha32(pixels[size_t(y) * w + size_t(x)])) > threshold) {
                    continue;
                }
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (dx != 0 || dy != 0) {
                            uint32_t& p = copy[size_t(y + dy) * w + size_t(x + dx)];
                            p = WithAlpha32(p, value);
                        }
                    }
                }
            }
        }
        std::copy(copy.begin(), copy.end(), pixels);
    }
}
