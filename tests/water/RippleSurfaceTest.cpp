// Ripple surfaces and their emitters: drops spread in rings and die down, a step comes at most once a
// frame and 30 times a second, the outer ring never moves, rows scroll toward the downstream end, links
// hand the motion on, and an emitter drops at its rate until its water is gone. The pixel test draws a
// small surface on the software device and compares it with a numbered reference image; run with
// QM_UPDATE_REFERENCE=1 to rewrite it after a reviewed change.
#include "WaterFixture.h"

#include "objects/water/Pond.h"
#include "objects/water/RippleSurface.h"
#include "objects/water/WaterRippleEmitter.h"
#include "platform/window/Screenshot.h"
#include "platform/window/Window.h"
#include "render/backends/DeviceBackEnds.h"
#include "render/BufferLock.h"
#include "render/DeviceHooks.h"
#include "render/TextureLibrary.h"
#include "support/Files.h"
#include "support/TestPaths.h"

#include <cmath>
#include <cstdlib>

namespace water {
namespace {

class RippleTest : public WaterTest {
protected:
    void SetUp() override {
        WaterTest::SetUp();
        ASSERT_TRUE(StartWalkthrough());
    }
    // A flat grid one unit apart, its vertices placed as an owner would.
    static void Lay(RippleSurface& surface, int32_t columns, int32_t rows, float flow = 0.0f) {
        surface.Resize(columns, rows, 1.0f, flow);
        BufferLock lock(surface.GetVertexBuffer());
        ASSERT_TRUE(lock.IsLocked());
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < columns; ++c) {
                lock.As<MeshVertex>()[r * columns + c] = {float(c), 0, float(r), 0, 1, 0, 0, 0};
            }
        }
    }
    // A frame of the App and the surface's step in it.
    static void StepFrame(RippleSurface& surface, float seconds = 0.04f) {
        RunFixedFrame(seconds);
        surface.Step();
    }
    static float Height(const RippleSurface& surface, int32_t column, int32_t row) {
        return surface.GetCells()[size_t(row * surface.GetColumns() + column)].height;
    }
    static float Energy(const RippleSurface& surface) {
        float sum = 0.0f;
        for (const RippleSurface::Cell& cell : surface.GetCells()) {
            sum += std::fabs(cell.height) + std::fabs(cell.velocity);
        }
        return sum;
    }
};

TEST_F(RippleTest, ADropSpreadsInRingsOneStepAFrameAndDiesDown) {
    RippleSurface surface;
    Lay(surface, 21, 21);
    surface.Drop(10 + 21 * 10, 1.0f);
    EXPECT_FLOAT_EQ(surface.GetCells()[10 + 21 * 10].velocity, -1.0f);
    EXPECT_FLOAT_EQ(surface.GetCells()[11 + 21 * 10].velocity, -0.5f);
    EXPECT_FLOAT_EQ(surface.GetCells()[11 + 21 * 11].velocity, -0.25f);

    // The first step: the velocity keeps 0.98 of itself, and the height takes it.
    StepFrame(surface);
    EXPECT_FLOAT_EQ(Height(surface, 10, 10), -0.98f);
    // Drawn twice in one frame, or stepped again within a thirtieth of a second, the water stands.
    surface.Step();
    EXPECT_FLOAT_EQ(Height(surface, 10, 10), -0.98f);
    StepFrame(surface, 0.01f);
    EXPECT_FLOAT_EQ(Height(surface, 10, 10), -0.98f);

    for (int i = 0; i < 6; ++i) {
        StepFrame(surface);
    }
    // The ring has left the centre and reached cells four away, the same on every side.
    EXPECT_NE(Height(surface, 14, 10), 0.0f);
    EXPECT_FLOAT_EQ(Height(surface, 14, 10), Height(surface, 6, 10));
    EXPECT_FLOAT_EQ(Height(surface, 14, 10), Height(surface, 10, 14));
    // The outer ring never moves.
    for (int32_t c = 0; c < 21; ++c) {
        EXPECT_EQ(Height(surface, c, 0), 0.0f);
        EXPECT_EQ(Height(surface, c, 20), 0.0f);
    }
    const float early = Energy(surface);
    for (int i = 0; i < 400; ++i) {
        StepFrame(surface);
    }
    EXPECT_LT(Energy(surface), early * 0.1f) << "the damping calms the water";

    // The normals follow the heights; a clear makes the water calm and every inner normal straight up.
    surface.Drop(5 + 21 * 5, 2.0f);
    StepFrame(surface);
    StepFrame(surface);
    {
        BufferLock lock(surface.GetVertexBuffer(), LockReadOnly);
        EXPECT_NE(lock.As<const MeshVertex>()[6 + 21 * 5].nx, 0.0f);
    }
    surface.Clear();
    EXPECT_EQ(Energy(surface), 0.0f);
    BufferLock lock(surface.GetVertexBuffer(), LockReadOnly);
    for (int32_t i = 0; i < surface.GetVertexCount(); ++i) {
        const MeshVertex& v = lock.As<const MeshVertex>()[i];
        EXPECT_EQ(v.nx, 0.0f);
        EXPECT_EQ(v.nz, 0.0f);
    }
}

