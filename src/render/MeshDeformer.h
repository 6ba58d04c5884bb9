// The wave animation of a water mesh: every frame each vertex is pushed along its rest normal by two
// scrolling samples of a grey noise texture, the normals are recomputed, and vertices that share a
// position (the seam of a tube, the joint of two sheets) are kept together so that no crack opens.
// Fountains, jumping jets and waterfalls drive one per water mesh in the walkthrough.
#pragma once

#include "geometry/Vector.h"
#include "render/Forward.h"
#include "render/Texture.h"

#include <cstdint>
#include <vector>

// One of the two samples: texture repeats per unit of u and of v, scrolling speed along v in texture
// heights per second, and the displacement of a full-white sample.
struct DeformerWave {
    float scaleU = 0.0f;
    float scaleV = 0.0f;
    float speed = 0.0f;
    float amplitude = 0.0f;
};

// The vertices after the first that have exactly the first's position.
struct WeldGroup {
    int32_t first = 0;
    std::vector<int32_t> others;
};

class MeshDeformer {
public:
    MeshDeformer() = default;
    ~MeshDeformer();
    MeshDeformer(const MeshDeformer&) = delete;
    MeshDeformer& operator=(const MeshDeformer&) = delete;

    // Keeps the mesh's rest positions and normals and finds its weld groups. The mesh must own its
    // buffers (a copy sharing another's would deform the other too) and outlive the deformer; one that
    // does not own them is refused with a log line, and a null mesh leaves the deformer empty. False
    // when nothing was set up.
    bool Setup(Mesh* mesh, float bias);
    // One step at the time (callers pass the negated game time, some scaled by a speed): positions from
    // the rest data and the two samples, normals recomputed (normalised when asked), welds closed.
    void Animate(Texture* noise, const DeformerWave& wave1, const DeformerWave& wave2, float time, bool normalize);
    // Back to no mesh and no rest data.
    void Reset();

    Mesh* GetMesh() const { return mesh; }
    int32_t GetVertexCount() const { return vertexCount; }
    float GetBias() const { return bias; }
    const std::vector<WeldGroup>& GetWeldGroups() const { return weldGroups; }
    const std::vector<Vec3>& GetRestPositions() const { return restPositions; }
    // A texture the owner keeps with the deformer; released with it.
    void SetNoiseTexture(Texture* texture) { noiseTexture = texture; }

private:
    Mesh* mesh = nullptr;
    std::vector<Vec3> restPositions;
    std::vector<Vec3> restNormals;
    ResourceRef<Texture> noiseTexture;
    int32_t vertexCount = 0;
    std::vector<WeldGroup> weldGroups;
    float bias = 0.0f;
};
