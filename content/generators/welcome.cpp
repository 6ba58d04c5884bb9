// The welcome screen's pictures: the background (a calm water garden at dusk behind four labelled cards,
// the check-mark line, the web link and Exit), one highlight per clickable area (the background's own
// pixels with the area lit, so that it matches the background outside the glow), the check mark, and
// six frames of a glowing drop with the mask that darkens the picture under it. Each is a 24-bit BMP
// named by its resource number under data/ui/skin/. Labels are drawn with the interface's own fonts.
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
#include "platform/font/Font.h"
#include "platform/ResourceIds.h"
#include "platform/window/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

using namespace Content;
using Platform::Image;

namespace {

constexpr int kWidth = 602;
constexpr int kHeight = 429;

struct Rgb {
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

uint32_t Pack(Rgb c) {
    auto q = [](float v) { return uint32_t(std::clamp(int(std::lround(v)), 0, 255)); };
    return 0xFF000000u | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

Rgb Unpack(uint32_t p) { return {float((p >> 16) & 0xFF), float((p >> 8) & 0xFF), float(p & 0xFF)}; }

float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Signed distance to a rounded rectangle, negative inside.
float RoundBox(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    const float hx = (x1 - x0) * 0.5f - radius;
    const float hy = (y1 - y0) * 0.5f - radius;
    const float qx = std::fabs(x - (x0 + x1) * 0.5f) - hx;
    const float qy = std::fabs(y - (y0 + y1) * 0.5f) - hy;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

struct Area {
    int x0, y0, x1, y1;
};

// The clickable areas in the screen's order: sample, wizard, empty, web site, Exit, saved garden; then
// the check-mark line.
constexpr Area kAreas[6] = {{162, 147, 286, 358}, {313, 147, 437, 358}, {460, 147, 584, 358},
                            {300, 391, 450, 423}, {508, 392, 552, 416}, {17, 147, 141, 358}};
constexpr int kHighlightIds[6] = {SkinBitmapId::OpenSampleHighlight, SkinBitmapId::GardenWizardHighlight,
                                  SkinBitmapId::NewGardenHighlight,  SkinBitmapId::WebsiteHighlight,
                                  SkinBitmapId::ExitHighlight,       SkinBitmapId::OpenSavedHighlight};
constexpr Area kCheckLine{12, 398, 195, 417};

// The garden behind the cards: an evening sky, a far hedge line, a still pond with soft ripples and
// its stone rim, and lawn in front.
Image Garden() {
    const Noise noise(3201);
    Image image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float fx = float(x);
            const float fy = float(y);
            Rgb c = Mix({94, 128, 170}, {236, 208, 170}, Smooth(0, 150, fy));
            const float hedge = 132 + 10 * std::sin(fx * 0.021f) + 6 * std::sin(fx * 0.057f + 1.3f);
            if (fy > hedge) {
                c = Mix({44, 78, 52}, {70, 108, 66},
                        0.5f + 0.5f * noise.FractalValue(fx / kWidth, fy / kHeight, 24, {3, 0.5f}, false));
            }
            // The pond: an ellipse across the lower middle.
            const float px = (fx - 301) / 250;
            const float py = (fy - 300) / 70;
            const float d = std::sqrt(px * px + py * py);
            if (fy > hedge + 20) {
                c = Mix(c, {88, 130, 72}, Smooth(hedge + 20, kHeight, fy) * 0.6f);
            }
            if (d < 1.08f) {
                const Rgb rim = Mix({140, 134, 120}, {176, 170, 152},
                                    0.5f + 0.5f * noise.FractalValue(fx / kWidth, fy / kHeight, 96, {2, 0.5f}, false));
                c = Mix(c, rim, Smooth(1.08f, 1.0f, d));
            }
            if (d < 1.0f) {
                const float ripple = 0.5f + 0.5f * std::sin(d * 40.0f - fx * 0.01f);
                Rgb water = Mix({40, 84, 120}, {110, 160, 190}, Smooth(1.0f, 0.0f, d) * 0.5f + ripple * 0.12f);
                water = Mix(water, {230, 200, 160}, 0.15f * Smooth(0.6f, 0.0f, std::fabs(py)));
                c = water;
            }
            image.At(x, y) = Pack(c);
        }
    }
    return image;
}

// Darkens or lights a rectangle's pixels toward a colour through a shape's coverage.
void Tint(Image& image, const Area& area, float radius, Rgb colour, float amount, float glow) {
    for (int y = std::max(0, area.y0 - 12); y < std::min(kHeight, area.y1 + 12); ++y) {
        for (int x = std::max(0, area.x0 - 12); x < std::min(kWidth, area.x1 + 12); ++x) {
            const float d =
                RoundBox(x + 0.5f, y + 0.5f, float(area.x0), float(area.y0), float(area.x1), float(area.y1), radius);
            float cover = Smooth(0.75f, -0.75f, d) * amount;
            if (glow > 0 && d > -0.75f && d < 10) {
                cover = std::max(cover, glow * (1 - d / 10) * (1 - d / 10));
            }
            if (cover > 0) {
                image.At(x, y) = Pack(Mix(Unpack(image.At(x, y)), colour, std::min(cover, 1.0f)));
            }
        }
    }
}

struct Fonts {
    std::unique_ptr<Platform::Font> title =
        Platform::Font::Create("Trebuchet MS", 22, Platform::FontWeight::Bold, true);
    std::unique_ptr<Platform::Font> card = Platform::Font::Create("Trebuchet MS", 11, Platform::FontWeight::Bold);
    std::unique_ptr<Platform::Font> small = Platform::Font::Create("MS Shell Dlg", 9);
};

void Text(Platform::Canvas& canvas, Platform::Font* font, const char* text, Platform::Rect rect, uint32_t colour,
          uint32_t format) {
    if (font == nullptr) {
        return;
    }
    canvas.SetFont(font);
    canvas.SetBackMode(Platform::BackMode::Transparent);
    canvas.SetTextColour(colour);
    canvas.DrawText(text, rect, format);
}

// A small picture on each card: what the card does.
void CardSymbol(Image& image, int card, const Area& area) {
    const float cx = (area.x0 + area.x1) * 0.5f;
    const float cy = float(area.y0) + 70;
    for (int y = area.y0 + 30; y < area.y0 + 112; ++y) {
        for (int x = area.x0 + 20; x < area.x1 - 20; ++x) {
            const float fx = x + 0.5f - cx;
            const float fy = y + 0.5f - cy;
            float d = 1;
            Rgb colour{60, 110, 150};
            switch (card) {
            case 0: // a sample garden: a pond with a lily pad
                d = (std::hypot(fx / 38, fy / 22) - 1) * 22;
                if (std::hypot(fx - 12, fy + 4) < 7) {
                    colour = {96, 160, 80};
                    d = -1;
                }
                break;
            case 1: // the wizard: a star
            {
                const float a = std::atan2(fy, fx);
                const float r = std::hypot(fx, fy);
                d = r - (22 + 12 * std::cos(5 * a));
                colour = {230, 180, 70};
                break;
            }
            case 2: // an empty garden: a bare lawn plot
                d = RoundBox(fx, fy, -36, -24, 36, 24, 6);
                colour = {120, 170, 90};
                break;
            default: // a saved garden: a sheet with a folded corner
                d = RoundBox(fx, fy, -24, -32, 24, 32, 3);
                if (fx > 10 && fy < -18 && fx - 10 > fy + 32) {
                    d = 1;
                }
                colour = {246, 244, 232};
                break;
            }
            if (d < 0.5f) {
                image.At(x, y) = Pack(Mix(Unpack(image.At(x, y)), colour, Smooth(0.5f, -0.5f, d)));
            }
        }
    }
}

// The whole screen, with one area lit (-1 none, 6 the check mark drawn ticked).
Image Screen(Fonts& fonts, int lit, bool ticked) {
    Image image = Garden();
    constexpr Rgb kCard{246, 240, 224};
    constexpr Rgb kGlow{255, 236, 150};
    for (int i : {0, 1, 2, 5}) {
        Tint(image, kAreas[i], 10, kCard, 0.78f, i == lit ? 0.9f : 0);
        if (i == lit) {
            Tint(image, kAreas[i], 10, kGlow, 0.35f, 0);
        }
        CardSymbol(image, i == 5 ? 3 : i, kAreas[i]);
    }
    // The band along the bottom that holds the check mark, the link and Exit.
    Tint(image, {0, 384, kWidth, kHeight + 12}, 0, {30, 52, 40}, 0.7f, 0);
    if (lit == 3) {
        Tint(image, kAreas[3], 8, {120, 170, 110}, 0.45f, 0.5f);
    }
    Tint(image, kAreas[4], 6, lit == 4 ? Rgb{150, 200, 130} : Rgb{96, 140, 96}, 0.9f, lit == 4 ? 0.6f : 0);
    Tint(image, {kCheckLine.x0, kCheckLine.y0, kCheckLine.x0 + 16, kCheckLine.y0 + 16}, 2, {248, 246, 236}, 1, 0);

    Platform::Bitmap bitmap(std::move(image));
    Platform::Canvas canvas(bitmap);
    Text(canvas, fonts.title.get(), "Welcome to Quillmere", {0, 34, kWidth, 84}, Platform::MakeRgb(255, 255, 255),
         Platform::TextFormat::Center | Platform::TextFormat::SingleLine | Platform::TextFormat::VCenter);
    Text(canvas, fonts.small.get(),
         "Design a garden around water: ponds, streams, fountains and the house beside them.", {0, 84, kWidth, 110},
         Platform::MakeRgb(255, 250, 236),
         Platform::TextFormat::Center | Platform::TextFormat::SingleLine | Platform::TextFormat::VCenter);
    const char* labels[6] = {
        "Open a sample garden", "Start with the garden wizard", "Start an empty garden", "Visit our web site", "Exit",
        "Open a saved garden"};
    for (int i : {0, 1, 2, 5}) {
        const Area& a = kAreas[i];
        Text(canvas, fonts.card.get(), labels[i], {a.x0 + 8, a.y0 + 126, a.x1 - 8, a.y1 - 12},
             Platform::MakeRgb(40, 62, 44), Platform::TextFormat::Center | Platform::TextFormat::WordBreak);
    }
    for (int i : {3, 4}) {
        const Area& a = kAreas[i];
        const uint32_t colour = i == lit ? Platform::MakeRgb(255, 244, 170) : Platform::MakeRgb(255, 255, 255);
        Text(canvas, fonts.small.get(), labels[i], {a.x0, a.y0, a.x1, a.y1}, colour,
             Platform::TextFormat::Center | Platform::TextFormat::SingleLine | Platform::TextFormat::VCenter);
    }
    Text(canvas, fonts.small.get(), "Show this screen at start-up",
         {kCheckLine.x0 + 22, kCheckLine.y0, kCheckLine.x1, kCheckLine.y1}, Platform::MakeRgb(240, 240, 228),
         Platform::TextFormat::SingleLine | Platform::TextFormat::VCenter);
    Image out = bitmap.GetImage();
    if (ticked) {
        // A tick inside the box, anti-aliased toward the box's own colour.
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const float fx = x + 0.5f;
                const float fy = y + 0.5f;
                auto segment = [](float px, float py, float ax, float ay, float bx, float by) {
                    const float dx = bx - ax;
                    const float dy = by - ay;
                    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
                    return std::hypot(px - ax - t * dx, py - ay - t * dy);
                };
                const float d = std::min(segment(fx, fy, 3.5f, 8.5f, 6.5f, 12.5f), segment(fx, fy, 6.5f, 12.5f, 13, 4));
                const float cover = Smooth(2.2f, 1.2f, d);
                uint32_t& p = out.At(kCheckLine.x0 + x, kCheckLine.y0 + y);
                p = Pack(Mix(Unpack(p), {36, 110, 60}, cover));
            }
        }
    }
    return out;
}

