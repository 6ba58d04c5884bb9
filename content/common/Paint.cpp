// Anti-aliased shapes and the box blur.
#include "common/Paint.h"

#include <cmath>

namespace Content {

// Paints shapes by asking a signed distance function about pixel centres, and blurs or shifts
// whole pictures. The disc and the ring only build such a function and pass it to this overload,
// which takes the whole picture as its box and hands on to the boxed one, where the blending
// happens. Shapes are blended over what is already there, so the order of the calls decides what
// lies on top.
void FillShape(Picture& picture, const SignedDistance& shape, const Rgba& colour) {
    FillShape(picture, shape, colour, PixelBox{0, 0, picture.Width(), picture.Height()}, Edges::Clamp);
}

void FillShape(Picture& picture, const SignedDistance& shape, const Rgba& colour, PixelBox box, Edges edges) {
    int w = picture.Width();
    int h = picture.Height();
    if (w <= 0 || h <= 0) {
        return;
    }
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            int px = x;
            int py = y;
            if (edges == Edges::Wrap) {
                // The remainder takes the sign of x, so the width is added before a second
                // remainder: with w = 8, x = -1 gives -1, then 7.
                px = ((x % w) + w) % w;
                py = ((y % h) + h) % h;
            } else if (x < 0 || y < 0 || x >= w || y >= h) {
                continue;
            }
            // The shape gets the unwrapped position, so it runs on unbroken across the seam. A
            // distance of -0.5 or less covers the pixel fully, 0 covers half of it and 0.5 or more
            // nothing.
            float coverage = Clamp01(0.5f - shape(float(x) + 0.5f, float(y) + 0.5f));
            if (coverage <= 0.0f) {
                continue;
            }
            Rgba src = colour;
            src.a *= coverage;
            picture.At(px, py) = Over(src, picture.At(px, py));
        }
    }
}

Picture PaintTexels(int width, int height, const std::function<Rgba(float u, float v)>& texel) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.At(x, y) = texel((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
        }
    }
    return picture;
}

void DrawDisc(Picture& picture, float cx, float cy, float radius, const Rgba& colour) {
    FillShape(
        picture, [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; }, colour);
}

void DrawRing(Picture& picture, float cx, float cy, float radius, float thickness, const Rgba& colour) {
    float half = thickness * 0.5f;
    FillShape(
        picture, [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - radius) - half; }, colour);
}

// One pass of the blur along rows (or columns) with a running sum.
static void BlurLines(Picture& picture, int radius, Edges edges, bool alongRows) {
    int length = alongRows ? picture.Width() : picture.Height();
    int lines = alongRows ? picture.Height() : picture.Width();
    // Each line is copied here before the picture is overwritten, so pixels already blurred in
    // this pass do not enter later sums.
    std::vector<Rgba> line(static_cast<size_t>(length));
    float scale = 1.0f / float(2 * radius + 1);
    auto fetch = [&](int i) -> const Rgba& {
        if (edges == Edges::Wrap) {
            i = ((i % length) + length) % length;
        } else {
            i = i < 0 ? 0 : (i >= length ? length - 1 : i);
        }
        return line[size_t(i)];
    };
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i) {
            line[size_t(i)] = alongRows ? picture.At(i, l) : picture.At(l, i);
        }
        Rgba sum{0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
            const Rgba& c = fetch(i);
            sum = Rgba{sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
        }
        for (int i = 0; i < length; ++i) {
            Rgba& out = alongRows ? picture.At(i, l) : picture.At(l, i);
            out = Rgba{sum.r * scale, sum.g * scale, sum.b * scale, sum.a * scale};
            // Slides the window from i to i + 1 at the same cost for any radius. With radius 2 and
            // i = 5 it holds 3 to 7, so 8 comes in and 3 goes out.
            const Rgba& add = fetch(i + radius + 1);
            const Rgba& drop = fetch(i - radius);
            sum = Rgba{sum.r + add.r - drop.r, sum.g + add.g - drop.g, sum.b + add.b - drop.b, sum.a + add.a - drop.a};
        }
    }
}

void BoxBlur(Picture& picture, int radius, Edges edges) {
    if (radius <= 0 || picture.Width() <= 0 || picture.Height() <= 0) {
        return;
    }
    BlurLines(picture, radius, edges, true);
    BlurLines(picture, radius, edges, false);
}

void SetMeanLevel(Picture& picture, float level) {
    double sum = 0.0;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            sum += double(picture.At(x, y).r) + double(picture.At(x, y).g) + double(picture.At(x, y).b);
        }
    }
    double count = 3.0 * double(picture.Width()) * double(picture.Height());
    if (count <= 0.0) {
        return;
    }
    // A mean of 0.4 and a level of 0.5 add 0.1 to each colour channel. Nothing is clamped here,
    // since that would move the mean again, so values can leave 0..1.
    float shift = level - float(sum / count);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            Rgba& c = picture.At(x, y);
            c = Rgba{c.r + shift, c.g + shift, c.b + shift, c.a};
        }
    }
}

} // namespace Content
