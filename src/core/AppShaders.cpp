// The App's part in shaders: the effect pool it holds and lets go of at shutdown. The shader library's
// getters are the renderer's (render/ShaderLibrary.h).
#include "core/App.h"

#include "core/ShaderMaker.h"

void App::ReleaseEffectPool() {
    effectPool.reset();
    if (shaderMaker != nullptr) {
        shaderMaker->ReleaseShaders();
    }
}
