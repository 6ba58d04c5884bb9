// One render pass: the camera (view and projection with the derived world-view and world-view-projection
// matrices, a world matrix stack, the camera position) and the drawing primitives through which objects
// put meshes, lines, screen sprites, billboards, labels and arrows on the current device. Transparent
// things are queued as render items and drawn far to near by FlushTransparent.
#pragma once

#include "geometry/BoundingBox.h"
#include "geometry/Matrix.h"
#include "geometry/Rect.h"
#include "geometry/Spline.h"
#include "geometry/Vector.h"
#include "render/Forward.h"
#include "render/Transform.h"
#include "render/VertexFormats.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class IndexBuffer;
class RenderItem;
class VertexBuffer;

// Where a world point lands on the screen, and on which sides of the view volume it lies.
struct ScreenPoint {
    float x = 0.0f;
    float y = 0.0f;
    uint32_t clip = 0;
};
constexpr uint32_t ClipLeft = 0x01;
constexpr uint32_t ClipRight = 0x02;
constexpr uint32_t ClipAbove = 0x04;
constexpr uint32_t ClipBelow = 0x08;
constexpr uint32_t ClipNear = 0x10;
constexpr uint32_t ClipFar = 0x20;

// Reverses the points in place.
void ReverseVec3Vector(std::vector<Vec3>& points);

class RenderContext : public Transform {
public:
    static constexpr int32_t LineStripChunk = 100;
    static constexpr uint32_t White = 0xFFFFFFFF;

    // Copies the view, takes the projection and starts the frame on the current device.
    RenderContext(const Transform& viewTransform, const Matrix& projectionMatrix);
    ~RenderContext();

    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Resets the device's states and sets the camera, light and environment map of the frame. While the
    // walkthrough runs (App::IsWalkthroughRunning) the time of day's sun lights the frame; otherwise the
    // light comes from the camera.
    void BeginFrame();
    // The frame's environment map: the time of day's cube when it loaded, else its flat map. For drawing
    // that bound a map of its own and gives the frame's back.
    void BindFrameEnvironment();
    void SetWorld(const Matrix& objectToWorld);
    // With load the matrix becomes the new top; otherwise it is applied before the current top.
    void PushMatrix(const Matrix& local, bool load);
    void PopMatrix();
    // False only when the whole box lies outside one side of the view volume.
    bool BoxInView(const BoundingBox& box) const;

    // The screen position of a world point under the current world matrix.
    ScreenPoint ProjectPoint(const Vec3& point) const;
    // The world point under a pixel at a normalised depth (0 near, 1 far).
    Vec3 UnprojectScreenPoint(float x, float y, float depth) const;

    // ---- Drawing; everything goes to the current device ----
    void DrawMesh(Material& material, VertexBuffer* vertices, IndexBuffer* indices, int32_t vertexCount,
                  int32_t triangleCount, VertexBuffer* lightmapUVs, VertexBuffer* colors);
    void DrawMeshStrip(Material& material, VertexBuffer* vertices, IndexBuffer* indices, int32_t vertexCount,
                       int32_t triangleCount, VertexBuffer* lightmapUVs, VertexBuffer* colors);
    void DrawLineList(const ColorVertex* vertices, int32_t count);
    // Sent in chunks of at most LineStripChunk points that share their boundary points.
    void DrawLineStrip(const Vec3* points, int32_t count, uint32_t color);
    void DrawBoxEdges(const BoundingBox& box, uint32_t color);
    // The sides of the rectangle that lie inside the viewport.
    void DrawScreenRect(const Rect& rect, uint32_t color);
    // Overlay text at a pixel position; nothing off screen.
    void DrawText(int32_t x, int32_t y, const char* text, uint32_t color);
    // A quad of half width a and half height b centred on the projected point.
    void DrawScreenSprite(const Vec3& point, Texture* texture, float a, float b, int32_t shaderRow, uint32_t color);
    void DrawTexturedQuad(Texture* texture, const Rect& source, const Rect& target, int32_t shaderRow, uint32_t color);
    // A camera-facing square; the caller has selected the shader.
    void DrawBillboard(const Vec3& point, Texture* texture, float halfSize, float angle, float alpha);
    // The text centred above the segment from a to b and turned along it, never upside down.
    void DrawLabel(const char* text, const Vec2& a, const Vec2& b, uint32_t color);
    // The length of every edge at its midpoint, in the user's units.
    void DrawEdgeLengths(const std::vector<Vec3>& points, const Matrix& matrix, bool closed, bool flatten);
    // A triangle outline from one point to another, its face turned to the camera.
    void DrawArrow(const Vec3& from, const Vec3& to, float widthRatio, uint32_t color);
    // A flat arrow glyph lying on the ground with its tip at `to` and its tail reaching back to `from`
    // (at least 20 units times the size), its outline optionally draped on the surface.
    void DrawDirectionArrow(const Vec3& from, const Vec3& to, float size, uint32_t color, DrapeMode drape);

    // ---- The transparent list ----

    // Queues the item (the list owns it); while a flush runs, draws it at once and deletes it.
    void AddTransparent(RenderItem* item);
    // Draws the queued items far to near, deleting each after it is drawn.
    void FlushTransparent();
    // The items waiting on the list.
    static size_t GetTransparentCount();
    // Whether FlushTransparent is drawing the list right now.
    static bool IsFlushingTransparent();

    const Matrix& GetWorld() const { return world; }
    const Matrix& GetView() const { return view; }
    const Matrix& GetProjection() const { return projection; }
    const Matrix& GetWorldViewProj() const { return worldViewProj; }
    const Vec3& GetCameraPos() const { return cameraPos; }
    std::vector<Matrix>& GetBonePalette() { return bonePalette; }

private:
    void DrawMeshStreams(Material& material, VertexBuffer* vertices, IndexBuffer* indices, VertexBuffer* lightmapUVs,
                         VertexBuffer* colors);
    Device* GetDevice() const;

    Matrix world;
    Matrix view;
    Matrix worldView;
    Matrix worldViewProj;
    Matrix projection;
    // Each pushed matrix with its products with the view and the projection, which stay for the pass: a
    // pop takes them back as they were instead of multiplying again for every node drawn.
    struct Pushed {
        Matrix world;
        Matrix worldView;
        Matrix worldViewProj;
    };
    std::vector<Pushed> matrixStack;
    std::vector<Matrix> bonePalette;
    Vec3 cameraPos;
};
