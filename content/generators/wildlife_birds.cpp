// The walkthrough's birds: a jay, a robin and a sparrow, and the eleven clips they share. The three
// models have one skeleton, in model units, so that every clip fits every bird; the program scales a
// model by its species (0.06, 0.05 and 0.04) down to the real bird. Each model faces -z, stands with its
// feet on its origin, and carries its plumage as plain-coloured meshes skinned to the bones: the body to
// the pelvis and spine, the head to the neck and head, each wing to its two segments, the tail to its
// bone, and the legs from the pelvis down to the still feet, so that nothing tears at a joint.
#include "common/Output.h"
#include "core/App.h"
#include "modelkit/Kit.h"
#include "render/Animation.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Model.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Content;
using Kit::Part;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegree = kPi / 180.0f;
// The bird is designed at a larger size and drawn at this one: about 16 to 20 times the real bird, which
// the species' scales bring down to life size.
constexpr float kScale = 0.72f;

// ---- The skeleton ----

struct BoneSpec {
    const char* name;
    int parent; // index in the list, -1 for the model's root
    Vec3 local; // rest translation from the parent
};

// Palette indices are the list positions + 1; 0 is the still model space (the feet).
enum Bone : uint8_t { Still = 0, Pelvis = 1, Spine, Neck, Head, WingL, WingTipL, WingR, WingTipR, Tail };

const BoneSpec kBones[] = {
    {"pelvis", -1, Vec3(0, 70, 20)}, {"spine", 0, Vec3(0, 10, -40)},    {"neck", 1, Vec3(0, 14, -26)},
    {"head", 2, Vec3(0, 14, -14)},   {"wing_l", 1, Vec3(22, 8, 0)},     {"wingtip_l", 4, Vec3(55, 0, 0)},
    {"wing_r", 1, Vec3(-22, 8, 0)},  {"wingtip_r", 6, Vec3(-55, 0, 0)}, {"tail", 0, Vec3(0, -4, 38)},
};
constexpr int kBoneCount = int(sizeof(kBones) / sizeof(kBones[0]));

// Design units, before the whole bird is scaled down.
Vec3 RestPosition(int bone) {
    Vec3 p;
    for (int b = bone; b >= 0; b = kBones[b].parent) {
        p += kBones[b].local;
    }
    return p;
}
// The bone's rest translation in the model file's units.
Vec3 LocalOf(int bone) { return kBones[bone].local * kScale; }

Matrix Translation(const Vec3& v) {
    Matrix m;
    m.SetTranslation(v);
    return m;
}

// ---- Skin weights ----

struct Weights {
    uint8_t bone[4] = {0, 0, 0, 0};
    float weight[4] = {0, 0, 0, 0};
};

Weights One(uint8_t bone) {
    Weights w;
    w.bone[0] = bone;
    w.weight[0] = 1.0f;
    return w;
}

// From bone a (t = 0) to bone b (t = 1).
Weights Blend(uint8_t a, uint8_t b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    Weights w;
    w.bone[0] = a;
    w.weight[0] = 1.0f - t;
    w.bone[1] = b;
    w.weight[1] = t;
    return w;
}

float Ramp(float value, float from, float to) { return std::clamp((value - from) / (to - from), 0.0f, 1.0f); }

using WeightRule = std::function<Weights(const Vec3& position)>;

// The body follows the pelvis behind and the spine in front, the neck at its very front.
Weights BodyWeights(const Vec3& p) {
    if (p.z < -40.0f) {
        return Blend(Spine, Neck, Ramp(-p.z, 40.0f, 60.0f) * 0.5f);
    }
    return Blend(Pelvis, Spine, Ramp(-p.z, -20.0f, 20.0f));
}

Weights NeckWeights(const Vec3& p) {
    if (p.z > -46.0f) {
        return Blend(Spine, Neck, Ramp(-p.z, 30.0f, 46.0f));
    }
    return Blend(Neck, Head, Ramp(-p.z, 46.0f, 62.0f));
}

Weights HeadWeights(const Vec3& p) { return p.z > -50.0f ? Blend(Neck, Head, Ramp(-p.z, 40.0f, 50.0f)) : One(Head); }

