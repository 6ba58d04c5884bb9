// What the shader library asks of the hardware device: the device side makes the shaders of its effects
// and makes a shader of the library ready on itself. The App, which stands below the renderer, holds the
// maker and asks it to let go of the shaders at shutdown.
#pragma once

#include "core/Resource.h"

#include <memory>
#include <string>

class Shader;

class ShaderMaker {
public:
    virtual ~ShaderMaker() = default;

    // A new shader of the effect file, compiled (or standing in with the default effect when the file is
    // missing or does not compile); the shader library adds it.
    virtual std::unique_ptr<Resource> MakeShader(const std::string& fileName) = 0;
    // Makes a shader of the library ready on this maker's device; one that an earlier device made is taken
    // over.
    virtual void MakeReady(Shader& shader) = 0;
    // Shutdown is releasing the effect pool: the device lets go of its references to shaders, which the
    // libraries delete next.
    virtual void ReleaseShaders() = 0;
};