Image Crop(const Image& from, int x, int y, int w, int h) {
    Image image(w, h);
    for (int r = 0; r < h; ++r) {
        for (int k = 0; k < w; ++k) {
            image.At(k, r) = from.At(x + k, y + r);
        }
    }
    return image;
}

// The drops: six 40 x 80 frames, each a tear-shaped glow of a slightly different hue and shape; the
// mask darkens the picture under the drop (white leaves it), the frames add their light.
void Drops(Output& out) {
    Image frames(240, 80, 0xFF000000u);
    Image mask(240, 80, 0xFFFFFFFFu);
    const Rgb hues[6] = {{120, 200, 255}, {150, 220, 255}, {110, 180, 250},
                         {170, 230, 255}, {130, 210, 240}, {160, 200, 255}};
    for (int f = 0; f < 6; ++f) {
        const float stretch = 1.0f + 0.08f * float(f % 3);
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 40; ++x) {
                const float fx = (x + 0.5f - 20) / 9.0f;
                const float fy = (y + 0.5f - 56) / (9.0f * stretch);
                // A round body with a point that trails upwards.
                float r = std::hypot(fx, fy);
                if (fy < 0) {
                    r = std::hypot(fx / std::max(0.05f, 1 + fy / 4.0f), fy / 4.0f * 1.2f);
                }
                const float body = Smooth(1.1f, 0.8f, r);
                const float glow = std::exp(-r * r * 0.6f) * 0.6f;
                const float light = std::min(1.0f, body * 0.7f + glow);
                const float highlight = Smooth(0.35f, 0.0f, std::hypot(fx + 0.35f, fy + 0.35f)) * body;
                Rgb c = Mix({0, 0, 0}, hues[f], light);
                c = Mix(c, {255, 255, 255}, highlight * 0.8f);
                frames.At(f * 40 + x, y) = Pack(c);
                const float keep = 1.0f - 0.55f * body - 0.25f * glow;
                mask.At(f * 40 + x, y) = Pack({255 * keep, 255 * keep, 255 * keep});
            }
        }
    }
    out.Save(SkinPicturePath(SkinBitmapId::DropFrames), EncodeBmp(frames));
    out.Save(SkinPicturePath(SkinBitmapId::DropMask), EncodeBmp(mask));
}

