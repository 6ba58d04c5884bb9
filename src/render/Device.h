// The render device: the one object through which every drawing call of the program passes. Exactly one
// exists at a time; Init makes it the current device and the destructor clears that. The base class owns
// what every back end shares: the viewport, the lost-device protocol, full-screen switching, the offered
// full-screen resolutions, the gamma ramp, the overlay text queue, screenshots and front-buffer capture,
// and the checks that decide whether the hardware device may be used. The back ends (the hardware device
// and the software device) implement the drawing and the presentation.
#pragma once

#include "geometry/Matrix.h"
#include "geometry/Rect.h"
#include "geometry/Vector.h"
#include "platform/decode/Image.h"
#include "platform/Forward.h"
#include "render/Adapter.h"
#include "render/CaptureState.h"
#include "render/DeviceResult.h"
#include "render/Forward.h"
#include "render/GpuBuffer.h"
#include "render/OverlayFont.h"
#include "render/TextureStore.h"
#include "render/VertexFormats.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CubeTexture;
struct Transform;

// How the adapter checks take an adapter that rasterises on the processor behind a hardware interface.
// The program's choice of device refuses one, since the software device is many times faster there; a
// device made on purpose (by the tests, the benchmarks, a developer comparing the two) accepts it.
enum class ProcessorRasteriser { Accepted, Refused };

struct DeviceViewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

struct ScreenSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// Three channels of 256 16-bit entries, applied when presenting full screen.
struct GammaRamp {
    std::array<uint16_t, 256> red{};
    std::array<uint16_t, 256> green{};
    std::array<uint16_t, 256> blue{};
};

// The ramp for the full-screen walkthrough: brightening when asked, else the identity. The brightening
// curve depends on the time of day (sunrise, sunset and evening are brightened more). table receives the
// same curve as bytes, which captured images are corrected with.
void BuildGammaRamp(bool brighten, int32_t timeOfDayIndex, GammaRamp& ramp, std::array<uint8_t, 256>& table);

// One queued line of overlay text.
struct OverlayLine {
    std::string text;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t color = 0;
};

class Device {
public:
    static constexpr int32_t MaxOverlayLines = 8;
    static constexpr int32_t OverlayFontHeight = 14;

    // The device that Init registered, or null.
    static Device* GetCurrent();

    Device();
    virtual ~Device();

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // ---- Life of the device: called by the viewport that hosts the 3D view ----

    // Registers the device, creates it for the window, learns the offered full-screen modes and sets the
    // gamma ramp. False when the back end cannot be created; the caller then destroys the device.
    virtual bool Init(Platform::Window* window, Platform::Window* fullscreenWindow);
    // Called at the start of every render context: back ends reset their state caches here.
    virtual void RestoreRenderStates() {}
    // Called every frame while the view updates: resets a lost device once the window system allows it.
    virtual void CheckLostDevice();
    // Marks the device lost; logs "Device lost" the first time only.
    virtual void OnDeviceLost();
    // The device is to be reset at the next device check (its window changed size), as after a loss,
    // but nothing was lost, so nothing is logged.
    void RequestReset() { lost = true; }
    // Switches presentation between a window and the full screen; every switch resets the device.
    virtual void SetFullscreen(bool on);
    virtual bool IsSoftware() const { return false; }
    // The sample count that anti-aliasing would use, 0 when the device cannot anti-alias.
    virtual int32_t ChooseMultisample(bool windowed) const {
        (void)windowed;
        return 0;
    }
    // Sets the viewport to the size of the render target and applies it.
    virtual void SetViewportSize(int32_t width, int32_t height);

    // The static-scene capture of the walkthrough. Only devices that keep an image of the static scene
    // do anything here.
    virtual void CancelCapture() {}
    virtual CaptureState GetCaptureState() const { return CaptureState::None; }
    virtual void CaptureBuffers() {}
    // The view has drawn nothing for a while: what a device keeps for the frames to come goes back, to be
    // made again by the next frame. The bytes it gave back.
    virtual size_t ReleaseIdleRoom() { return 0; }

