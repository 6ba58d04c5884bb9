/*
 * Loads mono waves for the sound library and makes voices from them. GetSound finds or creates the
 * shared object, Load fills it through ReadWave, first from its own file and then from the default
 * one, and Duplicate gives each player a voice on the one output buffer. The device is looked up
 * through the current SoundSystem at each use, so it may come or go between calls.
 */
#include "sound/WaveBuffer.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/ResourceLibrary.h"
#include "platform/audio/Sound.h"
#include "sound/SoundSystem.h"

WaveBuffer::WaveBuffer(const std::string& fileName, bool isPositional) : Resource(fileName), positional(isPositional) {}

WaveBuffer::~WaveBuffer() = default;

namespace {

Platform::SoundDevice* CurrentDevice() {
    const SoundSystem* sound = SoundSystem::GetCurrent();
    return sound != nullptr && sound->HasDevice() ? sound->GetDevice() : nullptr;
}

} // namespace

void WaveBuffer::Load() {
    // This test must come before ReadWave, which also fails without a device: a silent run would
    // otherwise end in the fatal error for the default sound.
    if (CurrentDevice() == nullptr) {
        App::Get().Log("Unable to load %s: sound is disabled", GetName().c_str());
        // The load is done though it gave nothing to play: marking it loaded keeps every use from trying
        // (and logging) again until aging unloads it.
        Clear();
        MarkLoaded();
        return;
    }
    fromOwnFile = ReadWave(GetName());
    if (!fromOwnFile) {
        App::Get().Log("Sound %s not found, loading default", GetName().c_str());
        if (!ReadWave(DefaultFile)) {
            App::Get().FatalError("Default sound %s not found", DefaultFile);
            return;
        }
    }
    MarkLoaded();
}

void WaveBuffer::Unload() {
    // At shutdown the output may be gone already; the buffer then only forgets it.
    Clear();
    MarkUnloaded();
}

void WaveBuffer::Clear() {
    buffer.reset();
    samples.clear();
    samples.shrink_to_fit();
    format = {};
    length = 0.0f;
}

bool WaveBuffer::ReadWave(const std::string& path) {
    // Emptying first means every early return below leaves no remains of a former wave, and the
    // try with the default file starts afresh.
    Clear();
    Platform::SoundDevice* device = CurrentDevice();
    DataFileSystem* files = DataFileSystem::Current();
    if (device == nullptr || files == nullptr) {
        return false;
    }
    ScopedDataStream stream = files->Open(path, true);
    if (stream == nullptr) {
        return false;
    }
    std::vector<uint8_t> bytes(stream->Size());
    if (!bytes.empty() && stream->Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) {
        return false;
    }
    Platform::Wave wave;
    if (!Platform::DecodeWave(bytes, wave, path.c_str())) {
        return false;
    }
    if (wave.format.channels != 1) {
        App::Get().Log("WaveBuffer::ReadWave: %s has %d channels; sounds must be mono", path.c_str(),
                       wave.format.channels);
        return false;
    }
    if (wave.samples.empty()) {
        App::Get().Log("WaveBuffer::ReadWave: %s holds no sound", path.c_str());
        return false;
    }
    // The members are filled only once the output has accepted the wave, so format, length and
    // samples always belong to an existing buffer.
    buffer = device->CreateBuffer(wave.format, wave.samples);
    if (buffer == nullptr) {
        App::Get().Log("WaveBuffer::ReadWave: the sound output refused %s", path.c_str());
        return false;
    }
    format = wave.format;
    // Asked before the samples are moved out of the wave on the next line.
    length = float(wave.Seconds());
    samples = std::move(wave.samples);
    return true;
}

std::unique_ptr<Platform::SoundVoice> WaveBuffer::Duplicate(bool positionalVoice) {
    // Comes before the buffer test, since it may load an unloaded wave and so create the buffer.
    Touch();
    Platform::SoundDevice* device = CurrentDevice();
    if (device == nullptr || buffer == nullptr || (positionalVoice && !positional)) {
        return nullptr;
    }
    return device->CreateVoice(*buffer, positionalVoice);
}

WaveBuffer* GetSound(const std::string& name, bool positional) {
    ResourceLibrary* library = App::Get().GetLibrary(App::ResourceKind::Sound);
    if (library == nullptr) {
        App::Get().Log("GetSound: the resource libraries do not exist");
        return nullptr;
    }
    // A sound already in the library is returned as it was made; the positional argument then has
    // no effect, and Duplicate refuses positional voices if the first request was non-positional.
    if (auto* found = static_cast<WaveBuffer*>(library->Find(name))) {
        return found;
    }
    auto sound = std::make_unique<WaveBuffer>(name, positional);
    sound->Touch();
    return static_cast<WaveBuffer*>(library->Add(std::move(sound)));
}
