// The label fonts of the program: two 14-point "Arial" faces from the window layer's fonts, drawing
// through a canvas.
#pragma once

#include "platform/Forward.h"
#include "render/TextLabelCache.h"

#include <array>
#include <memory>

class CanvasLabelFonts : public LabelFonts {
public:
    static constexpr int32_t PointSize = 14;

    CanvasLabelFonts();
    ~CanvasLabelFonts() override;

    bool MeasureText(int32_t fontIndex, const char* text, int32_t& width, int32_t& height) override;
    void DrawText(int32_t fontIndex, const char* text, Surface& target) override;

private:
    // Null for an index out of range or a font that could not be opened.
    Platform::Font* GetFont(int32_t fontIndex) const;

    std::array<std::unique_ptr<Platform::Font>, 2> fonts;
};
