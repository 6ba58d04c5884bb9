// The shared part of every render device: registration, creation, the adapter checks, full-screen
// switching, the gamma ramp, the lost-device protocol, the overlay queue and screenshots.
#include "render/Device.h"

#include "core/App.h"
#include "core/Settings.h"
#include "geometry/ScalarMath.h"
#include "platform/decode/ImageBmp.h"
#include "platform/system/Clock.h"
#include "render/RenderContext.h"

#include <algorithm>

namespace {

Device* s_current = nullptr;

constexpr uint64_t Megabyte = uint64_t(1) << 20;
// The check names 32 MB to the user but lets 30 MB pass: adapters that share memory with the system
// report a little less than they have.
constexpr uint64_t MinimumVideoMemoryMb = 30;
constexpr uint64_t LowVideoMemoryMb = 100;

// The screenshot's capture texture keeps to powers of two on adapters that need them; no cap on the
// side, so that any viewport is captured whole.
constexpr int32_t MaxCaptureSide = 16384;

} // namespace

// Fills the 16-bit ramp for the display and the 8-bit table that CaptureFrontBuffer applies to
// pictures, both from the same curve. Without brighten both are the identity.
void BuildGammaRamp(bool brighten, int32_t timeOfDayIndex, GammaRamp& ramp, std::array<uint8_t, 256>& table) {
    // Sunrise (0), sunset (4) and evening (5) are darker and get the steeper curve.
    bool dim = timeOfDayIndex == 0 || timeOfDayIndex == 4 || timeOfDayIndex == 5;
    float low = dim ? 0.05f : 0.1f;
    float high = dim ? 0.7f : 0.825f;
    // Each scale is 1 / (high - low): 1 / 0.65 for the dim times and 1 / 0.725 for the others, so
    // the line reaches 1 just at high.
    float scale = dim ? 1.538462f : 1.37931f;
    for (int i = 0; i < 256; ++i) {
        float e = float(i) / 255.0f;
        if (brighten) {
            float x = e;
            if (x <= low) {
                e = 0.0f;
            } else if (x >= high) {
                e = 1.0f;
            } else {
                // Entry 128 is 0.502: the normal curve gives (0.502 - 0.1) * 1.37931 = 0.554, a
                // table value of 141; the dim curve gives 0.695, a table value of 177.
                e = std::min((x - low) * scale, 1.0f);
            }
        }
        // Multiplying by 257 spreads 8 bits over 16 exactly: 255 becomes 65535 and 0 stays 0.
        uint16_t entry = brighten ? uint16_t(e * 255.0f * 257.0f) : uint16_t(i * 257);
        ramp.red[size_t(i)] = entry;
        ramp.green[size_t(i)] = entry;
        ramp.blue[size_t(i)] = entry;
        table[size_t(i)] = brighten ? uint8_t(e * 255.0f) : uint8_t(i);
    }
}

Device* Device::GetCurrent() { return s_current; }

Device::Device() {
    screenshotWriter = [](const std::string& path, const Platform::Image& image, std::string& reason) {
        return Platform::WriteBmpFile(path.c_str(), image, &reason);
    };
    // An identity table, so that a capture made before the first SetGammaRamp keeps its colours.
    for (int i = 0; i < 256; ++i) {
        gammaTable[size_t(i)] = uint8_t(i);
    }
}

Device::~Device() {
    overlayFont.reset();
    // Another device may have registered itself since; its registration must survive this one's
    // end.
    if (s_current == this) {
        s_current = nullptr;
    }
}

// The device registers itself before it is created, so GetCurrent already answers during
// CreateDevice, and still does after a failed Init until the device is destroyed.
bool Device::Init(Platform::Window* target, Platform::Window* fullscreenTarget) {
    s_current = this;
    window = target;
    fullscreenWindow = fullscreenTarget;
    if (!CreateDevice()) {
        return false;
    }
    DeviceReset();
    BuildFullscreenModes(GetBackBufferFormat());
    SetGammaRamp();
    return true;
}

