// The display's own screen saver let run again after the program held it off through SDL.
#include "platform/window/WindowLocal.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/extensions/scrnsaver.h>

namespace Platform {

// SDL suspends the X server's screen saver for its display connection, but its way back skips the X
// server when no desktop service took the hold (the only case in which the program asks SDL), which
// would leave the screen saver off until the program ends. So the suspension is lifted on SDL's own
// connection as well; the server leaves a connection that holds no suspension as it is.
void ResumeDisplayScreenSaver() {
    SDL_EnableScreenSaver();
    for (Window* top : WindowInternals::TopLevels()) {
        void* native = WindowInternals::Native(*top);
        if (native == nullptr) {
            continue;
        }
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(static_cast<SDL_Window*>(native), &info) && info.subsystem == SDL_SYSWM_X11) {
            ::Display* display = info.info.x11.display;
            XScreenSaverSuspend(display, False);
            XResetScreenSaver(display);
            XFlush(display);
        }
        return;
    }
}

} // namespace Platform
