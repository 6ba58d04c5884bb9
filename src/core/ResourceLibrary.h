// A library of the resources of one kind: finds them by name without regard to case, hands them
// out, passes device loss and reset on to them and unloads the ones nobody has used for a while.
#pragma once

#include "core/ProbedMap.h"
#include "core/Resource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ResourceLibrary {
public:
    ResourceLibrary() = default;
    virtual ~ResourceLibrary();

    ResourceLibrary(const ResourceLibrary&) = delete;
    ResourceLibrary& operator=(const ResourceLibrary&) = delete;

    // The resource of that name (made relative first), or null. Neither loads nor stamps it.
    virtual Resource* Find(const std::string& name) const;
    // Takes the resource, holds one reference on it and maps its name to it (replacing an older
    // mapping of the same name). Returns the resource.
    virtual Resource* Add(std::unique_ptr<Resource> resource);
    // Takes the resource and holds one reference on it without mapping its name, for one that nobody
    // can ask for by name (a private copy under a fresh number): Find never returns it, and it costs
    // no entry in the names. Aging and shutdown treat it as any other. Returns the resource.
    Resource* Hold(std::unique_ptr<Resource> resource);

    void OnDeviceLost();
    void OnDeviceReset();
    // Unloads every loaded resource that only the library holds and that was last used before the
    // threshold time, and deletes every disposable one that only the library holds (its entry is
    // reused by the next Add).
    void Age(uint32_t threshold);

    // Every resource in the library's order.
    template <class Visit> void ForEach(Visit visit) {
        for (auto& resource : resources) {
            if (resource != nullptr) {
                visit(*resource);
            }
        }
    }

    bool IsAging() const { return aging; }
    void SetAging(bool value) { aging = value; }
    // The resources found by their names, and the ones held under none.
    size_t GetCount() const { return names.size() + unnamedCount; }
    // The entries, the empty ones that Add reuses included.
    size_t GetSlotCount() const { return resources.size(); }

private:
    // The name as the map holds it: case is folded, so that names that differ only in ASCII case meet.
    static std::string KeyOf(std::string name);
    // Puts the resource in the first empty entry (growing the vector when there is none) with one
    // reference held, and returns the entry.
    size_t Place(std::unique_ptr<Resource> resource, bool named);
    // Empties the entry, forgetting the name of its resource when the name leads to it.
    void Delete(size_t index);

    // Entries can be empty; Add fills the first empty one before it grows the vector.
    std::vector<std::unique_ptr<Resource>> resources;
    // Beside each entry, whether Hold took its resource (so that no name leads to it).
    std::vector<bool> unnamed;
    size_t unnamedCount = 0;
    // No entry below this one is empty, so that Add need not look at every entry of a large library.
    size_t firstFree = 0;
    struct KeyHash {
        uint64_t operator()(const std::string& key) const { return std::hash<std::string>{}(key); }
    };
    ProbedMap<std::string, size_t, KeyHash> names;
    bool aging = true;
};
