// What the skinned controls share: off-screen composition over the skin background, the texts they
// draw (cut to their capacity on a character boundary, mnemonic markers taken out) and the text
// colours of the enabled and disabled looks.
#pragma once

#include "platform/system/Utf8.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Bitmap.h"
#include "platform/window/Canvas.h"
#include "platform/window/Window.h"
#include "ui/InterfaceText.h"
#include "ui/UISkin.h"

#include <string>
#include <string_view>

namespace SkinControlsLocal {

// At most capacity bytes of a text, never ending inside a character.
inline std::string_view Capped(std::string_view text, size_t capacity) {
    return text.substr(0, Platform::Utf8::CutLength(text, capacity));
}

// A control's caption as it is drawn: capped, without its mnemonic markers.
inline std::string Caption(const Platform::Window& window, size_t capacity) {
    return Platform::Theme::StripMnemonic(Capped(window.GetText(), capacity));
}

inline uint32_t TextColour(const Platform::Window& window) {
    return window.IsEnabled() ? NormalTextColour : DisabledTextColour;
}

inline void FillBackground(Platform::Canvas& canvas, const Platform::Rect& rect, Platform::Point screenOrigin) {
    if (const UISkin* skin = UISkin::Get()) {
        skin->FillBackground(canvas, rect, screenOrigin);
    }
}

// Composes the whole client area off screen (skin background first, then draw(canvas, screen origin
// of the client area)) and copies it to the target in one piece.
template <class Draw> void PaintComposed(Platform::Window& window, Platform::Canvas& target, Draw&& draw) {
    const Platform::Rect client = window.GetClientRect();
    if (client.IsEmpty()) {
        return;
    }
    Platform::Bitmap image(client.Width(), client.Height(), 0xFF000000);
    Platform::Canvas canvas(image);
    const Platform::Point origin = window.ClientToScreen(Platform::Point{});
    FillBackground(canvas, image.GetBounds(), origin);
    canvas.SetFont(GetInterfaceFont());
    canvas.SetBackMode(Platform::BackMode::Transparent);
    draw(canvas, origin);
    target.Copy({0, 0}, image, image.GetBounds());
}

// One line of text, vertically centred in the rectangle, in the interface font.
inline void DrawLine(Platform::Canvas& canvas, std::string_view text, Platform::Rect rect, uint32_t colour,
                     uint32_t align = Platform::TextFormat::Left) {
    canvas.SetFont(GetInterfaceFont());
    canvas.SetBackMode(Platform::BackMode::Transparent);
    canvas.SetTextColour(colour);
    using namespace Platform::TextFormat;
    canvas.DrawText(text, rect, align | VCenter | SingleLine);
}

} // namespace SkinControlsLocal
