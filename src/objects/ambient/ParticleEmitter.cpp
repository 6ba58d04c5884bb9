/*
 * Simulates textured sprites born from a point and draws them as one transparent item. LoadEffect
 * sets the parameters first; UpdateEffect then steps the live particles and lets Spawn add at most
 * one. Records pass between the live and free lists, and Spawn makes a new one only when free is
 * empty and live is below maxParticles. Render merely queues an item with the emitter's handle;
 * the sprites are drawn later, when that item calls Draw, which reads the live list as it stands
 * then.
 */
#include "objects/ambient/ParticleEmitter.h"

#include "core/App.h"
#include "core/PropertyList.h"
#include "geometry/Random.h"
#include "render/Device.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "render/RenderItem.h"
#include "render/ShaderLibrary.h"
#include "render/TextureLibrary.h"

#include <algorithm>
#include <limits>

namespace {

ClassInfoOf<ParticleEmitter> s_particleEmitterClass;

// The whole emitter as one item of the far-to-near list. It names the emitter by handle: an emitter
// deleted before the flush draws nothing.
class ParticleDrawItem : public RenderItem {
public:
    ParticleDrawItem(float distanceFromCamera, Handle emitter) : RenderItem(distanceFromCamera), handle(emitter) {}
    void Draw(RenderContext& context) override {
        // The unchecked cast holds because Render, the one place that makes these items, passes a
        // ParticleEmitter's own handle.
        if (auto* emitter = static_cast<ParticleEmitter*>(ResolveHandle(handle))) {
            emitter->Draw(context);
        }
    }

private:
    Handle handle;
};

} // namespace

ParticleEmitter::ParticleEmitter(int32_t index, uint32_t magic) : Effect(index, magic) {}

ParticleEmitter::~ParticleEmitter() {
    frames.clear();
    shader.Release();
}

ClassInfo& ParticleEmitter::GetClassInfo() { return s_particleEmitterClass; }

void ParticleEmitter::LoadEffect(const PropertyList& properties, const Vec3& position, const Vec3& direction) {
    Vec3 velocity;
    float particleRate = 0.0f;
    float frameRate = 0.0f;
    properties.GetVec3("Pos", emissionPoint, Vec3());
    properties.GetVec3("Vel", velocity, Vec3());
    properties.GetVec3("Accel", acceleration, Vec3());
    properties.GetAngle("MaxDeltaH", maxDeltaHeading, 0.0f);
    properties.GetAngle("MaxDeltaP", maxDeltaPitch, 0.0f);
    properties.GetFloat("MinSize", minSize, 0.0f);
    properties.GetFloat("MaxSize", maxSize, 0.0f);
    properties.GetFloat("MinSizeVel", minSizeVelocity, 0.0f);
    properties.GetFloat("MaxSizeVel", maxSizeVelocity, 0.0f);
    properties.GetAngle("MinAngleVel", minAngleVelocity, 0.0f);
    properties.GetAngle("MaxAngleVel", maxAngleVelocity, 0.0f);
    properties.GetFloat("MinLife", minLife, 0.0f);
    properties.GetFloat("MaxLife", maxLife, 0.0f);
    properties.GetFloat("ParticlesSec", particleRate, 0.0f);
    properties.GetFloat("TexAnimFps", frameRate, 0.0f);
    properties.GetInt("MaxParticles", maxParticles, 0);
    properties.GetFloat("Alpha", alpha, 1.0f);
    std::string shaderName;
    std::string textureName;
    properties.GetString("Shader", shaderName, DefaultShader);
    properties.GetString("Texture", textureName, "");

    emissionPoint += position;
    // Multiplying axis by axis is no rotation: a velocity of (2, 10, 2) with the direction (0, 1,
    // 0) leaves (0, 10, 0).
    baseVelocity = velocity.MulComponents(direction);
    // The floor prevents a division by zero: a rate of 0 gives one birth in 100 s, a rate of 20
    // one every 0.05 s.
    spawnInterval = 1.0f / std::max(particleRate, LeastParticleRate);
    frameInterval = 1.0f / std::max(frameRate, LeastFrameRate);
    // Backdating by a random part of a second varies the first wait: at a 2 s interval the first
    // birth falls due 1 to 2 s after loading.
    lastSpawnTime = App::Get().GetGameTime() - RandomFloat(0.0f, 1.0f);
    shader.Release();
    shader = GetShader(shaderName);
    LoadTextureSequence(textureName, frames);
}

bool ParticleEmitter::UpdateParticle(Particle& particle, float now, float dt) const {
    if (now > particle.deathTime) {
        return false;
    }
    // Velocity is stepped before position, so the move uses the new speed: from rest, an
    // acceleration of 10 over 0.1 s gives a speed of 1 and a move of 0.1.
    particle.velocity += particle.acceleration * dt;
    particle.angle += particle.angularVelocity * dt;
    particle.size = std::max(particle.size + particle.sizeVelocity * dt, 0.0f);
    particle.alpha = std::clamp(particle.alpha + particle.alphaVelocity * dt, 0.0f, 1.0f);
    particle.position += particle.velocity * dt;
    if (now - particle.frameTime >= frameInterval) {
        particle.frameTime = now;
        // Without textures the count is taken as 1, which keeps the remainder below from dividing
        // by zero.
        const int32_t count = std::max<int32_t>(1, static_cast<int32_t>(frames.size()));
        particle.frame = (particle.frame + 1) % count;
    }
    return true;
}

