// The hardware device over OpenGL: creation and the adapter checks, the frame buffers, the effects of the
// shader table and the parameter setters. Its textures are in HwDeviceTextures.cpp, its draws in
// HwDeviceDraw.cpp.
#include "render/gl/HwDevice.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/Settings.h"
#include "platform/system/System.h"
#include "platform/window/Bitmap.h"
#include "platform/window/Window.h"
#include "render/CanvasOverlayFont.h"
#include "render/EffectFile.h"
#include "render/gl/GlBufferCache.h"
#include "render/gl/GlEffect.h"
#include "render/gl/GlLocal.h"
#include "render/gl/GlProbe.h"
#include "render/gl/GlShader.h"
#include "render/gl/GlStateManager.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "render/ShaderLibrary.h"
#include "render/Texture.h"
#include "render/WindowPresenter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Debug flag of the settings that draws the scene as wire frames.
constexpr uint32_t DebugFlagWireframe = 0x10;

// Gives the effects their text from the App's data files. False means that no data file system is
// set up or the file did not open; an empty file counts as read and leaves the text empty.
bool ReadThroughDataFiles(const std::string& path, std::string& text) {
    DataFileSystem* files = DataFileSystem::Current();
    ScopedDataStream stream = files != nullptr ? files->Open(path, false) : nullptr;
    if (!stream) {
        return false;
    }
    // The text is sized to the stream first and then cut to the bytes that really arrived, so a
    // short read leaves no zero characters at the end.
    text.assign(stream->Size(), '\0');
    text.resize(stream->Read(text.data(), uint32_t(text.size())));
    return true;
}

} // namespace

// No OpenGL call is made here, as there is no context until CreateDevice makes one. The pool and
// the buffer cache are shared because shader services and vertex and index buffers hold them too.
HwDevice::HwDevice()
    : contextFactory(GlContext::CreateHeadless), fileReader(ReadThroughDataFiles),
      pool(std::make_shared<GlEffectPool>()), stateManager(new GlStateManager),
      bufferCache(std::make_shared<GlBufferCache>()) {}

// Deleting OpenGL names acts on whichever context is current, so this device's context is made
// current before any name is given up. A device whose context was never made, or was dropped,
// skips that part.
HwDevice::~HwDevice() {
    App& app = App::Get();
    if (context) {
        context->MakeCurrent();
        // The shaders stay in the App's library, but their programs go with this context.
        if (ResourceLibrary* library = app.GetLibrary(App::ResourceKind::Shader)) {
            // The library gives up its programs before the device lets go of its own references,
            // and both happen while the context still exists.
            library->OnDeviceLost();
            ReleaseShaders();
        }
        ReleaseDeviceObjects();
        stateManager->Release();
    }
    // The shader maker shares the services and may hand them on, and they carry a plain pointer to
    // this device's state manager. Clearing alive tells whoever still holds them that the pointer
    // is no longer to be used.
    if (shaderServices) {
        shaderServices->alive = false;
    }
    // The App may have been given another maker since, which must stay registered, so only this
    // device's own is taken out.
    if (shaderMaker != nullptr && app.GetShaderMaker() == shaderMaker.get()) {
        app.SetShaderMaker(nullptr);
    }
}

// The base's Init has to leave the context current, because resetting the state manager makes its
// sampler objects. The result is false when an effect did not load or compile, even though the
// device itself exists by then.
bool HwDevice::Init(Platform::Window* target, Platform::Window* fullscreenTarget) {
    if (!Device::Init(target, fullscreenTarget)) {
        return false;
    }
    stateManager->Reset();
    return TakeShaders();
}

