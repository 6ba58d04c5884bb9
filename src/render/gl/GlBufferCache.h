// The OpenGL copies of the vertex and index buffers that the hardware device made. A buffer's bytes are
// copied into its OpenGL buffer when it is first drawn and again only after it was unlocked (its revision
// moved on), not on every draw. When the device is lost every OpenGL buffer goes and the next draw of each
// buffer makes its copy again.
#pragma once

#include "render/GpuBuffer.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class GlBufferCache {
public:
    ~GlBufferCache();

    // A buffer made by the device: from now on its bytes are kept on the device.
    void Adopt(const GpuBuffer* buffer);
    // The buffer is gone. Its OpenGL buffer is deleted at the next Bind or Release, when the device's
    // context is current for certain.
    void Forget(const GpuBuffer* buffer);
    // Binds the OpenGL buffer that holds the buffer's bytes to target, copying them first when they changed
    // since the last copy. 0 (nothing bound) for a buffer the device did not make.
    uint32_t Bind(uint32_t target, const GpuBuffer& buffer);
    // Deletes every OpenGL buffer; the buffers stay adopted.
    void Release();

    // How many times bytes were copied to the device.
    int32_t GetUploadCount() const { return uploads; }

private:
    struct Entry {
        uint32_t name = 0;
        uint32_t revision = 0;
    };
    void DeleteOrphans();

    std::unordered_map<const GpuBuffer*, Entry> entries;
    std::vector<uint32_t> orphans;
    int32_t uploads = 0;
};

// Vertex and index buffers that tell the device's cache when they are destroyed. The cache may be gone
// before them (the device was destroyed first); then there is nothing to tell.
class GlVertexBuffer : public VertexBuffer {
public:
    GlVertexBuffer(uint32_t length, uint32_t usageFlags, uint32_t vertexFormat, MemoryPool memoryPool,
                   const std::shared_ptr<GlBufferCache>& owner)
        : VertexBuffer(length, usageFlags, vertexFormat, memoryPool), cache(owner) {
        owner->Adopt(this);
    }
    ~GlVertexBuffer() override {
        if (std::shared_ptr<GlBufferCache> owner = cache.lock()) {
            owner->Forget(this);
        }
    }

private:
    std::weak_ptr<GlBufferCache> cache;
};

class GlIndexBuffer : public IndexBuffer {
public:
    GlIndexBuffer(uint32_t length, uint32_t usageFlags, MemoryPool memoryPool,
                  const std::shared_ptr<GlBufferCache>& owner)
        : IndexBuffer(length, usageFlags, memoryPool), cache(owner) {
        owner->Adopt(this);
    }
    ~GlIndexBuffer() override {
        if (std::shared_ptr<GlBufferCache> owner = cache.lock()) {
            owner->Forget(this);
        }
    }

private:
    std::weak_ptr<GlBufferCache> cache;
};
