// The walkthrough's butterflies and pond fish, with their clips and the fish food.
//
// Butterflies are life size, their bodies along z with the head at +z and the wings hinged either side
// of the body: "body" carries "wing_l" (reaching to -x) and "wing_r" (reaching to +x), each a flat,
// double-sided card cut out of its species' wing picture. The two clips move those three nodes.
//
// The fish are one skinned body 12 inches long, nose at +z, with a spine of bones "spine0" (the head),
// "spine1", "spine2" and "tail", and the pectoral fins on "fin_l" and "fin_r". The body, the dorsal,
// anal and tail fins bend with the spine; each of the seven wears its own skin picture. The creator of
// the fish scales them to their length. The four clips move only those bones, so every fish plays all
// of them.
#include "common/ImageFiles.h"
#include "common/Noise.h"
#include "common/Output.h"
#include "common/Picture.h"
#include "core/App.h"
#include "modelkit/Kit.h"
#include "render/Animation.h"
#include "render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Content;
using Kit::Part;

namespace {

constexpr float Pi = 3.14159265f;
constexpr float TwoPi = 6.2831853f;
constexpr float Degrees = Pi / 180.0f;

std::string DataPath(const std::string& relative) {
    std::string path = "data\\" + relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

Vec3 Unit(Vec3 v) {
    v.Normalize();
    return v;
}

// ---- shapes in a unit square ----

using Outline = std::vector<Vec2>;

bool Inside(const Outline& polygon, float x, float y) {
    bool inside = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec2& a = polygon[i];
        const Vec2& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

float SegmentDistance(const Vec2& p, const Vec2& a, const Vec2& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + dx * t - p.x;
    const float ey = a.y + dy * t - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

float EdgeDistance(const Outline& polygon, float x, float y) {
    float best = 1e9f;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        best = std::min(best, SegmentDistance(Vec2(x, y), polygon[j], polygon[i]));
    }
    return best;
}

// ---- butterflies ----

// Where a texel of a wing picture lies: s runs out from the body (0) to the wing tip (1), t from the
// front edge (0) to the back (1); the wing is hinged to the body at t = Hinge.
constexpr float Hinge = 0.46f;

struct WingTexel {
    float s = 0;
    float t = 0;
    bool fore = false;
    // Distance to the wing's edge, in the unit square.
    float edge = 0;
    // 0 away from a vein, 1 on one.
    float vein = 0;
};

struct ButterflySpecies {
    const char* name;
    // Wing span, inches.
    float span;
    // Forewing tip pulled back (a hooked tip) and a tail on the hindwing.
    float hook;
    bool tail;
    float hindReach;
    Rgba bodyColor;
    std::function<Rgba(const WingTexel&)> paint;
};

Outline Forewing(const ButterflySpecies& b) {
    const float h = b.hook;
    return {{0.00f, 0.40f},     {0.10f, 0.22f}, {0.35f, 0.08f}, {0.70f, 0.01f}, {0.93f - h * 0.1f, 0.02f + h},
            {1.00f, 0.10f + h}, {0.92f, 0.30f}, {0.75f, 0.44f}, {0.45f, 0.50f}, {0.10f, 0.51f},
            {0.00f, 0.48f}};
}

Outline Hindwing(const ButterflySpecies& b) {
    const float r = b.hindReach;
    return {{0.00f, 0.46f},     {0.30f, 0.47f},     {0.60f * r, 0.54f}, {0.76f * r, 0.67f}, {0.73f * r, 0.84f},
            {0.56f * r, 0.95f}, {0.36f * r, 0.97f}, {0.16f, 0.90f},     {0.05f, 0.75f},     {0.00f, 0.60f}};
}

// The veins fan out from the hinge.
float VeinAt(float s, float t, bool fore) {
    const float dx = s;
    const float dy = t - Hinge;
    const float radius = std::sqrt(dx * dx + dy * dy);
    if (radius < 0.06f) {
        return 1.0f;
    }
    const float angle = std::atan2(dx, dy);
    const float spacing = fore ? 0.26f : 0.30f;
    const float phase = angle / spacing;
    const float away = std::fabs(phase - std::round(phase)) * spacing * radius;
    return 1.0f - SmoothStep(0.004f, 0.012f, away);
}

Picture WingPicture(const ButterflySpecies& b) {
    constexpr int size = 256;
    const Outline fore = Forewing(b);
    const Outline hind = Hindwing(b);
    Picture picture(size, size, Rgba{0.3f, 0.25f, 0.2f, 0.0f});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Four samples a texel, so the outline is smooth when the picture is minified.
            Rgba sum{0, 0, 0, 0};
            Rgba colour{0, 0, 0, 0};
            int covered = 0;
            for (int k = 0; k < 4; ++k) {
                const float s = (float(x) + 0.25f + 0.5f * float(k & 1)) / float(size);
                const float t = (float(y) + 0.25f + 0.5f * float(k >> 1)) / float(size);
                const bool inFore = Inside(fore, s, t);
                bool inHind = Inside(hind, s, t);
                if (b.tail && !inFore && !inHind) {
                    // A swallowtail's tail: a short strap off the back of the hindwing.
                    inHind = SegmentDistance(Vec2(s, t), Vec2(0.40f, 0.90f), Vec2(0.44f, 0.995f)) < 0.022f;
                }
                if (!inFore && !inHind) {
                    continue;
                }
                WingTexel texel;
                texel.s = s;
                texel.t = t;
                texel.fore = inFore;
                texel.edge = inFore ? EdgeDistance(fore, s, t) : EdgeDistance(hind, s, t);
                texel.vein = VeinAt(s, t, inFore);
                const Rgba c = b.paint(texel);
                sum.r += c.r;
                sum.g += c.g;
                sum.b += c.b;
                colour = c;
                ++covered;
            }
            if (covered > 0) {
                const float k = 1.0f / float(covered);
                picture.At(x, y) = Rgba{sum.r * k, sum.g * k, sum.b * k, float(covered) / 4.0f};
            } else {
                picture.At(x, y) = Rgba{colour.r, colour.g, colour.b, 0.0f};
            }
        }
    }
    return picture;
}

// A row of pale spots along the wing's edge.
float EdgeSpots(const WingTexel& w, float band, float radius, float spacing) {
    if (w.edge > band) {
        return 0.0f;
    }
    const float along = std::atan2(w.s, w.t - Hinge) / spacing;
    const float off = std::fabs(along - std::round(along));
    const float d = std::hypot(off * spacing * 0.9f, (w.edge - band * 0.5f));
    return 1.0f - SmoothStep(radius * 0.6f, radius, d);
}

const Rgba Black = Rgb8(22, 18, 16);

std::vector<ButterflySpecies> Butterflies() {
    const Noise noise(311);
    std::vector<ButterflySpecies> list;
    // A tawny orange with a dark border, pale spots and short tails.
    list.push_back({"charaxes", 3.4f, 0.02f, true, 1.0f, Rgb8(60, 38, 20), [](const WingTexel& w) {
                        Rgba c = Mix(Rgb8(196, 104, 30), Rgb8(120, 54, 18), SmoothStep(0.1f, 0.6f, w.s));
                        c = Mix(c, Rgb8(58, 30, 14), w.vein * 0.6f);
                        c = Mix(c, Rgb8(40, 24, 12), 1.0f - SmoothStep(0.05f, 0.11f, w.edge));
                        return Mix(c, Rgb8(232, 196, 120), EdgeSpots(w, 0.08f, 0.022f, 0.16f));
                    }});
    // Glassy blue-white panels between black veins, a black border with white dots.
    list.push_back({"ideopsis", 3.8f, 0.0f, false, 1.0f, Rgb8(30, 28, 30), [](const WingTexel& w) {
                        Rgba c = Mix(Rgb8(212, 226, 236), Rgb8(150, 176, 200), SmoothStep(0.2f, 0.9f, w.s));
                        c = Mix(c, Black, SmoothStep(0.2f, 0.9f, w.vein * 1.6f));
                        c = Mix(c, Black, 1.0f - SmoothStep(0.06f, 0.10f, w.edge));
                        return Mix(c, Rgb8(240, 240, 236), EdgeSpots(w, 0.07f, 0.016f, 0.11f));
                    }});
    // A large brown moth: hooked forewings, wavy lines and an eye on each hindwing.
    list.push_back({"loxolomia", 5.0f, 0.09f, false, 1.05f, Rgb8(92, 64, 40), [noise](const WingTexel& w) {
                        Rgba c = Mix(Rgb8(150, 104, 62), Rgb8(104, 70, 42), SmoothStep(0.0f, 0.8f, w.s));
                        const float wave = std::sin((w.s * 3.0f + w.t) * 18.0f + noise.Gradient(w.s * 6, w.t * 6) * 3);
                        c = Mix(c, Rgb8(74, 46, 28), SmoothStep(0.75f, 0.95f, wave) * 0.6f);
                        c = Mix(c, Rgb8(226, 196, 150), 1.0f - SmoothStep(0.005f, 0.015f, std::fabs(w.edge - 0.09f)));
                        if (!w.fore) {
                            const float eye = std::hypot(w.s - 0.42f, w.t - 0.72f);
                            c = Mix(c, Rgb8(40, 26, 18), 1.0f - SmoothStep(0.05f, 0.06f, eye));
                            c = Mix(c, Rgb8(236, 220, 190), 1.0f - SmoothStep(0.016f, 0.024f, eye));
                        }
                        return c;
                    }});
    // Orange panels, black veins and a black border with two rows of white dots.
    list.push_back({"monarch", 3.9f, 0.0f, false, 1.0f, Rgb8(26, 22, 20), [](const WingTexel& w) {
                        Rgba c = Mix(Rgb8(238, 128, 24), Rgb8(212, 92, 16), SmoothStep(0.2f, 0.9f, w.s));
                        c = Mix(c, Black, SmoothStep(0.15f, 0.8f, w.vein * 1.4f));
                        c = Mix(c, Black, 1.0f - SmoothStep(0.07f, 0.11f, w.edge));
                        if (w.fore) {
                            c = Mix(c, Black, SmoothStep(0.98f, 1.04f, w.s + (0.22f - w.t) * 1.2f));
                        }
                        c = Mix(c, Rgb8(246, 244, 236), EdgeSpots(w, 0.09f, 0.015f, 0.10f));
                        return c;
                    }});
    // Bright blue with black leading edges and a black border.
    list.push_back({"morpho", 5.4f, 0.0f, false, 1.08f, Rgb8(40, 32, 28), [](const WingTexel& w) {
                        const float sheen = 0.5f + 0.5f * std::sin(w.s * 5.0f + w.t * 3.0f);
                        Rgba c = Mix(Rgb8(24, 92, 210), Rgb8(70, 170, 246), sheen);
                        c = Mix(c, Rgb8(20, 50, 120), w.vein * 0.3f);
                        const float border = w.fore ? SmoothStep(0.55f, 0.85f, w.s + (0.3f - w.t) * 0.6f) : 0.0f;
                        c = Mix(c, Black, std::max(border, 1.0f - SmoothStep(0.05f, 0.09f, w.edge)));
                        return Mix(c, Rgb8(236, 236, 236), EdgeSpots(w, 0.07f, 0.012f, 0.14f));
                    }});
    // Yellow with black bars across, a black border with yellow spots, tails and a blue-and-orange
    // spot at the back of the hindwing.
    list.push_back({"tiger", 4.5f, 0.0f, true, 0.98f, Rgb8(36, 30, 20), [](const WingTexel& w) {
                        Rgba c = Rgb8(246, 210, 60);
                        const float bars = std::sin((w.s * 0.35f + (Hinge - w.t) * 1.0f) * 26.0f);
                        if (w.fore) {
                            c = Mix(c, Black, SmoothStep(0.55f, 0.8f, bars));
                        }
                        c = Mix(c, Black, std::max(w.vein * 0.5f, 1.0f - SmoothStep(0.08f, 0.12f, w.edge)));
                        c = Mix(c, Rgb8(246, 210, 60), EdgeSpots(w, 0.10f, 0.02f, 0.12f));
                        if (!w.fore) {
                            const float spot = std::hypot(w.s - 0.22f, w.t - 0.88f);
                            c = Mix(c, Rgb8(236, 120, 30), 1.0f - SmoothStep(0.025f, 0.035f, spot));
                            const float blue = std::hypot(w.s - 0.36f, w.t - 0.86f);
                            c = Mix(c, Rgb8(70, 110, 200), 1.0f - SmoothStep(0.02f, 0.03f, blue));
                        }
                        return c;
                    }});
    return list;
}

// One wing, a double-sided card in the x-z plane from the hinge out to side x half, facing up on its
// top side. The picture's left edge is at the body.
Part WingCard(float half, float side) {
    Part part;
    const float front = half * Hinge;
    const float back = half * (1.0f - Hinge);
    for (float up : {1.0f, -1.0f}) {
        const Vec3 n(0, up, 0);
        const uint16_t a = part.Vertex(Vec3(0, 0, front), n, 0, 0);
        const uint16_t b = part.Vertex(Vec3(side * half, 0, front), n, 1, 0);
        const uint16_t c = part.Vertex(Vec3(side * half, 0, -back), n, 1, 1);
        const uint16_t d = part.Vertex(Vec3(0, 0, -back), n, 0, 1);
        part.Quad(a, b, c, d);
    }
    return part;
}

// The body: thorax and abdomen along z, the head in front with two antennae.
Part ButterflyBody(float span) {
    const float k = span / 4.0f;
    Part part;
    Kit::Blob(part, Vec3(0, 0, 0.12f * k), Vec3(0.11f * k, 0.11f * k, 0.28f * k), 1, nullptr, 1.0f);
    Kit::Blob(part, Vec3(0, -0.02f * k, -0.42f * k), Vec3(0.08f * k, 0.08f * k, 0.42f * k), 1, nullptr, 1.0f);
    Kit::Blob(part, Vec3(0, 0.01f * k, 0.44f * k), Vec3(0.09f * k, 0.09f * k, 0.08f * k), 1, nullptr, 1.0f);
    for (float side : {-1.0f, 1.0f}) {
        const std::vector<Vec3> path = {Vec3(side * 0.03f * k, 0.05f * k, 0.5f * k),
                                        Vec3(side * 0.16f * k, 0.22f * k, 0.85f * k),
                                        Vec3(side * 0.26f * k, 0.32f * k, 1.15f * k)};
        Kit::Tube(part, path, {0.012f * k, 0.01f * k, 0.022f * k}, 4, 1.0f, 1.0f);
    }
    return part;
}

// The wing hinges in the body's frame, the same for every species, so that one clip moves them all.
Vec3 WingHinge(float side) { return Vec3(side * 0.06f, 0.05f, 0.12f); }

std::vector<uint8_t> ButterflyModel(const ButterflySpecies& b, const std::string& texture) {
    Kit::ModelFile file(DataPath(std::string("wildlife/butterfly/") + b.name + ".qvm"));
    const Part body = ButterflyBody(b.span);
    ModelNode& bodyNode = file.AddNode("body", body, Kit::Solid(b.bodyColor.r, b.bodyColor.g, b.bodyColor.b));
    // The wings hang under the body, so they follow its bob.
    Model& model = file.GetModel();
    for (float side : {-1.0f, 1.0f}) {
        auto wing = std::make_unique<ModelNode>(side < 0 ? "wing_l" : "wing_r", &model);
        Matrix at;
        at.SetTranslation(WingHinge(side));
        wing->SetMatrix(at);
        const Part card = WingCard(b.span * 0.5f, side);
        wing->AddMesh(std::make_unique<Mesh>(card.vertices.data(), card.indices.data(), 0,
                                             int32_t(card.vertices.size()), int32_t(card.indices.size()),
                                             Kit::Textured(texture), false));
        bodyNode.AddChild(std::move(wing));
    }
    return file.Bytes();
}

AnimationKeyframe Key(float time, const Vec3& position, const Vec3& axis, float angle) {
    AnimationKeyframe key;
    key.time = time;
    key.position = position;
    key.rotation = Quaternion::FromAxisAngle(axis, angle);
    return key;
}

// A looping clip of the three nodes: wing lift (radians, upward positive) and body bob over a cycle.
AnimationClip ButterflyClip(float length, int keys, const std::function<float(float)>& lift,
                            const std::function<float(float)>& bob) {
    AnimationClip clip;
    clip.length = length;
    AnimationChannel body{"body", {}, 0};
    AnimationChannel left{"wing_l", {}, 0};
    AnimationChannel right{"wing_r", {}, 0};
    for (int i = 0; i <= keys; ++i) {
        const float phase = float(i) / float(keys);
        const float t = phase * length;
        const float a = lift(phase);
        body.keys.push_back(Key(t, Vec3(0, bob(phase), 0), Vec3(1, 0, 0), -2.0f * Degrees));
        // Positive turns about z lift +x, so the left wing turns the other way.
        left.keys.push_back(Key(t, WingHinge(-1.0f), Vec3(0, 0, 1), -a));
        right.keys.push_back(Key(t, WingHinge(1.0f), Vec3(0, 0, 1), a));
    }
    clip.channels = {body, left, right};
    return clip;
}

// ---- fish ----

// The body runs from the nose (z = NoseZ) to the root of the tail (z = TailRootZ); the tail fin reaches
// on to z = TailEndZ. Bones lie along the spine at these places.
constexpr float NoseZ = 5.0f;
constexpr float TailRootZ = -4.6f;
constexpr float TailEndZ = -7.0f;
struct BoneRest {
    const char* name;
    int parent;
    Vec3 at; // in the model's frame
};
const BoneRest FishBones[] = {
    {"spine0", -1, Vec3(0, 0, 2.0f)}, {"spine1", 0, Vec3(0, 0, -0.5f)},        {"spine2", 1, Vec3(0, 0, -3.0f)},
    {"tail", 2, Vec3(0, 0, -4.5f)},   {"fin_l", 0, Vec3(-0.95f, -0.7f, 2.3f)}, {"fin_r", 0, Vec3(0.95f, -0.7f, 2.3f)},
};
constexpr int FishBoneCount = 6;

Vec3 BoneLocal(int i) {
    const BoneRest& b = FishBones[i];
    return b.parent < 0 ? b.at : b.at - FishBones[b.parent].at;
}

// The skin of a point on the spine: the two bones either side of its z, blended linearly.
SkinRecord SpineSkin(float z) {
    const int spine[4] = {0, 1, 2, 3};
    if (z >= FishBones[0].at.z) {
        return SkinRecord{1, 0, 0, 1, 0, 0, 0};
    }
    for (int k = 0; k < 3; ++k) {
        const float z0 = FishBones[spine[k]].at.z;
        const float z1 = FishBones[spine[k + 1]].at.z;
        if (z >= z1) {
            const float w = (z - z1) / (z0 - z1);
            return SkinRecord{w, 1.0f - w, 0, uint8_t(spine[k] + 1), uint8_t(spine[k + 1] + 1), 0, 0};
        }
    }
    return SkinRecord{1, 0, 0, 4, 0, 0, 0};
}

SkinRecord BoneSkin(int bone) { return SkinRecord{1, 0, 0, uint8_t(bone + 1), 0, 0, 0}; }

struct FishShape {
    float halfWidth = 1.15f;
    float halfHeight = 1.35f;
    float finScale = 1.0f;
};

// Half width and half height of the body at a share of the way from the nose (0) to the tail root (1).
float BodyProfile(float a) {
    if (a < 0.36f) {
        const float x = a / 0.36f;
        return std::sqrt(std::max(0.0f, 1.0f - (1.0f - x) * (1.0f - x)));
    }
    const float x = (a - 0.36f) / 0.64f;
    return 1.0f - 0.74f * std::pow(x, 1.25f);
}

struct SkinnedPart {
    Part part;
    std::vector<SkinRecord> skin;
};

void AddBody(SkinnedPart& out, const FishShape& shape) {
    constexpr int rings = 22;
    constexpr int sides = 16;
    const float length = NoseZ - TailRootZ;
    std::vector<std::vector<uint16_t>> grid;
    for (int r = 0; r <= rings; ++r) {
        const float a = float(r) / float(rings);
        const float z = NoseZ - a * length;
        const float p = std::max(BodyProfile(a), 0.02f);
        const float w = shape.halfWidth * p;
        const float h = shape.halfHeight * p;
        // The belly is a little fuller than the back.
        const float drop = -0.08f * h;
        std::vector<uint16_t> row;
        for (int k = 0; k <= sides; ++k) {
            const float angle = float(k) / float(sides) * TwoPi;
            const float sx = std::sin(angle);
            const float cy = std::cos(angle);
            const float y = cy * h * (cy < 0 ? 1.08f : 1.0f) + drop;
            const Vec3 position(sx * w, y, z);
            // The normals lean forward over the rounded head and back along the taper.
            const float slope = r == 0 ? 1.0f : a < 0.36f ? 0.6f * (1.0f - a / 0.36f) : -0.15f;
            const Vec3 normal = Unit(Vec3(sx / std::max(w, 0.05f), cy / std::max(h, 0.05f), slope));
            row.push_back(out.part.Vertex(position, normal, float(k) / float(sides), a));
            out.skin.push_back(SpineSkin(z));
        }
        grid.push_back(row);
    }
    for (int r = 0; r < rings; ++r) {
        for (int k = 0; k < sides; ++k) {
            out.part.Quad(grid[r][k], grid[r][k + 1], grid[r + 1][k + 1], grid[r + 1][k]);
        }
    }
}

// A flat fin seen from both sides: the outline's points in the plane through the origin spanned by
// the two directions, each point skinned by the function.
void AddFin(SkinnedPart& out, const std::vector<Vec3>& outline, const Vec3& normal,
            const std::function<SkinRecord(const Vec3&)>& skinOf) {
    for (float side : {1.0f, -1.0f}) {
        std::vector<uint16_t> ids;
        const Vec3 n = normal * side;
        for (const Vec3& p : outline) {
            ids.push_back(out.part.Vertex(p, n, 0.5f, 0.5f));
            out.skin.push_back(skinOf(p));
        }
        // A fan from the first point, which every fin outline starts at its root.
        for (size_t i = 1; i + 1 < ids.size(); ++i) {
            out.part.Triangle(ids[0], ids[i], ids[i + 1]);
        }
    }
}

void AddFins(SkinnedPart& out, const FishShape& shape) {
    const float f = shape.finScale;
    auto spine = [](const Vec3& p) { return SpineSkin(p.z); };
    // The tail: a forked fan from the root of the tail.
    const float reach = TailRootZ - (TailRootZ - TailEndZ) * f;
    AddFin(out,
           {Vec3(0, 0, TailRootZ + 0.3f), Vec3(0, 0.35f, TailRootZ), Vec3(0, 1.5f * f, reach),
            Vec3(0, 0.9f * f, reach + 0.3f), Vec3(0, 0, reach + 1.0f * f), Vec3(0, -0.9f * f, reach + 0.3f),
            Vec3(0, -1.5f * f, reach), Vec3(0, -0.35f, TailRootZ)},
           Vec3(1, 0, 0), [](const Vec3& p) { return p.z > FishBones[3].at.z ? SpineSkin(p.z) : BoneSkin(3); });
    // The dorsal fin along the back.
    const float back = shape.halfHeight * 0.92f;
    AddFin(out,
           {Vec3(0, back - 0.2f, 1.8f), Vec3(0, back + 0.7f * f, 0.9f), Vec3(0, back + 0.55f * f, -1.6f),
            Vec3(0, back * 0.55f + 0.3f * f, -2.9f), Vec3(0, back * 0.55f - 0.1f, -2.9f)},
           Vec3(1, 0, 0), spine);
    // The anal fin under the tail.
    AddFin(out,
           {Vec3(0, -0.6f, -2.2f), Vec3(0, -1.1f - 0.35f * f, -2.8f), Vec3(0, -0.9f - 0.3f * f, -3.6f),
            Vec3(0, -0.45f, -3.5f)},
           Vec3(1, 0, 0), spine);
    // The pectoral fins, each on its own bone and swept back along the body, and the pelvic fins further back.
    for (int side : {-1, 1}) {
        const float s = float(side);
        const int bone = side < 0 ? 4 : 5;
        const Vec3 root = FishBones[bone].at;
        AddFin(out,
               {root + Vec3(0, 0, 0.35f), root + Vec3(s * 1.3f * f, -0.2f * f, -1.0f * f),
                root + Vec3(s * 0.9f * f, -0.25f * f, -1.8f * f), root + Vec3(s * 0.15f, -0.05f, -0.6f)},
               Unit(Vec3(0.15f * s, 1, 0)), [bone](const Vec3&) { return BoneSkin(bone); });
        AddFin(out,
               {Vec3(s * 0.5f, -1.05f, -0.3f), Vec3(s * 1.1f * f, -1.6f * f, -1.2f), Vec3(s * 0.8f * f, -1.5f, -1.7f),
                Vec3(s * 0.45f, -1.0f, -1.2f)},
               Unit(Vec3(0.5f * s, 1, 0)), spine);
    }
}

struct FishVariety {
    const char* name;
    FishShape shape;
    Rgba fins;
    // The skin's colour at a place: u round the body (0 on the back, 0.25 the right side, 0.5 the
    // belly), v from the nose (0) to the tail root (1).
    std::function<Rgba(float u, float v)> paint;
};

// How far round from the back a place lies, 0 on the back to 1 on the belly.
float FromBack(float u) { return std::fabs(u - std::round(u)) * 2.0f; }

// A soft patch mask from noise, reaching down the sides to the given share.
float Patches(const Noise& noise, float u, float v, float threshold, float down, float scale) {
    // Across the back, continuous over the seam of the picture (which runs along the back).
    const float around = (u - std::round(u)) * 2.4f;
    const float n = noise.FractalGradient(around * scale + 3.1f, v * scale * 1.6f, 0.5f, 1.0f, Octaves{3, 0.5f});
    const float reach = 1.0f - SmoothStep(down - 0.12f, down + 0.05f, FromBack(u));
    return SmoothStep(threshold - 0.05f, threshold + 0.05f, n) * reach;
}

// The scales: a faint net of rows that catches the light.
float Scales(float u, float v) {
    const float x = u * 28.0f;
    const float y = v * 36.0f;
    const float row = std::floor(y);
    const float off = std::fmod(row, 2.0f) * 0.5f;
    const float fx = x + off - std::floor(x + off) - 0.5f;
    const float fy = y - row;
    return SmoothStep(0.25f, 0.5f, std::sqrt(fx * fx + fy * fy * 0.6f));
}

Rgba Finish(Rgba c, float u, float v) {
    // Lighter belly, darker back, the scales and the eyes.
    const float belly = SmoothStep(0.55f, 0.95f, FromBack(u));
    c = Mix(c, Mix(c, Rgb8(246, 240, 226), 0.7f), belly);
    c = Scale(c, 1.0f - 0.07f * Scales(u, v));
    c = Scale(c, 1.0f - 0.12f * (1.0f - SmoothStep(0.0f, 0.3f, FromBack(u))));
    for (float eyeU : {0.17f, 0.83f}) {
        const float d = std::hypot((u - eyeU) * 1.6f, v - 0.1f);
        c = Mix(c, Rgb8(16, 14, 12), 1.0f - SmoothStep(0.022f, 0.03f, d));
        c = Mix(c, Rgb8(210, 190, 140), (1.0f - SmoothStep(0.03f, 0.04f, d)) * (SmoothStep(0.022f, 0.03f, d)));
    }
    return c;
}

std::vector<FishVariety> Varieties() {
    std::vector<FishVariety> list;
    const Rgba white = Rgb8(244, 240, 232);
    const Rgba red = Rgb8(214, 52, 28);
    const Rgba ink = Rgb8(24, 22, 24);
    const Noise kohaku(17);
    const Noise sanke(29);
    const Noise sumi(43);
    const Noise shiro(61);
    // A goldfish: deep orange-gold all over, a stubbier body and longer fins.
    list.push_back({"fish_gold", FishShape{1.3f, 1.55f, 1.35f}, Rgb8(238, 134, 40), [](float u, float v) {
                        return Mix(Rgb8(236, 118, 20), Rgb8(250, 170, 50), 0.5f + 0.5f * std::sin(v * 9.0f + u * 4.0f));
                    }});
    // A red-orange koi, one colour nose to tail.
    list.push_back({"fish_hi", FishShape{}, Rgb8(232, 110, 60), [](float u, float v) {
                        (void)u;
                        return Mix(Rgb8(222, 76, 30), Rgb8(236, 100, 40), v);
                    }});
    // A yellow koi.
    list.push_back({"fish_ki", FishShape{}, Rgb8(244, 222, 140), [](float u, float v) {
                        (void)u;
                        return Mix(Rgb8(240, 206, 60), Rgb8(246, 222, 110), v);
                    }});
    // White with red patches along the back.
    list.push_back({"fish_kohaku", FishShape{}, Rgb8(240, 236, 228), [=](float u, float v) {
                        const float head = 1.0f - SmoothStep(0.03f, 0.08f, v);
                        return Mix(white, red, Patches(kohaku, u, v, -0.05f, 0.55f, 3.0f) * (1.0f - head));
                    }});
    // Black with white patches, white-finned.
    list.push_back({"fish_shiro", FishShape{}, Rgb8(200, 198, 194),
                    [=](float u, float v) { return Mix(ink, white, Patches(shiro, u, v, 0.05f, 0.62f, 3.4f)); }});
    // White with red patches and small black spots on the back.
    list.push_back({"fish_tashio", FishShape{}, Rgb8(236, 232, 222), [=](float u, float v) {
                        Rgba c = Mix(white, red, Patches(sanke, u, v, 0.0f, 0.5f, 3.2f));
                        return Mix(c, ink, Patches(sumi, u, v, 0.42f, 0.4f, 7.0f) * SmoothStep(0.12f, 0.2f, v));
                    }});
    // White all over with one round red mark on the head.
    list.push_back({"fish_tancho", FishShape{}, Rgb8(242, 238, 230), [=](float u, float v) {
                        const float d =
                            std::hypot(std::sin(u * TwoPi) * 0.22f, (1.0f - std::cos(u * TwoPi)) * 0.1f, v - 0.13f);
                        return Mix(white, red, 1.0f - SmoothStep(0.07f, 0.085f, d));
                    }});
    return list;
}

Picture FishPicture(const FishVariety& variety) {
    constexpr int size = 256;
    Picture picture(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size);
            const float v = (float(y) + 0.5f) / float(size);
            picture.At(x, y) = Finish(variety.paint(u, v), u, v);
        }
    }
    return picture;
}

