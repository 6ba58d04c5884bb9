// The marker of a walkthrough camera path: a small movie camera drawn at the path's points. The model's
// origin is the camera's eye, and it looks along +z, as the path's view angles turn it: a dark body, a
// lens barrel with a glass front reaching forward, and two film reels on top, so that which way it looks
// reads from any side.
#include "common/Output.h"
#include "core/App.h"
#include "modelkit/Kit.h"

#include <cmath>
#include <vector>

using namespace Content;
using Kit::Part;

namespace {

constexpr float kHalfPi = 1.57079633f;

std::vector<uint8_t> Camera() {
    Kit::ModelFile file("data\\ui\\camera.qvm");
    // The body sits behind the eye, so the lens starts at the origin.
    Part body;
    Kit::Box(body, BoundingBox(Vec3(-3.0f, -3.5f, -12.0f), Vec3(3.0f, 3.5f, -1.0f)), Matrix(), 0.1f);
    // The barrel: a lathe about y turned onto +z, widening into a hood.
    Part lens;
    Kit::Lathe(lens, {{1.6f, -1.2f}, {1.6f, 2.5f}, {2.1f, 3.0f}, {2.4f, 5.0f}}, 16, Matrix::RotationX(kHalfPi), 0.1f,
               false, false);
    Part glass;
    Kit::Disc(glass, Vec3(0, 2.5f, 0), 1.6f, 16, false, Kit::Uv{});
    Part glassOnAxis;
    glassOnAxis.Append(glass, Matrix::RotationX(kHalfPi));
    // Two reels standing on the body, their axes across it.
    Part reels;
    for (float z : {-9.0f, -4.0f}) {
        Matrix placed = Matrix::RotationZ(-kHalfPi);
        placed.SetTranslation(-0.8f, 6.3f, z);
        Kit::Lathe(reels, {{2.8f, 0.0f}, {2.8f, 1.6f}}, 20, placed, 0.1f, true, true);
    }
    Part hub;
    Kit::Box(hub, BoundingBox(Vec3(-0.5f, 3.5f, -9.5f), Vec3(0.5f, 6.3f, -3.5f)), Matrix(), 0.1f);
    file.AddNode("body", {{&body, Kit::Solid(0.16f, 0.17f, 0.19f)}, {&hub, Kit::Solid(0.16f, 0.17f, 0.19f)}});
    file.AddNode("lens", lens, Kit::Solid(0.08f, 0.08f, 0.09f));
    file.AddNode("lens_glass", glassOnAxis, Kit::Solid(0.35f, 0.55f, 0.75f));
    file.AddNode("reels", reels, Kit::Solid(0.72f, 0.7f, 0.66f));
    return file.Bytes();
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    App::Get().CreateLibraries();
    out.Save("ui/camera.qvm", Camera());
    App::Get().DeleteLibraries();
    return out.Finish();
}
