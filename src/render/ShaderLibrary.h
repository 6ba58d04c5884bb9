// The getters of the App's shader library: every effect file of the shader folder is one shared shader,
// found by name without regard to case and never aged. Only the hardware device makes shaders, through
// the maker it installs in the App (App::SetShaderMaker); without one there are none.
#pragma once

#include <string>

class Shader;

// The shared shader of an effect file: found in the shader library, or made, compiled and added; made
// ready on the current device either way. Null, without touching the library, when there is no
// hardware device.
Shader* GetShader(const std::string& fileName);
// Compiles every effect file of the shader folder through GetShader, so that every effect is ready (or
// the program has ended on a broken one) before the first frame.
void PreloadShaders();
