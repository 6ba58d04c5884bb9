// The software device: creation and reset of its presentation, the frame and its capture, texture stages
// locked for the span fillers, the draw calls through the pipeline, off-screen renders and presenting
// through the window layer with the gamma ramp applied here.
#include "render/soft/SoftwareDevice.h"

#include "core/App.h"
#include "core/Settings.h"
#include "core/StringTable.h"
#include "core/WorkerPool.h"
#include "platform/font/Font.h"
#include "platform/system/System.h"
#include "platform/window/Canvas.h"
#include "platform/window/Window.h"
#include "render/CanvasOverlayFont.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "render/Texture.h"
#include "render/WindowPresenter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The largest value a depth entry can hold. MakeFrameBuffers fills the buffer with it and
// BeginScene passes the same value to the rasteriser, so both ways of clearing agree.
constexpr uint32_t ClearDepth = 0xFFFFFFFFu;

// The same pixels from one 32-bit image into another, as far as both reach.
void CopyPixels(const uint8_t* from, size_t fromPitch, int32_t fromWidth, int32_t fromHeight, uint8_t* to,
                size_t toPitch, int32_t toWidth, int32_t toHeight) {
    // Only the overlap is copied, from the top left corner: from 800x600 into 640x480 that is 480
    // rows of 2560 bytes. What the target has beyond the overlap keeps its old contents.
    const int32_t width = std::min(fromWidth, toWidth);
    const int32_t height = std::min(fromHeight, toHeight);
    for (int32_t y = 0; y < height && width > 0; ++y) {
        std::memcpy(to + size_t(y) * toPitch, from + size_t(y) * fromPitch, size_t(width) * 4);
    }
}

// The colours of a mesh drawn without a colour stream: white, as a colour stream reads when it is reset.
const uint32_t* WhiteColours() {
    // Built once, at the first call, and kept until the program ends, so the pointer stays valid
    // between draws. It has an entry for each vertex that a draw of the largest size can have.
    static const std::vector<uint32_t> s_white(MaxDrawVertices, 0xFFFFFFFFu);
    return s_white.data();
}

// A vertex or index buffer locked for reading during one draw; a missing buffer gives no data.
class StreamLock {
public:
    explicit StreamLock(GpuBuffer* buffer) : locked(buffer) {
        void* data = nullptr;
        // A missing, empty or unlockable buffer ends with locked, bits and length at null and
        // zero. Count then gives 0, which the callers test, and the destructor does not unlock
        // what was not locked.
        if (locked == nullptr || locked->GetLength() == 0 || Failed(locked->Lock(0, 0, &data, LockReadOnly))) {
            locked = nullptr;
            return;
        }
        bits = data;
        length = locked->GetLength();
    }
    ~StreamLock() {
        if (locked != nullptr) {
            locked->Unlock();
        }
    }
    // A copy would unlock the same buffer a second time when it is destroyed.
    StreamLock(const StreamLock&) = delete;
    StreamLock& operator=(const StreamLock&) = delete;

    template <typename T> const T* As() const { return static_cast<const T*>(bits); }
    // Whole elements only: 100 bytes of a 16-byte type count as 6, and the 4 bytes left over are
    // ignored.
    template <typename T> int Count() const { return int(std::min<size_t>(length / sizeof(T), size_t(INT32_MAX))); }

private:
    GpuBuffer* locked;
    const void* bits = nullptr;
    uint32_t length = 0;
};

// Set at the first refused indexed draw and not cleared again, so a mesh that is refused in every
// frame does not fill the log.
bool s_loggedIndexBuffer = false;

} // namespace

AdapterFacts GetSoftwareAdapterFacts() {
    AdapterFacts facts;
    facts.hasHardware = false;
    facts.description = "Software renderer";
    // Textures of this device are created in system memory, so the free physical memory is what is
    // left for them.
    facts.availableTextureMemory = Platform::GetMemoryStatus().availablePhysical;
    facts.reportsVideoMemory = false;
    WindowPresenter::ReadScreenModes(facts);
    return facts;
}

// The clip codes get their full size before ResetState runs, because it hands their address to the
// pipeline state.
SoftwareDevice::SoftwareDevice() : clipCodes(MaxDrawVertices) {
    SetAdapterFacts(GetSoftwareAdapterFacts());
    ResetState();
}

SoftwareDevice::~SoftwareDevice() {
    // Recorded work goes first, as it may still use the buffers and textures released below. The
    // reader is cleared only while it is this device, so that another device which has registered
    // itself since keeps its place.
    raster.Discard();
    if (DeferredReadMark::GetReader() == this) {
        DeferredReadMark::SetReader(nullptr);
    }
    UnlockStages();
    for (ResourceRef<Texture>& texture : stageTextures) {
        texture.Release();
    }
}

// Brings the draw state back to its defaults and points it at the buffers the device owns now. The
// stages are unlocked before their references are released, because UnlockStage finds the texture
// to unlock through stageTextures.
void SoftwareDevice::ResetState() {
    UnlockStages();
    for (ResourceRef<Texture>& texture : stageTextures) {
        texture.Release();
    }
    state.SetViewportSize(int(viewport.width), int(viewport.height));
    state.Reset();
    // Set again after Reset, and null until the first depth buffer is made. Whoever replaces
    // frameDepth has to run this or set state.depth, or the state keeps the address of freed
    // memory.
    state.depth = frameDepth.empty() ? nullptr : frameDepth.data();
    state.vertexCache = nullptr;
    state.clipCodes = clipCodes.data();
    vertexStream = nullptr;
    vertexStream16 = nullptr;
    colourStream = nullptr;
    lightmapUVStream = nullptr;
    indexBuffer = nullptr;
    inEffect = 0;
}

void SoftwareDevice::SetViewportSize(int32_t width, int32_t height) {
    // Triangles already recorded belong to the old size, so they are drawn before the viewport
    // changes.
    FinishDrawing();
    Device::SetViewportSize(width, height);
    state.SetViewportSize(int(viewport.width), int(viewport.height));
}

