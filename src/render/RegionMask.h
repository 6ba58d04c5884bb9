// The alpha mask of a painted ground region: a 16-bit A4R4G4B4 texture whose texels inside the region's
// closed outline are opaque white and the rest transparent, softened by a few blur passes, with a
// transparent one-texel ring on every mip level so that the region shader, which does not repeat the
// mask, reads nothing outside it. The mask covers the region's bounds at four texels per world unit,
// between 64 and 512 texels a side (half that on a device short of video memory).
#pragma once

#include "core/Resource.h"
#include "geometry/BoundingBox.h"
#include "geometry/Matrix.h"
#include "geometry/Vector.h"
#include "render/Forward.h"

#include <cstdint>
#include <vector>

class RegionMask {
public:
    static constexpr const char* NameFormat = "__RegionMask%d__";
    static constexpr int32_t TexelsPerUnit = 4;
    static constexpr int32_t MinSide = 64;
    static constexpr int32_t MaxSide = 512;

    struct Size {
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const Size&) const = default;
    };

    // Makes the mask's texture, 4 x 4 with a full mip chain, under a name no data file has.
    RegionMask();
    ~RegionMask();
    RegionMask(const RegionMask&) = delete;
    RegionMask& operator=(const RegionMask&) = delete;

    // The texture size for the bounds and the world-to-texel matrix: the bounds' x and z map onto texel
    // coordinates 1.5 .. width - 0.5 and 1.5 .. height - 0.5, one texel of margin outside them. An extent
    // below one unit counts as one.
    static Size ComputeSize(const BoundingBox& bounds, Matrix* outMatrix);

    // Rebuilds the mask for the closed outline (world points) inside the bounds, with the blur passes.
    void Build(const std::vector<Vec3>& outlinePoints, const BoundingBox& bounds, int32_t blurPasses);
    // The scan fill of level 0 from texel positions, then the blur.
    void Fill(const Vec2* points, int32_t count, int32_t blurPasses);
    // Gives the texels back: the texture is the 4 x 4 one the mask starts with until the next Build (a
    // region out of the document, which an undo step keeps, needs no mask).
    void Release();

    Texture* GetTexture() const { return texture.Get(); }

private:
    // The ring of every level cleared; levels one or two texels wide are cleared whole.
    void ClearBorders();

    ResourceRef<Texture> texture;
};

// The scan conversion under RegionMask::Fill, on a plain grid of 16-bit texels (pitch in texels): the texels
// whose centres lie inside the polygon become 0xFFFF; nothing else is written. Rows are y, a texel's centre
// at +0.5; a span between edge crossings a and b takes the texels ceil(a - 0.5) up to floor(b - 0.5) - 1.
void ScanFillMask(uint16_t* texels, int32_t width, int32_t height, int32_t pitch, const Vec2* points, int32_t count);
