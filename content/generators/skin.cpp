// The skin of the user interface: the background texture every window shows, the shading masks of
// frames, wells and the slider track, the button and tab faces, the ticks of check boxes and radio
// buttons and the faces of the tool buttons. Each picture is a 24-bit BMP named by its resource
// number under data/ui/skin/, and so are the wizards' side pictures; each number comes by its name
// from images.txt (SkinBitmapId).
//
// The look: a pale sage-and-stone paper, soft rounded frames lit from the upper left, and buttons of
// light leaf green with a darker rim. Shading masks are grey: 128 leaves the background as it is,
// darker values darken it, lighter ones lighten it. Pieces drawn with a transparent key carry magenta
// (255, 0, 255) wherever the background must show; their anti-aliased rims are blended toward the
// background's mean colour, never toward magenta.
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
#include "platform/ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

using namespace Content;
using Platform::Image;

namespace {

constexpr int kSamples = 4; // supersamples per axis for anti-aliased edges

struct Colour {
    float r = 0;
    float g = 0;
    float b = 0;
};

constexpr Colour C(int r, int g, int b) { return Colour{float(r), float(g), float(b)}; }

Colour Lerp(Colour a, Colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t Pack(Colour c) {
    auto q = [](float v) { return uint32_t(std::clamp(int(std::lround(v)), 0, 255)); };
    return 0xFF000000u | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

uint32_t Grey(float shade) {
    uint32_t v = uint32_t(std::clamp(int(std::lround(shade)), 0, 255));
    return 0xFF000000u | v << 16 | v << 8 | v;
}

constexpr uint32_t kKey = 0xFFFF00FFu;

// The mean colour of the background texture: anti-aliased rims of keyed pieces fade toward it.
constexpr Colour kPaper = C(217, 220, 204);

// Signed distance to a rounded rectangle (negative inside) and how its outline faces the light.
struct RoundRect {
    float x0, y0, x1, y1, radius;

    float Distance(float x, float y) const {
        float hx = (x1 - x0) * 0.5f - radius;
        float hy = (y1 - y0) * 0.5f - radius;
        float qx = std::fabs(x - (x0 + x1) * 0.5f) - hx;
        float qy = std::fabs(y - (y0 + y1) * 0.5f) - hy;
        float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    }

    // How much the nearest stretch of outline faces the light from the upper left (a little more
    // from above): about 1 along the top, -1 along the bottom-right.
    float Light(float x, float y) const {
        constexpr float e = 0.25f;
        float nx = Distance(x + e, y) - Distance(x - e, y);
        float ny = Distance(x, y + e) - Distance(x, y - e);
        float len = std::hypot(nx, ny);
        if (len < 1e-6f) {
            return 0.0f;
        }
        return -(nx * 0.55f + ny * 0.835f) / len;
    }
};

// A grey mask from a shade function of the pixel position, supersampled.
Image Mask(int w, int h, const std::function<float(float, float)>& shade) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    sum += shade(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples);
                }
            }
            image.At(x, y) = Grey(sum / (kSamples * kSamples));
        }
    }
    return image;
}

// A keyed piece: a colour function inside a shape; pixels less than half covered become the key,
// the others are blended toward the paper by what they miss.
Image Keyed(int w, int h, const std::function<float(float, float)>& distance,
            const std::function<Colour(float, float)>& colour) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    inside += distance(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples) < 0 ? 1 : 0;
                }
            }
            float coverage = float(inside) / (kSamples * kSamples);
            if (coverage < 0.5f) {
                image.At(x, y) = kKey;
                continue;
            }
            Colour c = colour(x + 0.5f, y + 0.5f);
            image.At(x, y) = Pack(Lerp(kPaper, c, std::min(1.0f, coverage * 1.15f)));
        }
    }
    return image;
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

class Skin {
public:
    explicit Skin(Output& output) : out(output) {}

    void Save(int id, const Image& image) { out.Save(SkinPicturePath(id), EncodeBmp(image)); }

    // Cuts a frame drawn on a (2a + 1)-square master into its eight pieces: the corners, and one
    // column or row of each edge through the middle. Ids in the set's order: top edge, top-left,
    // left edge, bottom-left, bottom edge, bottom-right, right edge, top-right.
    void SaveFrameSet(const Image& master, int a, int b, const int (&ids)[8]) {
        int n = master.width;
        Save(ids[0], Crop(master, a, 0, 1, b));
        Save(ids[1], Crop(master, 0, 0, a, a));
        Save(ids[2], Crop(master, 0, a, b, 1));
        Save(ids[3], Crop(master, 0, n - a, a, a));
        Save(ids[4], Crop(master, a, n - b, 1, b));
        Save(ids[5], Crop(master, n - a, n - a, a, a));
        Save(ids[6], Crop(master, n - b, a, b, 1));
        Save(ids[7], Crop(master, n - a, 0, a, a));
    }

