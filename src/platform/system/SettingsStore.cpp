/*
 * Keeps typed settings in one text file per scope and gives access to them through SettingsKey
 * objects, which hold a store path and a key path but no values. A query reads and parses the
 * whole file again, so it sees what other keys or processes have saved meanwhile. A change loads
 * the file, alters the Store in memory and writes the whole text to a new file that is renamed
 * over the old one. A store that does not parse reads as empty, while one that cannot be read
 * makes the call fail. Store paths, the write hook and the lists of problems are shared by the
 * whole process.
 */
#include "platform/system/SettingsStore.h"

#include "platform/system/SafeFile.h"

#include "platform/system/Diagnostics.h"
#include "platform/system/FileSystem.h"
#include "platform/system/System.h"
#include "platform/system/SystemLocal.h"
#include "platform/system/TextCase.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// The store is a text file, one key per section and one value per line, so that a person can read it:
//
//   Quillmere settings 1
//   [Software\Tessaly\Quillmere\Settings]
//   "Metric"=int:0
//   "Directory"=text:"/opt/quillmere"
//   "AppWindow"=bytes:2c000000...
//
// Names and texts are quoted; a backslash escapes '\', '"', newline (n), carriage return (r), tab (t) and
// any other control byte as xHH. Other bytes, UTF-8 included, stand as they are.

