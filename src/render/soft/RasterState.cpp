// Resetting the software renderer's state and describing locked texture levels for the span fillers.
#include "render/soft/RasterState.h"

#include "platform/system/Diagnostics.h"

#include <bit>

namespace {

// The sign test must stay: cast to unsigned, the lowest int becomes 2^31, which has a single bit.
bool IsPowerOfTwo(int value) { return value > 0 && std::has_single_bit(static_cast<unsigned>(value)); }

} // namespace

SamplerLevel DescribeLevel(const void* bits, int width, int height, int pitch, int texelBytes) {
    SamplerLevel level;
    if (bits == nullptr) {
        return level;
    }
    // A pitch that is no whole number of texels becomes 0, which the next check rejects; testing
    // texelBytes first avoids dividing by zero.
    const int pitchTexels = texelBytes > 0 && pitch % texelBytes == 0 ? pitch / texelBytes : 0;
    // Rows may be padded: 64 texels in rows of 128 pass.
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(pitchTexels) || pitchTexels < width) {
        Platform::Logf("DescribeLevel: cannot sample a %dx%d level with a pitch of %d bytes", width, height, pitch);
        return level;
    }
    level.bits = bits;
    level.width = static_cast<float>(width);
    level.height = static_cast<float>(height);
    level.pitch = pitch;
    // A width of 256 gives the mask 255, which wraps column 257 to 1.
    level.widthMask = static_cast<std::uint32_t>(width - 1);
    level.heightMask = static_cast<std::uint32_t>(height - 1);
    // 1024 bytes of 4-byte texels are 256 texels, so the shift is 8.
    level.pitchShift = std::countr_zero(static_cast<unsigned>(pitchTexels));
    return level;
}

void RasterState::Reset() {
    row = -1;
    worldView.SetIdentity();
    worldViewProj.SetIdentity();
    worldToUV.SetIdentity();
    worldToMaskUV.SetIdentity();
    worldToLMapUV.SetIdentity();
    worldToDetailUV = Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (float& channel : materialColour) {
        channel = 255.0f;
    }
    waterAlpha = 1.0f;
    lightDir = {0.0f, 0.0f, 1.0f};
    ambient = {};
    diffuse = {1.0f, 1.0f, 1.0f};
    eyePos = {};
    // The depth pointer stays but its pitch does not: any other pitch must be set again after a
    // reset.
    depthPitch = width;
    stage0 = {};
    stage1 = {};
    stage2 = {};
    filler = SpanFiller::None;
    attributes = 0;
    sources = {};
}

void RasterState::SetViewportSize(int viewportWidth, int viewportHeight) {
    width = viewportWidth;
    height = viewportHeight;
    widthF = static_cast<float>(viewportWidth);
    heightF = static_cast<float>(viewportHeight);
    // Halved as floats, so a width of 641 gives 320.5.
    halfWidth = widthF * 0.5f;
    halfHeight = heightF * 0.5f;
    depthPitch = viewportWidth;
}
