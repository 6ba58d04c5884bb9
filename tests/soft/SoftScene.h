// The fixed scene of the software device's reference image and of its benchmark: a textured ground, three
// boxes (two textured, one of a solid colour), a transparent billboard, lines and a line of overlay text.
// Its textures are made here from small formulas. The geometry is plain vertex and index arrays, so that
// the benchmark can hand the very same triangles to another renderer; SceneOnDevice draws them through
// a render device with the render context and materials.
#pragma once

#include "core/App.h"
#include "geometry/Color.h"
#include "render/Device.h"
#include "render/GpuBuffer.h"
#include "render/Material.h"
#include "render/RenderContext.h"
#include "render/Texture.h"
#include "render/TextureLibrary.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SceneMesh {
    std::string texture; // empty for a solid colour
    Color colour{1, 1, 1, 1};
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

struct SoftScene {
    static constexpr float FieldOfView = 0.9f;
    static constexpr float NearDistance = 10.0f;
    static constexpr float FarDistance = 4000.0f;

    Transform view;
    std::vector<SceneMesh> meshes;
    Vec3 spriteCentre;
    float spriteHalfSize = 0.0f;
    float spriteAlpha = 1.0f;
    std::string spriteTexture;
    std::string skyTexture = "scene\\sky.png"; // drawn over the whole frame first
    std::vector<ColorVertex> lines;            // pairs
    std::string overlayText;
    std::map<std::string, Platform::Image> textures;

    static Matrix Projection(float aspect) {
        const float yScale = 1.0f / std::tan(FieldOfView * 0.5f);
        const float depth = FarDistance / (FarDistance - NearDistance);
        return Matrix(yScale / aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -NearDistance * depth, 0);
    }
};

