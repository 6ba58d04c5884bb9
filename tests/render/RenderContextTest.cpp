// The render context: the far-to-near transparent list, line strip chunks, screen sprites at the
// viewport's edges, box culling, the matrix stack and labels that never read upside down.
#include "render/RenderContext.h"

#include "core/App.h"
#include "core/Settings.h"
#include "geometry/Constants.h"
#include "render/RenderItem.h"
#include "render/TextLabelCache.h"
#include "render/TextureLibrary.h"
#include "support/RenderTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Writes its distance to a shared list when drawn, so the list shows the drawing order. It can
// also queue a second item from inside its own Draw, to show what the context does with items
// added during a flush.
class RecordedItem : public RenderItem {
public:
    // The list is held by reference and must outlive every item that is queued.
    RecordedItem(float at, std::vector<float>& drawn, RenderItem* queueWhileDrawing = nullptr)
        : RenderItem(at), order(drawn), queued(queueWhileDrawing) {}
    void Draw(RenderContext& context) override {
        order.push_back(distance);
        if (queued != nullptr) {
            // The pointer is cleared before the call is made, so the item is handed over once,
            // even if this one were drawn again.
            context.AddTransparent(std::exchange(queued, nullptr));
            // The item queued during the flush has already been drawn.
            order.push_back(-1.0f);
        }
    }

private:
    std::vector<float>& order;
    RenderItem* queued;
};

TEST_F(RenderTest, TransparentItemsAreDrawnFarToNear) {
    RenderContext context{Transform(), Matrix()};
    std::vector<float> drawn;
    context.AddTransparent(new RecordedItem(50, drawn));
    // When the item at 100 is drawn it adds the one at 75, which is drawn at once and not kept for
    // its turn. That gives 100, 75, then the marker -1, then 50 and 10; a postponed item would put
    // the marker before the 75.
    context.AddTransparent(new RecordedItem(100, drawn, new RecordedItem(75, drawn)));
    context.AddTransparent(new RecordedItem(10, drawn));
    // The item at 75 is not queued yet, so three are waiting. The count is static and belongs to
    // no single context.
    EXPECT_EQ(RenderContext::GetTransparentCount(), 3u);
    context.FlushTransparent();
    EXPECT_EQ(drawn, (std::vector<float>{100, 75, -1, 50, 10}));
    EXPECT_EQ(RenderContext::GetTransparentCount(), 0u);
    // A second flush finds the list empty and draws nothing again.
    context.FlushTransparent();
    EXPECT_EQ(drawn.size(), 5u);
}

// A strip is cut into pieces of at most 100 points, and each piece starts with the last point of
// the one before, or a gap would show. 250 points give 0 to 99, 99 to 198 and 198 to 249, the last
// with 52 points.
TEST_F(RenderTest, LineStripsGoInChunksSharingTheirEnds) {
    RenderContext context{Transform(), Matrix()};
    std::vector<Vec3> points;
    for (int i = 0; i < 250; ++i) {
        points.emplace_back(float(i), 0.0f, 0.0f);
    }
    context.DrawLineStrip(points.data(), 250, 0xFF00FF00);
    ASSERT_EQ(device->lineStrips.size(), 3u);
    EXPECT_EQ(device->lineStrips[0].size(), 100u);
    EXPECT_EQ(device->lineStrips[1].size(), 100u);
    EXPECT_EQ(device->lineStrips[2].size(), 52u);
    EXPECT_EQ(device->lineStrips[1].front().x, 99.0f);
    EXPECT_EQ(device->lineStrips[2].front().x, 198.0f);
    EXPECT_EQ(device->lineStrips[2].back().x, 249.0f);
    EXPECT_EQ(device->lineStrips[0][5].color, 0xFF00FF00u);
    EXPECT_EQ(device->GetShaderRow(), 16);

    // A single point makes no line and adds no strip.
    context.DrawLineStrip(points.data(), 1, 0);
    // One point more than a full piece still needs a second strip, made of points 99 and 100,
    // which brings the total to five.
    context.DrawLineStrip(points.data(), 101, 0);
    ASSERT_EQ(device->lineStrips.size(), 5u);
    EXPECT_EQ(device->lineStrips[4].size(), 2u);
}

struct SpriteCase {
    float screenX;
    float screenY;
    // The reach to either side of the centre; the half height is 4 in every case.
    float halfWidth;
    bool drawn;
};

