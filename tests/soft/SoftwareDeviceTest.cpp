// The software device on the window layer: creation for a window, frames presented into it and read back
// through the test driver, texture stages, capture of the static scene, off-screen renders, and the fixed
// scene compared pixel for pixel with its reference image. Run with QM_UPDATE_REFERENCE=1 to rewrite the
// reference after a reviewed change; every run writes the scene it drew into the test's scratch folder
// (soft_scene001.bmp), which stays for a look with QM_KEEP_SCRATCH set.
#include "render/soft/SoftwareDevice.h"

#include "platform/decode/ImageBmp.h"
#include "platform/window/Canvas.h"
#include "platform/window/TestDriver.h"
#include "platform/window/Window.h"
#include "soft/SoftScene.h"
#include "soft/SoftTestUtil.h"
#include "support/RenderTestSupport.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>

namespace {

constexpr int Width = 320;
constexpr int Height = 240;

class SoftwareDeviceTest : public LibrariesTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenLibraries(&reader));
        ASSERT_TRUE(Platform::InitWindowing());
        ASSERT_TRUE(window.CreateTopLevel(nullptr, {0, 0, Width, Height},
                                          Platform::WindowStyle::Popup | Platform::WindowStyle::Visible));
        device = std::make_unique<SoftwareDevice>();
    }
    void TearDown() override {
        device.reset();
        window.Destroy();
        CloseLibraries();
    }

    // A frame of one screen-space quad of a texture at a pixel rectangle.
    void DrawQuad(Texture* texture, float left, float top, float right, float bottom) {
        const ScreenVertex quad[4] = {{left, top, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                      {right, top, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                      {right, bottom, 0.5f, 1, 0xFFFFFFFF, 1, 1},
                                      {left, bottom, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
        device->SetTexture0(texture);
        device->SelectShader(ShaderRow::Sprite2D);
        device->DrawScreenFan(quad, 4);
    }
    void EndFrame() {
        RenderContext context{Transform(), Matrix()};
        device->EndScene(context);
        device->Present();
    }
    Texture* SolidTexture(const std::string& name, uint32_t colour) {
        scene.textures[name] = Platform::Image(8, 8, colour);
        return GetTexture(name, false);
    }
    uint32_t Shown(int x, int y) { return Platform::TestDriver::ReadPixels(window).GetPixel(x, y) & 0xFFFFFF; }

    SoftScene scene;
    SceneTextureReader reader{scene};
    Platform::Window window;
    std::unique_ptr<SoftwareDevice> device;
};

// A presented frame is on the screen at once, not only once the loop next runs out of messages: at start-up
// the paints of other windows and the commands posted after the first frame would keep it off the screen.
TEST_F(SoftwareDeviceTest, APresentedFrameIsOnTheScreenAtOnce) {
    ASSERT_TRUE(device->Init(&window, nullptr));
    Texture* red = SolidTexture("red.bmp", 0xFFFF0000);
    ASSERT_TRUE(device->BeginScene());
    DrawQuad(red, 0, 0, Width, Height);
    EndFrame();
    const Platform::Bitmap screen = Platform::TestDriver::ReadScreen(window);
    ASSERT_EQ(screen.GetSize(), (Platform::Size{Width, Height}));
    EXPECT_EQ(screen.GetPixel(4, 4) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(SoftwareDeviceTest, IsCreatedForTheWindowsClientArea) {
    ASSERT_TRUE(device->Init(&window, nullptr));
    EXPECT_TRUE(device->IsSoftware());
    EXPECT_EQ(device->GetDeviceType(), SoftwareDevice::DeviceTypeHal);
    EXPECT_EQ(device->GetViewport().width, uint32_t(Width));
    EXPECT_EQ(device->GetViewport().height, uint32_t(Height));
    ASSERT_NE(device->GetColourBuffer(), nullptr);
    EXPECT_EQ(device->GetColourBuffer()->Width(), Width);
    EXPECT_EQ(Device::GetCurrent(), device.get());
    EXPECT_TRUE(LogHas("Software renderer: Creating device."));
    EXPECT_TRUE(LogHas("Using display format X R8 G8 B8"));
    EXPECT_TRUE(LogHas("Device creation succeeded Using HAL device."));
    EXPECT_TRUE(LogHas("Drawing with the software device"));
}

TEST_F(SoftwareDeviceTest, CreationFailsWithoutAWindowOrADisplayMode) {
    SoftwareDevice windowless;
    EXPECT_FALSE(windowless.Init(nullptr, nullptr));
    EXPECT_TRUE(LogHas("CreateDevice failed: Invalid call (8A3D0001H). Trying again using REF device"));
    EXPECT_TRUE(LogHas("CreateDevice failed: Invalid call (8A3D0001H). Giving up."));

    AdapterFacts facts = GetSoftwareAdapterFacts();
    facts.displayModeResult = ResultNotAvailable;
    device->SetAdapterFacts(facts);
    EXPECT_FALSE(device->Init(&window, nullptr));
    EXPECT_TRUE(LogHas("Unable to get adapter display mode (rc=8A3D0006H)"));
}

TEST_F(SoftwareDeviceTest, DisplayFormatsOfSixteenBitsOrMoreAreAccepted) {
    AdapterFacts facts = GetSoftwareAdapterFacts();
    facts.displayMode.format = PixelFormat::R5G6B5;
    device->SetAdapterFacts(facts);
    EXPECT_TRUE(device->Init(&window, nullptr));
    EXPECT_EQ(device->GetDisplayFormat(), PixelFormat::R5G6B5);

    facts.displayMode.format = PixelFormat::X1R5G5B5;
    SoftwareDevice refused;
    refused.SetAdapterFacts(facts);
    EXPECT_EXIT(refused.Init(&window, nullptr), ::testing::ExitedWithCode(1), "");
}

TEST_F(SoftwareDeviceTest, FramesArePresentedIntoTheWindow) {
    ASSERT_TRUE(device->Init(&window, nullptr));
    Texture* red = SolidTexture("test\\red.png", 0xFFFF0000u);
    ASSERT_TRUE(device->BeginScene());
    DrawQuad(red, 10, 20, 50, 60);
    const ColorVertex line[2] = {{-1, -0.5f, 0.5f, 0xFF00FF00u}, {1, -0.5f, 0.5f, 0xFF00FF00u}};
    device->SelectShader(ShaderRow::Model); // lines keep to the line row's drawing whatever row is current
    device->DrawLineList(line, 2);
    EndFrame();
    EXPECT_EQ(Shown(10, 20), 0xFF0000u);
    EXPECT_EQ(Shown(49, 59), 0xFF0000u);
    EXPECT_EQ(Shown(50, 60), 0x000000u);
    EXPECT_EQ(Shown(100, Height * 3 / 4), 0x00FF00u);
    EXPECT_FALSE(device->IsInScene());

    // Draws outside a scene have nowhere to go.
    DrawQuad(red, 100, 100, 140, 140);
    EXPECT_EQ(device->GetColourBuffer()->GetPixel(120, 120) & 0xFFFFFF, 0u);
}

TEST_F(SoftwareDeviceTest, TexturesAreLockedForTheEffectOrTheDraw) {
    ASSERT_TRUE(device->Init(&window, nullptr));
    Texture* red = SolidTexture("test\\red.png", 0xFFFF0000u);
    Texture* blue = SolidTexture("test\\blue.png", 0xFF0000FFu);
    ASSERT_TRUE(device->BeginScene());
    device->SetTexture0(red);
    EXPECT_FALSE(red->GetImage()->IsLevelLocked(0)) << "outside an effect only a draw locks";
    device->BeginEffect(0);
    EXPECT_TRUE(red->GetImage()->IsLevelLocked(0));
    EXPECT_TRUE(red->GetImage()->IsLevelLocked(red->LevelCount() - 1));
    device->SetTexture0(blue);
    EXPECT_FALSE(red->GetImage()->IsLevelLocked(0));
    EXPECT_TRUE(blue->GetImage()->IsLevelLocked(0));
    device->EndEffect();
    EXPECT_FALSE(blue->GetImage()->IsLevelLocked(0));
    const int32_t held = blue->GetRefCount();
    EndFrame();
    EXPECT_EQ(blue->GetRefCount(), held - 1) << "the end of the scene drops the stage textures";
}

// Draws of one texture in a frame each see its texels as they are then: whether they changed in place, or
// the texture took a new image of another size, the draw after the change shows the new texels and the
// one before the old.
TEST_F(SoftwareDeviceTest, EachDrawOfATextureSeesItsTexelsAsTheyAreThen) {
    ASSERT_TRUE(device->Init(&window, nullptr));
    auto fill = [](Texture* texture, uint32_t colour) {
        for (int32_t level = 0; level < texture->LevelCount(); ++level) {
            TextureLock lock(texture, LockWrite, level);
            ASSERT_NE(lock.GetBits(), nullptr);
            const Surface* surface = texture->GetImage()->GetLevel(level);
            for (int32_t y = 0; y < surface->height; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(lock.GetBits() + size_t(y) * lock.GetPitch());
                std::fill_n(row, surface->width, colour);
            }
        }
    };
    struct Change {
        const char* what;
        bool newImage;
    };
    const Change changes[] = {{"texels written in place", false}, {"a new image of another size", true}};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Texture* texture =
            SolidTexture(std::string("test\\changing-") + (change.newImage ? "image" : "texels") + ".png", 0xFFFF0000u);
        ASSERT_TRUE(device->BeginScene());
        // Two draws before the change, so that the second finds the texture as the first left it.
        DrawQuad(texture, 0, 0, Width / 4.0f, Height);
        DrawQuad(texture, Width / 4.0f, 0, Width / 2.0f, Height);
        if (change.newImage) {
            const TextureImage* before = texture->GetImage();
            texture->Convert(16, 16, texture->GetFormat(), true, false);
            ASSERT_NE(texture->GetImage(), before);
        }
        fill(texture, 0xFF0000FFu);
        DrawQuad(texture, Width / 2.0f, 0, float(Width), Height);
        EndFrame();
        EXPECT_EQ(Shown(Width / 8, Height / 2), 0xFF0000u);
        EXPECT_EQ(Shown(3 * Width / 8, Height / 2), 0xFF0000u);
        EXPECT_EQ(Shown(3 * Width / 4, Height / 2), 0x0000FFu) << "the draw after the change";
    }
}

TEST_F(SoftwareDeviceTest, ASolidMaterialIsDrawnWithItsColourOnce) {
    ASSERT_TRUE(device->Init(&window, nullptr));
    std::vector<MeshVertex> quad = {{-1, -1, 0.5f, 0, 0, -1, 0, 0},
                                    {-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                    {1, 1, 0.5f, 0, 0, -1, 0, 0},
                                    {1, -1, 0.5f, 0, 0, -1, 0, 0}};
    std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};
    std::unique_ptr<VertexBuffer> vertices;
    std::unique_ptr<IndexBuffer> indexBuffer;
    device->CreateVertexBuffer(uint32_t(quad.size() * sizeof(MeshVertex)), 0, VertexFormatMesh, MemoryPool::Default,
                               vertices);
    device->CreateIndexBuffer(uint32_t(indices.size() * 2), 0, IndexFormat::Index16, MemoryPool::Default, indexBuffer);
    EXPECT_EQ(vertices->GetPool(), MemoryPool::SystemMemory);
    void* bits = nullptr;
    vertices->Lock(0, 0, &bits);
    std::memcpy(bits, quad.data(), quad.size() * sizeof(MeshVertex));
    vertices->Unlock();
    indexBuffer->Lock(0, 0, &bits);
    std::memcpy(bits, indices.data(), indices.size() * 2);
    indexBuffer->Unlock();

    Material grey(Color(0.5f, 0.5f, 0.5f, 1.0f), nullptr, ShaderRow::Model, true);
    ASSERT_NE(grey.baseTexture.Get(), nullptr);
    ASSERT_TRUE(device->BeginScene());
    RenderContext context{Transform(), Matrix()};
    device->SetLightDir({0, 0, 1}); // shining away from the eye, onto the quad's face
    device->SetLightDiffuse(1, 1, 1);
    context.DrawMesh(grey, vertices.get(), indexBuffer.get(), 4, 2, nullptr, nullptr);
    const uint32_t drawn = device->GetColourBuffer()->GetPixel(Width / 2, Height / 2) & 0xFF;
    EXPECT_NEAR(int(drawn), 0x7F, 1) << "the colour is in the texture only, not applied again";

    // An index buffer shorter than the draw asks for refuses it.
    context.DrawMesh(grey, vertices.get(), indexBuffer.get(), 4, 3, nullptr, nullptr);
    EXPECT_TRUE(LogHas("draw refused, its index buffer holds 6 of 9 indices"));
    device->EndScene(context);
}

// Draws of one vertex buffer share its transformed vertices only while the buffer and the transform stay
// as they were: a change to either between two draws is seen by the second.
TEST_F(SoftwareDeviceTest, DrawsOfOneVertexBufferSeeEveryChangeToIt) {
    ASSERT_TRUE(device->Init(&window, nullptr));
    std::unique_ptr<VertexBuffer> vertices;
    device->CreateVertexBuffer(4 * sizeof(MeshVertex), 0, VertexFormatMesh, MemoryPool::Default, vertices);
    auto place = [&](float left, float right) {
        const MeshVertex quad[4] = {{left, -1, 0.5f, 0, 0, -1, 0, 0},
                                    {left, 1, 0.5f, 0, 0, -1, 0, 0},
                                    {right, 1, 0.5f, 0, 0, -1, 0, 0},
                                    {right, -1, 0.5f, 0, 0, -1, 0, 0}};
        void* bits = nullptr;
        ASSERT_TRUE(Succeeded(vertices->Lock(0, 0, &bits)));
        std::memcpy(bits, quad, sizeof quad);
        vertices->Unlock();
    };
    auto indexList = [&](std::vector<uint16_t> indices) {
        std::unique_ptr<IndexBuffer> buffer;
        device->CreateIndexBuffer(uint32_t(indices.size() * 2), 0, IndexFormat::Index16, MemoryPool::Default, buffer);
        void* bits = nullptr;
        buffer->Lock(0, 0, &bits);
        std::memcpy(bits, indices.data(), indices.size() * 2);
        buffer->Unlock();
        return buffer;
    };
    std::unique_ptr<IndexBuffer> upperLeft = indexList({0, 1, 2});
    std::unique_ptr<IndexBuffer> lowerRight = indexList({0, 2, 3});
    Material grey(Color(0.5f, 0.5f, 0.5f, 1.0f), nullptr, ShaderRow::Model, true);
    auto drawn = [&](double x, double y) {
        return (device->GetColourBuffer()->GetPixel(int(x * Width), int(y * Height)) & 0xFFFFFF) != 0;
    };

    place(-1, 0);
    ASSERT_TRUE(device->BeginScene());
    RenderContext context{Transform(), Matrix()};
    device->SetLightDir({0, 0, 1});
    context.DrawMesh(grey, vertices.get(), upperLeft.get(), 4, 1, nullptr, nullptr);
    // The same buffer, moved to the right half of the view: the second triangle lands there.
    place(0, 1);
    context.DrawMesh(grey, vertices.get(), lowerRight.get(), 4, 1, nullptr, nullptr);
    EXPECT_TRUE(drawn(0.1, 0.1));
    EXPECT_TRUE(drawn(0.9, 0.9));
    EXPECT_FALSE(drawn(0.4, 0.9)) << "the vertices of before the change were drawn";
    device->EndScene(context);

    // The buffer as it was, under another transform: moved up by half the view, drawn in white over the
    // grey of the frame before.
    Material white(Color(1, 1, 1, 1), nullptr, ShaderRow::Model, true);
    auto whiteAt = [&](double x, double y) {
        return (device->GetColourBuffer()->GetPixel(int(x * Width), int(y * Height)) & 0xFF) > 0xF0;
    };
    ASSERT_TRUE(device->BeginScene());
    RenderContext shifted{Transform(), Matrix()};
    device->SetLightDir({0, 0, 1});
    shifted.DrawMesh(white, vertices.get(), upperLeft.get(), 4, 1, nullptr, nullptr);
    Matrix up;
    up.SetTranslation(0, 1, 0);
    RenderContext moved{Transform(), up};
    device->SetLightDir({0, 0, 1});
    moved.DrawMesh(white, vertices.get(), lowerRight.get(), 4, 1, nullptr, nullptr);
    EXPECT_TRUE(whiteAt(0.9, 0.4));
    EXPECT_FALSE(whiteAt(0.9, 0.9)) << "the vertices of the other transform were drawn";
    device->EndScene(shifted);
}

// A mesh drawn again and again reads its indices once while they stay as they were; indices written
// between two draws are read again by the second, which draws the triangles they name now, or nothing
// when one of them lies outside the vertices.
TEST_F(SoftwareDeviceTest, IndicesWrittenBetweenDrawsAreReadAgain) {
    // The left half of the view in vertices 0-3, the right half in 4-7.
    const MeshVertex halves[8] = {{-1, -1, 0.5f, 0, 0, -1, 0, 0}, {-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                  {0, 1, 0.5f, 0, 0, -1, 0, 0},   {0, -1, 0.5f, 0, 0, -1, 0, 0},
                                  {0, -1, 0.5f, 0, 0, -1, 0, 0},  {0, 1, 0.5f, 0, 0, -1, 0, 0},
                                  {1, 1, 0.5f, 0, 0, -1, 0, 0},   {1, -1, 0.5f, 0, 0, -1, 0, 0}};
    void* bits = nullptr;
    const uint16_t left[6] = {0, 1, 2, 0, 2, 3};
    const uint16_t right[6] = {4, 5, 6, 4, 6, 7};
    const uint16_t outside[6] = {4, 5, 6, 4, 6, 9};
    auto drawn = [&](double x) {
        return (device->GetColourBuffer()->GetPixel(int(x * Width), Height / 2) & 0xFFFFFF) != 0;
    };
    struct Case {
        const char* what;
        int threads;
        const uint16_t* after;
        bool rightDrawn;
    };
    const Case cases[] = {
        {"other vertices, one thread", 1, right, true},
        {"other vertices, the draws kept for the workers", 4, right, true},
        {"an index outside the vertices, one thread", 1, outside, false},
        {"an index outside the vertices, the draws kept for the workers", 4, outside, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        PoolThreads threads(test.threads);
        // A device of its own for each case, whose frame starts black.
        device.reset();
        device = std::make_unique<SoftwareDevice>();
        ASSERT_TRUE(device->Init(&window, nullptr));
        std::unique_ptr<VertexBuffer> vertices;
        device->CreateVertexBuffer(sizeof halves, 0, VertexFormatMesh, MemoryPool::Default, vertices);
        ASSERT_TRUE(Succeeded(vertices->Lock(0, 0, &bits)));
        std::memcpy(bits, halves, sizeof halves);
        vertices->Unlock();
        Material grey(Color(0.5f, 0.5f, 0.5f, 1.0f), nullptr, ShaderRow::Model, true);
        std::unique_ptr<IndexBuffer> indices;
        device->CreateIndexBuffer(sizeof left, 0, IndexFormat::Index16, MemoryPool::Default, indices);
        ASSERT_TRUE(Succeeded(indices->Lock(0, 0, &bits)));
        std::memcpy(bits, left, sizeof left);
        indices->Unlock();
        ASSERT_TRUE(device->BeginScene());
        RenderContext context{Transform(), Matrix()};
        device->SetLightDir({0, 0, 1});
        // Twice as it was, so that the draw after the change follows draws of the same indices.
        context.DrawMesh(grey, vertices.get(), indices.get(), 8, 2, nullptr, nullptr);
        context.DrawMesh(grey, vertices.get(), indices.get(), 8, 2, nullptr, nullptr);
        ASSERT_TRUE(Succeeded(indices->Lock(0, 0, &bits)));
        std::memcpy(bits, test.after, sizeof left);
        indices->Unlock();
        context.DrawMesh(grey, vertices.get(), indices.get(), 8, 2, nullptr, nullptr);
        EXPECT_TRUE(drawn(0.25));
        EXPECT_EQ(drawn(0.75), test.rightDrawn);
        device->EndScene(context);
    }
}

TEST_F(SoftwareDeviceTest, ABufferFreedInTheFrameIsDrawnBeforeItGoes) {
    ASSERT_TRUE(device->Init(&window, nullptr));
    std::unique_ptr<VertexBuffer> vertices;
    std::unique_ptr<IndexBuffer> indices;
    device->CreateVertexBuffer(4 * sizeof(MeshVertex), 0, VertexFormatMesh, MemoryPool::Default, vertices);
    device->CreateIndexBuffer(6 * 2, 0, IndexFormat::Index16, MemoryPool::Default, indices);
    const MeshVertex quad[4] = {{-1, -1, 0.5f, 0, 0, -1, 0, 0},
                                {-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                {1, 1, 0.5f, 0, 0, -1, 0, 0},
                                {1, -1, 0.5f, 0, 0, -1, 0, 0}};
    const uint16_t corners[6] = {0, 1, 2, 0, 2, 3};
    void* bits = nullptr;
    ASSERT_TRUE(Succeeded(vertices->Lock(0, 0, &bits)));
    std::memcpy(bits, quad, sizeof quad);
    vertices->Unlock();
    ASSERT_TRUE(Succeeded(indices->Lock(0, 0, &bits)));
    std::memcpy(bits, corners, sizeof corners);
    indices->Unlock();
    Material grey(Color(0.5f, 0.5f, 0.5f, 1.0f), nullptr, ShaderRow::Model, true);
    ASSERT_TRUE(device->BeginScene());
    RenderContext context{Transform(), Matrix()};
    device->SetLightDir({0, 0, 1});
    context.DrawMesh(grey, vertices.get(), indices.get(), 4, 2, nullptr, nullptr);
    // Gone before the frame ends: what was drawn from them stays.
    vertices.reset();
    indices.reset();
    EXPECT_NE(device->GetColourBuffer()->GetPixel(Width / 2, Height / 2) & 0xFFFFFF, 0u);
    device->EndScene(context);
}

TEST_F(SoftwareDeviceTest, CapturedSceneIsTheStartOfLaterFrames) {
    ASSERT_TRUE(device->Init(&window, nullptr));
    Texture* red = SolidTexture("test\\red.png", 0xFFFF0000u);
    Texture* blue = SolidTexture("test\\blue.png", 0xFF0000FFu);
    SoftwareDeviceHooks hooks;
    int presentedWhileCapturing = 0;
    hooks.renderFrame = [&] {
        ASSERT_TRUE(device->BeginScene());
        DrawQuad(red, 0, 0, 40, 40);
        RenderContext context{Transform(), Matrix()};
        device->EndScene(context);
        device->Present();
        presentedWhileCapturing += Shown(5, 5) == 0xFF0000u ? 1 : 0;
    };
    device->SetHooks(hooks);
    device->CaptureBuffers();
    EXPECT_EQ(device->GetCaptureState(), CaptureState::Captured);
    EXPECT_EQ(presentedWhileCapturing, 0) << "a capturing frame is neither copied nor presented";

    ASSERT_TRUE(device->BeginScene());
    DrawQuad(blue, 20, 20, 60, 60);
    EndFrame();
    EXPECT_EQ(Shown(5, 5), 0xFF0000u);
    EXPECT_EQ(Shown(30, 30), 0x0000FFu);

    device->CancelCapture();
    ASSERT_TRUE(device->BeginScene());
    EXPECT_EQ(device->GetCaptureState(), CaptureState::None);
    EndFrame();
}

TEST_F(SoftwareDeviceTest, RenderToBitmapLeavesTheViewAsItWas) {
    ASSERT_TRUE(device->Init(&window, nullptr));
    Texture* red = SolidTexture("test\\red.png", 0xFFFF0000u);
    Texture* blue = SolidTexture("test\\blue.png", 0xFF0000FFu);
    SoftwareDeviceHooks hooks;
    hooks.renderFrame = [&] {
        device->BeginScene();
        DrawQuad(blue, 0, 0, 16, 16);
        RenderContext context{Transform(), Matrix()};
        device->EndScene(context);
    };
    Model* asked = reinterpret_cast<Model*>(&hooks);
    Model* given = nullptr;
    hooks.drawOffscreen = [&](RenderContext&, Model* model) {
        given = model;
        DrawQuad(red, 0, 0, 8, 8);
    };
    device->SetHooks(hooks);
    device->CaptureBuffers();
    const std::vector<uint32_t> before = device->GetColourBuffer()->GetImage().pixels;

    Platform::Image image = device->RenderToBitmap(Transform(), asked, 32, 16, 0xFF102030u);
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 16);
    EXPECT_EQ(given, asked);
    EXPECT_EQ(image.pixels[0], 0xFFFF0000u);
    EXPECT_EQ(image.pixels[31], 0xFF102030u);
    EXPECT_EQ(device->GetColourBuffer()->GetImage().pixels, before);
    EXPECT_EQ(device->GetViewport().width, uint32_t(Width));
    EXPECT_EQ(device->GetBackBuffer().Width(), Width);
    EXPECT_EQ(device->GetCaptureState(), CaptureState::None);
    EXPECT_FALSE(device->IsRenderingOffscreen());
}

TEST_F(SoftwareDeviceTest, FullScreenShowsTheFullScreenWindow) {
    Platform::Window full;
    ASSERT_TRUE(full.CreateTopLevel(nullptr, {0, 0, 64, 48}, Platform::WindowStyle::Popup));
    ASSERT_TRUE(device->Init(&window, &full));
    device->SetFullscreen(true);
    const Platform::Rect screen = Platform::GetScreenRect();
    EXPECT_FALSE(device->IsLost());
    EXPECT_TRUE(full.IsVisible());
    EXPECT_EQ(device->GetViewport().width, uint32_t(screen.Width()));
    EXPECT_EQ(device->GetBackBuffer().Height(), screen.Height());
    Texture* red = SolidTexture("test\\red.png", 0xFFFF0000u);
    ASSERT_TRUE(device->BeginScene());
    DrawQuad(red, 0, 0, 8, 8);
    EndFrame();
    EXPECT_EQ(Platform::TestDriver::ReadPixels(full).GetPixel(2, 2) & 0xFFFFFF, 0xFF0000u);

    device->SetFullscreen(false);
    EXPECT_FALSE(full.IsVisible());
    EXPECT_EQ(device->GetViewport().width, uint32_t(Width));
    device.reset();
    full.Destroy();
}

TEST_F(SoftwareDeviceTest, TheFrameRateAndScreenshotsComeFromTheFinishedFrame) {
    ASSERT_TRUE(device->Init(&window, nullptr));
    SoftwareDeviceHooks hooks;
    hooks.frameTimes = [](FrameTimes& times) {
        times = {100.0, 150.0, 10};
        return true;
    };
    device->SetHooks(hooks);
    const std::string shot = scratch + "/shot.bmp";
    device->RequestScreenshot(shot);
    Texture* blue = SolidTexture("test\\blue.png", 0xFF0000FFu);
    ASSERT_TRUE(device->BeginScene());
    DrawQuad(blue, 0, 0, 16, 16);
    EndFrame();
    // "40.0 fps" in white (grey at the glyphs' smoothed edges) near the bottom left corner, on black.
    const Platform::Bitmap shown = Platform::TestDriver::ReadPixels(window);
    int lit = 0;
    int grey = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const uint32_t c = shown.GetPixel(x, y) & 0xFFFFFF;
            const bool inText = x >= 10 && x < 80 && y >= Height - 20 && y < Height - 4;
            lit += c != 0 && x >= 16 ? (inText ? 1 : 1000) : 0;
            grey += c != 0 && x >= 16 && Platform::RedOf(c) == Platform::GreenOf(c) &&
                    Platform::GreenOf(c) == Platform::BlueOf(c);
        }
    }
    EXPECT_GT(lit, 40);
    EXPECT_LT(lit, 1000) << "nothing is drawn outside the line of text";
    EXPECT_EQ(grey, lit);

    Platform::Image image;
    ASSERT_TRUE(ReadBmpImage(shot, image));
    EXPECT_EQ(image.width, Width);
    EXPECT_EQ(image.pixels[0] & 0xFFFFFF, 0x0000FFu);
}

// Exposes the ramp the base class hands over, as full-screen brightening would.
class RampedDevice : public SoftwareDevice {
public:
    using SoftwareDevice::ApplyGammaRamp;
};

TEST_F(SoftwareDeviceTest, TheGammaRampIsAppliedWhenPresenting) {
    device = std::make_unique<RampedDevice>();
    ASSERT_TRUE(device->Init(&window, nullptr));
    Texture* grey = SolidTexture("test\\grey.png", 0xFF808080u);
    GammaRamp ramp;
    std::array<uint8_t, 256> table{};
    BuildGammaRamp(true, 1, ramp, table);
    static_cast<RampedDevice&>(*device).ApplyGammaRamp(ramp);
    ASSERT_TRUE(device->BeginScene());
    DrawQuad(grey, 0, 0, 16, 16);
    EndFrame();
    const uint32_t expected = uint32_t(ramp.red[0x80] >> 8);
    EXPECT_EQ(Shown(4, 4), expected << 16 | expected << 8 | expected);
    EXPECT_EQ(device->GetBackBuffer().GetPixel(4, 4) & 0xFF, 0x80u) << "the frame itself stays uncorrected";
}

// The picture is the same for any number of threads; a few frames in a row, as the program draws them.
class SoftwareDeviceThreads : public SoftwareDeviceTest, public testing::WithParamInterface<int> {};

TEST_P(SoftwareDeviceThreads, SceneMatchesReference001) {
    PoolThreads threads(GetParam());
    ASSERT_TRUE(device->Init(&window, nullptr));
    scene = BuildSoftScene();
    SceneOnDevice drawn(*device, scene);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(drawn.DrawFrame());
    }
    Platform::Image shown = Platform::TestDriver::ReadPixels(window).GetImage();
    for (uint32_t& pixel : shown.pixels) {
        pixel |= 0xFF000000u;
    }
    ASSERT_EQ(shown.width, Width);
    ASSERT_EQ(shown.height, Height);
    EXPECT_TRUE(Platform::WriteBmpFile((scratch + "/soft_scene001.bmp").c_str(), shown));

    const std::string reference = FixturePath("reference/scene_device001.bmp");
    if (std::getenv("QM_UPDATE_REFERENCE") != nullptr) {
        ASSERT_TRUE(Platform::WriteBmpFile(reference.c_str(), shown));
    }
    Platform::Image expected;
    ASSERT_TRUE(ReadBmpImage(reference, expected)) << "no reference at " << reference;
    ASSERT_EQ(expected.width, Width);
    ASSERT_EQ(expected.height, Height);
    int differing = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
        differing += (shown.pixels[i] & 0xFFFFFF) != (expected.pixels[i] & 0xFFFFFF) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "pixels differ; the drawn scene is soft_scene001.bmp in the build folder";
}

// The bands hand their rows over to the window as they finish them and Present adds the overlay text
// drawn since: what shows is the whole frame through the ramp, pixel for pixel, wherever the text was.
TEST_P(SoftwareDeviceThreads, TheWindowShowsTheWholeFrameThroughTheRamp) {
    PoolThreads threads(GetParam());
    device = std::make_unique<RampedDevice>();
    ASSERT_TRUE(device->Init(&window, nullptr));
    SoftwareDeviceHooks hooks;
    hooks.frameTimes = [](FrameTimes& times) {
        times = {100.0, 150.0, 10};
        return true;
    };
    device->SetHooks(hooks);
    GammaRamp ramp;
    std::array<uint8_t, 256> table{};
    BuildGammaRamp(true, 1, ramp, table);
    static_cast<RampedDevice&>(*device).ApplyGammaRamp(ramp);
    scene = BuildSoftScene();
    SceneOnDevice drawn(*device, scene);
    auto expectShownIsFrame = [&](const char* when) {
        const Platform::Bitmap shown = Platform::TestDriver::ReadPixels(window);
        const Platform::Bitmap& frame = device->GetBackBuffer();
        int differing = 0;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                const uint32_t c = frame.GetPixel(x, y);
                const uint32_t expected = uint32_t(ramp.red[(c >> 16) & 0xFF] >> 8) << 16 |
                                          uint32_t(ramp.green[(c >> 8) & 0xFF] >> 8) << 8 |
                                          uint32_t(ramp.blue[c & 0xFF] >> 8);
                differing += (shown.GetPixel(x, y) & 0xFFFFFF) != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << when;
    };
    for (int frame = 0; frame < 3; ++frame) {
        // The overlay text moves down a row each frame; the frame rate stays at the bottom.
        scene.overlayText = std::string(size_t(frame + 1), 'W');
        ASSERT_TRUE(device->BeginScene());
        const DeviceViewport& viewport = device->GetViewport();
        RenderContext context(scene.view, SoftScene::Projection(float(viewport.width) / float(viewport.height)));
        drawn.Draw(context);
        device->AddOverlayText(8, 6 + frame * 30, scene.overlayText.c_str(), 0xFFFFFFFFu);
        device->EndScene(context);
        device->Present();
        expectShownIsFrame("after a frame");
    }
    // Shown again without a new frame (the window was uncovered), the whole frame goes over once more.
    Platform::Canvas(window).FillSolid({0, 0, Width, Height}, 0x00FF00);
    device->Present();
    expectShownIsFrame("presented again");
}

// Depth that outlives the drawing of the tiles: work finished in the middle of a scene, against which later
// draws of the scene are depth-tested, and a captured scene that later frames start from, whatever the
// frame before left in the depth buffer. Frames without a sky keep what the frame before left wherever
// they draw nothing. Every frame is that of one thread, byte for byte.
TEST_P(SoftwareDeviceThreads, DepthKeptAfterTheTilesMatchesOneThread) {
    scene = BuildSoftScene();
    auto drawFrames = [&](int threads) {
        PoolThreads pool(threads);
        device = std::make_unique<SoftwareDevice>();
        std::vector<std::vector<uint32_t>> frames;
        if (!device->Init(&window, nullptr)) {
            ADD_FAILURE() << "no device";
            return frames;
        }
        SceneOnDevice drawn(*device, scene);
        const size_t meshes = drawn.GetMeshCount();
        const DeviceViewport& viewport = device->GetViewport();
        const Matrix projection = SoftScene::Projection(float(viewport.width) / float(viewport.height));
        RenderContext context(scene.view, projection);
        // The same ground seen from higher up and further left: other depths on the same pixels.
        Matrix elsewhere;
        elsewhere.LookAt({-200, 260, -300}, {10, 10, 60}, {0, 1, 0});
        RenderContext fromElsewhere(Transform(elsewhere), projection);
        auto keep = [&] { frames.push_back(device->GetBackBuffer().GetImage().pixels); };
        // The scene's start resets the device's transforms: the views set theirs again.
        auto begin = [&] {
            EXPECT_TRUE(device->BeginScene());
            context.BeginFrame();
            drawn.Light();
        };
        auto end = [&] {
            device->EndScene(context);
            device->Present();
        };
        EXPECT_TRUE(drawn.DrawFrame());
        keep();
        // The boxes, finished, then the ground partly behind them and the billboard.
        begin();
        drawn.DrawMeshes(context, 1, meshes);
        EXPECT_NE(device->GetColourBuffer(), nullptr);
        drawn.DrawMeshes(context, 0, 1);
        drawn.DrawBillboard(context);
        end();
        keep();
        // The boxes captured; on the capture the other ground, finished, and the billboard; then the ground
        // and the billboard on the capture again, which holds none of the other ground's depth.
        SoftwareDeviceHooks hooks;
        hooks.renderFrame = [&] {
            begin();
            drawn.DrawMeshes(context, 1, meshes);
            end();
        };
        device->SetHooks(hooks);
        device->CaptureBuffers();
        EXPECT_EQ(device->GetCaptureState(), CaptureState::Captured);
        begin();
        fromElsewhere.BeginFrame();
        drawn.DrawMeshes(fromElsewhere, 0, 1);
        EXPECT_NE(device->GetColourBuffer(), nullptr);
        context.BeginFrame();
        drawn.DrawBillboard(context);
        end();
        keep();
        begin();
        drawn.DrawMeshes(context, 0, 1);
        drawn.DrawBillboard(context);
        end();
        keep();
        device.reset();
        return frames;
    };
    const std::vector<std::vector<uint32_t>> oneThread = drawFrames(1);
    const std::vector<std::vector<uint32_t>> frames = drawFrames(GetParam());
    ASSERT_EQ(frames.size(), 4u);
    ASSERT_EQ(oneThread.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(frames[i] == oneThread[i]) << "frame " << i << " differs from one thread's";
    }
}

// A frame whose recorded work outgrows what a frame may keep has its tiles draw what came so far, and goes
// on from there. With every draw drawn before the next (no budget at all) the frames are those of a frame
// kept whole, byte for byte: plain frames, a captured scene and frames that start from it.
TEST_P(SoftwareDeviceThreads, AFrameDrawnInGoesMatchesOneKeptWhole) {
    scene = BuildSoftScene();
    auto drawFrames = [&](size_t budget) {
        PoolThreads pool(GetParam());
        device = std::make_unique<SoftwareDevice>();
        std::vector<std::vector<uint32_t>> frames;
        if (!device->Init(&window, nullptr)) {
            ADD_FAILURE() << "no device";
            return frames;
        }
        device->SetFrameBudget(budget);
        SceneOnDevice drawn(*device, scene);
        auto keep = [&] { frames.push_back(device->GetBackBuffer().GetImage().pixels); };
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_TRUE(drawn.DrawFrame());
            keep();
        }
        SoftwareDeviceHooks hooks;
        hooks.renderFrame = [&] { drawn.DrawFrame(); };
        device->SetHooks(hooks);
        device->CaptureBuffers();
        EXPECT_EQ(device->GetCaptureState(), CaptureState::Captured);
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_TRUE(drawn.DrawFrame());
            keep();
        }
        device.reset();
        return frames;
    };
    const std::vector<std::vector<uint32_t>> whole = drawFrames(SoftwareDevice::FrameBudget);
    const std::vector<std::vector<uint32_t>> inGoes = drawFrames(0);
    ASSERT_EQ(whole.size(), 4u);
    ASSERT_EQ(inGoes.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_TRUE(inGoes[i] == whole[i]) << "frame " << i << " differs from the frame kept whole";
    }
}

// What the recorded work keeps for the frames to come goes back between frames, never in the middle of one;
// the frames after it make their room again and are the same, byte for byte.
TEST_P(SoftwareDeviceThreads, RoomGivenBackBetweenFramesIsMadeAgain) {
    PoolThreads threads(GetParam());
    ASSERT_TRUE(device->Init(&window, nullptr));
    scene = BuildSoftScene();
    SceneOnDevice drawn(*device, scene);
    ASSERT_TRUE(drawn.DrawFrame());
    const std::vector<uint32_t> first = device->GetBackBuffer().GetImage().pixels;
    EXPECT_GT(device->ReleaseIdleRoom(), 0u);
    EXPECT_EQ(device->ReleaseIdleRoom(), 0u) << "nothing is left to give back";
    ASSERT_TRUE(drawn.DrawFrame());
    EXPECT_TRUE(device->GetBackBuffer().GetImage().pixels == first) << "the frame after it";

    // In the middle of a frame its work stays.
    ASSERT_TRUE(device->BeginScene());
    const DeviceViewport& viewport = device->GetViewport();
    RenderContext context(scene.view, SoftScene::Projection(float(viewport.width) / float(viewport.height)));
    drawn.Draw(context);
    EXPECT_EQ(device->ReleaseIdleRoom(), 0u) << "a frame is being made";
    device->AddOverlayText(8, 6, scene.overlayText.c_str(), 0xFFFFFFFFu);
    device->EndScene(context);
    device->Present();
    EXPECT_TRUE(device->GetBackBuffer().GetImage().pixels == first) << "the frame asked in its middle";
    EXPECT_GT(device->ReleaseIdleRoom(), 0u) << "the frames made their room again";
}

// The overlay text and the frame rate are drawn and copied to the window while the tiles below other rows
// are still being drawn: the frame and what reaches the window must be one thread's, byte for byte. The
// lines sit in the lowest rows of tiles (one across a boundary of tiles, two partly off the view), then at
// the top without the frame rate, then nowhere; the first frame has no tile order yet. The view is large
// enough that on every core some tiles still wait when those under the text are done.
TEST_P(SoftwareDeviceThreads, OverlayDrawnBesideTheTilesMatchesOneThread) {
    constexpr int ViewWidth = 640;
    constexpr int ViewHeight = 480;
    Platform::Window view;
    ASSERT_TRUE(view.CreateTopLevel(nullptr, {0, 0, ViewWidth, ViewHeight},
                                    Platform::WindowStyle::Popup | Platform::WindowStyle::Visible));
    scene = BuildSoftScene();
    struct Line {
        int x;
        int y;
        const char* text;
    };
    const std::vector<Line> low = {{8, 400, "Path edge 12.5 m"},
                                   {40, 440, "Across the tiles"},
                                   {-14, 420, "WWWW cut on the left"},
                                   {ViewWidth - 36, 430, "Cut on the right"}};
    const std::vector<Line> high = {{8, 6, "Top line"}, {60, 24, "gjpqy under it"}};
    struct Frame {
        const std::vector<Line>* lines;
        bool frameRate;
    };
    const Frame frames[] = {{&low, true}, {&low, true}, {&high, false}, {nullptr, false}, {&low, true}, {&high, true}};
    struct Shown {
        std::vector<uint32_t> frame;
        std::vector<uint32_t> window;
    };
    auto drawFrames = [&](int threads) {
        PoolThreads pool(threads);
        device = std::make_unique<SoftwareDevice>();
        std::vector<Shown> shown;
        if (!device->Init(&view, nullptr)) {
            ADD_FAILURE() << "no device";
            return shown;
        }
        bool frameRate = false;
        SoftwareDeviceHooks hooks;
        hooks.frameTimes = [&](FrameTimes& times) {
            times = {100.0, 150.0, 10};
            return frameRate;
        };
        device->SetHooks(hooks);
        SceneOnDevice drawn(*device, scene);
        for (const Frame& frame : frames) {
            frameRate = frame.frameRate;
            // The window is painted over first: all it shows then came with the frame.
            Platform::Canvas(view).FillSolid({0, 0, ViewWidth, ViewHeight}, 0x00FF00);
            EXPECT_TRUE(device->BeginScene());
            const DeviceViewport& viewport = device->GetViewport();
            RenderContext context(scene.view, SoftScene::Projection(float(viewport.width) / float(viewport.height)));
            drawn.Draw(context);
            for (size_t i = 0; frame.lines != nullptr && i < frame.lines->size(); ++i) {
                const Line& line = (*frame.lines)[i];
                device->AddOverlayText(line.x, line.y, line.text, 0xFFFFFFFFu);
            }
            device->EndScene(context);
            device->Present();
            Shown now{device->GetBackBuffer().GetImage().pixels,
                      Platform::TestDriver::ReadPixels(view).GetImage().pixels};
            for (uint32_t& pixel : now.window) {
                pixel &= 0xFFFFFF;
            }
            shown.push_back(std::move(now));
        }
        device.reset();
        return shown;
    };
    const std::vector<Shown> oneThread = drawFrames(1);
    const std::vector<Shown> threads = drawFrames(GetParam());
    view.Destroy();
    ASSERT_EQ(oneThread.size(), std::size(frames));
    ASSERT_EQ(threads.size(), oneThread.size());
    for (size_t i = 0; i < threads.size(); ++i) {
        EXPECT_TRUE(threads[i].frame == oneThread[i].frame) << "frame " << i << ": the back buffer differs";
        EXPECT_TRUE(threads[i].window == oneThread[i].window) << "frame " << i << ": the window differs";
    }
    // The text is there at all: the one-thread frame differs from one without it.
    EXPECT_FALSE(oneThread[1].frame == oneThread[3].frame);
}

INSTANTIATE_TEST_SUITE_P(ThreadCounts, SoftwareDeviceThreads, testing::Values(1, 2, 3, 0), ThreadCountName);

} // namespace
