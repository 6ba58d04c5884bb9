// The Add tools' drawing over the 3D image.
#include "edittools/EditToolsLocal.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ControlPointOutline.h"
#include "geometry/Matrix.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"

namespace {

constexpr const char* FirstPointMarkerFile = "data\\ui\\FirstCtrlPoint.tga";

// Wraps a callable as a render item so that it can wait on the far-to-near list. The callable may
// run after the function that made it has returned, so it must not capture references to that
// function's locals.
class DeferredDraw final : public RenderItem {
public:
    explicit DeferredDraw(std::function<void(RenderContext&)> drawing) : draw(std::move(drawing)) {}
    void Draw(RenderContext& context) override { draw(context); }

private:
    std::function<void(RenderContext&)> draw;
};

Texture* Marker(const char* file) {
    Texture* texture = GetTexture(file, false);
    if (texture != nullptr) {
        texture->Touch();
    }
    return texture;
}

} // namespace

namespace EditToolDrawing {

// During the flush the drawing runs directly instead of being added to the list that is being
// worked through. Without a context the drawing is dropped.
void Defer(RenderContext* context, std::function<void(RenderContext&)> draw) {
    if (context == nullptr) {
        return;
    }
    if (RenderContext::IsFlushingTransparent()) {
        draw(*context);
        return;
    }
    context->AddTransparent(new DeferredDraw(std::move(draw)));
}

// Three points give two segments from the strip, and closed adds the third from the last point to
// the first. Fewer than two points draw nothing.
void DrawLine(RenderContext& context, const std::vector<Vec3>& points, bool closed) {
    if (points.size() < 2) {
        return;
    }
    context.DrawLineStrip(points.data(), static_cast<int32_t>(points.size()), LineColor);
    if (closed) {
        const Vec3 closing[2] = {points.back(), points.front()};
        context.DrawLineStrip(closing, 2, LineColor);
    }
}

void DrawHandles(RenderContext& context, const std::vector<Vec3>& points, bool markFirst) {
    Texture* handle = Marker(ControlPointOutline::PointMarkerFile);
    // Without markFirst the first point shares the ordinary handle, so the loop needs no second
    // case and the marker file is not requested.
    Texture* first = markFirst ? Marker(FirstPointMarkerFile) : handle;
    for (size_t i = 0; i < points.size(); ++i) {
        context.DrawScreenSprite(points[i], i == 0 ? first : handle, HandleHalfSize, HandleHalfSize,
                                 ShaderRow::Sprite2D, RenderContext::White);
    }
}

// Edge lengths depend on the automatic dimension setting, and missing settings count as off. The
// points are already in world space, hence the identity matrix.
void DrawLengths(RenderContext& context, const std::vector<Vec3>& points, bool closed) {
    const Settings* settings = App::Get().GetSettings();
    if (settings != nullptr && settings->IsAutoDim()) {
        context.DrawEdgeLengths(points, Matrix::Identity(), closed, false);
    }
}

} // namespace EditToolDrawing
