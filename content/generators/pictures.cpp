// The pictures that stand in the garden as flat boards: a broadleaf tree (the Add tool's default), a
// conifer and a flowering shrub, painted leaf by leaf and cut out by their alpha (32-bit TGA), so that only
// the plant shows on the board.
#include "common/ImageFiles.h"
#include "common/Output.h"
#include "common/Paint.h"
#include "modelkit/Art.h"
#include "modelkit/Kit.h"

#include <cmath>

using namespace Content;

namespace {

// Paints three 256 by 256 plants in memory and saves each as a TGA with alpha. A painter starts
// from a fully transparent green picture, draws the wood, lays the leaves over it and bleeds the
// edges last, once the painted shapes are final. Random values are asked for by seed, item number
// and a channel number, so each property of a leaf has its own channel.
constexpr int Size = 256;
constexpr float Pi = 3.1415927f;

Rgba Shade(const Rgba& dark, const Rgba& light, float t) { return Mix(dark, light, Clamp01(t)); }

// Leaves over an ellipse, lit from the upper left.
void Crown(Picture& picture, float cx, float cy, float rx, float ry, int leaves, float leafLength, const Rgba& dark,
           const Rgba& light, const Rgba& blossom, float blossomShare, uint32_t seed) {
    for (int i = 0; i < leaves; ++i) {
        const float a = Kit::Random(seed, i, 1) * 2 * Pi;
        // The square root spreads leaves evenly over the area; without it they would crowd at the
        // centre. Half of them land beyond 0.71 of the radius.
        const float d = std::sqrt(Kit::Random(seed, i, 2));
        // A lumpy edge: the radius wobbles with the angle.
        const float wobble = 1.0f + 0.12f * std::sin(a * 5 + float(seed)) + 0.06f * std::sin(a * 11);
        const float x = cx + std::cos(a) * d * rx * wobble;
        const float y = cy + std::sin(a) * d * ry * wobble;
        // y grows downwards, so up and left give negative terms and more light. The centre gets
        // 0.6 to 0.9, the rim 0.3 less before the slope counts.
        const float lit =
            0.6f - 0.45f * ((x - cx) / rx + (y - cy) / ry) * 0.5f - 0.3f * d + 0.3f * Kit::Random(seed, i, 3);
        Art::PaintLeaf(picture, x, y, Kit::Random(seed, i, 4) * 2 * Pi,
                       leafLength * Kit::Random(seed, i, 5, 0.7f, 1.3f), leafLength * 0.45f, Shade(dark, light, lit));
        if (blossomShare > 0 && Kit::Random(seed, i, 6) < blossomShare) {
            Art::PaintDot(picture, x, y, leafLength * 0.35f, Shade(Scale(blossom, 0.8f), blossom, lit + 0.3f));
        }
    }
}

Picture BroadleafTree() {
    const Rgba bark = Rgb8(78, 62, 48);
    Picture picture(Size, Size, Rgba{0.3f, 0.4f, 0.2f, 0});
    // Trunk and limbs.
    Art::PaintLine(picture, 128, 255, 126, 150, 14, bark);
    const float limbs[5][4] = {
        {126, 160, 80, 100}, {127, 150, 175, 95}, {126, 140, 120, 60}, {127, 170, 60, 140}, {127, 165, 195, 130}};
    for (const auto& l : limbs) {
        Art::PaintLine(picture, l[0], l[1], l[2], l[3], 6, bark);
    }
    // A blossom share of 0 skips the dots, so the empty blossom colour is not used.
    Crown(picture, 128, 100, 110, 86, 2600, 9, Rgb8(34, 70, 28), Rgb8(130, 170, 70), Rgba{}, 0, 701);
    Art::BleedEdges(picture);
    return picture;
}

Picture Conifer() {
    Picture picture(Size, Size, Rgba{0.2f, 0.3f, 0.2f, 0});
    Art::PaintLine(picture, 128, 255, 128, 20, 7, Rgb8(70, 52, 40));
    // Boughs in tiers, wide at the bottom.
    for (int tier = 0; tier < 14; ++tier) {
        const float y = 232 - tier * 15.0f;
        // The half width shrinks from 106 at tier 0 to about 19 at tier 13, and higher tiers paint
        // over lower ones.
        const float half = 100 * (1.0f - float(tier) / 15.0f) + 6;
        for (int i = 0; i < 160; ++i) {
            // With 160 leaves a tier, steps of 1000 keep the item numbers of different tiers
            // apart.
            const float t = Kit::Random(702, tier * 1000 + i, 1);
            const float side = Kit::Random(702, tier * 1000 + i, 2) < 0.5f ? -1.0f : 1.0f;
            const float x = 128 + side * t * half;
            const float droop = y + t * t * 12 + Kit::Random(702, tier * 1000 + i, 3, -6.0f, 6.0f);
            // The right side darkens faster: at the tip it gets 0.1, the left 0.35.
            const float lit = 0.7f - 0.5f * t * (side > 0 ? 1.2f : 0.7f);
            Art::PaintLeaf(picture, x, droop, Pi * 0.5f + side * Kit::Random(702, i, 4, 0.2f, 1.2f), 9, 2.2f,
                           Shade(Rgb8(20, 50, 30), Rgb8(80, 120, 70), lit));
        }
    }
    Art::BleedEdges(picture);
    return picture;
}

Picture FloweringShrub() {
    Picture picture(Size, Size, Rgba{0.3f, 0.4f, 0.2f, 0});
    for (int i = 0; i < 7; ++i) {
        // The seven stems fan from one foot to x = 62 through 194.
        Art::PaintLine(picture, 128, 250, 128 + (i - 3) * 22.0f, 170, 3, Rgb8(80, 60, 44));
    }
    Crown(picture, 128, 158, 118, 90, 2200, 10, Rgb8(36, 76, 32), Rgb8(110, 160, 70), Rgb8(236, 110, 160), 0.35f, 703);
    Art::BleedEdges(picture);
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    out.Save("picture/tree43.tga", EncodeTga(BroadleafTree().ToImage(true)));
    out.Save("picture/conifer12.tga", EncodeTga(Conifer().ToImage(true)));
    out.Save("picture/shrub7.tga", EncodeTga(FloweringShrub().ToImage(true)));
    return out.Finish();
}
