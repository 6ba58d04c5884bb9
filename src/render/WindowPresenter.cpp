// Frames into windows.
#include "render/WindowPresenter.h"

#include "core/WorkerPool.h"
#include "platform/Canvas.h"
#include "platform/Window.h"

#include <algorithm>
#include <vector>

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

// The fewest rows a band of the hand-over copies: below that a band is not worth a thread.
constexpr int MinPresentRows = 32;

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
        shown = &corrected;
    }
    // The frame goes over in bands of rows on the worker pool, each band through the ramp (when there is
    // one) and straight on into the window while its rows are still in the cache: one thread alone cannot
    // move a frame of megabytes at the speed of memory.
    Platform::Canvas canvas(target);
    const int height = frame.Height();
    const int width = frame.Width();
    WorkerPool& pool = WorkerPool::Get();
    const int bandCount = std::max(1, std::min(pool.GetThreadCount(), height / MinPresentRows));
    const int bandRows = (height + bandCount - 1) / std::max(1, bandCount);
    std::vector<uint8_t> wrote(size_t(bandCount), 0);
    pool.Run(bandCount, [&](int32_t band) {
        const int top = band * bandRows;
        const int bottom = std::min(height, top + bandRows);
        if (top >= bottom) {
            return;
        }
        if (shown == &corrected) {
            const uint32_t* from = frame.Row(top);
            uint32_t* to = corrected.Row(top);
            const size_t count = size_t(width) * size_t(bottom - top);
            for (size_t i = 0; i < count; ++i) {
                const uint32_t c = from[i];
                to[i] = 0xFF000000u | uint32_t(ramp.red[(c >> 16) & 0xFF] >> 8) << 16 |
                        uint32_t(ramp.green[(c >> 8) & 0xFF] >> 8) << 8 | uint32_t(ramp.blue[c & 0xFF] >> 8);
            }
        }
        wrote[size_t(band)] = canvas.CopyRows({0, 0}, *shown, shown->GetBounds(), top, bottom) ? 1 : 0;
    });
    if (std::find(wrote.begin(), wrote.end(), 1) != wrote.end()) {
        canvas.MarkDrawn();
    }
}