std::unique_ptr<Mesh> SkinnedMesh(SkinnedPart& part, const Material& material) {
    auto mesh =
        std::make_unique<Mesh>(part.part.vertices.data(), part.part.indices.data(), 0,
                               int32_t(part.part.vertices.size()), int32_t(part.part.indices.size()), material, false);
    mesh->SetSkin(std::move(part.skin));
    return mesh;
}

std::vector<uint8_t> FishModel(const FishVariety& variety, const std::string& texture) {
    Kit::ModelFile file(DataPath(std::string("wildlife/fish/") + variety.name + ".qvm"));
    Model& model = file.GetModel();
    // The skeleton: spine0 under the root, the rest below it, so the whole skeleton is one subtree.
    std::vector<ModelNode*> bones;
    for (int i = 0; i < FishBoneCount; ++i) {
        auto node = std::make_unique<ModelNode>(FishBones[i].name, &model);
        Matrix at;
        at.SetTranslation(BoneLocal(i));
        node->SetMatrix(at);
        ModelNode* placed = node.get();
        if (FishBones[i].parent < 0) {
            model.GetRoot().AddChild(std::move(node));
        } else {
            bones[size_t(FishBones[i].parent)]->AddChild(std::move(node));
        }
        bones.push_back(placed);
    }
    SkinnedPart body;
    AddBody(body, variety.shape);
    SkinnedPart fins;
    AddFins(fins, variety.shape);
    auto skinNode = std::make_unique<ModelNode>("body", &model);
    skinNode->AddMesh(SkinnedMesh(body, Kit::Textured(texture)));
    skinNode->AddMesh(SkinnedMesh(fins, Kit::Solid(variety.fins.r, variety.fins.g, variety.fins.b)));
    // Each bone's offset undoes its rest place, so a skeleton at rest leaves the skin as it is.
    for (int i = 0; i < FishBoneCount; ++i) {
        Matrix offset;
        offset.SetTranslation(FishBones[i].at * -1.0f);
        skinNode->GetBones().push_back({nullptr, FishBones[i].name, offset, i + 1, -1});
    }
    model.GetRoot().AddChild(std::move(skinNode));
    return file.Bytes();
}

