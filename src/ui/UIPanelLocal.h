// What the property panel's windows share: the measures of the interface font, the title font, the
// tool-image strip that titles take their pictures from, and the colours of the panel's lines.
#pragma once

#include "platform/Forward.h"
#include "ui/Forward.h"

#include <cstdint>
#include <string>

namespace UIPanelLocal {

// The interface font's average character width and height (0 without a font).
int CharWidth();
int CharHeight();
// The title's 14-point font, made once; null when no font can be made.
Platform::Font* TitleFont();
// The tool-image strip and its mask (bitmaps 2128 and 2130), read once.
SkinBitmap* ToolImages();
SkinBitmap* ToolImageMask();

// The outline of a collapsible section.
constexpr uint32_t SectionFrameColour = 0x000000;

// Where a row's control starts after its label: the label column, or as far right as a longer label
// needs (at most the limit), so that no label is cut.
int ControlLeft(const std::string& label, int limit);

// A number as a value text, "%f".
std::string FloatText(double value);

} // namespace UIPanelLocal
