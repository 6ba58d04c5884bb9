// The hardware device: the Device that draws with the graphics adapter through OpenGL 3.3 core. It draws
// every frame into a frame buffer object (multisampled when anti-aliasing is on) and reads the finished
// frame back, so that what the tools draw over the 3D image keeps working. All shading is done by the
// effects of the shader table; their shared parameters live in one pool, and the state they set passes
// through a cache that drops repeated settings.
#pragma once

#include "core/Resource.h"
#include "platform/window/Bitmap.h"
#include "render/Device.h"
#include "render/DeviceHooks.h"
#include "render/Shader.h"
#include "render/ShaderTable.h"
#include "render/WindowPresenter.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

class GlBufferCache;
class GlContext;
class GlEffect;
class GlEffectPool;
class GlShader;
class GlShaderMaker;
struct GlShaderServices;
class GlStateManager;
struct GlLimits;
enum class ProbeAnswer;

class HwDevice : public Device {
public:
    // Makes the OpenGL context; null with the reason when there is none. Tests replace it to force a
    // failure.
    using ContextFactory = std::function<std::unique_ptr<GlContext>(std::string& reason)>;
    // Reads an effect or include file by its data path; the data file system unless a test replaces it.
    using FileReader = std::function<bool(const std::string& path, std::string& text)>;
    // Asks the adapter elsewhere what its OpenGL can do (see GlProbe.h), before the device's own context
    // is made: the limits, or the reason there is no OpenGL, or no answer, when the device asks by making
    // its context. None is set unless the program sets one.
    using AdapterProbe = std::function<ProbeAnswer(GlLimits& limits, std::string& reason)>;

    HwDevice();
    ~HwDevice() override;

    void SetContextFactory(ContextFactory factory) { contextFactory = std::move(factory); }
    void SetAdapterProbe(AdapterProbe probe) { adapterProbe = std::move(probe); }
    void SetHooks(DeviceHooks deviceHooks) { hooks = std::move(deviceHooks); }
    void SetFileReader(FileReader reader) { fileReader = std::move(reader); }

    bool Init(Platform::Window* window, Platform::Window* fullscreenWindow) override;
    void RestoreRenderStates() override;
    bool CreateDevice() override;
    DeviceResult Reset() override;
    void ResetDevice() override;
    void DeviceReset() override;

    // The static scene of the walkthrough: rendered once without what changes from frame to frame, kept,
    // and put back at the start of later frames instead of clearing. Not kept while multisampling.
    void CancelCapture() override { captureState = CaptureState::None; }
    CaptureState GetCaptureState() const override { return captureState; }
    void CaptureBuffers() override;
    // Nothing is shown while the static scene is being rendered.
    void Present() override;

    // 4 when the context offers four samples, else 2 when it offers two, else 0.
    int32_t ChooseMultisample(bool windowed) const override;
    int32_t GetMultisampleCount() const { return multisampleCount; }

    DeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, MemoryPool pool,
                                    std::unique_ptr<VertexBuffer>& out) override;
    DeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, IndexFormat format, MemoryPool pool,
                                   std::unique_ptr<IndexBuffer>& out) override;
    DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, PixelFormat format,
                               MemoryPool pool, std::unique_ptr<TextureImage>& out) override;

    void SelectShader(int32_t row) override;
    int32_t GetPassCount(int32_t row) override;

    void SetTexture0(Texture* texture) override;
    void SetTexture1(Texture* texture) override;
    void SetTexture2(Texture* texture) override;
    void SetTexture3(Texture* texture) override;
    void SetEnvironmentMap(Texture* texture) override;
    void SetEnvironmentCube(CubeTexture* cube) override;
    void SetMaterial(const Material& material) override;
    void SetWaterAlpha(float alpha) override;
    float GetWaterAlpha() const override { return waterAlpha; }
    void SetVertexStream(VertexBuffer* meshVertices) override { meshStream = meshVertices; }
    void SetVertexStream16(VertexBuffer* colorVertices) override { stream16 = colorVertices; }
    void SetColorStream(VertexBuffer* colors) override { colorStream = colors; }
    void SetLightmapUVStream(VertexBuffer* uvs) override { lightmapStream = uvs; }
    void SetIndices(IndexBuffer* buffer) override { indices = buffer; }
    void SetTransforms(const Matrix& world, const Matrix& view, const Matrix& projection, const Matrix& worldView,
                       const Matrix& worldViewProj) override;
    void SetWorldToUV(const Matrix& matrix) override;
    void SetWorldToMaskUV(const Matrix& matrix) override;
    void SetWorldToLMapUV(const Matrix& matrix) override;
    void SetWorldToDetailUV(const Matrix& matrix) override;
    void SetEyePos(const Vec3& eye) override;
    void SetLightDir(const Vec3& direction) override;
    void SetLightAmbient(float r, float g, float b) override;
    void SetLightDiffuse(float r, float g, float b) override;

    // Writes the overlay text, then ends the scene.
    void EndScene(RenderContext& frameContext) override;

    void BeginEffect(int32_t pass) override;
    void EndEffect() override;
    bool InEffect() const override { return inEffect; }
    void DrawIndexed(int32_t vertexCount, int32_t triangleCount) override;
    void DrawIndexedStrip(int32_t vertexCount, int32_t triangleCount) override;
    void DrawSpriteFan(const SpriteVertex* vertices, int32_t count) override;
    void DrawScreenFan(const ScreenVertex* vertices, int32_t count) override;
    void DrawLineList(const ColorVertex* vertices, int32_t count) override;
    void DrawLineStrip(const ColorVertex* vertices, int32_t count) override;
    Platform::Image RenderToBitmap(const Transform& view, Model* model, int32_t width, int32_t height,
                                   uint32_t background) override;

    // For tests and the benchmark: the state cache's counts, the OpenGL texture names made since the last
    // reset, and the effect of a row (null while its shader has none).
    const GlStateManager& GetStateManager() const { return *stateManager; }
    int32_t GetUploadedTextureCount() const { return int32_t(textureCache.size()); }
    // How many times vertex or index bytes were copied to the device since it was made.
    int32_t GetBufferUploadCount() const;
    const GlEffect* GetEffect(int32_t row) const;
    // Clears the target to the colour (0xAARRGGBB) and depth 1.
    void Clear(uint32_t color);

