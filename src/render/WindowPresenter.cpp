// Frames into windows.
#include "render/WindowPresenter.h"

#include "platform/Canvas.h"
#include "platform/Window.h"

Platform::Window* WindowPresenter::GetTarget(bool fullscreen, Platform::Window* window,
                                             Platform::Window* fullscreenWindow) {
    if (fullscreen && fullscreenWindow != nullptr && fullscreenWindow->IsCreated()) {
        return fullscreenWindow;
    }
    return window;
}

void WindowPresenter::ShowFullscreenWindow(bool fullscreen, Platform::Window* fullscreenWindow) {
    if (fullscreenWindow == nullptr || !fullscreenWindow->IsCreated()) {
        return;
    }
    if (fullscreen) {
        fullscreenWindow->Move(Platform::GetScreenRect());
        fullscreenWindow->Show(Platform::ShowMode::Show);
    } else {
        fullscreenWindow->Show(Platform::ShowMode::Hide);
    }
}

namespace {

// The back-buffer format that a screen of that depth shows.
PixelFormat FormatOfDepth(int32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 15:
        return PixelFormat::X1R5G5B5;
    case 16:
        return PixelFormat::R5G6B5;
    case 24:
    case 32:
        return PixelFormat::X8R8G8B8;
    default:
        return PixelFormat::Unknown;
    }
}

} // namespace

void WindowPresenter::ReadScreenModes(AdapterFacts& facts) {
    facts.modes.clear();
    if (!Platform::IsWindowingReady()) {
        facts.displayModeResult = ResultNotAvailable;
        return;
    }
    const Platform::ScreenMode current = Platform::GetCurrentScreenMode();
    facts.displayModeResult = ResultOk;
    facts.displayMode = {current.width, current.height, FormatOfDepth(current.bitsPerPixel)};
    for (const Platform::ScreenMode& mode : Platform::GetScreenModes()) {
        const PixelFormat format = FormatOfDepth(mode.bitsPerPixel);
        if (format != PixelFormat::Unknown) {
            facts.modes.push_back({mode.width, mode.height, format});
        }
    }
    // A display that lists no modes still offers the one it is in.
    if (facts.modes.empty()) {
        facts.modes.push_back(facts.displayMode);
    }
}

void WindowPresenter::SetRamp(const GammaRamp& gammaRamp) {
    ramp = gammaRamp;
    identityRamp = true;
    for (int i = 0; i < 256 && identityRamp; ++i) {
        const uint16_t identity = uint16_t(i * 257);
        identityRamp =
            ramp.red[size_t(i)] == identity && ramp.green[size_t(i)] == identity && ramp.blue[size_t(i)] == identity;
    }
}

void WindowPresenter::Present(Platform::Window& target, const Platform::Bitmap& frame) {
    const Platform::Bitmap* shown = &frame;
    if (!identityRamp) {
        if (corrected.GetSize() != frame.GetSize()) {
            corrected.Resize(frame.Width(), frame.Height());
        }
        const size_t count = size_t(frame.Width()) * size_t(frame.Height());
        const uint32_t* from = frame.Pixels();
        uint32_t* to = corrected.Pixels();
        for (size_t i = 0; i < count; ++i) {
            const uint32_t c = from[i];
            to[i] = 0xFF000000u | uint32_t(ramp.red[(c >> 16) & 0xFF] >> 8) << 16 |
                    uint32_t(ramp.green[(c >> 8) & 0xFF] >> 8) << 8 | uint32_t(ramp.blue[c & 0xFF] >> 8);
        }
        shown = &corrected;
    }
    Platform::Canvas canvas(target);
    canvas.Copy({0, 0}, *shown, shown->GetBounds());
}
