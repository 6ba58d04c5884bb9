// The walkthrough's two overlays: the full key help that F1 shows and the hint that tells the user about
// F1 when the walkthrough starts. Each is white text on a dark, partly transparent panel with a thin
// light rim, so that it reads over sky as well as over lawn. The text is drawn with the installed sans
// font at a fixed pixel size; its coverage becomes the alpha of the text over the panel.
#include "common/ImageFiles.h"
#include "common/Output.h"

#include "platform/font/Font.h"
#include "platform/window/Bitmap.h"
#include "platform/window/Canvas.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Content;

namespace {

struct Line {
    std::string keys;
    std::string action;
};

constexpr uint32_t PanelAlpha = 0xB4;
constexpr uint32_t PanelColour = 0x141A20; // dark blue-grey
constexpr uint32_t RimColour = 0xC8D2DC;
constexpr int Margin = 14;

// Draws the text white on black and returns the coverage of each pixel (0..255).
std::vector<uint8_t> Coverage(int width, int height, Platform::Font* font, Platform::Font* bold,
                              const std::vector<Line>& lines, const std::string& title, int keyColumn, int lineHeight) {
    Platform::Bitmap bitmap(width, height, 0xFF000000);
    Platform::Canvas canvas(bitmap);
    canvas.SetBackMode(Platform::BackMode::Transparent);
    canvas.SetTextColour(0xFFFFFF);
    int y = Margin;
    if (!title.empty()) {
        canvas.SetFont(bold);
        canvas.TextOut({Margin, y}, title);
        y += lineHeight + lineHeight / 3;
    }
    for (const Line& line : lines) {
        canvas.SetFont(bold);
        canvas.TextOut({Margin, y}, line.keys);
        canvas.SetFont(font);
        canvas.TextOut({Margin + keyColumn, y}, line.action);
        y += lineHeight;
    }
    std::vector<uint8_t> cover(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row) {
        const uint32_t* pixels = bitmap.Row(row);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[x];
            const uint32_t g = (p >> 8) & 0xFF;
            cover[size_t(row) * size_t(width) + size_t(x)] = uint8_t(g);
        }
    }
    return cover;
}

// The panel with the text over it, and a one-pixel rim with rounded-off corners.
Platform::Image Compose(int width, int height, const std::vector<uint8_t>& cover) {
    Platform::Image image(width, height);
    image.hasAlpha = true;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool corner = (x < 2 || x >= width - 2) && (y < 2 || y >= height - 2);
            if (corner) {
                image.At(x, y) = PanelColour; // fully transparent
                continue;
            }
            const bool rim = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const uint32_t c = cover[size_t(y) * size_t(width) + size_t(x)];
            uint32_t colour = PanelColour;
            uint32_t alpha = PanelAlpha;
            if (rim) {
                colour = RimColour;
                alpha = 0xE0;
            } else if (c > 0) {
                // White over the panel by the coverage; the text itself is opaque.
                auto mix = [c](uint32_t from) { return (from * (255 - c) + 255 * c) / 255; };
                colour = (mix((PanelColour >> 16) & 0xFF) << 16) | (mix((PanelColour >> 8) & 0xFF) << 8) |
                         mix(PanelColour & 0xFF);
                alpha = PanelAlpha + (255 - PanelAlpha) * c / 255;
            }
            image.At(x, y) = (alpha << 24) | colour;
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    const std::unique_ptr<Platform::Font> font = Platform::Font::Create("Arial", 11);
    const std::unique_ptr<Platform::Font> bold = Platform::Font::Create("Arial", 11, Platform::FontWeight::Bold);
    if (font == nullptr || bold == nullptr) {
        std::fprintf(stderr, "walkthrough_ui: no font to draw the help with\n");
        return 1;
    }
    const int lineHeight = std::max(18, font->GetMetrics().height + 5);

    const std::vector<Line> help = {
        {"Up arrow, W", "walk forward"},
        {"Down arrow, S", "walk back"},
        {"Left arrow, A", "step left"},
        {"Right arrow, D", "step right"},
        {"Left mouse button", "walk forward while held"},
        {"Move the mouse", "look around"},
        {"Keypad +", "raise your eyes"},
        {"Keypad -", "lower your eyes"},
        {"F1", "show or hide this help"},
        {"F5", "save a screen shot"},
        {"Esc", "end the walkthrough"},
        {"Alt+Tab", "switch to another program"},
    };
    const int helpWidth = 360;
    const int helpHeight = Margin * 2 + lineHeight * int(help.size()) + lineHeight + lineHeight / 3;
    const std::vector<uint8_t> helpCover =
        Coverage(helpWidth, helpHeight, font.get(), bold.get(), help, "Walkthrough keys", 150, lineHeight);
    out.Save("ui/rt_help.tga", EncodeTga(Compose(helpWidth, helpHeight, helpCover)));

    const std::vector<Line> hint = {{"F1", "shows the keys of the walkthrough"}, {"Esc", "ends it"}};
    const int hintWidth = 300;
    const int hintHeight = Margin * 2 + lineHeight * int(hint.size());
    const std::vector<uint8_t> hintCover =
        Coverage(hintWidth, hintHeight, font.get(), bold.get(), hint, "", 40, lineHeight);
    out.Save("ui/rt_f1help.tga", EncodeTga(Compose(hintWidth, hintHeight, hintCover)));
    return out.Finish();
}