TEST_F(RippleTest, TwoSurfacesDrawnTwiceInAFrameStepOnceEach) {
    RippleSurface a;
    RippleSurface b;
    Lay(a, 9, 9);
    Lay(b, 9, 9);
    a.Drop(40, 1.0f);
    b.Drop(40, 1.0f);
    auto context = MakeContext(Vec3(4, 50, -40), Vec3(4, 0, 4));
    RunFixedFrame(0.04f);
    for (int i = 0; i < 2; ++i) {
        a.QueueDraw(*context);
        b.QueueDraw(*context);
    }
    EXPECT_FLOAT_EQ(Height(a, 4, 4), -0.98f);
    EXPECT_FLOAT_EQ(Height(b, 4, 4), -0.98f);
    EXPECT_EQ(RenderContext::GetTransparentCount(), 4u);
    context->FlushTransparent();
}

TEST_F(RippleTest, DropsOutsideTheInnerCellsAreIgnored) {
    RippleSurface surface;
    Lay(surface, 6, 5);
    for (int32_t cell : {-1, 0, 5, 6, 11, 24, 29, 30, 1 << 30}) {
        surface.Drop(cell, 1.0f);
        EXPECT_EQ(Energy(surface), 0.0f) << "cell " << cell;
    }
    const BoundingBox box(Vec3(0, 0, 0), Vec3(6, 0, 5));
    EXPECT_EQ(surface.CellAt(box, Vec3(0.5f, 0, 2.5f)), -1) << "outer ring";
    EXPECT_EQ(surface.CellAt(box, Vec3(2.5f, 0, 2.5f)), 2 + 6 * 2);
    EXPECT_EQ(surface.CellAt(box, Vec3(1e30f, 0, 2.5f)), -1);
    EXPECT_EQ(surface.CellAt(BoundingBox(Vec3(1, 0, 1), Vec3(1, 0, 1)), Vec3(1, 0, 1)), -1) << "a flat box";

    // Without inner cells nothing moves and no vertex is near.
    RippleSurface narrow;
    Lay(narrow, 2, 7);
    narrow.Drop(7, 1.0f);
    StepFrame(narrow);
    EXPECT_EQ(Energy(narrow), 0.0f);
    EXPECT_EQ(narrow.NearestVertex(Vec3(0, 0, 3)), -1);
    EXPECT_EQ(narrow.GetIndexCount(), (2 * 7 - 2) * 2 + 2 * 7 - 4);
    // Nearest inner vertex, the first in row order on a tie.
    EXPECT_EQ(surface.NearestVertex(Vec3(2.5f, 0, 1)), 2 + 6 * 1);
    EXPECT_EQ(surface.NearestVertex(Vec3(-100, 0, -100)), 1 + 6 * 1);
}

