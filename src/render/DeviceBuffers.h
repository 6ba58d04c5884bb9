// Vertex and index buffers in processor memory, made through the current device when there is one (the
// content generators and the file tools have none), so that they survive a reset. A device that cannot
// make one ends the program through the device error report; the result is then null, which only a
// program that is already shutting down sees.
#pragma once

#include "render/GpuBuffer.h"

#include <cstdint>
#include <memory>

std::unique_ptr<VertexBuffer> MakeVertexBuffer(uint32_t length, uint32_t vertexFormat);
std::unique_ptr<IndexBuffer> MakeIndexBuffer(uint32_t length);
