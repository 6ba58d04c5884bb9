// What the tests of drawing share: a fixture base with the App's libraries and a log in a scratch folder,
// a device that draws nothing and records what it is asked, an image reader that serves images from
// memory, and a fixture that sets up the libraries, the reader and an initialised device.
#pragma once

#include "platform/decode/Image.h"
#include "render/Device.h"
#include "render/Texture.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// A device of processor memory only. Every call it receives is appended to `calls`; the results of
// the shared protocol's steps are set by the test.
class TestDevice : public Device {
public:
    TestDevice();
    ~TestDevice() override;

    bool IsSoftware() const override { return software; }
    DeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, MemoryPool pool,
                                    std::unique_ptr<VertexBuffer>& out) override;
    DeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, IndexFormat format, MemoryPool pool,
                                   std::unique_ptr<IndexBuffer>& out) override;
    DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, PixelFormat format,
                               MemoryPool pool, std::unique_ptr<TextureImage>& out) override;
    void SetTexture0(Texture* texture) override;
    void SetTexture1(Texture* texture) override;
    void SetTexture2(Texture* texture) override;
    void SetTexture3(Texture* texture) override;
    void SetEnvironmentMap(Texture* texture) override;
    void SetEnvironmentCube(CubeTexture* cube) override;
    void SetMaterial(const Material& material) override;
    void SetWaterAlpha(float alpha) override { waterAlpha = alpha; }
    float GetWaterAlpha() const override { return waterAlpha; }
    void SetVertexStream(VertexBuffer*) override { Record("SetVertexStream"); }
    void SetVertexStream16(VertexBuffer*) override { Record("SetVertexStream16"); }
    void SetColorStream(VertexBuffer*) override { Record("SetColorStream"); }
    void SetLightmapUVStream(VertexBuffer*) override { Record("SetLightmapUVStream"); }
    void SetIndices(IndexBuffer*) override { Record("SetIndices"); }
    void SetTransforms(const Matrix& world, const Matrix&, const Matrix&, const Matrix&, const Matrix&) override;
    void SetWorldToUV(const Matrix&) override {}
    void SetWorldToMaskUV(const Matrix&) override {}
    void SetWorldToLMapUV(const Matrix&) override {}
    void SetWorldToDetailUV(const Matrix&) override {}
    void SetEyePos(const Vec3& eye) override { eyePos = eye; }
    void SetLightDir(const Vec3& direction) override { lightDir = direction; }
    void SetLightAmbient(float, float, float) override {}
    void SetLightDiffuse(float, float, float) override {}
    void SelectShader(int32_t row) override;
    void BeginEffect(int32_t) override {}
    void EndEffect() override {}
    bool InEffect() const override { return false; }
    void DrawIndexed(int32_t vertexCount, int32_t triangleCount) override;
    void DrawIndexedStrip(int32_t vertexCount, int32_t triangleCount) override;
    void DrawSpriteFan(const SpriteVertex* vertices, int32_t count) override;
    void DrawScreenFan(const ScreenVertex* vertices, int32_t count) override;
    void DrawLineList(const ColorVertex* vertices, int32_t count) override;
    void DrawLineStrip(const ColorVertex* vertices, int32_t count) override;
    Platform::Image RenderToBitmap(const Transform&, Model*, int32_t, int32_t, uint32_t) override { return {}; }
    size_t ReleaseIdleRoom() override {
        Record("ReleaseIdleRoom");
        return 0;
    }
    bool CreateDevice() override;
    DeviceResult Reset() override;

    void SetOffscreen(bool on) { offscreen = on; }
    void SetMemoryFlags(bool low, bool pow2) {
        lowVideoMemory = low;
        pow2Textures = pow2;
    }
    void Record(const std::string& call) { calls.push_back(call); }
    // The calls recorded since the last Clear whose names start with the prefix.
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const;

    // What the test sets.
    bool software = false;
    bool createSucceeds = true;
    std::vector<DeviceResult> resetResults; // taken one per Reset; ResultOk when used up
    DeviceResult cooperativeLevel = ResultOk;
    DeviceResult presentResult = ResultOk;
    DeviceResult frontBufferResult = ResultOk;
    uint32_t frontBufferColor = 0xFF808080;
    PixelFormat backBufferFormat = PixelFormat::X8R8G8B8;

    // What the device saw.
    std::vector<std::string> calls;
    std::vector<std::vector<ScreenVertex>> screenFans;
    std::vector<std::vector<SpriteVertex>> spriteFans;
    std::vector<std::vector<ColorVertex>> lineStrips;
    std::vector<std::vector<ColorVertex>> lineLists;
    std::vector<bool> lineListsOverScene; // GetLinesOverScene for each of lineLists
    std::vector<std::string> overlayTexts;
    std::vector<Texture*> boundTextures{nullptr, nullptr, nullptr, nullptr};
    GammaRamp appliedRamp;
    int32_t rampsApplied = 0;
    Matrix lastWorld;
    Vec3 eyePos;
    Vec3 lightDir;
    float waterAlpha = 1.0f;

