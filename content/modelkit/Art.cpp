// The painters of the models' pictures.
#include "modelkit/Art.h"

#include "common/Noise.h"
#include "common/Paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Art {

using namespace Content;

namespace {

constexpr float Pi = 3.1415927f;

// The result depends on the arguments alone, with no running state. The painters pass the index of
// a leaf, blade or petal as a and a different b for each property, so a new property needs a b
// that is still free, and the others then keep their values.
float Rand(uint32_t seed, int a, int b = 0) { return HashUnit(seed, a, b); }

// A leaf along an axis from its base (bx, by) to its tip: the signed distance of a point to a blade that
// is widest a little below its middle and pointed at both ends.
float LeafDistance(float x, float y, float bx, float by, float dx, float dy, float length, float halfWidth) {
    const float px = x - bx;
    const float py = y - by;
    // Coordinates in the blade's own frame: t runs along the axis, s across it. Both are true
    // distances only if (dx, dy) has length one, as the cosine and sine from Leaf and the (0, -1)
    // from LeafCard do.
    const float t = px * dx + py * dy;
    const float s = -px * dy + py * dx;
    const float k = std::clamp(t / length, 0.0f, 1.0f);
    // The sine peaks where k to the power 0.8 is one half, at k of about 0.42, so a leaf 100 long
    // is widest 42 from its base. At k = 1 the float Pi lies a hair above the real number and the
    // sine falls just below zero; without the max, pow would return NaN there.
    const float w = halfWidth * std::pow(std::max(0.0f, std::sin(Pi * std::pow(k, 0.8f))), 0.75f);
    if (t < 0.0f || t > length) {
        // Past either end the nearest part of the blade is taken to be the base or the tip itself,
        // so the distance is that to a point and the ends stay sharp.
        const float ex = t < 0.0f ? t : t - length;
        return std::hypot(ex, s);
    }
    // Negative inside, zero on the outline. The gap is measured straight across the axis, not
    // square to the curved edge: with a half width of 3 at the widest place, a point 1 off the
    // axis gives -2.
    return std::fabs(s) - w;
}

// The box of pixels round a segment, widened by the margin.
PixelBox BoxAround(float x0, float y0, float x1, float y1, float margin) {
    // Low sides round down and high sides round up, so no covered pixel is cut off: a lowest x of
    // 10.3 with a margin of 8 gives 2, not 3.
    return PixelBox{int(std::floor(std::min(x0, x1) - margin)), int(std::floor(std::min(y0, y1) - margin)),
                    int(std::ceil(std::max(x0, x1) + margin)), int(std::ceil(std::max(y0, y1) + margin))};
}

// The width is the full one and is halved for the distance. The box is widened by the whole width
// plus 2, which leaves the soft edge room at any angle. With y down, an angle of -Pi / 2 points up
// the card.
void Leaf(Picture& picture, float bx, float by, float angle, float length, float width, const Rgba& colour) {
    const float dx = std::cos(angle);
    const float dy = std::sin(angle);
    const float tx = bx + dx * length;
    const float ty = by + dy * length;
    FillShape(
        picture, [=](float x, float y) { return LeafDistance(x, y, bx, by, dx, dy, length, width * 0.5f); }, colour,
        BoxAround(bx, by, tx, ty, width + 2), Edges::Clamp);
}

void Line(Picture& picture, float x0, float y0, float x1, float y1, float width, const Rgba& colour) {
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    // The floor keeps a line of no length from dividing by zero. Its t is then 0 everywhere and
    // the stroke becomes a disc as wide as the line.
    const float length2 = std::max(dx * dx + dy * dy, 1e-6f);
    FillShape(
        picture,
        [=](float x, float y) {
            // Holding t to 0..1 measures points beyond the ends from the end itself, which is what
            // rounds the caps and makes the pieces of a grass blade join without gaps.
            const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / length2, 0.0f, 1.0f);
            return std::hypot(x - (x0 + dx * t), y - (y0 + dy * t)) - width * 0.5f;
        },
        colour, BoxAround(x0, y0, x1, y1, width + 2), Edges::Clamp);
}

void Dot(Picture& picture, float cx, float cy, float radius, const Rgba& colour) {
    FillShape(
        picture, [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; }, colour,
        BoxAround(cx, cy, cx, cy, radius + 2), Edges::Clamp);
}

