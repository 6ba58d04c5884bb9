// The garden lamps. Each model has exactly one marker node whose name begins with "light_" and names the
// light effect the lamp makes after dark; its mesh is a small square whose first triangle faces where the
// lamp shines, and the lamp takes the marker out before it draws. Parts that glow at half the lamp's colour
// are nodes named with "glass". A path light shining down over its cap, and a spotlight on a stake shining
// up and forward.
#include "common/ImageFiles.h"
#include "common/Output.h"
#include "core/App.h"
#include "modelkit/Art.h"
#include "modelkit/Kit.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Content;
using Kit::Part;

namespace {

// A marker square of side 2 centred on the point, facing along the direction; its first triangle faces the
// same way.
Part Marker(const Vec3& centre, const Vec3& facing) {
    Vec3 n = facing;
    n.Normalize();
    Vec3 side = n.Cross(std::fabs(n.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
    side.Normalize();
    const Vec3 up = side.Cross(n);
    Part part;
    const uint16_t a = part.Vertex(centre - side - up, n, 0, 1);
    const uint16_t b = part.Vertex(centre + side - up, n, 1, 1);
    const uint16_t c = part.Vertex(centre + side + up, n, 1, 0);
    const uint16_t d = part.Vertex(centre - side + up, n, 0, 0);
    part.Quad(a, b, c, d);
    return part;
}

Material Bronze() { return Kit::Solid(0.22f, 0.2f, 0.17f); }
Material Glass() { return Kit::Solid(0.95f, 0.92f, 0.78f); }
Material Black() { return Kit::Solid(0.08f, 0.08f, 0.08f); }

std::vector<uint8_t> PathLight() {
    Kit::ModelFile file("data\\light\\Garden Light1.qvm");
    Part post;
    Kit::Lathe(post, {{3.0f, 0}, {3.0f, 0.6f}, {0.8f, 1.0f}, {0.6f, 3}, {0.6f, 15}, {1.2f, 15.5f}}, 10, Matrix(), 0.1f,
               true, false);
    Part cap;
    Kit::Lathe(cap, {{3.6f, 19}, {3.8f, 19.3f}, {2.2f, 20.8f}, {0.4f, 22.0f}, {0.01f, 22.4f}}, 12, Matrix(), 0.1f, true,
               false);
    Part glass;
    Kit::Lathe(glass, {{1.5f, 15.5f}, {2.4f, 17}, {2.6f, 19}}, 12, Matrix(), 0.1f, false, true);
    file.AddNode("post", post, Bronze());
    file.AddNode("cap", cap, Bronze());
    file.AddNode("lamp_glass", glass, Glass());
    // The light shines down and round from under the cap.
    file.AddNode("light_path", Marker(Vec3(0, 18.5f, 0), Vec3(0, -1, 0)), Glass());
    return file.Bytes();
}

std::vector<uint8_t> SpotLight() {
    Kit::ModelFile file("data\\light\\Garden Light2.qvm");
    Part stake;
    Kit::Lathe(stake, {{0.05f, -4}, {0.5f, 0}, {0.6f, 4}, {0.6f, 6}}, 6, Matrix(), 0.1f, false, true);
    // The housing turns up by 55 degrees towards +Z on a knuckle above the stake.
    Matrix aim = Matrix::RotationX(-0.96f);
    aim.Translate(0, 7, 0);
    Part housing;
    Kit::Lathe(housing, {{0.01f, -1}, {1.2f, -0.5f}, {1.6f, 1}, {1.8f, 5}, {1.9f, 5.4f}}, 12, aim, 0.1f, false, false);
    Part knuckle;
    Kit::Box(knuckle, BoundingBox(Vec3(-0.7f, 5.6f, -0.7f), Vec3(0.7f, 7.6f, 0.7f)), Matrix(), 0.1f);
    Part lens;
    Kit::Lathe(lens, {{1.75f, 5.3f}, {0.01f, 5.35f}}, 12, aim, 0.1f, false, false);
    file.AddNode("stake", stake, Black());
    file.AddNode("knuckle", knuckle, Black());
    file.AddNode("housing", housing, Bronze());
    file.AddNode("lens_glass", lens, Glass());
    const Vec3 forward = Vec3(0, 1, 0).Transform(aim) - Vec3().Transform(aim);
    file.AddNode("light_spot", Marker(Vec3(0, 5.6f, 0).Transform(aim), forward), Glass());
    return file.Bytes();
}

} // namespace

int main(int argc, char** argv) {
    Output out(argc, argv);
    App::Get().CreateLibraries();
    out.Save("light/Garden Light1.qvm", PathLight());
    out.Save("light/Garden Light2.qvm", SpotLight());
    App::Get().DeleteLibraries();
    return out.Finish();
}