namespace Platform {

namespace {

// ParseStore compares the first line with this text in full, so a store with any other first line,
// even one with a carriage return at its end, counts as damaged.
constexpr std::string_view s_header = "Quillmere settings 1";

// One line of a section. The type in value decides how the bytes are written: Integer data is four
// bytes, lowest first, and String data is the text without a terminating zero.
struct StoredValue {
    std::string name;
    SettingsValue value;
};

// One section of the file. The path is the full one from the root, since keys are not nested: a
// section "A\B" may stand without any section "A", which KeyExists then reports as existing while
// FindKey returns null.
struct StoredKey {
    std::string path;
    std::vector<StoredValue> values;
};

// The vectors keep the order of the file and FormatStore writes them in that order, so a change
// leaves the other lines where they were.
struct Store {
    std::vector<StoredKey> keys;
};

// Indexed by the integer value of SettingsScope. An empty entry means that GetSettingsStorePath
// works out the usual place.
std::string s_storePaths[2];
SettingsWriteHook s_writeHook = nullptr;

// A key path is one or more non-empty names joined by backslashes, without control characters.
bool IsValidKeyPath(std::string_view path) {
    // An empty name would arise from a backslash at either end or from two in a row: "\A", "A\"
    // and "A\\B" are refused, "A\B" passes.
    if (path.empty() || path.front() == '\\' || path.back() == '\\' || path.find("\\\\") != std::string_view::npos) {
        return false;
    }
    // FormatStore writes the path between brackets without escapes, so a newline in it would break
    // the section line in two. A ']' does no harm, because ParseStore looks only at the last
    // character of the line.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

// Finds a section of exactly this path, not one implied by a deeper key. The pointer goes into
// store.keys and is void once a key is added there, which is why callers that add a key take the
// address again.
StoredKey* FindKey(Store& store, std::string_view path) {
    for (StoredKey& key : store.keys) {
        if (EqualNoCase(key.path, path)) {
            return &key;
        }
    }
    return nullptr;
}

bool KeyExists(const Store& store, std::string_view path) {
    for (const StoredKey& key : store.keys) {
        // A key also exists when a deeper one does. For "A", the stored "A\B" has a backslash at
        // index 1 and "A" before it, so it matches; "AB" has a 'B' there and does not. The size is
        // compared first so that the index stays within the stored path.
        if (EqualNoCase(key.path, path) || (key.path.size() > path.size() && key.path[path.size()] == '\\' &&
                                            EqualNoCase(std::string_view(key.path).substr(0, path.size()), path))) {
            return true;
        }
    }
    return false;
}

// The pointer goes into key.values and holds only until that vector grows or shrinks.
StoredValue* FindValue(StoredKey& key, std::string_view name) {
    for (StoredValue& value : key.values) {
        if (EqualNoCase(value.name, name)) {
            return &value;
        }
    }
    return nullptr;
}

// ---- Writing the text form.

void AppendQuoted(std::string& out, std::string_view bytes) {
    // The inverse of ParseQuoted: what is written here reads back byte for byte. Since newlines
    // are escaped, a value stays on one line, which ParseStore needs because it splits the text at
    // newlines before it looks at quotes.
    static const char* digits = "0123456789abcdef";
    out += '"';
    // The bytes are taken as unsigned so that those from 0x80 up, as in UTF-8, do not compare as
    // negative and fall under the control character test below.
    for (unsigned char c : bytes) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7f) {
                // The high four bits give the first digit and the low four the second: byte 0x1f
                // becomes \x1f.
                out += "\\x";
                out += digits[c >> 4];
                out += digits[c & 15];
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

// Builds the whole file in memory, so WriteStore has the complete text before its first write.
// Paths are expected to have passed IsValidKeyPath, as Open, Create and ParseStore see to.
std::string FormatStore(const Store& store) {
    static const char* digits = "0123456789abcdef";
    std::string out(s_header);
    out += '\n';
    for (const StoredKey& key : store.keys) {
        out += '[';
        out += key.path;
        out += "]\n";
        for (const StoredValue& stored : key.values) {
            AppendQuoted(out, stored.name);
            const std::vector<uint8_t>& data = stored.value.data;
            switch (stored.value.type) {
            case SettingsType::Integer:
                out += "=int:";
                // AsInteger gives 0 for data that is not four bytes long, so such an Integer is
                // stored as 0.
                out += std::to_string(stored.value.AsInteger());
                break;
            case SettingsType::String:
                out += "=text:";
                AppendQuoted(out, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
                break;
            case SettingsType::Binary:
                out += "=bytes:";
                for (uint8_t b : data) {
                    out += digits[b >> 4];
                    out += digits[b & 15];
                }
                break;
            }
            out += '\n';
        }
    }
    return out;
}

// ---- Reading the text form. Each reader moves `at` past what it read and returns false on bad input.

int HexDigit(char c) {
    // Takes capitals too, though the writers here produce small letters, so that a store edited by
    // hand still reads. Anything else gives -1, which callers must test before they combine two
    // digits.
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Expects `at` on the opening quote and leaves it just past the closing one, where the caller
// checks what follows. On failure *out may hold part of the text. A raw control byte is refused,
// since AppendQuoted never writes one; a line that ends before the closing quote fails too.
bool ParseQuoted(std::string_view line, size_t& at, std::string* out) {
    if (at >= line.size() || line[at] != '"') {
        return false;
    }
    out->clear();
    for (++at; at < line.size(); ++at) {
        unsigned char c = line[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
        if (c != '\\') {
            *out += char(c);
            continue;
        }
        // Steps from the backslash to the letter after it; a backslash that ends the line escapes
        // nothing and fails.
        if (++at >= line.size()) {
            return false;
        }
        switch (line[at]) {
        case '\\':
            *out += '\\';
            break;
        case '"':
            *out += '"';
            break;
        case 'n':
            *out += '\n';
            break;
        case 'r':
            *out += '\r';
            break;
        case 't':
            *out += '\t';
            break;
        case 'x': {
            // Both digits are checked against the end of the line before they are read. For \x1f
            // they give 1 and 15, hence byte 31.
            int high = at + 1 < line.size() ? HexDigit(line[at + 1]) : -1;
            int low = at + 2 < line.size() ? HexDigit(line[at + 2]) : -1;
            if (high < 0 || low < 0) {
                return false;
            }
            *out += char(high * 16 + low);
            // Leaves `at` on the second digit; the loop's own ++at then moves past it.
            at += 2;
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

// Reads the name, '=' and a type prefix, then demands that the rest of the line belongs to the
// value. On failure *stored may be half filled, which is harmless as ParseStore then gives up the
// whole store.
bool ParseValueLine(std::string_view line, StoredValue* stored) {
    size_t at = 0;
    if (!ParseQuoted(line, at, &stored->name) || at >= line.size() || line[at] != '=') {
        return false;
    }
    std::string_view rest = line.substr(at + 1);
    std::vector<uint8_t>& data = stored->value.data;
    if (rest.starts_with("int:")) {
        std::string_view digits = rest.substr(4);
        // Ten digits are enough for 4294967295, the largest 32-bit value, and keep the sum below
        // from overflowing 64 bits. Ten digits can still exceed 32 bits, hence the second check:
        // 4294967296 is refused.
        if (digits.empty() || digits.size() > 10) {
            return false;
        }
        uint64_t number = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') {
                return false;
            }
            number = number * 10 + uint64_t(c - '0');
        }
        if (number > 0xFFFFFFFFu) {
            return false;
        }
        stored->value.type = SettingsType::Integer;
        // Lowest byte first, as SetInteger stores and AsInteger reads it: 300 is 0x12c and becomes
        // 2c 01 00 00.
        data = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16), uint8_t(number >> 24)};
        return true;
    }
    if (rest.starts_with("text:")) {
        std::string text;
        size_t textAt = 0;
        std::string_view quoted = rest.substr(5);
        // The closing quote must be the last character, so text:"a"b is refused.
        if (!ParseQuoted(quoted, textAt, &text) || textAt != quoted.size()) {
            return false;
        }
        stored->value.type = SettingsType::String;
        data.assign(text.begin(), text.end());
        return true;
    }
    if (rest.starts_with("bytes:")) {
        std::string_view hex = rest.substr(6);
        // Two digits make a byte, so an odd count is damage; it also lets the loop read hex[i + 1]
        // without a check. No digits at all are valid and give an empty value.
        if (hex.size() % 2 != 0) {
            return false;
        }
        stored->value.type = SettingsType::Binary;
        data.clear();
        for (size_t i = 0; i < hex.size(); i += 2) {
            int high = HexDigit(hex[i]);
            int low = HexDigit(hex[i + 1]);
            if (high < 0 || low < 0) {
                return false;
            }
            data.push_back(uint8_t(high * 16 + low));
        }
        return true;
    }
    return false;
}

// One bad line fails the whole store, and the keys read before it are still in *store then, so the
// caller must clear them.
bool ParseStore(std::string_view text, Store* store) {
    store->keys.clear();
    size_t lineNumber = 0;
    StoredKey* current = nullptr;
    while (!text.empty()) {
        size_t end = text.find('\n');
        // Without a newline, end is npos and the line takes all that is left, so the last line
        // need not be terminated.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (lineNumber++ == 0) {
            if (line != s_header) {
                return false;
            }
            continue;
        }
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            // A lone "[" fails here, as its last character is not ']'. The line therefore has at
            // least two characters when 2 is taken from its length below.
            if (line.back() != ']') {
                return false;
            }
            std::string_view path = line.substr(1, line.size() - 2);
            if (!IsValidKeyPath(path)) {
                return false;
            }
            // A section that appears twice is merged into the first one.
            current = FindKey(*store, path);
            if (!current) {
                store->keys.push_back(StoredKey{std::string(path), {}});
                current = &store->keys.back();
            }
            continue;
        }
        StoredValue stored;
        // A value before any section has no key to go to and counts as damage.
        if (!current || !ParseValueLine(line, &stored)) {
            return false;
        }
        // Of two lines with the same name the later value wins, at the place and with the spelling
        // of the first.
        if (StoredValue* existing = FindValue(*current, stored.name)) {
            existing->value = std::move(stored.value);
        } else {
            current->values.push_back(std::move(stored));
        }
    }
    // An empty file has no header and so is damaged, unlike a missing file, which LoadStore takes
    // as an empty store.
    return lineNumber > 0;
}

// ---- The file.

enum class StoreUse { Read, Change };

// Stores found damaged and reported already, so that every read of a damaged store does not log again.
std::vector<std::string> s_reportedDamage;

// What the user is to hear of (TakeSettingsStoreProblems): each store once a run.
SettingsStoreProblems s_pending;
// Stores already noted in this run. They are kept apart from s_pending, which
// TakeSettingsStoreProblems empties, so that a store told of once is not noted again.
std::vector<std::string> s_toldDamaged;
std::vector<std::string> s_toldUnwritten;

void NoteProblem(std::vector<std::string>& told, std::vector<std::string>& pending, const std::string& path) {
    if (std::find(told.begin(), told.end(), path) == told.end()) {
        told.push_back(path);
        pending.push_back(path);
    }
}

// Reads the store; a missing file is an empty store. False (logged) only when the file exists and cannot
// be read, so that a store we could not see is never overwritten. A damaged store reads as empty; when it
// is about to be changed, the damaged file is first moved aside for whoever wants to look into it, and
// the change then writes a fresh store in its place. Reading alone leaves the file as it is.
bool LoadStore(const std::string& path, Store* store, StoreUse use) {
    store->keys.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a part of the path is not a folder, so no store can stand there
        // either.
        if (errno == ENOENT || errno == ENOTDIR) {
            return true;
        }
        Logf("LoadStore: cannot read %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            Logf("LoadStore: cannot read %s: %s", path.c_str(), std::strerror(errno));
            close(fd);
            return false;
        }
        if (count == 0) {
            break;
        }
        text.append(buffer, size_t(count));
    }
    close(fd);
    if (ParseStore(text, store)) {
        return true;
    }
    // ParseStore may have failed midway. Dropping the keys it had read keeps callers from taking,
    // and later saving, half a store as the whole.
    store->keys.clear();
    NoteProblem(s_toldDamaged, s_pending.damaged, path);
    if (use == StoreUse::Change) {
        std::string aside = path + ".corrupt";
        // The rename replaces an earlier ".corrupt" file, so only the latest damaged store is
        // kept. If it fails, the load still succeeds and the caller's save goes over the damaged
        // file.
        if (rename(path.c_str(), aside.c_str()) == 0) {
            Logf("LoadStore: %s is damaged; kept it as %s and wrote a new store", path.c_str(), aside.c_str());
        } else {
            Logf("LoadStore: %s is damaged and is replaced by a new store", path.c_str());
        }
        // Forgets the report, so that if the store is damaged again later, reading it logs once
        // more.
        std::erase(s_reportedDamage, path);
    } else if (std::find(s_reportedDamage.begin(), s_reportedDamage.end(), path) == s_reportedDamage.end()) {
        Logf("LoadStore: %s is damaged; reading it as empty until the next change replaces it", path.c_str());
        s_reportedDamage.push_back(path);
    }
    return true;
}

// write may take fewer bytes than asked, so the rest is offered again until none is left. A result
// of 0 counts as failure, as going on could loop forever.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t count = write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(size_t(count));
    }
    return true;
}

bool WriteStore(const std::string& path, const Store& store, mode_t newMode);

// Changes are saved through here rather than by WriteStore directly, so that a failed write is
// also noted for TakeSettingsStoreProblems.
bool SaveStore(const std::string& path, const Store& store, mode_t newMode) {
    if (WriteStore(path, store, newMode)) {
        return true;
    }
    NoteProblem(s_toldUnwritten, s_pending.unwritten, path);
    return false;
}

// Replaces the store in one step: a reader that opens the path finds the old text or the new,
// never a part. Until the rename any failure leaves the old file as it was and removes the new
// one.
bool WriteStore(const std::string& path, const Store& store, mode_t newMode) {
    std::string folder = FolderOf(path);
    if (folder.empty()) {
        folder = "./";
    }
    if (!MakeFolders(folder, 0700)) {
        Logf("WriteStore: cannot make the folder of %s", path.c_str());
        return false;
    }
    // A store that exists keeps its permissions (the machine's store must stay readable to every user).
    struct stat info {};
    // The mask keeps the permission bits and drops the file type. A store of mode 0640 stays 0640;
    // newMode counts only when there is none yet.
    mode_t mode = stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : newMode;
    // A store whose earlier write was killed before its rename left its new file beside it.
    RemoveLeftoverTemporaries(path);
    std::string temporary;
    int fd = CreateTemporaryBeside(path, temporary);
    if (fd < 0) {
        Logf("WriteStore: cannot write beside %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // The new file starts with mode 0600 and fchmod, which the umask does not touch, gives it the
    // final mode before it takes the store's place. fsync must come before the rename, or a crash
    // could leave the store's name on a file whose bytes never reached the disk.
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, FormatStore(store)) && fsync(fd) == 0;
    // Kept before close can overwrite errno with a result of its own.
    int error = errno;
    // close stands first so that it runs even when an earlier step failed; the other way round, &&
    // would skip it and leak the descriptor.
    ok = close(fd) == 0 && ok;
    // The hook sees the new file complete and closed but not yet renamed, while the path still
    // holds the old store.
    if (ok && s_writeHook) {
        s_writeHook(temporary.c_str());
    }
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        // When ok is still true it was the rename that failed, and its errno is read before unlink
        // can change it.
        error = ok ? errno : error;
        unlink(temporary.c_str());
        Logf("WriteStore: cannot write %s: %s", path.c_str(), std::strerror(error));
        return false;
    }
    // The rename is durable only once the folder's entry is on disk as well.
    SyncFolder(folder);
    return true;
}

// A new user's store is private to the user; the machine's must be readable by every user.
mode_t NewStoreMode(SettingsScope scope) { return scope == SettingsScope::Machine ? 0644 : 0600; }

} // namespace

// Gives 0 for another type or a wrong length, which looks the same as a stored 0; GetInteger
// checks the type first for that reason. The bytes 2c 01 00 00 give 0x2c + 0x100 = 300.
uint32_t SettingsValue::AsInteger() const {
    if (type != SettingsType::Integer || data.size() != 4) {
        return 0;
    }
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

std::string SettingsValue::AsString() const { return std::string(data.begin(), data.end()); }

// Returns null for a bad path, an unreadable store or a key that does not exist, and never writes.
// A key that is only implied by a deeper one opens too, but has no values. The key returned
// refuses SetValue and DeleteValue.
std::unique_ptr<SettingsKey> SettingsKey::Open(SettingsScope scope, std::string_view path) {
    if (!IsValidKeyPath(path)) {
        Logf("SettingsKey::Open: refused the key path \"%.*s\"", int(path.size()), path.data());
        return nullptr;
    }
    std::string storePath = GetSettingsStorePath(scope);
    Store store;
    if (storePath.empty() || !LoadStore(storePath, &store, StoreUse::Read) || !KeyExists(store, path)) {
        return nullptr;
    }
    return std::unique_ptr<SettingsKey>(new SettingsKey(scope, storePath, std::string(path), false));
}

// Opens the key for writing and adds its section if it does not exist. A key implied by a deeper
// one counts as existing, so nothing is written for it here and SetValue adds the section when the
// first value comes.
std::unique_ptr<SettingsKey> SettingsKey::Create(SettingsScope scope, std::string_view path) {
    if (!IsValidKeyPath(path)) {
        Logf("SettingsKey::Create: refused the key path \"%.*s\"", int(path.size()), path.data());
        return nullptr;
    }
    std::string storePath = GetSettingsStorePath(scope);
    Store store;
    // A damaged store has no keys, so loading it for a change always ends in writing a fresh one.
    if (storePath.empty() || !LoadStore(storePath, &store, StoreUse::Change)) {
        Logf("SettingsKey::Create: no store for %.*s", int(path.size()), path.data());
        return nullptr;
    }
    if (!KeyExists(store, path)) {
        store.keys.push_back(StoredKey{std::string(path), {}});
        if (!SaveStore(storePath, store, NewStoreMode(scope))) {
            return nullptr;
        }
    }
    return std::unique_ptr<SettingsKey>(new SettingsKey(scope, storePath, std::string(path), true));
}

std::optional<SettingsValue> SettingsKey::QueryValue(std::string_view name) const {
    Store store;
    if (!LoadStore(storePath, &store, StoreUse::Read)) {
        return std::nullopt;
    }
    StoredKey* key = FindKey(store, keyPath);
    StoredValue* stored = key ? FindValue(*key, name) : nullptr;
    if (!stored) {
        return std::nullopt;
    }
    // The value is moved out of the local Store, which is destroyed on return; a pointer into it
    // would not outlive this call.
    return std::move(stored->value);
}

// The fallback stands for a missing key or value, an unreadable store and a value of another type
// alike; a string "5" is not converted.
uint32_t SettingsKey::GetInteger(std::string_view name, uint32_t fallback) const {
    std::optional<SettingsValue> value = QueryValue(name);
    return value && value->type == SettingsType::Integer ? value->AsInteger() : fallback;
}

// On false *text is left as it was, so a caller can put its default there beforehand.
bool SettingsKey::GetString(std::string_view name, std::string* text) const {
    std::optional<SettingsValue> value = QueryValue(name);
    if (!value || value->type != SettingsType::String) {
        return false;
    }
    *text = value->AsString();
    return true;
}

bool SettingsKey::GetBinary(std::string_view name, std::vector<uint8_t>* bytes) const {
    std::optional<SettingsValue> value = QueryValue(name);
    if (!value || value->type != SettingsType::Binary) {
        return false;
    }
    *bytes = std::move(value->data);
    return true;
}

// The setters below all end here. The store is loaded afresh, so values saved since the key was
// opened are kept, and the file is rewritten even when the value is unchanged. If the store cannot
// be read nothing is written, as saving would lose what it holds.
bool SettingsKey::SetValue(std::string_view name, SettingsType type, std::span<const uint8_t> data) {
    if (!writable) {
        Logf("SettingsKey::Set: %s was opened for reading only", keyPath.c_str());
        return false;
    }
    Store store;
    if (!LoadStore(storePath, &store, StoreUse::Change)) {
        return false;
    }
    StoredKey* key = FindKey(store, keyPath);
    if (!key) {
        // The key may have been implied by a key below it only, or removed by someone else meanwhile.
        store.keys.push_back(StoredKey{keyPath, {}});
        key = &store.keys.back();
    }
    StoredValue* stored = FindValue(*key, name);
    if (!stored) {
        // Only a new value takes the caller's spelling of the name; an existing one keeps its own.
        key->values.push_back(StoredValue{std::string(name), {}});
        stored = &key->values.back();
    }
    stored->value.type = type;
    stored->value.data.assign(data.begin(), data.end());
    return SaveStore(storePath, store, NewStoreMode(scope));
}

bool SettingsKey::SetInteger(std::string_view name, uint32_t value) {
    // The shifts give the lowest byte first whatever the byte order of the machine, and exactly
    // the four bytes that AsInteger demands.
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return SetValue(name, SettingsType::Integer, bytes);
}

bool SettingsKey::SetString(std::string_view name, std::string_view text) {
    return SetValue(name, SettingsType::String,
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool SettingsKey::SetBinary(std::string_view name, std::span<const uint8_t> bytes) {
    return SetValue(name, SettingsType::Binary, bytes);
}

// False also when the value is not there, in which case no save is made. Removing the last value
// leaves the section, so the key still exists.
bool SettingsKey::DeleteValue(std::string_view name) {
    if (!writable) {
        Logf("SettingsKey::DeleteValue: %s was opened for reading only", keyPath.c_str());
        return false;
    }
    Store store;
    if (!LoadStore(storePath, &store, StoreUse::Change)) {
        return false;
    }
    StoredKey* key = FindKey(store, keyPath);
    StoredValue* stored = key ? FindValue(*key, name) : nullptr;
    if (!stored) {
        return false;
    }
    // The distance from the start of the vector turns the pointer that FindValue gave into the
    // iterator that erase needs.
    key->values.erase(key->values.begin() + (stored - key->values.data()));
    return SaveStore(storePath, store, NewStoreMode(scope));
}

// Names come in the order of the file. An empty list may mean no values, no such section or an
// unreadable store.
std::vector<std::string> SettingsKey::GetValueNames() const {
    std::vector<std::string> names;
    Store store;
    if (LoadStore(storePath, &store, StoreUse::Read)) {
        if (StoredKey* key = FindKey(store, keyPath)) {
            for (const StoredValue& stored : key->values) {
                names.push_back(stored.name);
            }
        }
    }
    return names;
}

// A path set by SetSettingsStorePath wins over the usual place. An empty result means that no
// folder was found, and Open and Create then return null.
std::string GetSettingsStorePath(SettingsScope scope) {
    const std::string& chosen = s_storePaths[int(scope)];
    if (!chosen.empty()) {
        return chosen;
    }
    if (scope == SettingsScope::User) {
        std::string folder = UserConfigFolder();
        // Joined without a '/', so the folder must already end in one; the machine's folder below
        // gets one if it lacks it, "/opt/quillmere" giving "/opt/quillmere/machine.settings".
        return folder.empty() ? std::string() : folder + "user.settings";
    }
    std::string folder = ExecutableDirectory();
    return folder.empty() ? std::string() : folder + (folder.back() == '/' ? "" : "/") + "machine.settings";
}

// An empty path brings back the usual place. Keys already open keep the store path they were made
// with.
void SetSettingsStorePath(SettingsScope scope, std::string path) { s_storePaths[int(scope)] = std::move(path); }

// Null turns the hook off.
void SetSettingsWriteHook(SettingsWriteHook hook) { s_writeHook = hook; }

// Hands over the problems noted since the last call and leaves the list empty, so each is
// delivered once.
SettingsStoreProblems TakeSettingsStoreProblems() { return std::exchange(s_pending, {}); }

} // namespace Platform
