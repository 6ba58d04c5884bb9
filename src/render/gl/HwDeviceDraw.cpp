// The hardware device's draws: the vertex layouts bound to the attributes the effects' vertex prelude
// declares, from the buffer cache or streamed, and the draw calls that run an effect's passes over them.
#include "render/gl/HwDevice.h"

#include "render/gl/GlBufferCache.h"
#include "render/gl/GlEffect.h"
#include "render/gl/GlLocal.h"
#include "render/gl/GlStateManager.h"

#include <algorithm>

namespace {

// The table follows the order of HwDevice::Primitive, so a value added there needs its mode at the
// same place here. The index is not checked.
GLenum PrimitiveToGl(int primitive) {
    static constexpr GLenum modes[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_LINES, GL_LINE_STRIP};
    return modes[primitive];
}

// Attribute locations, as the effects' vertex prelude declares them.
constexpr GLuint AttrPosition = 0;
constexpr GLuint AttrNormal = 1;
constexpr GLuint AttrTexCoord0 = 2;
constexpr GLuint AttrColor = 3;
constexpr GLuint AttrTexCoord1 = 4;

// The offset counts bytes into whatever buffer is bound to GL_ARRAY_BUFFER at the time of the
// call, so the stream has to be bound first.
void FloatAttribute(GLuint location, GLint size, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

// Colours are 0xAARRGGBB words: bytes B, G, R, A in memory, which OpenGL reads as BGRA.
void ColorAttribute(GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(AttrColor);
    // GL_TRUE scales the bytes to 0..1, so 0xFF reaches the shader as 1.0.
    glVertexAttribPointer(AttrColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offset));
}

} // namespace

bool HwDevice::BindLayout(VertexLayout layout, const void* vertices, int32_t vertexCount) {
    // Enabled arrays stay on from draw to draw; one left over from a richer layout would be read
    // in place of the constants set below.
    for (GLuint location = 0; location <= AttrTexCoord1; ++location) {
        glDisableVertexAttribArray(location);
    }
    // What a layout does not carry reads as white, facing +z.
    glVertexAttrib4f(AttrColor, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib3f(AttrNormal, 0.0f, 0.0f, 1.0f);
    // Replaces the whole contents of the slot's buffer and leaves it bound, as the attribute calls
    // that follow need.
    const auto upload = [&](size_t slot, const void* data, size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, streamBuffers[slot]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STREAM_DRAW);
    };
    // Binds a stream from the cache; when the cache answers 0, its bytes are streamed through the
    // slot's own buffer for this draw. False means there is no stream at all.
    const auto fromBuffer = [&](size_t slot, const VertexBuffer* buffer) {
        if (buffer == nullptr) {
            return false;
        }
        if (bufferCache->Bind(GL_ARRAY_BUFFER, *buffer) == 0) {
            upload(slot, buffer->GetData(), buffer->GetLength());
        }
        return true;
    };
    switch (layout) {
    case VertexLayout::Mesh:
    case VertexLayout::MeshColor:
    case VertexLayout::MeshLightmap:
        if (!fromBuffer(0, meshStream)) {
            return false;
        }
        // A mesh vertex takes 32 bytes: position at 0, normal at 12, texture coordinates at 24.
        FloatAttribute(AttrPosition, 3, 32, 0);
        FloatAttribute(AttrNormal, 3, 32, 12);
        FloatAttribute(AttrTexCoord0, 2, 32, 24);
        if (layout == VertexLayout::MeshColor) {
            // A mesh without colours reads the white set above.
            if (fromBuffer(1, colorStream)) {
                ColorAttribute(4, 0);
            }
        } else if (layout == VertexLayout::MeshLightmap) {
            // Unlike the colours, the lightmap coordinates have no constant to fall back on, so
            // without them the draw is dropped.
            if (!fromBuffer(1, lightmapStream)) {
                return false;
            }
            FloatAttribute(AttrTexCoord1, 2, 8, 0);
        }
        return true;
    case VertexLayout::Color:
        if (!fromBuffer(0, stream16)) {
            return false;
        }
        FloatAttribute(AttrPosition, 3, 16, 0);
        ColorAttribute(16, 12);
        return true;
    case VertexLayout::Line:
        upload(0, vertices, size_t(vertexCount) * sizeof(ColorVertex));
        FloatAttribute(AttrPosition, 3, 16, 0);
        ColorAttribute(16, 12);
        return true;
    case VertexLayout::Screen:
        upload(0, vertices, size_t(vertexCount) * sizeof(ScreenVertex));
        // 28 bytes: a position of four floats, the colour at 16, texture coordinates at 20.
        FloatAttribute(AttrPosition, 4, 28, 0);
        ColorAttribute(28, 16);
        FloatAttribute(AttrTexCoord0, 2, 28, 20);
        return true;
    case VertexLayout::Sprite:
        upload(0, vertices, size_t(vertexCount) * sizeof(SpriteVertex));
        FloatAttribute(AttrPosition, 3, 24, 0);
        ColorAttribute(24, 12);
        FloatAttribute(AttrTexCoord0, 2, 24, 16);
        return true;
    default:
        return false;
    }
}

