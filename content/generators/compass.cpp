// The compass rose drawn in a corner of the plan view: a ring with a four-pointed star whose north
// point is red, and an "N" beyond it, on a transparent ground (TGA, so the alpha is kept).
#include "common/ImageFiles.h"
#include "common/Output.h"
#include "common/Paint.h"

#include <algorithm>
#include <cmath>

using namespace Content;

constexpr int kSize = 256;
constexpr float kCentre = kSize * 0.5f;

// Distance from (x, y) to the segment a-b.
static float Segment(float x, float y, float ax, float ay, float bx, float by) {
    float dx = bx - ax;
    float dy = by - ay;
    float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Signed distance to the triangle a-b-c (negative inside), for the star's points.
static float Triangle(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
    float d = std::min({Segment(x, y, ax, ay, bx, by), Segment(x, y, bx, by, cx, cy), Segment(x, y, cx, cy, ax, ay)});
    auto side = [&](float px, float py, float qx, float qy) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
    float s1 = side(ax, ay, bx, by);
    float s2 = side(bx, by, cx, cy);
    float s3 = side(cx, cy, ax, ay);
    bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    return inside ? -d : d;
}

// One point of the star: from the centre out to the given direction, 'width' wide at its base.
static SignedDistance StarPoint(float dirX, float dirY, float length, float width) {
    return [=](float x, float y) {
        float tipX = kCentre + dirX * length;
        float tipY = kCentre + dirY * length;
        float sideX = -dirY * width;
        float sideY = dirX * width;
        return Triangle(x, y, tipX, tipY, kCentre + sideX, kCentre + sideY, kCentre - sideX, kCentre - sideY);
    };
}

int main(int argc, char** argv) {
    Output out(argc, argv);
    const Rgba ink = Rgb8(40, 44, 48);
    const Rgba paper = Rgb8(246, 244, 236);
    const Rgba north = Rgb8(200, 48, 40);
    Picture picture(kSize, kSize, Rgba{ink.r, ink.g, ink.b, 0.0f});

    // A pale disc with a dark ring and tick marks every 45 degrees.
    Rgba disc = paper;
    disc.a = 0.55f;
    FillShape(
        picture, [](float x, float y) { return std::hypot(x - kCentre, y - kCentre) - 84.0f; }, disc);
    FillShape(
        picture, [](float x, float y) { return std::fabs(std::hypot(x - kCentre, y - kCentre) - 84.0f) - 2.5f; }, ink);
    for (int i = 0; i < 8; ++i) {
        float a = float(i) * 0.7853982f;
        float cx = std::sin(a);
        float cy = -std::cos(a);
        FillShape(
            picture,
            [=](float x, float y) {
                return Segment(x, y, kCentre + cx * 74.0f, kCentre + cy * 74.0f, kCentre + cx * 92.0f,
                               kCentre + cy * 92.0f) -
                       2.0f;
            },
            ink);
    }

    // The star: east, south and west points in ink, north in red; a light rim keeps it legible on grass.
    const float dirs[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        SignedDistance point = StarPoint(dirs[i][0], dirs[i][1], i == 3 ? 96.0f : 70.0f, 16.0f);
        FillShape(
            picture, [&](float x, float y) { return point(x, y) - 2.0f; }, paper);
        FillShape(picture, point, i == 3 ? north : ink);
    }
    FillShape(
        picture, [](float x, float y) { return std::hypot(x - kCentre, y - kCentre) - 6.0f; }, paper);

    // The letter N above the ring, drawn as three strokes.
    const float left = kCentre - 9.0f;
    const float right = kCentre + 9.0f;
    const float top = 6.0f;
    const float bottom = 28.0f;
    auto letter = [=](float x, float y) {
        return std::min({Segment(x, y, left, bottom, left, top), Segment(x, y, left, top, right, bottom),
                         Segment(x, y, right, bottom, right, top)}) -
               2.6f;
    };
    FillShape(
        picture, [&](float x, float y) { return letter(x, y) - 2.0f; }, paper);
    FillShape(picture, letter, north);

    out.Save("ui/compass2.tga", EncodeTga(picture.ToImage(true)));
    return out.Finish();
}
