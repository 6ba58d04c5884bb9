// The look of the standard controls: a plain light desktop theme of flat faces with thin bevels, and the
// drawing helpers that every control shares.
#pragma once

#include "platform/Forward.h"
#include "platform/Rect.h"
#include "platform/window/Canvas.h"

#include <cstdint>
#include <string_view>

namespace Platform {

namespace Theme {
constexpr uint32_t Face = 0xF0F0F0;   // dialog and button faces
constexpr uint32_t Light = 0xFFFFFF;  // bevel highlight
constexpr uint32_t Shadow = 0xA0A0A0; // bevel shadow
constexpr uint32_t DarkShadow = 0x696969;
constexpr uint32_t Frame = 0x7A7A7A; // field and list borders
constexpr uint32_t Field = 0xFFFFFF; // edit and list backgrounds
constexpr uint32_t Text = 0x000000;
constexpr uint32_t DisabledText = 0x6D6D6D;
constexpr uint32_t Highlight = 0x3373C4; // selected items
constexpr uint32_t HighlightText = 0xFFFFFF;
constexpr uint32_t InactiveHighlight = 0xD9D9D9;
constexpr uint32_t Link = 0x0645AD;
constexpr uint32_t Accent = 0x2E7BD6; // progress bars, trackbar channels, default button rings
constexpr uint32_t TooltipBack = 0xFFFFE1;

// The font of dialogs and controls (8-point "MS Shell Dlg"), made once; null when no font can be made.
Font* GetDialogFont();
// A window's font, or the dialog font when it has none.
Font* FontOf(const Window& window);
// Gives a window its font (the set-font message, as a parent does for its controls).
void SetWindowFont(Window& window, Font* font, bool redraw = true);

// A field's sunken 1-pixel frame.
void DrawFieldFrame(Canvas& canvas, const Rect& rect, bool focused = false);
// A raised or pressed bevel of a button face, with the face filled.
void DrawButtonFace(Canvas& canvas, const Rect& rect, bool pressed, bool emphasised);
// A dotted focus rectangle.
void DrawFocusRect(Canvas& canvas, const Rect& rect);
// A small down-pointing (or other) arrow centred in a rectangle.
enum class ArrowDirection { Up, Down, Left, Right };
void DrawArrow(Canvas& canvas, const Rect& rect, ArrowDirection direction, uint32_t colour);
// A 13 x 13 check box at a point, ticked or not.
void DrawCheckBox(Canvas& canvas, Point topLeft, bool checked, bool disabled, bool pressed = false);
// A 12 x 12 radio button at a point.
void DrawRadio(Canvas& canvas, Point topLeft, bool checked, bool disabled, bool pressed = false);
// Text with its mnemonic ('&' before a letter underlines it; "&&" is one '&') in a rectangle, with
// DrawText's format flags; returns the text's height.
int DrawLabel(Canvas& canvas, std::string_view text, Rect rect, uint32_t format, uint32_t colour);
// An image with its colours multiplied by its alpha, ready for DrawImage.
Bitmap Premultiplied(const Bitmap& image);
// Draws a premultiplied image with its alpha at a point.
void DrawImage(Canvas& canvas, Point topLeft, const Bitmap& premultiplied);
// The text without its mnemonic markers, and the mnemonic letter in upper case (0 when none).
std::string StripMnemonic(std::string_view text, char* mnemonic = nullptr);

} // namespace Theme
} // namespace Platform
