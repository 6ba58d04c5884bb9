/*
 * Looks a shader up by file name, makes and adds it on a miss, and readies it on every call;
 * preloading sends each listed effect file down that same path.
 */
#include "render/ShaderLibrary.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "core/ShaderMaker.h"
#include "render/Shader.h"

#include <vector>

Shader* GetShader(const std::string& fileName) {
    App& app = App::Get();
    ShaderMaker* maker = app.GetShaderMaker();
    ResourceLibrary* library = app.GetLibrary(App::ResourceKind::Shader);
    if (maker == nullptr || library == nullptr) {
        return nullptr;
    }
    Resource* found = library->Find(fileName);
    if (found == nullptr) {
        found = library->Add(maker->MakeShader(fileName));
    }
    // Covers a failed add as well as a failed make, before the maker dereferences the pointer.
    if (found == nullptr) {
        return nullptr;
    }
    // Only shader makers add to the shader library, so every resource in it is a shader.
    Shader* shader = static_cast<Shader*>(found);
    maker->MakeReady(*shader);
    return shader;
}

void PreloadShaders() {
    DataFileSystem* files = DataFileSystem::Current();
    // Without a maker GetShader would return null for every path, so the folder isn't listed.
    if (files == nullptr || App::Get().GetShaderMaker() == nullptr) {
        return;
    }
    std::vector<std::string> paths;
    files->List(FileKind::Effect, "data\\shader\\", paths);
    for (const std::string& path : paths) {
        GetShader(path);
    }
}
