// A tool window whose viewport surface is a pixel buffer, for the tests of what tools draw on the
// viewport. Every pixel starts distinct, so a pixel put back in the wrong place shows.
#pragma once

#include "ToolFixture.h"

#include "platform/window/Bitmap.h"

#include <gtest/gtest.h>

namespace fixture {

class SurfaceToolWindow : public RecordingToolWindow {
public:
    explicit SurfaceToolWindow(int32_t surfaceWidth = 64, int32_t surfaceHeight = 48)
        : width(surfaceWidth), height(surfaceHeight), surface(surfaceWidth, surfaceHeight) {
        Paint(0);
    }
    // Stands for a new 3D image: a pattern that differs from every earlier one.
    void Paint(uint32_t seed) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                surface.SetPixel(x, y, (seed << 16) | static_cast<uint32_t>(y * width + x + 1));
            }
        }
    }
    Rect GetClientRect() const override { return {0, 0, width, height}; }
    void ReadSurface(const Rect& area, Platform::Bitmap& into, int32_t x, int32_t y) override {
        ExpectInside(area);
        for (int32_t row = 0; row < area.GetHeight(); ++row) {
            for (int32_t column = 0; column < area.GetWidth(); ++column) {
                into.SetPixel(x + column, y + row, surface.GetPixel(area.left + column, area.top + row));
            }
        }
    }
    void WriteSurface(const Rect& area, const Platform::Bitmap& from, int32_t x, int32_t y) override {
        ExpectInside(area);
        for (int32_t row = 0; row < area.GetHeight(); ++row) {
            for (int32_t column = 0; column < area.GetWidth(); ++column) {
                surface.SetPixel(area.left + column, area.top + row, from.GetPixel(x + column, y + row));
            }
        }
    }
    void FillSurface(const Rect& area, uint32_t colour) override {
        ExpectInside(area);
        for (int32_t row = area.top; row < area.bottom; ++row) {
            for (int32_t column = area.left; column < area.right; ++column) {
                surface.SetPixel(column, row, colour);
            }
        }
    }

    const int32_t width;
    const int32_t height;
    Platform::Bitmap surface;

private:
    void ExpectInside(const Rect& area) const {
        EXPECT_TRUE(area.left >= 0 && area.top >= 0 && area.right <= width && area.bottom <= height &&
                    area.left < area.right && area.top < area.bottom)
            << area.left << "," << area.top << "," << area.right << "," << area.bottom;
    }
};

} // namespace fixture