// A wing follows the spine at its root, its inner bone to the wrist and its tip bone beyond.
WeightRule WingWeights(uint8_t inner, uint8_t tip) {
    return [inner, tip](const Vec3& p) {
        const float out = std::fabs(p.x);
        if (out < 36.0f) {
            return Blend(Spine, inner, Ramp(out, 22.0f, 36.0f));
        }
        return Blend(inner, tip, Ramp(out, 68.0f, 86.0f));
    };
}

Weights TailWeights(const Vec3& p) { return Blend(Pelvis, Tail, Ramp(p.z, 50.0f, 70.0f)); }

// The legs stretch from the body to the feet, which stay on the perch.
Weights LegWeights(const Vec3& p) { return Blend(Still, Pelvis, Ramp(p.y, 8.0f, 44.0f)); }

// ---- Parts ----

struct Piece {
    Part part;
    Material material;
    WeightRule weights;
};

// The triangles of the part whose centres pass the test, as a part of their own.
Part Select(const Part& part, const std::function<bool(const Vec3& centre)>& test) {
    Part out;
    for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        Vec3 centre;
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = part.vertices[part.indices[t + size_t(k)]];
            centre += Vec3(v.x, v.y, v.z) * (1.0f / 3.0f);
        }
        if (!test(centre)) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            out.vertices.push_back(part.vertices[part.indices[t + size_t(k)]]);
            out.indices.push_back(uint16_t(out.vertices.size() - 1));
        }
    }
    return out;
}

Part Ellipsoid(const Vec3& centre, const Vec3& radii, const std::function<float(const Vec3&)>& shape = nullptr) {
    Part part;
    Kit::Blob(
        part, centre, radii, 2, shape ? shape : [](const Vec3&) { return 0.0f; }, 0.05f);
    return part;
}

// A cone along -z from the base centre: the beak.
Part Beak(const Vec3& base, float radius, float length, float droop) {
    Part part;
    Matrix placed = Matrix::RotationX(-kPi * 0.5f) * Matrix::RotationX(droop);
    placed.SetTranslation(base);
    Kit::Lathe(part, {{radius, 0.0f}, {radius * 0.55f, length * 0.55f}, {0.3f, length}}, 10, placed, 0.1f, true, false);
    return part;
}

// A flat wing, both sides, from the shoulder out along x (side +1 or -1), swept back a little.
Part Wing(const Vec3& shoulder, float side, float span, float rootChord, float tipChord) {
    std::vector<Vec3> spine;
    std::vector<float> widths;
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        // The trailing edge sweeps back toward the tip, which rounds off.
        const float chord = rootChord + (tipChord - rootChord) * t - (t > 0.8f ? (t - 0.8f) * 60.0f : 0.0f);
        spine.push_back(shoulder + Vec3(side * span * t, -2.0f * t, 6.0f + 14.0f * t * t));
        widths.push_back(std::max(chord, 6.0f));
    }
    Part part;
    Kit::Strap(part, spine, widths, Vec3(0, 0, 1), Kit::Uv{});
    return part;
}

// A tail of long feathers: a flat fan, a little thicker at its root, widening to its tip.
Part TailFan(float length, float rootWidth, float tipWidth) {
    const Vec3 root = RestPosition(Tail - 1) + Vec3(0, 0, -6);
    Part part;
    Kit::Blob(
        part, root + Vec3(0, -5.0f, length * 0.5f), Vec3(tipWidth * 0.5f, 5.0f, length * 0.5f), 2,
        [&](const Vec3& d) { return d.z < 0.0f ? (rootWidth / tipWidth - 1.0f) * -d.z * std::fabs(d.x) : 0.0f; },
        0.05f);
    return part;
}

