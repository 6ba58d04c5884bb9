// Drawing helpers of the standard controls.
#include "platform/widgets/Theme.h"

#include "platform/font/Font.h"
#include "platform/system/Utf8.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

#include <cctype>
#include <memory>

namespace Platform::Theme {

// Draws the shared parts of the controls straight onto the caller's Canvas: frames, button faces,
// arrows, check marks, labels and images. The helpers keep no state between calls except the one
// dialog font, which FontOf falls back to. An image passes through Premultiplied once and the
// result then goes to DrawImage as often as needed. StripMnemonic and DrawLabel read '&' markers
// by the same rule, so the letter reported is the letter underlined.
Font* GetDialogFont() {
    // Made on the first call and kept until the program ends; a null result is kept too, so a
    // failed creation is not tried again.
    static std::unique_ptr<Font> s_font = Font::Create("MS Shell Dlg", 8);
    return s_font.get();
}

// Still null when the window has no font and the dialog font could not be made, so callers must
// check.
Font* FontOf(const Window& window) { return window.GetFont() ? window.GetFont() : GetDialogFont(); }

void SetWindowFont(Window& window, Font* font, bool redraw) {
    Message message(window.GetId(), MessageKind::SetFont, redraw ? 1 : 0);
    message.data = font;
    SendMessage(message);
}

void DrawFieldFrame(Canvas& canvas, const Rect& rect, bool focused) {
    uint32_t colour = focused ? Accent : Frame;
    canvas.Draw3dRect(rect, colour, colour);
}

void DrawButtonFace(Canvas& canvas, const Rect& rect, bool pressed, bool emphasised) {
    // The fill stops one pixel short of each edge because the bevels below draw the outer ring.
    canvas.FillSolid(rect.Inflate(-1, -1), pressed ? 0xE0E0E0 : 0xF6F6F6);
    if (emphasised) {
        canvas.Draw3dRect(rect, Accent, Accent);
        // The accent ring takes the outer pixel, so the bevel moves one pixel inward; swapping its
        // light and dark sides makes the face look pushed in.
        canvas.Draw3dRect(rect.Inflate(-1, -1), pressed ? Shadow : Light, pressed ? Light : 0xC8C8C8);
    } else if (pressed) {
        canvas.Draw3dRect(rect, DarkShadow, Light);
    } else {
        canvas.Draw3dRect(rect, 0xADADAD, 0x8A8A8A);
        canvas.Draw3dRect(rect.Inflate(-1, -1), Light, 0xDCDCDC);
    }
}

void DrawFocusRect(Canvas& canvas, const Rect& rect) {
    // Every second pixel is set, which gives the dots. Right and bottom are exclusive, hence the -
    // 1 on the far edges.
    for (int x = rect.left; x < rect.right; x += 2) {
        canvas.SetPixel({x, rect.top}, DarkShadow);
        canvas.SetPixel({x, rect.bottom - 1}, DarkShadow);
    }
    for (int y = rect.top; y < rect.bottom; y += 2) {
        canvas.SetPixel({rect.left, y}, DarkShadow);
        canvas.SetPixel({rect.right - 1, y}, DarkShadow);
    }
}

void DrawArrow(Canvas& canvas, const Rect& rect, ArrowDirection direction, uint32_t colour) {
    int cx = (rect.left + rect.right) / 2;
    int cy = (rect.top + rect.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        // Each step draws a one-pixel slice, narrowing from 7 pixels to 5, 3 and 1 as half goes 3,
        // 2, 1, 0. For Down the widest slice is at cy - 2 and the tip at cy + 1; Up covers the
        // same rows from the other end.
        int half = 3 - i;
        switch (direction) {
        case ArrowDirection::Down:
            canvas.FillSolid({cx - half, cy - 2 + i, cx + half + 1, cy - 1 + i}, colour);
            break;
        case ArrowDirection::Up:
            canvas.FillSolid({cx - half, cy + 1 - i, cx + half + 1, cy + 2 - i}, colour);
            break;
        case ArrowDirection::Right:
            canvas.FillSolid({cx - 2 + i, cy - half, cx - 1 + i, cy + half + 1}, colour);
            break;
        case ArrowDirection::Left:
            canvas.FillSolid({cx + 1 - i, cy - half, cx + 2 - i, cy + half + 1}, colour);
            break;
        }
    }
}

void DrawCheckBox(Canvas& canvas, Point p, bool checked, bool disabled, bool pressed) {
    Rect box{p.x, p.y, p.x + 13, p.y + 13};
    canvas.FillSolid(box, disabled || pressed ? Face : Field);
    canvas.Draw3dRect(box, disabled ? Shadow : 0x333333, disabled ? Shadow : 0x333333);
    if (checked) {
        uint32_t colour = disabled ? Shadow : Text;
        // A tick of three-pixel strokes: down from (3, 5) to (5, 7), then up to (9, 3).
        for (int i = 0; i < 3; ++i) {
            canvas.FillSolid({p.x + 3 + i, p.y + 5 + i, p.x + 4 + i, p.y + 8 + i}, colour);
        }
        for (int i = 0; i < 4; ++i) {
            canvas.FillSolid({p.x + 6 + i, p.y + 6 - i, p.x + 7 + i, p.y + 9 - i}, colour);
        }
    }
}

void DrawRadio(Canvas& canvas, Point p, bool checked, bool disabled, bool pressed) {
    // Save and Restore bracket the pen and brush changes, so the caller's own pen and brush
    // survive the call.
    canvas.Save();
    canvas.SetPen(Pen::Solid(disabled ? Shadow : 0x333333));
    canvas.SetBrush(Brush::Solid(disabled || pressed ? Face : Field));
    canvas.Ellipse({p.x, p.y, p.x + 13, p.y + 13});
    if (checked) {
        uint32_t colour = disabled ? Shadow : Text;
        canvas.SetPen(Pen::Solid(colour));
        canvas.SetBrush(Brush::Solid(colour));
        // The dot is 5 pixels wide with 4 left on either side, which centres it in the 13-pixel
        // circle.
        canvas.Ellipse({p.x + 4, p.y + 4, p.x + 9, p.y + 9});
    }
    canvas.Restore();
}

Bitmap Premultiplied(const Bitmap& image) {
    // Works on a copy, so the caller's image keeps its straight colours.
    Bitmap result = image;
    uint32_t* pixels = result.Pixels();
    size_t count = size_t(result.Width()) * size_t(result.Height());
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = pixels[i];
        uint32_t a = p >> 24;
        // Adding 127 rounds to the nearest value instead of down: channel 201 at alpha 128 gives
        // 25855 / 255 = 101, where plain division would give 100. Alpha 255 leaves a channel
        // unchanged and alpha 0 clears it.
        auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
        pixels[i] = (a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) | scale(p & 0xFF);
    }
    return result;
}

