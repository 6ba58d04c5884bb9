// The render pass: camera matrices, the matrix stack, the drawing primitives and the transparent list.
#include "render/RenderContext.h"

#include "core/App.h"
#include "core/Control.h"
#include "core/Settings.h"
#include "core/Units.h"
#include "geometry/Color.h"
#include "geometry/Constants.h"
#include "geometry/Plane.h"
#include "geometry/ScalarMath.h"
#include "geometry/ScreenProjection.h"
#include "render/Device.h"
#include "render/Material.h"
#include "render/RenderItem.h"
#include "render/TextLabelCache.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

namespace {

// The one transparent list of the program and whether a flush is drawing it.
std::vector<RenderItem*> s_transparent;
// While this is set, AddTransparent draws an item at once instead of queueing it, and a nested
// FlushTransparent returns without doing anything. Like the list, it is shared by all contexts, so
// one context can flush what another one queued.
bool s_flushing = false;

// A point in homogeneous clip space, before the division by w.
struct ClipPoint {
    float x, y, z, w;
};

// Multiplies p as a row vector with w = 1, so the translation comes from the fourth row of the
// matrix. The result keeps its w, which OutCode needs.
ClipPoint TransformClip(const Vec3& p, const Matrix& m) {
    return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41, p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
            p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43, p.x * m._14 + p.y * m._24 + p.z * m._34 + m._44};
}

// Leaves out the fourth row, so a direction is turned but not moved. Any scale in the matrix stays
// in the result, so a caller that needs a unit vector must normalize it.
Vec3 TransformDirection(const Vec3& d, const Matrix& m) {
    return {d.x * m._11 + d.y * m._21 + d.z * m._31, d.x * m._12 + d.y * m._22 + d.z * m._32,
            d.x * m._13 + d.y * m._23 + d.z * m._33};
}

// Sets one bit for each clip plane the point lies outside of: 1 left, 2 right, 4 above, 8 below,
// 16 near, 32 far. Comparing with w instead of dividing by it also works for points behind the
// camera, where w is negative. Depth runs from 0 to w, not from -w.
uint32_t OutCode(const ClipPoint& c) {
    uint32_t code = 0;
    if (c.x < -c.w) {
        code |= 1;
    }
    if (c.x > c.w) {
        code |= 2;
    }
    if (c.y > c.w) {
        code |= 4;
    }
    if (c.y < -c.w) {
        code |= 8;
    }
    if (c.z < 0) {
        code |= 16;
    }
    if (c.z > c.w) {
        code |= 32;
    }
    return code;
}

ColorVertex MakeColorVertex(const Vec3& p, uint32_t color) { return {p.x, p.y, p.z, color}; }

} // namespace

void ReverseVec3Vector(std::vector<Vec3>& points) { std::reverse(points.begin(), points.end()); }

RenderContext::RenderContext(const Transform& viewTransform, const Matrix& projectionMatrix)
    : Transform(viewTransform), view(viewTransform.matrix), projection(projectionMatrix) {
    // Has to run before the push below: it computes the two products that the bottom stack entry
    // copies.
    BeginFrame();
    matrixStack.push_back({world, worldView, worldViewProj});
}

RenderContext::~RenderContext() = default;

// Looked up on each call and not kept, so the answer can be null and callers have to test it.
Device* RenderContext::GetDevice() const { return Device::GetCurrent(); }

bool RenderContext::IsFlushingTransparent() { return s_flushing; }

// Brings the matrix products and the camera position up to date first and only then looks for a
// device, so projecting and culling have current matrices even without one. With a device it also
// resets the render states and uploads transforms, lighting and environment.
void RenderContext::BeginFrame() {
    Device* device = GetDevice();
    worldView = world * view;
    worldViewProj = worldView * projection;
    // The inverse of the view transform takes the view-space origin, where the camera sits, back
    // to world space.
    cameraPos = Vec3(0, 0, 0).Transform(inverse);
    if (device == nullptr) {
        return;
    }
    device->RestoreRenderStates();
    device->SetTransforms(world, view, projection, worldView, worldViewProj);
    device->SetEyePos(cameraPos);
    App& app = App::Get();
    Settings* settings = app.GetSettings();
    // The light direction is given in view space. This default runs along the view axis and so
    // follows the camera; only a running walkthrough replaces it with the sun's direction, which
    // is turned from world into view space first.
    Vec3 light(0, 0, 1);
    if (settings != nullptr && app.IsWalkthroughRunning()) {
        light = TransformDirection(settings->GetTimeOfDay().sunDirection, view);
        light.Normalize();
    }
    device->SetLightDir(light);
    // Without settings the device keeps the ambient, diffuse and environment values it already
    // had.
    if (settings == nullptr) {
        return;
    }
    const TimeOfDay& timeOfDay = settings->GetTimeOfDay();
    device->SetLightAmbient(timeOfDay.ambient.x, timeOfDay.ambient.y, timeOfDay.ambient.z);
    device->SetLightDiffuse(timeOfDay.diffuse.x, timeOfDay.diffuse.y, timeOfDay.diffuse.z);
    BindFrameEnvironment();
}