// Gathers the adapter's facts, lets CheckCaps judge them, and then makes the context if the probe
// had stood in for it, the frame buffers, the vertex array and the stream buffers. Each failure
// after the context is made drops it again, so a device that failed holds none.
bool HwDevice::CreateDevice() {
    App& app = App::Get();
    app.Log("Hardware renderer: Creating device.");
    std::string reason;
    // The adapter is asked in a process of its own first, when there is one to ask: an OpenGL this device
    // does not take then never loads its driver here. Without an answer it is asked here, by making the
    // device's own context.
    GlLimits probed;
    const ProbeAnswer answer = adapterProbe ? adapterProbe(probed, reason) : ProbeAnswer::None;
    if (answer == ProbeAnswer::None) {
        context = contextFactory ? contextFactory(reason) : nullptr;
    }
    // Limits come from the probe, or else from the context just made. With neither, limits is null
    // and the reason is logged below.
    const GlLimits* limits = answer == ProbeAnswer::Limits ? &probed : context ? &context->GetLimits() : nullptr;
    AdapterFacts facts;
    if (limits != nullptr) {
        // The version is compared as one number: 3.2 gives 32 and fails, 3.3 gives 33 and passes,
        // 4.1 gives 41 and passes.
        facts.hasHardware = limits->major * 10 + limits->minor >= 33;
        app.Log("OpenGL version %s, renderer %s", limits->version.c_str(), limits->renderer.c_str());
        facts.description = limits->renderer;
        facts.processorRasteriser = IsProcessorRasteriser(limits->renderer);
        facts.caps.maxTextureWidth = limits->maxTextureSize;
        facts.caps.maxTextureHeight = limits->maxTextureSize;
        // The state manager has cache slots and sampler objects for eight units, so an adapter
        // with 32 is reported as having 8, while one with fewer keeps its own number.
        facts.caps.maxTextureBlendStages = std::min(limits->maxTextureUnits, GlStateManager::TextureUnits);
        facts.caps.maxSimultaneousTextures = facts.caps.maxTextureBlendStages;
        // Any size of texture and trilinear filtering are part of OpenGL 3.3; so is transform in hardware.
        facts.caps.textureCaps = 0;
        facts.caps.textureFilterCaps = FilterCapsMipLinear;
        facts.caps.deviceCaps = DeviceCapsPureDevice | DeviceCapsHwTransformAndLight;
        facts.caps.vertexShaderVersion = 0xFFFE0300;
        if (Platform::IsWindowingReady()) {
            WindowPresenter::ReadScreenModes(facts);
        } else {
            // Without a window system the device only draws off screen, in 32-bit colour.
            facts.displayMode = {int32_t(viewport.width), int32_t(viewport.height), PixelFormat::X8R8G8B8};
        }
        // A driver that does not tell its memory draws from the system's (as software rasterisers do).
        facts.availableTextureMemory =
            limits->textureMemory != 0 ? limits->textureMemory : Platform::GetMemoryStatus().availablePhysical;
        // Tells a figure from the driver apart from the system memory put in its place above.
        facts.reportsVideoMemory = limits->textureMemory != 0;
    } else {
        app.Log("OpenGL unavailable: %s", reason.c_str());
    }
    // The window's client size goes into the viewport here, before CreateTargets reads it for the
    // size of the buffers.
    SetAdapterFacts(facts);
    SetUpPresentation();
    if (!CheckCaps()) {
        context.reset();
        return false;
    }
    if (context == nullptr) {
        // The probe's adapter qualifies: now the device's own context on it.
        context = contextFactory ? contextFactory(reason) : nullptr;
        if (context == nullptr) {
            app.Log("OpenGL unavailable: %s", reason.c_str());
            return false;
        }
    }
    // The display mode decides the depth precision to begin with: a 16-bit mode takes 16-bit
    // depth. The colour buffer is RGBA8 either way.
    backBufferFormat = adapter.displayMode.format;
    depth16 = backBufferFormat == PixelFormat::R5G6B5;
    app.Log("Using hardware vertex processing");
    multisampleCount = 0;
    if (Settings* settings = app.GetSettings(); settings != nullptr && settings->HasAntiAliasing()) {
        // The sample count depends on the context's limits, so it is chosen after the context
        // exists and before the buffers are made with it.
        multisampleCount = ChooseMultisample(!fullscreen);
    }
    // CreateTargets takes the opposite of depth16. The flag is changed before the second attempt
    // and stays changed, so that DeviceReset and ApplyViewport later ask for the depth that
    // worked, and the capture buffer gets the same one.
    if (!CreateTargets(!depth16)) {
        app.Log("Trying 16-bit zbuffer");
        depth16 = true;
        if (!CreateTargets(false)) {
            app.Log("CreateDevice failed: %s (%XH)", DeviceResultName(ResultNotAvailable),
                    uint32_t(ResultNotAvailable));
            context.reset();
            return false;
        }
    }
    SetDeviceCreated(true);
    // The device is already marked as created while its video memory is checked, and the mark is
    // taken back on failure. The objects go before the context, since their names can be deleted
    // only while it exists.
    if (!CheckVideoMemory()) {
        ReleaseDeviceObjects();
        context.reset();
        SetDeviceCreated(false);
        return false;
    }
    // A core profile context draws nothing without a vertex array object bound. One serves the
    // whole device, and BeginSceneOnDevice binds it again for each frame.
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(GLsizei(streamBuffers.size()), streamBuffers.data());
    app.Log("Hardware device created successfully");
    return true;
}

// Rounds the driver's limit down to 4, 2 or none: a limit of 8 gives 4, 3 gives 2, and 1 gives 0.
// Without a context the answer is 0.
int32_t HwDevice::ChooseMultisample(bool windowed) const {
    (void)windowed; // frame buffer objects take the same sample counts in a window and full screen
    const int32_t samples = context ? context->GetLimits().maxSamples : 0;
    return samples >= 4 ? 4 : samples >= 2 ? 2 : 0;
}

