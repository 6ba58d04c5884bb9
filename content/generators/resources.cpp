// Images of the program's resource store: the tool cursors (an arrow with a badge that tells the tool
// apart), the program icons, the picture of the about box, the prompt's icons and the crash reporter's list
// header pictures. Written beside the resource texts under data/resources/images/.
#include "common/ImageFiles.h"
#include "common/Output.h"
#include "common/Paint.h"
#include "common/ProgramIcon.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace Content;

constexpr int kCursorSize = 32;

// The arrow's outline: tip at (1, 1), pointing up and to the left.
static float Arrow(float x, float y) {
    // Inside the arrow when right of the left edge, above the lower-left edge and left of the diagonal.
    float left = 1.5f - x;
    float diagonal = (x - 1.5f) * 0.72f - (y - 1.5f) * 0.70f;
    float bottom = (y - 1.5f) - 15.0f + std::max(0.0f, x - 6.0f) * 0.6f;
    float stem = std::max(std::abs(x - 7.0f - (y - 12.0f) * 0.45f) - 1.6f, std::max(12.0f - y, y - 20.0f));
    float head = std::max(std::max(left, diagonal), bottom);
    return std::min(head, stem);
}

// Eight badge shapes centred at (24, 24), so that every tool cursor reads differently.
static float Badge(int kind, float x, float y) {
    float dx = x - 24.0f;
    float dy = y - 24.0f;
    switch (kind % 8) {
    case 0:
        return std::hypot(dx, dy) - 5.0f; // disc
    case 1:
        return std::max(std::abs(dx), std::abs(dy)) - 4.5f; // square
    case 2:
        return (std::abs(dx) + std::abs(dy)) * 0.7071f - 4.0f; // diamond
    case 3:
        return std::min(std::max(std::abs(dx) - 6.0f, std::abs(dy) - 1.6f),
                        std::max(std::abs(dy) - 6.0f, std::abs(dx) - 1.6f)); // plus
    case 4:
        return std::max(dy - 4.0f, std::max(dx * 0.87f - dy * 0.5f, -dx * 0.87f - dy * 0.5f) - 2.5f); // triangle
    case 5:
        return std::abs(std::hypot(dx, dy) - 4.5f) - 1.4f; // ring
    case 6:
        return std::max(std::abs(dx) - 6.0f, std::abs(dy) - 3.0f); // bar
    default:
        return std::max(std::abs(dx) - 2.5f, std::abs(dy) - 6.0f); // post
    }
}

static Picture ToolCursor(int kind) {
    const Rgba rim = Rgb8(0, 0, 0);
    Picture picture(kCursorSize, kCursorSize, Rgba{0, 0, 0, 0});
    FillShape(
        picture, [](float x, float y) { return Arrow(x, y) - 1.0f; }, rim);
    FillShape(picture, Arrow, Rgb8(255, 255, 255));
    static const Rgba s_colours[] = {Rgb8(40, 110, 200), Rgb8(40, 150, 70), Rgb8(200, 120, 30), Rgb8(150, 60, 170)};
    FillShape(
        picture, [kind](float x, float y) { return Badge(kind, x, y) - 1.2f; }, rim);
    FillShape(
        picture, [kind](float x, float y) { return Badge(kind, x, y); }, s_colours[(kind / 8) % 4]);
    return picture;
}

// The about box's picture: a pond in a garden at dusk, in broad flat bands.
static Picture AboutPicture() {
    constexpr int w = 96, h = 96;
    Picture picture(w, h, Rgb8(250, 250, 250));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float t = float(y) / float(h);
            picture.At(x, y) = t < 0.55f ? Mix(Rgb8(120, 170, 225), Rgb8(235, 210, 170), t / 0.55f)
                                         : Mix(Rgb8(90, 150, 70), Rgb8(50, 100, 45), (t - 0.55f) / 0.45f);
        }
    }
    FillShape(
        picture, [](float x, float y) { return std::hypot((x - 48.0f) / 34.0f, (y - 72.0f) / 12.0f) - 1.0f; },
        Rgb8(40, 95, 160));
    FillShape(
        picture, [](float x, float y) { return std::hypot((x - 44.0f) / 16.0f, (y - 69.0f) / 3.0f) - 1.0f; },
        Rgb8(120, 180, 230, 160));
    DrawDisc(picture, 72.0f, 24.0f, 8.0f, Rgb8(255, 235, 170));
    return picture;
}

// The crash reporter's list header pictures, two of 16 x 16 side by side on the magenta key colour: a page
// with a folded corner and lines of text, and a ticked check box. Hard edges, so that no pixel mixes with
// the key colour.
static Picture HeaderPictures() {
    const Rgba key = Rgb8(255, 0, 255);
    const Rgba ink = Rgb8(64, 64, 64);
    const Rgba paper = Rgb8(255, 255, 255);
    const Rgba text = Rgb8(120, 140, 170);
    const Rgba tick = Rgb8(30, 120, 40);
    Picture picture(32, 16, key);
    // The page: columns 3 to 12, rows 1 to 14, its top right corner folded over.
    for (int y = 1; y <= 14; ++y) {
        for (int x = 3; x <= 12; ++x) {
            const int fold = x - 8; // how far into the corner's triangle
            if (y - 1 < fold) {
                continue;
            }
            const bool edge = x == 3 || x == 12 || y == 1 || y == 14 || y - 1 == fold;
            picture.At(x, y) = edge ? ink : paper;
        }
    }
    for (int y = 5; y <= 12; y += 2) {
        for (int x = 5; x <= (y == 11 ? 8 : 10); ++x) {
            picture.At(x, y) = text;
        }
    }
    // The check box: a frame of 11 x 11 with a tick in it.
    for (int y = 2; y <= 12; ++y) {
        for (int x = 18; x <= 28; ++x) {
            picture.At(x, y) = (x == 18 || x == 28 || y == 2 || y == 12) ? ink : paper;
        }
    }
    const int tickPoints[][2] = {{20, 7}, {21, 8}, {22, 9}, {23, 8}, {24, 7}, {25, 6}, {26, 5}};
    for (const auto& p : tickPoints) {
        picture.At(p[0], p[1]) = tick;
        picture.At(p[0], p[1] + 1) = tick;
    }
    return picture;
}

