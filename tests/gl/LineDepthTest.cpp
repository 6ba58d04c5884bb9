// Lines on the hardware device: an outline behind a wall is hidden by it and shows beside it, a line lying
// on a surface shows on it, and the rectangle round a selection on the screen stands over everything.
#include "render/gl/HwDevice.h"

#include "GlTestSupport.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "soft/SoftScene.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int Width = 64;
constexpr int Height = 64;
constexpr uint32_t Behind = 0xFF00FF00u;
constexpr uint32_t OnTheWall = 0xFF0000FFu;

using LineDepth = DeviceTestBase;

uint32_t Rgb(uint32_t c) { return c & 0xFFFFFFu; }

} // namespace

TEST_F(LineDepth, OutlinesAreHiddenByWhatStandsNearerAndTheSelectionRectangleIsNot) {
    if (GetTestContext() == nullptr) {
        GTEST_SKIP() << "no OpenGL context";
    }
    Matrix look;
    look.LookAt({0, 0, 0}, {0, 0, 100}, {0, 1, 0});
    scene.view = Transform(look);
    HwDevice device;
    device.SetFileReader(ReadDataFile);
    ASSERT_TRUE(device.Init(nullptr, nullptr));
    device.SetViewportSize(Width, Height);
    Platform::Image frame;
    {
        ASSERT_TRUE(device.BeginScene());
        RenderContext context(scene.view, SoftScene::Projection(1.0f));
        device.SetLightDir(Vec3(0, 0, 1));
        device.SetLightAmbient(1.0f, 1.0f, 1.0f);
        device.SetLightDiffuse(0.0f, 0.0f, 0.0f);
        // A red wall across the middle third of the view.
        const MeshVertex wall[4] = {{-30, -30, 150, 0, 0, -1, 0, 1},
                                    {-30, 30, 150, 0, 0, -1, 0, 0},
                                    {30, 30, 150, 0, 0, -1, 1, 0},
                                    {30, -30, 150, 0, 0, -1, 1, 1}};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        std::unique_ptr<VertexBuffer> vertexBuffer;
        std::unique_ptr<IndexBuffer> indexBuffer;
        device.CreateVertexBuffer(sizeof(wall), UsageWriteOnly, VertexFormatMesh, MemoryPool::Managed, vertexBuffer);
        device.CreateIndexBuffer(sizeof(indices), UsageWriteOnly, IndexFormat::Index16, MemoryPool::Managed,
                                 indexBuffer);
        void* bits = nullptr;
        ASSERT_TRUE(Succeeded(vertexBuffer->Lock(0, 0, &bits, LockDiscard)));
        std::memcpy(bits, wall, sizeof(wall));
        vertexBuffer->Unlock();
        ASSERT_TRUE(Succeeded(indexBuffer->Lock(0, 0, &bits, LockDiscard)));
        std::memcpy(bits, indices, sizeof(indices));
        indexBuffer->Unlock();
        Material red(Color(1, 0, 0, 1), nullptr, ShaderRow::Model, true);
        context.DrawMesh(red, vertexBuffer.get(), indexBuffer.get(), 4, 2, nullptr, nullptr);

        // An outline far behind the wall, crossing the whole view along its middle row.
        const Vec3 behind[2] = {{-400, 0.5f, 300}, {400, 0.5f, 300}};
        context.DrawLineStrip(behind, 2, Behind);
        // One lying on the wall itself, along a column.
        const Vec3 onTheWall[2] = {{10.5f, -25, 150}, {10.5f, 25, 150}};
        context.DrawLineStrip(onTheWall, 2, OnTheWall);
        context.DrawScreenRect({24, 24, 41, 41}, RenderContext::White);
        device.EndScene(context);
        device.Present();
        std::unique_ptr<TextureImage> capture =
            TextureImage::Create(Width, Height, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::SystemMemory);
        ASSERT_TRUE(device.CaptureFrontBuffer(*capture));
        frame = SurfaceToImage(*capture->GetLevel(0));
    }
    // Find the outline's row beside the wall, where it shows.
    int row = -1;
    for (int y = 0; y < Height && row < 0; ++y) {
        row = Rgb(frame.At(2, y)) == Rgb(Behind) ? y : -1;
    }
    ASSERT_GE(row, 0) << "the outline does not show beside the wall";
    EXPECT_EQ(Rgb(frame.At(Width - 3, row)), Rgb(Behind));
    for (int x = 26; x < 39; ++x) {
        EXPECT_NE(Rgb(frame.At(x, row)), Rgb(Behind)) << "the outline shows through the wall at " << x;
    }
    // The line on the wall shows along its middle.
    int shown = 0;
    for (int y = 26; y < 39; ++y) {
        for (int x = 26; x < 39; ++x) {
            shown += Rgb(frame.At(x, y)) == Rgb(OnTheWall);
        }
    }
    EXPECT_GE(shown, 10) << "the line on the wall sinks into it";
    // The selection's rectangle stands over the wall.
    EXPECT_EQ(Rgb(frame.At(24, 32)), 0xFFFFFFu);
    EXPECT_EQ(Rgb(frame.At(32, 24)), 0xFFFFFFu);
}