    // Left cap, middle and right cap of a bar drawn on a (2 cap + 1)-wide master.
    void SaveBar(const Image& master, int cap, int leftId, int middleId, int rightId) {
        Save(leftId, Crop(master, 0, 0, cap, master.height));
        Save(middleId, Crop(master, cap, 0, 1, master.height));
        Save(rightId, Crop(master, cap + 1, 0, cap, master.height));
    }

private:
    Output& out;
};

// ---- The background ----

// Pale paper with a slow drift between sage and warm stone, a soft cloudiness and a fine grain. Every
// term repeats over the 480-pixel tile, so the pattern has no seam.
Image Background() {
    constexpr int kSide = 480;
    const Noise drift(7101);
    const Noise cloud(7102);
    const Noise fibre(7103);
    const Colour sage = C(211, 218, 201);
    const Colour stone = C(224, 222, 207);
    Image image(kSide, kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            float u = float(x) / kSide;
            float v = float(y) / kSide;
            float t = 0.5f + 0.5f * drift.FractalValue(u, v, 2, {3, 0.5f}, true);
            Colour c = Lerp(sage, stone, std::clamp(t, 0.0f, 1.0f));
            float soft = cloud.FractalGradient(u, v, 6, {4, 0.55f}, true) * 7.0f;
            // A fine grain, like the fibres of paper.
            float grain = fibre.FractalValue(u, v, 60, {2, 0.5f}, true) * 2.5f;
            float speck = (HashUnit(7104, x, y) - 0.5f) * 3.0f;
            float k = soft + grain + speck;
            image.At(x, y) = Pack({c.r + k, c.g + k, c.b + k * 0.9f});
        }
    }
    return image;
}

// ---- Frames ----

// One band of a frame's profile: up to the given depth inside the outline the shade is base plus
// lift times how much the outline faces the light.
struct Band {
    float depth;
    float base;
    float lift;
};

// A frame set cut from a master whose profile is a list of bands from the outline inward; outside the
// outline and past the last band the mask is neutral.
void FrameFromBands(Skin& skin, int a, int b, float radius, std::initializer_list<Band> bands, const int (&ids)[8]) {
    const int n = 2 * a + 1;
    RoundRect outline{0, 0, float(n), float(n), radius};
    std::vector<Band> profile(bands);
    Image master = Mask(n, n, [&](float x, float y) {
        float t = -outline.Distance(x, y);
        if (t >= 0) {
            for (const Band& band : profile) {
                if (t < band.depth) {
                    return band.base + band.lift * outline.Light(x, y);
                }
            }
        }
        return 128.0f;
    });
    skin.SaveFrameSet(master, a, b, ids);
}

// The panel frame: a raised rim 8 pixels wide around the main panels (the 3D view, the property
// panel, the bands of the main window): a dark outline, a lit bevel, a calm body and a soft inner lip
// where the rim meets what it holds.
void PanelFrame(Skin& skin) {
    FrameFromBands(skin, 16, 8, 7.0f, {{1, 96, 0}, {2.2f, 136, 40}, {5.5f, 138, 8}, {6.8f, 130, -16}, {8, 108, 0}},
                   {SkinBitmapId::PanelTopEdge, SkinBitmapId::PanelTopLeft, SkinBitmapId::PanelLeftEdge,
                    SkinBitmapId::PanelBottomLeft, SkinBitmapId::PanelBottomEdge, SkinBitmapId::PanelBottomRight,
                    SkinBitmapId::PanelRightEdge, SkinBitmapId::PanelTopRight});
}

// The small frame of group boxes: a fine etched line, dark then light.
void SmallFrame(Skin& skin) {
    FrameFromBands(skin, 5, 3, 3.0f, {{1, 104, 0}, {2, 172, 0}, {3, 134, 0}},
                   {SkinBitmapId::SmallTopEdge, SkinBitmapId::SmallTopLeft, SkinBitmapId::SmallLeftEdge,
                    SkinBitmapId::SmallBottomLeft, SkinBitmapId::SmallBottomEdge, SkinBitmapId::SmallBottomRight,
                    SkinBitmapId::SmallRightEdge, SkinBitmapId::SmallTopRight});
}

// ---- Wells and picture frames ----

// An inset well: shadowed along the top and left, lit along the bottom and right, with its floor at
// the given shade from the rim's width inward.
std::function<float(float, float)> Well(RoundRect shape, float rim, float floor) {
    return [=](float x, float y) {
        float t = -shape.Distance(x, y);
        if (t < 0) {
            return 128.0f;
        }
        float light = shape.Light(x, y);
        if (t < 1) {
            return 110.0f - 12.0f * light;
        }
        if (t < 2) {
            return 128.0f - 36.0f * light;
        }
        if (t < rim) {
            return 128.0f - 10.0f * light + (floor - 128.0f) * 0.4f;
        }
        return floor;
    };
}