// The colour is kept although nothing of it shows: pixels too far from a shape for BleedEdges to
// reach keep this tone, so callers pass one that belongs to the look.
Picture Clear(int width, int height, const Rgba& colour) {
    Rgba clear = colour;
    clear.a = 0;
    return Picture(width, height, clear);
}

// Here t may run outside 0..1, since it is clamped before mixing. The jitter is a relative change
// of brightness: 0.04 makes the mixed colour 4 percent brighter, 0 leaves it as it is.
Rgba Shade(const Rgba& a, const Rgba& b, float t, float jitter) { return Scale(Mix(a, b, Clamp01(t)), 1.0f + jitter); }

} // namespace

// None of the three strokes fills the colour around itself. A card built from them needs its own
// call of BleedEdges after the last stroke, as the painters below do.
void PaintLeaf(Picture& picture, float x, float y, float angle, float length, float width, const Rgba& colour) {
    Leaf(picture, x, y, angle, length, width, colour);
}
void PaintLine(Picture& picture, float x0, float y0, float x1, float y1, float width, const Rgba& colour) {
    Line(picture, x0, y0, x1, y1, width, colour);
}
void PaintDot(Picture& picture, float x, float y, float radius, const Rgba& colour) {
    Dot(picture, x, y, radius, colour);
}

void BleedEdges(Picture& picture) {
    // A few rings of a nearest-colour fill through the transparent pixels, alpha left at 0.
    const int w = picture.Width();
    const int h = picture.Height();
    // Marks the pixels that already have a colour worth spreading. Alpha can't serve for this
    // after the first pass, because filled pixels get a colour but stay at alpha 0.
    std::vector<uint8_t> coloured(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            coloured[size_t(y) * size_t(w) + size_t(x)] = picture.At(x, y).a > 0.0f ? 1 : 0;
        }
    }
    // Each pass grows the colour by one ring, diagonals included, so the fill reaches six pixels
    // from the painted ones. Anything farther keeps the colour it was cleared with.
    for (int pass = 0; pass < 6; ++pass) {
        // New marks go into a copy, so a pixel filled in this pass is no source until the next
        // one. Marking in place would drag colours right and down along the scan within a single
        // pass.
        std::vector<uint8_t> next = coloured;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (coloured[size_t(y) * size_t(w) + size_t(x)]) {
                    continue;
                }
                float r = 0, g = 0, b = 0, n = 0;
                for (int oy = -1; oy <= 1; ++oy) {
                    for (int ox = -1; ox <= 1; ++ox) {
                        const int nx = x + ox;
                        const int ny = y + oy;
                        // The bounds come first, as they guard the index into the marks. The pixel
                        // itself is among the nine visited but drops out here, being unmarked.
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !coloured[size_t(ny) * size_t(w) + size_t(nx)]) {
                            continue;
                        }
                        const Rgba& q = picture.At(nx, ny);
                        r += q.r;
                        g += q.g;
                        b += q.b;
                        n += 1;
                    }
                }
                if (n > 0) {
                    // The plain average of the coloured neighbours: two of them with red 0.2 and
                    // 0.4 give 0.3. Writing into the picture at once does no harm, since this pass
                    // reads only pixels marked before it began.
                    picture.At(x, y) = Rgba{r / n, g / n, b / n, 0.0f};
                    next[size_t(y) * size_t(w) + size_t(x)] = 1;
                }
            }
        }
        coloured = std::move(next);
    }
}