// ---- Creation, reset and presentation ----

Platform::Window* SoftwareDevice::GetPresentationWindow() const {
    return WindowPresenter::GetTarget(fullscreen, window, fullscreenWindow);
}

// Shared by creation and reset: finds the window to show in, then makes the back buffer and the
// viewport as large as its client area. The depth buffer is not made here; DeviceReset or
// BeginScene does that.
DeviceResult SoftwareDevice::SetUpPresentation() {
    WindowPresenter::ShowFullscreenWindow(fullscreen, fullscreenWindow);
    Platform::Window* target = GetPresentationWindow();
    if (target == nullptr || !target->IsCreated()) {
        return ResultInvalidCall;
    }
    const Platform::Rect client = target->GetClientRect();
    // A window with an empty client area still gets a buffer of one pixel, so the sizes below are
    // at least 1.
    const int32_t width = std::max(1, client.Width());
    const int32_t height = std::max(1, client.Height());
    // The pool may still be drawing recorded work into the buffer that is resized.
    raster.Discard();
    handOver = {};
    backBuffer.Resize(width, height, 0xFF000000u);
    SetViewportSize(width, height);
    // A captured scene belongs to the old presentation. CaptureBuffers also notices through this
    // that the device was set up anew while it was rendering.
    captureState = CaptureState::None;
    return ResultOk;
}

bool SoftwareDevice::CreateDevice() {
    App& app = App::Get();
    app.Log("Software renderer: Creating device.");
    if (Failed(adapter.displayModeResult)) {
        app.Log("Unable to get adapter display mode (rc=%XH)", uint32_t(adapter.displayModeResult));
        return false;
    }
    displayFormat = adapter.displayMode.format;
    // Only these display formats are accepted. With another one the user gets the message about
    // the colour mode and no presentation is set up.
    switch (displayFormat) {
    case PixelFormat::R8G8B8:
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::R5G6B5:
    case PixelFormat::A8B8G8R8:
    case PixelFormat::X8B8G8R8:
        break;
    default:
        app.FatalErrorId(StringId::ColorModeRequired, "");
        return false;
    }
    app.Log("Using display format %s", D3DFormatName(displayFormat).c_str());
    // The reference type is the fallback of the normal one; both present the same way here, so the second
    // attempt fails for the same reason as the first and the log shows both.
    for (int32_t type : {DeviceTypeHal, DeviceTypeRef}) {
        deviceType = type;
        const DeviceResult result = SetUpPresentation();
        if (Succeeded(result)) {
            SetDeviceCreated(true);
            app.Log(type == DeviceTypeHal ? "Device creation succeeded Using HAL device."
                                          : "Device creation succeeded Using REF device.");
            app.Log("Drawing with the software device");
            return true;
        }
        app.Log(type == DeviceTypeHal ? "CreateDevice failed: %s (%XH). Trying again using REF device"
                                      : "CreateDevice failed: %s (%XH). Giving up.",
                DeviceResultName(result), uint32_t(result));
    }
    return false;
}

DeviceResult SoftwareDevice::Reset() { return SetUpPresentation(); }

// Each side counts as at least 1, and both are widened before multiplying, so the product is not
// cut to 32 bits.
size_t SoftwareDevice::ViewportPixels() const {
    return size_t(std::max<uint32_t>(1, viewport.width)) * size_t(std::max<uint32_t>(1, viewport.height));
}

void SoftwareDevice::MakeFrameBuffers() {
    const int32_t width = std::max<int32_t>(1, int32_t(viewport.width));
    const int32_t height = std::max<int32_t>(1, int32_t(viewport.height));
    // The back buffer is replaced only when its size differs. RenderToBitmap depends on that: it
    // puts in a bitmap of the right size, already filled with the background, and this must leave
    // the pixels alone.
    if (backBuffer.Width() != width || backBuffer.Height() != height) {
        backBuffer.Resize(width, height, 0xFF000000u);
    }
    // The depth is refilled at every call, and its storage may move. BeginScene and DeviceReset
    // therefore set state.depth after calling this.
    frameDepth.assign(ViewportPixels(), ClearDepth);
}

bool SoftwareDevice::FrameFitsViewport() const {
    return backBuffer.Width() == std::max<int32_t>(1, int32_t(viewport.width)) &&
           backBuffer.Height() == std::max<int32_t>(1, int32_t(viewport.height)) &&
           frameDepth.size() == ViewportPixels();
}

bool SoftwareDevice::CaptureFitsViewport() const {
    return capturedColour.size() == ViewportPixels() && capturedDepth.size() == ViewportPixels();
}

// The recorded work is dropped before the buffers it draws into are replaced, and ResetState comes
// last because it takes the address of the new depth buffer. The colour target stays null until
// BeginScene sets it.
void SoftwareDevice::DeviceReset() {
    raster.Discard();
    handOver = {};
    Device::DeviceReset();
    state.colour = nullptr;
    MakeFrameBuffers();
    // The captured scene is made by the next capture; until then it takes no memory.
    std::vector<uint32_t>().swap(capturedColour);
    // Swapping with an empty temporary gives the storage back, where clear() would keep the
    // capacity.
    std::vector<uint32_t>().swap(capturedDepth);
    ResetState();
}

DeviceResult SoftwareDevice::TestCooperativeLevel() {
    Platform::Window* target = GetPresentationWindow();
    // Frames cannot be shown while the window is gone or minimised; the device waits for it to return.
    if (target == nullptr || !target->IsCreated() || target->IsMinimized()) {
        return ResultDeviceLost;
    }
    // The window is usable again here. A device marked lost reports that it needs a reset before
    // it can go on.
    return lost ? ResultDeviceNotReset : ResultOk;
}

void SoftwareDevice::ApplyGammaRamp(const GammaRamp& gammaRampValues) {
    presenter.SetRamp(gammaRampValues);
    handOver = {}; // what the bands handed over went through the old ramp
}