TEST_F(RippleTest, RowsScrollDownstreamWithTheFlow) {
    // After the same step a flowing surface holds, one row further down, what the still one holds.
    RippleSurface still;
    RippleSurface flowing;
    Lay(still, 9, 12, 0.0f);
    Lay(flowing, 9, 12, 1.0f);
    still.Drop(4 + 9 * 3, 1.0f);
    flowing.Drop(4 + 9 * 3, 1.0f);
    RunFixedFrame(0.04f);
    still.Step();
    flowing.Step();
    for (int32_t c = 1; c <= 7; ++c) {
        EXPECT_EQ(Height(flowing, c, 1), 0.0f);
        for (int32_t r = 2; r <= 10; ++r) {
            EXPECT_EQ(Height(flowing, c, r), Height(still, c, r - 1)) << c << "," << r;
        }
    }
    EXPECT_EQ(still.GetNextScrollTime(), 0.0f) << "still water never scrolls";

    struct Case {
        float flow;
        // Whether each of four steps 0.04 s apart scrolled.
        bool scrolled[4];
    };
    // A flow of 1 scrolls on every step, 0.5 waits 0.05 s between shifts.
    const Case cases[] = {{1.0f, {true, true, true, true}}, {0.5f, {true, false, true, false}}};
    for (const Case& c : cases) {
        RippleSurface surface;
        Lay(surface, 9, 12, c.flow);
        for (int i = 0; i < 4; ++i) {
            const float before = surface.GetNextScrollTime();
            StepFrame(surface);
            EXPECT_EQ(surface.GetNextScrollTime() != before, c.scrolled[i]) << "flow " << c.flow << " step " << i;
            if (c.scrolled[i]) {
                EXPECT_NEAR(surface.GetNextScrollTime(), App::Get().GetGameTime() + (1.0f - c.flow) * 0.1f, 1e-4f);
            }
        }
    }
}

TEST_F(RippleTest, LinksHandTheMotionOnAndAreKeptOnce) {
    RippleSurface stream;
    RippleSurface pond;
    Lay(stream, 5, 5);
    Lay(pond, 9, 9);
    stream.AddDropSource(&pond, 40, 12);
    stream.AddDropSource(&pond, 40, 13);
    EXPECT_EQ(stream.GetLinkCount(), 1u);
    stream.AddDropSource(&pond, 41, 12);
    EXPECT_EQ(stream.GetLinkCount(), 2u);
    stream.Drop(12, 1.0f);
    StepFrame(stream);
    // The own cell was calmed and its motion went to the pond's cell.
    EXPECT_EQ(stream.GetCells()[12].height, 0.0f);
    EXPECT_EQ(stream.GetCells()[12].velocity, 0.0f);
    EXPECT_NE(pond.GetCells()[40].height, 0.0f);
    stream.Clear();
    EXPECT_EQ(stream.GetLinkCount(), 0u);

    // A link to a surface that was deleted since is passed over.
    auto gone = std::make_unique<RippleSurface>();
    Lay(*gone, 5, 5);
    stream.AddDropSource(gone.get(), 12, 12);
    gone.reset();
    stream.Drop(12, 1.0f);
    StepFrame(stream);
    EXPECT_NE(stream.GetCells()[12].height, 0.0f);
}

TEST_F(RippleTest, EmittersDropAtTheirRateUntilTheirWaterIsGone) {
    struct Case {
        float rate;
        float interval;
    };
    const Case cases[] = {{0.0f, 20.0f}, {0.05f, 20.0f}, {0.06f, 1.0f / 0.06f}, {2.0f, 0.5f}};
    Pond* pond = MakePond({{1000, 0, 1000}, {1200, 0, 1000}, {1200, 0, 1200}, {1000, 0, 1200}});
    ASSERT_NE(pond, nullptr);
    Settle();
    ASSERT_NE(pond->GetWaterSurface(), nullptr);
    for (const Case& c : cases) {
        WaterRippleEmitter* emitter = pond->SpawnRipple(Vec3(1100, 0, 1100), 0.5f, c.rate, nullptr);
        ASSERT_NE(emitter, nullptr);
        EXPECT_NEAR(emitter->GetInterval(), c.interval, 1e-4f) << c.rate;
        EXPECT_FLOAT_EQ(emitter->GetEndTime() - App::Get().GetGameTime(), WaterRippleEmitter::Forever);
        EXPECT_EQ(emitter->GetWaterObject(), pond->GetHandle());
    }
    EXPECT_EQ(pond->SpawnRipple(Vec3(0, 0, 0), 0.5f, 1.0f, nullptr), nullptr) << "off the water";

    // An inactive emitter lives and drops nothing; an active one drops once its interval has passed.
    scene->StopEffects(nullptr);
    pond->GetWaterSurface()->Clear();
    WaterRippleEmitter* emitter = pond->SpawnRipple(Vec3(1100, 0, 1100), 0.5f, 2.0f, nullptr);
    ASSERT_NE(emitter, nullptr);
    emitter->SetActive(false);
    RunFixedFrame(1.0f);
    EXPECT_TRUE(emitter->UpdateEffect());
    EXPECT_EQ(pond->GetWaterSurface()->GetCells()[size_t(emitter->GetCell())].velocity, 0.0f);
    emitter->SetActive(true);
    EXPECT_TRUE(emitter->UpdateEffect());
    EXPECT_FLOAT_EQ(pond->GetWaterSurface()->GetCells()[size_t(emitter->GetCell())].velocity, -0.5f);
    EXPECT_FLOAT_EQ(emitter->GetLastDropTime(), App::Get().GetGameTime());

    // A pond deleted under its emitter: the emitter ends at its next update without touching the water.
    const Handle handle = emitter->GetHandle();
    scene->DeleteObject(pond, true);
    App::Get().FlushDeletes();
    Frame();
    EXPECT_EQ(App::Get().ResolveHandle(handle), nullptr);
    EXPECT_EQ(scene->GetEffectCount(), 0);
}

