// The icons of the tool buttons: one strip of 45 icons, each two 39 x 36 frames (the normal icon, then
// its disabled look), and the strip's blend mask, whose blue byte says how much of the icon covers the
// button face under it. Written as the skin pictures ToolIcons and ToolIconsMask (SkinBitmapId).
//
// The look matches the skin: flat pictograms in the garden's colours (water blue, leaf green, wood,
// stone, brick) inside a soft dark outline, about 24 pixels across so that they read at a glance.
// Disabled icons are pale grey and half covered, so that the face shows through them.
#include "common/ImageFiles.h"
#include "common/Output.h"
#include "common/Paint.h"
#include "platform/ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

using namespace Content;

namespace {

// Draws small pictograms from distance functions and writes them as a colour strip and a matching
// coverage strip. The shape builders return closures that give a point's distance to an outline,
// and these can be combined before an Icon fills them into its picture. One painter function per
// pictogram layers such fills in order, so whatever is painted later lies on top. A table maps
// each strip index to its painter. The main function runs each painter on a fresh Icon, derives a
// normal and a disabled frame from the result, and saves both strips at the end.
constexpr int kCell = 39;
constexpr int kHeight = 36;
constexpr int kIcons = 45;
constexpr float kPi = 3.14159265f;

const Rgba kInk = Rgb8(44, 56, 42);
const Rgba kWater = Rgb8(86, 152, 198);
const Rgba kFoam = Rgb8(206, 232, 246);
const Rgba kLeaf = Rgb8(104, 160, 82);
const Rgba kDarkLeaf = Rgb8(66, 120, 60);
const Rgba kBloom = Rgb8(232, 130, 150);
const Rgba kWood = Rgb8(176, 128, 82);
const Rgba kStone = Rgb8(160, 160, 150);
const Rgba kBrick = Rgb8(184, 104, 78);
const Rgba kRoof = Rgb8(160, 76, 60);
const Rgba kWall = Rgb8(240, 230, 206);
const Rgba kGlass = Rgb8(170, 210, 232);
const Rgba kSun = Rgb8(240, 196, 76);
const Rgba kPaperWhite = Rgb8(250, 250, 244);
const Rgba kTool = Rgb8(96, 124, 150);

// Shapes as signed distances (negative inside), in icon pixels with (19.5, 18) the cell's middle.
SignedDistance Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

// The corner radius r must not exceed half the shorter side, because the half sizes are shrunk by
// r first and the whole shape is then grown back by r, which rounds the corners. For Box(8, 8, 12,
// 28, 1) the middle gives qx = -1 and qy = -9, so the result is -1 - 1 = -2, the distance to the
// nearer long side.
SignedDistance Box(float x0, float y0, float x1, float y1, float r = 0) {
    return [=](float x, float y) {
        float hx = (x1 - x0) * 0.5f - r;
        float hy = (y1 - y0) * 0.5f - r;
        float qx = std::fabs(x - (x0 + x1) * 0.5f) - hx;
        float qy = std::fabs(y - (y0 + y1) * 0.5f) - hy;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

// A line from a to b with round ends, r thick on each side.
SignedDistance Capsule(float ax, float ay, float bx, float by, float r) {
    return [=](float x, float y) {
        float px = x - ax;
        float py = y - ay;
        float dx = bx - ax;
        float dy = by - ay;
        // The point is projected onto the segment and held between its ends, which is what makes
        // the ends round. The two ends must differ, since the projection divides by the squared
        // length.
        float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(px - dx * t, py - dy * t) - r;
    };
}

// A piece of a ring from angle a0 to a1 (radians, clockwise on screen from +x), thickness 2r.
SignedDistance Arc(float cx, float cy, float radius, float r, float a0, float a1) {
    return [=](float x, float y) {
        float a = std::atan2(y - cy, x - cx);
        // atan2 gives angles from -pi to pi, so an arc that runs past pi needs the angle lifted by
        // whole turns until it reaches a0. For an arc from 0.2 to 1.9 pi, a point straight above
        // the centre reads -pi/2, becomes 1.5 pi and so counts as within the arc.
        while (a < a0) {
            a += 2 * kPi;
        }
        if (a <= a1) {
            return std::fabs(std::hypot(x - cx, y - cy) - radius) - r;
        }
        // Beyond the arc's angles the distance is taken to the nearer end point, which gives the
        // stroke round ends like those of Capsule.
        auto end = [&](float e) {
            return std::hypot(x - (cx + radius * std::cos(e)), y - (cy + radius * std::sin(e))) - r;
        };
        return std::min(end(a0), end(a1));
    };
}

// A convex polygon (points in order, either way round); outside it the distance is the largest edge
// distance, which is exact along the edges and good enough at the corners of small icons.
SignedDistance Polygon(std::vector<float> points) {
    // Points come as x, y pairs. Their average lies inside any convex outline, so it can tell the
    // outward side of each edge whichever way the points run. Neighbouring points must differ,
    // because each edge is divided by its length.
    size_t n = points.size() / 2;
    float cx = 0;
    float cy = 0;
    for (size_t i = 0; i < n; ++i) {
        cx += points[2 * i] / float(n);
        cy += points[2 * i + 1] / float(n);
    }
    // Each edge's outward normal: the one pointing away from the centre.
    std::vector<float> edges; // ax, ay, nx, ny per edge
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        float ax = points[2 * i];
        float ay = points[2 * i + 1];
        float ex = points[2 * j] - ax;
        float ey = points[2 * j + 1] - ay;
        float len = std::hypot(ex, ey);
        float nx = ey / len;
        float ny = -ex / len;
        if ((cx - ax) * nx + (cy - ay) * ny > 0) {
            nx = -nx;
            ny = -ny;
        }
        edges.insert(edges.end(), {ax, ay, nx, ny});
    }
    return [=](float x, float y) {
        // A point is inside only when it is behind every edge, hence the largest of the edge
        // distances. Past a corner this reads less than the true distance, so a grown outline
        // comes out pointed there instead of rounded.
        float d = -1e9f;
        for (size_t k = 0; k + 3 < edges.size(); k += 4) {
            d = std::max(d, (x - edges[k]) * edges[k + 2] + (y - edges[k + 1]) * edges[k + 3]);
        }
        return d;
    };
}

SignedDistance Union(std::initializer_list<SignedDistance> shapes) {
    // The list's elements live only until the end of the calling expression, so they are copied
    // into a vector that the returned closure owns.
    std::vector<SignedDistance> all(shapes);
    return [=](float x, float y) {
        float d = 1e9f;
        for (const SignedDistance& s : all) {
            d = std::min(d, s(x, y));
        }
        return d;
    };
}

// Inside means inside a and outside b: negating b's distance turns it inside out, and the larger
// value demands both at once.
SignedDistance Minus(SignedDistance a, SignedDistance b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// One icon being drawn: parts are filled shapes that share one outline (drawn first, under every
// part), lines are thin ink strokes laid over the fills.
class Icon {
public:
    // Starts as ink colour with zero alpha, so pixels that no painter touches end up as ink in the
    // colour strip and as zero in the mask.
    Picture picture{kCell, kHeight, Rgba{kInk.r, kInk.g, kInk.b, 0.0f}};

    // All the outlines go down before the first fill, so touching parts merge into one silhouette
    // with no ink between them. Separate calls behave differently: the outline of a later call is
    // drawn over the fills of the earlier ones, and painters use this to set one object in front
    // of another.
    void Parts(std::initializer_list<std::pair<SignedDistance, Rgba>> parts) {
        for (const auto& part : parts) {
            SignedDistance shape = part.first;
            // Subtracting 1.4 from the distance grows the shape by 1.4 pixels on every side, and
            // that rim is what stays visible as the outline.
            FillShape(
                picture, [=](float x, float y) { return shape(x, y) - 1.4f; }, kInk);
        }
        for (const auto& part : parts) {
            FillShape(picture, part.first, part.second);
        }
    }
    void Part(const SignedDistance& shape, const Rgba& colour) { Parts({{shape, colour}}); }
    // The width is the full thickness of the stroke, while Capsule takes half of it. Lines and
    // Fill add no outline.
    void Line(float ax, float ay, float bx, float by, float width = 1.2f, Rgba colour = kInk) {
        FillShape(picture, Capsule(ax, ay, bx, by, width * 0.5f), colour);
    }
    void Fill(const SignedDistance& shape, const Rgba& colour) { FillShape(picture, shape, colour); }
};

// An arrow head at (x, y) pointing along the angle.
SignedDistance Head(float x, float y, float angle, float size) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    auto at = [&](float along, float across) {
        return std::pair{x + c * along - s * across, y + s * along + c * across};
    };
    auto [ax, ay] = at(size, 0);
    auto [bx, by] = at(-size * 0.6f, size * 0.9f);
    auto [cx, cy] = at(-size * 0.6f, -size * 0.9f);
    return Polygon({ax, ay, bx, by, cx, cy});
}

// A curved arrow around (cx, cy) from angle a0 to a1, its head at a1 (clockwise) or a0.
void CurvedArrow(Icon& icon, float cx, float cy, float radius, float a0, float a1, bool headAtEnd, Rgba colour) {
    float at = headAtEnd ? a1 : a0;
    // Angles grow clockwise because y points down, so the direction of travel is a quarter turn
    // ahead of the angle at a1 and a quarter turn behind it at a0. Undo's head at -1.05 pi
    // therefore sits at the left end and points down.
    float tangent = at + (headAtEnd ? kPi / 2 : -kPi / 2);
    icon.Parts({{Arc(cx, cy, radius, 1.8f, a0, a1), colour},
                {Head(cx + radius * std::cos(at), cy + radius * std::sin(at), tangent, 4.2f), colour}});
}

// The shaft stops 3 pixels short of b and the head is placed 2 short with size 4, so the tip
// passes b by 2 pixels. Move's upward arrow to y = 6 has its head from y = 10.4 to y = 4, and its
// shaft ends at y = 9, hidden within the head.
void StraightArrow(Icon& icon, float ax, float ay, float bx, float by, Rgba colour) {
    float angle = std::atan2(by - ay, bx - ax);
    float back = 3.0f;
    icon.Parts({{Capsule(ax, ay, bx - std::cos(angle) * back, by - std::sin(angle) * back, 1.6f), colour},
                {Head(bx - std::cos(angle) * 2.0f, by - std::sin(angle) * 2.0f, angle, 4.0f), colour}});
}

void Undo(Icon& i) { CurvedArrow(i, 20, 20, 7.5f, -kPi * 1.05f, 0.1f, false, kTool); }
void Redo(Icon& i) { CurvedArrow(i, 19, 20, 7.5f, -kPi * 1.1f, 0.05f, true, kTool); }

void Orbit(Icon& i) {
    i.Part(Circle(19.5f, 18, 4.5f), kSun);
    i.Parts({{Minus(Arc(19.5f, 18, 10, 1.3f, 0.2f, kPi * 1.9f), Circle(19.5f, 18, 6.5f)), kTool},
             {Head(19.5f + 10 * std::cos(0.2f), 18 + 10 * std::sin(0.2f), 0.2f + kPi / 2, 3.6f), kTool}});
}

// Each arrow is a call of its own, so where they meet in the middle the outline of a later arrow
// covers part of the earlier shafts.
void Move(Icon& i) {
    StraightArrow(i, 19.5f, 18, 19.5f, 6, kTool);
    StraightArrow(i, 19.5f, 18, 19.5f, 30, kTool);
    StraightArrow(i, 19.5f, 18, 7.5f, 18, kTool);
    StraightArrow(i, 19.5f, 18, 31.5f, 18, kTool);
}

void Rotate(Icon& i) {
    i.Part(Box(15.5f, 14, 23.5f, 22, 1), kStone);
    CurvedArrow(i, 19.5f, 18, 10, -kPi * 0.9f, kPi * 0.55f, true, kTool);
}

void Zoom(Icon& i) {
    // The handle's round end stops about 0.4 pixels short of the lens (10.26 between centres, less
    // 7.5 and 2.4), and the shared outline bridges that gap.
    i.Parts({{Capsule(24, 23, 30, 29, 2.4f), kWood}, {Circle(17, 15.5f, 7.5f), kGlass}});
    i.Fill(Arc(17, 15.5f, 4.8f, 0.9f, -kPi * 0.95f, -kPi * 0.55f), kPaperWhite);
}

void ZoomToSelection(Icon& i) {
    // The lens has to come first, since its glass would cover the frame. The frame is centred on
    // the lens at (17, 15.5) with corners 4.95 from the middle, inside the radius of 7.5, so
    // moving the lens means moving these lines too.
    Zoom(i);
    i.Line(13.5f, 12, 20.5f, 12, 1.0f);
    i.Line(13.5f, 19, 20.5f, 19, 1.0f);
    i.Line(13.5f, 12, 13.5f, 19, 1.0f);
    i.Line(20.5f, 12, 20.5f, 19, 1.0f);
}

void Pan(Icon& i) {
    // An open hand: the palm and four fingers, the thumb to the left.
    i.Parts({{Box(12.5f, 15, 26.5f, 29, 4), kWall},
             {Capsule(14.5f, 16, 14.5f, 9, 2), kWall},
             {Capsule(18, 15, 18, 6.5f, 2), kWall},
             {Capsule(21.5f, 15, 21.5f, 7, 2), kWall},
             {Capsule(25, 16, 25, 9.5f, 1.9f), kWall},
             {Capsule(13, 24, 8.5f, 18.5f, 2), kWall}});
}

void Scale(Icon& i) {
    i.Part(Box(8, 16, 22, 30, 1), kStone);
    i.Fill(Box(9.5f, 17.5f, 20.5f, 28.5f), Rgb8(200, 200, 192));
    StraightArrow(i, 17, 23, 30, 8, kTool);
}

void PictureIcon(Icon& i) {
    i.Part(Box(7.5f, 8, 31.5f, 28, 1.5f), kWood);
    i.Fill(Box(10.5f, 11, 28.5f, 25), kGlass);
    // Both hills stand on the lower edge of the glass and stay between its sides, so they need no
    // clipping against the frame. The darker hill comes second and overlaps the lighter one.
    i.Fill(Polygon({10.5f, 25, 17, 16, 23, 25}), kLeaf);
    i.Fill(Polygon({17.5f, 25, 23, 19, 28.5f, 25}), kDarkLeaf);
    i.Fill(Circle(24.5f, 14.5f, 2), kSun);
}

void Camera(Icon& i) {
    i.Parts({{Box(7.5f, 14, 25.5f, 27, 2), kTool},
             {Polygon({25.5f, 18.5f, 32, 15, 32, 26, 25.5f, 22.5f}), kTool},
             {Circle(12, 10.5f, 3.5f), kStone},
             {Circle(20, 10.5f, 3.5f), kStone}});
    i.Fill(Circle(16.5f, 20.5f, 2.5f), kGlass);
}

void House(Icon& i) {
    // The roof is listed after the walls and reaches 1.5 pixels below their top, so it covers the
    // seam.
    i.Parts({{Box(10.5f, 17, 28.5f, 30), kWall}, {Polygon({7, 18.5f, 19.5f, 6.5f, 32, 18.5f}), kRoof}});
    i.Fill(Box(17.5f, 22, 21.5f, 30), kWood);
    i.Fill(Box(23, 20.5f, 26.5f, 24), kGlass);
}

void Door(Icon& i) {
    i.Part(Box(12.5f, 6, 26.5f, 30, 1), kWood);
    i.Line(12.5f, 30, 26.5f, 30, 1.4f);
    i.Fill(Box(15, 9, 24, 16, 0.5f), Rgb8(196, 150, 104));
    i.Fill(Box(15, 19, 24, 27, 0.5f), Rgb8(196, 150, 104));
    i.Fill(Circle(23.5f, 18, 1.2f), kSun);
}

void WindowIcon(Icon& i) {
    i.Part(Box(9.5f, 8, 29.5f, 28, 1), kWall);
    i.Fill(Box(12, 10.5f, 27, 25.5f), kGlass);
    // The bars have the frame's colour, so their round ends, which run 0.8 pixels into the frame,
    // do not show.
    i.Line(19.5f, 10.5f, 19.5f, 25.5f, 1.6f, kWall);
    i.Line(12, 18, 27, 18, 1.6f, kWall);
}

void Stairs(Icon& i) {
    // Four steps rising to the right, as boxes that share one outline.
    i.Parts({{Box(8, 24, 31, 30), kWood},
             {Box(14, 18, 31, 30), kWood},
             {Box(20, 12, 31, 30), kWood},
             {Box(26, 6, 31, 30), kWood}});
    const Rgba tread = Rgb8(120, 84, 52);
    // Each line redraws the top of a lower box from the point where the next box hides it. The
    // first box's top at y = 24 is covered from x = 14 onwards, so the line starts there.
    i.Line(14, 24, 31, 24, 0.8f, tread);
    i.Line(20, 18, 31, 18, 0.8f, tread);
    i.Line(26, 12, 31, 12, 0.8f, tread);
}

void Fence(Icon& i) {
    for (float x : {10.0f, 16.5f, 23.0f, 29.5f}) {
        i.Part(Polygon({x - 2.3f, 30, x - 2.3f, 11, x, 7.5f, x + 2.3f, 11, x + 2.3f, 30}), kWood);
    }
    i.Part(Box(6.5f, 14, 32.5f, 17), kWood);
    i.Part(Box(6.5f, 23, 32.5f, 26), kWood);
    // The rails and their outlines have just been drawn across the pickets. Filling the picket
    // bodies again, without an outline, puts the rails behind them, so that the rails show only in
    // the 1.9 pixel gaps and at the two ends.
    for (float x : {10.0f, 16.5f, 23.0f, 29.5f}) {
        i.Fill(Box(x - 2.3f, 11, x + 2.3f, 30), kWood);
    }
}

void Accessory(Icon& i) {
    // A garden urn on its foot.
    i.Parts({{Box(15, 26, 24, 30, 0.5f), kStone},
             {Polygon({16.5f, 27, 22.5f, 27, 21, 23, 18, 23}), kStone},
             {Union({Circle(19.5f, 16.5f, 7.5f), Box(11, 10, 28, 13, 1)}), kStone}});
    i.Fill(Circle(19.5f, 16.5f, 4.5f), Rgb8(180, 180, 170));
    // A separate call, so the plant's outline is drawn over the urn's rim and sets the plant in
    // front of it.
    i.Part(Circle(19.5f, 8, 3.5f), kLeaf);
}

void Rock(Icon& i) {
    i.Part(Polygon({7, 28, 10, 17, 17, 11, 25, 12, 31, 19, 32, 28}), kStone);
    i.Line(17, 11, 19, 20, 1.0f, Rgb8(120, 120, 112));
    i.Line(19, 20, 31, 19, 1.0f, Rgb8(120, 120, 112));
}

void Edging(Icon& i) {
    i.Part(Arc(32, 30, 18, 2.4f, -kPi, -kPi / 2), kBrick);
    // Joints between bricks, given as fractions of pi within the arc's range of -1 to -0.5. Each
    // is a radial stroke reaching 2.4 to either side of the centre line, the arc's own half
    // thickness, so the two numbers belong together. At -0.8 the middle of the joint is about
    // (17.4, 19.4).
    for (float a : {-0.95f, -0.8f, -0.65f}) {
        float x = 32 + 18 * std::cos(a * kPi);
        float y = 30 + 18 * std::sin(a * kPi);
        i.Line(x + 2.4f * std::cos(a * kPi), y + 2.4f * std::sin(a * kPi), x - 2.4f * std::cos(a * kPi),
               y - 2.4f * std::sin(a * kPi), 0.9f);
    }
}

void PathIcon(Icon& i) {
    // Each row holds a stone's centre and its half height. The half width is 1.3 times that, and
    // the corner radius of 0.8 times stays below both, as Box requires.
    const float stones[][3] = {{13, 27, 3.3f}, {21, 23, 3.0f}, {16, 16, 2.8f}, {23, 10, 2.6f}};
    for (const auto& s : stones) {
        i.Part(Box(s[0] - s[2] * 1.3f, s[1] - s[2], s[0] + s[2] * 1.3f, s[1] + s[2], s[2] * 0.8f), kStone);
    }
}

void Tree(Icon& i) {
    i.Part(Box(17.5f, 20, 21.5f, 31, 1), kWood);
    i.Part(Union({Circle(19.5f, 14, 8), Circle(13.5f, 18, 5), Circle(25.5f, 18, 5)}), kLeaf);
    i.Fill(Circle(16.5f, 11, 2.2f), Rgb8(140, 190, 110));
}

void RetWall(Icon& i) {
    i.Part(Box(6.5f, 10, 32.5f, 28), kBrick);
    for (float y : {16.0f, 22.0f}) {
        i.Line(6.5f, y, 32.5f, y, 1.0f, kWall);
    }
    // The upper and lower courses have joints at 13 and 26 and the middle course at 19.5, so that
    // no joint runs on into the next course.
    for (float x : {13.0f, 26.0f}) {
        i.Line(x, 10, x, 16, 1.0f, kWall);
        i.Line(x, 22, x, 28, 1.0f, kWall);
    }
    i.Line(19.5f, 16, 19.5f, 22, 1.0f, kWall);
    // Filled last and without an outline, so the turf hides the dark rim along the top of the
    // wall.
    i.Fill(Box(6.5f, 6, 32.5f, 10, 0), Rgba{kLeaf.r, kLeaf.g, kLeaf.b, 1});
}

void Deck(Icon& i) {
    i.Part(Polygon({6, 26, 12, 10, 33, 10, 27, 26}), kWood);
    // t is the share of the way down the slanted deck, whose sides move 6 pixels left over its 16
    // pixels of height. At t = 0.5 the board line runs from x = 9 to x = 30 at y = 18, exactly
    // from side to side.
    for (float t : {0.25f, 0.5f, 0.75f}) {
        float y = 10 + 16 * t;
        i.Line(12 - 6 * t, y, 33 - 6 * t, y, 0.9f, Rgb8(120, 84, 52));
    }
    i.Part(Box(8, 26, 10.5f, 31), kWood);
    i.Part(Box(24.5f, 26, 27, 31), kWood);
}

void RegionIcon(Icon& i) {
    SignedDistance blob = Union({Circle(15, 16, 7.5f), Circle(24, 19, 7), Circle(18, 23, 6)});
    i.Fill(blob, Rgb8(196, 170, 112));
    // A dashed outline: the ring of the blob, cut into dashes by angle around the middle.
    i.Fill(
        [=](float x, float y) {
            // The absolute distance less 0.8 is a band 1.6 pixels wide along the edge. Only the
            // outer edge of the union qualifies, as the circles' edges inside the blob are not at
            // distance zero.
            float ring = std::fabs(blob(x, y)) - 0.8f;
            float a = std::atan2(y - 19, x - 19);
            // The sine gives nine dashes round the blob, a little over half of the way inked. The
            // 9 must stay a whole number, or the pattern would break at the left, where atan2
            // jumps from pi to -pi. In a gap the added 4 lifts the band's lowest value of -0.8 to
            // 3.2, well outside the shape.
            float dash = std::sin(a * 9) < -0.2f ? 1.0f : 0.0f;
            return ring + dash * 4;
        },
        kInk);
}

void Pond(Icon& i) {
    // An ellipse made by scaling a circle, with half sizes 13 and 8.5. The distance is true only
    // up and down; sideways it is squeezed, so the 1.4 outline is about 2.1 pixels wide at the
    // left and right ends.
    SignedDistance shape = [](float x, float y) { return std::hypot((x - 19.5f) / 13, (y - 19) / 8.5f) * 8.5f - 8.5f; };
    i.Part(shape, kWater);
    i.Fill(Arc(19.5f, 23, 8, 0.7f, -kPi * 0.8f, -kPi * 0.2f), kFoam);
    i.Fill(Arc(19.5f, 23, 4, 0.7f, -kPi * 0.8f, -kPi * 0.2f), kFoam);
    i.Part(Union({Polygon({27, 12, 30, 4, 31.5f, 12}), Polygon({29, 12, 34, 6, 33, 13})}), kLeaf);
}

void Lamp(Icon& i) {
    // The glow goes down first so that the post and shade are painted over it. The post has the
    // outline's colour, so it reads as one bar about 4.8 pixels wide.
    i.Fill(Circle(19.5f, 10, 7), Rgba{kSun.r, kSun.g, kSun.b, 0.35f});
    i.Parts({{Box(18.5f, 13, 20.5f, 29), kInk},
             {Box(14, 29, 25, 31, 0.5f), kStone},
             {Polygon({14.5f, 13, 24.5f, 13, 22.5f, 6, 16.5f, 6}), kSun}});
    i.Part(Box(15.5f, 4.5f, 23.5f, 6.5f, 0.5f), kStone);
}

void HeightMap(Icon& i) {
    i.Part(Box(7.5f, 7, 31.5f, 29, 1), kStone);
    // Pixels are written directly and replace what is there, so this must follow the frame, and
    // the ranges must stay inside it and inside the picture. The two waves swing by at most 0.25
    // and 0.2 about 0.5, so the height stays between 0.05 and 0.95.
    for (int y = 9; y < 27; ++y) {
        for (int x = 10; x < 29; ++x) {
            float h = 0.5f + 0.25f * std::sin(x * 0.45f) * std::cos(y * 0.38f) + 0.2f * std::sin((x + y) * 0.2f);
            float v = std::clamp(h, 0.0f, 1.0f);
            i.picture.At(x, y) = Rgba{0.25f + 0.7f * v, 0.25f + 0.7f * v, 0.22f + 0.68f * v, 1};
        }
    }
}

void HeightGrid(Icon& i) {
    // A grid of points raised in the middle, seen from the side and above.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Each row is shifted 1.5 to the right, which gives the slanted view. The four middle
            // points are raised by 5: column 1 of row 1 lands at (17, 12) instead of (17, 17).
            float x = 9 + c * 6.5f + r * 1.5f;
            float lift = (c == 1 || c == 2) && (r == 1 || r == 2) ? 5.0f : 0.0f;
            float y = 12 + r * 5.0f - lift;
            if (c < 3) {
                // The neighbour's lift follows the same rule as the point's own. The rule is
                // written out again for the row below and for the dots, and all four must agree or
                // the lines would miss the dots.
                float lift2 = (c + 1 == 1 || c + 1 == 2) && (r == 1 || r == 2) ? 5.0f : 0.0f;
                i.Line(x, y, x + 6.5f, 12 + r * 5.0f - lift2, 1.0f, kDarkLeaf);
            }
            if (r < 3) {
                float lift3 = (c == 1 || c == 2) && (r + 1 == 1 || r + 1 == 2) ? 5.0f : 0.0f;
                i.Line(x, y, x + 1.5f, 12 + (r + 1) * 5.0f - lift3, 1.0f, kDarkLeaf);
            }
        }
    }
    // The dots have a loop of their own so that they lie on top of all the lines.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float lift = (c == 1 || c == 2) && (r == 1 || r == 2) ? 5.0f : 0.0f;
            i.Part(Circle(9 + c * 6.5f + r * 1.5f, 12 + r * 5.0f - lift, 1.5f), kSun);
        }
    }
}