// The outer two pixels of a raised shape, a dark outline and a bevel lit from the upper left, and
// neutral outside it; none further in, where the caller's own shading takes over.
std::optional<float> RaisedRim(const RoundRect& shape, float x, float y, float outline, float bevel, float lift) {
    float t = -shape.Distance(x, y);
    if (t < 0) {
        return 128.0f;
    }
    if (t < 1) {
        return outline;
    }
    if (t < 2) {
        return bevel + lift * shape.Light(x, y);
    }
    return std::nullopt;
}

// A raised frame around a picture: the rim, a calm body and an inset lip just outside the picture.
std::function<float(float, float)> PictureFrame(RoundRect shape, float width) {
    return [=](float x, float y) {
        if (std::optional<float> rim = RaisedRim(shape, x, y, 98.0f, 138.0f, 34.0f)) {
            return *rim;
        }
        float t = -shape.Distance(x, y);
        if (t < width - 1) {
            return 142.0f;
        }
        if (t < width) {
            return 118.0f - 14.0f * shape.Light(x, y);
        }
        return 128.0f;
    };
}

void Wells(Skin& skin) {
    // Colour swatch: the colour fills (5, 5)-(81, 25); an empty well shows a pale floor.
    skin.Save(SkinBitmapId::ColourWell, Mask(86, 30, Well({0, 0, 86, 30, 4}, 5, 160)));
    // Check box and radio button wells: near-white floors for the ticks.
    skin.Save(SkinBitmapId::CheckWell, Mask(16, 16, Well({1, 1, 15, 15, 3}, 3, 232)));
    // A rounded rectangle whose radius is half its side is a circle.
    skin.Save(SkinBitmapId::RadioWell, Mask(16, 16, Well({1, 1, 15, 15, 7}, 2, 232)));
    // Preview frames: the picture covers (5, 5)-(81, 81) and (5, 5)-(133, 133).
    skin.Save(SkinBitmapId::SmallPictureFrame, Mask(86, 86, PictureFrame({0, 0, 86, 86, 4}, 5)));
    skin.Save(SkinBitmapId::LargePictureFrame, Mask(138, 138, PictureFrame({0, 0, 138, 138, 4}, 5)));
    // Thumbnail cell of the art browser: a card with the picture (5, 5)-(117, 117) and its label
    // (5, 117)-(117, 133) below.
    RoundRect card{1, 1, 121, 136, 5};
    skin.Save(SkinBitmapId::ThumbnailCell, Mask(122, 137, [=](float x, float y) {
                  if (std::optional<float> rim = RaisedRim(card, x, y, 108.0f, 136.0f, 24.0f)) {
                      return *rim;
                  }
                  bool inPicture = x >= 5 && x < 117 && y >= 5 && y < 117;
                  bool onLip = x >= 4 && x < 118 && y >= 4 && y < 118 && !inPicture;
                  if (inPicture) {
                      return 128.0f;
                  }
                  if (onLip) {
                      return 112.0f;
                  }
                  if (x >= 5 && x < 117 && y >= 118 && y < 133) {
                      return 150.0f;
                  }
                  return 140.0f;
              }));
}

// The slider track: a narrow groove across the middle of the 16-pixel height.
void Track(Skin& skin) {
    constexpr int cap = 16;
    constexpr int n = 2 * cap + 1;
    RoundRect groove{4, 5, float(n - 4), 11, 3};
    Image master = Mask(n, 16, [=](float x, float y) {
        float t = -groove.Distance(x, y);
        if (t < -1) {
            return 128.0f;
        }
        float light = groove.Light(x, y);
        if (t < 0) {
            return 128.0f + 14.0f * std::max(-light, 0.0f); // a faint lit rim below the groove
        }
        if (t < 1) {
            return 100.0f - 20.0f * light;
        }
        return 96.0f;
    });
    // The track is drawn as left cap, middle, right cap; cut the master the same way.
    skin.SaveBar(master, cap, SkinBitmapId::TrackLeft, SkinBitmapId::TrackMiddle, SkinBitmapId::TrackRight);
}

// ---- Buttons ----

struct ButtonLook {
    Colour top;
    Colour bottom;
    Colour rim;
    Colour innerLine; // the first row inside the rim: a highlight on raised faces, a shadow on sunken
};

void ButtonBarPieces(Skin& skin, const ButtonLook& look, int leftId, int middleId, int rightId) {
    constexpr int cap = 10;
    constexpr int n = 2 * cap + 1;
    constexpr int h = 24;
    RoundRect shape{0.5f, 1.0f, float(n) - 0.5f, float(h) - 1.0f, 6.0f};
    Image master = Keyed(
        n, h, [=](float x, float y) { return shape.Distance(x, y); },
        [=](float x, float y) {
            float t = -shape.Distance(x, y);
            if (t < 1.1f) {
                return look.rim;
            }
            if (y < 3.2f && t < 2.2f) {
                return look.innerLine;
            }
            return Lerp(look.top, look.bottom, std::clamp((y - 2.0f) / (h - 4.0f), 0.0f, 1.0f));
        });
    skin.SaveBar(master, cap, leftId, middleId, rightId);
}

