// The program's sound output: one object, owned by the application, made without a device early in
// start-up and handed the main window once that exists. Init opens no device and the program runs
// silent, as it does for a user who has no sound card: every sound
// resource stays empty, the volume is only kept and the listener calls do nothing.
#pragma once

#include "geometry/Vector.h"

#include <cstdint>

namespace Platform {
class Window;
}

class SoundSystem {
public:
    // The new system is the program's current one until it is deleted.
    SoundSystem();
    // Shuts the output down first.
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // The program's sound system, null while there is none.
    static SoundSystem* GetCurrent();

    // Opens the output for the main window; false (logged) when there is none, and the program then
    // runs silent.
    bool Init(Platform::Window* mainWindow);
    // Releases the listener and the output; nothing happens when none is open.
    void Shutdown();

    // Whether sounds can be loaded and played.
    bool HasDevice() const { return false; }
    bool HasListener() const { return false; }

    // The volume of every sound, 0 to 100 (values outside are clamped).
    void SetMasterVolume(int32_t volume);
    int32_t GetMasterVolume() const { return masterVolume; }
    // Places the listener at the position, facing along front with top upwards; nothing without a
    // listener.
    void SetListener(const Vec3& position, const Vec3& front, const Vec3& top);

private:
    int32_t masterVolume = 100;
};
