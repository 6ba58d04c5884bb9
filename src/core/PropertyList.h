// A whole name=value file loaded into a list of pairs in file order, answering lookups by name in
// any order (names compared without regard to case; the first of duplicate names wins). Lines
// beginning with "//" (after blanks) are comments; an empty line ends the file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/Forward.h"
#include "geometry/Vector.h"

class PropertyList {
public:
    using Pair = std::pair<std::string, std::string>;

    // Loads a data file through the data file system in text mode and appends its pairs. False when
    // it does not open or a line has no '=' (the pairs before that line stay).
    bool Load(const char* fileName);
    // The same over an open stream, from its position.
    bool Load(DataStream& stream);

    const Pair* Find(const char* name) const;

    // Typed getters: true when the name is present; on a miss out is the default.
    bool GetFloat(const char* name, float& out, float defaultValue) const;
    // A value in degrees, given in radians; the default is taken as it is (already in radians).
    bool GetAngle(const char* name, float& out, float defaultValue) const;
    bool GetInt(const char* name, int32_t& out, int32_t defaultValue) const;
    bool GetVec3(const char* name, Vec3& out, const Vec3& defaultValue) const;
    bool GetBool(const char* name, bool& out, bool defaultValue) const;
    bool GetString(const char* name, std::string& out, const char* defaultValue) const;

    const std::vector<Pair>& GetPairs() const { return pairs; }

private:
    std::vector<Pair> pairs;
};