Picture FoliageCard(int size, const FoliageLook& look, uint32_t seed) {
    Picture picture = Clear(size, size, look.dark);
    const float c = float(size) * 0.5f;
    const float r = float(size) * 0.46f;
    // Twigs first, from the lower middle outwards, so the leaves cover them.
    if (look.twigs) {
        for (int i = 0; i < 9; ++i) {
            // The middle direction is straight up, with up to 1.3 radians to either side, so even
            // the outermost twigs still rise a little. Lengths run from 0.5 to 0.95 of r.
            const float a = -Pi * 0.5f + (Rand(seed, i, 2) - 0.5f) * 2.6f;
            const float length = r * (0.5f + 0.45f * Rand(seed, i, 3));
            Line(picture, c, float(size) * 0.92f, c + std::cos(a) * length, float(size) * 0.92f + std::sin(a) * length,
                 1.2f, look.twig);
        }
    }
    for (int i = 0; i < look.leaves; ++i) {
        float x, y;
        if (look.rounded) {
            // Denser towards the middle of a round crown.
            const float a = Rand(seed, i, 10) * 2 * Pi;
            // The root spreads the leaf bases evenly over the disc's area: a random 0.25 gives
            // half the greatest distance, and half the radius encloses a quarter of the area.
            // Without it the leaves would crowd at the centre.
            const float d = r * std::sqrt(Rand(seed, i, 11)) * 0.92f;
            x = c + std::cos(a) * d;
            y = c + std::sin(a) * d * 0.9f;
        } else {
            x = Rand(seed, i, 10) * float(size);
            y = Rand(seed, i, 11) * float(size);
        }
        const float angle = Rand(seed, i, 12) * 2 * Pi;
        const float length = look.leafLength * (0.7f + 0.6f * Rand(seed, i, 13));
        // Leaves on the upper side catch more light.
        const float light = 0.35f + 0.65f * Rand(seed, i, 14) - 0.25f * (y / float(size) - 0.5f);
        Leaf(picture, x, y, angle, length, look.leafWidth * (0.8f + 0.4f * Rand(seed, i, 15)),
             Shade(look.dark, look.light, light, 0.08f * (Rand(seed, i, 16) - 0.5f)));
        // The blossom sits on the tip of its own leaf and is drawn right after it, so leaves of
        // later turns may partly hide it. That sets it into the foliage instead of on top.
        if (look.blossomShare > 0 && Rand(seed, i, 17) < look.blossomShare) {
            Dot(picture, x + std::cos(angle) * length, y + std::sin(angle) * length,
                look.blossomSize * (0.7f + 0.6f * Rand(seed, i, 18)),
                Shade(look.blossom, Scale(look.blossom, 0.8f), Rand(seed, i, 19), 0));
        }
    }
    // Has to follow the last stroke: the fill starts from what is painted by then. The other card
    // painters end the same way.
    BleedEdges(picture);
    return picture;
}

Picture GrassCard(int width, int height, const GrassLook& look, uint32_t seed) {
    Picture picture = Clear(width, height, look.base);
    const float w = float(width);
    const float h = float(height);
    for (int i = 0; i < look.blades; ++i) {
        const float root = w * (0.3f + 0.4f * Rand(seed, i, 1));
        // At most 0.98 of the height, so that even an upright blade, which rises highest, ends
        // near the top edge and not far beyond it.
        const float length = h * (0.55f + 0.43f * Rand(seed, i, 2));
        const float lean = (Rand(seed, i, 3) - 0.5f) * 2.0f * look.arch;
        // A blade is a chain of short tapering pieces bending over as it rises.
        const int pieces = 10;
        float x = root;
        float y = h - 1;
        for (int k = 0; k < pieces; ++k) {
            const float t0 = float(k) / pieces;
            const float t1 = float(k + 1) / pieces;
            // The sideways shift grows with the square of t, so a blade leaves its root upright
            // and bends more the higher it gets. With a length of 100 and a lean of 0.35 it is
            // about 13 pixels aside halfway up and 52.5 at the tip, where the drooping term lowers
            // the height from 100 to 91.25.
            const float nx = root + lean * length * t1 * t1 * 1.5f;
            const float ny = h - 1 - length * t1 * (1.0f - 0.25f * std::fabs(lean) * t1);
            // Taken at the start of the piece, so the first has the full width and the last, at t0
            // = 0.9, still has 0.235 of it.
            const float bladeWidth = look.width * (1.0f - 0.85f * t0);
            // The two random numbers don't depend on k, so a blade keeps one tone of its own and
            // only the change from base to tip runs along its pieces.
            Line(picture, x, y, nx, ny, bladeWidth,
                 Shade(look.base, look.tip, t1 * 0.8f + 0.2f * Rand(seed, i, 4), 0.1f * (Rand(seed, i, 5) - 0.5f)));
            x = nx;
            y = ny;
        }
        // After the loop x and y hold the tip. The dots run straight down from there, shaken by up
        // to 2 pixels sideways and shrinking from a radius of 2.8. Their random channels, 20 to
        // 33, stay clear of the blade's 1 to 6.
        if (look.plumeLength > 0 && Rand(seed, i, 6) < 0.45f) {
            // A plume or seed head at the tip, feathery dots along the last part of the blade.
            for (int k = 0; k < 14; ++k) {
                const float t = float(k) / 14.0f;
                Dot(picture, x + (Rand(seed, i, 20 + k) - 0.5f) * 4, y + t * h * look.plumeLength,
                    1.6f + 1.2f * (1.0f - t), look.plume);
            }
        }
    }
    BleedEdges(picture);
    return picture;
}

