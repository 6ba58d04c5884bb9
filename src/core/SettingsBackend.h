// The store behind the program's per-user and per-machine values: named integer, string and binary
// values under keys. The program uses the desktop's settings store; tests may keep values in memory.
#pragma once

#include "platform/system/SettingsStore.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using SettingsScope = Platform::SettingsScope;

// The per-user key of the program's options, and the per-machine key of the program, which holds the
// install folder as "Directory" (the clean-up tool reads the same key).
constexpr const char* UserSettingsKey = "Software\\Tessaly\\Quillmere\\Settings";
constexpr const char* MachineProgramKey = "Software\\Tessaly\\Quillmere";

class SettingsBackend {
public:
    virtual ~SettingsBackend() = default;

    // Each getter answers false, leaving the output alone, when the value does not exist or has
    // another type.
    virtual bool GetInt(SettingsScope scope, const std::string& key, const std::string& name, int32_t& value) const = 0;
    virtual bool GetString(SettingsScope scope, const std::string& key, const std::string& name,
                           std::string& value) const = 0;
    virtual bool GetBinary(SettingsScope scope, const std::string& key, const std::string& name,
                           std::vector<uint8_t>& value) const = 0;
    // Each setter answers whether the value is stored (false: it could not be written; the platform's
    // store tells the user once).
    virtual bool SetInt(SettingsScope scope, const std::string& key, const std::string& name, int32_t value) = 0;
    virtual bool SetString(SettingsScope scope, const std::string& key, const std::string& name,
                           const std::string& value) = 0;
    virtual bool SetBinary(SettingsScope scope, const std::string& key, const std::string& name,
                           const std::vector<uint8_t>& value) = 0;

    // The integer value, or the default when there is none.
    int32_t GetIntOr(SettingsScope scope, const std::string& key, const std::string& name, int32_t fallback) const {
        int32_t value = fallback;
        return GetInt(scope, key, name, value) ? value : fallback;
    }
};

// The settings store of the platform layer, which keeps values across runs. A value that cannot be
// written is logged by the store, and the first such failure of a run is told to the user, once for
// each store.
class StoreSettingsBackend final : public SettingsBackend {
public:
    bool GetInt(SettingsScope scope, const std::string& key, const std::string& name, int32_t& value) const override;
    bool GetString(SettingsScope scope, const std::string& key, const std::string& name,
                   std::string& value) const override;
    bool GetBinary(SettingsScope scope, const std::string& key, const std::string& name,
                   std::vector<uint8_t>& value) const override;
    bool SetInt(SettingsScope scope, const std::string& key, const std::string& name, int32_t value) override;
    bool SetString(SettingsScope scope, const std::string& key, const std::string& name,
                   const std::string& value) override;
    bool SetBinary(SettingsScope scope, const std::string& key, const std::string& name,
                   const std::vector<uint8_t>& value) override;

private:
    static bool Written(bool stored, SettingsScope scope);
};

// Tells the user of the settings stores found damaged, and of stores that changes could not be written
// to, since the last call: each store once a run (the backend's own failed writes count too). The
// frames call it, so that it is told with the main window up.
void TellSettingsStoreProblems();

// Values kept in memory for the life of the object.
class MemorySettingsBackend final : public SettingsBackend {
public:
    bool GetInt(SettingsScope scope, const std::string& key, const std::string& name, int32_t& value) const override;
    bool GetString(SettingsScope scope, const std::string& key, const std::string& name,
                   std::string& value) const override;
    bool GetBinary(SettingsScope scope, const std::string& key, const std::string& name,
                   std::vector<uint8_t>& value) const override;
    bool SetInt(SettingsScope scope, const std::string& key, const std::string& name, int32_t value) override;
    bool SetString(SettingsScope scope, const std::string& key, const std::string& name,
                   const std::string& value) override;
    bool SetBinary(SettingsScope scope, const std::string& key, const std::string& name,
                   const std::vector<uint8_t>& value) override;

private:
    using Id = std::tuple<SettingsScope, std::string, std::string>;
    static Id MakeId(SettingsScope scope, const std::string& key, const std::string& name);

    std::map<Id, int32_t> ints;
    std::map<Id, std::string> strings;
    std::map<Id, std::vector<uint8_t>> binaries;
};
