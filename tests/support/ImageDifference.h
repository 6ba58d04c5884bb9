// How far apart two pictures of one size are: their peak signal-to-noise ratio over the whole picture, and
// the block of them with the largest mean difference, so that one object drawn wrong cannot hide in a good
// average. The look tests hold the two devices' pictures of one scene to these.
#pragma once

#include "platform/decode/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ImageDifference {

// What the two devices' pictures of one scene must keep to: at least this ratio, and in blocks of 40 x 40
// pixels at most this mean difference of a channel, out of 255.
constexpr double MinimumPsnr = 30.0;
constexpr int Block = 40;
constexpr double MaximumBlockError = 6.0;

inline double Psnr(const Platform::Image& a, const Platform::Image& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            const double d = double((a.pixels[i] >> shift) & 0xFF) - double((b.pixels[i] >> shift) & 0xFF);
            sum += d * d;
        }
    }
    const double mse = sum / (double(a.pixels.size()) * 3.0);
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

struct BlockError {
    double mean = 0.0;
    int x = 0;
    int y = 0;
};

inline BlockError WorstBlock(const Platform::Image& a, const Platform::Image& b) {
    BlockError worst;
    for (int by = 0; by < a.height; by += Block) {
        for (int bx = 0; bx < a.width; bx += Block) {
            double sum = 0.0;
            int count = 0;
            for (int y = by; y < std::min(by + Block, a.height); ++y) {
                for (int x = bx; x < std::min(bx + Block, a.width); ++x) {
                    const size_t i = size_t(y) * size_t(a.width) + size_t(x);
                    for (int shift = 0; shift < 24; shift += 8) {
                        sum += std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF));
                    }
                    count += 3;
                }
            }
            if (sum / count > worst.mean) {
                worst = {sum / count, bx, by};
            }
        }
    }
    return worst;
}

} // namespace ImageDifference
