// Render, sampler, texture and program state through the cache.
#include "render/gl/GlStateManager.h"

#include "render/gl/GlLocal.h"

namespace {

GLenum CompareToGl(uint32_t value) {
    switch (CompareFunc(value)) {
    case CompareFunc::Never:
        return GL_NEVER;
    case CompareFunc::Less:
        return GL_LESS;
    case CompareFunc::Equal:
        return GL_EQUAL;
    case CompareFunc::LessEqual:
        return GL_LEQUAL;
    case CompareFunc::Greater:
        return GL_GREATER;
    case CompareFunc::NotEqual:
        return GL_NOTEQUAL;
    case CompareFunc::GreaterEqual:
        return GL_GEQUAL;
    case CompareFunc::Always:
        return GL_ALWAYS;
    }
    return GL_LEQUAL;
}

GLenum BlendToGl(uint32_t value) {
    switch (BlendFactor(value)) {
    case BlendFactor::Zero:
        return GL_ZERO;
    case BlendFactor::One:
        return GL_ONE;
    case BlendFactor::SrcColor:
        return GL_SRC_COLOR;
    case BlendFactor::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha:
        return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DestAlpha:
        return GL_DST_ALPHA;
    case BlendFactor::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DestColor:
        return GL_DST_COLOR;
    case BlendFactor::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    }
    return GL_ONE;
}

GLint AddressToGl(uint32_t value) {
    switch (SamplerAddress(value)) {
    case SamplerAddress::Wrap:
        return GL_REPEAT;
    case SamplerAddress::Clamp:
        return GL_CLAMP_TO_EDGE;
    case SamplerAddress::Border:
        return GL_CLAMP_TO_BORDER;
    case SamplerAddress::Mirror:
        return GL_MIRRORED_REPEAT;
    }
    return GL_REPEAT;
}

// The minifying filter joins the filter within a level and the one between levels.
GLint MinFilterToGl(uint32_t minFilter, uint32_t mipFilter) {
    const bool linear = SamplerFilter(minFilter) == SamplerFilter::Linear;
    switch (SamplerFilter(mipFilter)) {
    case SamplerFilter::Point:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case SamplerFilter::Linear:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
        return linear ? GL_LINEAR : GL_NEAREST;
    }
}

} // namespace

void GlStateManager::Release() {
    if (samplers[0] != 0) {
        glDeleteSamplers(TextureUnits, samplers.data());
    }
    samplers.fill(0);
}

void GlStateManager::Reset() {
    renderStates.fill(Unknown);
    for (auto& unit : samplerStates) {
        unit.fill(Unknown);
    }
    textures.fill(Unknown);
    program = Unknown;
    wireframe = Unknown;
    calls = 0;
    filtered = 0;
    if (samplers[0] == 0) {
        glGenSamplers(TextureUnits, samplers.data());
        for (int32_t unit = 0; unit < TextureUnits; ++unit) {
            glBindSampler(GLuint(unit), samplers[size_t(unit)]);
            // Outside a texture that does not repeat lies nothing: the border is transparent black.
            const float border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            glSamplerParameterfv(samplers[size_t(unit)], GL_TEXTURE_BORDER_COLOR, border);
        }
    }
}

bool GlStateManager::Filter(uint32_t& cached, uint32_t value) {
    ++calls;
    if (cached == value) {
        ++filtered;
        return false;
    }
    cached = value;
    return true;
}

void GlStateManager::SetRenderState(RenderStateId state, uint32_t value) {
    const size_t index = size_t(state);
    if (index >= renderStates.size()) {
        return;
    }
    if (Filter(renderStates[index], value)) {
        ApplyRenderState(state, value);
    }
}

void GlStateManager::ApplyRenderState(RenderStateId state, uint32_t value) {
    switch (state) {
    case RenderStateId::ZEnable:
        // Without the depth test nothing is written to depth either, as with the test disabled elsewhere.
        if (value != 0) {
            glEnable(GL_DEPTH_TEST);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        break;
    case RenderStateId::ZWriteEnable:
        glDepthMask(value != 0 ? GL_TRUE : GL_FALSE);
        break;
    case RenderStateId::ZFunc:
        glDepthFunc(CompareToGl(value));
        break;
    case RenderStateId::CullMode:
        // The frame is read back top row first, so the screen shows OpenGL's window space unmirrored and
        // a face clockwise on the screen is clockwise there too: those are the front faces.
        glFrontFace(GL_CW);
        if (CullMode(value) == CullMode::None) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(CullMode(value) == CullMode::CounterClockwise ? GL_BACK : GL_FRONT);
        }
        break;
    case RenderStateId::AlphaBlendEnable:
        if (value != 0) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        break;
    case RenderStateId::SrcBlend:
    case RenderStateId::DestBlend:
        ApplyBlend();
        break;
    default:
        // The alpha test is done by the fragment programs, which read these values from the cache.
        break;
    }
}

void GlStateManager::ApplyBlend() {
    const uint32_t src = renderStates[size_t(RenderStateId::SrcBlend)];
    const uint32_t dest = renderStates[size_t(RenderStateId::DestBlend)];
    glBlendFunc(src == Unknown ? GL_ONE : BlendToGl(src), dest == Unknown ? GL_ZERO : BlendToGl(dest));
}

void GlStateManager::SetSamplerState(int32_t unit, SamplerStateId state, uint32_t value) {
    const size_t type = size_t(state);
    if (type >= size_t(SamplerStateId::Count)) {
        return;
    }
    if (unit < 0 || unit >= TextureUnits) {
        ++calls;
        return;
    }
    if (Filter(samplerStates[size_t(unit)][type], value)) {
        ApplySamplerState(unit, state, value, samplers[size_t(unit)]);
    }
}

void GlStateManager::ApplySamplerState(int32_t unit, SamplerStateId state, uint32_t value, uint32_t sampler) {
    const auto& unitStates = samplerStates[size_t(unit)];
    const auto known = [](uint32_t v, SamplerFilter fallback) { return v == Unknown ? uint32_t(fallback) : v; };
    switch (state) {
    case SamplerStateId::AddressU:
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressToGl(value));
        break;
    case SamplerStateId::AddressV:
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressToGl(value));
        break;
    case SamplerStateId::MagFilter:
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            SamplerFilter(value) == SamplerFilter::Linear ? GL_LINEAR : GL_NEAREST);
        break;
    case SamplerStateId::MinFilter:
    case SamplerStateId::MipFilter:
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                            MinFilterToGl(known(unitStates[size_t(SamplerStateId::MinFilter)], SamplerFilter::Linear),
                                          known(unitStates[size_t(SamplerStateId::MipFilter)], SamplerFilter::None)));
        break;
    default:
        break;
    }
}

void GlStateManager::SetTexture(int32_t unit, uint32_t texture, bool cube) {
    if (unit < 0 || unit >= TextureUnits) {
        return;
    }
    // The key tells a cube from a flat texture, so that an empty cube and an empty flat texture differ. A
    // unit holds one kind at a time: the other kind's binding is cleared, so a sampler of either kind never
    // reads what an earlier program left there.
    if (Filter(textures[size_t(unit)], cube ? (texture | CubeKey) : texture)) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(cube ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, 0);
        glBindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, texture);
    }
}

void GlStateManager::UseProgram(uint32_t name) {
    if (Filter(program, name)) {
        glUseProgram(name);
    }
}

void GlStateManager::SetWireframe(bool on) {
    if (Filter(wireframe, on ? 1u : 0u)) {
        glPolygonMode(GL_FRONT_AND_BACK, on ? GL_LINE : GL_FILL);
    }
}
