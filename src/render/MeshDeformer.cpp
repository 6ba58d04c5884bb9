/*
 * Displaces a mesh's vertices in place from a copy of their rest state. Setup reads the vertex
 * buffer once, keeping positions and normals and grouping the vertices that coincide. Animate then
 * starts from that copy on each call, so displacements do not add up from frame to frame. It
 * samples the noise twice per vertex through NoiseSampler, writes the positions, has the mesh
 * recompute its normals, and last copies each group's first vertex over the others. Animate does
 * nothing until a Setup has succeeded.
 */
#include "render/MeshDeformer.h"

#include "core/App.h"
#include "render/BufferLock.h"
#include "render/Mesh.h"
#include "render/PixelFormat.h"

#include <map>
#include <tuple>

namespace {

// A sample of the noise: the lowest byte of the texel (blue of a 32-bit texel) as 0..1.
class NoiseSampler {
public:
    NoiseSampler(const uint8_t* texels, uint32_t pitch, int32_t width, int32_t height, PixelFormat format)
        : bits(texels), rowPitch(pitch), w(uint32_t(width)), h(uint32_t(height)), pixelFormat(format),
          bytes(BytesPerPixel(format)) {}

    bool IsUsable() const { return bits != nullptr && w > 0 && h > 0 && bytes > 0; }

    // The casts make negative coordinates wrap round the texture instead of indexing before it.
    // With w 64 a product of -3.7 becomes -3, which as unsigned is 4294967293, and the remainder
    // is 61. Division by w and h is why IsUsable must hold before a call.
    float At(float u, float v, const DeformerWave& wave, float time) const {
        // Truncation to 32 bits toward zero, then the remainder of that value taken as unsigned.
        const uint32_t column = uint32_t(int32_t(u * wave.scaleU * float(w))) % w;
        const uint32_t row = uint32_t(int32_t((time * wave.speed + v * wave.scaleV) * float(h))) % h;
        const uint8_t* texel = bits + size_t(row) * rowPitch + size_t(column) * size_t(bytes);
        const uint32_t value = bytes == 4 ? uint32_t(texel[0]) : (ReadPixel(pixelFormat, texel) & 0xFF);
        return float(value) * (1.0f / 255.0f);
    }

private:
    const uint8_t* bits;
    uint32_t rowPitch;
    uint32_t w;
    uint32_t h;
    PixelFormat pixelFormat;
    int bytes;
};

} // namespace

MeshDeformer::~MeshDeformer() { noiseTexture.Release(); }

// The bias and the noise texture are left as they are.
void MeshDeformer::Reset() {
    mesh = nullptr;
    restPositions.clear();
    restNormals.clear();
    weldGroups.clear();
    vertexCount = 0;
}

bool MeshDeformer::Setup(Mesh* target, float newBias) {
    bias = newBias;
    // Resetting before the checks means that a refused Setup leaves mesh null, which Animate takes
    // as nothing to do.
    Reset();
    if (target == nullptr) {
        return false;
    }
    if (!target->OwnsBuffers()) {
        App::Get().Log("MeshDeformer::Setup: the mesh shares another mesh's buffers and is not animated");
        return false;
    }
    BufferLock lock(target->GetVertexBuffer(), LockReadOnly);
    const int32_t count = target->GetVertexCount();
    if (!lock.IsLocked() || lock.GetLength() < uint32_t(count) * sizeof(MeshVertex)) {
        return false;
    }
    mesh = target;
    vertexCount = count;
    const MeshVertex* vertices = lock.As<const MeshVertex>();
    restPositions.resize(size_t(count));
    restNormals.resize(size_t(count));
    // Positions are matched by exact float comparison, so vertices a rounding error apart are not
    // welded.
    std::map<std::tuple<float, float, float>, int32_t> firstAt;
    std::map<int32_t, size_t> groupOf;
    for (int32_t i = 0; i < count; ++i) {
        const MeshVertex& v = vertices[i];
        restPositions[size_t(i)] = Vec3(v.x, v.y, v.z);
        restNormals[size_t(i)] = Vec3(v.nx, v.ny, v.nz);
        // If vertices 0, 5 and 9 coincide, 0 is inserted, 5 finds it and opens the group {0, {5}},
        // and 9 joins to give {0, {5, 9}}. A position used once gets no group.
        const auto [found, inserted] = firstAt.emplace(std::make_tuple(v.x, v.y, v.z), i);
        if (inserted) {
            continue;
        }
        const int32_t first = found->second;
        auto group = groupOf.find(first);
        if (group == groupOf.end()) {
            group = groupOf.emplace(first, weldGroups.size()).first;
            weldGroups.push_back({first, {}});
        }
        weldGroups[group->second].others.push_back(i);
    }
    return true;
}

void MeshDeformer::Animate(Texture* noise, const DeformerWave& wave1, const DeformerWave& wave2, float time,
                           bool normalize) {
    // The count is compared again because the rest arrays are indexed by the mesh's vertices and
    // hold just the number seen in Setup.
    if (mesh == nullptr || noise == nullptr || vertexCount != mesh->GetVertexCount()) {
        return;
    }
    TextureLock texels(noise, LockRead, 0);
    const NoiseSampler sample(texels.GetBits(), texels.GetPitch(), noise->GetWidth(), noise->GetHeight(),
                              noise->GetFormat());
    if (!sample.IsUsable()) {
        return;
    }
    {
        // The enclosing block ends this lock before ComputeNormals works on the mesh.
        BufferLock lock(mesh->GetVertexBuffer());
        if (!lock.IsLocked() || lock.GetLength() < uint32_t(vertexCount) * sizeof(MeshVertex)) {
            return;
        }
        MeshVertex* vertices = lock.As<MeshVertex>();
        for (int32_t i = 0; i < vertexCount; ++i) {
            MeshVertex& v = vertices[i];
            const float s1 = sample.At(v.u, v.v, wave1, time);
            const float s2 = sample.At(v.u, v.v, wave2, time);
            // The bias shifts the 0..1 sample before scaling: with bias -0.5 and amplitude 2, a
            // white texel gives +1 and a black one -1.
            const float d = (s1 + bias) * wave1.amplitude + (s2 + bias) * wave2.amplitude;
            const Vec3 p = restPositions[size_t(i)] + restNormals[size_t(i)] * d;
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
        }
    }
    mesh->ComputeNormals(normalize);
    BufferLock lock(mesh->GetVertexBuffer());
    if (!lock.IsLocked()) {
        return;
    }
    MeshVertex* vertices = lock.As<MeshVertex>();
    // Coinciding vertices may have different u and v, and so different displacements. Welding
    // comes after ComputeNormals because it must replace the normals too; the first vertex's
    // normal is taken as it is, not averaged.
    for (const WeldGroup& group : weldGroups) {
        const MeshVertex& first = vertices[group.first];
        for (int32_t other : group.others) {
            MeshVertex& v = vertices[other];
            v.x = first.x;
            v.y = first.y;
            v.z = first.z;
            v.nx = first.nx;
            v.ny = first.ny;
            v.nz = first.nz;
        }
    }
}