void LotBoundary(Icon& i) {
    i.Fill(
        [](float x, float y) {
            float ring = std::fabs(Box(8.5f, 8, 30.5f, 28)(x, y)) - 0.8f;
            // x + y grows along horizontal and vertical sides alike, so one pattern dashes all
            // four: in every 6 pixels, 2.5 are gap and 3.5 are ink. The corner posts drawn
            // afterwards cover whatever falls at the corners.
            float along = x + y;
            return ring + (std::fmod(along, 6.0f) < 2.5f ? 4.0f : 0.0f);
        },
        kInk);
    for (auto [x, y] : {std::pair{8.5f, 8.0f}, {30.5f, 8.0f}, {8.5f, 28.0f}, {30.5f, 28.0f}}) {
        i.Part(Circle(x, y, 2.2f), kBrick);
    }
}

void Slope(Icon& i) {
    i.Part(Polygon({6, 29, 33, 29, 33, 10}), kLeaf);
    i.Fill(Polygon({24, 29, 33, 29, 33, 16.5f}), kDarkLeaf);
    StraightArrow(i, 10, 19, 22, 11, kTool);
}

void Dimension(Icon& i) {
    i.Line(7, 10, 7, 26, 1.2f);
    i.Line(32, 10, 32, 26, 1.2f);
    i.Parts(
        {{Capsule(11, 18, 28, 18, 1.0f), kInk}, {Head(9.5f, 18, kPi, 3.5f), kInk}, {Head(29.5f, 18, 0, 3.5f), kInk}});
    i.Fill(Box(15, 10, 24, 14.5f, 1), kTool);
}