// A small hash, so that textures get a grain without a random generator whose sequence might change.
inline uint32_t SceneGrain(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

inline uint32_t SceneArgb(int a, int r, int g, int b) {
    auto clamp = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

inline Platform::Image MakeSceneImage(int size, uint32_t (*texel)(int x, int y, int size)) {
    Platform::Image image(size, size, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            image.pixels[size_t(y) * size_t(size) + size_t(x)] = texel(x, y, size);
        }
    }
    return image;
}

// Sky: a deeper blue overhead (top rows) fading to a pale horizon (bottom rows).
inline uint32_t SkyTexel(int x, int y, int size) {
    (void)x;
    const float t = float(y) / float(size - 1);
    return SceneArgb(255, int(70 + 110 * t), int(120 + 95 * t), int(190 + 50 * t));
}

// Lawn: two greens in large checks with a grain.
inline uint32_t LawnTexel(int x, int y, int size) {
    const bool check = ((x * 4 / size) + (y * 4 / size)) % 2 == 0;
    const int grain = int(SceneGrain(x, y, 1) % 40) - 20;
    return check ? SceneArgb(255, 70 + grain, 140 + grain, 50) : SceneArgb(255, 50 + grain, 110 + grain, 40);
}

// Bricks in a running bond with pale mortar.
inline uint32_t BrickTexel(int x, int y, int size) {
    const int rowHeight = size / 8;
    const int row = y / rowHeight;
    const int offset = (row % 2) * (size / 8);
    const bool mortar = y % rowHeight == 0 || (x + offset) % (size / 4) == 0;
    const int grain = int(SceneGrain(x, y, 2) % 30) - 15;
    return mortar ? SceneArgb(255, 200, 195, 180) : SceneArgb(255, 160 + grain, 60 + grain / 2, 40);
}

// Planks of wood with rings.
inline uint32_t WoodTexel(int x, int y, int size) {
    const float ring = std::sin(float(x) * 0.7f + std::sin(float(y) * 0.15f) * 3.0f);
    const int tone = int(ring * 20.0f);
    const bool seam = y % (size / 4) == 0;
    return seam ? SceneArgb(255, 70, 45, 25) : SceneArgb(255, 170 + tone, 120 + tone, 70 + tone / 2);
}

// A soft white disc whose alpha fades to nothing at the rim: the transparent billboard.
inline uint32_t GlowTexel(int x, int y, int size) {
    const float c = float(size - 1) * 0.5f;
    const float d = std::sqrt((float(x) - c) * (float(x) - c) + (float(y) - c) * (float(y) - c)) / c;
    const float a = d >= 1.0f ? 0.0f : 1.0f - d * d;
    return SceneArgb(int(a * 255.0f), 255, 240, 170);
}

// A box as 24 vertices (four per face, each face with its own normal) and 36 indices, wound for a
// left-handed view.
inline SceneMesh MakeSceneBox(const Vec3& low, const Vec3& high, float uvScale) {
    SceneMesh box;
    struct Face {
        Vec3 normal, u, v;
    };
    const Face faces[6] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                           {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
    const Vec3 centre = (low + high) * 0.5f;
    const Vec3 half = (high - low) * 0.5f;
    auto scale = [](const Vec3& a, const Vec3& b) { return Vec3(a.x * b.x, a.y * b.y, a.z * b.z); };
    for (const Face& face : faces) {
        const uint16_t first = uint16_t(box.vertices.size());
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& corner : corners) {
            const Vec3 p = centre + scale(face.normal + face.u * corner[0] + face.v * corner[1], half);
            box.vertices.push_back({p.x, p.y, p.z, face.normal.x, face.normal.y, face.normal.z,
                                    (corner[0] + 1) * 0.5f * uvScale, (1 - corner[1]) * 0.5f * uvScale});
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) {
            box.indices.push_back(uint16_t(first + i));
        }
    }
    return box;
}

inline SoftScene BuildSoftScene() {
    SoftScene scene;
    Matrix view;
    view.LookAt({-90, 160, -330}, {10, 10, 60}, {0, 1, 0});
    scene.view = Transform(view);

    scene.textures["scene\\sky.png"] = MakeSceneImage(64, SkyTexel);
    scene.textures["scene\\lawn.png"] = MakeSceneImage(64, LawnTexel);
    scene.textures["scene\\brick.png"] = MakeSceneImage(64, BrickTexel);
    scene.textures["scene\\wood.png"] = MakeSceneImage(32, WoodTexel);
    scene.textures["scene\\glow.tga"] = MakeSceneImage(32, GlowTexel);

    // The ground: a 12 x 12 grid of quads, 1200 units wide, its texture repeating every 100 units.
    SceneMesh ground;
    ground.texture = "scene\\lawn.png";
    constexpr int Cells = 12;
    constexpr float Extent = 600.0f;
    for (int z = 0; z <= Cells; ++z) {
        for (int x = 0; x <= Cells; ++x) {
            const float px = -Extent + 2 * Extent * float(x) / Cells;
            const float pz = -Extent + 2 * Extent * float(z) / Cells;
            ground.vertices.push_back({px, 0, pz, 0, 1, 0, px / 100.0f, pz / 100.0f});
        }
    }
    for (int z = 0; z < Cells; ++z) {
        for (int x = 0; x < Cells; ++x) {
            const uint16_t a = uint16_t(z * (Cells + 1) + x);
            const uint16_t b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + Cells + 1);
            const uint16_t d = uint16_t(c + 1);
            for (uint16_t i : {a, c, d, a, d, b}) {
                ground.indices.push_back(i);
            }
        }
    }
    scene.meshes.push_back(std::move(ground));

    SceneMesh wall = MakeSceneBox({-160, 0, 40}, {-20, 90, 90}, 2.0f);
    wall.texture = "scene\\brick.png";
    scene.meshes.push_back(std::move(wall));
    SceneMesh crate = MakeSceneBox({30, 0, -40}, {100, 70, 30}, 1.0f);
    crate.texture = "scene\\wood.png";
    scene.meshes.push_back(std::move(crate));
    SceneMesh planter = MakeSceneBox({120, 0, 80}, {200, 40, 160}, 1.0f);
    planter.colour = Color(0.35f, 0.45f, 0.85f, 1.0f);
    scene.meshes.push_back(std::move(planter));

    scene.spriteCentre = {0, 110, 20};
    scene.spriteHalfSize = 45.0f;
    scene.spriteAlpha = 0.85f;
    scene.spriteTexture = "scene\\glow.tga";

    // A path edge on the ground and the outline of the crate's top.
    const uint32_t edge = 0xFFFFE060u;
    const float pathZ[] = {-300, -150, 0, 150, 300};
    for (size_t i = 0; i + 1 < std::size(pathZ); ++i) {
        scene.lines.push_back({-260 + pathZ[i] * 0.2f, 1, pathZ[i], edge});
        scene.lines.push_back({-260 + pathZ[i + 1] * 0.2f, 1, pathZ[i + 1], edge});
    }
    const uint32_t outline = 0xFFFF3030u;
    const Vec3 top[4] = {{30, 71, -40}, {100, 71, -40}, {100, 71, 30}, {30, 71, 30}};
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = top[i];
        const Vec3& b = top[(i + 1) % 4];
        scene.lines.push_back({a.x, a.y, a.z, outline});
        scene.lines.push_back({b.x, b.y, b.z, outline});
    }
    scene.overlayText = "Quillmere 1.0 - software view";
    return scene;
}

// Serves the scene's textures to the texture library.
class SceneTextureReader : public TextureFileReader {
public:
    explicit SceneTextureReader(const SoftScene& source) : scene(source) {}
    bool ReadImage(const std::string& path, Platform::Image& out, bool& tga) override {
        for (const auto& [name, image] : scene.textures) {
            if (name == path) {
                out = image;
                tga = path.size() > 4 && path.compare(path.size() - 4, 4, ".tga") == 0;
                return true;
            }
        }
        if (path == Texture::DefaultFile) {
            out = Platform::Image(8, 8, 0xFF808080u);
            tga = false;
            return true;
        }
        return false;
    }
    bool Exists(const std::string& path) override {
        return scene.textures.count(path) != 0 || path == Texture::DefaultFile;
    }
    bool ReadCubeImage(const std::string&, std::array<std::vector<Platform::Image>, 6>&) override { return false; }

private:
    const SoftScene& scene;
};