std::unique_ptr<OverlayFont> SoftwareDevice::CreateOverlayFont(const char* face, int32_t height, int32_t weight) {
    (void)weight; // the overlay is always drawn in the regular weight
    std::unique_ptr<Platform::Font> font = OpenFontOfHeight(face, height);
    if (font == nullptr) {
        return nullptr;
    }
    // OverlayRows casts the overlay font back to CanvasOverlayFont, so this has to go on returning
    // that type. The back buffer and the rows belong to the device, which must outlive the font's
    // use of them.
    return std::make_unique<CanvasOverlayFont>(std::move(font), backBuffer, &overlayRows);
}

DeviceResult SoftwareDevice::PresentOnDevice() {
    Platform::Window* target = GetPresentationWindow();
    // Taken and cleared in one step, so a hand-over serves one Present at most, even when the
    // window is gone and nothing is shown.
    const HandOver done = std::exchange(handOver, {});
    if (target == nullptr || !target->IsCreated()) {
        return ResultDeviceLost;
    }
    // The bands handed the frame over as they finished it: only the overlay drawn since is left.
    if (done.ready && done.target == target && done.size == backBuffer.GetSize()) {
        presenter.PresentRows(*target, backBuffer, overlayRows.top, overlayRows.bottom, done.wrote, done.screen);
    } else {
        presenter.Present(*target, backBuffer);
    }
    return ResultOk;
}

DeviceResult SoftwareDevice::ReadFrontBuffer(Surface& image) {
    if (backBuffer.IsEmpty()) {
        return ResultInvalidCall;
    }
    image = Surface(std::max<int32_t>(1, int32_t(viewport.width)), std::max<int32_t>(1, int32_t(viewport.height)),
                    PixelFormat::A8R8G8B8);
    // The picture comes from the back buffer, not from the window. Its rows are packed, so its
    // pitch is the width times 4, while the surface brings its own pitch.
    CopyPixels(reinterpret_cast<const uint8_t*>(backBuffer.Pixels()), size_t(backBuffer.Width()) * 4,
               backBuffer.Width(), backBuffer.Height(), image.bytes.data(), image.pitch, image.width, image.height);
    return ResultOk;
}

const Platform::Bitmap* SoftwareDevice::GetColourBuffer() {
    // Without this the caller would get a picture that lacks the triangles still waiting in the
    // rasteriser.
    FinishDrawing();
    return backBuffer.IsEmpty() ? nullptr : &backBuffer;
}

// ---- Resources ----

DeviceResult SoftwareDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t vertexFormat, MemoryPool pool,
                                                std::unique_ptr<VertexBuffer>& out) {
    (void)pool;
    // The pool asked for is ignored here, as for index buffers and textures: the processor reads
    // them all, so they are made in system memory.
    out = std::make_unique<VertexBuffer>(length, usage, vertexFormat, MemoryPool::SystemMemory);
    return ResultOk;
}

DeviceResult SoftwareDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, IndexFormat format, MemoryPool pool,
                                               std::unique_ptr<IndexBuffer>& out) {
    (void)format;
    (void)pool;
    out = std::make_unique<IndexBuffer>(length, usage, MemoryPool::SystemMemory);
    return ResultOk;
}

DeviceResult SoftwareDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                           PixelFormat format, MemoryPool pool, std::unique_ptr<TextureImage>& out) {
    (void)pool;
    // The sizes are passed on as signed 32-bit numbers; a larger one would turn negative in the
    // conversion.
    if (width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX) || levels > uint32_t(INT32_MAX)) {
        return ResultInvalidCall;
    }
    out =
        TextureImage::Create(int32_t(width), int32_t(height), int32_t(levels), usage, format, MemoryPool::SystemMemory);
    return out != nullptr ? ResultOk : ResultInvalidCall;
}

// ---- State of the draws ----

void SoftwareDevice::SelectShader(int32_t row) {
    Device::SelectShader(row);
    // The row is kept in the pipeline state too, since the pipeline draws from that state.
    state.row = row;
}

void SoftwareDevice::SetMaterial(const Material& material) {
    BindStage(0, material.baseTexture.Get());
    // Full white on the scale of 0 to 255, whatever the material says; only its base texture is
    // used.
    std::fill(std::begin(state.materialColour), std::end(state.materialColour), 255.0f);
}

void SoftwareDevice::SetTransforms(const Matrix& world, const Matrix& view, const Matrix& projection,
                                   const Matrix& worldView, const Matrix& worldViewProj) {
    (void)world;
    (void)view;
    (void)projection;
    // Only the two combined matrices are kept, so a caller must pass them already multiplied; they
    // are not derived from the three separate ones.
    state.worldView = worldView;
    state.worldViewProj = worldViewProj;
}

void SoftwareDevice::SetLightDir(const Vec3& direction) { state.lightDir = -direction; }

// Ambient light is stored on the colour scale of 0 to 255, so 0.5 becomes 127.5. Diffuse light
// below stays a plain factor.
void SoftwareDevice::SetLightAmbient(float r, float g, float b) { state.ambient = Vec3(r, g, b) * 255.0f; }

void SoftwareDevice::SetLightDiffuse(float r, float g, float b) { state.diffuse = Vec3(r, g, b); }

// ---- Texture stages ----

void SoftwareDevice::BindStage(int32_t stage, Texture* texture) {
    if (inEffect) {
        // The old texture is unlocked while stageTextures still names it; after the assignment
        // UnlockStage would unlock the new one instead. Outside an effect binding only stores the
        // reference, and the next textured draw reads it through ReadStages.
        UnlockStage(stage);
    }
    stageTextures[size_t(stage)] = texture;
    if (inEffect) {
        LockStage(stage);
    }
}

