// The effect that plays one wave: from a place in the garden (a fountain's splash, a waterfall's roar,
// effect definitions of "Type=Sound") or straight into the ears (the time of day's ambient sound, which
// the walkthrough tool starts). Each effect plays its own voice of the shared wave, so two effects on
// one wave are heard independently. A one-shot sound lives for its duration, a looping one until its
// owner stops it; with no sound output it plays nothing and lives just as long.
#pragma once

#include "core/Forward.h"
#include "core/Resource.h"
#include "document/Effect.h"
#include "geometry/Vector.h"
#include "platform/Forward.h"
#include "sound/WaveBuffer.h"

#include <cstdint>
#include <memory>
#include <string>

class SoundEffect : public Effect {
    ENGINE_CLASS(SoundEffect, Effect)

public:
    // The keys of a "Sound" definition and their defaults.
    static constexpr float DefaultMinDistance = 48.0f;
    static constexpr float DefaultMaxDistance = 2688.0f;
    static constexpr int32_t DefaultVolume = 100;

    SoundEffect(int32_t index, uint32_t magic);
    ~SoundEffect() override;

    static ClassInfo& GetClassInfo();

    // Plays the file from the position, at full volume within the minimum distance and fading to the
    // maximum; a duration of 0 is the wave's length.
    void PlayAt(const std::string& path, const Vec3& position, float minDistance, float maxDistance, int32_t volume,
                float duration, bool loop);
    // Plays the file where the listener is, whatever the camera does.
    void Play(const std::string& path, int32_t volume, float duration, bool loop);
    // "MinDist", "MaxDist", "Volume", "Duration", "Loop" and "Path" of a definition, at the position.
    void LoadProperties(const PropertyList& properties, const Vec3& position);
    // (Re)starts the voice with the stored values; the duration counts from now.
    void Start();
    // 0 to 100, applied at once.
    void SetVolume(int32_t value);

    // ---- Effect ----
    void Render(RenderContext* context) override { (void)context; }
    // True while looping, or until start time + duration is reached.
    bool UpdateEffect() override;

    // ---- State ----
    const Vec3& GetPosition() const { return position; }
    float GetMinDistance() const { return minDistance; }
    float GetMaxDistance() const { return maxDistance; }
    int32_t GetVolume() const { return volume; }
    float GetStartTime() const { return startTime; }
    float GetDuration() const { return duration; }
    bool IsLooping() const { return loop; }
    WaveBuffer* GetWave() const { return wave.Get(); }
    Platform::SoundVoice* GetVoice() const { return voice.get(); }

private:
    void TakeWave(const std::string& path, bool positional);

    Vec3 position;
    float minDistance = DefaultMinDistance;
    float maxDistance = DefaultMaxDistance;
    int32_t volume = DefaultVolume;
    float startTime = 0.0f;
    float duration = 0.0f;
    bool loop = false;
    ResourceRef<WaveBuffer> wave;
    std::unique_ptr<Platform::SoundVoice> voice;
};
