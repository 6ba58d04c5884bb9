// The handle that names an engine object across frames and in documents: the entry of the object in
// the App's control table and the generation stamp the object received when it was made. A handle
// whose stamp no longer matches its entry resolves to nothing.
#pragma once

#include "core/Forward.h"

#include <cstdint>

struct Handle {
    int32_t Index = -1;
    uint32_t Magic = 0;

    bool IsNull() const { return Index == -1 && Magic == 0; }

    // Documents keep a handle as the two keys "Index" and "Magic"; each reads as 0 when missing.
    void Write(Persist& writer) const;
    void Read(Persist& reader);
    friend bool operator==(const Handle&, const Handle&) = default;
};

// The handle that names no object.
constexpr Handle NullHandle{-1, 0};

// The handle of a control, the null handle for none.
Handle MakeHandle(const Control* control);
inline Handle HandleOf(const Control* control) { return MakeHandle(control); }

// The live control a handle names in the App's table, or null when it names nothing (any more).
Control* ResolveHandle(Handle handle);

// The live scene object a handle names, or null when the control is missing or is no scene object
// (the Scene, the View's engine part, a tool or an effect). A template so that this floor needs only
// the declaration of Object; callers include the Object header and use the default.
class Object;
template <class T = Object> T* ResolveObjectHandle(Handle handle);
