// The desktop's icons, in the folders of the icon theme every desktop falls back to: the program's icon
// and the icon of garden documents, at 48, 128 and 256 pixels. A document is a sheet of the skin's sage
// paper with its top right corner folded over, lines of text, and the program's icon on it.
#include "common/ImageFiles.h"
#include "common/Output.h"
#include "common/Paint.h"
#include "common/ProgramIcon.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace Content;

namespace {

constexpr const char* ProgramIconName = "example.tessaly.Quillmere";
constexpr const char* DocumentIconName = "application-x-quillmere-garden";
constexpr int Sizes[] = {48, 128, 256};

// The sheet on a 32-unit square: columns 5 to 27, rows 1.5 to 30.5, the corner folded 7 units deep.
constexpr float SheetLeft = 5.0f;
constexpr float SheetRight = 27.0f;
constexpr float SheetTop = 1.5f;
constexpr float SheetBottom = 30.5f;
constexpr float Fold = 7.0f;

float Sheet(float x, float y, float s) {
    float box =
        std::max(std::max(SheetLeft * s - x, x - SheetRight * s), std::max(SheetTop * s - y, y - SheetBottom * s));
    // The corner cut off along the fold's diagonal.
    float cut = ((x - (SheetRight - Fold) * s) - (y - SheetTop * s)) * 0.7071f;
    return std::max(box, cut);
}

float FoldFlap(float x, float y, float s) {
    float right = x - (SheetRight * s);
    float top = (SheetTop * s) - y;
    float cut = ((y - SheetTop * s) - (x - (SheetRight - Fold) * s)) * 0.7071f;
    float box = std::max(std::max((SheetRight - Fold) * s - x, right), std::max(top, y - (SheetTop + Fold) * s));
    return std::max(box, -cut);
}

// A line of text: a bar with round ends from x0 to x1 on row cy.
float Line(float x, float y, float x0, float x1, float cy, float half) {
    float dx = std::max(std::max(x0 - x, x - x1), 0.0f);
    return std::hypot(dx, y - cy) - half;
}

Picture DocumentIcon(int size) {
    const float s = float(size) / 32.0f;
    Picture picture(size, size, Rgba{0, 0, 0, 0});
    const float rim = std::max(1.0f, 0.6f * s);
    FillShape(
        picture, [s](float x, float y) { return Sheet(x, y, s); }, Rgb8(118, 128, 106));
    FillShape(
        picture, [s, rim](float x, float y) { return Sheet(x, y, s) + rim; }, Rgb8(226, 229, 214));
    FillShape(
        picture, [s](float x, float y) { return FoldFlap(x, y, s); }, Rgb8(118, 128, 106));
    FillShape(
        picture, [s, rim](float x, float y) { return FoldFlap(x, y, s) + rim; }, Rgb8(246, 247, 238));
    // Lines of text above the picture.
    const float half = std::max(0.5f, 0.45f * s);
    const float rows[][2] = {{8.0f, 18.5f}, {8.0f, 18.5f}, {8.0f, 24.0f}};
    for (int row = 0; row < 3; ++row) {
        const float cy = (5.5f + 2.5f * float(row)) * s;
        const float x0 = rows[row][0] * s;
        const float x1 = rows[row][1] * s;
        FillShape(
            picture, [=](float x, float y) { return Line(x, y, x0, x1, cy, half); }, Rgb8(140, 155, 130));
    }
    const int badge = int(std::lround(float(size) * 0.5f));
    DrawPicture(picture, ProgramIcon(badge, ProgramIconGround, IconDetail::Shaded),
                int(std::lround(16.0f * s)) - badge / 2,
                int(std::lround(SheetBottom * s)) - badge - int(std::lround(1.5f * s)));
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    for (int size : Sizes) {
        const std::string folder = "hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/";
        out.Save(folder + "apps/" + ProgramIconName + ".png",
                 EncodePng(ProgramIcon(size, ProgramIconGround, IconDetail::Shaded).ToImage(true)));
        out.Save(folder + "mimetypes/" + DocumentIconName + ".png", EncodePng(DocumentIcon(size).ToImage(true)));
    }
    return out.Finish();
}