// Offers those of the fixed candidate sizes that the adapter has in this format and that fit its
// limits. It reads pow2Textures and lowVideoMemory, so the adapter checks have to come first.
void Device::BuildFullscreenModes(PixelFormat backBufferFormat) {
    // The distinct sizes the adapter offers in the back buffer's format.
    std::vector<ScreenSize> offered;
    // The adapter may list one size several times, for instance once per refresh rate; each is
    // kept once.
    for (const DisplayMode& mode : adapter.modes) {
        ScreenSize size{mode.width, mode.height};
        if (mode.format == backBufferFormat && std::find(offered.begin(), offered.end(), size) == offered.end()) {
            offered.push_back(size);
        }
    }
    static constexpr ScreenSize candidates[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}};
    // With power-of-two textures only, the limit of 1024 drops both 1280-wide sizes; 2048 lets
    // every candidate through. Low video memory leaves just 640x480 and 800x600.
    int32_t maxWidth = pow2Textures ? 1024 : 2048;
    size_t candidateCount = lowVideoMemory ? 2 : std::size(candidates);
    fullscreenModes.clear();
    for (size_t i = 0; i < candidateCount; ++i) {
        const ScreenSize& candidate = candidates[i];
        if (candidate.width <= maxWidth && std::find(offered.begin(), offered.end(), candidate) != offered.end()) {
            fullscreenModes.push_back(candidate);
        }
    }
    // The list is never empty afterwards, even when the adapter offers none of the candidates.
    if (fullscreenModes.empty()) {
        fullscreenModes.push_back({640, 480});
    }
}

// Decides whether the adapter can be used and logs the reason for a refusal. On the way it sets
// pow2Textures, which later limits the full-screen sizes and rounds the capture texture of
// screenshots.
bool Device::CheckCaps() {
    App& app = App::Get();
    const bool refusedRasteriser =
        adapter.processorRasteriser && processorRasteriserRule == ProcessorRasteriser::Refused;
    if (!adapter.hasHardware || refusedRasteriser) {
        app.Log("No hardware support");
        if (refusedRasteriser) {
            app.Log("The adapter %s rasterises on the processor, where the software renderer draws faster",
                    GetAdapterDescription().c_str());
        }
        return false;
    }
    app.Log("HAL adapter description: %s", GetAdapterDescription().c_str());
    const AdapterCaps& caps = adapter.caps;
    if ((caps.textureCaps & TextureCapsPow2) == 0) {
        pow2Textures = false;
        app.Log("Non-pow2 textures are unconditionally supported");
    } else {
        // Both bits together mean that other sizes work under conditions, which is enough here;
        // only the power-of-two bit on its own restricts textures.
        bool conditional = (caps.textureCaps & TextureCapsNonPow2Conditional) != 0;
        pow2Textures = !conditional;
        app.Log("Non-pow2 textures are %s supported", conditional ? "conditionally" : "not");
    }
    bool pure = (caps.deviceCaps & DeviceCapsPureDevice) != 0;
    bool hwtl = (caps.deviceCaps & DeviceCapsHwTransformAndLight) != 0;
    // A single shortfall refuses the adapter; the two log lines below then list the values, so
    // that the log shows which one it was.
    if (caps.maxTextureWidth < 1024 || caps.maxTextureHeight < 1024 || caps.maxTextureBlendStages < 3 ||
        caps.maxSimultaneousTextures < 2 || !pure || !hwtl || (caps.textureFilterCaps & FilterCapsMipLinear) == 0) {
        app.Log("Insufficient device caps for hardware support");
        app.Log("maxtex=%d, mintex=%d, texblend=%d, simultex=%d, filtercaps=%XH, vshader=%XH, pure=%d, hwtl=%d",
                caps.maxTextureWidth, caps.maxTextureHeight, caps.maxTextureBlendStages, caps.maxSimultaneousTextures,
                caps.textureFilterCaps, caps.vertexShaderVersion & 0xFFFF, pure ? 1 : 0, hwtl ? 1 : 0);
        app.Log("caps=%XH, caps2=%XH, caps3=%XH, rastercaps=%XH", caps.caps, caps.caps2, caps.caps3, caps.rasterCaps);
        return false;
    }
    CheckDeviceResult(adapter.displayModeResult);
    PixelFormat format = adapter.displayMode.format;
    app.Log("Using display format %s", D3DFormatName(format).c_str());
    // The depth messages follow from the display format alone; no depth format is asked for here.
    switch (format) {
    case PixelFormat::R8G8B8:
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
    case PixelFormat::A8B8G8R8:
    case PixelFormat::X8B8G8R8:
        app.Log("24-bit zbuffer available");
        break;
    case PixelFormat::R5G6B5:
        app.Log("16-bit zbuffer available");
        break;
    default:
        app.Log("Compatible display mode not found");
        return false;
    }
    // Memory can only be judged once there is a device object. Without one this returns true with
    // the memory still unchecked, whereas CheckVideoMemory itself would return false.
    return HasDeviceObject() ? CheckVideoMemory() : true;
}