// Locks the texture's levels for reading and describes them in the state for the span fillers.
// With no texture or no image the stage is left unbound, as UnlockStage leaves it.
void SoftwareDevice::LockStage(int32_t stage) {
    UnlockStage(stage);
    Texture* texture = stageTextures[size_t(stage)].Get();
    if (texture == nullptr) {
        return;
    }
    texture->Touch();
    const TextureImage* image = texture->GetImage();
    if (image == nullptr) {
        return;
    }
    // Triangles recorded with it read its texels when the frame is drawn.
    image->MarkDeferredRead();
    // The base texture is sampled at every mip level; the lightmap (32-bit) and the mask (16-bit) at the top.
    const int32_t levels = stage == 0 ? std::min(image->GetLevelCount(), MaxSamplerLevels) : 1;
    const int texelBytes = stage == 2 ? 2 : 4;
    for (int32_t level = 0; level < levels; ++level) {
        uint32_t pitch = 0;
        uint8_t* bits = texture->LockLevel(LockRead, &pitch, level);
        if (bits == nullptr) {
            // A level that cannot be locked ends the chain, and the levels before it remain
            // usable.
            break;
        }
        // Counted before the description is checked, so UnlockStage also releases a level that was
        // locked but not accepted. If the third level fails that check, three levels are unlocked
        // while levelCount stays at 2.
        lockedLevels[size_t(stage)] = level + 1;
        const Surface* surface = image->GetLevel(level);
        const SamplerLevel described = DescribeLevel(bits, surface->width, surface->height, int(pitch), texelBytes);
        if (!described.IsBound()) {
            break;
        }
        if (stage == 0) {
            state.stage0.levels[level] = described;
            state.stage0.levelCount = level + 1;
        } else if (stage == 1) {
            state.stage1 = described;
        } else {
            state.stage2 = described;
        }
    }
    if (stage == 0) {
        state.stage0.hasAlpha = texture->HasAlpha();
    }
    lockedImages[size_t(stage)] = image;
    // Read after the locks are taken. UnlockStage compares with this value to learn whether the
    // texture was changed while it was locked.
    lockedRevisions[size_t(stage)] = image->GetRevision();
}

// Picks a memo slot from an object's address, without its lowest 4 bits, which differ little
// between aligned objects. With address 0x12340, salt 1 and, say, 64 slots: 0x1234 ^ 0x12 ^ 0x11
// is 0x1237, and the remainder is 55. Different objects can share a slot, so users of a memo must
// compare what it holds.
size_t SoftwareDevice::MemoSlot(const void* object, size_t salt, size_t slots) {
    const auto address = reinterpret_cast<std::uintptr_t>(object);
    return size_t((address >> 4) ^ (address >> 12) ^ salt * 17) % slots;
}

size_t SoftwareDevice::StageMemoSlot(const Texture* texture, int32_t stage) {
    return MemoSlot(texture, size_t(stage), StageMemoCount);
}

// Ends the stage's locks and empties its description, after storing that description in the memo
// if it is still good. A recalled stage has no locked levels, so for it nothing is unlocked or
// stored and only the description goes.
void SoftwareDevice::UnlockStage(int32_t stage) {
    Texture* texture = stageTextures[size_t(stage)].Get();
    const size_t at = size_t(stage);
    // The levels stay described for the next draw of the texture when its image is the one locked and
    // nothing changed it while it was locked.
    const TextureImage* image = texture != nullptr ? texture->GetImage() : nullptr;
    const bool remember = lockedLevels[at] > 0 && image != nullptr && image == lockedImages[at] &&
                          image->GetRevision() == lockedRevisions[at];
    for (int32_t level = 0; texture != nullptr && level < lockedLevels[at]; ++level) {
        texture->UnlockLevel(level);
    }
    if (remember) {
        StageMemo& memo = stageMemos[StageMemoSlot(texture, stage)];
        memo.texture = texture;
        memo.image = image;
        // Read again after unlocking, so that the memo holds the value RecallStage will meet even
        // if unlocking moved the revision on.
        memo.revision = image->GetRevision();
        memo.stage = stage;
        if (stage == 0) {
            memo.levels = state.stage0;
        } else {
            // The lightmap and the mask have one level, kept in the first place of the memo's
            // chain.
            memo.levels.levels[0] = stage == 1 ? state.stage1 : state.stage2;
        }
    }
    lockedLevels[at] = 0;
    lockedImages[at] = nullptr;
    keptStages[at] = {};
    if (stage == 0) {
        state.stage0 = {};
    } else if (stage == 1) {
        state.stage1 = {};
    } else {
        state.stage2 = {};
    }
}

void SoftwareDevice::LockStages() {
    for (int32_t stage = 0; stage < StageCount; ++stage) {
        LockStage(stage);
    }
}

void SoftwareDevice::UnlockStages() {
    for (int32_t stage = 0; stage < StageCount; ++stage) {
        UnlockStage(stage);
    }
}

// Fills the stage from the memo without locking the texture. This works only while texture, image,
// stage and revision all match; otherwise the remembered texel addresses may be out of date and
// ReadStages locks the stage afresh.
bool SoftwareDevice::RecallStage(int32_t stage) {
    Texture* texture = stageTextures[size_t(stage)].Get();
    if (texture == nullptr) {
        return false;
    }
    texture->Touch();
    const TextureImage* image = texture->GetImage();
    if (image == nullptr) {
        return false;
    }
    const StageMemo& memo = stageMemos[StageMemoSlot(texture, stage)];
    if (memo.texture != texture || memo.image != image || memo.stage != stage ||
        memo.revision != image->GetRevision()) {
        return false;
    }
    // Triangles recorded with it read its texels when the frame is drawn.
    image->MarkDeferredRead();
    if (stage == 0) {
        state.stage0 = memo.levels;
        // Taken from the texture each time, because the memo's comparison does not cover it.
        state.stage0.hasAlpha = texture->HasAlpha();
    } else if (stage == 1) {
        state.stage1 = memo.levels.levels[0];
    } else {
        state.stage2 = memo.levels.levels[0];
    }
    // Lets the next draw keep the stage as it is through StageStillRecalled, without going through
    // the memo.
    keptStages[size_t(stage)] = {texture, image, memo.revision};
    return true;
}

