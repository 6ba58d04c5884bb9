// The settings store: keys named by backslash paths ("Software\Tessaly\Quillmere\Settings") holding
// named values of three types, an unsigned 32-bit integer, a text and a byte string. There are two
// stores: the user's, in the per-user settings folder, and the machine's, beside the installed programs,
// which the installer writes and the programs read.
//
// Contract:
// - Key paths and value names compare without regard to case (ASCII letters) and keep the case in which
//   they were first written. A key exists when it was created or when a key below it exists.
// - Every call reads the store afresh, and every change is on disk when the call returns: the whole store
//   is written to a temporary file beside it, flushed to the disk, then renamed over it. A crash or a kill
//   at any moment leaves either the old or the new store, never a mixture.
// - A store that cannot be read as one is logged and read as empty; the next change keeps the damaged
//   file as NAME.corrupt and writes a fresh store in its place. Reading never changes the file. Nothing
//   here is fatal; failures are results, and writing failures are logged.
// - A key opened for reading refuses changes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class SettingsScope { User, Machine };

enum class SettingsType { Integer, String, Binary };

struct SettingsValue {
    SettingsType type = SettingsType::Binary;
    // An integer as four bytes, least significant first; a text's bytes without a terminator; the bytes.
    std::vector<uint8_t> data;

    size_t Size() const { return data.size(); }
    uint32_t AsInteger() const; // 0 unless the value is an integer
    std::string AsString() const;
};

class SettingsKey {
public:
    // Opens an existing key for reading; null when the key does not exist or the path is not valid.
    static std::unique_ptr<SettingsKey> Open(SettingsScope scope, std::string_view path);
    // Opens a key for reading and writing, creating it (on disk at once) when it does not exist; null
    // (logged) when the path is not valid or the store cannot be written.
    static std::unique_ptr<SettingsKey> Create(SettingsScope scope, std::string_view path);

    const std::string& GetPath() const { return keyPath; }

    // The value with its type and size; nothing when the value (or the key) does not exist.
    std::optional<SettingsValue> QueryValue(std::string_view name) const;
    // The integer value, or the fallback when it is missing or of another type.
    uint32_t GetInteger(std::string_view name, uint32_t fallback) const;
    // True with the whole text or the bytes when the value exists with that type.
    bool GetString(std::string_view name, std::string* text) const;
    bool GetBinary(std::string_view name, std::vector<uint8_t>* bytes) const;

    // Writes a value, replacing one of the same name whatever its type; true when it is on disk.
    bool SetInteger(std::string_view name, uint32_t value);
    bool SetString(std::string_view name, std::string_view text);
    bool SetBinary(std::string_view name, std::span<const uint8_t> bytes);
    // Deletes a value; true when it existed and the store was written.
    bool DeleteValue(std::string_view name);

    // The names of the key's values in the order they were first written.
    std::vector<std::string> GetValueNames() const;

private:
    SettingsKey(SettingsScope keyScope, std::string store, std::string path, bool canWrite)
        : scope(keyScope), storePath(std::move(store)), keyPath(std::move(path)), writable(canWrite) {}
    bool SetValue(std::string_view name, SettingsType type, std::span<const uint8_t> data);

    SettingsScope scope;
    std::string storePath;
    std::string keyPath;
    bool writable = false;
};

// The file that holds a scope's store: UserConfigFolder() + "user.settings", or "machine.settings" in
// the executable's folder. A test (or a tool that works on another installation) names a file of its own;
// an empty path restores the default.
std::string GetSettingsStorePath(SettingsScope scope);
void SetSettingsStorePath(SettingsScope scope, std::string path);

// Called, when set, after the temporary file is complete and flushed and before it is renamed over the
// store, with the temporary file's path. Tests use it to end the process at that moment.
using SettingsWriteHook = void (*)(const char* temporaryPath);
void SetSettingsWriteHook(SettingsWriteHook hook);

// The stores found damaged, and those a change could not be written to, since the last call: for telling
// the user, who hears of each store once a run.
struct SettingsStoreProblems {
    std::vector<std::string> damaged;
    std::vector<std::string> unwritten;
};
SettingsStoreProblems TakeSettingsStoreProblems();

} // namespace Platform
