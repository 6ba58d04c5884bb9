// Vertex and index buffers held in processor memory. A buffer is locked to fill or read it and unlocked
// before a draw uses it; the devices read the bytes directly. Index buffers hold 16-bit indices.
#pragma once

#include "render/DeferredRead.h"
#include "render/DeviceResult.h"

#include <cstdint>
#include <vector>

// Where a resource lives. Every pool is processor memory here; the pool still says whether a device
// reset must re-create the resource (Default) or not (Managed, SystemMemory).
enum class MemoryPool : int32_t { Default, Managed, SystemMemory };

// Usage flags of buffers and textures.
constexpr uint32_t UsageWriteOnly = 0x1;
constexpr uint32_t UsageDynamic = 0x2;
constexpr uint32_t UsageRenderTarget = 0x4;

// Lock flags.
constexpr uint32_t LockReadOnly = 0x1;
constexpr uint32_t LockDiscard = 0x2;

enum class IndexFormat : int32_t { Index16 };

class GpuBuffer {
public:
    GpuBuffer(uint32_t length, uint32_t usage, MemoryPool pool);
    // A deferred reader that keeps the bytes still has them until it finishes reading.
    virtual ~GpuBuffer();

    GpuBuffer(const GpuBuffer&) = delete;
    GpuBuffer& operator=(const GpuBuffer&) = delete;

    // Bytes from offset on; a size of 0 means to the end. Locks nest; each needs its unlock. A range
    // outside the buffer is an invalid call. A lock that may write, while a deferred reader keeps the
    // bytes, leaves them to the reader and gives a copy to write in: a vertex buffer filled anew between
    // two draws of a frame, as the terrain's recycled tile buffers are, does not hold up the reader.
    // LockDiscard promises that the caller writes the whole buffer: the bytes it gets may then hold
    // anything.
    DeviceResult Lock(uint32_t offset, uint32_t size, void** bits, uint32_t flags = 0);
    // Unlocking a buffer that is not locked is an invalid call.
    DeviceResult Unlock();
    // New contents written elsewhere, of the buffer's length: they take the place of the buffer's own
    // bytes, as a lock that writes every byte and its unlock would, and contents comes back holding the
    // bytes of before, or room of that length when a deferred reader keeps those. False, with nothing
    // changed, while the buffer is locked or when the lengths differ.
    bool ExchangeBytes(std::vector<uint8_t>& contents);

    uint32_t GetLength() const { return uint32_t(bytes.size()); }
    uint32_t GetUsage() const { return usage; }
    MemoryPool GetPool() const { return pool; }
    bool IsLocked() const { return lockCount > 0; }
    const uint8_t* GetData() const { return bytes.data(); }
    // Changed by every unlock, so that a device holding a copy of the bytes can tell when to copy them
    // again. Numbered across every buffer, so a buffer made where a freed one lay never shows a revision
    // that a device saw on the freed one.
    uint32_t GetRevision() const { return revision; }
    // Changed only by an unlock that may have written and by an exchange: what was read from the bytes
    // under one content revision still holds while it stays.
    uint32_t GetContentRevision() const { return contentRevision; }
    // The deferred reader (see DeferredRead.h) keeps the bytes until it next finishes reading.
    void MarkDeferredRead() const { deferredMark.Mark(); }

private:
    // Hands the bytes to the deferred reader that keeps them, and goes on in next.
    void LeaveToReader(std::vector<uint8_t>&& next);

    std::vector<uint8_t> bytes;
    uint32_t revision;
    uint32_t contentRevision;
    uint32_t usage;
    MemoryPool pool;
    int32_t lockCount = 0;
    // A lock that may write is held (or was, until the last unlock).
    bool writing = false;
    DeferredReadMark deferredMark;
};

class VertexBuffer : public GpuBuffer {
public:
    // The vertex layout is the caller's; the buffer only keeps its tag.
    VertexBuffer(uint32_t length, uint32_t usageFlags, uint32_t vertexFormat, MemoryPool memoryPool)
        : GpuBuffer(length, usageFlags, memoryPool), format(vertexFormat) {}
    uint32_t GetVertexFormat() const { return format; }

private:
    uint32_t format;
};

class IndexBuffer : public GpuBuffer {
public:
    IndexBuffer(uint32_t length, uint32_t usageFlags, MemoryPool memoryPool)
        : GpuBuffer(length, usageFlags, memoryPool) {}
    const uint16_t* GetIndices() const { return reinterpret_cast<const uint16_t*>(GetData()); }
    uint32_t GetIndexCount() const { return GetLength() / 2; }
};