void RockBorder(Icon& i) {
    i.Fill(Box(6, 7, 33, 20), Rgba{kWater.r, kWater.g, kWater.b, 0.8f});
    // Each row is a centre and a half width. The half height is 0.8 of that and the corner radius
    // 0.7, which keeps the radius within Box's limit.
    const float rocks[][3] = {{9, 23, 3.3f}, {16, 24, 3.6f}, {23, 23.5f, 3.2f}, {30, 24, 3.4f}};
    for (const auto& r : rocks) {
        i.Part(Box(r[0] - r[2], r[1] - r[2] * 0.8f, r[0] + r[2], r[1] + r[2] * 0.8f, r[2] * 0.7f), kStone);
    }
}

void Plant(Icon& i) {
    i.Part(Polygon({13, 22, 26, 22, 24, 31, 15, 31}), kBrick);
    i.Line(19.5f, 22, 19.5f, 13, 1.4f, kDarkLeaf);
    i.Part(Union({Capsule(19.5f, 19, 13, 15, 2.2f), Capsule(19.5f, 19, 26, 15, 2.2f)}), kLeaf);
    i.Part(Union({Circle(19.5f, 9, 2.8f), Circle(16.5f, 11, 2.8f), Circle(22.5f, 11, 2.8f)}), kBloom);
    i.Fill(Circle(19.5f, 10.5f, 1.6f), kSun);
}

