#include "sound/WaveBuffer.h"

#include "core/App.h"
#include "sound/SoundSystem.h"

WaveBuffer::WaveBuffer(const std::string& fileName, bool isPositional) : Resource(fileName), positional(isPositional) {}

void WaveBuffer::Load() {
    const SoundSystem* sound = SoundSystem::GetCurrent();
    if (sound == nullptr || !sound->HasDevice()) {
        App::Get().Log("Unable to load %s: sound is disabled", GetName().c_str());
    }
    // The load is done even when it gave nothing to play: marking it loaded keeps every use from
    // trying (and logging) again until aging unloads it.
    hasBuffer = false;
    MarkLoaded();
}

void WaveBuffer::Unload() {
    hasBuffer = false;
    MarkUnloaded();
}

WaveBuffer* GetSound(const std::string& name, bool positional) {
    ResourceLibrary* library = App::Get().GetLibrary(App::ResourceKind::Sound);
    if (library == nullptr) {
        App::Get().Log("GetSound: the resource libraries do not exist");
        return nullptr;
    }
    if (auto* found = static_cast<WaveBuffer*>(library->Find(name))) {
        return found;
    }
    auto sound = std::make_unique<WaveBuffer>(name, positional);
    sound->Touch();
    return static_cast<WaveBuffer*>(library->Add(std::move(sound)));
}