    // ---- Resources: the buffer or texture on success, a failing result otherwise ----
    virtual DeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, MemoryPool pool,
                                            std::unique_ptr<VertexBuffer>& out) = 0;
    virtual DeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, IndexFormat format, MemoryPool pool,
                                           std::unique_ptr<IndexBuffer>& out) = 0;
    virtual DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       PixelFormat format, MemoryPool pool, std::unique_ptr<TextureImage>& out) = 0;

    // ---- Shader rows and their passes ----
    virtual void SelectShader(int32_t row) { shaderRow = row; }
    virtual int32_t GetPassCount(int32_t row) {
        (void)row;
        return 1;
    }
    int32_t GetShaderRow() const { return shaderRow; }
    // The row that shades the same surfaces lightmapped, vertex-lit or unlit; rows without such a variant
    // answer themselves.
    static int32_t GetLightmappedShader(int32_t row);
    static int32_t GetVertexLitShader(int32_t row);
    static int32_t GetUnlitShader(int32_t row);

    // ---- State of the next draws: set by the render context and the objects that draw ----
    virtual void SetTexture0(Texture* texture) = 0;
    virtual void SetTexture1(Texture* texture) = 0;
    virtual void SetTexture2(Texture* texture) = 0;
    virtual void SetTexture3(Texture* texture) = 0;
    // Binds the stage by number (0 to 3); other numbers are ignored.
    void SetTexture(int32_t stage, Texture* texture);
    virtual void SetEnvironmentMap(Texture* texture) = 0;
    virtual void SetEnvironmentCube(CubeTexture* cube) = 0;
    virtual void SetMaterial(const Material& material) = 0;
    virtual void SetWaterAlpha(float alpha) = 0;
    virtual float GetWaterAlpha() const = 0;
    // The streams are borrowed for the draws that follow, not kept: the caller sets them again before
    // each draw. A shader row that reads vertex colours draws a mesh without a colour stream (null) in
    // white, as a colour stream reads when it is reset.
    virtual void SetVertexStream(VertexBuffer* meshVertices) = 0;
    virtual void SetVertexStream16(VertexBuffer* colorVertices) = 0;
    virtual void SetColorStream(VertexBuffer* colors) = 0;
    virtual void SetLightmapUVStream(VertexBuffer* uvs) = 0;
    virtual void SetIndices(IndexBuffer* indices) = 0;
    virtual void SetTransforms(const Matrix& world, const Matrix& view, const Matrix& projection,
                               const Matrix& worldView, const Matrix& worldViewProj) = 0;
    virtual void SetWorldToUV(const Matrix& matrix) = 0;
    virtual void SetWorldToMaskUV(const Matrix& matrix) = 0;
    virtual void SetWorldToLMapUV(const Matrix& matrix) = 0;
    virtual void SetWorldToDetailUV(const Matrix& matrix) = 0;
    virtual void SetEyePos(const Vec3& eye) = 0;
    // In view space.
    virtual void SetLightDir(const Vec3& direction) = 0;
    virtual void SetLightAmbient(float r, float g, float b) = 0;
    virtual void SetLightDiffuse(float r, float g, float b) = 0;

    // ---- The frame: the viewport drives BeginScene, the render context, EndScene and Present ----

    // False when the device refuses to start a scene.
    virtual bool BeginScene();
    // Ends the scene and writes a requested screenshot of the finished frame.
    virtual void EndScene(RenderContext& context);
    // Shows the finished frame; nothing while the device is lost. A lost device is noticed here.
    virtual void Present();

    // ---- Draws: an effect is open around a run of draws ----
    virtual void BeginEffect(int32_t pass) = 0;
    virtual void EndEffect() = 0;
    virtual bool InEffect() const = 0;
    virtual bool IsRenderingOffscreen() const { return offscreen; }
    virtual void DrawIndexed(int32_t vertexCount, int32_t triangleCount) = 0;
    virtual void DrawIndexedStrip(int32_t vertexCount, int32_t triangleCount) = 0;
    virtual void DrawSpriteFan(const SpriteVertex* vertices, int32_t count) = 0;
    virtual void DrawScreenFan(const ScreenVertex* vertices, int32_t count) = 0;
    virtual void DrawLineList(const ColorVertex* vertices, int32_t count) = 0;
    virtual void DrawLineStrip(const ColorVertex* vertices, int32_t count) = 0;
    // Lines are hidden by what stands nearer, except while this is set: then they stand over the scene (the
    // rectangle round a selection on the screen). A device that draws lines without depth ignores it.
    void SetLinesOverScene(bool on) { linesOverScene = on; }
    bool GetLinesOverScene() const { return linesOverScene; }
    // Renders the whole scene (null model) or one model off screen; an empty image on failure.
    virtual Platform::Image RenderToBitmap(const Transform& view, Model* model, int32_t width, int32_t height,
                                           uint32_t background) = 0;

    // ---- Gamma, reset and the overlay ----
    virtual void SetGammaRamp();
    // Tells every resource and control of the loss, resets the device and tells them of the reset. A
    // reset that fails leaves the device lost, so that the next check tries again.
    virtual void ResetDevice();
    virtual bool CreateDevice() = 0;
    virtual DeviceResult Reset() = 0;
    // After creation and after every reset: applies the viewport, makes the overlay font, sets the ramp.
    virtual void DeviceReset();
    // Draws every queued overlay line that has text, then empties the queue.
    virtual void DrawTextOverlay(RenderContext& context);

    // ---- Checks of the adapter ----

    // Whether the adapter qualifies for the hardware device; logs what it found.
    bool CheckCaps();
    void SetProcessorRasteriser(ProcessorRasteriser rule) { processorRasteriserRule = rule; }
    // Whether the adapter has enough texture memory; decides lowVideoMemory.
    bool CheckVideoMemory();
    std::string GetAdapterDescription() const { return adapter.description; }
    // The adapter's facts; the back ends fill them from the window system before Init.
    void SetAdapterFacts(const AdapterFacts& facts) { adapter = facts; }
    const AdapterFacts& GetAdapterFacts() const { return adapter; }

    // ---- Overlay, screenshots, capture ----
    Rect GetViewportRect() const { return {0, 0, int32_t(viewport.width), int32_t(viewport.height)}; }
    const DeviceViewport& GetViewport() const { return viewport; }
    // Ignored when MaxOverlayLines are already queued.
    void AddOverlayText(int32_t x, int32_t y, const char* text, uint32_t color);
    int32_t GetOverlayCount() const { return overlayCount; }
    // The next EndScene writes the finished frame to the file as a BMP.
    void RequestScreenshot(const std::string& path) {
        screenshotPath = path;
        screenshotFailure.clear();
    }
    // Why the last requested screenshot was not written, as a sentence; empty when it was (or none was
    // asked for). Taking it clears it.
    std::string TakeScreenshotFailure() { return std::exchange(screenshotFailure, std::string()); }
    const std::string& GetScreenshotPath() const { return screenshotPath; }
    // Copies the finished frame into level 0 of a processor-memory A8R8G8B8 texture and corrects it with
    // the gamma table. Logs and returns false on failure.
    bool CaptureFrontBuffer(TextureImage& texture);
    // What writes screenshots; Platform's BMP writer unless a test replaces it.
    using ImageWriter = std::function<bool(const std::string& path, const Platform::Image& image, std::string& reason)>;
    void SetScreenshotWriter(ImageWriter writer) { screenshotWriter = std::move(writer); }
    // Whether the main window is inside a sizing or moving loop, when resets must wait.
    void SetSizeMoveQuery(std::function<bool()> query) { inSizeMoveLoop = std::move(query); }
    OverlayFont* GetOverlayFont() const { return overlayFont.get(); }

    // ---- Readable state ----
    bool IsLost() const { return lost; }
    bool IsFullscreen() const { return fullscreen; }
    uint32_t GetFullscreenSince() const { return fullscreenSince; }
    bool IsInScene() const { return inScene; }
    bool HasLowVideoMemory() const { return lowVideoMemory; }
    bool NeedsPow2Textures() const { return pow2Textures; }
    const std::vector<ScreenSize>& GetFullscreenModes() const { return fullscreenModes; }
    const std::array<uint8_t, 256>& GetGammaTable() const { return gammaTable; }
    const GammaRamp& GetGammaRampValues() const { return gammaRamp; }
    Platform::Window* GetWindow() const { return window; }
    Platform::Window* GetFullscreenWindow() const { return fullscreenWindow; }

