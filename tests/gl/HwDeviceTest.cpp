/*
 * Drives HwDevice through OpenGL and judges it by pixels read back from its frame, together with
 * its log, its upload counters and its capture state. The fixture builds a bare device, Start
 * initialises it, opens a scene and clears it to opaque black, the drawing helpers add shapes, and
 * Frame copies the picture out while the scene may still be open. Whatever initialisation depends
 * on, such as the file reader, the context factory or the anti-aliasing setting, is put in place
 * before Start. Buffers belong to the tests while the device only has them bound, so they are
 * unbound before they go out of scope.
 */
#include "render/gl/HwDevice.h"

#include "core/Settings.h"
#include "render/RenderContext.h"
#include "render/TextureLibrary.h"

#include "core/App.h"
#include "GlTestSupport.h"
#include "render/gl/GlEffect.h"
#include "render/gl/GlStateManager.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Width and height differ on purpose for the checks: swapped axes or a wrong row stride would move
// the edges that the tests probe.
constexpr int32_t Width = 64;
constexpr int32_t Height = 48;

class HwDeviceTest : public DeviceTestBase {
protected:
    void SetUp() override {
        DeviceTestBase::SetUp();
        device = std::make_unique<HwDevice>();
        // The reader must be in place before Init, which compiles the effects from the text it
        // supplies. Tests that need other effect text replace it after SetUp and before they
        // initialise the device.
        device->SetFileReader(ReadDataFile);
    }
    void TearDown() override {
        // The device goes before the base fixture takes down its own state. A test may already
        // have reset the pointer itself, in which case this does nothing.
        device.reset();
        DeviceTestBase::TearDown();
    }

    // Returns void because the ASSERT macros need that. A failed assertion here leaves this helper
    // and is recorded as a fatal failure, but the calling test body continues.
    void Start() {
        ASSERT_TRUE(device->Init(nullptr, nullptr)) << Log();
        device->SetViewportSize(Width, Height);
        device->RestoreRenderStates();
        ASSERT_TRUE(device->BeginScene());
        device->Clear(0xFF000000);
    }

    // Reads the frame into a system-memory image of the viewport's size and returns a copy of its
    // single level, so the result outlives the capture image. The check is an EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    Surface Frame() {
        TextureImage capture =
            *TextureImage::Create(Width, Height, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::SystemMemory);
        EXPECT_TRUE(device->CaptureFrontBuffer(capture));
        return *capture.GetLevel(0);
    }

    // A quad in pixels (y down) with the sprite effect and the white default texture.
    void ScreenQuad(float left, float top, float right, float bottom) {
        // The corners run clockwise from the top left, so both triangles of the fan, 0-1-2 and
        // 0-2-3, have the winding that the device draws and does not cull.
        const ScreenVertex quad[4] = {{left, top, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0},
                                      {right, top, 0.5f, 1.0f, 0xFFFFFFFF, 1, 0},
                                      {right, bottom, 0.5f, 1.0f, 0xFFFFFFFF, 1, 1},
                                      {left, bottom, 0.5f, 1.0f, 0xFFFFFFFF, 0, 1}};
        device->SelectShader(14);
        // Sampling white leaves the white vertex colour unchanged, so a covered pixel reads back
        // as exactly 0xFFFFFFFF, the value the tests compare with.
        device->SetTexture0(nullptr);
        device->DrawScreenFan(quad, 4);
    }

    // Owns both buffers. They have to live until the draw that uses them has returned and the
    // device has been unbound from them.
    struct Triangle {
        std::unique_ptr<VertexBuffer> vertices;
        std::unique_ptr<IndexBuffer> indices;
    };

    // A mesh triangle's buffers, with its corners given in clip space.
    Triangle MakeTriangle(const float (&xyz)[3][3]) {
        Triangle triangle;
        device->CreateVertexBuffer(3 * sizeof(MeshVertex), 0, VertexFormatMesh, MemoryPool::Managed, triangle.vertices);
        // Six bytes hold three 16-bit indices.
        device->CreateIndexBuffer(6, 0, IndexFormat::Index16, MemoryPool::Managed, triangle.indices);
        // The first fill takes the same lock and unlock path as a later move, so a moved triangle
        // differs from a new one only in its vertex buffer.
        MoveTriangle(triangle, xyz);
        void* bits = nullptr;
        triangle.indices->Lock(0, 0, &bits);
        const uint16_t order[3] = {0, 1, 2};
        std::memcpy(bits, order, sizeof(order));
        triangle.indices->Unlock();
        return triangle;
    }

    // Rewrites the positions and leaves the index buffer alone, which lets a test change one
    // buffer of the pair and see that only that one is uploaded again. The three corners share
    // texture coordinate 0, 0, so this triangle is no use for checking texture mapping.
    static void MoveTriangle(Triangle& triangle, const float (&xyz)[3][3]) {
        void* bits = nullptr;
        triangle.vertices->Lock(0, 0, &bits);
        auto* mesh = static_cast<MeshVertex*>(bits);
        for (int i = 0; i < 3; ++i) {
            mesh[i] = {xyz[i][0], xyz[i][1], xyz[i][2], 0, 0, -1, 0, 0};
        }
        triangle.vertices->Unlock();
    }

    // Draws the triangle with identity transforms, lit white by the ambient light, in a solid colour.
    void DrawTriangle(const Triangle& triangle, int32_t row = ShaderRow::Model, Color colour = Color(1, 1, 1, 1)) {
        // With five identity matrices the positions pass through unchanged, so a corner at -1, 1
        // lands on the top left of the frame and x or y of 0 on its middle.
        const Matrix identity;
        device->SetTransforms(identity, identity, identity, identity, identity);
        device->SetLightAmbient(1, 1, 1);
        device->SetMaterial(Material(colour, nullptr, row, true));
        device->SelectShader(row);
        device->SetVertexStream(triangle.vertices.get());
        device->SetIndices(triangle.indices.get());
        device->DrawIndexed(3, 1);
        // Unbinding leaves the device without pointers to buffers that may be about to go: those
        // made by ClipTriangle are temporaries, destroyed as soon as the draw returns.
        device->SetVertexStream(nullptr);
        device->SetIndices(nullptr);
    }

    void ClipTriangle(const float (&xyz)[3][3]) { DrawTriangle(MakeTriangle(xyz)); }

    std::unique_ptr<HwDevice> device;
};

} // namespace

