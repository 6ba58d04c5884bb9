#include "render/ModelLibrary.h"

#include "app/core/App.h"
#include "render/Model.h"

namespace {

ResourceLibrary* Library(const char* function) {
    ResourceLibrary* library = App::Get().GetLibrary(App::ResourceKind::Model);
    if (library == nullptr) {
        App::Get().Log("%s: the resource libraries do not exist", function);
    }
    return library;
}

} // namespace

Model* GetModel(const std::string& name) {
    ResourceLibrary* library = Library("GetModel");
    if (library == nullptr) {
        return nullptr;
    }
    auto* model = static_cast<Model*>(library->Find(name));
    if (model == nullptr) {
        model = static_cast<Model*>(library->Add(std::make_unique<Model>(name)));
    }
    model->Touch();
    return model;
}

Model* CreateModel(const std::string& name) {
    ResourceLibrary* library = Library("CreateModel");
    if (library == nullptr) {
        return nullptr;
    }
    if (library->Find(name) != nullptr) {
        App::Get().Log("CreateModel: a model named %s exists already", name.c_str());
        return nullptr;
    }
    auto model = std::make_unique<Model>(name);
    model->InitEmpty();
    return static_cast<Model*>(library->Add(std::move(model)));
}

std::unique_ptr<Model> GetModelInstance(const std::string& name) {
    Model* loaded = GetModel(name);
    if (loaded == nullptr) {
        return nullptr;
    }
    auto copy = std::make_unique<Model>(name);
    copy->CopyFrom(*loaded);
    return copy;
}