Part Leg(float side) {
    Part part;
    const Vec3 hip(side * 9.0f, 46.0f, 18.0f);
    const Vec3 knee(side * 9.0f, 24.0f, 24.0f);
    const Vec3 ankle(side * 9.0f, 2.0f, 12.0f);
    Kit::Tube(part, {hip, knee, ankle}, {4.0f, 2.4f, 2.2f}, 6, 1.0f, 0.1f);
    // Three toes forward and one back.
    for (float a : {-25.0f, 0.0f, 25.0f}) {
        const Vec3 tip = ankle + Kit::TurnY(Vec3(0, -1.5f, -18.0f), a * kDegree);
        Kit::Tube(part, {ankle, tip}, {2.0f, 1.2f}, 5, 1.0f, 0.1f);
    }
    Kit::Tube(part, {ankle, ankle + Vec3(0, -1.5f, 12.0f)}, {2.0f, 1.2f}, 5, 1.0f, 0.1f);
    return part;
}

struct Plumage {
    const char* file;
    Color back, belly, head, crown, wing, wingTip, tail, beak, legs;
    float tailLength;
    float beakLength;
    float beakRadius;
    bool crest;
    // The belly colour reaches this far up the front (0 low, 1 to the throat).
    float bibHeight;
};

Material Paint(const Color& c) { return Kit::Solid(c.r, c.g, c.b, 1.0f); }

std::vector<Piece> BirdPieces(const Plumage& look) {
    std::vector<Piece> pieces;
    // The body: an egg, fuller at the breast.
    const Vec3 bodyCentre(0, 76, 8);
    const Part body =
        Ellipsoid(bodyCentre, Vec3(30, 34, 62), [](const Vec3& d) { return d.z < 0 ? 0.06f * -d.z : 0.0f; });
    const float bibLine = bodyCentre.y - 34.0f + 68.0f * look.bibHeight * 0.7f;
    auto underside = [&](const Vec3& c) { return c.y < bibLine - (c.z - bodyCentre.z) * 0.25f && c.z < 60.0f; };
    pieces.push_back({Select(body, [&](const Vec3& c) { return !underside(c); }), Paint(look.back), BodyWeights});
    pieces.push_back({Select(body, underside), Paint(look.belly), BodyWeights});

    const Part neck = Ellipsoid(Vec3(0, 96, -44), Vec3(19, 22, 22));
    pieces.push_back({Select(neck, [&](const Vec3& c) { return c.y > 92.0f || look.bibHeight < 0.8f; }),
                      Paint(look.head), NeckWeights});
    pieces.push_back({Select(neck, [&](const Vec3& c) { return !(c.y > 92.0f || look.bibHeight < 0.8f); }),
                      Paint(look.belly), NeckWeights});

    // The head, its crown and the eyes.
    const Vec3 headCentre(0, 112, -64);
    const Part head = Ellipsoid(headCentre, Vec3(20, 20, 23));
    pieces.push_back({Select(head, [&](const Vec3& c) { return c.y < 118.0f; }), Paint(look.head), HeadWeights});
    pieces.push_back({Select(head, [&](const Vec3& c) { return c.y >= 118.0f; }), Paint(look.crown), HeadWeights});
    if (look.crest) {
        Part crest;
        Kit::Blob(
            crest, Vec3(0, 132, -58), Vec3(7, 14, 12), 1, [](const Vec3& d) { return d.z > 0 ? 0.3f * d.z : 0.0f; },
            0.05f);
        pieces.push_back({crest, Paint(look.crown), [](const Vec3&) { return One(Head); }});
    }
    Part eyes;
    for (float side : {-1.0f, 1.0f}) {
        Kit::Blob(
            eyes, Vec3(side * 16.5f, 116, -74), Vec3(4, 4.5f, 4.5f), 1, [](const Vec3&) { return 0.0f; }, 0.05f);
    }
    pieces.push_back({eyes, Kit::Solid(0.04f, 0.04f, 0.05f), [](const Vec3&) { return One(Head); }});
    pieces.push_back({Beak(Vec3(0, 108, -84), look.beakRadius, look.beakLength, 6.0f * kDegree), Paint(look.beak),
                      [](const Vec3&) { return One(Head); }});

    // Wings, their tips (the flight feathers) in their own colour.
    for (float side : {1.0f, -1.0f}) {
        const uint8_t inner = side > 0 ? WingL : WingR;
        const uint8_t tip = side > 0 ? WingTipL : WingTipR;
        const Part wing = Wing(RestPosition(inner - 1), side, 130.0f, 54.0f, 34.0f);
        const float wrist = 22.0f + 68.0f;
        pieces.push_back({Select(wing, [&](const Vec3& c) { return std::fabs(c.x) < wrist; }), Paint(look.wing),
                          WingWeights(inner, tip)});
        pieces.push_back({Select(wing, [&](const Vec3& c) { return std::fabs(c.x) >= wrist; }), Paint(look.wingTip),
                          WingWeights(inner, tip)});
    }

    pieces.push_back({TailFan(look.tailLength, 18.0f, 34.0f), Paint(look.tail), TailWeights});
    Part legs = Leg(1.0f);
    legs.Append(Leg(-1.0f), Matrix());
    pieces.push_back({legs, Paint(look.legs), LegWeights});
    return pieces;
}

