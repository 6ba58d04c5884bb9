// The effect behind sprays, splashes and mists: camera-facing textured sprites, the particles, born from
// a point at a steady rate, moved under a constant acceleration, grown or shrunk, faded out over a random
// life and optionally animated through a numbered texture sequence. Every parameter comes from an effect
// definition of "Type=Particle". All particles of an emitter are drawn in one pass and sort as one
// transparent item.
#pragma once

#include "core/Forward.h"
#include "core/Resource.h"
#include "document/Effect.h"
#include "geometry/Vector.h"
#include "render/Shader.h"
#include "render/Texture.h"

#include <cstdint>
#include <vector>

// One sprite of an emitter.
struct Particle {
    Vec3 position;
    Vec3 velocity;
    Vec3 acceleration;
    float angle = 0.0f;
    float angularVelocity = 0.0f;
    float size = 0.0f;
    float sizeVelocity = 0.0f;
    float alpha = 0.0f;
    float alphaVelocity = 0.0f;
    // Game-clock seconds after which the particle is dead.
    float deathTime = 0.0f;
    int32_t frame = 0;
    float frameTime = 0.0f;
};

class ParticleEmitter : public Effect {
    ENGINE_CLASS(ParticleEmitter, Effect)

public:
    static constexpr const char* DefaultShader = "data\\shader\\sprite3d.fx";
    // Rates at or below these are taken as these: one particle every 100 s, one frame change a second.
    static constexpr float LeastParticleRate = 0.01f;
    static constexpr float LeastFrameRate = 1.0f;
    // A new particle starts up to this far (in seconds of its flight) from the emission point, so that
    // a burst does not start as one dot.
    static constexpr float StartSpread = 0.05f;
    // A life shorter than this is no life: the particle is dead at the next update.
    static constexpr float LeastLife = 1e-6f;

    ParticleEmitter(int32_t index, uint32_t magic);
    ~ParticleEmitter() override;

    static ClassInfo& GetClassInfo();

    // The definition's keys at the start position, the base velocity taken component by component
    // times the start direction. The first particle comes up to a second late, so that emitters started
    // together do not fire together.
    void LoadEffect(const PropertyList& properties, const Vec3& position, const Vec3& direction);

    // Moves and ages the live particles, then gives birth to at most one; an emitter lives until it is
    // stopped.
    bool UpdateEffect() override;
    // Queues the emitter's particles on the far-to-near list, sorted by the emission point.
    void Render(RenderContext* context) override;
    // Draws every live particle, oldest first, with the 3D sprite shader.
    void Draw(RenderContext& context);

    // What the water features adjust on the emitters they start, before the first birth.
    void ScaleSizes(float factor);
    void ScaleMotion(const Vec3& factors);
    void ScaleAlpha(float factor) { alpha *= factor; }

    // ---- State ----
    const std::vector<Particle>& GetParticles() const { return live; }
    size_t GetFreeCount() const { return free.size(); }
    const Vec3& GetEmissionPoint() const { return emissionPoint; }
    const Vec3& GetBaseVelocity() const { return baseVelocity; }
    const Vec3& GetAcceleration() const { return acceleration; }
    float GetSpawnInterval() const { return spawnInterval; }
    float GetFrameInterval() const { return frameInterval; }
    float GetLastSpawnTime() const { return lastSpawnTime; }
    float GetAlpha() const { return alpha; }
    float GetMinSize() const { return minSize; }
    float GetMaxSize() const { return maxSize; }
    float GetMinSizeVelocity() const { return minSizeVelocity; }
    float GetMaxSizeVelocity() const { return maxSizeVelocity; }
    int32_t GetMaxParticles() const { return maxParticles; }
    const std::vector<ResourceRef<Texture>>& GetFrames() const { return frames; }

private:
    // One step of a particle; false once it is dead.
    bool UpdateParticle(Particle& particle, float now, float dt) const;
    void Spawn(float now);

    Vec3 emissionPoint;
    Vec3 baseVelocity;
    Vec3 acceleration;
    float maxDeltaHeading = 0.0f;
    float maxDeltaPitch = 0.0f;
    float minSize = 0.0f;
    float maxSize = 0.0f;
    float minSizeVelocity = 0.0f;
    float maxSizeVelocity = 0.0f;
    float minAngleVelocity = 0.0f;
    float maxAngleVelocity = 0.0f;
    float minLife = 0.0f;
    float maxLife = 0.0f;
    int32_t maxParticles = 0;
    float alpha = 1.0f;
    ResourceRef<Shader> shader;
    std::vector<ResourceRef<Texture>> frames;
    std::vector<Particle> live;
    std::vector<Particle> free;
    float spawnInterval = 1.0f / LeastParticleRate;
    float lastSpawnTime = 0.0f;
    float frameInterval = 1.0f;
};
