// The pictures the garden's models wear: cards of foliage, grass, flowers and fronds (transparent around
// their shapes, so a 32-bit TGA), single leaves and straps, and tiling bark, wood, stone and pot surfaces.
// Every painter is a function of its look and a seed, so that a new species is a new row of numbers.
#pragma once

#include "common/Picture.h"

#include <cstdint>

namespace Art {

using Content::Picture;
using Content::Rgba;

// Small leaves on fine twigs spread over the card, with an optional share of blossoms among them: the
// crowns of trees and shrubs and the mats of ground covers.
struct FoliageLook {
    Rgba dark;
    Rgba light;
    float leafLength = 14; // pixels
    float leafWidth = 6;
    int leaves = 220;
    bool twigs = true;
    Rgba twig{0.3f, 0.24f, 0.16f, 1};
    Rgba blossom{1, 1, 1, 1};
    float blossomShare = 0; // 0..1
    float blossomSize = 4;
    // Leaves gather in a rounded crown (true) or fill the card to its edges (false).
    bool rounded = true;
};
Picture FoliageCard(int size, const FoliageLook& look, uint32_t seed);

// Blades rising from the bottom edge and arching over, the clump of a grass, a sedge or a rush; optional
// plumes or seed heads at their tips.
struct GrassLook {
    Rgba base;
    Rgba tip;
    int blades = 40;
    float width = 3;    // pixels at the root
    float arch = 0.35f; // how far blades lean, as a share of their length
    Rgba plume{0, 0, 0, 0};
    float plumeLength = 0; // share of the card height
};
Picture GrassCard(int width, int height, const GrassLook& look, uint32_t seed);

// A flower seen from above or the side: petals round a centre.
struct FlowerLook {
    Rgba petal;
    Rgba petalEdge;
    Rgba centre;
    int petals = 12;
    float petalLength = 0.45f; // share of the radius
    float petalWidth = 0.22f;
    float centreSize = 0.22f;
    // Petals fold up into a cup (lilies, tulips) rather than spreading flat.
    bool cup = false;
};
Picture FlowerCard(int size, const FlowerLook& look, uint32_t seed);

// A spike of small florets along a stem, tip at the top: lavender, salvia, lupine, foxglove, astilbe.
struct SpikeLook {
    Rgba floret;
    Rgba floretDark;
    Rgba stem;
    int florets = 40;
    float floretSize = 4; // pixels
    float taper = 0.7f;   // how much narrower the spike is at its tip
    bool plumy = false;   // feathery (astilbe) rather than bells
};
Picture SpikeCard(int width, int height, const SpikeLook& look, uint32_t seed);

// A frond: leaflets along a midrib from the bottom to the tip at the top (ferns, palms).
struct FrondLook {
    Rgba dark;
    Rgba light;
    Rgba rib;
    int pairs = 18;
    float leafletLength = 0.45f; // share of the card width at the widest
    float leafletWidth = 5;      // pixels
    float droop = 0.25f;         // how far leaflets sweep towards the tip
    bool taperToBase = true;     // fern-shaped rather than even along the rib
};
Picture FrondCard(int width, int height, const FrondLook& look, uint32_t seed);

// One broad leaf, its stalk at the bottom and its tip at the top, with a midrib and veins.
struct LeafLook {
    Rgba dark;
    Rgba light;
    Rgba vein;
    float roundness = 0.45f; // width as a share of the length
    bool variegated = false; // a pale margin
    Rgba margin{0.9f, 0.9f, 0.7f, 1};
};
Picture LeafCard(int width, int height, const LeafLook& look, uint32_t seed);

// An opaque strap texture for long blades: darker at the edges, a pale midrib, a tone from base to tip.
Picture StrapTexture(int width, int height, const Rgba& base, const Rgba& tip, uint32_t seed);

// Tiling surfaces (opaque, seamless): bark with vertical ridges, wood planks along u, stone and
// terracotta with grain.
struct SurfaceLook {
    Rgba dark;
    Rgba light;
    float ridges = 8; // bark: ridges across the tile; wood: planks; stone: crack strength 0 to 10
    float roughness = 0.5f;
};
Picture BarkTexture(int size, const SurfaceLook& look, uint32_t seed);
Picture WoodTexture(int size, const SurfaceLook& look, uint32_t seed);
Picture StoneTexture(int size, const SurfaceLook& look, uint32_t seed);

// Strokes for painters of their own: a pointed leaf from its base along the angle (radians, y down), a
// round-ended line and a dot, laid over the picture with soft edges.
void PaintLeaf(Picture& picture, float x, float y, float angle, float length, float width, const Rgba& colour);
void PaintLine(Picture& picture, float x0, float y0, float x1, float y1, float width, const Rgba& colour);
void PaintDot(Picture& picture, float x, float y, float radius, const Rgba& colour);

// Where the card's pixels are not covered, the colour of the nearest painted pixel with alpha 0, so that
// filtering at the edges never bleeds a foreign colour.
void BleedEdges(Picture& picture);

} // namespace Art
