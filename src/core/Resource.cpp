// Resources and their libraries: names, touching, the device passes and aging.
#include "core/Resource.h"

#include "core/App.h"
#include "core/Paths.h"
#include "core/ResourceLibrary.h"
#include "platform/system/TextCase.h"

#include <algorithm>

std::string MakeResourceName(const std::string& fileName) { return MakeRelativePath(fileName); }

Resource::Resource(const std::string& fileName) : name(MakeResourceName(fileName)) {}

void Resource::Touch() {
    if (!IsLoaded()) {
        Load();
    }
    // A load that failed leaves the resource unloaded, so that callers can tell and the next use
    // tries again; stamping it would make it count as loaded with no data.
    if (IsLoaded()) {
        MarkLoaded();
    }
}

void Resource::MarkLoaded() {
    // 0 means "not loaded", so a load at clock time 0 is stamped 1.
    lastUse = App::Get().GetCurrentTime();
    if (lastUse == 0) {
        lastUse = 1;
    }
}

std::string ResourceLibrary::KeyOf(std::string name) {
    for (char& c : name) {
        c = Platform::ToLowerAscii(c);
    }
    return name;
}

ResourceLibrary::~ResourceLibrary() {
    // A resource may hold references on others of its library (a model copy holds the model it was made
    // from), so the ones that nothing else holds go first, and each round frees what the last released.
    bool freed = true;
    while (freed) {
        freed = false;
        for (auto& resource : resources) {
            if (resource != nullptr && resource->GetRefCount() <= 1) {
                resource.reset();
                freed = true;
            }
        }
    }
    resources.clear();
    unnamed.clear();
    unnamedCount = 0;
    firstFree = 0;
    names = {};
}

Resource* ResourceLibrary::Find(const std::string& name) const {
    const size_t* found = names.Find(KeyOf(MakeResourceName(name)));
    return found != nullptr ? resources[*found].get() : nullptr;
}

Resource* ResourceLibrary::Add(std::unique_ptr<Resource> resource) {
    if (resource == nullptr) {
        return nullptr;
    }
    Resource* added = resource.get();
    const size_t index = Place(std::move(resource), true);
    names[KeyOf(added->GetName())] = index;
    return added;
}

Resource* ResourceLibrary::Hold(std::unique_ptr<Resource> resource) {
    if (resource == nullptr) {
        return nullptr;
    }
    Resource* held = resource.get();
    Place(std::move(resource), false);
    return held;
}

size_t ResourceLibrary::Place(std::unique_ptr<Resource> resource, bool named) {
    size_t index = std::min(firstFree, resources.size());
    while (index < resources.size() && resources[index] != nullptr) {
        ++index;
    }
    firstFree = index + 1;
    if (index == resources.size()) {
        resources.push_back(nullptr);
        unnamed.push_back(false);
    }
    resource->AddRef();
    resources[index] = std::move(resource);
    unnamed[index] = !named;
    unnamedCount += named ? 0 : 1;
    return index;
}

void ResourceLibrary::Delete(size_t index) {
    if (unnamed[index]) {
        unnamed[index] = false;
        --unnamedCount;
    } else {
        // Only the entry of this resource is forgotten: a later resource may have taken its name.
        const std::string key = KeyOf(resources[index]->GetName());
        const size_t* named = names.Find(key);
        if (named != nullptr && *named == index) {
            names.Erase(key);
        }
    }
    resources[index].reset();
    firstFree = std::min(firstFree, index);
}

void ResourceLibrary::OnDeviceLost() {
    for (auto& resource : resources) {
        if (resource != nullptr) {
            resource->OnDeviceLost();
        }
    }
}

void ResourceLibrary::OnDeviceReset() {
    for (auto& resource : resources) {
        if (resource != nullptr) {
            resource->OnDeviceReset();
        }
    }
}

void ResourceLibrary::Age(uint32_t threshold) {
    for (size_t index = 0; index < resources.size(); ++index) {
        std::unique_ptr<Resource>& resource = resources[index];
        if (resource == nullptr || resource->GetRefCount() != 1) {
            continue;
        }
        if (resource->IsDisposable()) {
            Delete(index);
        } else if (resource->IsLoaded() && resource->GetLastUse() < threshold) {
            resource->Unload();
        }
    }
}