class ScreenSprites : public RenderTest, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(ScreenSprites, ShowWhileTheyReachIntoTheViewport) {
    const SpriteCase& c = GetParam();
    // With identity matrices clip space is world space: x -1..1 spans the 640 pixels.
    RenderContext context{Transform(), Matrix()};
    // Turns pixels into clip space, with y flipped because it grows downwards on the screen and
    // upwards in clip space. Pixel (320, 240) becomes (0, 0), and the depth of 0.5 lies between
    // the near and far planes.
    Vec3 point(c.screenX / 640.0f * 2.0f - 1.0f, 1.0f - c.screenY / 480.0f * 2.0f, 0.5f);
    context.DrawScreenSprite(point, nullptr, c.halfWidth, 4.0f, 17, 0xFFFFFFFF);
    ASSERT_EQ(device->screenFans.size(), c.drawn ? 1u : 0u);
    if (c.drawn) {
        const auto& fan = device->screenFans[0];
        // The fan starts at the left side, and its third vertex is the lower right corner, where u
        // is 1.
        EXPECT_NEAR(fan[0].x, c.screenX - c.halfWidth, 1e-3);
        EXPECT_NEAR(fan[2].y, c.screenY + 4.0f, 1e-3);
        EXPECT_EQ(fan[2].u, 1.0f);
        EXPECT_EQ(device->GetShaderRow(), 17);
    }
}

// At x -10 a half width of 16 reaches pixel 6 and shows, while 8 stops at -2. At x 650 the left
// side lies at 634 or at 642, inside or outside the 640 pixels. Above the top, a centre at y -10
// is still drawn with half width 16, and one at -20 is not.
INSTANTIATE_TEST_SUITE_P(Cases, ScreenSprites,
                         ::testing::Values(SpriteCase{-10, 240, 16, true}, SpriteCase{-10, 240, 8, false},
                                           SpriteCase{320, 240, 1, true}, SpriteCase{650, 240, 16, true},
                                           SpriteCase{650, 240, 8, false}, SpriteCase{320, -20, 16, false},
                                           SpriteCase{320, -10, 16, true}));

TEST_F(RenderTest, ScreenSpritesBehindTheCameraAreSkipped) {
    RenderContext context{Transform(), Matrix()};
    // Both points project to the middle of the screen, so only their depth, below 0 here and above
    // 1 in the next call, can rule them out.
    context.DrawScreenSprite(Vec3(0, 0, -0.5f), nullptr, 16, 16, 17, 0);
    context.DrawScreenSprite(Vec3(0, 0, 1.5f), nullptr, 16, 16, 17, 0);
    EXPECT_TRUE(device->screenFans.empty());
}

// A left-handed perspective looking along +z, near plane 1, far plane 100.
Matrix Perspective() {
    float n = 1.0f;
    float f = 100.0f;
    // Points are rows multiplied from the left, so the fourth column copies z into w. Depth is
    // then 0 at z 1 and 1 at z 100, and a point is within the sides while x and y are no larger
    // than z.
    return Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, f / (f - n), 1, 0, 0, -n * f / (f - n), 0);
}

TEST_F(RenderTest, BoxesOutsideOneSideOfTheViewAreCulled) {
    RenderContext context{Transform(), Perspective()};
    EXPECT_FALSE(context.BoxInView(BoundingBox(Vec3(-1, -1, -10), Vec3(1, 1, -5))));
    // The box begins behind the eye and ends in front of it. Its corners lie on both sides of the
    // near plane, so no single side has all of them outside.
    EXPECT_TRUE(context.BoxInView(BoundingBox(Vec3(-1, -1, -1), Vec3(1, 1, 5))));
    EXPECT_TRUE(context.BoxInView(BoundingBox(Vec3(-1, -1, 10), Vec3(1, 1, 20))));
    // At its far end, z 20, the view reaches only to x -20, and the box ends at -30.
    EXPECT_FALSE(context.BoxInView(BoundingBox(Vec3(-50, -1, 10), Vec3(-30, 1, 20))));
    EXPECT_FALSE(context.BoxInView(BoundingBox(Vec3(-1, -1, 150), Vec3(1, 1, 200))));
}

TEST_F(RenderTest, MatrixStackComposesAndRestoresTheWorld) {
    RenderContext context{Transform(), Matrix()};
    Matrix parent;
    parent.SetTranslation(10, 0, 0);
    Matrix child = Matrix::Scaling(2, 2, 2);
    context.PushMatrix(parent, true);
    // The pushed matrix works before the ones below it: 1 is scaled to 2 and then moved to 12. The
    // other order would give 22.
    context.PushMatrix(child, false);
    Vec3 p = Vec3(1, 0, 0).Transform(device->lastWorld);
    EXPECT_FLOAT_EQ(p.x, 12.0f);
    context.PopMatrix();
    EXPECT_FLOAT_EQ(Vec3(1, 0, 0).Transform(device->lastWorld).x, 11.0f);
    context.PopMatrix();
    // One pop more than there were pushes: it writes to the log and leaves the world matrix as it
    // was.
    context.PopMatrix();
    EXPECT_FLOAT_EQ(Vec3(1, 0, 0).Transform(device->lastWorld).x, 1.0f);
    EXPECT_TRUE(LogHas("RenderContext::PopMatrix: the matrix stack is empty"));
}