std::vector<uint8_t> BirdModel(const Plumage& look) {
    Kit::ModelFile file(std::string("data\\wildlife\\bird\\") + look.file);
    Model& model = file.GetModel();
    ModelNode& root = model.GetRoot();

    // The bones, each under its parent, at rest.
    std::vector<ModelNode*> nodes(kBoneCount, nullptr);
    for (int b = 0; b < kBoneCount; ++b) {
        auto node = std::make_unique<ModelNode>(kBones[b].name, &model);
        node->SetMatrix(Translation(LocalOf(b)));
        nodes[size_t(b)] = node.get();
        ModelNode& parent = kBones[b].parent < 0 ? root : *nodes[size_t(kBones[b].parent)];
        parent.AddChild(std::move(node));
    }

    auto skin = std::make_unique<ModelNode>("plumage", &model);
    for (const Piece& piece : BirdPieces(look)) {
        if (piece.part.IsEmpty()) {
            continue;
        }
        // Weights from the design, positions scaled down.
        std::vector<SkinRecord> records;
        std::vector<MeshVertex> vertices = piece.part.vertices;
        for (MeshVertex& v : vertices) {
            const Weights w = piece.weights(Vec3(v.x, v.y, v.z));
            records.push_back({w.weight[0], w.weight[1], w.weight[2], w.bone[0], w.bone[1], w.bone[2], w.bone[3]});
            v.x *= kScale;
            v.y *= kScale;
            v.z *= kScale;
        }
        auto mesh = std::make_unique<Mesh>(vertices.data(), piece.part.indices.data(), 0, int32_t(vertices.size()),
                                           int32_t(piece.part.indices.size()), piece.material, true);
        mesh->SetSkin(std::move(records));
        skin->AddMesh(std::move(mesh));
    }
    // Offsets take a vertex from the model's rest space into each bone's own.
    for (int b = 0; b < kBoneCount; ++b) {
        skin->GetBones().push_back({nullptr, kBones[b].name, Translation(RestPosition(b) * -kScale), b + 1, -1});
    }
    root.AddChild(std::move(skin));
    return file.Bytes();
}

// ---- Clips ----

// The rotation of the matrix as a unit quaternion.
Quaternion FromMatrix(const Matrix& m) {
    Quaternion q;
    const float trace = m._11 + m._22 + m._33;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, 0.25f * s};
    } else if (m._11 > m._22 && m._11 > m._33) {
        const float s = std::sqrt(1.0f + m._11 - m._22 - m._33) * 2.0f;
        q = {0.25f * s, (m._12 + m._21) / s, (m._13 + m._31) / s, (m._23 - m._32) / s};
    } else if (m._22 > m._33) {
        const float s = std::sqrt(1.0f + m._22 - m._11 - m._33) * 2.0f;
        q = {(m._12 + m._21) / s, 0.25f * s, (m._23 + m._32) / s, (m._31 - m._13) / s};
    } else {
        const float s = std::sqrt(1.0f + m._33 - m._11 - m._22) * 2.0f;
        q = {(m._13 + m._31) / s, (m._23 + m._32) / s, 0.25f * s, (m._12 - m._21) / s};
    }
    q.Normalize();
    return q;
}

