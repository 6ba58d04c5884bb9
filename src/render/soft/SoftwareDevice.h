// The software render device: draws every frame on the processor into a colour buffer and a depth buffer of
// its own, through the software vertex pipeline and rasteriser, and shows the finished frame in the client
// area of its window through the window layer. Buffers and textures live in processor memory; textures are
// locked while they are bound so that the span fillers read their texels directly. It has no shaders: each
// shader row chooses a vertex fetch and a span filler of its own.
//
// The device keeps an image of the static scene on request (the capture): later frames start from the
// captured colour and depth instead of drawing the static scene again.
#pragma once

#include "render/CanvasOverlayFont.h"
#include "render/Device.h"
#include "render/DeviceHooks.h"
#include "render/soft/DeferredPipeline.h"
#include "render/soft/RasterState.h"
#include "render/soft/SoftwarePipeline.h"
#include "render/soft/SoftwareRaster.h"
#include "render/WindowPresenter.h"

#include "core/Resource.h"
#include "platform/window/Bitmap.h"
#include "render/Forward.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The software device's hooks are those every device takes.
using SoftwareDeviceHooks = DeviceHooks;

// The adapter as the software device sees it: no hardware, the screen's size in 32-bit colour, and the
// standard sizes that fit on the screen.
AdapterFacts GetSoftwareAdapterFacts();

class SoftwareDevice : public Device, private DeferredReader {
public:
    static constexpr int32_t DeviceTypeHal = 1;
    static constexpr int32_t DeviceTypeRef = 2;
    // A frame keeps the transformed vertices and the binned triangles of its draws until its tiles are
    // drawn. Once they take this much, the tiles draw what came so far and the room is taken again, so that
    // a garden of any size is drawn in the memory of a part of it; the pixels are those of drawing it all
    // at once. On several threads it is split into lots (SoftwareRaster::LotsHeld): the tiles draw the
    // lots before while the next is recorded, and the recording does not stop for the lot just handed
    // over, only for the oldest. Each lot costs every tile a start and an end, so fewer, larger lots draw
    // a large garden faster, while the room the lots hold grows with them.
    static constexpr size_t FrameBudget = size_t(24) << 20;

    SoftwareDevice();
    ~SoftwareDevice() override;

    void SetHooks(SoftwareDeviceHooks deviceHooks) { hooks = std::move(deviceHooks); }
    // What a frame may keep before its tiles draw (FrameBudget unless set).
    void SetFrameBudget(size_t bytes) { frameBudget = bytes; }

    bool IsSoftware() const override { return true; }
    void SetViewportSize(int32_t width, int32_t height) override;

    void CancelCapture() override { captureState = CaptureState::None; }
    CaptureState GetCaptureState() const override { return captureState; }
    // Renders one frame through the installed frame renderer and keeps its colour and depth.
    void CaptureBuffers() override;
    // The raster's recorded work kept from the last frames.
    size_t ReleaseIdleRoom() override;

