/*
 * Reads effect definitions from the data folder into a list and makes new effects from them on
 * request. Load empties the list and appends one entry for each file that parses, under the file's
 * bare name. CreateEffect walks the entries in that same order, lets "Type" choose the class and
 * hands the entry's keys and the start position to the new object. The list is the only state, so
 * before Load a lookup finds only what AddEntry has put there.
 */
#include "objects/ambient/EffectLibrary.h"

#include "core/App.h"
#include "core/DataFileSystem.h"
#include "core/Paths.h"
#include "document/ClassIds.h"
#include "objects/ambient/LightEffect.h"
#include "objects/ambient/ParticleEmitter.h"
#include "objects/ambient/SoundEffect.h"
#include "platform/system/TextCase.h"

namespace {

// The file name of a data path without its folder and extension.
std::string EntryName(const std::string& path) {
    // Either kind of slash ends the folder part, and only the last dot is cut:
    // "data\effect\a.b.txt" gives "a.b".
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

// The cast is unchecked: it relies on the class id making exactly a T. A null result stays null,
// which CreateEffect tests for.
template <class T> T* CreateOf() { return static_cast<T*>(App::Get().CreateControl(T::ClassId)); }

} // namespace

bool EffectLibrary::Load() {
    Clear();
    DataFileSystem* files = DataFileSystem::Current();
    if (files == nullptr) {
        return true;
    }
    std::vector<std::string> paths;
    files->List(FileKind::Text, Folder, paths);
    for (const std::string& path : paths) {
        PropertyList properties;
        if (properties.Load(path.c_str())) {
            AddEntry(EntryName(path), std::move(properties));
        }
    }
    return true;
}

void EffectLibrary::AddEntry(std::string name, PropertyList properties) {
    entries.push_back({std::move(name), std::move(properties)});
}

Effect* EffectLibrary::CreateEffect(const char* name, const Vec3& position, const Vec3& direction) {
    if (name == nullptr) {
        return nullptr;
    }
    for (const EffectLibraryEntry& entry : entries) {
        // A match does not end the search by itself; only an effect actually made returns.
        if (!Platform::EqualNoCase(entry.name, name)) {
            continue;
        }
        std::string type;
        entry.properties.GetString("Type", type, "");
        if (Platform::EqualNoCase(type, "Particle")) {
            if (auto* emitter = CreateOf<ParticleEmitter>()) {
                emitter->LoadEffect(entry.properties, position, direction);
                return emitter;
            }
        } else if (Platform::EqualNoCase(type, "Light")) {
            if (auto* light = CreateOf<LightEffect>()) {
                light->LoadEffect(entry.properties, position, direction);
                return light;
            }
        } else if (Platform::EqualNoCase(type, "Sound")) {
            if (auto* sound = CreateOf<SoundEffect>()) {
                sound->LoadProperties(entry.properties, position);
                return sound;
            }
        }
        // Unknown types make nothing; a later definition of the name may.
    }
    return nullptr;
}