// Turns about x, then y, then z (degrees). Positive x lowers the front of a bone pointing forward (-z)
// and raises one pointing back; positive z raises a bone pointing along +x.
Quaternion Turn(float xDegrees, float yDegrees = 0.0f, float zDegrees = 0.0f) {
    return FromMatrix(Matrix::RotationX(xDegrees * kDegree) * Matrix::RotationY(yDegrees * kDegree) *
                      Matrix::RotationZ(zDegrees * kDegree));
}

struct Key {
    float time;
    Quaternion rotation;
    Vec3 shift; // added to the bone's rest translation
};

class ClipBuilder {
public:
    explicit ClipBuilder(float length) { clip.length = length; }
    // The bone's keys; a bone given none keeps its rest pose for the clip.
    ClipBuilder& Bone(int bone, const std::vector<Key>& keys) {
        AnimationChannel channel;
        channel.boneName = kBones[bone].name;
        for (const Key& key : keys) {
            channel.keys.push_back({key.time, LocalOf(bone) + key.shift * kScale, key.rotation});
        }
        clip.channels.push_back(std::move(channel));
        return *this;
    }
    AnimationClip Build() {
        // Every bone has a channel, so a fade from any clip brings every bone to this clip's pose.
        for (int b = 0; b < kBoneCount; ++b) {
            const bool has = std::any_of(clip.channels.begin(), clip.channels.end(),
                                         [&](const AnimationChannel& c) { return c.boneName == kBones[b].name; });
            if (!has) {
                Bone(b, {{0.0f, Turn(0), {}}, {clip.length, Turn(0), {}}});
            }
        }
        return clip;
    }

private:
    AnimationClip clip;
};

// The folded wings of a bird at rest: swept back along the body and laid against it.
// A folded wing stands on its leading edge against the flank and points back along the body; extra
// opens it a little.
Quaternion FoldL(float extra = 0.0f) {
    return FromMatrix(Matrix::RotationX(90.0f * kDegree) * Matrix::RotationZ(-10.0f * kDegree) *
                      Matrix::RotationY((-82.0f + extra) * kDegree));
}
Quaternion FoldR(float extra = 0.0f) {
    return FromMatrix(Matrix::RotationX(90.0f * kDegree) * Matrix::RotationZ(10.0f * kDegree) *
                      Matrix::RotationY((82.0f - extra) * kDegree));
}

// The wings of a bird at rest, for the whole clip.
ClipBuilder& Folded(ClipBuilder& b, float length) {
    b.Bone(WingL - 1, {{0, FoldL(), {}}, {length, FoldL(), {}}});
    b.Bone(WingR - 1, {{0, FoldR(), {}}, {length, FoldR(), {}}});
    return b;
}

std::vector<Key> Hold(float length, const Quaternion& q = Turn(0)) { return {{0, q, {}}, {length, q, {}}}; }

AnimationClip Idle0() {
    // Looks about: the head turns to one side, then the other.
    const float l = 2.0f;
    ClipBuilder b(l);
    Folded(b, l);
    b.Bone(Head - 1, {{0, Turn(0), {}},
                      {0.3f, Turn(0, 55), {}},
                      {0.9f, Turn(0, 55), {}},
                      {1.2f, Turn(0, -50), {}},
                      {1.7f, Turn(0, -50), {}},
                      {l, Turn(0), {}}});
    return b.Build();
}

AnimationClip Idle1() {
    // Pecks twice at the perch.
    const float l = 2.4f;
    ClipBuilder b(l);
    Folded(b, l);
    b.Bone(Spine - 1, {{0, Turn(0), {}}, {0.4f, Turn(-28), {}}, {1.8f, Turn(-28), {}}, {l, Turn(0), {}}});
    b.Bone(Neck - 1, {{0, Turn(0), {}}, {0.4f, Turn(-20), {}}, {1.8f, Turn(-20), {}}, {l, Turn(0), {}}});
    b.Bone(Head - 1, {{0, Turn(0), {}},
                      {0.5f, Turn(-10), {}},
                      {0.7f, Turn(-45), {}},
                      {0.9f, Turn(-10), {}},
                      {1.2f, Turn(-10), {}},
                      {1.4f, Turn(-45), {}},
                      {1.6f, Turn(-10), {}},
                      {l, Turn(0), {}}});
    b.Bone(Tail - 1, {{0, Turn(0), {}}, {0.4f, Turn(-15), {}}, {1.8f, Turn(-15), {}}, {l, Turn(0), {}}});
    return b.Build();
}

