// The App's shaders: the shader library's getter through the hardware device's maker, and the compiling
// of every effect file at start-up.
#include "core/App.h"

#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "core/ShaderMaker.h"

Shader* App::GetShader(const std::string& fileName) {
    ResourceLibrary* library = GetLibrary(ResourceKind::Shader);
    if (shaderMaker == nullptr || library == nullptr) {
        return nullptr;
    }
    Resource* found = library->Find(fileName);
    if (found == nullptr) {
        found = library->Add(shaderMaker->MakeShader(fileName));
    }
    return found != nullptr ? shaderMaker->ToShader(found) : nullptr;
}

void App::PreloadShaders() {
    DataFileSystem* files = DataFileSystem::Current();
    if (files == nullptr || shaderMaker == nullptr) {
        return;
    }
    std::vector<std::string> paths;
    files->List(FileKind::Effect, "data\\shader\\", paths);
    for (const std::string& path : paths) {
        GetShader(path);
    }
}

void App::ReleaseEffectPool() {
    effectPool.reset();
    if (shaderMaker != nullptr) {
        shaderMaker->ReleaseShaders();
    }
}
