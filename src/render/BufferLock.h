// The guard that holds a vertex or index buffer locked for as long as it lives and unlocks it on every way
// out. A failed lock is reported as a device error; the guard then holds no data and callers skip their work.
#pragma once

#include "render/GpuBuffer.h"

#include <cstdint>

class BufferLock {
public:
    // Locks the whole buffer; a null buffer gives an empty guard without a report.
    explicit BufferLock(GpuBuffer* buffer, uint32_t flags = 0);
    ~BufferLock();

    BufferLock(const BufferLock&) = delete;
    BufferLock& operator=(const BufferLock&) = delete;

    bool IsLocked() const { return data != nullptr; }
    template <class T> T* As() const { return static_cast<T*>(data); }
    uint32_t GetLength() const { return buffer != nullptr ? buffer->GetLength() : 0; }

private:
    GpuBuffer* buffer = nullptr;
    void* data = nullptr;
};