AnimationClip Idle2() {
    // Flicks its tail and shuffles its wings.
    const float l = 1.6f;
    ClipBuilder b(l);
    b.Bone(WingL - 1, {{0, FoldL(), {}}, {0.5f, FoldL(14), {}}, {0.7f, FoldL(), {}}, {l, FoldL(), {}}});
    b.Bone(WingR - 1, {{0, FoldR(), {}}, {0.5f, FoldR(14), {}}, {0.7f, FoldR(), {}}, {l, FoldR(), {}}});
    b.Bone(Tail - 1, {{0, Turn(0), {}},
                      {0.15f, Turn(-30), {}},
                      {0.35f, Turn(6), {}},
                      {0.5f, Turn(-25), {}},
                      {0.7f, Turn(0), {}},
                      {l, Turn(0), {}}});
    return b.Build();
}

AnimationClip Idle3() {
    // Preens: the head reaches round to its back.
    const float l = 2.0f;
    ClipBuilder b(l);
    Folded(b, l);
    b.Bone(Neck - 1, {{0, Turn(0), {}}, {0.5f, Turn(10, 60), {}}, {1.5f, Turn(10, 60), {}}, {l, Turn(0), {}}});
    b.Bone(Head - 1, {{0, Turn(0), {}},
                      {0.5f, Turn(-30, 70), {}},
                      {0.8f, Turn(-40, 80), {}},
                      {1.1f, Turn(-25, 70), {}},
                      {1.5f, Turn(-35, 75), {}},
                      {l, Turn(0), {}}});
    return b.Build();
}

AnimationClip Idle4() {
    // Bobs down and up on its legs, tail up as it dips.
    const float l = 1.2f;
    ClipBuilder b(l);
    Folded(b, l);
    b.Bone(Pelvis - 1, {{0, Turn(0), {}}, {0.3f, Turn(-6), Vec3(0, -10, 0)}, {0.6f, Turn(0), {}}, {l, Turn(0), {}}});
    b.Bone(Tail - 1, {{0, Turn(0), {}}, {0.3f, Turn(-18), {}}, {0.6f, Turn(0), {}}, {l, Turn(0), {}}});
    return b.Build();
}

AnimationClip Idle5() {
    // Sits still and breathes.
    const float l = 3.0f;
    ClipBuilder b(l);
    Folded(b, l);
    b.Bone(Spine - 1, {{0, Turn(0), {}}, {1.5f, Turn(-3), Vec3(0, 1.5f, 0)}, {l, Turn(0), {}}});
    b.Bone(Head - 1, {{0, Turn(0), {}}, {1.0f, Turn(5, 10), {}}, {2.2f, Turn(5, 10), {}}, {l, Turn(0), {}}});
    return b.Build();
}

// One wing beat from up to down and back: the inner wing swings, the tip follows a little late.
void Beat(ClipBuilder& b, float start, float period, float up, float down, int beats) {
    std::vector<Key> left;
    std::vector<Key> right;
    std::vector<Key> tipLeft;
    std::vector<Key> tipRight;
    for (int i = 0; i <= beats * 4; ++i) {
        const float t = start + period * float(i) / 4.0f;
        const float phase = float(i % 4) / 4.0f * 2.0f * kPi;
        const float a = (up + down) * 0.5f + (up - down) * 0.5f * std::cos(phase);
        const float tip = 18.0f * std::sin(phase);
        left.push_back({t, Turn(0, 0, a), {}});
        right.push_back({t, Turn(0, 0, -a), {}});
        tipLeft.push_back({t, Turn(0, 0, tip), {}});
        tipRight.push_back({t, Turn(0, 0, -tip), {}});
    }
    b.Bone(WingL - 1, left);
    b.Bone(WingR - 1, right);
    b.Bone(WingTipL - 1, tipLeft);
    b.Bone(WingTipR - 1, tipRight);
}