Picture FlowerCard(int size, const FlowerLook& look, uint32_t seed) {
    Picture picture = Clear(size, size, look.petal);
    const float c = float(size) * 0.5f;
    const float r = float(size) * 0.48f;
    for (int i = 0; i < look.petals; ++i) {
        // Petals are spaced evenly and pushed on by up to 0.3 of a step, so 12 of them lie 30
        // degrees apart give or take 9. With no petals the loop doesn't run and the division is
        // never reached.
        const float a = 2 * Pi * (float(i) + 0.3f * Rand(seed, i, 1)) / float(look.petals);
        // The look's length is a starting point that is stretched towards the full radius: 0.45
        // becomes 0.945 for a flat flower and 0.78 for a cup, before the random factor of 0.9 to
        // 1.05.
        const float length = r * (look.petalLength + (1.0f - look.petalLength) * (look.cup ? 0.6f : 0.9f)) *
                             (0.9f + 0.15f * Rand(seed, i, 2));
        // Petals begin inside the centre, at 0.6 of its radius, so the dots painted last hide
        // their pointed bases.
        const float start = r * look.centreSize * 0.6f;
        Leaf(picture, c + std::cos(a) * start, c + std::sin(a) * start, a, length, r * look.petalWidth * 2.0f,
             Shade(look.petalEdge, look.petal, 0.6f + 0.4f * Rand(seed, i, 3), 0));
    }
    // Inner petals a shade lighter.
    for (int i = 0; i < look.petals; ++i) {
        // Half a step on, the inner petals fall into the gaps of the outer ring. They carry no
        // random shift, which keeps them regular.
        const float a = 2 * Pi * (float(i) + 0.5f) / float(look.petals);
        const float length = r * 0.65f * (look.cup ? 0.8f : 1.0f);
        Leaf(picture, c, c, a, length, r * look.petalWidth * 1.5f, Scale(look.petal, 1.08f));
    }
    const float centre = r * look.centreSize;
    for (int i = 0; i < 30; ++i) {
        const float a = Rand(seed, i, 30) * 2 * Pi;
        // Again the root gives an even spread over the disc. Each dot has 0.3 of the centre's
        // radius, so thirty of them overlap into one grainy button that reaches a little past it.
        const float d = centre * std::sqrt(Rand(seed, i, 31));
        Dot(picture, c + std::cos(a) * d, c + std::sin(a) * d, centre * 0.3f,
            Shade(look.centre, Scale(look.centre, 0.6f), Rand(seed, i, 32), 0));
    }
    BleedEdges(picture);
    return picture;
}

Picture SpikeCard(int width, int height, const SpikeLook& look, uint32_t seed) {
    Picture picture = Clear(width, height, look.floret);
    const float w = float(width);
    const float h = float(height);
    // Drawn before the florets, which then cover it wherever they lie over the middle.
    Line(picture, w * 0.5f, h - 1, w * 0.5f, h * 0.04f, 1.5f, look.stem);
    for (int i = 0; i < look.florets; ++i) {
        // Here t counts downwards: 0 is the tip at 0.06 of the height, 1 the foot at 0.96.
        const float t = Rand(seed, i, 1);
        const float y = h * (0.06f + 0.9f * t);
        // The half width of the spike at this height. With a taper of 0.7 it is 0.38 of the card's
        // width at the foot and 0.114 at the tip.
        const float spread = w * 0.38f * (1.0f - look.taper * (1.0f - t));
        const float x = w * 0.5f + (Rand(seed, i, 2) - 0.5f) * 2.0f * spread;
        const Rgba colour = Shade(look.floretDark, look.floret, Rand(seed, i, 3), 0);
        // A plumy floret is a thin stroke from the stem, rising by twice the floret size, with a
        // small dot at its end; otherwise a dot alone stands off the stem.
        if (look.plumy) {
            Line(picture, w * 0.5f, y, x, y - look.floretSize * 2, 1.0f, colour);
            Dot(picture, x, y - look.floretSize * 2, look.floretSize * 0.6f, colour);
        } else {
            Dot(picture, x, y, look.floretSize * (0.8f + 0.4f * (1.0f - t * 0.5f)), colour);
        }
    }
    BleedEdges(picture);
    return picture;
}