void DrawImage(Canvas& canvas, Point topLeft, const Bitmap& premultiplied) {
    // Source and destination have the same size, so the image is never scaled. The pixels must
    // come from Premultiplied.
    canvas.AlphaBlend(Rect::FromSize(topLeft, premultiplied.GetSize()), premultiplied, premultiplied.GetBounds(), 255,
                      true);
}

std::string StripMnemonic(std::string_view text, char* mnemonic) {
    std::string out;
    if (mnemonic) {
        *mnemonic = 0;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // A marker is dropped and the character after it kept, so "&Save && E&xit" becomes "Save &
        // Exit". A lone '&' at the very end has nothing to mark and stays as text.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            // Only the first marked letter counts, 'S' in the example above; "&&" never sets one.
            // The cast matters because toupper is undefined for negative char values.
            if (text[i] != '&' && mnemonic && !*mnemonic) {
                *mnemonic = char(std::toupper(static_cast<unsigned char>(text[i])));
            }
        }
        out += text[i];
    }
    return out;
}

int DrawLabel(Canvas& canvas, std::string_view text, Rect rect, uint32_t format, uint32_t colour) {
    // The underline goes below the mnemonic letter; it is placed by measuring the text before it.
    std::string plain;
    size_t mnemonicAt = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && mnemonicAt == std::string::npos) {
                // The offset is into the stripped text, not the source: "E&xit" gives 1, the place
                // of 'x' in "Exit".
                mnemonicAt = plain.size();
            }
        }
        plain += text[i];
    }
    // The colour and the transparent mode stay set on the canvas after the call.
    canvas.SetTextColour(colour);
    canvas.SetBackMode(BackMode::Transparent);
    // DrawText gets its own copy, so rect still holds the full layout box for placing the
    // underline.
    Rect drawn = rect;
    int height = canvas.DrawText(plain, drawn, format);
    bool oneLine = (format & TextFormat::SingleLine) || plain.find('\n') == std::string::npos;
    // The position below is worked out from the extent of the whole text, which only holds for a
    // single line; wrapped or multi-line labels are drawn without an underline.
    if (mnemonicAt != std::string::npos && oneLine && !(format & TextFormat::WordBreak)) {
        Size full = canvas.GetTextExtent(plain);
        int x = rect.left;
        if (format & TextFormat::Center) {
            // Repeats DrawText's alignment by hand: a text 40 wide in a box from 0 to 100 starts
            // at 30.
            x = rect.left + (rect.Width() - full.width) / 2;
        } else if (format & TextFormat::Right) {
            x = rect.right - full.width;
        }
        int y = rect.top;
        if (format & TextFormat::VCenter) {
            y = rect.top + (rect.Height() - full.height) / 2;
        } else if (format & TextFormat::Bottom) {
            y = rect.bottom - full.height;
        }
        // The mnemonic may take several bytes in UTF-8, so the width is measured up to the next
        // character boundary, not over one byte.
        const size_t next = Utf8::NextBoundary(plain, mnemonicAt);
        int before = canvas.GetTextExtent(std::string_view(plain).substr(0, mnemonicAt)).width;
        int width = canvas.GetTextExtent(std::string_view(plain).substr(mnemonicAt, next - mnemonicAt)).width;
        // One pixel below the baseline, which lies the font's ascent under the top of the line.
        int baseline = y + canvas.GetTextMetrics().ascent + 1;
        canvas.FillSolid({x + before, baseline, x + before + width, baseline + 1}, colour);
    }
    return height;
}

} // namespace Platform::Theme