AnimationClip Fly() {
    const float l = 0.32f;
    ClipBuilder b(l);
    Beat(b, 0.0f, l, 60.0f, -45.0f, 1);
    b.Bone(Head - 1, Hold(l, Turn(8)));
    return b.Build();
}

AnimationClip Glide() {
    const float l = 1.2f;
    ClipBuilder b(l);
    b.Bone(WingL - 1, {{0, Turn(0, 0, 8), {}}, {0.6f, Turn(3, 0, 4), {}}, {l, Turn(0, 0, 8), {}}});
    b.Bone(WingR - 1, {{0, Turn(0, 0, -8), {}}, {0.6f, Turn(3, 0, -4), {}}, {l, Turn(0, 0, -8), {}}});
    b.Bone(WingTipL - 1, {{0, Turn(0, 0, -6), {}}, {0.6f, Turn(0, 0, -2), {}}, {l, Turn(0, 0, -6), {}}});
    b.Bone(WingTipR - 1, {{0, Turn(0, 0, 6), {}}, {0.6f, Turn(0, 0, 2), {}}, {l, Turn(0, 0, 6), {}}});
    b.Bone(Tail - 1, {{0, Turn(-4), {}}, {0.6f, Turn(-4, 6), {}}, {l, Turn(-4), {}}});
    b.Bone(Head - 1, Hold(l, Turn(12)));
    return b.Build();
}

AnimationClip Takeoff() {
    // Crouches, springs, and beats hard three times.
    const float l = 1.1f;
    ClipBuilder b(l);
    b.Bone(Pelvis - 1,
           {{0, Turn(0), {}}, {0.15f, Turn(-10), Vec3(0, -12, 0)}, {0.3f, Turn(8), Vec3(0, 6, 0)}, {l, Turn(0), {}}});
    b.Bone(WingL - 1, {{0, FoldL(), {}}, {0.15f, FoldL(30), {}}, {0.3f, Turn(0, 0, 70), {}}});
    b.Bone(WingR - 1, {{0, FoldR(), {}}, {0.15f, FoldR(30), {}}, {0.3f, Turn(0, 0, -70), {}}});
    AnimationClip clip = b.Build();
    // The hard beats after the spring replace the wings' hold.
    ClipBuilder flap(l);
    Beat(flap, 0.3f, 0.8f / 3.0f, 70.0f, -50.0f, 3);
    AnimationClip beat = flap.Build();
    for (AnimationChannel& channel : clip.channels) {
        for (const AnimationChannel& more : beat.channels) {
            if (channel.boneName == more.boneName && (channel.boneName.rfind("wing", 0) == 0)) {
                if (channel.boneName == "wing_l" || channel.boneName == "wing_r") {
                    channel.keys.insert(channel.keys.end(), more.keys.begin() + 1, more.keys.end());
                } else {
                    std::vector<AnimationKeyframe> keys = {{0.0f, channel.keys.front().position, Quaternion()}};
                    keys.insert(keys.end(), more.keys.begin(), more.keys.end());
                    channel.keys = keys;
                }
            }
        }
    }
    return clip;
}

AnimationClip PrepareLand() {
    // Body up, wings spread forward and braking, tail fanned down; a slow flutter.
    const float l = 0.5f;
    ClipBuilder b(l);
    b.Bone(Pelvis - 1, Hold(l, Turn(25)));
    b.Bone(Head - 1, Hold(l, Turn(-20)));
    b.Bone(WingL - 1, {{0, Turn(0, 25, 50), {}}, {0.25f, Turn(0, 30, 20), {}}, {l, Turn(0, 25, 50), {}}});
    b.Bone(WingR - 1, {{0, Turn(0, -25, -50), {}}, {0.25f, Turn(0, -30, -20), {}}, {l, Turn(0, -25, -50), {}}});
    b.Bone(Tail - 1, Hold(l, Turn(20)));
    return b.Build();
}