// The context works the eye's position out of the view transform and hands it to the device as
// well, so both must give the point passed to LookAt.
TEST_F(RenderTest, CameraPositionComesFromTheViewTransform) {
    Matrix view;
    view.LookAt(Vec3(5, 6, 7), Vec3(0, 0, 0), Vec3(0, 1, 0));
    RenderContext context{Transform(view), Perspective()};
    EXPECT_NEAR(context.GetCameraPos().x, 5.0f, 1e-4);
    EXPECT_NEAR(device->eyePos.z, 7.0f, 1e-4);
    // Outside the walkthrough the light comes along the view axis.
    EXPECT_EQ(device->lightDir.z, 1.0f);
}

TEST_F(RenderTest, ScreenRectangleDrawsOnlyTheSidesInsideTheViewport) {
    RenderContext context{Transform(), Matrix()};
    context.DrawScreenRect(Rect{10, 10, 100, 100}, 0xFFFFFFFF);
    // The sides at pixels 0 and 640 lie on the viewport's own edges and are left out, so only the
    // top and bottom remain: two lines, four vertices.
    context.DrawScreenRect(Rect{0, 10, 640, 100}, 0xFFFFFFFF);
    ASSERT_EQ(device->lineLists.size(), 2u);
    EXPECT_EQ(device->lineLists[0].size(), 8u);
    EXPECT_EQ(device->lineLists[1].size(), 4u);
    // The left side of the first rectangle lies at pixel 10.
    EXPECT_NEAR((device->lineLists[0][0].x + 1.0f) / 2.0f * 640.0f, 10.0f, 1e-2);
}

// Gives labels a known size without real fonts: 7 pixels a character, so the three characters of
// "12'" measure 21.
class FixedWidthFonts : public LabelFonts {
public:
    bool MeasureText(int32_t, const char* text, int32_t& width, int32_t& height) override {
        width = int32_t(std::strlen(text)) * 7;
        height = 14;
        return true;
    }
    // Leaves the surface untouched, since the tests look only at the vertices.
    void DrawText(int32_t, const char*, Surface&) override {}
};

TEST_F(RenderTest, LabelsNeverReadUpsideDown) {
    FixedWidthFonts fonts;
    TextLabelCache cache(&fonts);
    // The cache is a local object behind a global pointer, so the test must set the pointer back
    // to null before it ends.
    SetTextLabelCache(&cache);
    RenderContext context{Transform(), Matrix()};
    context.DrawLabel("12'", Vec2(100, 50), Vec2(300, 50), 0xFFFFFFFF);
    // The same segment walked from right to left. The label must still run from left to right,
    // centred on x 200.
    context.DrawLabel("12'", Vec2(300, 50), Vec2(100, 50), 0xFFFFFFFF);
    ASSERT_EQ(device->screenFans.size(), 2u);
    const auto& forward = device->screenFans[0];
    const auto& backward = device->screenFans[1];
    // The first vertex carries the start of the text and lies left of the second.
    EXPECT_LT(forward[0].x, forward[1].x);
    EXPECT_LT(backward[0].x, backward[1].x);
    // The label is 22 pixels wide, one more than the measured 21, so it begins 11 pixels left of
    // the middle.
    EXPECT_NEAR(backward[0].x, 200.0f - 11.0f, 1e-3);
    // The text fills 22 texels of a texture 32 wide, so the right side must not use a u of 1.
    EXPECT_NEAR(forward[1].u, 22.0f / 32.0f, 1e-6);
    EXPECT_EQ(device->GetShaderRow(), 14);

    // No labels are drawn offscreen, so the count stays at two.
    device->SetOffscreen(true);
    context.DrawLabel("12'", Vec2(100, 50), Vec2(300, 50), 0xFFFFFFFF);
    EXPECT_EQ(device->screenFans.size(), 2u);
    SetTextLabelCache(nullptr);
}

class LibraryHost : public SettingsHost {
public:
    // The leading colons matter: without them the call would find this method again and never
    // return.
    Resource* GetCubeTexture(const std::string& path) override { return ::GetCubeTexture(path); }
    Resource* GetTexture(const std::string& path) override { return ::GetTexture(path, false); }
};

