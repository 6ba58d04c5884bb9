// The colour label.
#include "reporter/ColorStatic.h"

#include "platform/font/Font.h"
#include "platform/resource/ControlStyle.h"
#include "platform/widgets/Dialog.h"
#include "platform/widgets/Theme.h"
#include "platform/window/Canvas.h"
#include "platform/window/Message.h"

// Paints a label in its own colours and font, or a centred icon in place of the text. The setters
// store their value first and then, if asked, repaint through Redraw; OnPaint reads what they
// stored. The font is built from logFont by MakeFont, at creation and after each change to it.
// OnCreate takes the family and size from the dialog and the theme's font where there are any,
// replacing those set earlier, while an earlier bold setting stays.
ColorStatic::ColorStatic() : textColour(Platform::Theme::Text), backgroundColour(Platform::Theme::Face) {}

ColorStatic::~ColorStatic() = default;

bool ColorStatic::OnCreate() {
    // Its own font starts as a copy of the dialog's: the family the dialog names, at the size it has.
    if (Platform::Dialog* dialog = GetDialog()) {
        logFont.family = dialog->GetTemplate().fontFamily;
    }
    if (Platform::Font* font = Platform::Theme::FontOf(*this)) {
        logFont.pixelSize = font->GetPixelSize();
    }
    MakeFont();
    return Platform::Static::OnCreate();
}

// When no file is found or the font can't be made from it, ownFont keeps the font it had, though
// logFont already holds the new values.
void ColorStatic::MakeFont() {
    const Platform::FontWeight weight = logFont.bold ? Platform::FontWeight::Bold : Platform::FontWeight::Normal;
    const std::string file = Platform::Font::FindFontFile(logFont.family, weight);
    std::unique_ptr<Platform::Font> font =
        file.empty() ? nullptr : Platform::Font::CreateFromFile(file, logFont.pixelSize);
    if (font) {
        ownFont = std::move(font);
    }
}

// Before the control is created the request is dropped; the stored value shows when it is first
// painted.
void ColorStatic::Redraw(bool redraw) {
    if (redraw && IsCreated()) {
        Invalidate();
        Update();
    }
}

void ColorStatic::SetTextColor(uint32_t value, bool redraw) {
    textColour = value;
    Redraw(redraw);
}

void ColorStatic::SetBackgroundColor(uint32_t value, bool redraw) {
    backgroundColour = value;
    Redraw(redraw);
}

void ColorStatic::SetBold(bool bold, bool redraw) {
    logFont.bold = bold;
    MakeFont();
    Redraw(redraw);
}

void ColorStatic::SetFont(const LogFont& font, bool redraw) {
    logFont = font;
    MakeFont();
    Redraw(redraw);
}

// An empty picture removes the icon, and the text is painted again.
void ColorStatic::SetIcon(const Platform::Bitmap& picture, bool redraw) {
    icon = picture.IsEmpty() ? Platform::Bitmap() : Platform::Theme::Premultiplied(picture);
    Redraw(redraw);
}

bool ColorStatic::OnEraseBackground(Platform::Canvas& canvas) {
    canvas.FillSolid(GetClientRect(), backgroundColour);
    return true;
}

// The parent decides, told which window the message came from; without a parent the answer is
// false.
bool ColorStatic::OnSetCursor(Platform::WindowId source) {
    return GetParent() != nullptr && GetParent()->Send(Platform::MessageKind::SetCursor, 0, 0, source) != 0;
}

void ColorStatic::OnPaint(Platform::Canvas& canvas) {
    const Platform::Rect client = GetClientRect();
    canvas.FillSolid(client, backgroundColour);
    if (!icon.IsEmpty()) {
        // Half the spare room goes on each side: a 32 pixel icon in a width of 100 starts 34 in,
        // and in a width of 20 it starts at -6.
        Platform::Theme::DrawImage(
            canvas,
            {client.left + (client.Width() - icon.Width()) / 2, client.top + (client.Height() - icon.Height()) / 2},
            icon);
        return;
    }
    canvas.SetFont(ownFont ? ownFont.get() : Platform::Theme::FontOf(*this));
    canvas.SetTextColour(IsEnabled() ? textColour : Platform::Theme::DisabledText);
    canvas.SetBackMode(Platform::BackMode::Transparent);
    uint32_t format = Platform::TextFormat::WordBreak;
    // Centre is tested first, so it wins where both styles are set.
    if (GetStyle() & Platform::ControlStyle::AlignCenter) {
        format |= Platform::TextFormat::Center;
    } else if (GetStyle() & Platform::ControlStyle::AlignRight) {
        format |= Platform::TextFormat::Right;
    }
    Platform::Rect text{client.left + leftMargin, client.top + topMargin, client.right, client.bottom};
    canvas.DrawText(GetText(), text, format);
}