AnimationClip LandClip() {
    // Settles on the perch and folds its wings.
    const float l = 0.9f;
    ClipBuilder b(l);
    b.Bone(Pelvis - 1, {{0, Turn(25), {}}, {0.25f, Turn(-6), Vec3(0, -8, 0)}, {0.6f, Turn(0), {}}, {l, Turn(0), {}}});
    b.Bone(WingL - 1, {{0, Turn(0, 25, 40), {}}, {0.35f, Turn(0, -30, 20), {}}, {0.7f, FoldL(), {}}, {l, FoldL(), {}}});
    b.Bone(WingR - 1,
           {{0, Turn(0, -25, -40), {}}, {0.35f, Turn(0, 30, -20), {}}, {0.7f, FoldR(), {}}, {l, FoldR(), {}}});
    b.Bone(Tail - 1, {{0, Turn(20), {}}, {0.3f, Turn(-15), {}}, {l, Turn(0), {}}});
    return b.Build();
}

const Plumage kJay = {"jay.qvm",
                      Color(0.24f, 0.42f, 0.78f, 1),
                      Color(0.86f, 0.88f, 0.9f, 1),
                      Color(0.3f, 0.5f, 0.85f, 1),
                      Color(0.22f, 0.38f, 0.78f, 1),
                      Color(0.2f, 0.42f, 0.86f, 1),
                      Color(0.12f, 0.18f, 0.4f, 1),
                      Color(0.16f, 0.3f, 0.7f, 1),
                      Color(0.06f, 0.06f, 0.07f, 1),
                      Color(0.15f, 0.15f, 0.17f, 1),
                      120.0f,
                      26.0f,
                      7.0f,
                      true,
                      0.6f};
const Plumage kRobin = {"robin.qvm",
                        Color(0.4f, 0.36f, 0.32f, 1),
                        Color(0.86f, 0.4f, 0.14f, 1),
                        Color(0.18f, 0.16f, 0.15f, 1),
                        Color(0.14f, 0.13f, 0.12f, 1),
                        Color(0.36f, 0.32f, 0.28f, 1),
                        Color(0.22f, 0.2f, 0.18f, 1),
                        Color(0.2f, 0.18f, 0.17f, 1),
                        Color(0.92f, 0.74f, 0.2f, 1),
                        Color(0.42f, 0.32f, 0.24f, 1),
                        85.0f,
                        22.0f,
                        5.0f,
                        false,
                        1.0f};
const Plumage kSparrow = {"sparrow.qvm",
                          Color(0.56f, 0.4f, 0.24f, 1),
                          Color(0.82f, 0.76f, 0.64f, 1),
                          Color(0.62f, 0.52f, 0.42f, 1),
                          Color(0.45f, 0.45f, 0.46f, 1),
                          Color(0.5f, 0.33f, 0.18f, 1),
                          Color(0.3f, 0.22f, 0.15f, 1),
                          Color(0.36f, 0.26f, 0.17f, 1),
                          Color(0.42f, 0.4f, 0.36f, 1),
                          Color(0.7f, 0.52f, 0.44f, 1),
                          62.0f,
                          14.0f,
                          8.0f,
                          false,
                          0.75f};

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    App::Get().CreateLibraries();
    for (const Plumage* look : {&kJay, &kRobin, &kSparrow}) {
        out.Save(std::string("wildlife/bird/") + look->file, BirdModel(*look));
    }
    const std::pair<const char*, AnimationClip> clips[] = {
        {"bird_idle0.qva", Idle0()},     {"bird_idle1.qva", Idle1()},
        {"bird_idle2.qva", Idle2()},     {"bird_idle3.qva", Idle3()},
        {"bird_idle4.qva", Idle4()},     {"bird_idle5.qva", Idle5()},
        {"bird_takeoff.qva", Takeoff()}, {"fly.qva", Fly()},
        {"glide.qva", Glide()},          {"bird_prepland.qva", PrepareLand()},
        {"bird_land.qva", LandClip()},
    };
    for (const auto& [name, clip] : clips) {
        out.Save(std::string("wildlife/bird/") + name, EncodeAnimation(clip));
    }
    // What an unreadable clip falls back to: no channels, so playing it changes nothing.
    out.Save("default/default.qva", EncodeAnimation(AnimationClip{}));
    App::Get().DeleteLibraries();
    return out.Finish();
}