Picture FrondCard(int width, int height, const FrondLook& look, uint32_t seed) {
    Picture picture = Clear(width, height, look.dark);
    const float w = float(width);
    const float h = float(height);
    Line(picture, w * 0.5f, h - 1, w * 0.5f, 2, 2.0f, look.rib);
    for (int i = 0; i < look.pairs; ++i) {
        // Pairs sit in the middle of equal steps, so none falls on the very foot or tip: 18 pairs
        // run from 1/36 to 35/36.
        const float t = (float(i) + 0.5f) / float(look.pairs);
        const float y = h * (1.0f - t * 0.97f);
        // Widest a third of the way up a fern, even along a palm leaf.
        const float size = look.taperToBase ? std::sin(Pi * std::pow(t, 0.7f)) : 1.0f - 0.6f * t;
        const float length = w * look.leafletLength * (0.25f + 0.75f * size);
        for (float side : {-1.0f, 1.0f}) {
            // With y down, a negative angle points upwards. A droop of 0.25 gives -45 degrees on
            // the right and 225 on the left, mirror images that both sweep towards the tip.
            const float a = side > 0 ? -look.droop * Pi : Pi + look.droop * Pi;
            Leaf(picture, w * 0.5f, y, a, length, look.leafletWidth * (0.6f + 0.4f * size),
                 Shade(look.dark, look.light, 0.3f + 0.7f * Rand(seed, i, side > 0 ? 1 : 2), 0));
        }
    }
    BleedEdges(picture);
    return picture;
}

Picture LeafCard(int width, int height, const LeafLook& look, uint32_t seed) {
    Picture picture = Clear(width, height, look.dark);
    const float w = float(width);
    const float h = float(height);
    // Half the blade's width, limited so that a round leaf still fits a narrow card: on 64 by 128
    // with a roundness of 0.45 it is 28.8, under the limit of 30.72.
    const float half = std::min(w * 0.48f, h * look.roundness * 0.5f);
    // One shape serves the fills and the shading below, so the two can't drift apart. It stands on
    // the bottom edge and points up.
    auto blade = [=](float x, float y) { return LeafDistance(x, y, w * 0.5f, h - 1, 0, -1, h - 2, half); };
    if (look.variegated) {
        FillShape(picture, blade, look.margin);
        // Adding to a signed distance draws the outline inwards, so the dark blade leaves a rim of
        // 0.18 of the half width in the margin's colour.
        FillShape(
            picture, [=](float x, float y) { return blade(x, y) + half * 0.18f; }, look.dark);
    } else {
        FillShape(picture, blade, look.dark);
    }
    Noise noise(seed);
    // Lighter towards the middle, with veins running out from the midrib.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgba& p = picture.At(x, y);
            // Tested at the pixel's centre. The variegated limit of 0.2 lies just inside the 0.18
            // used for the fill, so the shading spares the pale rim and its soft border.
            if (p.a <= 0.0f || blade(float(x) + 0.5f, float(y) + 0.5f) > -half * (look.variegated ? 0.2f : 0.0f)) {
                continue;
            }
            const float across = std::fabs(float(x) + 0.5f - w * 0.5f) / half;
            const float along = 1.0f - float(y) / h;
            // Veins lie where the sine crosses zero, nine of them along the midrib. The term in
            // across slants them, dropping about 0.24 of the height on the way to the edge, and as
            // across has no sign both halves mirror each other.
            const float vein = std::fabs(std::sin((along * 9.0f + across * 2.2f) * Pi));
            Rgba c = Mix(look.light, look.dark, Clamp01(across * 0.8f + 0.1f * noise.Value(x * 0.2f, y * 0.2f)));
            if (vein < 0.12f || across < 0.05f) {
                c = Mix(c, look.vein, 0.5f);
            }
            // The alpha stays as the fill left it, or the soft outline would turn hard.
            p = Rgba{c.r, c.g, c.b, p.a};
        }
    }
    BleedEdges(picture);
    return picture;
}

Picture StrapTexture(int width, int height, const Rgba& base, const Rgba& tip, uint32_t seed) {
    Noise noise(seed);
    Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float across = std::fabs((float(x) + 0.5f) / float(width) - 0.5f) * 2.0f;
            // Row 0 is the tip and the last row the base, which suits the way Kit's Strap lays v
            // along its spine.
            const float along = float(y) / float(height);
            Rgba c = Mix(tip, base, along);
            // Brightness falls from 1.05 on the midline to 0.7 at the edges. The noise moves much
            // faster across than along, which draws it out into long fibres.
            c = Scale(c, 1.05f - 0.35f * across * across + 0.06f * noise.Value(float(x) * 0.5f, float(y) * 0.08f));
            if (across < 0.08f) {
                c = Scale(c, 1.18f);
            }
            picture.At(x, y) = c;
        }
    }
    return picture;
}