// The sun's light of the walkthrough is the scene's to switch on: tests/landscape/WalkthroughLightTest.cpp.
TEST_F(RenderTest, FramesTakeTheEnvironmentOfTheTimeOfDay) {
    LibraryHost host;
    App& app = App::Get();
    app.CreateSettings(&host);
    Settings* settings = app.GetSettings();
    // The name is built from the second time of day's own name, so only that time finds a cube map
    // in the reader.
    const std::string cubeName = "data\\envmap\\" + settings->GetTimeOfDay(2).name + "_env.dds";
    std::array<std::vector<Platform::Image>, 6> faces;
    for (auto& face : faces) {
        face.emplace_back(4, 4, 0xFF0000FF);
    }
    reader.AddCube(cubeName, faces);

    // Without a cube map of its own (nor the default) the 2D environment map is bound.
    settings->SetTimeOfDay(1);
    // Clears what the setup recorded, so that only the calls of the context below are compared.
    device->calls.clear();
    { RenderContext context{Transform(), Matrix()}; }
    // The prefix matches both the 2D and the cube call, so a list with one entry also shows that
    // the other was not made.
    EXPECT_EQ(device->CallsStartingWith("SetEnvironment"), std::vector<std::string>{"SetEnvironmentMap"});

    settings->SetTimeOfDay(2);
    device->calls.clear();
    { RenderContext context{Transform(), Matrix()}; }
    EXPECT_EQ(device->CallsStartingWith("SetEnvironment"), std::vector<std::string>{"SetEnvironmentCube"});
    // Without a walkthrough the light comes from the camera.
    EXPECT_EQ(device->lightDir, Vec3(0, 0, 1));
    // The app outlives this test but the host does not, so the settings made with it are removed
    // first.
    app.DeleteSettings();
}

// Clip space seen from above: x and z of the ground span the screen, everything at mid depth.
Matrix TopDown() { return Matrix(0.02f, 0, 0, 0, 0, 0, 0, 0, 0, 0.02f, 0, 0, 0, 0, 0.5f, 1); }

// The labels are compared index by index, so both windings must give them in the same order as
// well as in the same places.
TEST_F(RenderTest, EdgeLengthsOfAClosedOutlineDoNotDependOnItsWinding) {
    FixedWidthFonts fonts;
    TextLabelCache cache(&fonts);
    SetTextLabelCache(&cache);
    RenderContext context{Transform(), TopDown()};
    std::vector<Vec3> square = {{0, 0, 0}, {0, 0, 40}, {30, 0, 40}, {30, 0, 0}};
    std::vector<Vec3> reversed(square.rbegin(), square.rend());
    context.DrawEdgeLengths(square, Matrix(), true, false);
    // A copy, because the device's list is cleared for the second drawing.
    auto first = device->screenFans;
    device->screenFans.clear();
    context.DrawEdgeLengths(reversed, Matrix(), true, false);
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(device->screenFans.size(), 4u);
    for (size_t label = 0; label < 4; ++label) {
        for (size_t corner = 0; corner < 4; ++corner) {
            EXPECT_NEAR(first[label][corner].x, device->screenFans[label][corner].x, 1e-3);
            EXPECT_NEAR(first[label][corner].y, device->screenFans[label][corner].y, 1e-3);
        }
    }
    // An open outline labels its edges only.
    device->screenFans.clear();
    context.DrawEdgeLengths(square, Matrix(), false, false);
    // Four points without the closing edge leave three edges.
    EXPECT_EQ(device->screenFans.size(), 3u);
    SetTextLabelCache(nullptr);
}

TEST_F(RenderTest, BillboardsFaceTheCameraAndTurnAboutTheViewAxis) {
    RenderContext context{Transform(), Matrix()};
    // The size is half a side: around (1, 2) the first corner lies at (0.5, 1.5). An alpha of 0.5
    // gives 127.5, which is cut to 127, the 7F of the colour.
    context.DrawBillboard(Vec3(1, 2, 3), nullptr, 0.5f, 0.0f, 0.5f);
    context.DrawBillboard(Vec3(1, 2, 3), nullptr, 0.5f, Pi / 2, 1.0f);
    ASSERT_EQ(device->spriteFans.size(), 2u);
    const auto& upright = device->spriteFans[0];
    EXPECT_FLOAT_EQ(upright[0].x, 0.5f);
    EXPECT_FLOAT_EQ(upright[0].y, 1.5f);
    EXPECT_FLOAT_EQ(upright[2].z, 3.0f);
    EXPECT_EQ(upright[0].v, 1.0f);
    EXPECT_EQ(upright[0].color, 0x7FFFFFFFu);
    const auto& turned = device->spriteFans[1];
    // A quarter turn takes the first corner from half a unit left and below the centre to half a
    // unit right and below it, so x changes and y does not.
    EXPECT_NEAR(turned[0].x, 1.5f, 1e-5);
    EXPECT_NEAR(turned[0].y, 1.5f, 1e-5);
}

