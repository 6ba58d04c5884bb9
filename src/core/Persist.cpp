/*
 * Reads and writes documents as lines of "name=value" over a DataStream. Reading follows the order
 * of the lines: a reader takes the next line if it carries its name, and otherwise puts the stream
 * back and gives the default, so keys must be asked for in the order in which they stand. The
 * typed readers rest on TakeValue and the typed writers on Write. Beside this it keeps a map from
 * stored handles to object handles, a count of values that were not finite, and the first reason
 * given for damage.
 */
#include "core/Persist.h"

#include <algorithm>
#include <cmath>

#include "core/App.h"
#include "core/DataStream.h"
#include "core/TextFormat.h"
#include "platform/system/Utf8.h"

namespace {

// Whether a line carries the name: it begins with the name (without regard to case) and '='
// follows at once.
bool LineCarries(const char* line, uint32_t length, std::string_view name) {
    // The length test comes first, so that the index stays inside the line. Looking for '=' right
    // after the name keeps "Pos" from matching "PosX=1".
    return length > name.size() && line[name.size()] == '=' && StartsWithNoCase(std::string_view(line, length), name);
}

} // namespace

Persist::Persist(DataStream* target) : stream(target) {}

Persist::~Persist() = default;

bool Persist::TakeValue(const char* name, char (&line)[LineCapacity], const char*& value) {
    // The place is noted before the read, since a mismatch must leave the line for the next
    // reader. An empty line or the end gives length 0 and counts as a mismatch.
    uint32_t start = stream->Tell();
    uint32_t length = stream->ReadLine(line, sizeof line);
    std::string_view key = name;
    if (!LineCarries(line, length, key)) {
        stream->Seek(start);
        return false;
    }
    // Points into the caller's line, past the '=', and is good only as long as that buffer.
    value = line + key.size() + 1;
    return true;
}

bool Persist::ReadValue(const char* name, char* destination, uint32_t capacity) {
    char line[LineCapacity];
    const char* value = nullptr;
    if (!TakeValue(name, line, value)) {
        return false;
    }
    if (capacity > 0) {
        CopyStringBounded(destination, value, capacity);
    }
    return true;
}

// The typed readers parse the value where the line holds it.

bool Persist::ReadFloat(const char* name, float& out, float defaultValue) {
    return ReadFloat(name, out, defaultValue, defaultValue);
}

bool Persist::ReadFloat(const char* name, float& out, float defaultValue, float nonFiniteValue) {
    char line[LineCapacity];
    const char* value = nullptr;
    bool found = TakeValue(name, line, value);
    // A missing key and a value that is infinite or not a number can have different fallbacks. The
    // second case still returns true, since its line was taken.
    out = found ? ParseFloat(value) : defaultValue;
    if (found && !std::isfinite(out)) {
        ReportNonFinite(name, value);
        out = nonFiniteValue;
    }
    return found;
}

bool Persist::ReadInt(const char* name, int32_t& out, int32_t defaultValue) {
    char line[LineCapacity];
    const char* value = nullptr;
    bool found = TakeValue(name, line, value);
    out = found ? ParseInt(value) : defaultValue;
    return found;
}

bool Persist::ReadUInt(const char* name, uint32_t& out, uint32_t defaultValue) {
    char line[LineCapacity];
    const char* value = nullptr;
    bool found = TakeValue(name, line, value);
    out = found ? static_cast<uint32_t>(ParseInt(value)) : defaultValue;
    return found;
}

bool Persist::ReadInt2(const char* name, int32_t out[2], const int32_t defaultValue[2]) {
    char line[LineCapacity];
    const char* value = nullptr;
    if (!TakeValue(name, line, value)) {
        std::copy(defaultValue, defaultValue + 2, out);
        return false;
    }
    ScanInts(value, out, 2);
    return true;
}

bool Persist::ReadFloats(const char* name, float* out, const float* defaultValue, int count) {
    char line[LineCapacity];
    const char* value = nullptr;
    if (!TakeValue(name, line, value)) {
        std::copy(defaultValue, defaultValue + count, out);
        return false;
    }
    // A value with a number that is not finite reads whole as the default: a vector or a matrix with
    // one such component is no more use than one made of them.
    if (!AllFinite(out, ScanFloats(value, out, count))) {
        ReportNonFinite(name, value);
        std::copy(defaultValue, defaultValue + count, out);
    }
    // True means that the key was there, even when its value was replaced by the default.
    return true;
}

