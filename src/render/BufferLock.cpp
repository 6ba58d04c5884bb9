/*
 * Locks a buffer on construction and unlocks it on destruction; the buffer is remembered only
 * after a successful lock, so Unlock never runs without one.
 */
#include "render/BufferLock.h"

#include "render/DeviceResult.h"

BufferLock::BufferLock(GpuBuffer* locked, uint32_t flags) {
    if (locked == nullptr) {
        return;
    }
    void* bits = nullptr;
    DeviceResult result = locked->Lock(0, 0, &bits, flags);
    if (Failed(result)) {
        ReportDeviceError(result, "BufferLock");
        return;
    }
    buffer = locked;
    data = bits;
}

BufferLock::~BufferLock() {
    if (buffer != nullptr) {
        buffer->Unlock();
    }
}