    // Every resource lives in processor memory, whatever pool the caller asks for.
    DeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, MemoryPool pool,
                                    std::unique_ptr<VertexBuffer>& out) override;
    DeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, IndexFormat format, MemoryPool pool,
                                   std::unique_ptr<IndexBuffer>& out) override;
    DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, PixelFormat format,
                               MemoryPool pool, std::unique_ptr<TextureImage>& out) override;

    void SelectShader(int32_t row) override;

    // Stages 0 (base), 1 (lightmap) and 2 (mask); stage 3 and the environment maps are not sampled.
    void SetTexture0(Texture* texture) override { BindStage(0, texture); }
    void SetTexture1(Texture* texture) override { BindStage(1, texture); }
    void SetTexture2(Texture* texture) override { BindStage(2, texture); }
    void SetTexture3(Texture*) override {}
    void SetEnvironmentMap(Texture*) override {}
    void SetEnvironmentCube(CubeTexture*) override {}
    // The material's base texture on stage 0; its colour is not applied again (solid materials come with a
    // texture of their colour).
    void SetMaterial(const Material& material) override;
    void SetWaterAlpha(float alpha) override { state.waterAlpha = alpha; }
    float GetWaterAlpha() const override { return state.waterAlpha; }
    void SetVertexStream(VertexBuffer* meshVertices) override { vertexStream = meshVertices; }
    void SetVertexStream16(VertexBuffer* colorVertices) override { vertexStream16 = colorVertices; }
    void SetColorStream(VertexBuffer* colors) override { colourStream = colors; }
    void SetLightmapUVStream(VertexBuffer* uvs) override { lightmapUVStream = uvs; }
    void SetIndices(IndexBuffer* indices) override { indexBuffer = indices; }
    void SetTransforms(const Matrix& world, const Matrix& view, const Matrix& projection, const Matrix& worldView,
                       const Matrix& worldViewProj) override;
    void SetWorldToUV(const Matrix& matrix) override { state.worldToUV = matrix; }
    void SetWorldToMaskUV(const Matrix& matrix) override { state.worldToMaskUV = matrix; }
    void SetWorldToLMapUV(const Matrix& matrix) override { state.worldToLMapUV = matrix; }
    void SetWorldToDetailUV(const Matrix& matrix) override { state.worldToDetailUV = matrix; }
    void SetEyePos(const Vec3& eye) override { state.eyePos = eye; }
    void SetLightDir(const Vec3& direction) override;
    void SetLightAmbient(float r, float g, float b) override;
    void SetLightDiffuse(float r, float g, float b) override;

    // Starts from the captured static scene when there is one, else from cleared depth.
    bool BeginScene() override;
    // Puts the frame and the overlay text into the back buffer; while capturing only ends the scene.
    void EndScene(RenderContext& context) override;
    void Present() override;

    // Textures stay locked from BeginEffect to EndEffect.
    void BeginEffect(int32_t pass) override;
    void EndEffect() override;
    bool InEffect() const override { return inEffect; }

    // Draws outside BeginScene ... EndScene draw nothing.
    void DrawIndexed(int32_t vertexCount, int32_t triangleCount) override;
    void DrawIndexedStrip(int32_t vertexCount, int32_t triangleCount) override;
    // A fan of more than 10 vertices draws nothing.
    void DrawSpriteFan(const SpriteVertex* vertices, int32_t count) override;
    void DrawScreenFan(const ScreenVertex* vertices, int32_t count) override;
    void DrawLineList(const ColorVertex* vertices, int32_t count) override;
    void DrawLineStrip(const ColorVertex* vertices, int32_t count) override;
    // Renders into buffers of its own and gives them back as an opaque image; the device's own buffers,
    // viewport and back buffer are as before the call, and the capture is cancelled.
    Platform::Image RenderToBitmap(const Transform& view, Model* model, int32_t width, int32_t height,
                                   uint32_t background) override;

    bool CreateDevice() override;
    DeviceResult Reset() override;
    // Makes the colour and depth buffers (and their captured copies) for the viewport anew.
    void DeviceReset() override;

    int32_t GetDeviceType() const { return deviceType; }
    PixelFormat GetDisplayFormat() const { return displayFormat; }
    // The frame's colour buffer, which is the back buffer Present shows; null before the device is reset.
    // Inside a scene the draws so far are finished first, so that it holds them.
    const Platform::Bitmap* GetColourBuffer();
    // What Present shows, before gamma correction.
    const Platform::Bitmap& GetBackBuffer() const { return backBuffer; }

protected:
    DeviceResult BeginSceneOnDevice() override;
    DeviceResult EndSceneOnDevice() override { return ResultOk; }
    DeviceResult PresentOnDevice() override;
    DeviceResult TestCooperativeLevel() override;
    DeviceResult ApplyViewport(const DeviceViewport&) override { return ResultOk; }
    void ApplyGammaRamp(const GammaRamp& ramp) override;
    std::unique_ptr<OverlayFont> CreateOverlayFont(const char* face, int32_t height, int32_t weight) override;
    PixelFormat GetBackBufferFormat() const override { return displayFormat; }
    DeviceResult ReadFrontBuffer(Surface& frame) override;