SignedDistance Wave(float y0, float amplitude, float thickness, float x0, float x1) {
    return [=](float x, float y) {
        float cx = std::clamp(x, x0, x1);
        // The height starts at y0 at the left end and takes about 21 pixels for a full wave, so
        // waves with different x0 are out of step with each other.
        float w = y0 + amplitude * std::sin((cx - x0) * 0.3f);
        return std::max(std::fabs(y - w) - thickness, std::fabs(x - cx));
    };
}

void Stream(Icon& i) {
    i.Part(Wave(18, 3.0f, 4.0f, 6, 33), kWater);
    i.Fill(Wave(17, 3.0f, 0.6f, 11, 27), kFoam);
}

void Waterfall(Icon& i) {
    i.Part(Box(6, 7, 23, 15, 1.5f), kStone);
    i.Part(Box(6, 24, 33, 31, 1.5f), kWater);
    // Drawn after the ledge and the pool, so the falling sheet and its outline overlap both.
    i.Part(Box(18, 11, 26, 27, 1), kWater);
    i.Line(20.5f, 15, 20.5f, 25, 0.8f, kFoam);
    i.Line(23.5f, 14, 23.5f, 24, 0.8f, kFoam);
}

void Fountain(Icon& i) {
    i.Parts({{Box(8, 23, 31, 30, 2), kStone}, {Box(17.5f, 14, 21.5f, 24), kStone}});
    i.Fill(Box(10, 23, 29, 25.5f), kWater);
    for (float side : {-1.0f, 1.0f}) {
        // The two jets mirror each other about x = 19.5: each spans 0.55 pi, from just past the
        // top of its arc down to the outer side, at x = 7.5 on the left and x = 31.5 on the right.
        i.Fill(Arc(19.5f + side * 6, 14, 6, 0.9f, side < 0 ? -kPi : -kPi * 0.55f, side < 0 ? -kPi * 0.45f : 0), kWater);
    }
    i.Fill(Capsule(19.5f, 13, 19.5f, 5, 1.1f), kWater);
}

