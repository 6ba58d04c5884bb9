// Drawing on a float picture: anti-aliased shapes laid over what is there, and a box blur.
#pragma once

#include "common/Picture.h"

#include <functional>

namespace Content {

// A shape as a signed distance in pixels: negative inside, positive outside. Pixel centres lie at
// x + 0.5, y + 0.5.
enum class Edges { Clamp, Wrap };

using SignedDistance = std::function<float(float x, float y)>;

// Lays colour over the picture with the shape's coverage (a one-pixel soft edge) times the colour's
// alpha.
void FillShape(Picture& picture, const SignedDistance& shape, const Rgba& colour);

// The same over the pixels of a box only (which may reach past the picture): wrapped edges lay what
// falls outside on the opposite side, for seamless patterns; clamped edges drop it.
struct PixelBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0; // one past the last column
    int y1 = 0;
};
void FillShape(Picture& picture, const SignedDistance& shape, const Rgba& colour, PixelBox box, Edges edges);
void DrawDisc(Picture& picture, float cx, float cy, float radius, const Rgba& colour);
// A ring whose centre line has the given radius.
void DrawRing(Picture& picture, float cx, float cy, float radius, float thickness, const Rgba& colour);

// A picture made texel by texel from a function of (u, v) in [0, 1), taken at the texel centres.
Picture PaintTexels(int width, int height, const std::function<Rgba(float u, float v)>& texel);

// A box blur of the given radius (a window of 2 radius + 1 pixels), horizontal then vertical, over all
// four channels. Wrapped edges keep a seamless picture seamless.
void BoxBlur(Picture& picture, int radius, Edges edges);

// Shifts red, green and blue by one amount so that the mean of the three over the picture is the given
// level (0..1). Detail textures are combined so that a texel of mid grey changes nothing; centring them
// keeps them from darkening or lightening what they are laid over.
void SetMeanLevel(Picture& picture, float level);

} // namespace Content