bool Device::CheckVideoMemory() {
    // Set afresh on each call: the software device always counts as low, and the test below can
    // only raise the flag, not clear it.
    lowVideoMemory = IsSoftware();
    if (!HasDeviceObject()) {
        return false;
    }
    // The division rounds down, so 29.9 MB counts as 29 and is refused, while 30 passes. From 30
    // to 99 the adapter is accepted but marked as low.
    uint64_t megabytes = adapter.availableTextureMemory / Megabyte;
    App& app = App::Get();
    if (megabytes < MinimumVideoMemoryMb) {
        app.Log("Insufficient video memory (%d MB) -- minimum is 32 MB.", int32_t(megabytes));
        return false;
    }
    if (megabytes < LowVideoMemoryMb) {
        lowVideoMemory = true;
    }
    if (adapter.reportsVideoMemory) {
        app.Log("Adapter reports %d MB video memory.", int32_t(std::min<uint64_t>(megabytes, INT32_MAX)));
    } else {
        // The system's free memory is all the adapter can draw on; it is not claimed as video memory.
        app.Log("Adapter has no video memory of its own: textures are kept in system memory.");
    }
    return true;
}

// Switching goes through the lost-device path: marking the device lost makes ResetDevice rebuild
// it in the new mode. A call without a change still retries the reset when the device is lost.
void Device::SetFullscreen(bool on) {
    bool changed = on != fullscreen;
    if (changed) {
        fullscreen = on;
        lost = true;
        App::Get().Log(on ? "Setting fullscreen mode" : "Setting windowed mode");
        // The flag is already off here, so this puts the identity ramp back before the reset. On
        // the way into full screen, the ramp is set by DeviceReset after a successful reset.
        if (!on) {
            SetGammaRamp();
        }
    }
    if (lost) {
        ResetDevice();
    }
    if (changed) {
        fullscreenSince = on ? Platform::TickCountMs() : 0;
    }
}

void Device::SetViewportSize(int32_t width, int32_t height) {
    // Negative sizes become 0. The viewport is kept even without a device object, and DeviceReset
    // applies it later.
    viewport = DeviceViewport{0, 0, uint32_t(std::max(0, width)), uint32_t(std::max(0, height)), 0.0f, 1.0f};
    if (HasDeviceObject()) {
        CheckDeviceResult(ApplyViewport(viewport));
    }
}

// The variants by row: the model (0, 1 vertex-lit, 2 lightmapped), the environment-mapped model (3, 4
// lightmapped) and the terrain (5, 6 lightmapped). Only the plain model has a vertex-lit form.
int32_t Device::GetLightmappedShader(int32_t row) {
    // Rows that are already lightmapped, and unknown ones, come back unchanged, so applying this
    // twice does no harm.
    switch (row) {
    case 0:
    case 1:
        return 2;
    case 3:
        return 4;
    case 5:
        return 6;
    default:
        return row;
    }
}

// Rows 3 to 6 have no vertex-lit form and stay as they are.
int32_t Device::GetVertexLitShader(int32_t row) { return row == 0 || row == 2 ? 1 : row; }

// The way back from the two functions above: every variant returns to the base row of its group,
// 0, 3 or 5.
int32_t Device::GetUnlitShader(int32_t row) {
    switch (row) {
    case 1:
    case 2:
        return 0;
    case 4:
        return 3;
    case 6:
        return 5;
    default:
        return row;
    }
}

void Device::SetTexture(int32_t stage, Texture* texture) {
    switch (stage) {
    case 0:
        SetTexture0(texture);
        break;
    case 1:
        SetTexture1(texture);
        break;
    case 2:
        SetTexture2(texture);
        break;
    case 3:
        SetTexture3(texture);
        break;
    default:
        break;
    }
}