void Buttons(Skin& skin) {
    const ButtonLook normal{C(240, 242, 230), C(208, 217, 194), C(104, 122, 92), C(252, 253, 246)};
    const ButtonLook hover{C(246, 249, 234), C(214, 230, 196), C(84, 124, 74), C(255, 255, 248)};
    const ButtonLook pressed{C(184, 199, 166), C(206, 216, 190), C(78, 98, 68), C(160, 176, 144)};
    const ButtonLook disabled{C(226, 226, 219), C(214, 214, 207), C(164, 166, 158), C(234, 234, 228)};
    const ButtonLook checked{C(170, 198, 150), C(196, 216, 176), C(70, 106, 60), C(150, 178, 132)};
    ButtonBarPieces(skin, pressed, SkinBitmapId::PressedLeft, SkinBitmapId::PressedMiddle, SkinBitmapId::PressedRight);
    ButtonBarPieces(skin, normal, SkinBitmapId::NormalLeft, SkinBitmapId::NormalMiddle, SkinBitmapId::NormalRight);
    ButtonBarPieces(skin, hover, SkinBitmapId::HoverLeft, SkinBitmapId::HoverMiddle, SkinBitmapId::HoverRight);
    ButtonBarPieces(skin, disabled, SkinBitmapId::DisabledLeft, SkinBitmapId::DisabledMiddle,
                    SkinBitmapId::DisabledRight);
    ButtonBarPieces(skin, checked, SkinBitmapId::CheckedLeft, SkinBitmapId::CheckedMiddle, SkinBitmapId::CheckedRight);
}

// ---- Check boxes and radio buttons (drawn keyed over their wells) ----

float Segment(float x, float y, float ax, float ay, float bx, float by) {
    float px = x - ax;
    float py = y - ay;
    float dx = bx - ax;
    float dy = by - ay;
    float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t);
}

void Ticks(Skin& skin) {
    const Colour ink = C(38, 98, 52);
    const Colour muted = C(132, 146, 124);
    const Colour greyed = C(212, 212, 206);
    auto flat = [](Colour c) { return [=](float, float) { return c; }; };
    auto none = [](float, float) { return 1.0f; };
    auto tick = [](float x, float y) {
        return std::min(Segment(x, y, 4.2f, 8.4f, 6.8f, 11.0f), Segment(x, y, 6.8f, 11.0f, 11.8f, 4.6f)) - 1.3f;
    };
    auto dash = [](float x, float y) { return Segment(x, y, 5.0f, 8.0f, 11.0f, 8.0f) - 1.2f; };
    RoundRect box{2, 2, 14, 14, 2};
    auto disc = [](float r) { return [=](float x, float y) { return std::hypot(x - 8.0f, y - 8.0f) - r; }; };
    skin.Save(SkinBitmapId::CheckBoxUnchecked, Keyed(16, 16, none, flat(ink)));
    skin.Save(SkinBitmapId::CheckBoxChecked, Keyed(16, 16, tick, flat(ink)));
    skin.Save(SkinBitmapId::CheckBoxIndeterminate, Keyed(16, 16, dash, flat(muted)));
    skin.Save(SkinBitmapId::CheckBoxDisabled,
              Keyed(
                  16, 16, [=](float x, float y) { return box.Distance(x, y); }, flat(greyed)));
    skin.Save(SkinBitmapId::RadioUnchecked, Keyed(16, 16, none, flat(ink)));
    skin.Save(SkinBitmapId::RadioChecked, Keyed(16, 16, disc(3.4f), flat(ink)));
    skin.Save(SkinBitmapId::RadioIndeterminate, Keyed(16, 16, disc(2.6f), flat(muted)));
    skin.Save(SkinBitmapId::RadioDisabled, Keyed(16, 16, disc(5.2f), flat(greyed)));
}

// ---- Tabs ----

// A tab face: rounded on the side away from the panel it belongs to. Category tabs stand on the band
// below them (rounded at the top); view tabs hang from the view above them (rounded at the bottom).
// The selected face is 6 pixels wider and reaches the panel edge; the others stop 3 pixels short.
Image Tab(int w, int h, bool hanging, bool selected, Colour top, Colour bottom, Colour rim) {
    float inset = selected ? 0.0f : 3.0f;
    constexpr float r = 6.0f;
    // The square side runs past the picture so that only the far corners are rounded.
    RoundRect shape = hanging ? RoundRect{0.5f, -r - 1, float(w) - 0.5f, float(h) - inset, r}
                              : RoundRect{0.5f, inset, float(w) - 0.5f, float(h) + r + 1, r};
    return Keyed(
        w, h, [=](float x, float y) { return shape.Distance(x, y); },
        [=](float x, float y) {
            float t = -shape.Distance(x, y);
            if (t < 1.1f) {
                return rim;
            }
            float k = std::clamp((y - inset) / (h - inset), 0.0f, 1.0f);
            return hanging ? Lerp(bottom, top, k) : Lerp(top, bottom, k);
        });
}