// Tells whether the state still describes the bound texture from an earlier recall. Binding
// outside an effect does not touch the description, so the texture is compared here, and then its
// image and revision.
bool SoftwareDevice::StageStillRecalled(int32_t stage) {
    const KeptStage& kept = keptStages[size_t(stage)];
    Texture* texture = stageTextures[size_t(stage)].Get();
    if (kept.texture == nullptr || texture != kept.texture) {
        return false;
    }
    texture->Touch();
    const TextureImage* image = texture->GetImage();
    if (image == nullptr || image != kept.image || image->GetRevision() != kept.revision) {
        return false;
    }
    // Marked for each draw, since the reads marked earlier may have been finished in between.
    image->MarkDeferredRead();
    if (stage == 0) {
        state.stage0.hasAlpha = texture->HasAlpha();
    }
    return true;
}

// Prepares the stages for one draw outside an effect, cheapest way first: keep what the last draw
// recalled, else recall it from the memo, else lock the texture. UnlockStage in between removes
// what the previous texture left in the state.
void SoftwareDevice::ReadStages() {
    for (int32_t stage = 0; stage < StageCount; ++stage) {
        if (StageStillRecalled(stage)) {
            continue;
        }
        UnlockStage(stage);
        if (!RecallStage(stage)) {
            LockStage(stage);
        }
    }
}

// Ends the locks made for one draw. Recalled stages hold no lock and stay described, which is what
// the next ReadStages profits from.
void SoftwareDevice::LetStagesGo() {
    for (int32_t stage = 0; stage < StageCount; ++stage) {
        if (keptStages[size_t(stage)].texture == nullptr) {
            UnlockStage(stage);
        }
    }
}

// The opposite choice to LetStagesGo: it removes the recalled stages. Line draws do not read the
// stages, so without it they would run with the textures of the draw before.
void SoftwareDevice::DropRecalledStages() {
    for (int32_t stage = 0; stage < StageCount; ++stage) {
        if (keptStages[size_t(stage)].texture != nullptr) {
            UnlockStage(stage);
        }
    }
}

void SoftwareDevice::BeginEffect(int32_t pass) {
    (void)pass;
    // From here to EndEffect the stages stay locked across draws. The draws see inEffect and leave
    // them alone, and BindStage locks again just the stage it changes.
    inEffect = 1;
    LockStages();
}

void SoftwareDevice::EndEffect() {
    inEffect = 0;
    UnlockStages();
}

// ---- The frame ----

DeviceResult SoftwareDevice::BeginSceneOnDevice() { return HasDeviceObject() ? ResultOk : ResultInvalidCall; }

bool SoftwareDevice::BeginScene() {
    // Work of a scene that never ended is dropped with it.
    raster.Discard();
    handOver = {};
    ResetState();
    // When the base class refuses the scene, the state stays as ResetState left it, with no frame
    // started in the rasteriser.
    if (!Device::BeginScene()) {
        return false;
    }
    // A viewport changed without a reset gets buffers of its size; a capture of another size is useless.
    // The frame is drawn straight into the back buffer that Present shows.
    if (!FrameFitsViewport()) {
        MakeFrameBuffers();
    }
    // Both addresses are taken after MakeFrameBuffers, which may have moved the storage.
    state.depth = frameDepth.data();
    state.colour = backBuffer.Pixels();
    // The pitch counts pixels, not bytes.
    state.colourPitch = backBuffer.Width();
    // The bands start their rows from the captured scene, or with cleared depth, when they first draw.
    SoftwareRaster::FrameStart start;
    if (captureState == CaptureState::Captured && CaptureFitsViewport()) {
        start.colourFrom = capturedColour.data();
        start.depthFrom = capturedDepth.data();
    } else {
        if (captureState == CaptureState::Captured) {
            captureState = CaptureState::None;
        }
        start.clearDepth = true;
        start.depth = ClearDepth;
    }
    raster.StartFrame(start);
    // With more than one thread the draws are recorded through the deferred pipeline for the pool;
    // with one they go through the plain pipeline.
    deferDraws = WorkerPool::Get().GetThreadCount() > 1;
    DeferredReadMark::SetReader(this);
    return true;
}