void Device::SetGammaRamp() {
    if (!HasDeviceObject()) {
        return;
    }
    Settings* settings = App::Get().GetSettings();
    // Only full screen is brightened, since the ramp acts on the whole display and would change
    // other windows too.
    bool brighten = fullscreen && settings != nullptr && settings->HasGamma();
    int32_t timeOfDay = settings != nullptr ? settings->GetTimeOfDayIndex() : 1;
    BuildGammaRamp(brighten, timeOfDay, gammaRamp, gammaTable);
    ApplyGammaRamp(gammaRamp);
}

// Brings back what a new or reset device needs: viewport, overlay font and ramp. Init calls it
// after creation and ResetDevice after a successful reset, before the application restores its own
// resources.
void Device::DeviceReset() {
    App::Get().Log("Device::DeviceReset()");
    if (HasDeviceObject()) {
        CheckDeviceResult(ApplyViewport(viewport));
    }
    // The old font goes before the new one is made, so that the two never exist side by side.
    overlayFont.reset();
    overlayFont = CreateOverlayFont("MS Shell Dlg", OverlayFontHeight, 400);
    if (overlayFont == nullptr) {
        CheckDeviceResult(ResultDriverError);
    }
    overlayFontHeight = OverlayFontHeight;
    SetGammaRamp();
}

bool Device::BeginScene() {
    if (Failed(BeginSceneOnDevice())) {
        return false;
    }
    inScene = true;
    return true;
}

// A pending screenshot is taken once the scene has ended. Its path is cleared whether or not the
// writing worked, so one request makes one attempt; a failure is left in screenshotFailure.
void Device::EndScene(RenderContext& context) {
    (void)context;
    EndSceneOnDevice();
    inScene = false;
    if (!screenshotPath.empty()) {
        WriteScreenshot();
        screenshotPath.clear();
    }
}

void Device::WriteScreenshot() {
    int32_t width = int32_t(viewport.width);
    int32_t height = int32_t(viewport.height);
    // A viewport of 800x600 gets a 1024x1024 texture here. The viewport rectangle is cut out again
    // below, so the padding never reaches the file.
    if (pow2Textures) {
        width = NextPowerOfTwo(width, 4, MaxCaptureSide);
        height = NextPowerOfTwo(height, 4, MaxCaptureSide);
    }
    std::unique_ptr<TextureImage> capture;
    DeviceResult result = CreateTexture(uint32_t(std::max(1, width)), uint32_t(std::max(1, height)), 1, 0,
                                        PixelFormat::A8R8G8B8, MemoryPool::SystemMemory, capture);
    // The reason a user is told when the picture cannot be taken at all.
    constexpr const char* NoPicture = "The picture of the view could not be read.";
    if (Failed(result) || capture == nullptr) {
        App::Get().Log("Screenshot %s failed: %s", screenshotPath.c_str(), DeviceResultName(result));
        screenshotFailure = NoPicture;
        return;
    }
    if (!CaptureFrontBuffer(*capture)) {
        screenshotFailure = NoPicture;
        return;
    }
    Rect area = GetViewportRect();
    Platform::Image image = SurfaceToImage(*capture->GetLevel(0), &area);
    if (!screenshotWriter) {
        App::Get().Log("Screenshot %s failed: no image writer", screenshotPath.c_str());
        screenshotFailure = NoPicture;
        return;
    }
    std::string reason;
    if (!screenshotWriter(screenshotPath, image, reason)) {
        screenshotFailure = reason.empty() ? std::string("The file could not be written.") : reason;
    }
}

