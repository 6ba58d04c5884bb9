/*
 * Reads name=value lines into a list of pairs and parses a value only when a getter asks for it,
 * so keys can be asked for in any order. Loading by file name opens a stream and hands it to the
 * other overload, which appends to the pairs already held. The getters look names up through Find
 * and return whether the key is present, even when a number that is not finite made them use the
 * default.
 */
#include "core/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/DataFileSystem.h"
#include "core/DataStream.h"
#include "core/Persist.h"
#include "core/TextFormat.h"

bool PropertyList::Load(const char* fileName) {
    DataFileSystem* files = DataFileSystem::Current();
    ScopedDataStream stream = files && fileName ? files->Open(fileName, false) : nullptr;
    return stream && Load(*stream);
}

bool PropertyList::Load(DataStream& stream) {
    char line[Persist::LineCapacity];
    while (stream.ReadLine(line, sizeof line) > 0) {
        const char* text = SkipSpaces(line);
        if (text[0] == '/' && text[1] == '/') {
            continue;
        }
        const char* equals = std::strchr(text, '=');
        if (!equals) {
            // The load fails here, but the pairs of earlier lines stay in the list.
            return false;
        }
        // The first '=' splits the line: a=b=c gives the name a and the value b=c.
        pairs.emplace_back(std::string(text, equals), std::string(equals + 1));
    }
    return true;
}

const PropertyList::Pair* PropertyList::Find(const char* name) const {
    // The first match wins, so the earliest loaded of duplicate names counts.
    auto found =
        std::find_if(pairs.begin(), pairs.end(), [name](const Pair& pair) { return EqualNoCase(pair.first, name); });
    return found == pairs.end() ? nullptr : &*found;
}

// A number that is not finite reads as the default, with a warning, as in documents.
bool PropertyList::GetFloat(const char* name, float& out, float defaultValue) const {
    const Pair* pair = Find(name);
    out = pair ? ParseFloat(pair->second) : defaultValue;
    if (pair != nullptr && !std::isfinite(out)) {
        Persist::LogNonFinite(name, pair->second);
        out = defaultValue;
    }
    return pair != nullptr;
}

bool PropertyList::GetAngle(const char* name, float& out, float defaultValue) const {
    const Pair* pair = Find(name);
    const float degrees = pair ? ParseFloat(pair->second) : 0.0f;
    if (pair != nullptr && !std::isfinite(degrees)) {
        Persist::LogNonFinite(name, pair->second);
    }
    // Only the parsed value is converted: 90 becomes about 1.5708. The default passes through as
    // it is, so callers give it in radians.
    out = pair != nullptr && std::isfinite(degrees) ? float(double(degrees) * 0.017453292) : defaultValue;
    return pair != nullptr;
}

bool PropertyList::GetInt(const char* name, int32_t& out, int32_t defaultValue) const {
    const Pair* pair = Find(name);
    out = pair ? ParseInt(pair->second) : defaultValue;
    return pair != nullptr;
}

bool PropertyList::GetVec3(const char* name, Vec3& out, const Vec3& defaultValue) const {
    const Pair* pair = Find(name);
    if (!pair) {
        out = defaultValue;
        return false;
    }
    // Starting from out lets components the text lacks keep the caller's values: "1 2" over (7, 8,
    // 9) gives (1, 2, 9).
    float values[3] = {out.x, out.y, out.z};
    if (!AllFinite(values, ScanFloats(pair->second, values, 3))) {
        Persist::LogNonFinite(name, pair->second);
        out = defaultValue;
        return true;
    }
    out = Vec3(values[0], values[1], values[2]);
    return true;
}

bool PropertyList::GetBool(const char* name, bool& out, bool defaultValue) const {
    const Pair* pair = Find(name);
    // Negative numbers read as false, as zero does.
    out = pair ? ParseInt(pair->second) > 0 : defaultValue;
    return pair != nullptr;
}

bool PropertyList::GetString(const char* name, std::string& out, const char* defaultValue) const {
    const Pair* pair = Find(name);
    out = pair ? pair->second : (defaultValue ? defaultValue : "");
    return pair != nullptr;
}