TEST_F(HwDeviceTest, CreatesOnTheContextAndCompilesEveryEffect) {
    Start();
    const std::string log = Log();
    EXPECT_NE(log.find("Hardware renderer: Creating device."), std::string::npos);
    // The log names the OpenGL the driver gave, so that a report shows what the program drew with.
    const size_t version = log.find(" OpenGL version ");
    // This has to be fatal, since substr throws when it is given npos as its start.
    ASSERT_NE(version, std::string::npos) << log;
    // Cuts the text from the version to the end of its line, so the renderer must be named on that
    // same line and not just somewhere in the log. If the line is the last one and has no newline,
    // the length is too large and substr stops at the end of the log.
    const std::string line = log.substr(version, log.find('\n', version) - version);
    EXPECT_NE(line.find(", renderer "), std::string::npos) << line;
    EXPECT_NE(log.find("Hardware device created successfully"), std::string::npos);
    EXPECT_NE(log.find("Compiling data/shader/copytexture.fx"), std::string::npos);
    EXPECT_NE(log.find("    ... using technique Lit"), std::string::npos);
    for (int32_t row = 0; row < ShaderRowCount; ++row) {
        EXPECT_NE(device->GetEffect(row), nullptr) << row;
        EXPECT_EQ(device->GetPassCount(row), 1) << row;
    }
    // The device must not contradict itself by reporting low video memory along with more than
    // 104,857,600 bytes available. At or below that figure either answer passes.
    EXPECT_FALSE(device->HasLowVideoMemory() &&
                 device->GetAdapterFacts().availableTextureMemory > (uint64_t(100) << 20));
}

TEST_F(HwDeviceTest, WithoutOpenGLTheDeviceIsNotCreated) {
    // The factory stands in for a machine without OpenGL: it hands back an empty pointer and a
    // reason, and Init must return false and carry the reason into the log.
    device->SetContextFactory([](std::string& reason) {
        reason = "forced";
        return std::unique_ptr<GlContext>();
    });
    EXPECT_FALSE(device->Init(nullptr, nullptr));
    const std::string log = Log();
    EXPECT_NE(log.find("OpenGL unavailable: forced"), std::string::npos);
    EXPECT_NE(log.find("No hardware support"), std::string::npos);
    EXPECT_EQ(log.find("Hardware device created successfully"), std::string::npos);
}