bool Persist::ReadFloat2(const char* name, float out[2], const float defaultValue[2]) {
    return ReadFloats(name, out, defaultValue, 2);
}

bool Persist::ReadVec3(const char* name, Vec3& out, const Vec3& defaultValue) {
    // Starts from the present components, so that one the scan does not fill keeps its value
    // instead of being undefined.
    float values[3] = {out.x, out.y, out.z};
    const float defaults[3] = {defaultValue.x, defaultValue.y, defaultValue.z};
    bool found = ReadFloats(name, values, defaults, 3);
    out = Vec3(values[0], values[1], values[2]);
    return found;
}

bool Persist::ReadMatrix(const char* name, Matrix& out, const Matrix& defaultValue) {
    return ReadFloats(name, &out.m[0][0], &defaultValue.m[0][0], 16);
}

bool Persist::ReadBool(const char* name, bool& out, bool defaultValue) {
    char line[LineCapacity];
    const char* value = nullptr;
    bool found = TakeValue(name, line, value);
    out = found ? ParseInt(value) > 0 : defaultValue;
    return found;
}

bool Persist::ReadString(const char* name, std::string& out, const char* defaultValue) {
    char value[LineCapacity];
    // The extra byte is for the terminator; StringReadLimit + 1 must not exceed LineCapacity, the
    // size of value.
    bool found = ReadValue(name, value, StringReadLimit + 1);
    out = found ? value : (defaultValue ? defaultValue : "");
    return found;
}

bool Persist::ReadText(const char* name, std::string& out, const char* defaultValue) {
    bool found = ReadString(name, out, defaultValue);
    if (found) {
        std::replace(out.begin(), out.end(), TextNewline, '\n');
    }
    return found;
}

// Scans forward from the present place and returns to the start of the line that matched, ready
// for a typed reader. An empty line ends the scan as the end of the stream does. On failure the
// stream stays where the scan stopped, unlike in TakeValue, so a caller that wants to go on from
// the old place must note Tell first.
bool Persist::SeekKey(const char* name) {
    std::string_view key = name;
    char line[LineCapacity];
    uint32_t start = stream->Tell();
    uint32_t length = stream->ReadLine(line, sizeof line);
    while (length > 0 && !LineCarries(line, length, key)) {
        start = stream->Tell();
        length = stream->ReadLine(line, sizeof line);
    }
    if (length == 0) {
        return false;
    }
    stream->Seek(start);
    return true;
}

uint32_t Persist::Tell() const { return stream->Tell(); }

void Persist::Seek(uint32_t position) { stream->Seek(position); }

bool Persist::CheckFileVersion(int32_t expected) {
    int32_t version = 0;
    // A missing key reads as 0, so an expected version of 0 would also match a document without
    // one.
    ReadInt("FileVersion", version, 0);
    return version == expected;
}

uint32_t Persist::Write(const char* name, std::string_view value) {
    size_t nameLength = std::char_traits<char>::length(name);
    // The line takes name and value plus 2 bytes for '=' and the newline; asking for 4 leaves 2 to
    // spare, so a written line also keeps within the limit of CheckLines. value must hold no
    // newline, which would start another line in the document.
    if (nameLength + value.size() + 4 > LineCapacity) {
        App::Get().FatalError("Persist string exceeds max length: name='%s'", name);
        return 0;
    }
    char line[LineCapacity];
    std::copy(name, name + nameLength, line);
    line[nameLength] = '=';
    std::copy(value.begin(), value.end(), line + nameLength + 1);
    line[nameLength + 1 + value.size()] = '\n';
    return stream->Write(line, uint32_t(nameLength + value.size() + 2));
}

void Persist::WriteFloat(const char* name, float value) { Write(name, FormatFloat(value)); }

void Persist::WriteInt(const char* name, int32_t value) { Write(name, FormatInt(value)); }

void Persist::WriteUInt(const char* name, uint32_t value) { Write(name, FormatUInt(value)); }