void Tabs(Skin& skin) {
    const Colour rim = C(108, 124, 96);
    // Category tabs 100 x 24: normal, selected, hover.
    skin.Save(SkinBitmapId::CategoryTab, Tab(100, 24, false, false, C(214, 221, 199), C(198, 207, 186), rim));
    skin.Save(SkinBitmapId::CategoryTabSelected, Tab(106, 24, false, true, C(244, 245, 235), C(228, 232, 216), rim));
    skin.Save(SkinBitmapId::CategoryTabHover, Tab(100, 24, false, false, C(228, 236, 212), C(210, 222, 196), rim));
    // View tabs 92 x 22: normal, selected, hover.
    skin.Save(SkinBitmapId::ViewTab, Tab(92, 22, true, false, C(214, 221, 199), C(198, 207, 186), rim));
    skin.Save(SkinBitmapId::ViewTabSelected, Tab(98, 22, true, true, C(244, 245, 235), C(228, 232, 216), rim));
    skin.Save(SkinBitmapId::ViewTabHover, Tab(92, 22, true, false, C(228, 236, 212), C(210, 222, 196), rim));
}

// ---- Tool button faces ----

// Four 39 x 36 frames (normal, hover, pressed, disabled) and their blend mask: the face is laid over
// the background by the mask's blue byte. A resting button is flat; hover lifts a pale plate, the
// pressed (or checked) state sinks a green one.
void ToolFaces(Skin& skin) {
    constexpr int cell = 39;
    constexpr int h = 36;
    RoundRect plate{2, 2, cell - 2, h - 2, 6};
    Image faces(cell * 4, h);
    Image mask(cell * 4, h);
    for (int state = 0; state < 4; ++state) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < cell; ++x) {
                int inside = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        inside += plate.Distance(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples) < 0;
                    }
                }
                float coverage = float(inside) / (kSamples * kSamples);
                float t = -plate.Distance(x + 0.5f, y + 0.5f);
                float light = plate.Light(x + 0.5f, y + 0.5f);
                Colour c = kPaper;
                float m = 0;
                if (state == 1) {
                    c = t < 1 ? C(120, 146, 106) : Lerp(C(248, 250, 240), C(226, 234, 214), float(y) / h);
                    m = coverage * (t < 1 ? 230.0f : 190.0f);
                } else if (state == 2) {
                    c = t < 1 ? C(84, 108, 72) : t < 2.5f && light > 0 ? C(150, 170, 134) : C(186, 204, 168);
                    m = coverage * 235.0f;
                }
                faces.At(state * cell + x, y) = Pack(c);
                mask.At(state * cell + x, y) = Grey(m);
            }
        }
    }
    skin.Save(SkinBitmapId::ToolButtonFaces, faces);
    skin.Save(SkinBitmapId::ToolButtonMask, mask);
}

// ---- Slider thumb and arrows, section headers, the progress bar ----

// The slider's thumb: a raised round knob of the button's leaf green, lit from the upper left.
void Thumb(Skin& skin) {
    RoundRect knob{2.0f, 1.5f, 14.0f, 14.5f, 5.5f};
    skin.Save(SkinBitmapId::SliderThumb, Keyed(
                                             16, 16, [=](float x, float y) { return knob.Distance(x, y); },
                                             [=](float x, float y) {
                                                 float t = -knob.Distance(x, y);
                                                 if (t < 1.1f) {
                                                     return C(84, 110, 72);
                                                 }
                                                 float light = knob.Light(x, y);
                                                 Colour face = Lerp(C(246, 248, 236), C(196, 212, 180),
                                                                    std::clamp((y - 2.0f) / 11.0f, 0.0f, 1.0f));
                                                 return t < 2.2f && light > 0.2f ? C(255, 255, 248) : face;
                                             }));
}

// The arrows at the slider's ends: a small rounded plate with a triangle pointing outward; pressed,
// the plate sinks and darkens.
Image Arrow(bool right, bool pressed) {
    RoundRect plate{0.5f, 0.5f, 10.5f, 10.5f, 3.0f};
    const float dir = right ? 1.0f : -1.0f;
    return Keyed(
        11, 11, [=](float x, float y) { return plate.Distance(x, y); },
        [=](float x, float y) {
            float t = -plate.Distance(x, y);
            if (t < 1.1f) {
                return pressed ? C(70, 96, 60) : C(104, 122, 92);
            }
            // The triangle: its tip 2.5 pixels from the centre toward the end, its base 2 behind.
            float u = (x - 5.5f) * dir;
            float v = std::fabs(y - 5.5f);
            if (u > -2.0f && u < 2.5f && v < (2.5f - u) * 0.75f) {
                return pressed ? C(255, 255, 248) : C(46, 84, 50);
            }
            return pressed ? C(150, 176, 134) : Lerp(C(244, 246, 234), C(210, 220, 196), y / 11.0f);
        });
}