// Binds the cube map if there is one and it has an image, otherwise the flat environment map. That
// choice is made anew on each call, so a cube that gains its image later is picked up by the next
// call.
void RenderContext::BindFrameEnvironment() {
    Device* device = GetDevice();
    const Settings* settings = App::Get().GetSettings();
    if (device == nullptr || settings == nullptr) {
        return;
    }
    auto* cube = static_cast<CubeTexture*>(settings->GetEnvironmentCubeMap());
    if (cube != nullptr) {
        cube->Touch();
    }
    if (cube != nullptr && cube->GetImage() != nullptr) {
        device->SetEnvironmentCube(cube);
    } else {
        device->SetEnvironmentMap(static_cast<Texture*>(settings->GetEnvironmentMap()));
    }
}

// Replaces the current world matrix without recording it on the stack. The next PushMatrix builds
// on the stack's top entry and the next PopMatrix restores from it, so a matrix set here is lost
// at either one.
void RenderContext::SetWorld(const Matrix& objectToWorld) {
    world = objectToWorld;
    worldView = world * view;
    worldViewProj = worldView * projection;
    if (Device* device = GetDevice()) {
        device->SetTransforms(world, view, projection, worldView, worldViewProj);
    }
}

void RenderContext::PushMatrix(const Matrix& local, bool load) {
    // With row vectors the left factor acts first: a point goes through local, then through the
    // parent's world matrix. A local shift of (1, 0, 0) under a parent shift of (0, 0, 5) puts the
    // origin at (1, 0, 5). With load set, the parent is ignored.
    SetWorld(load ? local : local * matrixStack.back().world);
    matrixStack.push_back({world, worldView, worldViewProj});
}

void RenderContext::PopMatrix() {
    // The first entry is the frame's own and stays.
    if (matrixStack.size() > 1) {
        matrixStack.pop_back();
    } else {
        App::Get().Log("RenderContext::PopMatrix: the matrix stack is empty");
    }
    // After the pop, the top is the entry that was current before the matching push. Its stored
    // products are reused, not multiplied again. After one pop too many this is the frame's own
    // entry, which is simply applied again.
    const Pushed& top = matrixStack.back();
    world = top.world;
    worldView = top.worldView;
    worldViewProj = top.worldViewProj;
    if (Device* device = GetDevice()) {
        device->SetTransforms(world, view, projection, worldView, worldViewProj);
    }
}

// Tests the box, given in the space of the current world matrix, against the view volume. It is
// rejected only if all eight corners lie outside the same plane: if each corner has bit 1 set,
// common ends as 1 or more and the result is false. A box near a corner of the view can pass
// although none of it shows, but a visible box is not rejected.
bool RenderContext::BoxInView(const BoundingBox& box) const {
    // All bits start set, so the first AND leaves just the first corner's code. Once no plane is
    // shared by the corners seen so far, the loop can stop early.
    uint32_t common = ~0u;
    for (int corner = 0; corner < 8 && common != 0; ++corner) {
        Vec3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
               (corner & 4) ? box.max.z : box.min.z);
        common &= OutCode(TransformClip(p, worldViewProj));
    }
    return common == 0;
}

namespace {

// Right and bottom are exclusive, one past the last pixel. Without a device the rectangle is a
// default one.
Rect ViewportRect(const Device* device) {
    if (device == nullptr) {
        return {};
    }
    const DeviceViewport& v = device->GetViewport();
    return {int(v.x), int(v.y), int(v.x + v.width), int(v.y + v.height)};
}

} // namespace

