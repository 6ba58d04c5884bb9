// The state the effects set, filtered before it reaches OpenGL: every value is cached, and setting a value
// that is already in force is counted and dropped. Reset forgets every cached value, so that the next
// setting of each goes through; the device resets it at the start of every frame and after a reset.
#pragma once

#include "render/EffectFile.h"

#include <array>
#include <cstdint>

class GlStateManager {
public:
    static constexpr int32_t TextureUnits = 8;
    static constexpr uint32_t Unknown = 0xFFFFFFFFu;
    // Set in the cached texture of a unit that holds a cube.
    static constexpr uint32_t CubeKey = 0x40000000u;

    GlStateManager() = default;
    // Release must have run while the context was current; the context may be gone by now.
    ~GlStateManager() = default;
    GlStateManager(const GlStateManager&) = delete;
    GlStateManager& operator=(const GlStateManager&) = delete;

    // Needs the context current; makes the per-unit sampler objects on first use.
    void Reset();
    // Drops the OpenGL objects (the context is going away or being replaced).
    void Release();

    void SetRenderState(RenderStateId state, uint32_t value);
    // Units outside 0 ... TextureUnits - 1 are passed to OpenGL uncached.
    void SetSamplerState(int32_t unit, SamplerStateId state, uint32_t value);
    void SetTexture(int32_t unit, uint32_t texture, bool cube = false);
    void UseProgram(uint32_t program);
    // Wireframe or solid, from the device's debug setting.
    void SetWireframe(bool on);

    uint32_t GetRenderState(RenderStateId state) const { return renderStates[size_t(state)]; }
    uint32_t GetCallCount() const { return calls; }
    uint32_t GetFilteredCount() const { return filtered; }

private:
    bool Filter(uint32_t& cached, uint32_t value);
    void ApplyRenderState(RenderStateId state, uint32_t value);
    void ApplySamplerState(int32_t unit, SamplerStateId state, uint32_t value, uint32_t sampler);
    void ApplyBlend();

    std::array<uint32_t, size_t(RenderStateId::Count)> renderStates{};
    std::array<std::array<uint32_t, size_t(SamplerStateId::Count)>, TextureUnits> samplerStates{};
    std::array<uint32_t, TextureUnits> textures{};
    std::array<uint32_t, TextureUnits> samplers{};
    uint32_t program = Unknown;
    uint32_t wireframe = Unknown;
    uint32_t calls = 0;
    uint32_t filtered = 0;
};
