// A digest of bytes for the tests that hold what a build gives against what an earlier build gave: a
// change of one bit anywhere changes it, so that a float that moves by its last bit shows.
#pragma once

#include "render/BufferLock.h"
#include "render/GpuBuffer.h"

#include <cstddef>
#include <cstdint>

// 64-bit FNV-1a.
class Digest {
public:
    void Add(const void* bytes, size_t count) {
        const auto* p = static_cast<const uint8_t*>(bytes);
        for (size_t i = 0; i < count; ++i) {
            value = (value ^ p[i]) * 0x100000001B3ull;
        }
    }
    template <class T> void Add(const T& thing) { Add(&thing, sizeof thing); }
    // The bytes of a device buffer, read through a lock; nothing for none.
    void AddBuffer(GpuBuffer* buffer) {
        if (buffer == nullptr) {
            return;
        }
        BufferLock lock(buffer, LockReadOnly);
        if (lock.IsLocked()) {
            Add(lock.As<uint8_t>(), buffer->GetLength());
        }
    }
    uint64_t Get() const { return value; }

private:
    uint64_t value = 0xCBF29CE484222325ull;
};