// The prompt's icons, 32 x 32: an error (a red disc with a white cross), a question (a blue disc with a
// white question mark), a warning (an amber triangle with a dark exclamation mark) and a notice (a blue
// disc with a white "i"). Each shape has a thin dark rim so that it reads on any background.
static float Segment(float x, float y, float ax, float ay, float bx, float by) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t);
}

static Picture PromptIcon(int kind) {
    Picture picture(32, 32, Rgba{0, 0, 0, 0});
    auto disc = [](float x, float y) { return std::hypot(x - 16.0f, y - 16.0f) - 14.5f; };
    auto triangle = [](float x, float y) {
        // A triangle standing on its base, its corners rounded by 2.5 pixels: the distance to a smaller
        // triangle (apex at y 6, base at y 25), less the rounding.
        float dx = std::abs(x - 16.0f);
        float slant = (dx - 0.56f * (y - 6.0f)) / 1.146f;
        return std::max(y - 25.0f, slant) - 2.5f;
    };
    const bool warning = kind == 2;
    const Rgba face = kind == 0 ? Rgb8(200, 50, 40) : warning ? Rgb8(240, 180, 40) : Rgb8(50, 110, 190);
    const Rgba rim = kind == 0 ? Rgb8(120, 20, 15) : warning ? Rgb8(150, 100, 10) : Rgb8(20, 55, 110);
    const Rgba ink = warning ? Rgb8(40, 30, 10) : Rgb8(255, 255, 255);
    if (warning) {
        FillShape(
            picture, [&](float x, float y) { return triangle(x, y) - 1.0f; }, rim);
        FillShape(picture, triangle, face);
    } else {
        FillShape(
            picture, [&](float x, float y) { return disc(x, y) - 1.0f; }, rim);
        FillShape(picture, disc, face);
    }
    switch (kind) {
    case 0:
        FillShape(
            picture,
            [](float x, float y) {
                return std::min(Segment(x, y, 10.5f, 10.5f, 21.5f, 21.5f), Segment(x, y, 21.5f, 10.5f, 10.5f, 21.5f)) -
                       2.3f;
            },
            ink);
        break;
    case 1:
        FillShape(
            picture,
            [](float x, float y) {
                // The hook: the upper part of a ring, then a short stem down to the middle.
                float ring = std::abs(std::hypot(x - 16.0f, y - 12.0f) - 4.8f) - 1.9f;
                if (y > 13.0f && x < 17.0f) {
                    ring = 9.0f;
                }
                float stem = Segment(x, y, 16.0f, 16.5f, 16.0f, 19.0f) - 1.9f;
                return std::min(ring, stem);
            },
            ink);
        DrawDisc(picture, 16.0f, 24.0f, 2.1f, ink);
        break;
    case 2:
        FillShape(
            picture, [](float x, float y) { return Segment(x, y, 16.0f, 10.0f, 16.0f, 19.0f) - 1.8f; }, ink);
        DrawDisc(picture, 16.0f, 23.5f, 2.0f, ink);
        break;
    default:
        DrawDisc(picture, 16.0f, 9.5f, 2.2f, ink);
        FillShape(
            picture, [](float x, float y) { return Segment(x, y, 16.0f, 14.5f, 16.0f, 23.5f) - 2.0f; }, ink);
        break;
    }
    return picture;
}

int main(int argc, char** argv) {
    Output out(argc, argv);
    // The tool cursors the program loads at start-up.
    const int cursors[] = {201,  2025, 2026, 203,  2024, 2022, 2006, 2007, 2031, 2032, 2033,
                           2053, 2034, 2035, 2036, 2037, 2038, 2039, 2040, 2041, 2042, 2043,
                           2044, 2045, 2046, 2047, 2048, 2049, 2050, 2051, 2052};
    int kind = 0;
    for (int id : cursors) {
        out.Save("resources/images/cursor" + std::to_string(id) + ".tga", EncodeTga(ToolCursor(kind++).ToImage(true)));
    }
    out.Save("resources/images/icon206.tga", EncodeTga(ProgramIcon(32, ProgramIconGround).ToImage(true)));
    out.Save("resources/images/icon128.tga", EncodeTga(ProgramIcon(32, Rgb8(200, 90, 70)).ToImage(true)));
    out.Save("resources/images/about2159.bmp", EncodeBmp(AboutPicture().ToImage(false)));
    out.Save("resources/images/header129.bmp", EncodeBmp(HeaderPictures().ToImage(false)));
    for (int icon = 0; icon < 4; ++icon) {
        out.Save("resources/images/prompt" + std::to_string(4290 + icon) + ".tga",
                 EncodeTga(PromptIcon(icon).ToImage(true)));
    }
    return out.Finish();
}
