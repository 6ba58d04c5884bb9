// The program's sound output: one object, owned by the application, made without a device early in
// start-up and opened once the main window exists. Without a sound card (or any output the sound library
// can open) the program runs silent: every sound resource stays empty, the volume is only kept and the
// listener calls do nothing.
//
// Volumes are 0 to 100 everywhere; one formula (VolumeToAttenuation) turns them into hundredths of a
// decibel, and a gain of 10^(mB / 2000) is what the output applies.
#pragma once

#include "geometry/Vector.h"
#include "platform/Forward.h"

#include <cstdint>
#include <memory>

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

    // Opens the system's default output for the main window; false (logged) when there is none, and the
    // program then runs silent.
    bool Init(Platform::Window* mainWindow);
    // Takes an output opened elsewhere (a test's loopback output); false for null.
    bool Init(std::unique_ptr<Platform::SoundDevice> opened);
    // Releases the listener and the output; nothing happens when none is open.
    void Shutdown();

    // Whether sounds can be loaded and played.
    bool HasDevice() const;
    bool HasListener() const { return HasDevice(); }
    Platform::SoundDevice* GetDevice() const { return device.get(); }

    // The volume of every sound, 0 to 100 (values outside are clamped).
    void SetMasterVolume(int32_t volume);
    int32_t GetMasterVolume() const { return masterVolume; }
    // Places the listener at the position, facing along front with top upwards; nothing without a
    // listener.
    void SetListener(const Vec3& position, const Vec3& front, const Vec3& top);

    // Hundredths of a decibel for a volume: 0 at 100 (and 99), -10000 at 0 and below, and in between
    // -100 x trunc(20 log10((100 - v) x 1000) - 75), so that 90 gives -500, 50 -1800 and 1 -2400.
    static int32_t VolumeToAttenuation(int32_t volume);
    // The linear gain of an attenuation: 10^(mB / 2000), and 0 for -10000 or less.
    static float AttenuationToGain(int32_t hundredthsOfDecibel);
    static float VolumeToGain(int32_t volume) { return AttenuationToGain(VolumeToAttenuation(volume)); }

private:
    std::unique_ptr<Platform::SoundDevice> device;
    int32_t masterVolume = 100;
};