// Finishes the frame and, where it can, copies each tile to the window as soon as it is drawn, so
// that Present has little or nothing left to do. handOver tells PresentOnDevice what was done;
// when the frame is finished the plain way it stays empty and Present copies everything.
void SoftwareDevice::FinishAndHandOver(RenderContext* context, const FrameRateLine* frameRate) {
    handOver = {};
    overlayRows = {};
    Platform::Window* target = GetPresentationWindow();
    // Off-screen renders, captures and frames that cannot be shown are finished as any other time.
    if (offscreen || captureState == CaptureState::Capturing || lost || target == nullptr || !target->IsCreated() ||
        state.colour != backBuffer.Pixels() || !raster.HasWork()) {
        FinishDrawing();
        return;
    }
    presenter.PrepareBands(backBuffer);
    // Tiles may finish on several threads, so the flag is atomic. Relaxed order is enough because
    // it guards no other data and is read only after Finish has returned.
    std::atomic<bool> wrote{false};
    {
        Platform::Canvas canvas(*target, Platform::FrameBlocksOnly{});
        handOver.screen = canvas.CopyBlocksToScreen();
        // Nothing reads this frame's depth any more: the next frame starts from cleared or captured depth.
        const Platform::Size frameSize = backBuffer.GetSize();
        const SoftwareRaster::TileDrawn tileDrawn = [&](const Platform::Rect& tile, const uint32_t* pixels, int pitch) {
            if (presenter.CopyPart(canvas, frameSize, pixels, pitch, tile)) {
                wrote.store(true, std::memory_order_relaxed);
            }
        };
        // The overlay's rows are known before the tiles. Where the frame goes to the window as it is, the
        // tiles under them go first, and this thread draws the overlay and copies its rows to the window
        // as soon as those are done, while the others draw the rest of the frame.
        SoftwareRaster::RowsFirst overlayFirst;
        // The overlay goes early only with an identity ramp, when back buffer pixels reach the
        // window unchanged. Otherwise the rows stay empty and EndScene draws the overlay once the
        // tiles are done.
        const FrameRows rows = context != nullptr && presenter.IsIdentityRamp() ? OverlayRows(frameRate) : FrameRows();
        if (!rows.IsEmpty()) {
            overlayFirst.top = rows.top;
            overlayFirst.bottom = rows.bottom;
            overlayFirst.work = [&] {
                DrawOverlay(*context, frameRate);
                if (presenter.CopyBand(canvas, backBuffer, overlayRows.top, overlayRows.bottom)) {
                    wrote.store(true, std::memory_order_relaxed);
                }
                // These rows are in the window already; left set, they would be copied a second
                // time by PresentOnDevice.
                overlayRows = {};
            };
        }
        // Depth may be dropped here because a capture, which needs it afterwards, has taken the
        // plain way above.
        handOver.ready =
            raster.Finish(tileDrawn, SoftwareRaster::DepthAfter::Dropped, rows.IsEmpty() ? nullptr : &overlayFirst);
        // The blocks count as drawn where they went once the canvas ends; Present shows them.
    }
    // The textures and buffers marked by the recorded draws are no longer read and may change
    // freely.
    DeferredReadMark::ReadsFinished();
    handOver.wrote = wrote.load();
    handOver.target = target;
    handOver.size = backBuffer.GetSize();
}

// The rows from the highest to the lowest text cell of the overlay, including the frame rate if it
// is shown. They are empty when there is no font or no text.
FrameRows SoftwareDevice::OverlayRows(const FrameRateLine* frameRate) const {
    // Every overlay font of this device is made by CreateOverlayFont.
    const auto* font = static_cast<const CanvasOverlayFont*>(GetOverlayFont());
    FrameRows rows;
    if (font == nullptr) {
        return rows;
    }
    for (int32_t i = 0; i < overlayCount; ++i) {
        const OverlayLine& line = overlayLines[size_t(i)];
        if (!line.text.empty()) {
            const FrameRows cell = font->RowsOf(line.y);
            rows.Add(cell.top, cell.bottom);
        }
    }
    if (frameRate != nullptr) {
        const FrameRows cell = font->RowsOf(frameRate->y);
        rows.Add(cell.top, cell.bottom);
    }
    if (!rows.IsEmpty()) {
        // Text may reach over the edge: rows -4 to 12 become 0 to 12.
        rows.top = std::max(rows.top, 0);
        rows.bottom = std::min(rows.bottom, backBuffer.Height());
    }
    return rows;
}

void SoftwareDevice::DrawOverlay(RenderContext& context, const FrameRateLine* frameRate) {
    DrawTextOverlay(context);
    if (frameRate != nullptr) {
        context.DrawText(frameRate->x, frameRate->y, frameRate->text.c_str(), frameRate->color);
    }
    // Tells EndScene that the overlay is in the frame, so that it is not drawn twice.
    overlayDrawn = true;
}

// Completes the frame, adds the overlay unless the hand-over has drawn it already, and lets the
// base class end the scene. A capture ends the scene itself, without the base class and without
// overlay, so that only the scene is kept.
void SoftwareDevice::EndScene(RenderContext& context) {
    // While capturing there is no overlay; off-screen renders show no frame rate.
    const bool capturing = captureState == CaptureState::Capturing;
    FrameRateLine frameRate;
    const bool withFrameRate =
        !capturing && showFrameRate && GetFrameRateLine(hooks, int32_t(viewport.height), frameRate);
    overlayDrawn = false;
    FinishAndHandOver(capturing ? nullptr : &context, withFrameRate ? &frameRate : nullptr);
    // The frame is complete; the back buffer is not a draw target again until the next BeginScene.
    state.colour = nullptr;
    if (capturing) {
        EndSceneOnDevice();
        inScene = false;
        ResetState();
        return;
    }
    if (!overlayDrawn) {
        DrawOverlay(context, withFrameRate ? &frameRate : nullptr);
    }
    Device::EndScene(context);
    ResetState();
}

void SoftwareDevice::Present() {
    // A frame rendered for a capture is only copied by CaptureBuffers and must not appear in the
    // window.
    if (captureState == CaptureState::Capturing) {
        return;
    }
    Device::Present();
}

size_t SoftwareDevice::ReleaseIdleRoom() { return raster.GiveBackRoom(); }

// Renders one frame through the hook and keeps its colour and depth, from which BeginScene starts
// later frames. Every way out that has no usable picture sets the state to None, so an old capture
// is not used by mistake.
void SoftwareDevice::CaptureBuffers() {
    if (lost) {
        captureState = CaptureState::None;
        return;
    }
    // The captured image is a full render, not the quick one made while the user drags.
    if (Settings* settings = App::Get().GetSettings()) {
        settings->viewFlags &= ~ViewFlagInteractiveDrag;
    }
    if (!hooks.renderFrame) {
        captureState = CaptureState::None;
        return;
    }
    captureState = CaptureState::Capturing;
    hooks.renderFrame();
    // The hook runs a whole frame, in which the device may be set up anew or the capture
    // cancelled. The copy below is made only if neither happened and the buffers still match the
    // viewport.
    if (captureState != CaptureState::Capturing || !FrameFitsViewport()) {
        captureState = CaptureState::None;
        return;
    }
    // The rows are packed, so the whole picture is one run of pixels. The depth is complete as
    // well, because EndScene finishes a capture without dropping it.
    capturedColour.assign(backBuffer.Pixels(), backBuffer.Pixels() + ViewportPixels());
    capturedDepth = frameDepth;
    captureState = CaptureState::Captured;
}