void JumpingJet(Icon& i) {
    i.Part(Box(6, 26, 33, 30, 1.5f), kWater);
    i.Part(Arc(19.5f, 28, 11, 1.3f, -kPi, -kPi * 0.1f), kWater);
    // The splash sits where the large jet ends, at about (30, 24.6), so it has to move with that
    // arc.
    i.Fill(Circle(30, 24, 1.5f), kFoam);
    i.Part(Arc(16, 28, 6.5f, 1.0f, -kPi, -kPi * 0.15f), kWater);
}

void TextIcon(Icon& i) {
    // A capital letter drawn with strokes, so that it does not depend on a font.
    i.Parts({{Capsule(11, 29, 19.5f, 7, 2.2f), kInk},
             {Capsule(28, 29, 19.5f, 7, 2.2f), kInk},
             {Capsule(14.5f, 21, 24.5f, 21, 1.6f), kInk}});
}

void WallLight(Icon& i) {
    i.Fill(Circle(21, 17, 9), Rgba{kSun.r, kSun.g, kSun.b, 0.35f});
    i.Part(Box(8, 8, 12, 28, 1), kStone);
    i.Part(Capsule(12, 18, 17, 18, 1.2f), kInk);
    i.Part(Polygon({17, 12, 27, 12, 25, 24, 19, 24}), kSun);
    i.Part(Box(16, 9.5f, 28, 12, 0.5f), kStone);
}