void Arrows(Skin& skin) {
    skin.Save(SkinBitmapId::RightArrow, Arrow(true, false));
    skin.Save(SkinBitmapId::RightArrowPressed, Arrow(true, true));
    skin.Save(SkinBitmapId::LeftArrow, Arrow(false, false));
    skin.Save(SkinBitmapId::LeftArrowPressed, Arrow(false, true));
}

// The header of a collapsible section of the property panel: a rounded label that sits on the
// section's frame line, with a small triangle at its left (pointing right when collapsed, down when
// expanded); the caption is drawn over it, centred.
Image SectionHeader(bool expanded) {
    constexpr int w = 150;
    constexpr int h = 18;
    RoundRect label{0.5f, 0.5f, float(w) - 0.5f, float(h) - 0.5f, 6.0f};
    return Keyed(
        w, h, [=](float x, float y) { return label.Distance(x, y); },
        [=](float x, float y) {
            float t = -label.Distance(x, y);
            if (t < 1.1f) {
                return C(104, 122, 92);
            }
            float u = x - 10.0f;
            float v = y - 9.0f;
            bool inMark = expanded ? (v > -2.0f && v < 2.5f && std::fabs(u) < (2.5f - v) * 0.9f)
                                   : (u > -2.0f && u < 2.5f && std::fabs(v) < (2.5f - u) * 0.9f);
            if (inMark) {
                return C(46, 84, 50);
            }
            if (y < 3.2f && t < 2.2f) {
                return C(252, 253, 246);
            }
            return Lerp(C(240, 242, 230), C(212, 221, 198), std::clamp((y - 2.0f) / 14.0f, 0.0f, 1.0f));
        });
}

// The progress bar's picture: one column, 13 pixels high, stretched along the bar.
Image ProgressColumn() {
    Image image(1, 13);
    for (int y = 0; y < 13; ++y) {
        float t = y / 12.0f;
        Colour c = y == 0 || y == 12 ? C(62, 104, 60) : Lerp(C(150, 198, 128), C(76, 134, 70), t);
        if (y == 1) {
            c = C(196, 226, 172);
        }
        image.At(0, y) = Pack(c);
    }
    return image;
}

// ---- The wizards' side pictures ----
// Tall, quiet paintings beside the welcome and finish pages' texts: a pond among reeds (the pond wizard),
// a house on its lawn (the house wizard), and a whole garden with its house, fence and pond (the garden
// wizard). Each is a function of the position in the picture, in units of the picture's width (u across,
// v down), supersampled for soft edges. The size is the picture control of those pages (123 x 208 dialog
// units of the dialog font).
constexpr int kSideWidth = 185;
constexpr int kSideHeight = 312;

float Smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A pixel's share of a shape whose signed distance (negative inside, in picture widths) is given, over
// about one pixel.
float Cover(float distance) { return Smoothstep(0.6f / kSideWidth, -0.6f / kSideWidth, distance); }

float Ellipse(float u, float v, float cu, float cv, float ru, float rv) {
    float du = (u - cu) / ru;
    float dv = (v - cv) / rv;
    return (std::sqrt(du * du + dv * dv) - 1.0f) * std::min(ru, rv);
}

float Rectangle(float u, float v, float u0, float v0, float u1, float v1) {
    float du = std::max(u0 - u, u - u1);
    float dv = std::max(v0 - v, v - v1);
    return std::max(du, dv);
}

struct SideScene {
    const Noise noise{0};
    float horizon = 0.3f;

    // The sky from a soft blue down to a warm haze at the horizon, a line of far trees, and the lawn,
    // lighter towards the viewer.
    Colour Backdrop(float u, float v) const {
        const float aspect = float(kSideHeight) / kSideWidth;
        Colour c = Lerp(C(150, 184, 214), C(238, 230, 206), Smoothstep(0.0f, horizon * aspect, v));
        const float clouds = noise.FractalValue(u * 0.6f, v * 2.2f, 3, {3, 0.5f}, false);
        c = Lerp(c, C(248, 246, 238), std::clamp(clouds * 0.9f, 0.0f, 0.45f) * (1 - Smoothstep(0.0f, 1.2f, v)));
        const float treeLine = horizon * aspect - 0.05f - 0.035f * noise.FractalValue(u * 3, 0.5f, 4, {3, 0.5f}, false);
        c = Lerp(c, C(92, 122, 92), Cover(treeLine - v));
        const float lawn = Smoothstep(horizon * aspect, aspect, v);
        const float grain = noise.FractalValue(u * 4, v * 9, 8, {3, 0.5f}, false);
        c = Lerp(c, Lerp(C(120, 152, 96), C(150, 180, 110), lawn + 0.08f * grain), Cover(horizon * aspect - v));
        return c;
    }

