// The markers drawn over the 3D view on the points of an outline: a point, a selected point and the
// first point. Each is a 16 x 16 symbol with alpha, a light fill inside a dark rim so that it reads
// over bright lawn as well as over dark water.
#include "common/ImageFiles.h"
#include "common/Output.h"
#include "common/Paint.h"

#include <cmath>

using namespace Content;

constexpr int kSize = 16;
constexpr float kCentre = kSize * 0.5f;

// The transparent texels carry the rim colour, so filtering at the edge darkens toward the rim and
// never toward black or white.
static Picture Marker(const SignedDistance& shape, const Rgba& fill) {
    const Rgba rim = Rgb8(24, 28, 32);
    Picture picture(kSize, kSize, Rgba{rim.r, rim.g, rim.b, 0.0f});
    // Rim: the shape grown by 1.5 pixels; fill: the shape itself.
    FillShape(
        picture, [&](float x, float y) { return shape(x, y) - 1.5f; }, rim);
    FillShape(picture, shape, fill);
    // A small highlight toward the upper left gives the marker some body.
    Rgba shine = Mix(fill, Rgb8(255, 255, 255), 0.6f);
    shine.a = 0.55f;
    FillShape(
        picture,
        [&](float x, float y) {
            return std::max(shape(x, y) + 1.0f, std::hypot(x - (kCentre - 1.6f), y - (kCentre - 1.6f)) - 1.6f);
        },
        shine);
    return picture;
}

static float Circle(float x, float y) { return std::hypot(x - kCentre, y - kCentre) - 5.0f; }

// A square standing on its corner, so that the first point differs in shape, not only in colour.
static float Diamond(float x, float y) { return (std::fabs(x - kCentre) + std::fabs(y - kCentre) - 5.5f) * 0.7071068f; }

int main(int argc, char** argv) {
    Output out(argc, argv);
    out.Save("ui/CtrlPoint.tga", EncodeTga(Marker(Circle, Rgb8(250, 250, 244)).ToImage(true)));
    out.Save("ui/SelCtrlPoint.tga", EncodeTga(Marker(Circle, Rgb8(255, 96, 40)).ToImage(true)));
    out.Save("ui/FirstCtrlPoint.tga", EncodeTga(Marker(Diamond, Rgb8(255, 214, 40)).ToImage(true)));
    return out.Finish();
}