bool ParticleEmitter::UpdateEffect() {
    const App& app = App::Get();
    const float now = app.GetGameTime();
    const float dt = app.GetFrameStep();
    // The dead go to the free list; the living keep their order.
    size_t kept = 0;
    for (size_t i = 0; i < live.size(); ++i) {
        if (UpdateParticle(live[i], now, dt)) {
            if (kept != i) {
                // kept never passes i, so this overwrites only records that have already been
                // stepped.
                live[kept] = live[i];
            }
            ++kept;
        } else {
            free.push_back(live[i]);
        }
    }
    live.resize(kept);
    // An inactive emitter gives no births, but its live particles still play out.
    if (IsActive() && !(now - lastSpawnTime < spawnInterval)) {
        Spawn(now);
    }
    return true;
}

void ParticleEmitter::Spawn(float now) {
    if (free.empty()) {
        if (static_cast<int32_t>(live.size()) < maxParticles) {
            free.emplace_back();
        } else if (!live.empty()) {
            // At the cap the oldest particle is born again.
            free.push_back(live.front());
            // Births are appended and UpdateEffect keeps the order, so the front is the oldest;
            // erasing it rather than swapping preserves that.
            live.erase(live.begin());
        } else {
            // Reached when maxParticles is zero or less and nothing lives: no birth takes place.
            return;
        }
    }
    // Every field of the record is set below, so any free record serves.
    Particle particle = free.back();
    free.pop_back();

    const float life = RandomFloat(minLife, maxLife);
    const Vec3 velocity = DeviateDirection(baseVelocity, maxDeltaHeading, maxDeltaPitch);
    const float size = RandomFloat(minSize, maxSize);
    const float sizeVelocity = RandomFloat(minSizeVelocity, maxSizeVelocity);
    const bool noLife = !(life >= LeastLife);
    // Alpha falls from 1 to 0 over exactly one life: a life of 2 s gives -0.5 a second.
    const float alphaVelocity = noLife ? 0.0f : -1.0f / life;
    const float angularVelocity = RandomFloat(minAngleVelocity, maxAngleVelocity);
    const float offset = RandomFloat(0.0f, StartSpread);

    particle.position = emissionPoint + velocity * offset;
    particle.velocity = velocity;
    particle.acceleration = acceleration;
    particle.angle = 0.0f;
    particle.angularVelocity = angularVelocity;
    particle.size = size;
    particle.sizeVelocity = sizeVelocity;
    particle.alpha = 1.0f;
    particle.alphaVelocity = alphaVelocity;
    // A particle without a life is dead at the next update, whatever the frame time.
    particle.deathTime = noLife ? std::numeric_limits<float>::lowest() : now + life;
    particle.frame = 0;
    particle.frameTime = 0.0f;
    live.push_back(particle);
    // The clock restarts at the birth itself, not at the moment it was due: with an interval of
    // 0.1 s and frames of 0.04 s, births come every 0.12 s.
    lastSpawnTime = now;
}

void ParticleEmitter::Render(RenderContext* context) {
    if (context == nullptr || live.empty()) {
        return;
    }
    const float distance = context->GetCameraPos().Distance(emissionPoint);
    context->AddTransparent(new ParticleDrawItem(distance, GetHandle()));
}

void ParticleEmitter::Draw(RenderContext& context) {
    Device* device = Device::GetCurrent();
    if (device == nullptr || frames.empty()) {
        return;
    }
    device->SelectShader(ShaderRow::Sprite3D);
    device->BeginEffect(0);
    for (const Particle& particle : live) {
        // An index outside the sequence shows the first texture instead of reading past the end.
        const size_t frame = static_cast<size_t>(particle.frame) < frames.size() ? size_t(particle.frame) : 0;
        context.DrawBillboard(particle.position, frames[frame].Get(), particle.size * 0.5f, particle.angle,
                              alpha * particle.alpha);
    }
    device->EndEffect();
}

// Growth is scaled along with size, so a sprite still takes the same time to double. Spawn copies
// these ranges into each particle, so those already born keep their old values.
void ParticleEmitter::ScaleSizes(float factor) {
    minSize *= factor;
    maxSize *= factor;
    minSizeVelocity *= factor;
    maxSizeVelocity *= factor;
}

// Scaling both terms alike stretches the path without changing its timing: 10 up against -5 peaks
// at 10 after 2 s, and a factor of 2 makes that 20, still after 2 s.
void ParticleEmitter::ScaleMotion(const Vec3& factors) {
    baseVelocity = baseVelocity.MulComponents(factors);
    acceleration = acceleration.MulComponents(factors);
}
