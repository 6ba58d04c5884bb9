// The shaders of the hardware device: each compiles one effect file into OpenGL programs, with the
// parameter pool, the state cache and the limits that its device lends it. They live in the App's shader
// library, which may outlive the device that made them; a later device takes them over and compiles them
// again for itself.
#pragma once

#include "core/ShaderMaker.h"
#include "render/gl/GlContext.h"
#include "render/Shader.h"

#include <functional>
#include <memory>
#include <string>

class GlEffect;
class GlEffectPool;
class GlStateManager;

// What a device lends the shaders it makes. alive is cleared when the device goes.
struct GlShaderServices {
    std::shared_ptr<GlEffectPool> pool;
    GlStateManager* states = nullptr;
    GlLimits limits;
    // Reads an effect or include file by its data path.
    std::function<bool(const std::string& path, std::string& text)> reader;
    // The size of the device's viewport, with which vertices given in pixels are mapped.
    float viewportWidth = 1.0f;
    float viewportHeight = 1.0f;
    bool alive = true;
};

class GlShader : public Shader {
public:
    // Compiles at once.
    GlShader(const std::string& fileName, std::shared_ptr<GlShaderServices> deviceServices);
    ~GlShader() override;

    void OnDeviceLost() override;
    // Compiles the shader when it never was, else makes its programs again.
    void OnDeviceReset() override;
    void Load() override;
    void Unload() override;

    int32_t Begin() override;
    void BeginPass(int32_t pass) override;
    void CommitChanges() override;
    void EndPass() override;
    void End() override;
    int32_t PassCount() override;
    std::string GetTechniqueName() override;
    bool IsCompiled() const override { return effect != nullptr; }

    // The effect, loaded and told the viewport of this frame; null when nothing could be compiled.
    GlEffect* Prepare();
    const GlEffect* GetEffect() const { return effect.get(); }
    const GlShaderServices* GetServices() const { return services.get(); }
    // Another device takes the shader over: what was compiled for the old one goes, and the file is
    // compiled again.
    void Retarget(std::shared_ptr<GlShaderServices> deviceServices);

private:
    enum class Outcome { Compiled, Unreadable, NoTechnique };
    Outcome Compile(const std::string& path);

    std::shared_ptr<GlShaderServices> services;
    std::unique_ptr<GlEffect> effect;
};

class GlShaderMaker : public ShaderMaker {
public:
    // releaseShaders is how the device lets go of its references when shutdown asks.
    GlShaderMaker(std::shared_ptr<GlShaderServices> deviceServices, std::function<void()> releaseShaders)
        : services(std::move(deviceServices)), release(std::move(releaseShaders)) {}

    std::unique_ptr<Resource> MakeShader(const std::string& fileName) override;
    void MakeReady(Shader& shader) override;
    void ReleaseShaders() override;

private:
    std::shared_ptr<GlShaderServices> services;
    std::function<void()> release;
};
