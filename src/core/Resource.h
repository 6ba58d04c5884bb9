// Shared resources: named, reference-counted data (textures, cube textures, shaders, models, sounds,
// previews) that load on first use, carry the time they were last used and are unloaded by their
// library's aging when nobody but the library holds them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

class Resource {
public:
    // The name is kept relative to the install folder, so that the absolute and the relative form of
    // one file name the same resource.
    explicit Resource(const std::string& fileName);
    virtual ~Resource() = default;

    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Around a reset of the render device: release device objects, then make them again.
    virtual void OnDeviceLost() {}
    virtual void OnDeviceReset() {}
    // Reads the data; on success calls MarkLoaded, so that the resource counts as loaded.
    virtual void Load() = 0;
    // Frees the data and calls MarkUnloaded.
    virtual void Unload() = 0;
    // Whether nobody can ask for the resource again once only its library holds it: a private copy or
    // a resource made in memory under a name of its own. Aging deletes such a resource instead of
    // unloading it, so that their number stays bounded however often objects make new ones.
    virtual bool IsDisposable() const { return false; }

    // Loads the resource when it is not loaded and stamps its last use. Every operation that needs
    // the data calls it first, so a resource that aging unloaded comes back on its next use.
    void Touch();

    const std::string& GetName() const { return name; }
    int32_t GetRefCount() const { return refCount; }
    uint32_t GetLastUse() const { return lastUse; }
    bool IsLoaded() const { return lastUse != 0; }

    // Counted references: the library holds one, every ResourceRef one more. A reference never
    // deletes a resource; only its library does: a disposable one at the aging after its last holder
    // let go, any other at shutdown.
    void AddRef() { ++refCount; }
    void ReleaseRef() { --refCount; }

protected:
    void MarkLoaded();
    void MarkUnloaded() { lastUse = 0; }

private:
    int32_t refCount = 0;
    uint32_t lastUse = 0;
    std::string name;
};

// The name under which a file is kept as a resource: relative to the install folder when it lies
// inside it.
std::string MakeResourceName(const std::string& fileName);

// A pointer to a resource that holds one reference on it.
template <class T = Resource> class ResourceRef {
public:
    ResourceRef() = default;
    ResourceRef(T* held) : resource(held) { Hold(); }
    ResourceRef(const ResourceRef& other) : resource(other.resource) { Hold(); }
    ResourceRef(ResourceRef&& other) noexcept : resource(std::exchange(other.resource, nullptr)) {}
    ~ResourceRef() { Release(); }

    ResourceRef& operator=(T* other) {
        if (other != resource) {
            // Hold the new one before dropping the old, which may be the same resource by another way.
            T* old = resource;
            resource = other;
            Hold();
            if (old != nullptr) {
                old->ReleaseRef();
            }
        }
        return *this;
    }
    ResourceRef& operator=(const ResourceRef& other) { return *this = other.resource; }
    ResourceRef& operator=(ResourceRef&& other) noexcept {
        if (this != &other) {
            Release();
            resource = std::exchange(other.resource, nullptr);
        }
        return *this;
    }

    void Release() {
        if (resource != nullptr) {
            resource->ReleaseRef();
            resource = nullptr;
        }
    }

    T* Get() const { return resource; }
    T* operator->() const { return resource; }
    explicit operator bool() const { return resource != nullptr; }

private:
    void Hold() {
        if (resource != nullptr) {
            resource->AddRef();
        }
    }

    T* resource = nullptr;
};