// Screen vertices are pixels with y down: a quad over the left half of the top rows covers exactly those
// pixels, and the frame reads back top row first.
TEST_F(HwDeviceTest, ScreenVerticesAreTopDownPixels) {
    Start();
    // Covers columns 0 to 31 and rows 0 to 9. Pixel centres decide the edges: column 31 has its
    // centre at 31.5, inside the edge at 32, while column 32 has its centre at 32.5, outside it.
    // The probes sit on both sides of the right and bottom edges, and the one in the last row
    // would be lit if the picture were upside down.
    ScreenQuad(0, 0, Width / 2.0f, 10);
    const Surface frame = Frame();
    EXPECT_EQ(frame.GetPixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(frame.GetPixel(Width / 2 - 1, 9), 0xFFFFFFFFu);
    EXPECT_EQ(frame.GetPixel(Width / 2, 9) & 0xFFFFFF, 0u);
    EXPECT_EQ(frame.GetPixel(0, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(frame.GetPixel(0, Height - 1) & 0xFFFFFF, 0u);
}

// Clockwise triangles on the screen are drawn and counter-clockwise ones culled; clip depth runs 0 ... w,
// so a triangle just in front of 0 is clipped away.
TEST_F(HwDeviceTest, WindingAndDepthFollowTheDeviceConventions) {
    struct Case {
        const char* what;
        float xyz[3][3];
        bool drawn;
    };
    // The triangles have their legs along the top and left edges of the frame, so pixel 2, 2 is
    // inside them and the pixel near the bottom right is beyond the long side. The last case tells
    // the depth ranges apart: -0.05 lies inside OpenGL's default range of -w to w and would be
    // drawn there, but falls outside 0 to w.
    const Case cases[] = {
        {"clockwise", {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}}, true},
        {"counter-clockwise", {{-1, 1, 0.5f}, {-1, -1, 0.5f}, {1, 1, 0.5f}}, false},
        {"depth 0", {{-1, 1, 0.0f}, {1, 1, 0.0f}, {-1, -1, 0.0f}}, true},
        {"depth below 0", {{-1, 1, -0.05f}, {1, 1, -0.05f}, {-1, -1, -0.05f}}, false},
    };
    Start();
    for (const Case& c : cases) {
        // The cases share one frame. Without the clear, the white left by the clockwise case would
        // make the culled one look drawn.
        device->Clear(0xFF000000);
        ClipTriangle(c.xyz);
        const Surface frame = Frame();
        EXPECT_EQ(frame.GetPixel(2, 2) == 0xFFFFFFFFu, c.drawn) << c.what;
        EXPECT_EQ(frame.GetPixel(Width - 2, Height - 2) & 0xFFFFFF, 0u) << c.what;
    }
}

TEST_F(HwDeviceTest, ResetRecreatesEveryResource) {
    Start();
    ScreenQuad(0, 0, Width, Height);
    // The quad uses the default white texture, which this count leaves out.
    EXPECT_EQ(device->GetUploadedTextureCount(), 0);
    const Surface before = Frame();
    device->ResetDevice();
    EXPECT_FALSE(device->IsLost());
    for (int32_t row = 0; row < ShaderRowCount; ++row) {
        EXPECT_EQ(device->GetEffect(row)->GetPassCount(), 1) << row;
    }
    // After a reset the states, the scene and the clear are set up again as in Start. The viewport
    // size is not, so the lit pixel in the far corner also shows that the size survived the reset.
    device->RestoreRenderStates();
    ASSERT_TRUE(device->BeginScene());
    device->Clear(0xFF000000);
    ScreenQuad(0, 0, Width, Height);
    const Surface after = Frame();
    EXPECT_EQ(before.bytes, after.bytes);
    // Equal bytes alone would also be found in two empty frames; this pixel shows that the quad
    // was really drawn.
    EXPECT_EQ(after.GetPixel(Width - 1, Height - 1), 0xFFFFFFFFu);
}

// A buffer's bytes reach the device on its first draw and again only after an unlock; a reset drops every
// copy and the next draw makes it again.
TEST_F(HwDeviceTest, BuffersAreCopiedOnlyWhenTheyChanged) {
    // The first triangle lies in the top left quarter of the frame and holds pixel 2, 2. The
    // second starts at the middle, pixel 32, 24, and holds pixel 34, 26. Neither covers the
    // other's probe, so a stale vertex copy would show up in the picture as well as in the count.
    const float topLeft[3][3] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, 0, 0.5f}};
    const float bottomRight[3][3] = {{0, 0, 0.5f}, {1, 0, 0.5f}, {0, -1, 0.5f}};
    Start();
    Triangle triangle = MakeTriangle(topLeft);
    DrawTriangle(triangle);
    DrawTriangle(triangle);
    EXPECT_EQ(device->GetBufferUploadCount(), 2) << "vertices and indices once each";
    EXPECT_EQ(Frame().GetPixel(2, 2), 0xFFFFFFFFu);

    MoveTriangle(triangle, bottomRight);
    device->Clear(0xFF000000);
    DrawTriangle(triangle);
    EXPECT_EQ(device->GetBufferUploadCount(), 3) << "only the vertices changed";
    Surface frame = Frame();
    EXPECT_EQ(frame.GetPixel(2, 2) & 0xFFFFFF, 0u);
    EXPECT_EQ(frame.GetPixel(Width / 2 + 2, Height / 2 + 2), 0xFFFFFFFFu);

    device->ResetDevice();
    // The triangle's own buffers are kept across the reset, so the next draw has to rebuild the
    // device's copies from the bytes they still hold.
    device->RestoreRenderStates();
    ASSERT_TRUE(device->BeginScene());
    device->Clear(0xFF000000);
    DrawTriangle(triangle);
    // The counter runs on across the reset: 3 from before, plus the vertices and the indices once
    // more.
    EXPECT_EQ(device->GetBufferUploadCount(), 5);
    EXPECT_EQ(Frame().GetPixel(Width / 2 + 2, Height / 2 + 2), 0xFFFFFFFFu);
}