// The pose of the fish's bones at a phase of a clip: turns about y of the four spine bones, the pitch of
// the head (nose up is negative about x) and the fins' spread.
struct FishPose {
    float bend[4] = {0, 0, 0, 0};
    float headPitch = 0;
    float fin = 0;
};

AnimationClip FishClip(float length, int keys, const std::function<FishPose(float)>& pose) {
    AnimationClip clip;
    clip.length = length;
    for (int b = 0; b < FishBoneCount; ++b) {
        AnimationChannel channel{FishBones[b].name, {}, 0};
        for (int i = 0; i <= keys; ++i) {
            const float phase = float(i) / float(keys);
            const FishPose p = pose(phase);
            AnimationKeyframe key;
            key.time = phase * length;
            key.position = BoneLocal(b);
            if (b < 4) {
                Quaternion yaw = Quaternion::FromAxisAngle(Vec3(0, 1, 0), p.bend[b]);
                if (b == 0 && p.headPitch != 0) {
                    const Matrix m = Quaternion::FromAxisAngle(Vec3(1, 0, 0), p.headPitch).ToMatrix() * yaw.ToMatrix();
                    // Both turns as one rotation: pitch first, then the yaw.
                    const float trace = m._11 + m._22 + m._33;
                    const float w = std::sqrt(std::max(0.0f, 1.0f + trace)) * 0.5f;
                    yaw =
                        Quaternion{(m._23 - m._32) / (4 * w), (m._31 - m._13) / (4 * w), (m._12 - m._21) / (4 * w), w};
                }
                key.rotation = yaw;
            } else {
                // The pectoral fins fan about the body's axis, the left opposite the right.
                const float s = b == 4 ? -1.0f : 1.0f;
                key.rotation = Quaternion::FromAxisAngle(Vec3(0, 0, 1), s * p.fin);
            }
            key.rotation.Normalize();
            channel.keys.push_back(key);
        }
        clip.channels.push_back(channel);
    }
    return clip;
}

