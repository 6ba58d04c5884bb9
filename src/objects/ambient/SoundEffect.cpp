/*
 * Plays one wave through a voice duplicated from a shared buffer. Both play calls store their
 * values, let TakeWave replace the wave and voice, and then call Start, which applies the stored
 * values to the voice. The effect's life is measured in game time from Start, apart from what the
 * voice is doing.
 */
#include "objects/ambient/SoundEffect.h"

#include "core/App.h"
#include "core/PropertyList.h"
#include "platform/audio/Sound.h"
#include "sound/SoundSystem.h"

namespace {

ClassInfoOf<SoundEffect> s_soundEffectClass;

// Durations below this count as not given.
constexpr float NoDuration = 1e-6f;

float Now() { return App::Get().GetGameTime(); }

} // namespace

SoundEffect::SoundEffect(int32_t index, uint32_t magic) : Effect(index, magic) {}

SoundEffect::~SoundEffect() {
    if (voice != nullptr) {
        voice->Stop();
    }
    voice.reset();
}

ClassInfo& SoundEffect::GetClassInfo() { return s_soundEffectClass; }

// Expects duration to be set already, since a missing one is filled in from the wave. The old
// voice is stopped and dropped before its wave is replaced.
void SoundEffect::TakeWave(const std::string& path, bool positional) {
    startTime = Now();
    if (voice != nullptr) {
        voice->Stop();
    }
    voice.reset();
    wave = GetSound(path, positional);
    if (wave) {
        voice = wave->Duplicate(positional);
    }
    if (voice == nullptr) {
        // Silent: no output, no buffer, or a wave that was first asked for without a place.
        wave.Release();
    } else if (duration < NoDuration) {
        duration = wave->GetLength();
    }
}

void SoundEffect::PlayAt(const std::string& path, const Vec3& at, float minimum, float maximum, int32_t level,
                         float seconds, bool looping) {
    position = at;
    minDistance = minimum;
    maxDistance = maximum;
    volume = level;
    duration = seconds;
    loop = looping;
    TakeWave(path, true);
    Start();
}

// Position and distances keep their old values, which do no harm because Start skips them for a
// voice without a place.
void SoundEffect::Play(const std::string& path, int32_t level, float seconds, bool looping) {
    volume = level;
    duration = seconds;
    loop = looping;
    TakeWave(path, false);
    Start();
}

void SoundEffect::LoadProperties(const PropertyList& properties, const Vec3& at) {
    float minimum = DefaultMinDistance;
    float maximum = DefaultMaxDistance;
    int32_t level = DefaultVolume;
    float seconds = 0.0f;
    bool looping = false;
    std::string path;
    properties.GetFloat("MinDist", minimum, DefaultMinDistance);
    properties.GetFloat("MaxDist", maximum, DefaultMaxDistance);
    properties.GetInt("Volume", level, DefaultVolume);
    properties.GetFloat("Duration", seconds, 0.0f);
    properties.GetBool("Loop", looping, false);
    properties.GetString("Path", path, WaveBuffer::DefaultFile);
    PlayAt(path, at, minimum, maximum, level, seconds, looping);
}

// Gain, distances and position are set before playing, so the first sound heard already has them.
// The clock restarts even without a voice.
void SoundEffect::Start() {
    if (voice != nullptr) {
        voice->SetGain(SoundSystem::VolumeToGain(volume));
        if (voice->IsPositional()) {
            voice->SetDistances(minDistance, maxDistance);
            voice->SetPosition({position.x, position.y, position.z});
        }
        voice->Play(loop);
    }
    startTime = Now();
}

void SoundEffect::SetVolume(int32_t value) {
    volume = value;
    if (voice != nullptr) {
        voice->SetGain(SoundSystem::VolumeToGain(volume));
    }
}

// Started at 10 with a duration of 2.5, it is true at 12.4 and false from 12.5 on.
bool SoundEffect::UpdateEffect() { return loop || Now() < startTime + duration; }