namespace {

// Serves the fixed scene's textures, and one cube map whose every face is red.
class RedCubeReader : public SceneTextureReader {
public:
    using SceneTextureReader::SceneTextureReader;
    // Answers for a single name and reports failure for others. Ordinary textures still come from
    // the base reader, which is given the fixture's scene.
    bool ReadCubeImage(const std::string& path, std::array<std::vector<Platform::Image>, 6>& faces) override {
        if (path != "red.dds") {
            return false;
        }
        for (auto& face : faces) {
            // Each face has its full chain of levels, 4, 2 and 1 texels wide, in one colour, so
            // the result does not depend on the face or level that is sampled.
            face = {Platform::Image(4, 4, 0xFFFF0000u), Platform::Image(2, 2, 0xFFFF0000u),
                    Platform::Image(1, 1, 0xFFFF0000u)};
        }
        return true;
    }
};

} // namespace

// The environment-mapped effects mirror the environment cube in a surface: a black one shows a quarter of
// the cube's red; with a flat environment map bound instead it mirrors nothing and stays black.
TEST_F(HwDeviceTest, EnvironmentCubeIsMirrored) {
    RedCubeReader cubes{scene};
    SetTextureFileReader(&cubes);
    const float whole[3][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}};
    Start();
    Triangle triangle = MakeTriangle(whole);
    ResourceRef<CubeTexture> cube = GetCubeTexture("red.dds");
    ASSERT_NE(cube->GetImage(), nullptr);
    device->SetEnvironmentCube(cube.Get());
    // The material is black, so whatever red arrives comes from the mirrored cube: a quarter of
    // 255 is 63.75, hence 64 with a tolerance of 2. Green and blue must be exactly 0.
    DrawTriangle(triangle, ShaderRow::EnvironmentModel, Color(0, 0, 0, 1));
    const uint32_t mirrored = Frame().GetPixel(2, 2);
    EXPECT_NEAR(int((mirrored >> 16) & 0xFF), 64, 2);
    EXPECT_EQ(mirrored & 0xFFFF, 0u);

    device->Clear(0xFF000000);
    // Setting the flat map takes the cube's place even when the map is null, so the same draw
    // gives black.
    device->SetEnvironmentMap(nullptr);
    DrawTriangle(triangle, ShaderRow::EnvironmentModel, Color(0, 0, 0, 1));
    EXPECT_EQ(Frame().GetPixel(2, 2) & 0xFFFFFF, 0u);
    cube.Release();
    // The other reader is a local of this test, so the fixture's reader is put back before it is
    // destroyed.
    SetTextureFileReader(&reader);
}