using Painter = void (*)(Icon&);

// The icon of each strip index; null leaves an empty frame (indices the tool table does not use).
const Painter kPainters[kIcons] = {
    Undo,       Redo,       Orbit,       Move,        Rotate,     nullptr,
    nullptr,    nullptr,    nullptr,     nullptr,     Zoom,       ZoomToSelection,
    Pan,        Scale,      PictureIcon, Camera,      House,      Door,
    WindowIcon, Stairs,     Fence,       Accessory,   Rock,       Edging,
    PathIcon,   Tree,       RetWall,     Deck,        RegionIcon, Pond,
    Lamp,       HeightMap,  HeightGrid,  LotBoundary, nullptr,    Slope,
    Dimension,  RockBorder, Plant,       Stream,      Waterfall,  Fountain,
    JumpingJet, TextIcon,   WallLight,
};

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    Platform::Image icons(kCell * 2 * kIcons, kHeight, 0xFF000000u);
    Platform::Image mask(kCell * 2 * kIcons, kHeight, 0xFF000000u);
    for (int k = 0; k < kIcons; ++k) {
        Icon icon;
        // Each index starts with a fresh Icon, so nothing carries over between cells. Indices 5 to
        // 9 and 34 have no painter: their picture keeps zero alpha and their mask is black in both
        // frames, but the cells are still written so that later icons keep their places.
        if (kPainters[k]) {
            kPainters[k](icon);
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kCell; ++x) {
                Rgba c = icon.picture.At(x, y);
                float a = Clamp01(c.a);
                // Rounds to the nearest byte after clamping, so a colour slightly out of range
                // cannot spill into the neighbouring channel when the bytes are packed.
                auto q = [](float v) { return uint32_t(std::lround(Clamp01(v) * 255.0f)); };
                auto grey = [](uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; };
                // The normal frame keeps the icon's colours; the disabled one is a pale grey of
                // them, half covering the face.
                float luma = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
                // Squeezes the brightness into a narrow light range, from 0.55 for black to 0.9
                // for white, so that even the ink outline turns pale.
                float pale = 0.55f + 0.35f * luma;
                // An icon takes two cells, so icon k starts at 78 k: Zoom at index 10 has its
                // normal frame at x = 780 and its disabled one at 819.
                int normalX = k * 2 * kCell + x;
                // The colour is stored without being multiplied by its coverage, which goes to the
                // mask alone.
                icons.At(normalX, y) = 0xFF000000u | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
                icons.At(normalX + kCell, y) = grey(q(pale));
                mask.At(normalX, y) = grey(q(a));
                // A solid pixel gives 255 in the normal frame and 153 here, and soft edges are
                // reduced by the same factor.
                mask.At(normalX + kCell, y) = grey(q(a * 0.6f));
            }
        }
    }
    out.Save(SkinPicturePath(SkinBitmapId::ToolIcons), EncodeBmp(icons));
    out.Save(SkinPicturePath(SkinBitmapId::ToolIconsMask), EncodeBmp(mask));
    return out.Finish();
}