protected:
    DeviceResult BeginSceneOnDevice() override { return ResultOk; }
    DeviceResult EndSceneOnDevice() override { return ResultOk; }
    DeviceResult PresentOnDevice() override;
    DeviceResult TestCooperativeLevel() override { return cooperativeLevel; }
    DeviceResult ApplyViewport(const DeviceViewport&) override { return ResultOk; }
    void ApplyGammaRamp(const GammaRamp& ramp) override;
    std::unique_ptr<OverlayFont> CreateOverlayFont(const char* face, int32_t height, int32_t weight) override;
    PixelFormat GetBackBufferFormat() const override { return backBufferFormat; }
    DeviceResult ReadFrontBuffer(Surface& frame) override;
};

// Images served by path, compared without regard to case; cube maps likewise.
class MemoryTextureReader : public TextureFileReader {
public:
    bool ReadImage(const std::string& path, Platform::Image& out, bool& tga) override;
    bool Exists(const std::string& path) override;
    bool ReadCubeImage(const std::string& path, std::array<std::vector<Platform::Image>, 6>& faces) override;

    void AddImage(const std::string& path, const Platform::Image& image);
    void AddCube(const std::string& path, const std::array<std::vector<Platform::Image>, 6>& faces);
    std::vector<std::string> reads;

private:
    std::map<std::string, Platform::Image> images;
    std::map<std::string, std::array<std::vector<Platform::Image>, 6>> cubes;
};

// A fixture base for the tests of devices and what draws through them: a scratch folder of its own with
// the App's log in it, and the App's libraries at a fixed time with a reader serving their textures.
class LibrariesTest : public ::testing::Test {
protected:
    // Makes the folder, opens the log and the libraries and installs the reader; a fatal failure when
    // the log cannot be made.
    void OpenLibraries(TextureFileReader* reader);
    // Deletes the libraries, takes the reader out, closes the log and removes the folder.
    void CloseLibraries();

    // The whole log written so far.
    std::string Log() const;
    bool LogHas(const std::string& text) const { return Log().find(text) != std::string::npos; }

    std::unique_ptr<ScratchFolder> scratchFolder;
    std::string scratch;
};

// A fresh environment per test: scratch folder and log, the App's six libraries, the memory reader
// with the default texture in it, and an initialised test device with a 640 x 480 viewport.
class RenderTest : public LibrariesTest {
protected:
    void SetUp() override;
    void TearDown() override;

    MemoryTextureReader reader;
    std::unique_ptr<TestDevice> device;
};

// A BMP file decoded, for images drawn and compared with a reference; false when it cannot be read or
// decoded.
bool ReadBmpImage(const std::string& path, Platform::Image& out);

// One idle frame of the App whose clock moves by the step and whose frame step is fixed to it, so that
// game time and frame time are known. Nothing but the frame's own bookkeeping runs (no control is
// active in these tests).
void RunFixedFrame(float seconds);
