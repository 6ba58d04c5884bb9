// The in-memory settings store. Key and value names compare without regard to case, as the desktop
// store's do.
#include "app/core/SettingsBackend.h"

#include <algorithm>
#include <cctype>

namespace {

// The lambda takes unsigned char because tolower is undefined for negative values, which plain
// char can hold for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Leaves the value untouched when the id is absent, so the caller's variable keeps what it held
// before the call.
template <class Map, class Value>
bool Lookup(const Map& map, const typename Map::key_type& id, Value& value) {
    auto found = map.find(id);
    if (found == map.end()) {
        return false;
    }
    value = found->second;
    return true;
}

} // namespace

// Every getter and setter builds its id here, which is what makes the lookups ignore case: key
// "View" with name "Width" finds what "VIEW" and "width" stored. The scope is part of the id, so
// the same key and name can hold separate values in different scopes.
MemorySettingsBackend::Id MemorySettingsBackend::MakeId(SettingsScope scope, const std::string& key,
                                                        const std::string& name) {
    return {scope, Lower(key), Lower(name)};
}

// Searches the integers alone. A name that currently holds a string or binary value gives false;
// nothing is converted.
bool MemorySettingsBackend::GetInt(SettingsScope scope, const std::string& key, const std::string& name,
                                   int32_t& value) const {
    return Lookup(ints, MakeId(scope, key, name), value);
}

bool MemorySettingsBackend::GetString(SettingsScope scope, const std::string& key, const std::string& name,
                                      std::string& value) const {
    return Lookup(strings, MakeId(scope, key, name), value);
}

bool MemorySettingsBackend::GetBinary(SettingsScope scope, const std::string& key, const std::string& name,
                                      std::vector<uint8_t>& value) const {
    return Lookup(binaries, MakeId(scope, key, name), value);
}

// A value of one type replaces a value of another under the same name.
void MemorySettingsBackend::SetInt(SettingsScope scope, const std::string& key, const std::string& name,
                                   int32_t value) {
    // The three setters keep one rule: an id is in at most one of the three maps. Without the
    // erasures, a getter of the former type would still find the old value. Erasing an absent id
    // does nothing.
    Id id = MakeId(scope, key, name);
    strings.erase(id);
    binaries.erase(id);
    ints[id] = value;
}

void MemorySettingsBackend::SetString(SettingsScope scope, const std::string& key, const std::string& name,
                                      const std::string& value) {
    Id id = MakeId(scope, key, name);
    ints.erase(id);
    binaries.erase(id);
    strings[id] = value;
}

void MemorySettingsBackend::SetBinary(SettingsScope scope, const std::string& key, const std::string& name,
                                      const std::vector<uint8_t>& value) {
    Id id = MakeId(scope, key, name);
    ints.erase(id);
    strings.erase(id);
    binaries[id] = value;
}
