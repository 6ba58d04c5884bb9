// The program's icon in its two forms.
#include "common/ProgramIcon.h"

#include "common/Paint.h"

#include <algorithm>
#include <cmath>

namespace Content {

namespace {

// The shapes are laid out on a 32-unit square and scaled by s = size / 32.
float Square(float x, float y, float s) {
    float dx = std::max(std::abs(x - 16.0f * s) - 11.0f * s, 0.0f);
    float dy = std::max(std::abs(y - 16.0f * s) - 11.0f * s, 0.0f);
    return std::hypot(dx, dy) - 4.0f * s;
}

// A drop with its round body centred at (cx, cy) and its tip pointing up.
float Drop(float x, float y, float s, float cx, float cy, float radius) {
    float dx = x - cx * s;
    float dy = y - cy * s;
    float tipLength = radius * 2.0f;
    float body = std::hypot(dx, dy) - radius * s;
    float tip = std::max(std::abs(dx) - (dy + tipLength * s) * 0.45f, std::max(-tipLength * s - dy, dy));
    return std::min(body, tip);
}

// An ellipse's signed distance, near enough for edges one pixel wide.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    float u = (x - cx) / rx;
    float v = (y - cy) / ry;
    float length = std::hypot(u, v);
    return (length - 1.0f) * std::min(rx, ry);
}

void DrawDrop(Picture& picture, float s, float cx, float cy, float radius) {
    auto drop = [=](float x, float y) { return Drop(x, y, s, cx, cy, radius); };
    FillShape(
        picture, [drop, s](float x, float y) { return drop(x, y) - 1.2f * s; }, Rgb8(20, 50, 90));
    FillShape(picture, drop, Rgb8(70, 150, 230));
    const float k = radius / 7.0f;
    FillShape(
        picture,
        [=](float x, float y) { return std::hypot(x - (cx - 2.5f * k) * s, y - (cy - 1.0f * k) * s) - 2.0f * k * s; },
        Rgb8(200, 230, 255));
}

// The flat icon the windows show.
Picture FlatIcon(int size, const Rgba& ground) {
    float s = float(size) / 32.0f;
    Picture picture(size, size, Rgba{0, 0, 0, 0});
    FillShape(
        picture, [s](float x, float y) { return Square(x, y, s); }, ground);
    DrawDrop(picture, s, 16.0f, 19.0f, 7.0f);
    return picture;
}

// The large icon: the square with a darker rim and a lawn lit from the upper left as the skin's frames
// are, a pond with two ripples, and the drop falling into it.
Picture ShadedIcon(int size, const Rgba& ground) {
    float s = float(size) / 32.0f;
    Picture picture(size, size, Rgba{0, 0, 0, 0});
    FillShape(
        picture, [s](float x, float y) { return Square(x, y, s); }, Scale(ground, 0.55f));
    const float rim = std::max(1.0f, 0.6f * s);
    const Rgba light = Mix(ground, Rgb8(235, 245, 215), 0.45f);
    const Rgba shade = Scale(ground, 0.8f);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            float x = float(px) + 0.5f;
            float y = float(py) + 0.5f;
            float inner = Square(x, y, s) + rim;
            float coverage = Clamp01(0.5f - inner);
            if (coverage <= 0.0f) {
                continue;
            }
            // Lighter toward the upper left, with a bright band along the lit inside of the rim.
            float t = Clamp01((x + y) / (2.0f * float(size)));
            Rgba lawn = Mix(light, shade, t);
            float edge = Clamp01(1.0f - (-inner) / (1.6f * s));
            float facing = Clamp01(1.0f - 2.0f * t);
            lawn = Mix(lawn, Rgb8(245, 250, 235), 0.55f * edge * facing);
            lawn.a = coverage;
            picture.At(px, py) = Over(lawn, picture.At(px, py));
        }
    }
    // The pond, its darker bank and the rings the last drop left.
    const float pondX = 16.0f * s;
    const float pondY = 24.6f * s;
    FillShape(
        picture, [=](float x, float y) { return Ellipse(x, y, pondX, pondY, 10.6f * s, 4.2f * s); }, Rgb8(45, 80, 50));
    FillShape(
        picture, [=](float x, float y) { return Ellipse(x, y, pondX, pondY + 0.3f * s, 9.6f * s, 3.5f * s); },
        Rgb8(40, 95, 160));
    for (float ring : {0.45f, 0.8f}) {
        FillShape(
            picture,
            [=](float x, float y) {
                return std::abs(Ellipse(x, y, pondX, pondY + 0.3f * s, 9.0f * s * ring, 3.2f * s * ring)) - 0.35f * s;
            },
            Rgb8(150, 200, 240, 200));
    }
    DrawDrop(picture, s, 16.0f, 14.8f, 5.6f);
    return picture;
}

} // namespace

Picture ProgramIcon(int size, const Rgba& ground, IconDetail detail) {
    return detail == IconDetail::Flat ? FlatIcon(size, ground) : ShadedIcon(size, ground);
}

void DrawPicture(Picture& target, const Picture& source, int x, int y) {
    for (int sy = 0; sy < source.Height(); ++sy) {
        for (int sx = 0; sx < source.Width(); ++sx) {
            int tx = x + sx;
            int ty = y + sy;
            if (tx >= 0 && ty >= 0 && tx < target.Width() && ty < target.Height()) {
                target.At(tx, ty) = Over(source.At(sx, sy), target.At(tx, ty));
            }
        }
    }
}

} // namespace Content