    // Still water in a stone rim: the sky's light on it, and faint rings.
    Colour Pond(Colour c, float u, float v, float cu, float cv, float ru, float rv) const {
        const float rim = Ellipse(u, v, cu, cv, ru * 1.06f, rv * 1.14f);
        const float stones = noise.Cells(u * 38, v * 38).nearest;
        c = Lerp(c, Lerp(C(150, 144, 130), C(196, 190, 172), std::clamp(stones, 0.0f, 1.0f)), Cover(rim));
        const float water = Ellipse(u, v, cu, cv, ru, rv);
        const float depth = std::clamp(-water / std::min(ru, rv), 0.0f, 1.0f);
        const float ripple = noise.FractalValue(u * 3, v * 14, 4, {3, 0.5f}, false);
        Colour w = Lerp(C(150, 190, 206), C(84, 130, 158), std::sqrt(depth));
        // The sky's light along the far side, and a faint ruffle of the surface.
        w = Lerp(w, C(226, 234, 232), 0.35f * Smoothstep(0.0f, -0.7f, (v - cv) / rv) * (1 - depth) + 0.06f * ripple);
        return Lerp(c, w, Cover(water));
    }

    // A clump of reeds: thin, slightly leaning blades rising from the base.
    Colour Reeds(Colour c, float u, float v, float cu, float baseV, float height, uint32_t seed) const {
        for (int i = 0; i < 9; ++i) {
            const float offset = (HashUnit(seed, i) - 0.5f) * 0.09f;
            const float tall = height * (0.6f + 0.4f * HashUnit(seed, i, 1));
            const float lean = (HashUnit(seed, i, 2) - 0.5f) * 0.05f;
            const float t = (baseV - v) / tall;
            if (t < 0 || t > 1) {
                continue;
            }
            const float x = cu + offset + lean * t * t;
            const float half = 0.006f * (1 - t) + 0.001f;
            c = Lerp(c, Lerp(C(70, 104, 60), C(120, 150, 80), t), Cover(std::fabs(u - x) - half));
        }
        return c;
    }

    // A low shrub: a dark rounded mound, lit from the upper left.
    Colour Shrub(Colour c, float u, float v, float cu, float cv, float r) const {
        const float d = Ellipse(u, v, cu, cv, r, r * 0.7f);
        const float light = std::clamp(((cu - u) + (cv - v)) / r * 0.5f + 0.5f, 0.0f, 1.0f);
        const float leaves = noise.FractalValue(u * 30, v * 30, 4, {2, 0.5f}, false);
        Colour leaf = Lerp(C(60, 92, 58), C(110, 146, 88), light + 0.15f * leaves);
        // A few blossoms where the leaves catch the light.
        const CellSample spot = noise.Cells(u * 90, v * 90);
        if (spot.nearest < 0.22f && (spot.cell & 7u) == 0 && light > 0.4f) {
            leaf = Lerp(leaf, (spot.cell & 8u) ? C(236, 214, 226) : C(246, 240, 226), 0.85f);
        }
        return Lerp(c, leaf, Cover(d));
    }

    // A house seen from the front: pale walls, a gable roof, windows and a door.
    Colour House(Colour c, float u, float v, float cu, float baseV, float width) const {
        const float wall = width * 0.55f;
        const float u0 = cu - width / 2;
        const float u1 = cu + width / 2;
        const float top = baseV - wall;
        const float walls = Rectangle(u, v, u0, top, u1, baseV);
        const float siding = 0.5f + 0.5f * std::sin((v - top) / width * 90.0f);
        c = Lerp(c, Lerp(C(232, 226, 210), C(214, 208, 192), siding * 0.5f), Cover(walls));
        // The roof: from the ridge down to eaves a little wider than the walls.
        const float rise = width * 0.34f;
        const float reach = width * 0.58f;
        const float ridge = top - rise;
        const float slope = (std::fabs(u - cu) * rise - (v - ridge) * reach) / std::hypot(rise, reach);
        const float roofDistance = std::max(slope, v - top - width * 0.025f);
        c = Lerp(c, Lerp(C(96, 92, 96), C(126, 114, 108), Smoothstep(ridge, top, v)), Cover(roofDistance));
        const float door = Rectangle(u, v, cu - width * 0.06f, baseV - wall * 0.62f, cu + width * 0.06f, baseV);
        c = Lerp(c, C(74, 96, 120), Cover(door));
        for (float at : {-0.3f, 0.3f}) {
            const float pane = Rectangle(u, v, cu + width * (at - 0.09f), top + wall * 0.25f, cu + width * (at + 0.09f),
                                         top + wall * 0.62f);
            c = Lerp(c, C(250, 250, 246), Cover(pane - width * 0.012f));
            c = Lerp(c, Lerp(C(120, 150, 170), C(200, 214, 210), (v - top) / wall), Cover(pane));
        }
        return c;
    }