// A travelling wave down the spine, growing to the tail: each bone lags the one before it.
FishPose Wave(float phase, int cycles, float amplitude, float finAmplitude, int finCycles) {
    FishPose p;
    static constexpr float Share[4] = {0.12f, 0.3f, 0.55f, 1.0f};
    for (int b = 0; b < 4; ++b) {
        p.bend[b] = amplitude * Share[b] * std::sin(TwoPi * (float(cycles) * phase - 0.18f * float(b)));
    }
    p.fin = finAmplitude * (0.5f + 0.5f * std::sin(TwoPi * float(finCycles) * phase));
    return p;
}

std::vector<uint8_t> ClipBytes(const AnimationClip& clip) { return EncodeAnimation(clip); }

std::vector<uint8_t> FishFood() {
    Kit::ModelFile file(DataPath("wildlife/fish/fish_food.qvm"));
    Part pellet;
    Kit::Blob(
        pellet, Vec3(0, 0, 0), Vec3(0.32f, 0.26f, 0.3f), 1, [](const Vec3& d) { return 0.08f * d.x * d.z; }, 1.0f);
    file.AddNode("pellet", pellet, Kit::Solid(0.52f, 0.33f, 0.16f));
    return file.Bytes();
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    App::Get().CreateLibraries();
    for (const ButterflySpecies& b : Butterflies()) {
        const std::string picture = std::string("wildlife/butterfly/") + b.name + "_wings.tga";
        out.Save(picture, EncodeTga(WingPicture(b).ToImage(true)));
        out.Save(std::string("wildlife/butterfly/") + b.name + ".qvm", ButterflyModel(b, DataPath(picture)));
    }
    // Flying: about five beats a second between wings high over the back and a little below level.
    out.Save("wildlife/butterfly/butterfly_flying.qva",
             ClipBytes(ButterflyClip(
                 0.2f, 12, [](float p) { return (25.0f + 55.0f * std::sin(TwoPi * p)) * Degrees; },
                 [](float p) { return -0.08f * std::sin(TwoPi * p); })));
    // Resting: the wings held up over the back, slowly opening and closing.
    out.Save("wildlife/butterfly/butterfly_idle.qva",
             ClipBytes(ButterflyClip(
                 3.0f, 24, [](float p) { return (50.0f + 34.0f * std::cos(TwoPi * p)) * Degrees; },
                 [](float) { return 0.0f; })));

    for (const FishVariety& v : Varieties()) {
        const std::string picture = std::string("wildlife/fish/") + v.name + ".jpg";
        out.Save(picture, EncodeJpeg(FishPicture(v).ToImage(false)));
        out.Save(std::string("wildlife/fish/") + v.name + ".qvm", FishModel(v, DataPath(picture)));
    }
    // Hanging in the water: a slow sway and the fins sculling.
    out.Save("wildlife/fish/fish_idle.qva",
             ClipBytes(FishClip(2.0f, 32, [](float p) { return Wave(p, 1, 5.0f * Degrees, 14.0f * Degrees, 2); })));
    out.Save("wildlife/fish/fish_swim_slow.qva",
             ClipBytes(FishClip(1.0f, 24, [](float p) { return Wave(p, 1, 16.0f * Degrees, 6.0f * Degrees, 1); })));
    out.Save("wildlife/fish/fish_swim_fast.qva",
             ClipBytes(FishClip(0.8f, 24, [](float p) { return Wave(p, 2, 26.0f * Degrees, 3.0f * Degrees, 2); })));
    // Eating: the head rises to the food and the mouth closes on it, the fins flared, then back.
    out.Save("wildlife/fish/fish_eat.qva", ClipBytes(FishClip(1.0f, 24, [](float p) {
                 FishPose pose = Wave(p, 1, 6.0f * Degrees, 0.0f, 1);
                 pose.headPitch = -18.0f * Degrees * std::sin(Pi * std::min(1.0f, p * 1.4f));
                 pose.fin = 24.0f * Degrees * std::sin(Pi * p);
                 return pose;
             })));
    out.Save("wildlife/fish/fish_food.qvm", FishFood());
    App::Get().DeleteLibraries();
    return out.Finish();
}