void Persist::WriteFloats(const char* name, const float* value, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            text += ',';
        }
        text += FormatFloat(value[i]);
    }
    Write(name, text);
}

void Persist::WriteVec3(const char* name, const Vec3& value) {
    const float values[3] = {value.x, value.y, value.z};
    WriteFloats(name, values, 3);
}

void Persist::WriteMatrix(const char* name, const Matrix& value) { WriteFloats(name, &value.m[0][0], 16); }

void Persist::WriteBool(const char* name, bool value) { Write(name, value ? "1" : "0"); }

std::string Persist::BoundString(const char* name, std::string_view value) const {
    // The cut falls between UTF-8 sequences, so it can keep a few bytes fewer than the limit.
    size_t kept = Platform::Utf8::CutLength(value, StringWriteLimit);
    if (kept < value.size()) {
        App::Get().Log("Persist::BoundString: string cut from %zu to %zu characters: name='%s'", value.size(), kept,
                       name);
    }
    return std::string(value.substr(0, kept));
}

void Persist::WriteString(const char* name, std::string_view value) { Write(name, BoundString(name, value)); }

void Persist::WriteText(const char* name, std::string_view value) {
    std::string text = BoundString(name, value);
    // The exchange is one character for one, so the bounded length still holds. A TextNewline
    // already in value reads back as a newline.
    std::replace(text.begin(), text.end(), '\n', TextNewline);
    Write(name, text);
}

void Persist::WriteFileVersion(uint32_t version) { WriteUInt("FileVersion", version); }

void Persist::MapObject(Handle stored, Handle object) {
    if (Handle* found = objects.Find(stored)) {
        // The old object leaves the ordered list before *found is overwritten, since its handle is
        // what the list is searched for. The new one goes to the end, so mapping a handle again
        // changes its place.
        std::erase(mappedInOrder, *found);
        *found = object;
    } else {
        objects[stored] = object;
    }
    mappedInOrder.push_back(object);
}

void Persist::UnmapObject(Handle stored) {
    if (const Handle* found = objects.Find(stored)) {
        // found points into objects, so it is used before the entry is erased.
        std::erase(mappedInOrder, *found);
        objects.Erase(stored);
    }
}

void Persist::ReportNonFinite(const char* name, std::string_view value) {
    ++nonFiniteCount;
    LogNonFinite(name, value);
}

void Persist::LogNonFinite(const char* name, std::string_view value) {
    // The value as it stands, cut short: a damaged line can be as long as a read takes.
    constexpr size_t Shown = 40;
    const std::string shown(value.substr(0, Shown));
    App::Get().Log("Persist::LogNonFinite: %s=%s%s is not a finite number, its default is used", name, shown.c_str(),
                   value.size() > Shown ? "..." : "");
}

void Persist::ReportDamage(std::string reason) {
    if (damage.empty()) {
        // The first reason stands. An empty one becomes "damaged", because an empty text means no
        // damage.
        damage = reason.empty() ? std::string("damaged") : std::move(reason);
    }
}

bool Persist::CheckLines(std::string_view text, std::string& reason) {
    if (text.empty()) {
        reason = "it is empty";
        return false;
    }
    if (text.back() != '\n') {
        reason = "it ends in the middle of a line";
        return false;
    }
    // A read takes at most LineCapacity - 1 characters; a longer line would be cut and the rest
    // taken for the next line.
    size_t line = 1;
    size_t start = 0;
    while (start < text.size()) {
        // The text ends in a newline, so find succeeds on each pass, and the last start equals the
        // size, which ends the loop.
        const size_t end = text.find('\n', start);
        const std::string_view content = text.substr(start, end - start);
        if (content.size() > LineCapacity - 1) {
            reason =
                "line " + std::to_string(line) + " is longer than " + std::to_string(LineCapacity - 1) + " characters";
            return false;
        }
        // The readers take the value as a C string, which a zero byte would end early.
        if (content.find('\0') != std::string_view::npos) {
            reason = "line " + std::to_string(line) + " holds a zero byte";
            return false;
        }
        start = end + 1;
        ++line;
    }
    return true;
}

Handle Persist::FindObject(Handle stored) const {
    const Handle* found = objects.Find(stored);
    return found == nullptr ? NullHandle : *found;
}