// The point is taken in the space of the current world matrix, not always in world space. Callers
// must look at clip before using x and y; DrawEdgeLengths treats 0 as fully in view.
ScreenPoint RenderContext::ProjectPoint(const Vec3& point) const {
    ScreenPoint result;
    const Vec3 screen = ProjectToViewport(point, worldViewProj, ViewportRect(GetDevice()), result.clip);
    result.x = screen.x;
    result.y = screen.y;
    return result;
}

// Goes back through the whole world, view and projection product, so the result is in the space of
// the current world matrix. Drawn under that same matrix, it lands on the given pixel again. The
// matrix is inverted on each call, which matters in long loops.
Vec3 RenderContext::UnprojectScreenPoint(float x, float y, float depth) const {
    Matrix inverseWvp = worldViewProj;
    inverseWvp.Invert();
    return UnprojectFromViewport(Vec3(x, y, depth), inverseWvp, ViewportRect(GetDevice()));
}

// Binds everything a mesh draw needs except the draw call itself. It does not test the device, so
// its callers have to do so first.
void RenderContext::DrawMeshStreams(Material& material, VertexBuffer* vertices, IndexBuffer* indices,
                                    VertexBuffer* lightmapUVs, VertexBuffer* colors) {
    Device* device = GetDevice();
    // A mesh draws with its own streams and no others: one without colours or lightmap coordinates must
    // not take those of a mesh drawn before it, which may be gone by the time it draws.
    device->SetVertexStream(vertices);
    device->SetColorStream(colors);
    device->SetLightmapUVStream(lightmapUVs);
    device->SetIndices(indices);
    device->SetMaterial(material);
    device->SetTexture1(material.lightmapTexture.Get());
    device->SetTexture2(material.nearDetailTexture.Get());
    device->SetTexture3(material.farDetailTexture.Get());
    device->SelectShader(material.shader);
    // The owner's hook comes last, after the textures and shader are set and before the draw call,
    // so what it changes on the device applies to this mesh. If the handle resolves to no control,
    // the material is used as it stands.
    if (Control* owner = ResolveHandle(material.owner)) {
        owner->PrepareMaterial(this, &material);
    }
}

void RenderContext::DrawMesh(Material& material, VertexBuffer* vertices, IndexBuffer* indices, int32_t vertexCount,
                             int32_t triangleCount, VertexBuffer* lightmapUVs, VertexBuffer* colors) {
    if (GetDevice() == nullptr) {
        return;
    }
    DrawMeshStreams(material, vertices, indices, lightmapUVs, colors);
    GetDevice()->DrawIndexed(vertexCount, triangleCount);
}

// Differs from DrawMesh only in the draw call. The count is in triangles, not indices: in a strip,
// n triangles take n + 2 indices.
void RenderContext::DrawMeshStrip(Material& material, VertexBuffer* vertices, IndexBuffer* indices, int32_t vertexCount,
                                  int32_t triangleCount, VertexBuffer* lightmapUVs, VertexBuffer* colors) {
    if (GetDevice() == nullptr) {
        return;
    }
    DrawMeshStreams(material, vertices, indices, lightmapUVs, colors);
    GetDevice()->DrawIndexedStrip(vertexCount, triangleCount);
}

// Each pair of vertices is a separate segment, so fewer than two draw nothing. DrawScreenRect
// relies on this when it has no side to show.
void RenderContext::DrawLineList(const ColorVertex* vertices, int32_t count) {
    Device* device = GetDevice();
    if (device == nullptr || vertices == nullptr || count < 2) {
        return;
    }
    device->SelectShader(ShaderRow::Line2D);
    device->DrawLineList(vertices, count);
}

// Copies the points into a fixed buffer on the stack and draws them piece by piece, so a strip can
// have any length without an allocation.
void RenderContext::DrawLineStrip(const Vec3* points, int32_t count, uint32_t color) {
    Device* device = GetDevice();
    if (device == nullptr || points == nullptr || count < 2) {
        return;
    }
    // If the chunk size were 4, ten points would be drawn as 0 to 3, 3 to 6 and 6 to 9. The loop
    // ends before the last point, so each piece has at least two points.
    ColorVertex chunk[LineStripChunk];
    // Each chunk starts at the last point of the one before, so the strip has no gaps.
    for (int32_t start = 0; start < count - 1; start += LineStripChunk - 1) {
        int32_t length = std::min(LineStripChunk, count - start);
        for (int32_t i = 0; i < length; ++i) {
            chunk[i] = MakeColorVertex(points[start + i], color);
        }
        device->SelectShader(ShaderRow::Line2D);
        device->DrawLineStrip(chunk, length);
    }
}

