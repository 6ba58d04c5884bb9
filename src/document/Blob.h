// A byte buffer that owns a copy of its bytes: the state an undo needs beside a value text (the
// sharpness of every outline point, say), filled by Object::GetPropText and handed back to
// Object::SetProp on undo and redo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Blob {
public:
    // Replaces the buffer by a copy of size bytes.
    void Assign(const void* source, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(source);
        data.assign(bytes, bytes + (source != nullptr ? size : 0));
    }
    // The bytes (null when empty) and their number.
    const uint8_t* Get(size_t* size = nullptr) const {
        if (size != nullptr) {
            *size = data.size();
        }
        return data.empty() ? nullptr : data.data();
    }
    size_t GetSize() const { return data.size(); }
    bool IsEmpty() const { return data.empty(); }

private:
    std::vector<uint8_t> data;
};