bool Device::CaptureFrontBuffer(TextureImage& texture) {
    Surface* level = texture.GetLevel(0);
    Surface frame;
    DeviceResult result = ReadFrontBuffer(frame);
    if (Succeeded(result)) {
        // The frame goes unscaled into the top-left corner of the level.
        Rect area = frame.GetRect();
        // A missing level turns into a failed result, so the return below comes before level is
        // used.
        result = level != nullptr ? CopySurface(frame, nullptr, *level, &area, TextureFilter::None) : ResultInvalidCall;
    }
    if (Failed(result)) {
        App::Get().Log("Device error getting front buffer %XH: %s", uint32_t(result), DeviceResultName(result));
        return false;
    }
    // The gamma table is applied to the pixels so that the picture carries the same curve as the
    // ramp. In a window the table is the identity and only the alpha changes, to opaque.
    if (level->format == PixelFormat::A8R8G8B8) {
        // The same as the loop below, on the bytes (blue, green, red, alpha in memory): a movie captures
        // every frame.
        for (int32_t y = 0; y < level->height; ++y) {
            uint8_t* texel = level->Row(y);
            for (int32_t x = 0; x < level->width; ++x, texel += 4) {
                texel[0] = gammaTable[texel[0]];
                texel[1] = gammaTable[texel[1]];
                texel[2] = gammaTable[texel[2]];
                texel[3] = 0xFF;
            }
        }
        return true;
    }
    for (int32_t y = 0; y < level->height; ++y) {
        for (int32_t x = 0; x < level->width; ++x) {
            uint32_t c = level->GetPixel(x, y);
            uint32_t r = gammaTable[(c >> 16) & 0xFF];
            uint32_t g = gammaTable[(c >> 8) & 0xFF];
            uint32_t b = gammaTable[c & 0xFF];
            level->SetPixel(x, y, 0xFF000000u | (r << 16) | (g << 8) | b);
        }
    }
    return true;
}

void Device::Present() {
    if (lost) {
        return;
    }
    // Only a lost device is handled; other results of presenting are ignored.
    if (PresentOnDevice() == ResultDeviceLost) {
        OnDeviceLost();
    }
}

void Device::OnDeviceLost() {
    lost = true;
    // The device is marked lost each time, but the message is written only once while lostLogged
    // holds, so that repeated losses do not fill the log.
    if (!lostLogged) {
        lostLogged = true;
        App::Get().Log("Device lost");
    }
}

void Device::CheckLostDevice() {
    // While the window is being moved or resized the reset waits. Without an inSizeMoveLoop
    // function the reset is never held back.
    if (!lost || (inSizeMoveLoop && inSizeMoveLoop())) {
        return;
    }
    if (TestCooperativeLevel() != ResultDeviceLost) {
        ResetDevice();
    }
}

// Order matters: the font and the application's resources are released, the device is reset, then
// the device's own state and last the application's resources are restored. A device that still
// reports itself lost is left alone, to be tried again later.
void Device::ResetDevice() {
    if (TestCooperativeLevel() == ResultDeviceLost) {
        return;
    }
    App& app = App::Get();
    app.Log("Resetting device");
    overlayFont.reset();
    // A reset that failed earlier already released everything; telling the resources twice would have
    // them release what they no longer hold.
    if (!resourcesReleased) {
        app.OnDeviceLost();
        resourcesReleased = true;
    }
    DeviceResult result = Reset();
    if (Failed(result)) {
        app.Log("Device reset failed %XH: %s", uint32_t(result), DeviceResultName(result));
        // Staying lost makes the next CheckLostDevice try again, and resourcesReleased stays set
        // so that the retry skips the release.
        lost = true;
        return;
    }
    lost = false;
    resourcesReleased = false;
    // Comes before the application's OnDeviceReset, which can then rely on the viewport, font and
    // ramp being in place.
    DeviceReset();
    app.OnDeviceReset();
}

// Queues a line until DrawTextOverlay. The text is copied, so the caller's buffer may go at once;
// null becomes an empty line, and lines beyond MaxOverlayLines are dropped silently.
void Device::AddOverlayText(int32_t x, int32_t y, const char* text, uint32_t color) {
    if (overlayCount >= MaxOverlayLines) {
        return;
    }
    OverlayLine& line = overlayLines[size_t(overlayCount++)];
    line.text = text != nullptr ? text : "";
    line.x = x;
    line.y = y;
    line.color = color;
}

void Device::DrawTextOverlay(RenderContext& context) {
    for (int32_t i = 0; i < overlayCount; ++i) {
        const OverlayLine& line = overlayLines[size_t(i)];
        if (!line.text.empty()) {
            context.DrawText(line.x, line.y, line.text.c_str(), line.color);
        }
    }
    // Drawing empties the queue, so a text that should stay on screen must be added again for
    // every frame.
    overlayCount = 0;
}