void RenderContext::DrawBoxEdges(const BoundingBox& box, uint32_t color) {
    Vec3 corners[8];
    // Bit 0 of the index picks x, bit 1 y and bit 2 z, with a set bit meaning the maximum. Corner
    // 5 is therefore (max x, min y, max z). The edge table below depends on this numbering.
    for (int corner = 0; corner < 8; ++corner) {
        corners[corner] = Vec3((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                               (corner & 4) ? box.max.z : box.min.z);
    }
    // Corners that differ in exactly one coordinate bit share an edge.
    static constexpr int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                         {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    ColorVertex vertices[24];
    for (int edge = 0; edge < 12; ++edge) {
        vertices[edge * 2] = MakeColorVertex(corners[edges[edge][0]], color);
        vertices[edge * 2 + 1] = MakeColorVertex(corners[edges[edge][1]], color);
    }
    DrawLineList(vertices, 24);
}

// Outlines a rectangle given in pixels. Its corners are unprojected into the space of the current
// world matrix, because the line drawing transforms its vertices again.
void RenderContext::DrawScreenRect(const Rect& rect, uint32_t color) {
    Device* device = GetDevice();
    if (device == nullptr) {
        return;
    }
    int32_t width = int32_t(device->GetViewport().width);
    int32_t height = int32_t(device->GetViewport().height);
    // Just short of 1, the far end of the depth range, so the lines are not cut off by the far
    // plane.
    constexpr float Depth = 0.999f;
    Vec3 topLeft = UnprojectScreenPoint(float(rect.left), float(rect.top), Depth);
    // Right and bottom are exclusive, so the last pixel inside the rectangle is one less.
    Vec3 topRight = UnprojectScreenPoint(float(rect.right - 1), float(rect.top), Depth);
    Vec3 bottomRight = UnprojectScreenPoint(float(rect.right - 1), float(rect.bottom - 1), Depth);
    Vec3 bottomLeft = UnprojectScreenPoint(float(rect.left), float(rect.bottom - 1), Depth);
    ColorVertex vertices[8];
    int32_t count = 0;
    // Adds the two ends of a side, or nothing if the side is to be left out. Four sides fill the
    // eight vertices exactly.
    auto side = [&](bool inside, const Vec3& a, const Vec3& b) {
        if (inside) {
            vertices[count++] = MakeColorVertex(a, color);
            vertices[count++] = MakeColorVertex(b, color);
        }
    };
    side(rect.left > 0, topLeft, bottomLeft);
    side(rect.right < width - 1, topRight, bottomRight);
    side(rect.top > 0, topLeft, topRight);
    side(rect.bottom < height - 1, bottomLeft, bottomRight);
    // The rectangle lies on the screen, at the back of the depth range: nothing of the scene hides it.
    device->SetLinesOverScene(true);
    DrawLineList(vertices, count);
    // The setting belongs to the device and would otherwise carry over to lines drawn later.
    device->SetLinesOverScene(false);
}

// Text is left out of offscreen rendering, as it is in DrawLabel and DrawEdgeLengths.
void RenderContext::DrawText(int32_t x, int32_t y, const char* text, uint32_t color) {
    Device* device = GetDevice();
    if (device == nullptr || device->IsRenderingOffscreen() || text == nullptr) {
        return;
    }
    if (OverlayFont* font = device->GetOverlayFont()) {
        font->DrawText(x, y, text, color);
    }
}

// Draws the texture around the projected point, with a and b as half its width and height in
// pixels. The size therefore stays the same at any distance.
void RenderContext::DrawScreenSprite(const Vec3& point, Texture* texture, float a, float b, int32_t shaderRow,
                                     uint32_t color) {
    Device* device = GetDevice();
    if (device == nullptr) {
        return;
    }
    ScreenPoint p = ProjectPoint(point);
    // A point beyond the near or far plane is dropped whatever the sprite's size; only crossing a
    // side of the screen is examined further.
    if (p.clip & (ClipNear | ClipFar)) {
        return;
    }
    // A centre off screen still shows when the sprite reaches over the edge it crossed.
    float width = float(device->GetViewport().width);
    float height = float(device->GetViewport().height);
    uint32_t offScreen = p.clip & (ClipLeft | ClipRight | ClipAbove | ClipBelow);
    bool reaches = ((p.clip & ClipLeft) && p.x + a > 0) || ((p.clip & ClipRight) && p.x - a < width) ||
                   ((p.clip & ClipAbove) && p.y + a > 0) || ((p.clip & ClipBelow) && p.y - a < height);
    if (offScreen != 0 && !reaches) {
        return;
    }
    ScreenVertex vertices[4] = {{p.x - a, p.y - b, 1.0f, 1.0f, color, 0.0f, 0.0f},
                                {p.x + a, p.y - b, 1.0f, 1.0f, color, 1.0f, 0.0f},
                                {p.x + a, p.y + b, 1.0f, 1.0f, color, 1.0f, 1.0f},
                                {p.x - a, p.y + b, 1.0f, 1.0f, color, 0.0f, 1.0f}};
    device->SetTexture0(texture);
    device->SelectShader(shaderRow);
    device->DrawScreenFan(vertices, 4);
}

// The source is in texels and the target in pixels. A source left of 32 in a texture 128 wide
// gives u0 = 0.25.
void RenderContext::DrawTexturedQuad(Texture* texture, const Rect& source, const Rect& target, int32_t shaderRow,
                                     uint32_t color) {
    Device* device = GetDevice();
    if (device == nullptr || texture == nullptr) {
        return;
    }
    // At least 1, so that a texture reporting no size does not cause a division by zero.
    float textureWidth = std::max<float>(1.0f, texture->GetWidth());
    float textureHeight = std::max<float>(1.0f, texture->GetHeight());
    float u0 = float(source.left) / textureWidth;
    float u1 = float(source.right) / textureWidth;
    float v0 = float(source.top) / textureHeight;
    float v1 = float(source.bottom) / textureHeight;
    ScreenVertex vertices[4] = {{float(target.left), float(target.top), 1.0f, 1.0f, color, u0, v0},
                                {float(target.right), float(target.top), 1.0f, 1.0f, color, u1, v0},
                                {float(target.right), float(target.bottom), 1.0f, 1.0f, color, u1, v1},
                                {float(target.left), float(target.bottom), 1.0f, 1.0f, color, u0, v1}};
    device->SetTexture0(texture);
    device->SelectShader(shaderRow);
    device->DrawScreenFan(vertices, 4);
}

// Draws a square of half side s that faces the camera. The centre is moved into view space, the
// corners are offset there in x and y, and each is taken back to world space. The point is in
// world space: unlike ProjectPoint, this ignores the current world matrix.
void RenderContext::DrawBillboard(const Vec3& point, Texture* texture, float s, float angle, float alpha) {
    Device* device = GetDevice();
    if (device == nullptr) {
        return;
    }
    Vec3 centre = point.Transform(matrix);
    Vec2 offsets[4] = {{-s, -s}, {-s, s}, {s, s}, {s, -s}};
    static constexpr float uvs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    uint32_t color = Color(1.0f, 1.0f, 1.0f, alpha).ToArgb();
    float cosine = std::cos(angle);
    float sine = std::sin(angle);
    SpriteVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 o = offsets[i];
        if (angle != 0.0f) {
            // Turns the offset about the view axis, with the angle in radians. A quarter turn
            // takes (-1, -1) to (1, -1).
            o = Vec2(o.x * cosine - o.y * sine, o.x * sine + o.y * cosine);
        }
        Vec3 corner = Vec3(centre.x + o.x, centre.y + o.y, centre.z).Transform(inverse);
        vertices[i] = {corner.x, corner.y, corner.z, color, uvs[i][0], uvs[i][1]};
    }
    device->SetTexture0(texture);
    device->DrawSpriteFan(vertices, 4);
}

// Draws the text along the screen segment from a to b, centred on it lengthwise and set to one
// side. The text keeps its own size, so the segment gives only position and direction.
void RenderContext::DrawLabel(const char* text, const Vec2& a, const Vec2& b, uint32_t color) {
    Device* device = GetDevice();
    TextLabelCache* cache = GetTextLabelCache();
    if (device == nullptr || device->IsRenderingOffscreen() || cache == nullptr || text == nullptr) {
        return;
    }
    Vec2 d = b.Subtract(a);
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    // For a segment of almost no length, d stays near zero instead of being divided by it, and the
    // label is centred on the point.
    if (length > 1e-6f) {
        d = Vec2(d.x / length, d.y / length);
    }
    float angle = WrapAngle2Pi(HeadingAngle(Vec3(d.x, 0.0f, d.y)));
    // Text never reads upside down: a segment pointing left is labelled as if it pointed right.
    if (angle > Pi / 2 && angle < 3 * Pi / 2) {
        angle += Pi;
    }
    int32_t size[2] = {0, 0};
    Texture* texture = cache->Render(0, text, size);
    if (texture == nullptr) {
        return;
    }
    float w = float(size[0] + 1);
    float h = float(size[1] + 1);
    float hw = w / 2;
    float hh = h / 2;
    // The text may fill only part of its texture, so the coordinates stop at its extent: 50 texels
    // of a texture 128 wide give about 0.39.
    float tu = w / std::max<float>(1.0f, texture->GetWidth());
    float tv = h / std::max<float>(1.0f, texture->GetHeight());
    // Moves the centre by half the label's height at right angles to the segment, so that the text
    // lies beside the line and not across it. From (0, 0) to (100, 0) with hh = 8 the centre is
    // (50, 8). The shift uses d, not the angle, so turning the text upright does not change its
    // side, but swapping a and b does.
    Vec2 centre((a.x + b.x) / 2 - d.y * hh, (a.y + b.y) / 2 + d.x * hh);
    float cosine = std::cos(-angle);
    float sine = std::sin(-angle);
    Vec2 corners[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    static constexpr float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    ScreenVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 c = corners[i];
        vertices[i] = {centre.x + c.x * cosine - c.y * sine,
                       centre.y + c.x * sine + c.y * cosine,
                       1.0f,
                       1.0f,
                       color,
                       uvs[i][0] * tu,
                       uvs[i][1] * tv};
    }
    device->SetTexture0(texture);
    device->SelectShader(ShaderRow::Sprite2D);
    device->DrawScreenFan(vertices, 4);
}

// Labels each edge with its length. The number is measured on the points as given, while the
// position comes from the points after m and the optional flattening, so a scale in m or a dropped
// height does not alter the text.
void RenderContext::DrawEdgeLengths(const std::vector<Vec3>& points, const Matrix& m, bool closed, bool flatten) {
    Device* device = GetDevice();
    if (device == nullptr || device->IsRenderingOffscreen() || points.size() < 2) {
        return;
    }
    std::vector<Vec3> lengths = points;
    std::vector<Vec3> placed = points;
    for (Vec3& p : placed) {
        p = p.Transform(m);
        if (flatten) {
            p.y = 0.0f;
        }
    }
    // A closed outline is labelled the same whichever way round it runs.
    std::vector<std::pair<size_t, size_t>> edges;
    if (closed) {
        Plane plane = PlaneFromPolygon(placed.data(), int(placed.size()));
        // The direction of an edge decides on which side DrawLabel puts its text, so outlines are
        // brought to one winding. Both lists are reversed together, because the same index must
        // mean the same point in each.
        if (plane.normal.y < 0) {
            ReverseVec3Vector(lengths);
            ReverseVec3Vector(placed);
        }
        // The closing edge, from the last point back to the first.
        edges.emplace_back(placed.size() - 1, 0);
    }
    for (size_t i = 0; i + 1 < placed.size(); ++i) {
        edges.emplace_back(i, i + 1);
    }
    for (const auto& [from, to] : edges) {
        Vec3 d = placed[to].Subtract(placed[from]);
        d.Normalize();
        Vec3 mid = placed[from].Add(placed[to]).MulScalar(0.5f);
        // Two points one unit either side of the middle are enough to give the label its place and
        // direction on screen. If either is out of view the edge gets no label, even if part of it
        // is visible.
        ScreenPoint ahead = ProjectPoint(mid.Add(d));
        ScreenPoint behind = ProjectPoint(mid.Subtract(d));
        if (ahead.clip != 0 || behind.clip != 0) {
            continue;
        }
        float edgeLength = lengths[to].Distance(lengths[from]);
        std::string label = FormatMeasurement(UnitKind::Length, edgeLength, 1);
        DrawLabel(label.c_str(), Vec2(behind.x, behind.y), Vec2(ahead.x, ahead.y), White);
    }
}

// Draws a long triangle with its base centred on from and its tip at to, turned about its own axis
// towards the camera. With length 10 and ratio 0.2, w is 1 and the base is 2 wide. Without a
// length there is no direction, so nothing is drawn.
void RenderContext::DrawArrow(const Vec3& from, const Vec3& to, float widthRatio, uint32_t color) {
    Vec3 d = to.Subtract(from);
    float length = d.Length();
    if (length <= 1e-6f) {
        return;
    }
    float w = length * widthRatio * 0.5f;
    // The camera seen from the arrow's own frame, flattened onto the plane across the arrow, gives the
    // turn about the arrow's axis that shows the triangle's face.
    Matrix lookAt;
    lookAt.LookAt(from, to, Vec3(0, 1, 0));
    Vec3 camera = cameraPos.Transform(lookAt);
    camera.z = 0.0f;
    float turn = PitchAngle(camera) + Pi / 2;
    if (camera.x > 0) {
        turn = -turn;
    }
    Matrix frame;
    frame.OrientTowards(from, to, Vec3(0, 1, 0));
    // The turn about z comes first, while the arrow's axis still is z; the frame then points that
    // axis at the target.
    Matrix placement = Matrix::RotationZ(turn) * frame;
    // The first point is repeated at the end to close the triangle, since a line strip does not
    // close itself.
    Vec3 outline[4] = {{-w, 0, 0}, {0, 0, length}, {w, 0, 0}, {-w, 0, 0}};
    placement.TransformPoints(outline, 4);
    DrawLineStrip(outline, 4, color);
}

void RenderContext::DrawDirectionArrow(const Vec3& from, const Vec3& to, float size, uint32_t color, DrapeMode drape) {
    Vec3 d = to.Subtract(from);
    float length = d.Normalize();
    // The glyph in its own frame: the tip at the origin pointing along +z, barbs behind it, the shaft
    // reaching back along -z.
    std::vector<Vec3> glyph = {{-2, 0, -20}, {-2, 0, -10}, {-5, 0, -11}, {0, 0, 0},
                               {5, 0, -11},  {2, 0, -10},  {2, 0, -20}};
    for (Vec3& p : glyph) {
        p.x *= size;
        p.z *= size;
    }
    // The shaft reaches back over the whole distance but is at least 20 times size long. At size
    // 1, a distance of 50 gives a tail at -50, and a distance of 5 gives -20, which lies behind
    // the start. Only the two end points move, so the head keeps its proportions.
    float tail = -std::max(20.0f * size, length);
    glyph.front().z = tail;
    glyph.back().z = tail;
    Matrix frame;
    // The frame sits at the target, so the glyph's origin, its tip, lands exactly there.
    frame.OrientTowards(to, to.Add(d), Vec3(0, 1, 0));
    std::vector<float> sharp(glyph.size(), 1.0f);
    std::vector<Vec3> outline;
    SampleSpline(glyph, sharp.data(), outline, true, &frame, drape, SplineSamplesPerSegment);
    DrawLineStrip(outline.data(), int32_t(outline.size()), color);
}

// Takes ownership of the item, which is deleted once drawn, so the caller must not use it
// afterwards. An item added during a flush is drawn immediately, in the order it arrives and not
// sorted by distance.
void RenderContext::AddTransparent(RenderItem* item) {
    if (item == nullptr) {
        return;
    }
    if (s_flushing) {
        item->Draw(*this);
        delete item;
        return;
    }
    s_transparent.push_back(item);
}

// Draws and deletes all queued items from the farthest to the nearest, so that each one blends
// over what lies behind it. Their distance values must be set before this call.
void RenderContext::FlushTransparent() {
    if (s_flushing) {
        return;
    }
    s_flushing = true;
    while (!s_transparent.empty()) {
        std::vector<RenderItem*> items;
        // Takes the items out of the shared list before any is drawn, so code run by Draw does not
        // touch the vector being walked.
        items.swap(s_transparent);
        std::stable_sort(items.begin(), items.end(),
                         [](const RenderItem* x, const RenderItem* y) { return x->distance < y->distance; });
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            (*it)->Draw(*this);
            delete *it;
        }
    }
    s_flushing = false;
}

// Counts the items still waiting. During a flush the ones being drawn have already left the list
// and are not included.
size_t RenderContext::GetTransparentCount() { return s_transparent.size(); }
