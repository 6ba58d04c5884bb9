// The rubber band on the viewport's surface: where the frame lies, that moving and ending it give back
// exactly the pixels it covered, and how the selection tool draws it again after a re-render.
#include "edittools/SelectionRect.h"

#include "SurfaceToolWindow.h"
#include "ToolFixture.h"

#include "document/ClassIds.h"
#include "platform/window/Bitmap.h"

namespace fixture {
namespace {

constexpr int32_t SurfaceWidth = 64;
constexpr int32_t SurfaceHeight = 48;
constexpr uint32_t White = 0xFFFFFF;

// Whether a pixel belongs to the frame as it is drawn: rows top and top+1 and bottom and bottom+1 from
// left to right (when wider than 4), columns left and left+1 and right-2 and right-1 from top+2 to
// bottom (when higher than 4).
bool OnFrame(const Rect& f, int32_t x, int32_t y) {
    const bool across = f.right - f.left > 4 && x >= f.left && x < f.right &&
                        (y == f.top || y == f.top + 1 || y == f.bottom || y == f.bottom + 1);
    const bool down = f.bottom - f.top > 4 && y >= f.top + 2 && y < f.bottom &&
                      (x == f.left || x == f.left + 1 || x == f.right - 2 || x == f.right - 1);
    return across || down;
}

// Every pixel is white on the frame and the image's own elsewhere.
void ExpectFrameOver(const Platform::Bitmap& shown, const Platform::Bitmap& image, const Rect& frame) {
    int32_t wrong = 0;
    for (int32_t y = 0; y < SurfaceHeight; ++y) {
        for (int32_t x = 0; x < SurfaceWidth; ++x) {
            const uint32_t expected = OnFrame(frame, x, y) ? White : image.GetPixel(x, y);
            if (shown.GetPixel(x, y) != expected && ++wrong <= 5) {
                ADD_FAILURE() << "pixel " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

class SelectionRectTest : public ::testing::Test {
protected:
    SelectionRectTest() { Tool::SetWindow(&window); }
    ~SelectionRectTest() override { Tool::SetWindow(nullptr); }

    SurfaceToolWindow window;
    SelectionRect band;
};

TEST_F(SelectionRectTest, FrameIsTwoPixelsAlongEachEdge) {
    const Platform::Bitmap image = window.surface;
    band.Begin();
    band.Update({30, 25}, {10, 8});
    EXPECT_EQ((Rect{10, 8, 30, 25}), band.GetFrame());
    const struct {
        int32_t x, y;
        bool white;
    } cases[] = {
        {10, 8, true},   {29, 8, true},  {30, 8, false},  {10, 9, true},   {9, 8, false},  {10, 7, false},
        {10, 10, true},  {11, 24, true}, {12, 12, false}, {28, 12, true},  {29, 12, true}, {27, 12, false},
        {30, 12, false}, {15, 25, true}, {15, 26, true},  {15, 27, false}, {10, 25, true}, {29, 26, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.white, window.surface.GetPixel(c.x, c.y) == White) << c.x << "," << c.y;
    }
    ExpectFrameOver(window.surface, image, band.GetFrame());
}

TEST_F(SelectionRectTest, MovingPutsBackExactlyWhatTheFrameCovered) {
    const Platform::Bitmap image = window.surface;
    // Growing and shrinking on the same rows and columns, jumping, going thin and wide again, and past
    // the window's edges (clamped, with the bottom rows outside the client area).
    const struct {
        CursorPoint a, b;
        Rect frame;
    } steps[] = {
        {{20, 20}, {30, 30}, {20, 20, 30, 30}}, {{20, 20}, {40, 30}, {20, 20, 40, 30}},
        {{20, 20}, {35, 36}, {20, 20, 35, 36}}, {{20, 20}, {12, 10}, {12, 10, 20, 20}},
        {{20, 20}, {22, 40}, {20, 20, 22, 40}}, {{20, 20}, {45, 23}, {20, 20, 45, 23}},
        {{20, 20}, {26, 26}, {20, 20, 26, 26}}, {{20, 20}, {90, -9}, {20, 0, 64, 20}},
        {{20, 20}, {70, 60}, {20, 20, 64, 48}}, {{20, 20}, {63, 46}, {20, 20, 63, 46}},
        {{20, 20}, {20, 20}, {20, 20, 20, 20}}, {{20, 20}, {2, 3}, {2, 3, 20, 20}},
    };
    band.Begin();
    for (const auto& step : steps) {
        band.Update(step.a, step.b);
        EXPECT_EQ(step.frame, band.GetFrame());
        ExpectFrameOver(window.surface, image, step.frame);
    }
    band.End();
    EXPECT_FALSE(band.IsShown());
    EXPECT_EQ(image.GetImage().pixels, window.surface.GetImage().pixels);
    band.End();
    EXPECT_EQ(image.GetImage().pixels, window.surface.GetImage().pixels) << "ending twice touches nothing";
}

TEST_F(SelectionRectTest, WithoutASurfaceNothingIsShown) {
    Tool::SetWindow(nullptr);
    band.Begin();
    band.Update({1, 1}, {30, 30});
    EXPECT_FALSE(band.IsShown());
    band.End();
}

class SelectToolBandTest : public ToolTest {
protected:
    SelectToolBandTest() {
        Tool::SetWindow(&surfaceWindow);
        target = Choose(ClassIds::SelectTool);
    }

    SurfaceToolWindow surfaceWindow;
};

TEST_F(SelectToolBandTest, DragShowsTheBandAndTheReleaseTakesItAway) {
    const Platform::Bitmap image = surfaceWindow.surface;
    Press(Left, 10, 10);
    Move(12, 12);
    EXPECT_EQ(image.GetImage().pixels, surfaceWindow.surface.GetImage().pixels) << "within the click tolerance";
    Move(40, 30);
    ExpectFrameOver(surfaceWindow.surface, image, {10, 10, 40, 30});
    Move(100, 100);
    ExpectFrameOver(surfaceWindow.surface, image, {10, 10, SurfaceWidth, SurfaceHeight});
    Release(Left, 100, 100);
    EXPECT_EQ(image.GetImage().pixels, surfaceWindow.surface.GetImage().pixels);
}

TEST_F(SelectToolBandTest, ReRenderWhileShownDrawsTheBandAgainOverTheNewImage) {
    Press(Left, 10, 10);
    Move(40, 30);
    // The view re-renders: the tool's render runs, then the new image replaces the surface.
    target->Render(nullptr);
    surfaceWindow.Paint(7);
    const Platform::Bitmap image = surfaceWindow.surface;
    Update();
    ExpectFrameOver(surfaceWindow.surface, image, {10, 10, 40, 30});
    Move(30, 20);
    ExpectFrameOver(surfaceWindow.surface, image, {10, 10, 30, 20});
    Release(Left, 30, 20);
    EXPECT_EQ(image.GetImage().pixels, surfaceWindow.surface.GetImage().pixels);
    // Without a band on screen a re-render leaves nothing to draw again.
    target->Render(nullptr);
    Update();
    EXPECT_EQ(image.GetImage().pixels, surfaceWindow.surface.GetImage().pixels);
}

} // namespace
} // namespace fixture
