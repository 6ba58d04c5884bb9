/*
 * Turns volumes into gains and passes them, with the listener's place, to one output device.
 * Constructing a system makes it the current one, still without a device; the first Init opens the
 * default output and hands it to the second, which replaces any earlier device. The master volume
 * is kept without a device and applied by the next successful Init.
 */
#include "sound/SoundSystem.h"

#include "core/App.h"
#include "platform/audio/Sound.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

SoundSystem* s_current = nullptr;

constexpr int32_t Silence = -10000;

Platform::SoundVector ToSound(const Vec3& v) { return {v.x, v.y, v.z}; }

} // namespace

SoundSystem::SoundSystem() { s_current = this; }

SoundSystem::~SoundSystem() {
    Shutdown();
    // A newer system may have become current meanwhile; deleting an older one must not unset it.
    if (s_current == this) {
        s_current = nullptr;
    }
}

SoundSystem* SoundSystem::GetCurrent() { return s_current; }

bool SoundSystem::Init(Platform::Window* mainWindow) {
    (void)mainWindow;
    std::string reason;
    std::unique_ptr<Platform::SoundDevice> opened = Platform::SoundDevice::Open(reason);
    if (opened == nullptr) {
        App::Get().Log("Sound is off: %s. The program runs silent.", reason.c_str());
        return false;
    }
    return Init(std::move(opened));
}

bool SoundSystem::Init(std::unique_ptr<Platform::SoundDevice> opened) {
    if (opened == nullptr || !opened->IsOpen()) {
        return false;
    }
    // Reached only with an open device, so a refused one leaves the present output in place.
    Shutdown();
    device = std::move(opened);
    // The listener starts at the origin, at rest, facing +z; the volume kept so far applies at once.
    device->SetListener({0, 0, 0}, {0, 0, 1}, {0, 1, 0});
    device->SetListenerGain(VolumeToGain(masterVolume));
    return true;
}

void SoundSystem::Shutdown() {
    if (device != nullptr) {
        device->Close();
        device.reset();
    }
}

bool SoundSystem::HasDevice() const { return device != nullptr && device->IsOpen(); }

void SoundSystem::SetMasterVolume(int32_t volume) {
    masterVolume = std::clamp(volume, 0, 100);
    if (HasDevice()) {
        device->SetListenerGain(VolumeToGain(masterVolume));
    }
}

void SoundSystem::SetListener(const Vec3& position, const Vec3& front, const Vec3& top) {
    if (HasListener()) {
        device->SetListener(ToSound(position), ToSound(front), ToSound(top));
    }
}

int32_t SoundSystem::VolumeToAttenuation(int32_t volume) {
    const int32_t v = std::clamp(volume, 0, 100);
    const double x = double(100 - v) * 1000.0;
    if (x < 1e-6) {
        return 0;
    }
    // Volume 0 gives x = 100000, which the formula below would turn into only -2500, so it becomes
    // silence here.
    if (x >= 100000.0) {
        return Silence;
    }
    // Volume 50: x = 50000, 20 log10(x) is about 93.98, less 75 is 18.98, cut to 18, giving -1800.
    const double d = std::max(20.0 * std::log10(x) - 75.0, 0.0);
    return -100 * int32_t(d);
}

float SoundSystem::AttenuationToGain(int32_t hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= Silence) {
        return 0.0f;
    }
    return float(std::pow(10.0, double(std::min(hundredthsOfDecibel, 0)) / 2000.0));
}