TEST_F(RippleTest, AnEmitterWhoseWaterWasBuiltAgainEnds) {
    Pond* pond = MakePond({{1000, 0, 1000}, {1200, 0, 1000}, {1200, 0, 1200}, {1000, 0, 1200}});
    Settle();
    WaterRippleEmitter* emitter = pond->SpawnRipple(Vec3(1100, 0, 1100), 0.5f, 2.0f, nullptr);
    ASSERT_NE(emitter, nullptr);
    pond->Rebuild(3);
    EXPECT_FALSE(emitter->UpdateEffect());
}

// ---- The picture ----

// The software device of the program, drawing into a hidden window; null where windows cannot be made.
class SoftwareLook {
public:
    bool Open(int32_t width, int32_t height, DeviceHooks hooks) {
        if (!Platform::InitWindowing() ||
            !window.CreateTopLevel(nullptr, {0, 0, width, height}, Platform::WindowStyle::Popup)) {
            return false;
        }
        device = GetDeviceBackEnds().software(std::move(hooks));
        return device != nullptr && device->Init(&window, nullptr);
    }
    ~SoftwareLook() {
        device.reset();
        window.Destroy();
    }
    Platform::Window window;
    std::unique_ptr<Device> device;
};

TEST_F(RippleTest, ASurfaceAfterOneDropAndTenStepsMatchesReference001) {
    reader.AddImage("test\\sky.png", [] {
        Platform::Image sky(64, 64);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint32_t blue = 120 + uint32_t((x * 2 + y) % 96);
                sky.At(x, y) = 0xFF000000u | uint32_t(40 + y) << 16 | uint32_t(90 + y) << 8 | blue;
            }
        }
        return sky;
    }());
    RippleSurface surface;
    Lay(surface, 32, 32);
    surface.GetMaterial().baseTexture = GetTexture("test\\sky.png", false);
    {
        BufferLock colors(surface.GetColorBuffer());
        std::fill_n(colors.As<uint32_t>(), 32 * 32, 0xFFFFFFFFu);
    }
    surface.Drop(16 + 32 * 16, 3.0f);
    for (int i = 0; i < 10; ++i) {
        StepFrame(surface);
    }
    device.reset();
    SoftwareLook look;
    DeviceHooks hooks;
    hooks.drawOffscreen = [&](RenderContext& context, Model*) {
        surface.SetOpacity(1.0f);
        surface.Draw(context, Matrix::Identity());
    };
    ASSERT_TRUE(look.Open(96, 96, hooks));
    Transform camera;
    camera.SetLookAt(Vec3(15.5f, 30, -6), Vec3(15.5f, 0, 15.5f), Vec3(0, 1, 0));
    Platform::Image image = look.device->RenderToBitmap(camera, nullptr, 96, 96, 0xFF102030u);
    ASSERT_EQ(image.width, 96);
    // A binary PPM of the pixels' red, green and blue.
    std::string actual = "P6 96 96 255\n";
    for (uint32_t pixel : image.pixels) {
        actual += char((pixel >> 16) & 0xFF);
        actual += char((pixel >> 8) & 0xFF);
        actual += char(pixel & 0xFF);
    }
    const std::string reference = FixturePath("reference/ripple001.ppm");
    if (std::getenv("QM_UPDATE_REFERENCE") != nullptr) {
        WriteWholeFile(reference, actual);
    }
    Platform::WritePng(Platform::Bitmap(image), scratch + "/ripple001.png");
    const std::string expected = ReadWholeFile(reference);
    ASSERT_EQ(expected.size(), actual.size()) << "no reference at " << reference;
    int differing = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        differing += actual[i] != expected[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "bytes differ; the drawn image is " << scratch << "/ripple001.png, kept when "
                            << "QM_KEEP_SCRATCH is set";
}

} // namespace
} // namespace water