protected:
    // ---- What the back ends do for the shared protocol ----

    // Whether the back end's device exists (between a successful CreateDevice and destruction).
    bool HasDeviceObject() const { return deviceCreated; }
    void SetDeviceCreated(bool created) { deviceCreated = created; }
    virtual DeviceResult BeginSceneOnDevice() = 0;
    virtual DeviceResult EndSceneOnDevice() = 0;
    virtual DeviceResult PresentOnDevice() = 0;
    // ResultDeviceLost while the device cannot be reset yet, ResultDeviceNotReset once it can.
    virtual DeviceResult TestCooperativeLevel() = 0;
    virtual DeviceResult ApplyViewport(const DeviceViewport& view) = 0;
    virtual void ApplyGammaRamp(const GammaRamp& ramp) = 0;
    virtual std::unique_ptr<OverlayFont> CreateOverlayFont(const char* face, int32_t height, int32_t weight) = 0;
    virtual PixelFormat GetBackBufferFormat() const = 0;
    // The frame just finished, as large as the viewport, in A8R8G8B8.
    virtual DeviceResult ReadFrontBuffer(Surface& frame) = 0;

    DeviceViewport viewport;
    bool lost = false;
    std::vector<ScreenSize> fullscreenModes;
    Platform::Window* window = nullptr;
    Platform::Window* fullscreenWindow = nullptr;
    bool fullscreen = false;
    uint32_t fullscreenSince = 0;
    bool inScene = false;
    std::unique_ptr<OverlayFont> overlayFont;
    int32_t overlayFontHeight = 0;
    int32_t shaderRow = 0;
    bool offscreen = false;
    bool linesOverScene = false;
    std::string screenshotPath;
    std::array<uint8_t, 256> gammaTable{};
    GammaRamp gammaRamp;
    std::array<OverlayLine, MaxOverlayLines> overlayLines;
    int32_t overlayCount = 0;
    bool lowVideoMemory = true;
    bool pow2Textures = true;
    AdapterFacts adapter;

private:
    void BuildFullscreenModes(PixelFormat backBufferFormat);
    void WriteScreenshot();

    bool deviceCreated = false;
    ProcessorRasteriser processorRasteriserRule = ProcessorRasteriser::Accepted;
    bool lostLogged = false;
    // Resources and controls were told of a loss and not yet of a reset.
    bool resourcesReleased = false;
    ImageWriter screenshotWriter;
    std::string screenshotFailure;
    std::function<bool()> inSizeMoveLoop;
};