// A mesh samples its base texture at one level per triangle, as the software device picks it: texels of
// level 0 per pixel of the triangle at least 3, then every level down divides that by 4.
TEST_F(HwDeviceTest, MeshTrianglesSampleTheSoftwareDevicesMipLevel) {
    scene.textures["levels.png"] = Platform::Image(64, 64, 0xFFFFFFFFu);
    ResourceRef<Texture> texture = GetTexture("levels.png", false);
    TextureImage* image = texture->GetImage();
    ASSERT_GE(image->GetLevelCount(), 4);
    // One colour per level turns the pixel read back into the number of the level that was
    // sampled. Filtering inside a level cannot change it, while a blend of two levels would fail
    // the exact comparison.
    const uint32_t levelColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (int32_t level = 0; level < 4; ++level) {
        uint8_t* bits = nullptr;
        ASSERT_EQ(image->LockLevel(level, false, &bits, nullptr), ResultOk);
        Surface* surface = image->GetLevel(level);
        for (int32_t y = 0; y < surface->height; ++y) {
            for (int32_t x = 0; x < surface->width; ++x) {
                surface->SetPixel(x, y, levelColours[level]);
            }
        }
        image->UnlockLevel(level);
    }
    struct Case {
        int32_t pixels; // the triangle's legs on the screen, while its texture coordinates span the texture
        int32_t level;
    };
    // Texels per pixel are 64 * 64 / (pixels * pixels). 40 pixels give 2.56, below 3, so level 0.
    // 32 give 4, which is at least 3, and one step down leaves 1, so level 1. 16 give 16, then 4,
    // then 1, so level 2. 8 give 64, then 16, 4 and 1, so level 3. The largest leg, 40, still fits
    // into the 48 rows.
    const Case cases[] = {{40, 0}, {32, 1}, {16, 2}, {8, 3}};
    Start();
    for (const Case& c : cases) {
        device->Clear(0xFF000000);
        std::unique_ptr<VertexBuffer> vertices;
        std::unique_ptr<IndexBuffer> indices;
        device->CreateVertexBuffer(3 * sizeof(MeshVertex), 0, VertexFormatMesh, MemoryPool::Managed, vertices);
        device->CreateIndexBuffer(6, 0, IndexFormat::Index16, MemoryPool::Managed, indices);
        void* bits = nullptr;
        vertices->Lock(0, 0, &bits);
        // Turns a leg in pixels into clip space, which is 2 units across the frame on either axis.
        // For 40 pixels, right is -1 + 80 / 64 = 0.25 and down is 1 - 80 / 48, about -0.67, so
        // both legs are 40 pixels long although the frame is not square.
        const float right = -1.0f + 2.0f * float(c.pixels) / Width;
        const float down = 1.0f - 2.0f * float(c.pixels) / Height;
        auto* mesh = static_cast<MeshVertex*>(bits);
        mesh[0] = {-1, 1, 0.5f, 0, 0, -1, 0, 0};
        mesh[1] = {right, 1, 0.5f, 0, 0, -1, 1, 0};
        mesh[2] = {-1, down, 0.5f, 0, 0, -1, 0, 1};
        vertices->Unlock();
        indices->Lock(0, 0, &bits);
        const uint16_t order[3] = {0, 1, 2};
        std::memcpy(bits, order, sizeof(order));
        indices->Unlock();
        const Matrix identity;
        device->SetTransforms(identity, identity, identity, identity, identity);
        device->SetLightAmbient(1, 1, 1);
        device->SetMaterial(Material(Color(1, 1, 1, 1), texture.Get(), ShaderRow::Model, false));
        device->SelectShader(ShaderRow::Model);
        device->SetVertexStream(vertices.get());
        device->SetIndices(indices.get());
        device->DrawIndexed(3, 1);
        // The buffers are made anew for each case and destroyed at the end of the loop body, so
        // they are unbound first.
        device->SetVertexStream(nullptr);
        device->SetIndices(nullptr);
        // Pixel 1, 1 lies inside even the smallest triangle, whose legs are 8 pixels.
        EXPECT_EQ(Frame().GetPixel(1, 1), levelColours[c.level]) << c.pixels << " pixels";
    }
}

