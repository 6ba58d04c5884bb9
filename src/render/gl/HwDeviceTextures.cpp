// The hardware device's textures: each texture image and cube uploaded once into an OpenGL texture and
// again when its revision changes, bound to the effects' samplers, with a white texel for an empty slot.
#include "render/gl/HwDevice.h"

#include "render/gl/GlEffect.h"
#include "render/gl/GlLocal.h"
#include "render/gl/GlStateManager.h"
#include "render/Texture.h"

#include <memory>

namespace {

// One level of a texture or of a cube face, as 32-bit texels whatever format it is kept in.
void UploadLevel(GLenum target, int32_t level, const Surface& texels) {
    const Surface* surface = &texels;
    Surface converted;
    if (surface->format != PixelFormat::A8R8G8B8) {
        converted = Surface(surface->width, surface->height, PixelFormat::A8R8G8B8);
        CopySurface(*surface, nullptr, converted, nullptr, TextureFilter::None);
        surface = &converted;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(surface->pitch / 4));
    glTexImage2D(target, level, GL_RGBA8, surface->width, surface->height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 surface->bytes.data());
}

} // namespace

uint32_t HwDevice::Upload(const TextureImage& image, uint32_t name) {
    if (name == 0) {
        glGenTextures(1, &name);
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int32_t level = 0; level < image.GetLevelCount(); ++level) {
        UploadLevel(GL_TEXTURE_2D, level, *image.GetLevel(level));
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, image.GetLevelCount() - 1);
    // The unit's binding changed behind the cache.
    stateManager->Reset();
    return name;
}

uint32_t HwDevice::TextureName(Texture* texture) {
    if (texture == nullptr) {
        return 0;
    }
    texture->Touch();
    const TextureImage* image = texture->GetImage();
    if (image == nullptr) {
        return 0;
    }
    CachedTexture& cached = textureCache[image];
    if (cached.name == 0 || cached.revision != image->GetRevision()) {
        cached.name = Upload(*image, cached.name);
        cached.revision = image->GetRevision();
    }
    return cached.name;
}

void HwDevice::BindTexture(int32_t parameter, Texture* texture, bool whiteWhenNull) {
    uint32_t name = TextureName(texture);
    if (name == 0 && whiteWhenNull) {
        if (whiteTexture == 0) {
            std::unique_ptr<TextureImage> white =
                TextureImage::Create(1, 1, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed);
            white->GetLevel(0)->SetPixel(0, 0, 0xFFFFFFFFu);
            whiteTexture = Upload(*white, 0);
        }
        name = whiteTexture;
    }
    pool->SetTexture(parameter, name);
    CommitIfInEffect();
}

void HwDevice::SetTexture0(Texture* texture) { BindTexture(0, texture, true); }
void HwDevice::SetTexture1(Texture* texture) { BindTexture(1, texture, true); }
void HwDevice::SetTexture2(Texture* texture) { BindTexture(2, texture, true); }
void HwDevice::SetTexture3(Texture* texture) { BindTexture(3, texture, true); }
void HwDevice::SetEnvironmentMap(Texture* texture) {
    // The environment-mapped effects reflect a cube; a flat map has no place in them, so they reflect
    // nothing (an empty cube reads black).
    (void)texture;
    pool->SetTexture(4, 0, true);
    CommitIfInEffect();
}

void HwDevice::SetEnvironmentCube(CubeTexture* cube) {
    pool->SetTexture(4, CubeName(cube), true);
    CommitIfInEffect();
}

uint32_t HwDevice::CubeName(CubeTexture* cube) {
    if (cube == nullptr) {
        return 0;
    }
    cube->Touch();
    const CubeTextureImage* image = cube->GetImage();
    if (image == nullptr) {
        return 0;
    }
    CachedTexture& cached = cubeCache[image];
    if (cached.name != 0 && cached.revision == image->GetRevision()) {
        return cached.name;
    }
    if (cached.name == 0) {
        glGenTextures(1, &cached.name);
    }
    cached.revision = image->GetRevision();
    glBindTexture(GL_TEXTURE_CUBE_MAP, cached.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (int32_t face = 0; face < CubeTextureImage::FaceCount; ++face) {
        for (int32_t level = 0; level < image->GetLevelCount(); ++level) {
            UploadLevel(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level, *image->GetFace(face, level));
        }
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, image->GetLevelCount() - 1);
    // The unit's binding changed behind the cache.
    stateManager->Reset();
    return cached.name;
}
