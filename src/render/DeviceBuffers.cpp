/*
 * Both functions work alike: with a current device, the device makes the buffer and a failing
 * result goes to CheckDeviceResult; without one, the buffer is constructed directly, with the same
 * length, zero usage and the system memory pool.
 */
#include "render/DeviceBuffers.h"

#include "render/Device.h"
#include "render/DeviceResult.h"

std::unique_ptr<VertexBuffer> MakeVertexBuffer(uint32_t length, uint32_t vertexFormat) {
    if (Device* device = Device::GetCurrent()) {
        std::unique_ptr<VertexBuffer> out;
        CheckDeviceResult(device->CreateVertexBuffer(length, 0, vertexFormat, MemoryPool::SystemMemory, out));
        return out;
    }
    return std::make_unique<VertexBuffer>(length, 0, vertexFormat, MemoryPool::SystemMemory);
}

std::unique_ptr<IndexBuffer> MakeIndexBuffer(uint32_t length) {
    if (Device* device = Device::GetCurrent()) {
        std::unique_ptr<IndexBuffer> out;
        CheckDeviceResult(device->CreateIndexBuffer(length, 0, IndexFormat::Index16, MemoryPool::SystemMemory, out));
        return out;
    }
    return std::make_unique<IndexBuffer>(length, 0, MemoryPool::SystemMemory);
}
