// An effect file made into OpenGL programs. The pool holds the values of the shared parameters once for
// every effect: a value set on the pool reaches each program when that program next commits, and only the
// values that changed since its last commit are uploaded. An effect runs the passes of the first of its
// techniques whose programs all compile and link.
#pragma once

#include "geometry/Matrix.h"
#include "render/EffectFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GlStateManager;
struct GlLimits;

class GlEffectPool {
public:
    struct Value {
        std::array<float, 16> floats{};
        uint32_t texture = 0;
        bool cube = false;
        uint32_t serial = 0; // advanced by every change
    };

    // count floats (at most 16; a matrix is 16 in row order).
    void SetFloats(int32_t parameter, const float* values, int32_t count);
    void SetMatrix(int32_t parameter, const Matrix& matrix);
    void SetTexture(int32_t parameter, uint32_t texture, bool cube = false);
    const Value& Get(int32_t parameter) const { return values[size_t(parameter)]; }

private:
    Value& Change(int32_t parameter);

    std::array<Value, SharedParameterCount> values{};
    uint32_t serial = 0;
};

// The texture unit of each texture parameter: tex0 ... tex3 on 0 ... 3, emap on 4.
int32_t TextureUnitOf(int32_t parameter);

class GlEffect {
public:
    ~GlEffect();
    GlEffect(const GlEffect&) = delete;
    GlEffect& operator=(const GlEffect&) = delete;

    // Compiles the first valid technique. Null when none is valid; reason then holds every technique's
    // compiler or linker message. The context must be current.
    static std::unique_ptr<GlEffect> Create(const std::string& path, EffectFile file, GlEffectPool& pool,
                                            GlStateManager& states, const GlLimits& limits, std::string& reason);

    const std::string& GetTechniqueName() const { return file.techniques[size_t(technique)].name; }
    int32_t GetPassCount() const { return int32_t(programs.size()); }

    // Begin returns the pass count. Between BeginPass and EndPass, CommitChanges uploads what changed in
    // the pool; BeginPass commits too.
    int32_t Begin();
    void BeginPass(int32_t pass);
    void CommitChanges();
    void EndPass();
    void End();
    int32_t GetCurrentPass() const { return currentPass; }

    // The device is lost: the programs go. Reset makes them again from the file.
    void OnLostDevice();
    bool OnResetDevice(std::string& reason);
    // The viewport size with which vertices given in pixels are mapped to clip space.
    void SetViewportSize(float width, float height);

private:
    struct Program {
        uint32_t name = 0;
        std::array<int32_t, SharedParameterCount> locations{};
        std::array<uint32_t, SharedParameterCount> seen{};
        int32_t viewportLocation = -1;
        int32_t alphaFuncLocation = -1;
        int32_t alphaRefLocation = -1;
    };

    GlEffect(const std::string& effectPath, EffectFile effectFile, GlEffectPool& effectPool, GlStateManager& manager,
             bool clipControl);
    bool Build(std::string& reason);
    bool BuildTechnique(int32_t index, std::vector<Program>& out, std::string& reason);
    std::string StageSource(const EffectPass& pass, CodeStage stage) const;
    void Upload(Program& program);

    std::string path;
    EffectFile file;
    GlEffectPool& pool;
    GlStateManager& states;
    bool clipControl = false;
    int32_t technique = 0;
    std::vector<Program> programs;
    int32_t currentPass = -1;
    float viewportWidth = 1.0f;
    float viewportHeight = 1.0f;
};