// Called before a draw adds its work, so the recorded triangles are bounded by a check between
// draws and one draw can still go over the limit.
void SoftwareDevice::KeepFrameWithinBudget() {
    if (!deferDraws) {
        if (raster.KeptBytes() > frameBudget) {
            FinishDrawing();
        }
        return;
    }
    // On several threads the work so far draws on the pool while the frame goes on, and the lots before it
    // are still held until they have drawn: each lot takes its share of what a frame may keep.
    if (raster.KeptBytes() + deferred.KeptBytes() > frameBudget / SoftwareRaster::LotsHeld) {
        raster.DrawBehind();
    }
}

void SoftwareDevice::FinishDrawing() {
    if (raster.HasWork()) {
        raster.Finish();
        DeferredReadMark::ReadsFinished();
    }
}

// ---- Draws ----

void SoftwareDevice::DrawIndexedPrimitive(int32_t vertexCount, int32_t indexCount, bool strip) {
    // The common path of indexed lists and strips. It checks the index buffer, works out whether
    // the vertex streams are those of the last indexed draw, and leaves locking the streams and
    // drawing to DrawStreams.
    if (!CanDraw() || vertexCount <= 0 || indexCount <= 0) {
        return;
    }
    KeepFrameWithinBudget();
    StreamLock indices(indexBuffer);
    // The indices are 16 bits wide, and reading more than the buffer holds would run past its end.
    // A missing buffer counts 0 indices and is refused here too, which is why indexBuffer can be
    // dereferenced below.
    if (indices.Count<uint16_t>() < indexCount) {
        if (!s_loggedIndexBuffer) {
            s_loggedIndexBuffer = true;
            App::Get().Log(
                "SoftwareDevice::DrawIndexedPrimitive: draw refused, its index buffer holds %d of %d indices",
                indices.Count<uint16_t>(), indexCount);
        }
        return;
    }
    const std::array<const VertexBuffer*, 4> streams = {vertexStream, vertexStream16, colourStream, lightmapUVStream};
    // True only if all four streams are the same buffers with the revisions noted after the last
    // draw. One changed or exchanged buffer makes it false.
    bool same = true;
    for (size_t i = 0; i < streams.size(); ++i) {
        same = same && streams[i] == lastStreams[i] &&
               (streams[i] == nullptr || streams[i]->GetRevision() == lastRevisions[i]);
    }
    DrawStreams(vertexCount, indexCount, strip, indices.As<uint16_t>(), same,
                RangeOfIndices(*indexBuffer, indices.As<uint16_t>(), indexCount));
    // Letting a stream go after reading it counts as a change; the next draw compares with what it is now.
    lastStreams = streams;
    for (size_t i = 0; i < streams.size(); ++i) {
        lastRevisions[i] = streams[i] != nullptr ? streams[i]->GetRevision() : 0;
    }
}

SoftwarePipeline::IndexRange SoftwareDevice::RangeOfIndices(const IndexBuffer& buffer, const uint16_t* indices,
                                                            int32_t count) {
    IndexMemo& memo = indexMemos[MemoSlot(&buffer, 0, IndexMemoCount)];
    // The range is found by going through the indices, so it is kept per buffer. The content
    // revision is compared because the plain one also moves on when a buffer is merely let go
    // after reading. The count belongs to the key, as a draw may use only the first part of the
    // buffer.
    if (memo.buffer != &buffer || memo.contentRevision != buffer.GetContentRevision() || memo.count != count) {
        memo.buffer = &buffer;
        memo.contentRevision = buffer.GetContentRevision();
        memo.count = count;
        memo.range = SoftwarePipeline::RangeOf(indices, count);
    }
    return memo.range;
}

// Locks the vertex streams for one draw, points the state's sources at them and draws through the
// recording or the plain pipeline. The locks end when the function returns.
void SoftwareDevice::DrawStreams(int32_t vertexCount, int32_t indexCount, bool strip, const uint16_t* indexList,
                                 bool sameStreams, const SoftwarePipeline::IndexRange& range) {
    StreamLock meshVertices(vertexStream);
    StreamLock vertices16(vertexStream16);
    StreamLock colours(colourStream);
    StreamLock lightmapUVs(lightmapUVStream);
    VertexSources& sources = state.sources;
    sources.sameStreams = sameStreams;
    sources.meshVertices = meshVertices.As<MeshVertex>();
    sources.meshVertexCount = meshVertices.Count<MeshVertex>();
    sources.vertices16 = vertices16.As<ColorVertex>();
    sources.vertex16Count = vertices16.Count<ColorVertex>();
    sources.colours = colours.As<uint32_t>();
    sources.colourCount = colours.Count<uint32_t>();
    // Only a mesh without a colour stream gets white. A stream that is set but cannot be locked
    // leaves a null pointer and a count of 0.
    if (colourStream == nullptr) {
        sources.colours = WhiteColours();
        sources.colourCount = MaxDrawVertices;
    }
    sources.lightmapUVs = lightmapUVs.As<LightmapUV>();
    sources.lightmapUVCount = lightmapUVs.Count<LightmapUV>();
    // Outside an effect each draw reads its textures itself and lets them go afterwards.
    const bool bindHere = !inEffect;
    if (bindHere) {
        ReadStages();
    }
    if (deferDraws) {
        // The buffers' bytes are read when the frame is drawn; a change before lets it draw first.
        const GpuBuffer* const read[] = {vertexStream, vertexStream16, colourStream, lightmapUVStream, indexBuffer};
        for (const GpuBuffer* buffer : read) {
            if (buffer != nullptr) {
                buffer->MarkDeferredRead();
            }
        }
        if (strip) {
            deferred.DrawTriangleStrip(vertexCount, indexList, indexCount, &range);
        } else {
            deferred.DrawTriangleList(vertexCount, indexList, indexCount, &range);
        }
    } else if (strip) {
        pipeline.DrawTriangleStrip(vertexCount, indexList, indexCount, &range);
    } else {
        pipeline.DrawTriangleList(vertexCount, indexList, indexCount, &range);
    }
    if (bindHere) {
        LetStagesGo();
    }
    // The pointers are cleared before the locks they came from end, so no later draw can follow
    // them.
    sources = {};
}

