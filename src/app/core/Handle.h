// The name of an engine object: its entry in the App's handle table and the generation stamp it
// received when it was made. A handle whose stamp no longer matches resolves to nothing.
#pragma once

#include <cstdint>

struct Handle {
    int32_t Index = -1;
    uint32_t Magic = 0;

    bool IsNull() const { return Index == -1 && Magic == 0; }
    friend bool operator==(const Handle& a, const Handle& b) { return a.Index == b.Index && a.Magic == b.Magic; }
    // Ordered by Index, then by Magic.
    friend bool operator<(const Handle& a, const Handle& b) {
        return a.Index != b.Index ? a.Index < b.Index : a.Magic < b.Magic;
    }
};

constexpr Handle NullHandle{-1, 0};