// Replaces the frame buffers with new ones of the viewport's size, at least one pixel each way. On
// failure all of them are released and drawFramebuffer is 0, which the other methods take to mean
// that there is nothing to draw into. On success the draw frame buffer is left bound.
bool HwDevice::CreateTargets(bool depth24) {
    ReleaseTargets();
    targetWidth = std::max<int32_t>(1, int32_t(viewport.width));
    targetHeight = std::max<int32_t>(1, int32_t(viewport.height));
    const GLenum depthFormatGl = depth24 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16;
    const auto makeBuffer = [&](GLenum format, GLsizei samples) {
        GLuint name = 0;
        glGenRenderbuffers(1, &name);
        glBindRenderbuffer(GL_RENDERBUFFER, name);
        // A sample count of 0 gives ordinary storage, so the same call serves buffers with and
        // without multisampling.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, targetWidth, targetHeight);
        return name;
    };
    glGenFramebuffers(1, &drawFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    drawColor = makeBuffer(GL_RGBA8, multisampleCount);
    drawDepth = makeBuffer(depthFormatGl, multisampleCount);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, drawDepth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // glReadPixels cannot read a multisampled frame buffer, so ReadBack first resolves into this
    // one. It has colour alone, because depth is not read back.
    if (complete && multisampleCount > 0) {
        glGenFramebuffers(1, &resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
        resolveColor = makeBuffer(GL_RGBA8, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    }
    if (!complete) {
        ReleaseTargets();
        return false;
    }
    // With multisampling there is no capture buffer and CaptureBuffers returns at once. The result
    // is not checked: a device that cannot capture still draws every frame in full.
    if (multisampleCount == 0) {
        CreateCaptureTargets();
    }
    return true;
}

// Makes the buffer that keeps the static scene between frames. Failure is logged and leaves
// captureFramebuffer at 0, which turns capturing off.
bool HwDevice::CreateCaptureTargets() {
    ReleaseCaptureTargets();
    glGenFramebuffers(1, &captureFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, captureFramebuffer);
    glGenRenderbuffers(1, &captureColor);
    glBindRenderbuffer(GL_RENDERBUFFER, captureColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetWidth, targetHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, captureColor);
    glGenRenderbuffers(1, &captureDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, captureDepth);
    // Copying depth by a blit needs the same depth format on both sides. The format is taken from
    // depth16, so the flag must agree with what CreateTargets was asked for.
    glRenderbufferStorage(GL_RENDERBUFFER, depth16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, targetWidth,
                          targetHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, captureDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    if (!complete) {
        App::Get().Log("HwDevice: Failed to create back buffer for capturing %s (%XH)",
                       DeviceResultName(ResultOutOfVideoMemory), uint32_t(ResultOutOfVideoMemory));
        ReleaseCaptureTargets();
    }
    return complete;
}

// OpenGL ignores the name 0 when deleting, so this may run with nothing made. Setting the state to
// None also ends a capture in progress, since its destination is gone.
void HwDevice::ReleaseCaptureTargets() {
    const GLuint renderbuffers[] = {captureColor, captureDepth};
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteFramebuffers(1, &captureFramebuffer);
    captureColor = captureDepth = captureFramebuffer = 0;
    captureState = CaptureState::None;
}

// Copies colour and depth between two frame buffers of the target size and tells whether OpenGL
// accepted it. The draw frame buffer is bound again either way.
bool HwDevice::CopyBuffers(uint32_t from, uint32_t to) {
    // Errors left by earlier calls are emptied first; otherwise the check at the end would blame
    // this copy for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    // Depth may be copied only with the nearest filter; a linear one would be refused as an error.
    glBlitFramebuffer(0, 0, targetWidth, targetHeight, 0, 0, targetWidth, targetHeight,
                      GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    return glGetError() == GL_NO_ERROR;
}

// Renders one frame through the hook and keeps its colour and depth, from which later frames then
// start. Nothing happens while the device is lost or has no capture buffer.
void HwDevice::CaptureBuffers() {
    if (lost || captureFramebuffer == 0) {
        return;
    }
    // The captured image is a full render, not the quick one made while the user drags.
    if (Settings* settings = App::Get().GetSettings()) {
        settings->viewFlags &= ~ViewFlagInteractiveDrag;
    }
    if (!hooks.renderFrame) {
        return;
    }
    // The state must change before the frame is rendered: it makes BeginSceneOnDevice clear
    // instead of copying an older capture, and keeps Present from showing this frame.
    captureState = CaptureState::Capturing;
    hooks.renderFrame();
    // The render may itself have released the buffers, for instance through a change of size,
    // which puts the state back to None. There is then nothing to copy into.
    if (captureState != CaptureState::Capturing) {
        return;
    }
    if (!CopyBuffers(drawFramebuffer, captureFramebuffer)) {
        App::Get().Log("HwDevice: Failed to capture back buffer %s (%XH)", DeviceResultName(ResultDriverError),
                       uint32_t(ResultDriverError));
        ReleaseCaptureTargets();
        return;
    }
    captureState = CaptureState::Captured;
}

// The frame rendered for a capture is not shown; the window keeps what it had.
void HwDevice::Present() {
    if (captureState == CaptureState::Capturing) {
        return;
    }
    Device::Present();
}

// Names that were not made are 0 and are ignored. Zeroing drawFramebuffer matters beyond tidiness:
// DeviceReset takes it as the sign that the objects must be made again.
void HwDevice::ReleaseTargets() {
    ReleaseCaptureTargets();
    const GLuint renderbuffers[] = {drawColor, drawDepth, resolveColor};
    glDeleteRenderbuffers(3, renderbuffers);
    const GLuint framebuffers[] = {drawFramebuffer, resolveFramebuffer};
    glDeleteFramebuffers(2, framebuffers);
    drawColor = drawDepth = resolveColor = drawFramebuffer = resolveFramebuffer = 0;
}

// Needs the context current. Each name is zeroed and each texture cache emptied, so a second run
// finds nothing to delete and later lookups do not meet names that no longer exist.
void HwDevice::ReleaseDeviceObjects() {
    ReleaseTargets();
    for (const auto& [image, cached] : textureCache) {
        glDeleteTextures(1, &cached.name);
    }
    textureCache.clear();
    for (const auto& [image, cached] : cubeCache) {
        glDeleteTextures(1, &cached.name);
    }
    cubeCache.clear();
    bufferCache->Release();
    glDeleteTextures(1, &whiteTexture);
    whiteTexture = 0;
    glDeleteBuffers(GLsizei(streamBuffers.size()), streamBuffers.data());
    streamBuffers.fill(0);
    glDeleteVertexArrays(1, &vertexArray);
    vertexArray = 0;
}

// Registers this device's maker and pool with the App, then fetches the default shader and one for
// each row of the table. The services and the maker are made once and used again on later calls;
// only the viewport size is renewed.
bool HwDevice::TakeShaders() {
    App& app = App::Get();
    if (!shaderServices) {
        shaderServices = std::make_shared<GlShaderServices>();
        shaderServices->pool = pool;
        shaderServices->states = stateManager.get();
        shaderServices->limits = context->GetLimits();
        shaderServices->reader = fileReader;
        // The maker can call back into this device to make it drop its references, which is why
        // the destructor takes the maker out of the App.
        shaderMaker = std::make_unique<GlShaderMaker>(shaderServices, [this] { ReleaseShaders(); });
    }
    shaderServices->viewportWidth = float(std::max<uint32_t>(1, viewport.width));
    shaderServices->viewportHeight = float(std::max<uint32_t>(1, viewport.height));
    app.SetShaderMaker(shaderMaker.get());
    app.SetEffectPool(pool);
    parameterShader = GetShader(DefaultShaderFile);
    bool complete = parameterShader && parameterShader->IsCompiled();
    for (int32_t row = 0; row < ShaderRowCount; ++row) {
        // One failed shader does not stop the loop: the remaining rows are still fetched, and only
        // the final result turns false.
        shaders[size_t(row)] = GetShader(GetShaderTableRow(row)->file);
        complete = complete && shaders[size_t(row)] && shaders[size_t(row)]->IsCompiled();
    }
    if (!complete) {
        app.Log("HwDevice::TakeShaders: the effects are not ready");
    }
    return complete;
}

// Gives up the references alone. Until TakeShaders runs again, RowShader answers null and the
// methods built on it do nothing or report no passes.
void HwDevice::ReleaseShaders() {
    parameterShader.Release();
    for (ResourceRef<Shader>& shader : shaders) {
        shader.Release();
    }
}

GlShader* HwDevice::RowShader(int32_t row) const {
    // Every shader of the library is the hardware device's own kind.
    return row >= 0 && row < ShaderRowCount ? static_cast<GlShader*>(shaders[size_t(row)].Get()) : nullptr;
}

const GlEffect* HwDevice::GetEffect(int32_t row) const {
    const GlShader* shader = RowShader(row);
    return shader != nullptr ? shader->GetEffect() : nullptr;
}

GlEffect* HwDevice::CurrentEffect() const {
    GlShader* shader = RowShader(shaderRow);
    // Unlike GetEffect, this goes through Prepare, and for the selected row. Callers must expect
    // null, as the row may be out of range or its shader absent.
    return shader != nullptr ? shader->Prepare() : nullptr;
}

// Puts the states every effect may rely on in place. The cache is forgotten first, so each value
// below reaches OpenGL even if it equals the last one set; this also starts the call counters from
// zero.
void HwDevice::RestoreRenderStates() {
    stateManager->Reset();
    stateManager->SetRenderState(RenderStateId::CullMode, uint32_t(CullMode::CounterClockwise));
    stateManager->SetRenderState(RenderStateId::ZEnable, 1);
    stateManager->SetRenderState(RenderStateId::ZWriteEnable, 1);
    stateManager->SetRenderState(RenderStateId::ZFunc, uint32_t(CompareFunc::LessEqual));
    // This value stays in the cache, where the fragment programs' alpha test finds it; no OpenGL
    // call follows.
    stateManager->SetRenderState(RenderStateId::AlphaFunc, uint32_t(CompareFunc::GreaterEqual));
    // Units 4 to 7 get no defaults and stay unknown until something sets them.
    for (int32_t unit = 0; unit < 4; ++unit) {
        stateManager->SetSamplerState(unit, SamplerStateId::MinFilter, uint32_t(SamplerFilter::Linear));
        stateManager->SetSamplerState(unit, SamplerStateId::MagFilter, uint32_t(SamplerFilter::Linear));
        // OpenGL has one minifying filter for both settings. After MinFilter alone, with the mip
        // filter still unknown, it is GL_LINEAR; this call turns it into GL_LINEAR_MIPMAP_LINEAR.
        stateManager->SetSamplerState(unit, SamplerStateId::MipFilter, uint32_t(SamplerFilter::Linear));
        stateManager->SetSamplerState(unit, SamplerStateId::AddressU, uint32_t(SamplerAddress::Wrap));
        stateManager->SetSamplerState(unit, SamplerStateId::AddressV, uint32_t(SamplerAddress::Wrap));
        stateManager->SetTexture(unit, 0);
    }
    Settings* settings = App::Get().GetSettings();
    stateManager->SetWireframe(settings != nullptr && (settings->debugFlags & DebugFlagWireframe) != 0);
    const float zero = 0.0f;
    SetVector("SimTime", &zero, 1);
    const float near[2] = {4.0f, 4.0f};
    const float far[2] = {0.02f, 0.02f};
    const float terrainFar[2] = {0.25f, 0.25f};
    SetVector("NearDetailScale", near, 2);
    SetVector("FarDetailScale", far, 2);
    SetVector("TerrainFarDetailScale", terrainFar, 2);
    // The setting can be turned off while the buffers still have samples, so both are asked.
    if (multisampleCount > 0 && settings != nullptr && settings->HasAntiAliasing()) {
        glEnable(GL_MULTISAMPLE);
    } else {
        glDisable(GL_MULTISAMPLE);
    }
}

// Fits the viewport to the client area of the window in use. A client area without width or height
// counts as one pixel, and without a created window the viewport keeps its size.
void HwDevice::SetUpPresentation() {
    WindowPresenter::ShowFullscreenWindow(fullscreen, fullscreenWindow);
    if (Platform::Window* target = WindowPresenter::GetTarget(fullscreen, window, fullscreenWindow);
        target != nullptr && target->IsCreated()) {
        const Platform::Rect client = target->GetClientRect();
        SetViewportSize(std::max(1, client.Width()), std::max(1, client.Height()));
    }
}

// Settles the viewport and the sample count for the new buffers but makes none: DeviceReset does
// that, reading both. A context that cannot be made current is reported as a lost device.
DeviceResult HwDevice::Reset() {
    captureState = CaptureState::None;
    if (!context || !context->MakeCurrent()) {
        App::Get().Log("Device reset failed");
        return ResultDeviceLost;
    }
    SetUpPresentation();
    Settings* settings = App::Get().GetSettings();
    multisampleCount = settings != nullptr && settings->HasAntiAliasing() ? ChooseMultisample(!fullscreen) : 0;
    return ResultOk;
}

// The objects are released before the base goes on with the reset. Releasing the state manager
// zeroes its sampler names, so its next Reset makes new ones.
void HwDevice::ResetDevice() {
    if (context) {
        // The shaders release their programs when the App passes the loss on to its libraries.
        context->MakeCurrent();
        ReleaseDeviceObjects();
        stateManager->Release();
    }
    Device::ResetDevice();
}

// Makes again what ResetDevice released; if the frame buffers still exist, only the base's part
// runs. The base comes last, when the objects are in place.
void HwDevice::DeviceReset() {
    if (context && drawFramebuffer == 0) {
        if (!CreateTargets(!depth16)) {
            CheckDeviceResult(ResultOutOfVideoMemory);
        }
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(GLsizei(streamBuffers.size()), streamBuffers.data());
        // The shaders make their programs again when the App passes the reset on to its libraries.
        stateManager->Reset();
    }
    Device::DeviceReset();
}

// The window is asked first, so a lost device is not told to reset while its window is minimised
// or gone.
DeviceResult HwDevice::TestCooperativeLevel() {
    // An OpenGL context is not taken away as a whole: the device waits only for its window to return.
    Platform::Window* target = WindowPresenter::GetTarget(fullscreen, window, fullscreenWindow);
    if (target != nullptr && (!target->IsCreated() || target->IsMinimized())) {
        return ResultDeviceLost;
    }
    return lost ? ResultDeviceNotReset : ResultOk;
}

// The frame buffers follow the size of the view. CreateTargets reads the device's viewport and not
// this argument, so the viewport must already hold the new size when this is called.
DeviceResult HwDevice::ApplyViewport(const DeviceViewport& view) {
    if (!context) {
        return ResultInvalidCall;
    }
    if (int32_t(view.width) != targetWidth || int32_t(view.height) != targetHeight) {
        if (drawFramebuffer != 0 && !CreateTargets(!depth16)) {
            return ResultOutOfVideoMemory;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    // The viewport is given from the top; OpenGL counts from the bottom.
    glViewport(GLint(view.x), GLint(targetHeight) - GLint(view.y + view.height), GLsizei(view.width),
               GLsizei(view.height));
    glDepthRange(view.minZ, view.maxZ);
    // Where the driver offers it, clip depth is made to run from 0 to 1 instead of OpenGL's usual
    // -1 to 1, with the origin left at the bottom.
    if (context->GetLimits().clipControl) {
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    }
    if (shaderServices) {
        shaderServices->viewportWidth = float(std::max<uint32_t>(1, view.width));
        shaderServices->viewportHeight = float(std::max<uint32_t>(1, view.height));
    }
    return ResultOk;
}

void HwDevice::ApplyGammaRamp(const GammaRamp& ramp) { presenter.SetRamp(ramp); }

std::unique_ptr<OverlayFont> HwDevice::CreateOverlayFont(const char* face, int32_t height, int32_t weight) {
    (void)weight; // the overlay is always drawn in the regular weight
    std::unique_ptr<Platform::Font> font = OpenFontOfHeight(face, height);
    if (font == nullptr) {
        return nullptr;
    }
    return std::make_unique<CanvasOverlayFont>(std::move(font), frame);
}

// The colour is packed as alpha, red, green, blue from the top byte down: 0xFF336699 clears to
// 0.2, 0.4, 0.6 with alpha 1.
void HwDevice::Clear(uint32_t color) {
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    // glClear obeys the depth mask, so with depth writes off the old depth would stay. Going
    // through the state manager keeps its cache true to OpenGL.
    stateManager->SetRenderState(RenderStateId::ZWriteEnable, 1);
    glClearColor(float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f,
                 float(color & 0xFF) / 255.0f, float(color >> 24) / 255.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

DeviceResult HwDevice::BeginSceneOnDevice() {
    if (!context || !context->MakeCurrent() || drawFramebuffer == 0) {
        return ResultDeviceLost;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    glBindVertexArray(vertexArray);
    // Every frame starts from the captured static scene, or else from black at the far depth.
    if (captureState == CaptureState::Captured && !CopyBuffers(captureFramebuffer, drawFramebuffer)) {
        App::Get().Log("HwDevice: Failed to copy captured back buffer %s (%XH)", DeviceResultName(ResultDriverError),
                       uint32_t(ResultDriverError));
        // Releasing puts the state back to None, so the test below clears the buffers and the
        // frame is drawn in full.
        ReleaseCaptureTargets();
    }
    if (captureState != CaptureState::Captured) {
        Clear(0);
    }
    return ResultOk;
}

void HwDevice::EndScene(RenderContext& frameContext) {
    // The finished frame is read back once; the overlay text and the frame-rate line are written into it
    // there (text drawn before would be overwritten by the read).
    ReadBack();
    DrawTextOverlay(frameContext);
    if (captureState != CaptureState::Capturing && showFrameRate) {
        DrawFrameRate(hooks, frameContext, int32_t(viewport.height));
    }
    Device::EndScene(frameContext);
}

DeviceResult HwDevice::EndSceneOnDevice() {
    glFlush();
    return ResultOk;
}

// Shows the bitmap that EndScene read back, not the OpenGL buffer itself, so the overlay text is
// included. A window that is set but not created counts as a lost device.
DeviceResult HwDevice::PresentOnDevice() {
    if (!context) {
        return ResultDeviceLost;
    }
    // A device made without a window (off-screen work and tests) presents nowhere.
    if (window == nullptr && fullscreenWindow == nullptr) {
        return ResultOk;
    }
    Platform::Window* target = WindowPresenter::GetTarget(fullscreen, window, fullscreenWindow);
    if (target == nullptr || !target->IsCreated()) {
        return ResultDeviceLost;
    }
    presenter.Present(*target, frame);
    return ResultOk;
}

// Copies the viewport's part of the draw buffer into frame, replacing any text written there
// before. Samples are resolved first when there are any.
void HwDevice::ReadBack() {
    if (!context || drawFramebuffer == 0) {
        return;
    }
    GLuint source = drawFramebuffer;
    if (resolveFramebuffer != 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
        glBlitFramebuffer(0, 0, targetWidth, targetHeight, 0, 0, targetWidth, targetHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        source = resolveFramebuffer;
    }
    const int32_t width = int32_t(viewport.width);
    const int32_t height = int32_t(viewport.height);
    if (frame.Width() != width || frame.Height() != height) {
        frame = Platform::Bitmap(width, height);
    }
    std::vector<uint32_t> rows(size_t(width) * size_t(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    // A row is width times four bytes, so with this alignment OpenGL adds no padding and the rows
    // lie close together in the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(GLint(viewport.x), targetHeight - GLint(viewport.y) - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                 rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    // OpenGL's rows run bottom-up.
    for (int32_t y = 0; y < height; ++y) {
        // In a frame 600 high, row 0 of the bitmap comes from row 599 of what was read.
        std::memcpy(frame.Row(y), rows.data() + size_t(height - 1 - y) * size_t(width), size_t(width) * 4);
    }
}

// Inside a scene this reads what has been drawn so far; outside one it gives the last finished
// frame with its overlay text. Before any frame exists the call is refused.
DeviceResult HwDevice::ReadFrontBuffer(Surface& out) {
    if (inScene) {
        ReadBack();
    }
    if (frame.IsEmpty()) {
        return ResultInvalidCall;
    }
    out = Surface(frame.Width(), frame.Height(), PixelFormat::A8R8G8B8);
    for (int32_t y = 0; y < frame.Height(); ++y) {
        std::memcpy(out.Row(y), frame.Row(y), size_t(frame.Width()) * 4);
    }
    return ResultOk;
}

DeviceResult HwDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, MemoryPool memoryPool,
                                          std::unique_ptr<VertexBuffer>& out) {
    out = std::make_unique<GlVertexBuffer>(length, usage, vertexFormat, memoryPool, bufferCache);
    return ResultOk;
}

DeviceResult HwDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, IndexFormat format, MemoryPool memoryPool,
                                         std::unique_ptr<IndexBuffer>& out) {
    (void)format;
    out = std::make_unique<GlIndexBuffer>(length, usage, memoryPool, bufferCache);
    return ResultOk;
}

DeviceResult HwDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                     PixelFormat format, MemoryPool memoryPool, std::unique_ptr<TextureImage>& out) {
    out = TextureImage::Create(int32_t(width), int32_t(height), int32_t(levels), usage, format, memoryPool);
    return out ? ResultOk : ResultInvalidCall;
}

void HwDevice::SelectShader(int32_t row) { Device::SelectShader(row); }

int32_t HwDevice::GetPassCount(int32_t row) {
    GlShader* shader = RowShader(row);
    return shader != nullptr ? shader->PassCount() : 0;
}

int32_t HwDevice::GetBufferUploadCount() const { return bufferCache->GetUploadCount(); }

// A solid material takes its own colour and no texture. A textured one sets white, so the colour
// of an earlier solid material does not linger in the shared pool.
void HwDevice::SetMaterial(const Material& material) {
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (material.solid != 0) {
        SetTexture0(nullptr);
        color[0] = material.color.r;
        color[1] = material.color.g;
        color[2] = material.color.b;
        color[3] = material.color.a;
    } else {
        SetTexture0(material.baseTexture.Get());
    }
    pool->SetFloats(FindSharedParameter("DiffuseColor"), color, 4);
}

void HwDevice::SetWaterAlpha(float alpha) {
    waterAlpha = alpha;
    SetVector("WaterAlpha", &alpha, 1);
}

// The value goes into the pool that the effects share, so it holds for later effects as well and
// not just the selected one.
void HwDevice::SetVector(const char* parameter, const float* values, int32_t count) {
    pool->SetFloats(FindSharedParameter(parameter), values, count);
    CommitIfInEffect();
}

void HwDevice::SetMatrix(const char* parameter, const Matrix& matrix) {
    pool->SetMatrix(FindSharedParameter(parameter), matrix);
    CommitIfInEffect();
}

void HwDevice::CommitIfInEffect() {
    // Every parameter is set through the default effect, which counts as used by it.
    if (parameterShader) {
        parameterShader->Touch();
    }
    // Between BeginEffect and EndEffect a pass is already open, so a changed value has to be
    // committed to reach the next draw. Outside them the pool alone is updated.
    if (inEffect) {
        if (GlEffect* effect = CurrentEffect()) {
            effect->CommitChanges();
        }
    }
}

// Each matrix is set on its own, so inside an effect this commits five times.
void HwDevice::SetTransforms(const Matrix& world, const Matrix& view, const Matrix& projection, const Matrix& worldView,
                             const Matrix& worldViewProj) {
    SetMatrix("World", world);
    SetMatrix("View", view);
    SetMatrix("WorldView", worldView);
    SetMatrix("WorldViewProj", worldViewProj);
    SetMatrix("Projection", projection);
}

void HwDevice::SetWorldToUV(const Matrix& matrix) { SetMatrix("WorldToUV", matrix); }
void HwDevice::SetWorldToMaskUV(const Matrix& matrix) { SetMatrix("WorldToMaskUV", matrix); }
void HwDevice::SetWorldToLMapUV(const Matrix& matrix) { SetMatrix("WorldToLMapUV", matrix); }
void HwDevice::SetWorldToDetailUV(const Matrix& matrix) { SetMatrix("WorldToDetailUV", matrix); }

void HwDevice::SetEyePos(const Vec3& eye) {
    const float values[3] = {eye.x, eye.y, eye.z};
    SetVector("EyePos", values, 3);
}

void HwDevice::SetLightDir(const Vec3& direction) {
    const float values[3] = {direction.x, direction.y, direction.z};
    SetVector("LightDir", values, 3);
}

void HwDevice::SetLightAmbient(float r, float g, float b) {
    const float values[4] = {r, g, b, 0.0f};
    SetVector("LightAmbient", values, 4);
}

void HwDevice::SetLightDiffuse(float r, float g, float b) {
    const float values[4] = {r, g, b, 0.0f};
    SetVector("LightDiffuse", values, 4);
}

// Opens one pass of the selected row. EndEffect looks the effect up again by the selected row, so
// the row must not change in between.
void HwDevice::BeginEffect(int32_t pass) {
    GlEffect* effect = CurrentEffect();
    if (effect == nullptr) {
        return;
    }
    inEffect = true;
    effect->Begin();
    effect->BeginPass(pass);
}

void HwDevice::EndEffect() {
    GlEffect* effect = CurrentEffect();
    // Cleared even when no effect is found, so that later parameter changes no longer try to
    // commit.
    inEffect = false;
    if (effect != nullptr) {
        effect->EndPass();
        effect->End();
    }
}

// Draws a model off screen through the same scene calls as the view, then puts the view's size and
// frame back. An empty image means a size of zero or less, no device, or a scene that could not
// begin.
Platform::Image HwDevice::RenderToBitmap(const Transform& view, Model* model, int32_t width, int32_t height,
                                         uint32_t background) {
    if (width <= 0 || height <= 0 || !HasDeviceObject()) {
        App::Get().Log("HwDevice::RenderToBitmap: cannot render %dx%d", width, height);
        return {};
    }
    offscreen = true;
    // With a capture in force, the scene would start from the captured picture of the view.
    CancelCapture();
    const DeviceViewport kept = viewport;
    // EndScene reads the off-screen render back into frame, so the view's own picture is set aside
    // until the end.
    Platform::Bitmap keptFrame = frame;
    // The frame buffers take the render's size for the while, and the view's again after it.
    SetViewportSize(width, height);
    Platform::Image image;
    if (BeginScene()) {
        // BeginScene has cleared to black already; this puts the wanted background in its place
        // before anything is drawn.
        Clear(background);
        const ViewProjection projection = hooks.viewProjection ? hooks.viewProjection() : ViewProjection{};
        RenderContext renderContext(view, OffscreenProjection(projection, float(width) / float(height)));
        if (hooks.drawOffscreen) {
            hooks.drawOffscreen(renderContext, model);
        }
        // Transparent parts are held back until flushed, and EndScene reads the picture, so they
        // must be drawn before it.
        renderContext.FlushTransparent();
        showFrameRate = false;
        EndScene(renderContext);
        showFrameRate = true;
        image = frame.GetImage();
        for (uint32_t& pixel : image.pixels) {
            // Clearing and blending can leave any alpha behind, so each pixel is made opaque:
            // 0x00123456 becomes 0xFF123456.
            pixel |= 0xFF000000u;
        }
    } else {
        App::Get().Log("HwDevice::RenderToBitmap: no buffers for %dx%d", width, height);
    }
    // Runs whether or not the scene began, since the viewport was changed in both cases.
    SetViewportSize(int32_t(kept.width), int32_t(kept.height));
    frame = std::move(keptFrame);
    offscreen = false;
    return image;
}