// The lawn of the garden wizard's map: 294 x 294 pixels of grass that tile without a seam.
Image Grass() {
    constexpr int kSide = 294;
    const Noise blades(3301);
    const Noise patches(3302);
    Image image(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float u = float(x) / kSide;
            const float v = float(y) / kSide;
            const float fine = blades.FractalValue(u, v, 48, {3, 0.55f}, true);
            const float broad = patches.FractalValue(u, v, 4, {3, 0.5f}, true);
            Rgb c = Mix({62, 112, 48}, {104, 150, 66}, 0.5f + 0.35f * broad);
            c = Mix(c, {40, 84, 34}, std::clamp(0.5f - 0.6f * fine, 0.0f, 1.0f) * 0.5f);
            image.At(x, y) = Pack(c);
        }
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    Fonts fonts;
    out.Save(SkinPicturePath(SkinBitmapId::WelcomeBackground), EncodeBmp(Screen(fonts, -1, false)));
    for (int i = 0; i < 6; ++i) {
        const Area& a = kAreas[i];
        out.Save(SkinPicturePath(kHighlightIds[i]),
                 EncodeBmp(Crop(Screen(fonts, i, false), a.x0, a.y0, a.x1 - a.x0, a.y1 - a.y0)));
    }
    out.Save(SkinPicturePath(SkinBitmapId::CheckMark),
             EncodeBmp(Crop(Screen(fonts, -1, true), kCheckLine.x0, kCheckLine.y0, 16, 16)));
    Drops(out);
    out.Save(SkinPicturePath(SkinBitmapId::Grass), EncodeBmp(Grass()));
    return out.Finish();
}