void SoftwareDevice::DrawIndexed(int32_t vertexCount, int32_t triangleCount) {
    // A list needs 3 indices per triangle, so 4 triangles take 12. The limit keeps the product
    // within 32 bits.
    if (triangleCount > 0 && triangleCount <= INT32_MAX / 3) {
        DrawIndexedPrimitive(vertexCount, triangleCount * 3, false);
    }
}

void SoftwareDevice::DrawIndexedStrip(int32_t vertexCount, int32_t triangleCount) {
    // In a strip each triangle after the first adds one index, so 4 triangles take 6. The limit
    // keeps the sum within 32 bits.
    if (triangleCount > 0 && triangleCount <= INT32_MAX - 2) {
        DrawIndexedPrimitive(vertexCount, triangleCount + 2, true);
    }
}

// Draws the fan whose vertices the caller has just put into state.sources; DrawSpriteFan and
// DrawScreenFan differ only in that.
void SoftwareDevice::DrawFan(int32_t count) {
    KeepFrameWithinBudget();
    const bool bindHere = !inEffect;
    if (bindHere) {
        ReadStages();
    }
    if (deferDraws) {
        deferred.DrawFan(count);
    } else {
        pipeline.DrawFan(count);
    }
    if (bindHere) {
        LetStagesGo();
    }
    // The vertices belong to the caller and may be gone after the call, so their address is not
    // kept.
    state.sources = {};
}

void SoftwareDevice::DrawSpriteFan(const SpriteVertex* vertices, int32_t count) {
    if (!CanDraw() || vertices == nullptr) {
        return;
    }
    state.sources.spriteVertices = vertices;
    state.sources.memoryVertexCount = count;
    DrawFan(count);
}

void SoftwareDevice::DrawScreenFan(const ScreenVertex* vertices, int32_t count) {
    if (!CanDraw() || vertices == nullptr) {
        return;
    }
    state.sources.screenVertices = vertices;
    state.sources.memoryVertexCount = count;
    DrawFan(count);
}

void SoftwareDevice::DrawLineList(const ColorVertex* vertices, int32_t count) {
    if (CanDraw()) {
        KeepFrameWithinBudget();
        // Inside an effect the stages are locked for all its draws and stay; outside, a texture
        // recalled for an earlier draw must not reach the lines.
        if (!inEffect) {
            DropRecalledStages();
        }
        deferDraws ? deferred.DrawLineList(vertices, count) : pipeline.DrawLineList(vertices, count);
    }
}

void SoftwareDevice::DrawLineStrip(const ColorVertex* vertices, int32_t count) {
    if (CanDraw()) {
        KeepFrameWithinBudget();
        if (!inEffect) {
            DropRecalledStages();
        }
        deferDraws ? deferred.DrawLineStrip(vertices, count) : pipeline.DrawLineStrip(vertices, count);
    }
}

// ---- Off-screen renders ----

Platform::Image SoftwareDevice::RenderToBitmap(const Transform& view, Model* model, int32_t width, int32_t height,
                                               uint32_t background) {
    // Draws a model into a bitmap of its own with the ordinary frame code, by lending the device
    // another back buffer, depth buffer and viewport and putting the old ones back at the end.
    if (width <= 0 || height <= 0 || !HasDeviceObject()) {
        App::Get().Log("SoftwareDevice::RenderToBitmap: cannot render %dx%d", width, height);
        return {};
    }
    // Work waiting for the window's frame is drawn while its own buffers are still in place.
    FinishDrawing();
    // Makes FinishAndHandOver keep the picture away from the window.
    offscreen = true;
    CancelCapture();
    const DeviceViewport kept = viewport;
    // Set aside, not copied. The device is left with an empty depth buffer, and MakeFrameBuffers
    // makes one for the picture.
    std::vector<uint32_t> keptDepth = std::move(frameDepth);
    // The picture starts as the background: the frame's start clears only the depth, on the pool with
    // each tile's first work.
    Platform::Bitmap target(width, height, background);
    // From here target holds the window's picture until the second swap. The backBuffer object
    // itself stays the same, so whatever refers to it, such as the overlay font, goes on working.
    std::swap(backBuffer, target);
    SetViewportSize(width, height);

    Platform::Image image;
    MakeFrameBuffers();
    if (BeginScene()) {
        const ViewProjection projection = hooks.viewProjection ? hooks.viewProjection() : ViewProjection{};
        RenderContext context(view, OffscreenProjection(projection, 1.0f));
        if (hooks.drawOffscreen) {
            hooks.drawOffscreen(context, model);
        }
        // Transparent work held by the context has to be drawn while the scene is still open.
        context.FlushTransparent();
        showFrameRate = false;
        EndScene(context);
        showFrameRate = true;
        // The picture's bitmap goes with this call: its pixels are taken, not copied.
        image = std::move(backBuffer.GetImage());
        for (uint32_t& pixel : image.pixels) {
            // The picture is returned fully opaque, whatever alpha the drawing left: 0x00336699
            // becomes 0xFF336699.
            pixel |= 0xFF000000u;
        }
    } else {
        App::Get().Log("SoftwareDevice::RenderToBitmap: no buffers for %dx%d", width, height);
    }

    // The window's buffers return before its viewport size, and ResetState comes after both, so
    // that the state points at the window's depth buffer again and not at the picture's. This also
    // runs when BeginScene failed.
    std::swap(backBuffer, target);
    frameDepth = std::move(keptDepth);
    SetViewportSize(int32_t(kept.width), int32_t(kept.height));
    ResetState();
    offscreen = false;
    return image;
}
