// Compiling an effect file for the hardware device, the stand-in default effect, and the passes.
#include "render/gl/GlShader.h"

#include "core/App.h"
#include "render/DeviceResult.h"
#include "render/EffectFile.h"
#include "render/gl/GlEffect.h"
#include "render/ShaderTable.h"

GlShader::GlShader(const std::string& fileName, std::shared_ptr<GlShaderServices> deviceServices)
    : Shader(fileName), services(std::move(deviceServices)) {
    // A virtual call in a constructor stays within the class under construction, so this runs
    // GlShader::Load.
    Load();
}

GlShader::~GlShader() { Unload(); }

// Tells two failures apart because Load treats them differently: a file that cannot be read or
// parsed is Unreadable, and one that parses but builds no programs is NoTechnique. The reader goes
// to the parser as well, for the included files.
GlShader::Outcome GlShader::Compile(const std::string& path) {
    App& app = App::Get();
    std::string text;
    if (!services->reader || !services->reader(path, text)) {
        return Outcome::Unreadable;
    }
    EffectParseResult parsed = ParseEffectFile(path, text, services->reader);
    if (!parsed.ok) {
        app.Log("%s", parsed.error.c_str());
        return Outcome::Unreadable;
    }
    std::string reason;
    effect =
        GlEffect::Create(path, std::move(parsed.effect), *services->pool, *services->states, services->limits, reason);
    if (!effect) {
        app.Log("%s", reason.c_str());
        return Outcome::NoTechnique;
    }
    return Outcome::Compiled;
}

void GlShader::Load() {
    App& app = App::Get();
    const std::string& path = GetName();
    app.Log("Compiling %s", path.c_str());
    effect.reset();
    // With no live device there is nothing to compile with, so the shader stays unmarked until a
    // reset or another device loads it.
    if (services == nullptr || !services->alive) {
        return;
    }
    Outcome outcome = Compile(path);
    // Remembers which file was compiled last, so the fatal message below names the default when
    // that is the one without a valid technique.
    const char* compiled = path.c_str();
    if (outcome == Outcome::Compiled) {
        // The default effect replaces an unreadable file only. A file that parses but has no valid
        // technique goes straight to the fatal error below.
        app.Log("    ... using technique %s", effect->GetTechniqueName().c_str());
    } else if (outcome == Outcome::Unreadable) {
        app.Log("Shader %s not found, loading default", path.c_str());
        outcome = Compile(DefaultShaderFile);
        compiled = DefaultShaderFile;
        if (outcome == Outcome::Unreadable) {
            app.FatalError("Unable to load shader %s", DefaultShaderFile);
            return;
        }
    }
    if (outcome == Outcome::NoTechnique) {
        app.FatalError("Shader %s does not contain any valid techniques for the current hardware.", compiled);
        return;
    }
    MarkLoaded();
}

void GlShader::Unload() {
    effect.reset();
    MarkUnloaded();
}

void GlShader::OnDeviceLost() {
    // The effect object stays with its parsed file, so OnDeviceReset can build the programs again
    // without reading from disk.
    if (effect) {
        effect->OnLostDevice();
    }
}

void GlShader::OnDeviceReset() {
    if (services == nullptr || !services->alive) {
        return;
    }
    if (!effect) {
        Load();
        return;
    }
    std::string reason;
    // Build's messages go to the log, while the device error carries just the general driver
    // result.
    if (!effect->OnResetDevice(reason)) {
        App::Get().Log("%s", reason.c_str());
        ReportDeviceError(int32_t(ResultDriverError), DeviceResultName(ResultDriverError));
    }
}

void GlShader::Retarget(std::shared_ptr<GlShaderServices> deviceServices) {
    // The old device released the programs when it went, so only the description is left to drop.
    effect.reset();
    services = std::move(deviceServices);
    // Load returns early when the new services are missing or not alive, so the loaded mark has to
    // go first.
    MarkUnloaded();
    Load();
}

// The calls that run or describe the effect go through here, so it has the current viewport size
// before BeginPass uploads it. An effect exists only if services did when it was compiled, so
// testing the effect covers both pointers.
GlEffect* GlShader::Prepare() {
    Touch();
    if (effect) {
        effect->SetViewportSize(services->viewportWidth, services->viewportHeight);
    }
    return effect.get();
}

int32_t GlShader::Begin() {
    GlEffect* ready = Prepare();
    // A count of 0 lets a caller's loop over the passes run zero times when nothing was compiled.
    return ready != nullptr ? ready->Begin() : 0;
}

void GlShader::BeginPass(int32_t pass) {
    if (GlEffect* ready = Prepare()) {
        ready->BeginPass(pass);
    }
}

void GlShader::CommitChanges() {
    if (GlEffect* ready = Prepare()) {
        ready->CommitChanges();
    }
}

void GlShader::EndPass() {
    if (GlEffect* ready = Prepare()) {
        ready->EndPass();
    }
}

void GlShader::End() {
    if (GlEffect* ready = Prepare()) {
        ready->End();
    }
}

int32_t GlShader::PassCount() {
    GlEffect* ready = Prepare();
    return ready != nullptr ? ready->GetPassCount() : 0;
}

std::string GlShader::GetTechniqueName() {
    GlEffect* ready = Prepare();
    return ready != nullptr ? ready->GetTechniqueName() : std::string();
}

std::unique_ptr<Resource> GlShaderMaker::MakeShader(const std::string& fileName) {
    return std::make_unique<GlShader>(fileName, services);
}

void GlShaderMaker::MakeReady(Shader& shader) {
    // Only the hardware device makes shaders, so every shader of the library is one of these.
    auto& own = static_cast<GlShader&>(shader);
    // Services are compared by identity: a shader of this device is left alone, and one made for
    // another device is compiled again before use.
    if (own.GetServices() != services.get()) {
        own.Retarget(services);
    }
}

void GlShaderMaker::ReleaseShaders() {
    // An empty std::function throws when called, so a maker without a release function does
    // nothing here.
    if (release) {
        release();
    }
}