// Elements are indices when indexed, else vertices. The vertex count matters only to the layouts
// uploaded from the vertices argument; the mesh and Color layouts bind whole buffers.
void HwDevice::Draw(Primitive primitive, const void* vertices, int32_t vertexCount, int32_t elementCount, bool indexed,
                    VertexLayout layout, bool firstPassOnly) {
    GlEffect* effect = CurrentEffect();
    if (effect == nullptr || elementCount <= 0 || !BindLayout(layout, vertices, vertexCount)) {
        return;
    }
    if (indexed) {
        if (indices == nullptr) {
            return;
        }
        if (bufferCache->Bind(GL_ELEMENT_ARRAY_BUFFER, *indices) == 0) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamBuffers[2]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices->GetLength()), indices->GetData(), GL_STREAM_DRAW);
        }
        // Keeps the draw inside the index buffer: 12 triangles ask for 36 indices, but a buffer of
        // 30 draws 30.
        elementCount = std::min<int32_t>(elementCount, int32_t(indices->GetIndexCount()));
    }
    const auto issue = [&] {
        if (indexed) {
            // With an element buffer bound, the null pointer is offset 0 into it.
            glDrawElements(PrimitiveToGl(int(primitive)), elementCount, GL_UNSIGNED_SHORT, nullptr);
        } else {
            glDrawArrays(PrimitiveToGl(int(primitive)), 0, elementCount);
        }
    };
    // Between BeginEffect and EndEffect the caller steps through the passes, so the geometry is
    // issued once for the pass already open.
    if (inEffect && !firstPassOnly) {
        issue();
        return;
    }
    const bool overScene = layout == VertexLayout::Line && GetLinesOverScene();
    // Begin gives the number of passes. With none the loop is skipped, but End still closes the
    // effect.
    const int32_t passes = firstPassOnly ? std::min(1, effect->Begin()) : effect->Begin();
    for (int32_t pass = 0; pass < passes; ++pass) {
        effect->BeginPass(pass);
        if (overScene) {
            // Set after BeginPass, so that a depth setting made by the pass cannot undo it.
            stateManager->SetRenderState(RenderStateId::ZEnable, 0);
        }
        issue();
        if (overScene) {
            stateManager->SetRenderState(RenderStateId::ZEnable, 1);
        }
        effect->EndPass();
    }
    effect->End();
}

void HwDevice::DrawIndexed(int32_t vertexCount, int32_t triangleCount) {
    const ShaderTableRow* row = GetShaderTableRow(shaderRow);
    if (row != nullptr) {
        Draw(Primitive::Triangles, nullptr, vertexCount, triangleCount * 3, true, row->layout, false);
    }
}

void HwDevice::DrawIndexedStrip(int32_t vertexCount, int32_t triangleCount) {
    const ShaderTableRow* row = GetShaderTableRow(shaderRow);
    if (row != nullptr) {
        // A strip of n triangles uses n + 2 indices: 10 triangles read 12.
        Draw(Primitive::TriangleStrip, nullptr, vertexCount, triangleCount + 2, true, row->layout, false);
    }
}

void HwDevice::DrawSpriteFan(const SpriteVertex* vertices, int32_t count) {
    if (vertices != nullptr && count >= 3) {
        Draw(Primitive::TriangleFan, vertices, count, count, false, VertexLayout::Sprite, false);
    }
}

void HwDevice::DrawScreenFan(const ScreenVertex* vertices, int32_t count) {
    if (vertices != nullptr && count >= 3) {
        Draw(Primitive::TriangleFan, vertices, count, count, false, VertexLayout::Screen, false);
    }
}

void HwDevice::DrawLineList(const ColorVertex* vertices, int32_t count) {
    if (vertices != nullptr && count >= 2) {
        // A last vertex without a partner is left out: 5 vertices draw 2 lines from the first 4.
        Draw(Primitive::Lines, vertices, count, count - count % 2, false, VertexLayout::Line, true);
    }
}

void HwDevice::DrawLineStrip(const ColorVertex* vertices, int32_t count) {
    if (vertices != nullptr && count >= 2) {
        Draw(Primitive::LineStrip, vertices, count, count, false, VertexLayout::Line, true);
    }
}
