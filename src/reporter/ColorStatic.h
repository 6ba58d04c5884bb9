// The reporter's colour label: a text in a colour of its own on a background of its own, in a font of its
// own (bold or not), moved in by a left and a top margin; or, with an icon, the icon centred. Used for the
// headers and the program icon of both dialogs.
#pragma once

#include "platform/Forward.h"
#include "platform/widgets/Static.h"
#include "platform/window/Bitmap.h"

#include <cstdint>
#include <memory>
#include <string>

class ColorStatic : public Platform::Static {
public:
    // A font by its family (mapped by the font layer like every family name), its size and its weight.
    struct LogFont {
        std::string family = "MS Shell Dlg";
        int pixelSize = 11;
        bool bold = false;
    };

    ColorStatic();
    ~ColorStatic() override;

    // Colours are 0xRRGGBB. Redraw repaints at once.
    void SetTextColor(uint32_t value, bool redraw = true);
    void SetBackgroundColor(uint32_t value, bool redraw = true);
    void SetBold(bool bold, bool redraw = true);
    void SetFont(const LogFont& font, bool redraw = true);
    const LogFont& GetLogFont() const { return logFont; }
    // An icon shown in place of the text (the label keeps a copy); an empty bitmap shows the text again.
    void SetIcon(const Platform::Bitmap& picture, bool redraw = true);
    bool HasIcon() const { return !icon.IsEmpty(); }
    uint32_t GetTextColor() const { return textColour; }
    uint32_t GetBackgroundColor() const { return backgroundColour; }

    int leftMargin = 0;
    int topMargin = 0;

protected:
    bool OnCreate() override;
    void OnPaint(Platform::Canvas& canvas) override;
    bool OnEraseBackground(Platform::Canvas& canvas) override;
    // The parent chooses the cursor first, as it does for its own client area.
    bool OnSetCursor(Platform::WindowId source) override;

private:
    void MakeFont();
    void Redraw(bool redraw);

    uint32_t textColour;
    uint32_t backgroundColour;
    LogFont logFont;
    std::unique_ptr<Platform::Font> ownFont;
    Platform::Bitmap icon;
};
