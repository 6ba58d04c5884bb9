// What the App asks of the hardware device for its shader library: the device side makes the shaders of
// its effects and tells a shader from the plain resource that the library keeps. The App stands below the
// renderer, so it knows shaders only through this interface.
#pragma once

#include "core/Resource.h"

#include <memory>
#include <string>

class Shader;

class ShaderMaker {
public:
    virtual ~ShaderMaker() = default;

    // A new shader of the effect file, compiled (or standing in with the default effect when the file is
    // missing or does not compile); the App adds it to its shader library.
    virtual std::unique_ptr<Resource> MakeShader(const std::string& fileName) = 0;
    // The shader that a resource of the shader library is, made ready on this maker's device.
    virtual Shader* ToShader(Resource* resource) = 0;
    // Shutdown is releasing the effect pool: the device lets go of its references to shaders, which the
    // libraries delete next.
    virtual void ReleaseShaders() = 0;
};