struct ArrowCase {
    Vec3 eye;
    // The axis along which the triangle's base runs: the face is turned to the camera.
    int baseAxis;
};

class Arrows : public RenderTest, public ::testing::WithParamInterface<ArrowCase> {};

// The base must be at right angles both to the arrow, which runs along z, and to the line of
// sight. An eye out on y therefore sees a base along x, and one out on x a base along y.
TEST_P(Arrows, TurnTheirFaceToTheCamera) {
    Matrix view;
    view.LookAt(GetParam().eye, Vec3(0, 0, 5), Vec3(0, 0, 1));
    RenderContext context{Transform(view), Perspective()};
    context.DrawArrow(Vec3(0, 0, 0), Vec3(0, 0, 10), 0.4f, 0xFFFF0000);
    ASSERT_EQ(device->lineStrips.size(), 1u);
    const auto& outline = device->lineStrips[0];
    // First base corner, tip, second base corner, and the first again.
    ASSERT_EQ(outline.size(), 4u);
    // Base corners 2 units either side of the start, the tip at the end point, the outline closed.
    EXPECT_NEAR(outline[1].z, 10.0f, 1e-4);
    EXPECT_NEAR(outline[3].x, outline[0].x, 1e-5);
    float base[3] = {outline[2].x - outline[0].x, outline[2].y - outline[0].y, outline[2].z - outline[0].z};
    // Which base corner comes first depends on the side the camera is on, so only the length
    // counts. It is 4, five times the size of 0.4 to each side.
    EXPECT_NEAR(std::fabs(base[GetParam().baseAxis]), 4.0f, 1e-4);
    EXPECT_NEAR(base[2], 0.0f, 1e-4);
}

TEST_F(RenderTest, DirectionArrowsPointAtTheirTargetWithATailBackToTheStart) {
    RenderContext context{Transform(), Matrix()};
    context.DrawDirectionArrow(Vec3(0, 0, 0), Vec3(0, 0, 100), 1.0f, 0xFF00FF00, DrapeMode::None);
    // The outline may come in several strips, so they are joined before its extent and its ends
    // are looked at.
    std::vector<ColorVertex> outline;
    for (const auto& strip : device->lineStrips) {
        outline.insert(outline.end(), strip.begin(), strip.end());
    }
    ASSERT_FALSE(outline.empty());
    float minZ = 1e9f;
    float maxZ = -1e9f;
    float maxX = -1e9f;
    for (const ColorVertex& v : outline) {
        EXPECT_NEAR(v.y, 0.0f, 1e-4);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
        maxX = std::max(maxX, v.x);
    }
    EXPECT_NEAR(maxZ, 100.0f, 1e-3);
    EXPECT_NEAR(minZ, 0.0f, 1e-3);
    // The head reaches five times the size to the side, here 5 units for a size of 1.
    EXPECT_NEAR(maxX, 5.0f, 1e-3);
    EXPECT_NEAR(outline.front().x, outline.back().x, 1e-4);
    EXPECT_NEAR(outline.front().z, outline.back().z, 1e-4);

    // A short arrow keeps a tail of 20 times its size.
    device->lineStrips.clear();
    // The arrow is only 5 units long, but 20 times 0.5 is 10, so the tail runs past the start at
    // 95 back to 90. In the long arrow above, 20 is less than its 100 units and the tail ends at
    // the start.
    context.DrawDirectionArrow(Vec3(0, 0, 95), Vec3(0, 0, 100), 0.5f, 0xFF00FF00, DrapeMode::None);
    minZ = 1e9f;
    for (const auto& strip : device->lineStrips) {
        for (const ColorVertex& v : strip) {
            minZ = std::min(minZ, v.z);
        }
    }
    EXPECT_NEAR(minZ, 90.0f, 1e-3);
}

// The eyes come in opposite pairs, since seeing the arrow from the other side must not change the
// axis of its base.
INSTANTIATE_TEST_SUITE_P(Cases, Arrows,
                         ::testing::Values(ArrowCase{Vec3(0, 100, 5), 0}, ArrowCase{Vec3(100, 0, 5), 1},
                                           ArrowCase{Vec3(-100, 0, 5), 1}, ArrowCase{Vec3(0, -100, 5), 0}));

} // namespace
