// The App's model library: shared models by file name, generated models and keyed private copies.
#include "render/ModelLibrary.h"

#include "core/App.h"
#include "render/Model.h"

#include <vector>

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
        App::Get().FatalError("Attempt to create duplicate model %s", name.c_str());
        // Only while shutting down does the fatal path return; nobody may take the other model's name.
        return nullptr;
    }
    auto model = std::make_unique<Model>(name);
    model->InitEmpty();
    return static_cast<Model*>(library->Add(std::move(model)));
}

std::string ModelInstanceKey(const std::string& name, const std::string& instance) { return name + "|" + instance; }

Model* GetModelInstance(const std::string& name, const std::string& instance) {
    ResourceLibrary* library = Library("GetModelInstance");
    if (library == nullptr) {
        return nullptr;
    }
    const bool fresh = instance.empty();
    const std::string key = ModelInstanceKey(name, fresh ? std::to_string(App::Get().NextNameNumber()) : instance);
    // Only a named copy can be asked for again. A fresh number always makes a new copy, whatever may have
    // taken its key.
    auto* copy = fresh ? nullptr : static_cast<Model*>(library->Find(key));
    if (copy != nullptr && copy->IsLoaded()) {
        return copy;
    }
    Model* base = GetModel(name);
    if (base == nullptr) {
        return nullptr;
    }
    if (copy == nullptr) {
        // Nobody can ask for a fresh copy by its key, so it takes no place among the library's names.
        auto made = std::make_unique<Model>(key);
        copy = static_cast<Model*>(fresh ? library->Hold(std::move(made)) : library->Add(std::move(made)));
    }
    // A copy that aging unloaded has no file to reload from: it is made again from its base.
    copy->CopyFrom(*base);
    return copy;
}

void ReleaseModelInstances() {
    ResourceLibrary* library = App::Get().GetLibrary(App::ResourceKind::Model);
    if (library == nullptr) {
        return;
    }
    library->ForEach([](Resource& resource) {
        auto& model = static_cast<Model&>(resource);
        if (model.GetSource() != nullptr) {
            model.Unload();
        }
    });
}

bool ReloadModelFile(const std::string& name) {
    ResourceLibrary* library = Library("ReloadModelFile");
    auto* base = library != nullptr ? static_cast<Model*>(library->Find(name)) : nullptr;
    if (base == nullptr || !base->IsLoaded()) {
        return false;
    }
    // The copies share the shared model's buffers: they let go of them before it reads the file again.
    std::vector<Model*> copies;
    library->ForEach([&](Resource& resource) {
        auto& model = static_cast<Model&>(resource);
        if (model.GetSource() == base) {
            copies.push_back(&model);
        }
    });
    for (Model* copy : copies) {
        copy->Unload();
    }
    base->Unload();
    base->Touch();
    for (Model* copy : copies) {
        copy->CopyFrom(*base);
    }
    return true;
}
