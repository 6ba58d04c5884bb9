// Frames into windows.
#include "render/WindowPresenter.h"

#include "core/WorkerPool.h"
#include "platform/window/Canvas.h"
#include "platform/window/Window.h"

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

// A presented frame is on the screen when the device has presented it, not once the loop next runs out of
// messages: at start-up the paints of the other windows and the commands posted after the first frame
// would keep it off the screen for as long as they take.
void ShowOnScreen(Platform::Window& target) { target.Present(); }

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

void WindowPresenter::PrepareBands(const Platform::Bitmap& frame) {
    if (!identityRamp && corrected.GetSize() != frame.GetSize()) {
        corrected.Resize(frame.Width(), frame.Height());
    }
}

bool WindowPresenter::CopyPart(const Platform::Canvas& canvas, const Platform::Bitmap& frame,
                               const Platform::Rect& part) {
    const Platform::Rect r = part.Intersect(frame.GetBounds());
    if (r.IsEmpty()) {
        return false;
    }
    return CopyPart(canvas, frame.GetSize(), frame.Row(r.top) + r.left, frame.Width(), r);
}

bool WindowPresenter::CopyPart(const Platform::Canvas& canvas, Platform::Size frameSize, const uint32_t* pixels,
                               int pitch, const Platform::Rect& part) {
    const Platform::Rect r = part.Intersect({0, 0, frameSize.width, frameSize.height});
    if (r.IsEmpty() || pixels == nullptr) {
        return false;
    }
    // The part's pixels go to the same place of the window.
    pixels += std::ptrdiff_t(r.top - part.top) * pitch + (r.left - part.left);
    if (identityRamp) {
        return canvas.CopyBlock({r.left, r.top}, pixels, pitch, {r.Width(), r.Height()});
    }
    const size_t count = size_t(r.Width());
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* from = pixels + std::ptrdiff_t(y - r.top) * pitch;
        uint32_t* to = corrected.Row(y) + r.left;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t c = from[i];
            to[i] = 0xFF000000u | uint32_t(ramp.red[(c >> 16) & 0xFF] >> 8) << 16 |
                    uint32_t(ramp.green[(c >> 8) & 0xFF] >> 8) << 8 | uint32_t(ramp.blue[c & 0xFF] >> 8);
        }
    }
    return canvas.CopyBlock({r.left, r.top}, corrected.Row(r.top) + r.left, corrected.Width(), {r.Width(), r.Height()});
}

void WindowPresenter::Present(Platform::Window& target, const Platform::Bitmap& frame) {
    // The frame goes over in bands of rows on the worker pool: one thread alone cannot move a frame of
    // megabytes at the speed of memory.
    PrepareBands(frame);
    {
        Platform::Canvas canvas(target, Platform::FrameBlocksOnly{});
        const void* screen = canvas.CopyBlocksToScreen();
        const int height = frame.Height();
        WorkerPool& pool = WorkerPool::Get();
        const int bandCount = std::max(1, std::min(pool.GetThreadCount(), height / MinPresentRows));
        const int bandRows = (height + bandCount - 1) / bandCount;
        std::vector<uint8_t> wrote(size_t(bandCount), 0);
        pool.Run(bandCount, [&](int32_t band) {
            wrote[size_t(band)] = CopyBand(canvas, frame, band * bandRows, (band + 1) * bandRows) ? 1 : 0;
        });
        if (std::find(wrote.begin(), wrote.end(), 1) != wrote.end()) {
            canvas.MarkDrawnOnScreen(screen);
        }
    }
    ShowOnScreen(target);
}

void WindowPresenter::PresentRows(Platform::Window& target, const Platform::Bitmap& frame, int top, int bottom,
                                  bool bandsWrote, const void* bandsScreen) {
    PrepareBands(frame);
    {
        Platform::Canvas canvas(target, Platform::FrameBlocksOnly{});
        const void* screen = canvas.CopyBlocksToScreen();
        const bool wrote = CopyBand(canvas, frame, top, bottom);
        // Bands that did not go to the screen this canvas writes make the window copy its surface again.
        if (bandsWrote && bandsScreen != screen) {
            canvas.MarkDrawn();
        } else if (wrote || bandsWrote) {
            canvas.MarkDrawnOnScreen(screen);
        }
    }
    ShowOnScreen(target);
}