TEST_F(HwDeviceTest, MissingEffectFallsBackToTheModelEffect) {
    device->SetFileReader([](const std::string& path, std::string& text) {
        // The device asks the reader for paths with backslashes, while its log writes them with
        // forward slashes. The name is compared first, so the file is refused even though it
        // exists.
        return path != "data\\shader\\corona.fx" && ReadDataFile(path, text);
    });
    Start();
    EXPECT_NE(Log().find("Shader data/shader/corona.fx not found, loading default"), std::string::npos);
    EXPECT_EQ(device->GetEffect(17)->GetTechniqueName(), "Lit");
}

using HwDeviceDeathTest = HwDeviceTest;

TEST_F(HwDeviceDeathTest, AnEffectThatDoesNotCompileEndsStartUp) {
    device->SetFileReader([](const std::string& path, std::string& text) {
        if (!ReadDataFile(path, text)) {
            return false;
        }
        if (path == "data\\shader\\water.fx") {
            // The added fragment shader uses an undeclared name, so it parses as part of the
            // effect file but cannot compile as GLSL.
            text += "code fragment broken_fs\nvoid main() { fragColor = nothing; }\nendcode\n";
            const size_t at = text.find("fragment water_fs");
            // 17 is the length of the text being replaced. Were that text not in the file, at
            // would be npos and replace would throw, so the test cannot pass over an unchanged
            // effect.
            text.replace(at, 17, "fragment broken_fs");
        }
        return true;
    });
    // Init runs in a child process that must exit with code 1, so the test's own device stays
    // uninitialised. The text is a regular expression: four backslashes in the source become two
    // in the pattern, which match one in the message.
    EXPECT_EXIT(device->Init(nullptr, nullptr), testing::ExitedWithCode(1),
                "Shader data\\\\shader\\\\water.fx does not contain any valid techniques for the current hardware.");
}

// The static scene is rendered once through the hook and becomes the start of later frames until the
// capture is cancelled.
TEST_F(HwDeviceTest, CapturedSceneIsTheStartOfLaterFrames) {
    Start();
    int rendered = 0;
    DeviceHooks hooks;
    // The hook has to render a complete frame by itself, from the render states to Present,
    // because CaptureBuffers calls it and then keeps what it drew. The state is checked inside, as
    // it is Capturing only while this runs.
    hooks.renderFrame = [&] {
        ++rendered;
        EXPECT_EQ(device->GetCaptureState(), CaptureState::Capturing);
        device->RestoreRenderStates();
        ASSERT_TRUE(device->BeginScene());
        ScreenQuad(0, 0, Width / 2.0f, Height);
        RenderContext context{Transform(), Matrix()};
        device->EndScene(context);
        device->Present();
    };
    device->SetHooks(hooks);
    device->CaptureBuffers();
    EXPECT_EQ(rendered, 1);
    EXPECT_EQ(device->GetCaptureState(), CaptureState::Captured);

    // Nothing is drawn or cleared after this call, so a white pixel can only come from the
    // captured scene that BeginScene puts down.
    ASSERT_TRUE(device->BeginScene());
    EXPECT_EQ(Frame().GetPixel(2, 2), 0xFFFFFFFFu);
    device->CancelCapture();
    // The cancelled scene must not be put down again, and BeginScene alone must leave this pixel
    // black.
    ASSERT_TRUE(device->BeginScene());
    EXPECT_EQ(Frame().GetPixel(2, 2) & 0xFFFFFF, 0u);
}

