// Showing finished frames held in processor memory in a window: the window the frame goes to (the
// full-screen window while the device is full screen, else the view), the full-screen window shown or
// hidden to match, and the gamma ramp applied on the way when it is not the identity. Both devices
// present this way: the software device its back buffer, the hardware device the frame it read back.
#pragma once

#include "platform/window/Bitmap.h"
#include "platform/window/Canvas.h"
#include "render/Device.h"

class WindowPresenter {
public:
    // The window frames go to; null when it does not exist.
    static Platform::Window* GetTarget(bool fullscreen, Platform::Window* window, Platform::Window* fullscreenWindow);
    // Shows the full-screen window over the whole screen while full screen, and hides it otherwise.
    static void ShowFullscreenWindow(bool fullscreen, Platform::Window* fullscreenWindow);

    // The display mode is the one the screen is in, and the modes offered are those the display lists
    // (at least the current one); without a window system the display mode cannot be read
    // (displayModeResult says so).
    static void ReadScreenModes(AdapterFacts& facts);

    void SetRamp(const GammaRamp& gammaRamp);
    bool IsIdentityRamp() const { return identityRamp; }
    // Copies the frame into the target's client area, through the ramp.
    void Present(Platform::Window& target, const Platform::Bitmap& frame);

    // The frame handed over part by part by the threads that drew it, while its pixels are in their
    // caches: PrepareBands first, on the thread that owns the presenter; then CopyPart from each thread for
    // the parts it drew, several at once, into one canvas of the target; PresentRows at last copies the
    // rows that changed since (the overlay text) and has the window show it all.
    void PrepareBands(const Platform::Bitmap& frame);
    // Whether it wrote a pixel. Parts copied at once must not overlap.
    bool CopyPart(const Platform::Canvas& canvas, const Platform::Bitmap& frame, const Platform::Rect& part);
    // The same part of a frame of frameSize whose pixels are held elsewhere: those of the part from
    // `pixels` on, in rows `pitch` pixels apart.
    bool CopyPart(const Platform::Canvas& canvas, Platform::Size frameSize, const uint32_t* pixels, int pitch,
                  const Platform::Rect& part);
    bool CopyBand(const Platform::Canvas& canvas, const Platform::Bitmap& frame, int top, int bottom) {
        return CopyPart(canvas, frame, {0, top, frame.Width(), bottom});
    }
    // Rows top to bottom of the frame; bandsWrote says the bands wrote pixels that are still to be shown,
    // bandsScreen the screen pixels they went to as well (Canvas::CopyBlocksToScreen of their canvas).
    void PresentRows(Platform::Window& target, const Platform::Bitmap& frame, int top, int bottom, bool bandsWrote,
                     const void* bandsScreen);

private:
    Platform::Bitmap corrected;
    GammaRamp ramp;
    bool identityRamp = true;
};