// The scene's buffers and materials on a device, and one frame of it.
class SceneOnDevice {
public:
    SceneOnDevice(Device& target, const SoftScene& source) : device(target), scene(source) {
        for (const SceneMesh& mesh : scene.meshes) {
            Part part;
            device.CreateVertexBuffer(uint32_t(mesh.vertices.size() * sizeof(MeshVertex)), UsageWriteOnly,
                                      VertexFormatMesh, MemoryPool::Managed, part.vertices);
            device.CreateIndexBuffer(uint32_t(mesh.indices.size() * 2), UsageWriteOnly, IndexFormat::Index16,
                                     MemoryPool::Managed, part.indices);
            Fill(*part.vertices, mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
            Fill(*part.indices, mesh.indices.data(), mesh.indices.size() * 2);
            Texture* texture = mesh.texture.empty() ? nullptr : GetTexture(mesh.texture, false);
            part.material = Material(mesh.colour, texture, ShaderRow::Model, mesh.texture.empty());
            part.vertexCount = int32_t(mesh.vertices.size());
            part.triangleCount = int32_t(mesh.indices.size() / 3);
            parts.push_back(std::move(part));
        }
        sprite = GetTexture(scene.spriteTexture, true);
        sky = GetTexture(scene.skyTexture, false);
    }

    // One whole frame: the scene, its overlay text, the end of the scene and the presentation.
    bool DrawFrame() {
        if (!device.BeginScene()) {
            return false;
        }
        const DeviceViewport& viewport = device.GetViewport();
        RenderContext context(
            scene.view, SoftScene::Projection(float(viewport.width) / float(std::max<uint32_t>(1, viewport.height))));
        Draw(context);
        device.AddOverlayText(8, 6, scene.overlayText.c_str(), 0xFFFFFFFFu);
        device.EndScene(context);
        device.Present();
        return true;
    }

    void Draw(RenderContext& context) {
        const DeviceViewport& viewport = device.GetViewport();
        context.DrawTexturedQuad(sky.Get(), {0, 0, sky->GetWidth(), sky->GetHeight()},
                                 {0, 0, int(viewport.width), int(viewport.height)}, ShaderRow::Sprite2D,
                                 RenderContext::White);
        Light();
        DrawMeshes(context, 0, parts.size());
        context.DrawLineList(scene.lines.data(), int32_t(scene.lines.size()));
        DrawBillboard(context);
    }

    // Light from the upper left behind the camera, in view space.
    void Light() {
        Vec3 sun(-0.4f, 0.8f, -0.45f);
        sun.Normalize();
        const Matrix& m = scene.view.matrix;
        const Vec3 toward(sun.x * m._11 + sun.y * m._21 + sun.z * m._31, sun.x * m._12 + sun.y * m._22 + sun.z * m._32,
                          sun.x * m._13 + sun.y * m._23 + sun.z * m._33);
        device.SetLightDir(-toward);
        device.SetLightAmbient(0.3f, 0.3f, 0.35f);
        device.SetLightDiffuse(0.75f, 0.72f, 0.65f);
    }

    // The meshes first ... end - 1 (the ground is mesh 0, the boxes follow), lit as Draw lights them.
    void DrawMeshes(RenderContext& context, size_t first, size_t end) {
        for (size_t i = first; i < end && i < parts.size(); ++i) {
            Part& part = parts[i];
            context.DrawMesh(part.material, part.vertices.get(), part.indices.get(), part.vertexCount,
                             part.triangleCount, nullptr, nullptr);
        }
    }
    size_t GetMeshCount() const { return parts.size(); }
    // The transparent billboard, which tests depth but writes none.
    void DrawBillboard(RenderContext& context) {
        device.SelectShader(ShaderRow::Sprite3D);
        context.DrawBillboard(scene.spriteCentre, sprite.Get(), scene.spriteHalfSize, 0.0f, scene.spriteAlpha);
    }

private:
    struct Part {
        std::unique_ptr<VertexBuffer> vertices;
        std::unique_ptr<IndexBuffer> indices;
        Material material;
        int32_t vertexCount = 0;
        int32_t triangleCount = 0;
    };

    static void Fill(GpuBuffer& buffer, const void* data, size_t size) {
        void* bits = nullptr;
        if (Succeeded(buffer.Lock(0, 0, &bits, LockDiscard))) {
            std::memcpy(bits, data, size);
            buffer.Unlock();
        }
    }

    Device& device;
    const SoftScene& scene;
    std::vector<Part> parts;
    ResourceRef<Texture> sprite;
    ResourceRef<Texture> sky;
};
