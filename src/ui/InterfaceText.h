// The text settings every skinned window draws with: the interface font and the two text colours.
// The application sets the font once at start-up; until then skinned drawing writes no text.
#pragma once

#include "platform/Forward.h"
#include "platform/window/Bitmap.h"

#include <cstdint>

constexpr uint32_t NormalTextColour = Platform::MakeRgb(0, 0, 0);
constexpr uint32_t DisabledTextColour = Platform::MakeRgb(100, 100, 100);

// The interface font (borrowed: the application owns it), or null.
Platform::Font* GetInterfaceFont();
void SetInterfaceFont(Platform::Font* font);
