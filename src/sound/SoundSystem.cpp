#include "sound/SoundSystem.h"

#include "core/App.h"

#include <algorithm>

namespace {

SoundSystem* s_current = nullptr;

} // namespace

SoundSystem::SoundSystem() { s_current = this; }

SoundSystem::~SoundSystem() {
    Shutdown();
    if (s_current == this) {
        s_current = nullptr;
    }
}

SoundSystem* SoundSystem::GetCurrent() { return s_current; }

bool SoundSystem::Init(Platform::Window* mainWindow) {
    (void)mainWindow;
    App::Get().Log("SoundSystem::Init: sound is off, the program runs silent");
    return false;
}

void SoundSystem::Shutdown() {}

void SoundSystem::SetMasterVolume(int32_t volume) { masterVolume = std::clamp(volume, 0, 100); }

void SoundSystem::SetListener(const Vec3& position, const Vec3& front, const Vec3& top) {
    if (!HasListener()) {
        return;
    }
    (void)position;
    (void)front;
    (void)top;
}