    // A picket fence along the line v = at, its pickets from u0 to u1.
    Colour Fence(Colour c, float u, float v, float at, float height, float u0, float u1) const {
        if (u < u0 || u > u1) {
            return c;
        }
        const float pitch = 0.028f;
        const float k = std::fmod(u - u0, pitch) - pitch / 2;
        const float picket = std::max(std::fabs(k) - pitch * 0.28f, std::max(v - at, at - height - v + std::fabs(k)));
        const float rail = std::max(std::fabs(v - (at - height * 0.55f)) - height * 0.06f, 0.0f);
        c = Lerp(c, C(236, 232, 222), Cover(std::min(picket, rail)));
        return c;
    }
};

Image SidePicture(const std::function<Colour(const SideScene&, float, float)>& paint, float horizon) {
    SideScene scene;
    scene.horizon = horizon;
    Image image(kSideWidth, kSideHeight);
    constexpr int n = 3;
    for (int y = 0; y < kSideHeight; ++y) {
        for (int x = 0; x < kSideWidth; ++x) {
            Colour sum;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const Colour c =
                        paint(scene, (x + (sx + 0.5f) / n) / kSideWidth, (y + (sy + 0.5f) / n) / kSideWidth);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            }
            image.At(x, y) = Pack({sum.r / (n * n), sum.g / (n * n), sum.b / (n * n)});
        }
    }
    return image;
}

// The pond wizard's: a pond among reeds and shrubs under an open sky.
Colour PondSide(const SideScene& s, float u, float v) {
    Colour c = s.Backdrop(u, v);
    c = s.Shrub(c, u, v, 0.18f, 0.80f, 0.16f);
    c = s.Shrub(c, u, v, 0.86f, 0.78f, 0.13f);
    c = s.Pond(c, u, v, 0.5f, 1.18f, 0.44f, 0.2f);
    c = s.Reeds(c, u, v, 0.12f, 1.26f, 0.3f, 11);
    c = s.Reeds(c, u, v, 0.9f, 1.22f, 0.24f, 12);
    c = s.Shrub(c, u, v, 0.24f, 1.56f, 0.2f);
    c = s.Shrub(c, u, v, 0.8f, 1.6f, 0.18f);
    return c;
}

// The house wizard's: a house on its lawn behind a path and low shrubs.
Colour HouseSide(const SideScene& s, float u, float v) {
    Colour c = s.Backdrop(u, v);
    c = s.House(c, u, v, 0.5f, 0.98f, 0.62f);
    const float path = std::fabs(u - 0.5f) - (0.03f + (v - 0.98f) * 0.22f);
    if (v > 0.98f) {
        c = Lerp(c, C(206, 196, 174), Cover(path));
    }
    c = s.Shrub(c, u, v, 0.2f, 0.99f, 0.1f);
    c = s.Shrub(c, u, v, 0.8f, 0.99f, 0.1f);
    c = s.Shrub(c, u, v, 0.12f, 1.5f, 0.16f);
    c = s.Shrub(c, u, v, 0.9f, 1.46f, 0.14f);
    return c;
}

// The garden wizard's: the house at the back of its lot, the fence, and the pond in front.
Colour GardenSide(const SideScene& s, float u, float v) {
    Colour c = s.Backdrop(u, v);
    c = s.House(c, u, v, 0.62f, 0.72f, 0.36f);
    c = s.Fence(c, u, v, 0.76f, 0.07f, 0.0f, 0.42f);
    c = s.Fence(c, u, v, 0.76f, 0.07f, 0.82f, 1.0f);
    c = s.Shrub(c, u, v, 0.2f, 0.8f, 0.09f);
    c = s.Pond(c, u, v, 0.48f, 1.22f, 0.38f, 0.16f);
    c = s.Reeds(c, u, v, 0.14f, 1.28f, 0.24f, 21);
    c = s.Shrub(c, u, v, 0.86f, 1.3f, 0.12f);
    c = s.Shrub(c, u, v, 0.3f, 1.6f, 0.17f);
    return c;
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    Skin skin(out);
    skin.Save(SkinBitmapId::Background, Background());
    PanelFrame(skin);
    SmallFrame(skin);
    Wells(skin);
    Track(skin);
    Buttons(skin);
    Ticks(skin);
    Tabs(skin);
    ToolFaces(skin);
    Thumb(skin);
    Arrows(skin);
    skin.Save(SkinBitmapId::SectionHeader, SectionHeader(false));
    skin.Save(SkinBitmapId::SectionHeaderExpanded, SectionHeader(true));
    skin.Save(SkinBitmapId::ProgressColumn, ProgressColumn());
    skin.Save(SkinBitmapId::PondWizardSide, SidePicture(PondSide, 0.3f));
    skin.Save(SkinBitmapId::HouseWizardSide, SidePicture(HouseSide, 0.34f));
    skin.Save(SkinBitmapId::GardenWizardSide, SidePicture(GardenSide, 0.3f));
    return out.Finish();
}
