// What the lightmap tests share: a progress window that counts what it is asked and cancels or quits on
// cue, with a clock of its own; meshes to light; a small scene of meshes visited as the scene's passes
// visit objects; and the bytes a build leaves behind.
#pragma once

#include "render/BufferLock.h"
#include "render/LightmapBuilder.h"
#include "render/LightmapProgress.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Texture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace lightmaptest {

class FakeProgress : public LightmapProgress {
public:
    void Start(const char* text) override {
        title = text != nullptr ? text : "";
        ++starts;
    }
    void SetRange(int32_t steps) override { ranges.push_back(steps); }
    void SetPos(int32_t position) override { positions.push_back(position); }
    bool Pump() override {
        ++pumps;
        if (pumps == cancelAtPump) {
            cancelled = true;
        }
        if (onPump) {
            onPump();
        }
        return pumps != quitAtPump;
    }
    bool IsCancelled() const override { return cancelled; }
    // The test's clock when it has one: the time moves by step at every reading.
    uint32_t GetMilliseconds() const override {
        if (clock) {
            return clock();
        }
        now += step;
        return now;
    }

    std::string title;
    int32_t starts = 0;
    std::vector<int32_t> ranges;
    std::vector<int32_t> positions;
    int32_t pumps = 0;
    int32_t cancelAtPump = -1;
    int32_t quitAtPump = -1;
    bool cancelled = false;
    std::function<void()> onPump;
    std::function<uint32_t()> clock;
    mutable uint32_t now = 0;
    uint32_t step = 0;
};

inline MeshVertex Vertex(const Vec3& p, const Vec3& n, float u, float v) {
    return {p.x, p.y, p.z, n.x, n.y, n.z, u, v};
}

// Square quads facing up at the given centres, each side long, uv 0..1 each, none sharing a vertex: one
// chart per quad. Tilted quads lean their normal along x by tilt, so that their texels differ.
inline std::unique_ptr<Mesh> Quads(const std::vector<Vec3>& centres, float side, float tilt = 0.0f) {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    const float h = side / 2;
    for (const Vec3& c : centres) {
        const uint16_t base = uint16_t(vertices.size());
        auto normal = [&](float x) {
            Vec3 n(tilt * x / h, 1, 0);
            n.Normalize();
            return n;
        };
        vertices.push_back(Vertex(c + Vec3(-h, 0, -h), normal(-h), 0, 0));
        vertices.push_back(Vertex(c + Vec3(-h, 0, h), normal(-h), 0, 1));
        vertices.push_back(Vertex(c + Vec3(h, 0, h), normal(h), 1, 1));
        vertices.push_back(Vertex(c + Vec3(h, 0, -h), normal(h), 1, 0));
        indices.insert(indices.end(),
                       {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
    }
    return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, int32_t(vertices.size()), int32_t(indices.size()),
                                  Material(), false);
}

// A box of welded faces: one chart per face.
inline std::unique_ptr<Mesh> Box(const BoundingBox& box) {
    MeshBuilder builder(WeldMode::Weld);
    builder.AddBox(box, Matrix::Identity(), 1.0f / 64, true, false);
    return builder.CreateMesh(Material(), false);
}

// A lat-long ball of rings x segments quads with those radii along x, y and z: vertex-lit, or one chart.
inline std::unique_ptr<Mesh> Ball(const Vec3& centre, const Vec3& radii, int rings, int segments, bool vertexLit) {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    for (int r = 0; r <= rings; ++r) {
        const float phi = 3.14159265f * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            const float theta = 6.2831853f * float(s) / float(segments);
            const Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            vertices.push_back(
                Vertex(centre + n.MulComponents(radii), n, float(s) / float(segments), float(r) / float(rings)));
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const uint16_t a = uint16_t(r * (segments + 1) + s);
            const uint16_t b = uint16_t(a + segments + 1);
            indices.insert(indices.end(), {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b});
        }
    }
    return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, int32_t(vertices.size()), int32_t(indices.size()),
                                  Material(), vertexLit);
}

// A vertex-lit sphere of rings x segments quads.
inline std::unique_ptr<Mesh> Sphere(const Vec3& centre, float radius, int rings, int segments) {
    return Ball(centre, Vec3(radius, radius, radius), rings, segments, true);
}

// A grid of columns x rows vertices one unit apart, facing up, as one chart with uv 0..1 over it.
inline std::unique_ptr<Mesh> Grid(int columns, int rows) {
    auto mesh = std::make_unique<Mesh>();
    if (!mesh->CreateGrid(columns, rows, Material())) {
        return mesh;
    }
    {
        BufferLock lock(mesh->GetVertexBuffer());
        MeshVertex* v = lock.As<MeshVertex>();
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                v[r * columns + c] = Vertex(Vec3(float(c), 0, float(r)), Vec3(0, 1, 0), float(c) / float(columns - 1),
                                            float(r) / float(rows - 1));
            }
        }
    }
    mesh->ComputeBounds();
    mesh->SetSingleChart(false, false);
    return mesh;
}

// Meshes placed in a scene as the scene's objects place theirs, visited in the caster and receiver passes.
struct Piece {
    Mesh* mesh;
    Matrix world;
    bool casts = true;
    bool receives = true;
};

inline LightmapBuilder::Visit VisitPieces(LightmapBuilder& builder, const std::vector<Piece>& pieces) {
    return [&builder, &pieces](int32_t pass) {
        const bool casterPass = pass == LightmapPass::CountCasters || pass == LightmapPass::AddCasters;
        for (const Piece& piece : pieces) {
            if (casterPass ? piece.casts : piece.receives) {
                piece.mesh->Light(piece.world, builder);
            }
            if (builder.IsCancelled()) {
                return;
            }
        }
    };
}

// Level 0 of a texture as rows of texels, whatever its pitch.
inline std::vector<uint32_t> TexelsOf(Texture* texture) {
    std::vector<uint32_t> out;
    if (texture == nullptr) {
        return out;
    }
    const int32_t width = texture->GetWidth();
    const int32_t height = texture->GetHeight();
    TextureLock lock(texture, LockRead, 0);
    if (lock.GetBits() == nullptr) {
        return out;
    }
    out.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(&out[size_t(y) * size_t(width)], lock.GetBits() + size_t(y) * lock.GetPitch(), size_t(width) * 4);
    }
    return out;
}

inline std::vector<uint8_t> BytesOf(GpuBuffer* buffer) {
    std::vector<uint8_t> out;
    BufferLock lock(buffer, LockReadOnly);
    if (lock.IsLocked()) {
        out.assign(lock.As<uint8_t>(), lock.As<uint8_t>() + lock.GetLength());
    }
    return out;
}

inline std::vector<LightmapUV> LightmapUVsOf(Mesh& mesh) {
    std::vector<LightmapUV> out;
    BufferLock lock(mesh.GetLightmapUVBuffer(), LockReadOnly);
    if (lock.IsLocked()) {
        out.assign(lock.As<LightmapUV>(), lock.As<LightmapUV>() + mesh.GetVertexCount());
    }
    return out;
}

} // namespace lightmaptest