Picture BarkTexture(int size, const SurfaceLook& look, uint32_t seed) {
    Noise noise(seed);
    Picture picture(size, size);
    // Cut to a whole number and held to at least one: the absolute sine below repeats every Pi, so
    // only whole ridges meet at the tile's left and right edges. A look of 8.7 gives 8.
    const int ridges = std::max(1, int(look.ridges));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size);
            const float v = (float(y) + 0.5f) / float(size);
            // Shifts the ridge lines sideways by an amount that changes with v, so they wander up
            // the trunk instead of standing like stripes.
            const float warp = 0.08f * noise.FractalGradient(u, v, 4, Octaves{3, 0.5f}, true);
            const float ridge = std::fabs(std::sin((u + warp) * Pi * float(ridges)));
            const float grain = noise.FractalGradient(u * 1.0f, v, 16, Octaves{3, 0.6f}, true);
            // The power lifts low values, leaving broad light ridges with narrow dark grooves: a
            // ridge of 0.1 gives 0.43 instead of 0.32 before the grain is added.
            const float t = Clamp01(0.25f + 0.7f * std::pow(ridge, 0.6f) + look.roughness * 0.25f * grain);
            picture.At(x, y) = Mix(look.dark, look.light, t);
        }
    }
    return picture;
}

Picture WoodTexture(int size, const SurfaceLook& look, uint32_t seed) {
    Noise noise(seed);
    Picture picture(size, size);
    const int planks = std::max(1, int(look.ridges));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size);
            const float v = (float(y) + 0.5f) / float(size);
            // The whole part numbers the plank and the fraction is the place within it. In a tile
            // of 256 with 8 planks, row 40 gives 1.27, so plank 1, about a quarter of the way
            // across.
            const float plank = v * float(planks);
            const int index = int(plank);
            const float inPlank = plank - float(index);
            // Grain runs along u; each plank has its own tone; dark seams between planks.
            const float grain = noise.FractalGradient(u, v * 6.0f, 8, Octaves{4, 0.55f}, true);
            const float tone = 0.35f + 0.4f * HashUnit(seed, index % planks, 7);
            // Forty half waves make twenty whole ones, so the rings close at the tile's edge; an
            // odd number would flip the sign there. The grain bends them.
            float t = Clamp01(tone + 0.35f * grain * look.roughness + 0.15f * std::sin((u * 40 + grain * 6) * Pi));
            Rgba c = Mix(look.dark, look.light, t);
            // Each plank darkens 4 percent of its width on both sides, so neighbours share one
            // seam, also where the tile repeats.
            if (inPlank < 0.04f || inPlank > 0.96f) {
                c = Scale(c, 0.55f);
            }
            picture.At(x, y) = c;
        }
    }
    return picture;
}

Picture StoneTexture(int size, const SurfaceLook& look, uint32_t seed) {
    Noise noise(seed);
    Picture picture(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size);
            const float v = (float(y) + 0.5f) / float(size);
            const float broad = noise.FractalGradient(u, v, 3, Octaves{4, 0.5f}, true);
            const float fine = noise.FractalValue(u, v, 32, Octaves{3, 0.6f}, true);
            // The factor and the period belong together: six cells span the tile and the seventh
            // is the first again. Changing one alone would show a seam.
            const CellSample cells = noise.Cells(u * 6.0f, v * 6.0f, Period{6, 6});
            // On the border between two cells both distances are equal, which gives 0; it rises to
            // 1 once they differ by a sixth of a cell.
            const float crack = Clamp01((cells.second - cells.nearest) * 6.0f);
            float t = Clamp01(0.5f + 0.35f * broad + look.roughness * 0.3f * fine);
            Rgba c = Mix(look.dark, look.light, t);
            // Cracks between the cells, as strong as the look asks (none for a plain stone surface).
            const float cracks = Clamp01(look.ridges * 0.1f);
            // Darkens the borders by at most a quarter: with ridges at 8 the factor is 0.8 in a
            // crack and 1 inside a cell, and with 0 it is 1 everywhere.
            c = Scale(c, 1.0f - cracks * 0.25f + cracks * 0.25f * crack);
            picture.At(x, y) = c;
        }
    }
    return picture;
}

} // namespace Art