protected:
    DeviceResult BeginSceneOnDevice() override;
    DeviceResult EndSceneOnDevice() override;
    DeviceResult PresentOnDevice() override;
    DeviceResult TestCooperativeLevel() override;
    DeviceResult ApplyViewport(const DeviceViewport& view) override;
    void ApplyGammaRamp(const GammaRamp& ramp) override;
    std::unique_ptr<OverlayFont> CreateOverlayFont(const char* face, int32_t height, int32_t weight) override;
    PixelFormat GetBackBufferFormat() const override { return backBufferFormat; }
    DeviceResult ReadFrontBuffer(Surface& frame) override;

private:
    struct CachedTexture {
        uint32_t name = 0;
        uint32_t revision = 0;
    };
    enum class Primitive { Triangles, TriangleStrip, TriangleFan, Lines, LineStrip };

    bool CreateCaptureTargets();
    void ReleaseCaptureTargets();
    // Copies colour and depth between two frame buffers of the target's size; false on failure.
    bool CopyBuffers(uint32_t from, uint32_t to);
    // Shows or hides the full-screen window and takes the viewport from the presentation window.
    void SetUpPresentation();
    // Reads the frame buffer into frame, top row first.
    void ReadBack();
    bool CreateTargets(bool depth24);
    void ReleaseTargets();
    // Takes references to the default effect and to every row's effect through the App's shader library;
    // false when one of them has nothing compiled.
    bool TakeShaders();
    void ReleaseShaders();
    GlShader* RowShader(int32_t row) const;
    void ReleaseDeviceObjects();
    uint32_t TextureName(Texture* texture);
    uint32_t Upload(const TextureImage& image, uint32_t name);
    uint32_t CubeName(CubeTexture* cube);
    void BindTexture(int32_t parameter, Texture* texture, bool whiteWhenNull);
    void SetMatrix(const char* parameter, const Matrix& matrix);
    void SetVector(const char* parameter, const float* values, int32_t count);
    // After a parameter changed: stamps the default effect's use and commits to the open pass.
    void CommitIfInEffect();
    // Points the vertex attributes at the data for the current row's layout; false when a stream is missing.
    bool BindLayout(VertexLayout layout, const void* vertices, int32_t vertexCount);
    void Draw(Primitive primitive, const void* vertices, int32_t vertexCount, int32_t elementCount, bool indexed,
              VertexLayout layout, bool firstPassOnly);
    GlEffect* CurrentEffect() const;

    ContextFactory contextFactory;
    AdapterProbe adapterProbe;
    FileReader fileReader;
    std::unique_ptr<GlContext> context;
    std::shared_ptr<GlEffectPool> pool;
    std::unique_ptr<GlStateManager> stateManager;
    // What the shaders borrow from the device, and the maker the App asks for them while the device lives.
    std::shared_ptr<GlShaderServices> shaderServices;
    std::unique_ptr<GlShaderMaker> shaderMaker;
    // model.fx, through which every parameter is set, and one shader per row of the shader table.
    ResourceRef<Shader> parameterShader;
    std::array<ResourceRef<Shader>, ShaderRowCount> shaders;
    PixelFormat backBufferFormat = PixelFormat::X8R8G8B8;
    PixelFormat depthFormat = PixelFormat::Unknown; // stands for 24 bits unless R5G6B5
    bool depth16 = false;
    int32_t multisampleCount = 0;
    bool inEffect = false;
    float waterAlpha = 1.0f;
    // The frame buffers: the one drawn into, and the single-sampled one it resolves into.
    uint32_t drawFramebuffer = 0;
    uint32_t drawColor = 0;
    uint32_t drawDepth = 0;
    uint32_t resolveFramebuffer = 0;
    uint32_t resolveColor = 0;
    // The captured static scene.
    uint32_t captureFramebuffer = 0;
    uint32_t captureColor = 0;
    uint32_t captureDepth = 0;
    CaptureState captureState = CaptureState::None;
    DeviceHooks hooks;
    // Off-screen renders leave out the frame-rate line.
    bool showFrameRate = true;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    uint32_t vertexArray = 0;
    // For vertices given with the draw and buffers the device did not make: vertices, second stream, indices.
    std::array<uint32_t, 3> streamBuffers{};
    // The last frame read back: what is presented, captured and written over by the overlay text.
    Platform::Bitmap frame;
    WindowPresenter presenter;
    std::map<const TextureImage*, CachedTexture> textureCache;
    std::map<const CubeTextureImage*, CachedTexture> cubeCache;
    std::shared_ptr<GlBufferCache> bufferCache;
    uint32_t whiteTexture = 0;
    VertexBuffer* meshStream = nullptr;
    VertexBuffer* stream16 = nullptr;
    VertexBuffer* colorStream = nullptr;
    VertexBuffer* lightmapStream = nullptr;
    IndexBuffer* indices = nullptr;
};
