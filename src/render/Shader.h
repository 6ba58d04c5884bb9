// A shader: one effect file of the shader folder made ready on the hardware device, shared by name through
// the App's shader library (GetShader in ShaderLibrary.h) and never aged. It compiles when it is made, picks the first
// technique that the device can run, and runs that technique's passes around draws. Every operation loads
// it first when it is not resident. Only the hardware device makes shaders; with the software device there
// are none.
#pragma once

#include "core/Resource.h"

#include <cstdint>
#include <string>

class Shader : public Resource {
public:
    explicit Shader(const std::string& fileName) : Resource(fileName) {}

    // Opens the technique and returns its number of passes.
    virtual int32_t Begin() = 0;
    virtual void BeginPass(int32_t pass) = 0;
    // Sends the parameter values that changed since the pass began or last committed.
    virtual void CommitChanges() = 0;
    virtual void EndPass() = 0;
    virtual void End() = 0;
    virtual int32_t PassCount() = 0;
    // The technique in use; empty while nothing is compiled.
    virtual std::string GetTechniqueName() = 0;
    // Whether a file (its own or the default effect) was compiled.
    virtual bool IsCompiled() const = 0;
};
