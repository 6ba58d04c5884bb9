// The effect definitions the walkthrough's running effects are made from: lights, particle sprays,
// sounds and ripples, each a name=value list under data\effect\ naming its effect class in "Type".
// The library reads no definition and makes no effect, as no effect class is registered; lamps then
// give no light and water features no spray, and everything else works.
#pragma once

#include <cstddef>

class Effect;
struct Vec3;

class EffectLibrary {
public:
    // Reads the definitions; false when the library cannot be read. Without effect classes there is
    // nothing to read, which is no error.
    bool Load();
    void Clear();

    // A new effect of the kind the named definition gives, at the position and pointing along the
    // direction; null when no definition has that name.
    Effect* CreateEffect(const char* name, const Vec3& position, const Vec3& direction);

    size_t GetCount() const { return 0; }
};