// The walkthrough's frame-rate line is written into the finished frame, after it is read back from
// OpenGL, so that it is in the picture the window shows.
TEST_F(HwDeviceTest, TheFrameRateLineIsInTheFinishedFrame) {
    Start();
    DeviceHooks hooks;
    hooks.frameTimes = [](FrameTimes& times) {
        times = {100.0, 150.0, 10};
        return true;
    };
    device->SetHooks(hooks);
    RenderContext context{Transform(), Matrix()};
    // The scene is still the black one from Start, so every lit pixel found below was written by
    // EndScene. Reading the frame before this call would miss the line.
    device->EndScene(context);
    const Surface frame = Frame();
    int inLine = 0;
    int elsewhere = 0;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            const bool lit = (frame.GetPixel(x, y) & 0xFFFFFF) != 0;
            // The text may use columns from 10 onwards and rows 28 to 43. Lit pixels outside that
            // box are counted apart, so a line that is misplaced or upside down at the top fails.
            const bool inText = x >= 10 && y >= Height - 20 && y < Height - 4;
            (inText ? inLine : elsewhere) += lit ? 1 : 0;
        }
    }
    EXPECT_GT(inLine, 40) << "\"40.0 fps\" at the bottom left";
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(HwDeviceTest, RendersOffScreenAtItsOwnSize) {
    Start();
    DeviceHooks hooks;
    // A made-up address that must never be dereferenced. It serves to show that the device hands
    // the hook the very pointer it was given.
    Model* asked = reinterpret_cast<Model*>(0x10);
    Model* given = nullptr;
    hooks.drawOffscreen = [&](RenderContext&, Model* model) {
        given = model;
        EXPECT_TRUE(device->IsRenderingOffscreen());
        EXPECT_EQ(device->GetViewport().width, 20u);
        // Fills the left 10 of the 20 columns, so in the top row pixel 0 is white and pixel 19,
        // its last, keeps the blue background.
        ScreenQuad(0, 0, 10, 30);
    };
    device->SetHooks(hooks);
    const Platform::Image image = device->RenderToBitmap(Transform(), asked, 20, 30, 0xFF0000FFu);
    EXPECT_EQ(given, asked);
    ASSERT_EQ(image.width, 20);
    ASSERT_EQ(image.height, 30);
    EXPECT_EQ(image.pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(image.pixels[19], 0xFF0000FFu) << "the background";
    EXPECT_FALSE(device->IsRenderingOffscreen());
    // The off-screen size is temporary: the viewport must be back at 64 by 48 afterwards.
    EXPECT_EQ(device->GetViewport().width, uint32_t(Width));
    EXPECT_EQ(device->GetViewport().height, uint32_t(Height));
}

// A texture's texels are sent again after they change.
TEST_F(HwDeviceTest, ChangedTexelsAreUploadedAgain) {
    Start();
    scene.textures["red.png"] = Platform::Image(8, 8, 0xFFFF0000u);
    ResourceRef<Texture> texture = GetTexture("red.png", false);
    const ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                  {float(Width), 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                  {float(Width), float(Height), 0.5f, 1, 0xFFFFFFFF, 1, 1},
                                  {0, float(Height), 0.5f, 1, 0xFFFFFFFF, 0, 1}};
    const auto draw = [&] {
        device->SelectShader(ShaderRow::CopyTexture);
        device->SetTexture0(texture.Get());
        device->DrawScreenFan(quad, 4);
        return Frame().GetPixel(Width / 2, Height / 2);
    };
    EXPECT_EQ(draw(), 0xFFFF0000u);
    TextureImage* image = texture->GetImage();
    // Every level is repainted, so the second draw gives green whichever level is sampled, and red
    // can only mean that old texels are still in use.
    for (int32_t level = 0; level < image->GetLevelCount(); ++level) {
        uint8_t* bits = nullptr;
        ASSERT_EQ(image->LockLevel(level, false, &bits, nullptr), ResultOk);
        Surface* surface = image->GetLevel(level);
        for (int32_t y = 0; y < surface->height; ++y) {
            for (int32_t x = 0; x < surface->width; ++x) {
                surface->SetPixel(x, y, 0xFF00FF00u);
            }
        }
        image->UnlockLevel(level);
    }
    EXPECT_EQ(draw(), 0xFF00FF00u);
}

// With anti-aliasing on the frame is multisampled (four samples where the context offers them), still
// reads back, and no static scene is kept.
TEST_F(HwDeviceTest, AntiAliasingMultisamplesWithoutCapture) {
    App& app = App::Get();
    app.CreateSettings(nullptr);
    // Set before Start, because the sample count is settled by the time the device is initialised.
    app.GetSettings()->SetAntiAliasing(true);
    // Asked before the device exists: the test context becomes the current one.
    const int32_t samples = GetTestContext()->GetLimits().maxSamples;
    Start();
    // Takes 4 samples where the context allows at least 4, else 2 where it allows 2, else none: a
    // limit of 8 gives 4, 3 gives 2, and 1 gives 0.
    EXPECT_EQ(device->GetMultisampleCount(), samples >= 4 ? 4 : samples >= 2 ? 2 : 0);
    ScreenQuad(0, 0, Width / 2.0f, Height);
    EXPECT_EQ(Frame().GetPixel(2, 2), 0xFFFFFFFFu);
    int rendered = 0;
    DeviceHooks hooks;
    hooks.renderFrame = [&] { ++rendered; };
    device->SetHooks(hooks);
    device->CaptureBuffers();
    // A multisampled device never calls the hook. Where the context offers no multisampling, the
    // capture goes ahead as usual and calls it once.
    EXPECT_EQ(rendered, device->GetMultisampleCount() > 0 ? 0 : 1);
    // The device is destroyed while the settings still exist; the reset in TearDown then finds an
    // empty pointer.
    device.reset();
    app.DeleteSettings();
}

// A solid-coloured mesh keeps its colour once the walkthrough lights it: a mid-grey colour stream or
// lightmap leaves the colour as it is, on the vertex-lit row and on the lightmapped row alike.
TEST_F(HwDeviceTest, SolidMeshesKeepTheirColourWhenLitPerVertexOrByLightmap) {
    scene.textures["midgrey.png"] = Platform::Image(4, 4, 0xFF808080u);
    ResourceRef<Texture> lightmap = GetTexture("midgrey.png", false);
    Start();
    // The legs are 4 units long, twice the width of clip space, so the long side just passes
    // through the bottom right corner and the triangle covers the whole frame.
    const Triangle triangle = MakeTriangle({{-1, 1, 0.5f}, {3, 1, 0.5f}, {-1, -3, 0.5f}});
    std::unique_ptr<VertexBuffer> colours;
    std::unique_ptr<VertexBuffer> uvs;
    device->CreateVertexBuffer(3 * sizeof(uint32_t), 0, VertexFormatDiffuse, MemoryPool::Managed, colours);
    device->CreateVertexBuffer(3 * sizeof(LightmapUV), 0, VertexFormatLightmapUV, MemoryPool::Managed, uvs);
    void* bits = nullptr;
    colours->Lock(0, 0, &bits);
    std::fill_n(static_cast<uint32_t*>(bits), 3, 0xFF808080u);
    colours->Unlock();
    uvs->Lock(0, 0, &bits);
    // The lightmap is one flat grey, so its middle serves for all three corners.
    std::fill_n(static_cast<LightmapUV*>(bits), 3, LightmapUV{0.5f, 0.5f});
    uvs->Unlock();
    // In bytes these are 51, 153 and 204. Mid-grey is 128 of 255, so doubling it gives 1.004 and
    // not exactly 1, which the tolerance of 3 allows for.
    const Color colour(0.2f, 0.6f, 0.8f, 1.0f);
    for (const int32_t row :
         {Device::GetVertexLitShader(ShaderRow::Model), Device::GetLightmappedShader(ShaderRow::Model)}) {
        device->Clear(0xFF000000);
        // Both kinds of lighting are bound for both rows, so the row alone decides which is used,
        // and the inputs are the same for the two.
        device->SetColorStream(colours.get());
        device->SetLightmapUVStream(uvs.get());
        device->SetTexture1(lightmap.Get());
        DrawTriangle(triangle, row, colour);
        const uint32_t pixel = Frame().GetPixel(4, 4);
        EXPECT_NEAR(int((pixel >> 16) & 0xFF), 51, 3) << "row " << row;
        EXPECT_NEAR(int((pixel >> 8) & 0xFF), 153, 3) << "row " << row;
        EXPECT_NEAR(int(pixel & 0xFF), 204, 3) << "row " << row;
    }
    // DrawTriangle unbinds the vertex and index buffers but not these. They are locals that go at
    // the end of the test, while the device lives on until TearDown.
    device->SetColorStream(nullptr);
    device->SetLightmapUVStream(nullptr);
    device->SetTexture1(nullptr);
}