private:
    static constexpr int32_t StageCount = 3;

    // Back to the state of a new frame: see RasterState::Reset; also drops the stage textures and the
    // streams and leaves any effect.
    void ResetState();
    // The window frames are shown in: the full-screen window in full-screen mode, else the view's window.
    Platform::Window* GetPresentationWindow() const;
    // Shows or hides the full-screen window and sizes the back buffer to the presentation window.
    DeviceResult SetUpPresentation();
    // The frame is the back buffer and a depth buffer of the viewport's size.
    size_t ViewportPixels() const;
    void MakeFrameBuffers();
    bool FrameFitsViewport() const;
    bool CaptureFitsViewport() const;

    void BindStage(int32_t stage, Texture* texture);
    void LockStage(int32_t stage);
    void UnlockStage(int32_t stage);
    void LockStages();
    void UnlockStages();
    // For a draw outside an effect: each stage as a draw before found it, where its texture still has
    // the image of then, unchanged since (see StageMemo), else locked as LockStage does.
    void ReadStages();
    bool RecallStage(int32_t stage);
    // A stage recalled for the draw before that still holds for this one: the same texture, image and
    // revision (see KeptStage).
    bool StageStillRecalled(int32_t stage);
    // After a draw outside an effect: the locked stages are unlocked; recalled ones stay for the next draw.
    void LetStagesGo();
    // Every stage kept from a recall is dropped, as after an unlock, for a draw that does not read stages.
    void DropRecalledStages();

    bool CanDraw() const { return state.colour != nullptr && state.depth != nullptr; }
    // Locks the streams for one indexed draw and hands their contents to the pipeline; unlocks after.
    void DrawIndexedPrimitive(int32_t vertexCount, int32_t indexCount, bool strip);
    // The draw with its vertex streams locked; sameStreams when they are those of the previous draw,
    // unchanged.
    void DrawStreams(int32_t vertexCount, int32_t indexCount, bool strip, const uint16_t* indexList, bool sameStreams,
                     const SoftwarePipeline::IndexRange& range);
    // The range of the first count indices of the buffer, remembered while its contents stay (see IndexMemo).
    SoftwarePipeline::IndexRange RangeOfIndices(const IndexBuffer& buffer, const uint16_t* indices, int32_t count);
    void DrawFan(int32_t count);
    // The queued overlay text, and the frame rate when there is one, over the finished frame.
    void DrawOverlay(RenderContext& context, const FrameRateLine* frameRate);
    // The rows of the back buffer that DrawOverlay may draw on.
    FrameRows OverlayRows(const FrameRateLine* frameRate) const;
    // Draws what the rasteriser recorded of the frame so far into the colour and depth buffers.
    void FinishDrawing();
    // Before a draw: once the frame's recorded work holds more memory than a frame is given, the tiles draw
    // it (on several threads while the frame goes on).
    void KeepFrameWithinBudget();
    // The end of a frame that is to be shown: FinishDrawing, with every tile copying its finished pixels
    // into the window while they are in its cache. With a context, the overlay may be drawn meanwhile,
    // once the tiles under it are done, and its rows copied too (overlayDrawn tells); Present then has
    // nothing left to copy.
    void FinishAndHandOver(RenderContext* context, const FrameRateLine* frameRate);
    // A texture the recorded triangles read is about to change: they are drawn first.
    void FinishReading() override { FinishDrawing(); }

    uint8_t inEffect = 0;
    int32_t deviceType = DeviceTypeHal;
    std::vector<uint32_t> frameDepth;
    // The static scene kept by the capture: its colour (rows of the viewport's width) and depth.
    std::vector<uint32_t> capturedColour;
    std::vector<uint32_t> capturedDepth;
    PixelFormat displayFormat = PixelFormat::Unknown;
    std::array<ResourceRef<Texture>, StageCount> stageTextures;
    std::array<int32_t, StageCount> lockedLevels{}; // levels locked on each stage
    // The image each stage's levels were locked in and its revision then: the levels described are
    // remembered as they are unlocked only where nothing changed the image meanwhile.
    std::array<const TextureImage*, StageCount> lockedImages{};
    std::array<uint32_t, StageCount> lockedRevisions{};
    // What a stage's levels were described as when a draw last locked its texture. Every unlock and mip
    // refill gives an image a new revision, unique among all images, so while the texture has that image
    // at that revision the same locks would give the same levels. A frame of many objects binds the same
    // few textures draw after draw, and their locks and descriptions took a fifth of the calling thread's
    // time; with the levels remembered a draw only looks them up.
    struct StageMemo {
        const Texture* texture = nullptr;
        const TextureImage* image = nullptr;
        uint32_t revision = 0;
        int32_t stage = -1;
        BaseSampler levels; // stage 0's; the lightmap's and the mask's level is the first
    };
    static constexpr size_t StageMemoCount = 64;
    // The slot of an object's memo among slots, by its address and a salt.
    static size_t MemoSlot(const void* object, size_t salt, size_t slots);
    static size_t StageMemoSlot(const Texture* texture, int32_t stage);
    std::vector<StageMemo> stageMemos = std::vector<StageMemo>(StageMemoCount);
    // What each stage's levels in the raster state were recalled from; they stay in the state after the
    // draw. Draw after draw binds the same textures, and clearing their levels after each draw only to
    // copy them back for the next was a cost on the thread making the frame. Null texture: nothing
    // recalled (every unlock of the stage clears it).
    struct KeptStage {
        const Texture* texture = nullptr;
        const TextureImage* image = nullptr;
        uint32_t revision = 0;
    };
    std::array<KeptStage, StageCount> keptStages{};
    // The lowest and highest index a buffer's first indices name, while its contents have the revision
    // then (content revisions are unique among all buffers): a frame draws the same meshes' indices
    // object after object, and reading them all again for each draw took a twentieth of the calling
    // thread's time.
    struct IndexMemo {
        const IndexBuffer* buffer = nullptr;
        uint32_t contentRevision = 0;
        int32_t count = 0;
        SoftwarePipeline::IndexRange range;
    };
    static constexpr size_t IndexMemoCount = 256;
    std::vector<IndexMemo> indexMemos = std::vector<IndexMemo>(IndexMemoCount);
    VertexBuffer* vertexStream = nullptr;
    VertexBuffer* vertexStream16 = nullptr;
    VertexBuffer* colourStream = nullptr;
    VertexBuffer* lightmapUVStream = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    // The four vertex streams of the previous indexed draw and their revisions after it let them go, so
    // that the next draw can tell whether they are the same and unchanged.
    std::array<const VertexBuffer*, 4> lastStreams{};
    std::array<uint32_t, 4> lastRevisions{};
    std::vector<uint8_t> clipCodes;
    CaptureState captureState = CaptureState::None;

    RasterState state;
    SoftwareRaster raster{state};
    SoftwarePipeline pipeline{state, raster};
    // With more than one thread in the pool, the draws' vertex work waits for the end of the frame and
    // runs on every thread; the frame's choice is made when it begins.
    DeferredPipeline deferred{state, raster};
    bool deferDraws = false;
    size_t frameBudget = FrameBudget;

    // The presentation: the frame, drawn straight into it, and what shows it in the window through the
    // gamma ramp.
    Platform::Bitmap backBuffer;
    WindowPresenter presenter;
    // The frame as the bands handed it over into the window at the end of the scene, for Present; and
    // the rows the overlay text drew on since.
    struct HandOver {
        bool ready = false;
        bool wrote = false;
        const void* screen = nullptr; // the screen's pixels the frame went to as well, or null
        Platform::Window* target = nullptr;
        Platform::Size size;
    };
    HandOver handOver;
    FrameRows overlayRows;
    bool overlayDrawn = false; // in this EndScene
    bool showFrameRate = true; // off while an off-screen render ends its scene
    SoftwareDeviceHooks hooks;
};
