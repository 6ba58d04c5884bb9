// The effect definitions the walkthrough's running effects are made from: one name=value file per
// definition under data\effect\, named by its file name, whose "Type" chooses the effect class
// ("Particle", "Light" or "Sound") and whose other keys belong to that class. Start-up owns the one
// library; the scene reaches it through its services to start an effect by name.
#pragma once

#include "core/PropertyList.h"
#include "document/Forward.h"
#include "geometry/Forward.h"

#include <cstddef>
#include <string>
#include <vector>

struct EffectLibraryEntry {
    // The file name without folder and extension.
    std::string name;
    PropertyList properties;
};

class EffectLibrary {
public:
    static constexpr const char* Folder = "data\\effect\\";

    // Reads every definition file in listing order; a file that does not read as name=value lines is
    // left out, and a missing folder gives an empty library. Always true: a library with fewer
    // definitions only starts fewer effects.
    bool Load();
    void Clear() { entries.clear(); }

    // A new effect, not yet in any list, of the first definition of that name (without regard to case)
    // whose type makes one; null when none does. Sounds ignore the direction.
    Effect* CreateEffect(const char* name, const Vec3& position, const Vec3& direction);

    // Appends a definition, as Load does for each file.
    void AddEntry(std::string name, PropertyList properties);
    size_t GetCount() const { return entries.size(); }
    const std::vector<EffectLibraryEntry>& GetEntries() const { return entries; }

private:
    std::vector<EffectLibraryEntry> entries;
};
