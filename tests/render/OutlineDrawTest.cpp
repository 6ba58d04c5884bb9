// Drawing polylines and control-point outlines: the strips sent to the device, the point markers and the
// deferral to the far-to-near list.
#include "support/RenderTestSupport.h"

#include "document/ControlPointOutline.h"
#include "geometry/Polyline.h"
#include "render/Material.h"
#include "render/PolylineDraw.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

namespace {

class OutlineDrawTest : public RenderTest {};

TEST_F(OutlineDrawTest, PolylineStripsAndClosingSegment) {
    RenderContext context{Transform(), Matrix()};
    Polyline line;
    line.points = {Vec3(0, 0, 0), Vec3(1, 0, 0)};
    DrawPolyline(context, line, 0xFF00FF00);
    // The two-point line is still marked as the polyline constructor left it; the count alone
    // stops the draw.
    EXPECT_TRUE(device->lineStrips.empty()); // fewer than 3 points draw nothing

    line.points.push_back(Vec3(1, 0, 1));
    line.closed = false;
    DrawPolyline(context, line, 0xFF00FF00);
    ASSERT_EQ(device->lineStrips.size(), 1u);
    EXPECT_EQ(device->lineStrips[0].size(), 3u);

    line.closed = true;
    DrawPolyline(context, line, 0xFF00FF00);
    // The recorder keeps the strip of the open draw. The closed draw adds two more, the three
    // points and then the closing segment, so 1 + 2 = 3 and the closing segment is at index 2.
    ASSERT_EQ(device->lineStrips.size(), 3u);
    const std::vector<ColorVertex>& closing = device->lineStrips[2];
    ASSERT_EQ(closing.size(), 2u);
    // The closing segment runs from the last point (1, 0, 1) back to the first (0, 0, 0), in the
    // colour of the line.
    EXPECT_EQ(closing[0].x, 1.0f);
    EXPECT_EQ(closing[0].z, 1.0f);
    EXPECT_EQ(closing[1].x, 0.0f);
    EXPECT_EQ(closing[1].color, 0xFF00FF00u);
}

TEST_F(OutlineDrawTest, OutlineDefersThenDrawsCurveAndMarkers) {
    reader.AddImage(ControlPointOutline::PointMarkerFile, Platform::Image(16, 16, 0xFFFFFFFF));
    reader.AddImage(ControlPointOutline::SelectedPointMarkerFile, Platform::Image(16, 16, 0xFFFF6020));
    Matrix view;
    // The camera looks straight down, so the up vector is +z; the usual +y would be parallel to
    // the view direction and leave the view without a sideways axis.
    view.LookAt(Vec3(0, 100, 0), Vec3(0, 0, 0), Vec3(0, 0, 1));
    // From 100 units up, points at -10 and 10 land at -0.1 and 0.1 and the depth at 0.1, well
    // inside the clip volume, so no marker is lost off screen.
    Matrix projection = Matrix::Scaling(0.01f, 0.01f, 0.001f);
    RenderContext context{Transform(view), projection};

    ControlPointOutline outline;
    outline.Set(Matrix::Identity(), {Vec3(-10, 0, -10), Vec3(10, 0, -10), Vec3(0, 0, 10)}, nullptr, true, nullptr);
    outline.GetCurve().SetSpline(outline.GetLocalPoints(), nullptr, nullptr, true, DrapeMode::None);
    outline.SetPointSelected(1, true);

    outline.Render(context, true, true, 0xFFFFFFFF);
    // Render only queues the outline as one transparent entry; the strips and markers reach the
    // device when the list is flushed.
    EXPECT_TRUE(device->lineStrips.empty());
    EXPECT_EQ(RenderContext::GetTransparentCount(), 1u);
    context.FlushTransparent();
    // The closed curve as one strip and its closing segment, then one marker per point.
    ASSERT_EQ(device->lineStrips.size(), 2u);
    // The strip follows the points of the spline, not the three control points, so its length is
    // compared with the curve's own.
    EXPECT_EQ(device->lineStrips[0].size(), outline.GetCurve().points.size());
    ASSERT_EQ(device->screenFans.size(), 3u);
    // The first two corners of a marker's fan are 16 pixels apart, the width of the marker image.
    EXPECT_EQ(device->screenFans[0][1].x - device->screenFans[0][0].x, 16.0f);
    Texture* selected = FindTexture(ControlPointOutline::SelectedPointMarkerFile);
    ASSERT_NE(selected, nullptr);
    std::vector<std::string> shaders = device->CallsStartingWith("SelectShader");
    // The markers are drawn after the curve, so the last shader selected is the one for 2D
    // sprites.
    EXPECT_EQ(shaders.back(), "SelectShader " + std::to_string(ShaderRow::Sprite2D));
}

} // namespace
