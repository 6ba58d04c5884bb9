// The two settings backends: the platform's settings store, and values in memory. Key and value names
// compare without regard to case in both.
#include "core/SettingsBackend.h"

#include "core/App.h"
#include "core/Prompter.h"
#include "core/StringTable.h"

#include <algorithm>
#include <cctype>

namespace {

// Keeps settings in one of two places: three maps in memory, one for each value type, or the
// platform's settings store. The memory backend folds key and name to lower case into one id, and
// its setters always report success. The store backend opens the key anew on each call and passes
// the outcome of each write through Written, which warns the user of a failure.
// TellSettingsStoreProblems reports what the platform has collected, sharing the list of stores
// already told about, so that one store is not announced twice as unwritable.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// On a miss the caller's value is left as it was, so the result must be checked before the value
// is used.
template <class Map, class Value> bool Lookup(const Map& map, const typename Map::key_type& id, Value& value) {
    auto found = map.find(id);
    if (found == map.end()) {
        return false;
    }
    value = found->second;
    return true;
}

} // namespace

// The scope is part of the id, so the same key and name in two scopes are two values. "Gamma" and
// "GAMMA" in one scope and key are the same one.
MemorySettingsBackend::Id MemorySettingsBackend::MakeId(SettingsScope scope, const std::string& key,
                                                        const std::string& name) {
    return {scope, Lower(key), Lower(name)};
}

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
bool MemorySettingsBackend::SetInt(SettingsScope scope, const std::string& key, const std::string& name,
                                   int32_t value) {
    Id id = MakeId(scope, key, name);
    // Without these erases GetString or GetBinary would still find the value that the integer
    // replaced. Erasing an id that is absent does nothing.
    strings.erase(id);
    binaries.erase(id);
    ints[id] = value;
    return true;
}

bool MemorySettingsBackend::SetString(SettingsScope scope, const std::string& key, const std::string& name,
                                      const std::string& value) {
    Id id = MakeId(scope, key, name);
    // After this, GetInt for the same id returns false until an integer is set again.
    ints.erase(id);
    binaries.erase(id);
    strings[id] = value;
    return true;
}

bool MemorySettingsBackend::SetBinary(SettingsScope scope, const std::string& key, const std::string& name,
                                      const std::vector<uint8_t>& value) {
    Id id = MakeId(scope, key, name);
    ints.erase(id);
    strings.erase(id);
    binaries[id] = value;
    return true;
}

bool StoreSettingsBackend::GetInt(SettingsScope scope, const std::string& key, const std::string& name,
                                  int32_t& value) const {
    auto opened = Platform::SettingsKey::Open(scope, key);
    // A key that did not open is treated like a missing value, so the one test below covers both.
    // A value of another type also counts as missing and is not converted.
    std::optional<Platform::SettingsValue> stored = opened ? opened->QueryValue(name) : std::nullopt;
    if (!stored || stored->type != Platform::SettingsType::Integer) {
        return false;
    }
    value = static_cast<int32_t>(stored->AsInteger());
    return true;
}

bool StoreSettingsBackend::GetString(SettingsScope scope, const std::string& key, const std::string& name,
                                     std::string& value) const {
    auto opened = Platform::SettingsKey::Open(scope, key);
    // The key is tested first, so the value is asked for only when the key opened.
    return opened && opened->GetString(name, &value);
}

bool StoreSettingsBackend::GetBinary(SettingsScope scope, const std::string& key, const std::string& name,
                                     std::vector<uint8_t>& value) const {
    auto opened = Platform::SettingsKey::Open(scope, key);
    return opened && opened->GetBinary(name, &value);
}

namespace {

// A store whose settings cannot be written is told once a run, however many writes fail and through
// whichever way they were written.
std::vector<std::string> s_toldNotSaved;

// Paths are compared exactly, and each path not yet in the list brings one prompt.
void TellNotSaved(const std::string& storePath) {
    if (std::find(s_toldNotSaved.begin(), s_toldNotSaved.end(), storePath) == s_toldNotSaved.end()) {
        // Recorded before the prompt is shown, so a write that fails while the prompt is up finds
        // the path and does not open a second one.
        s_toldNotSaved.push_back(storePath);
        App::Get().ShowPrompt(StringId::SettingsNotSaved, storePath.c_str(),
                              PromptFlags::Ok | PromptFlags::IconWarning);
    }
}

} // namespace

// The store logs its own failures; a value that cannot be written lasts only as long as the program keeps
// it. The user learns of it once a run, with the store's file.
bool StoreSettingsBackend::Written(bool stored, SettingsScope scope) {
    // The outcome is returned unchanged, so each setter can hand it straight to its caller, prompt
    // or no prompt.
    if (!stored) {
        TellNotSaved(Platform::GetSettingsStorePath(scope));
    }
    return stored;
}

// Damaged stores are prompted for each time the platform reports them. Unwritten ones go through
// TellNotSaved, so a store that Written has already announced brings no second prompt.
void TellSettingsStoreProblems() {
    const Platform::SettingsStoreProblems problems = Platform::TakeSettingsStoreProblems();
    for (const std::string& damaged : problems.damaged) {
        App::Get().ShowPrompt(StringId::SettingsDamaged, damaged.c_str(), PromptFlags::Ok | PromptFlags::IconWarning);
    }
    for (const std::string& unwritten : problems.unwritten) {
        TellNotSaved(unwritten);
    }
}

bool StoreSettingsBackend::SetInt(SettingsScope scope, const std::string& key, const std::string& name, int32_t value) {
    // Writers call Create where the readers call Open. When it fails, the setter is not called and
    // the false result reaches Written like any failed write.
    auto opened = Platform::SettingsKey::Create(scope, key);
    // A negative number is passed on as its unsigned 32-bit form, -1 as 4294967295; GetInt casts
    // back to signed.
    return Written(opened && opened->SetInteger(name, static_cast<uint32_t>(value)), scope);
}

bool StoreSettingsBackend::SetString(SettingsScope scope, const std::string& key, const std::string& name,
                                     const std::string& value) {
    auto opened = Platform::SettingsKey::Create(scope, key);
    return Written(opened && opened->SetString(name, value), scope);
}

bool StoreSettingsBackend::SetBinary(SettingsScope scope, const std::string& key, const std::string& name,
                                     const std::vector<uint8_t>& value) {
    auto opened = Platform::SettingsKey::Create(scope, key);
    // The scope goes along so that Written can name the file of the store that failed.
    return Written(opened && opened->SetBinary(name, value), scope);
}
