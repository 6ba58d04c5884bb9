// Drawing control-point outlines: the curve, the point markers and the edge lengths, deferred to the
// far-to-near list so that they lie over the scene.
#include "document/ControlPointOutline.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/SceneHost.h"
#include "render/Material.h"
#include "render/PolylineDraw.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"

namespace {

// Used for both dimensions of the sprite, so the marker is square.
constexpr float MarkerHalfSize = 8.0f;

// The deferred draw of one outline; the outline lives at least until the frame's flush.
class OutlineRenderItem : public RenderItem {
public:
    OutlineRenderItem(const ControlPointOutline& drawn, bool withMarkers, bool withLengths, uint32_t curveColor)
        : RenderItem(0.0f), outline(drawn), markers(withMarkers), lengths(withLengths), color(curveColor) {}
    void Draw(RenderContext& context) override { outline.Render(context, markers, lengths, color); }

private:
    // A reference, not a copy: the flush draws the outline as it is then, not as it was when
    // queued.
    const ControlPointOutline& outline;
    bool markers;
    bool lengths;
    uint32_t color;
};

// Touches the texture on every call, and passes a null on to the caller when there is none.
Texture* MarkerTexture(const char* file) {
    Texture* texture = GetTexture(file, false);
    if (texture != nullptr) {
        texture->Touch();
    }
    return texture;
}

} // namespace

void ControlPointOutline::DrawPointMarkers(RenderContext& context) const {
    Texture* plain = MarkerTexture(PointMarkerFile);
    Texture* marked = MarkerTexture(SelectedPointMarkerFile);
    for (int32_t i = 0; i < GetPointCount(); ++i) {
        context.DrawScreenSprite(GetPoint(i), IsPointSelected(i) ? marked : plain, MarkerHalfSize, MarkerHalfSize,
                                 ShaderRow::Sprite2D, RenderContext::White);
    }
}

// Runs twice for one drawing: the first call only queues an item, and that item's Draw calls back
// here during the flush, when the drawing is done.
void ControlPointOutline::Render(RenderContext& context, bool markers, bool lengths, uint32_t color) const {
    const Settings* settings = App::Get().GetSettings();
    const SceneHost* scene = GetSceneHost();
    // Edge lengths need the caller's request, the automatic dimension setting and point mode
    // together. The test is repeated at the flush, where it can only turn them off.
    lengths = lengths && settings != nullptr && settings->IsAutoDim() && scene != nullptr && scene->IsPointMode();
    if (!RenderContext::IsFlushingTransparent()) {
        context.AddTransparent(new OutlineRenderItem(*this, markers, lengths, color));
        return;
    }
    // The curve goes first, so the markers and lengths are drawn after it.
    DrawPolyline(context, curve, color);
    if (markers) {
        DrawPointMarkers(context);
    }
    if (lengths) {
        // The points are stored untransformed, so the matrix goes with them.
        context.DrawEdgeLengths(points, matrix, closed, true);
    }
}
