/*
 * Gathers the sun, colours, bounds and lights of a scene into a setup, runs the lightmap builder
 * on it and lets the scene's objects reach that builder through one adapter. BuildSceneLightmaps
 * fills the setup first, then creates the builder, then the context that refers to it. Build calls
 * back into the scene, whose objects talk to the context, and the context passes their calls
 * straight on. The context holds no results, so counts, casters and lit colours gather in the
 * builder.
 */
#include "objects/landscape/SceneLightmaps.h"

#include "core/App.h"
#include "core/Settings.h"
#include "document/ClassIds.h"
#include "document/Effect.h"
#include "document/Scene.h"
#include "objects/landscape/TerrainLightmapBuilder.h"
#include "render/LightmapBuilder.h"

namespace {

// What every visited object is handed: the pass, the cancel flag, the terrain's calls and the mesh
// builder, all answered by the one lightmap builder.
class SceneLightmapContext final : public TerrainLightmapBuilder, public MeshLightmapBuilder {
public:
    explicit SceneLightmapContext(LightmapBuilder& lightmapBuilder) : builder(lightmapBuilder) {}

    int32_t GetPass() const override { return builder.GetPass(); }
    bool IsCancelled() const override { return builder.IsCancelled(); }
    // An object that asks for the mesh builder gets this same context under its other interface,
    // so terrain and meshes feed one build.
    MeshLightmapBuilder* GetMeshBuilder() override { return this; }
    bool IsCountingPass() const override { return builder.IsCountingPass(); }
    void AddExpectedCounts(int32_t triangles, int32_t vertices, int32_t casters) override {
        builder.AddExpectedCounts(triangles, vertices, casters);
    }
    const Matrix& GetShadowMatrix() const override { return builder.GetShadowMatrix(); }
    void AddShadowCasters(const Vec3* gridPositions, const uint16_t* indices, int32_t triangleCount) override {
        builder.AddShadowCasters(gridPositions, indices, triangleCount);
    }
    void LightmapMesh(Mesh& mesh, const Matrix& world) override { builder.LightmapMesh(mesh, world); }
    void CollectLightsInBox(const BoundingBox& box) override { builder.CollectLightsInBox(box); }
    uint32_t LightVertices(const Vec3& point, const Vec3& normal, int32_t ignored, uint32_t maxSamples) override {
        return builder.LightVertices(point, normal, ignored, maxSamples);
    }
    bool LightPoints(const Vec3* points, const Vec3* normals, int32_t count, uint32_t* out) override {
        return builder.LightPoints(points, normals, count, out);
    }
    bool LightRows(int32_t rowCount, int32_t rowLength, const RowFill& fill, const RowOut& out) override {
        return builder.LightRows(rowCount, rowLength, fill, out);
    }
    void LightVerticesLater(const MeshVertex* vertices, int32_t count, const Matrix& world,
                            std::function<void(const uint32_t* colours)> done, const GpuBuffer* source) override {
        builder.LightVerticesLater(vertices, count, world, std::move(done), source);
    }

private:
    // Not owned: the builder has to outlive the context, which is why it is declared first in
    // BuildSceneLightmaps.
    LightmapBuilder& builder;
};

} // namespace

bool BuildSceneLightmaps(Scene& scene, LightmapProgress& progress, int32_t workerCount, WorkerPool* pool,
                         LightmapTimes* times) {
    LightmapSetup setup;
    // Without settings the setup keeps its own initial quality, sun and ambient values.
    if (const Settings* settings = App::Get().GetSettings()) {
        setup.shadowQuality = settings->shadowQuality;
        const TimeOfDay& time = settings->GetTimeOfDay();
        setup.sunDirection = time.sunDirection;
        setup.ambient = time.ambient;
        setup.sunColor = time.diffuse;
    }
    setup.sceneBounds = scene.GetBounds();
    // Null entries, other kinds of effect and light effects without a light source add nothing.
    for (const Effect* effect : scene.GetEffects().GetEffects()) {
        if (effect != nullptr && effect->IsKindOf(ClassIds::LightEffect)) {
            if (const LightSource* light = effect->GetLightSource()) {
                setup.lights.push_back(*light);
            }
        }
    }
    setup.workerCount = workerCount;
    setup.pool = pool;
    LightmapBuilder builder(setup, progress);
    SceneLightmapContext context(builder);
    // The callback ignores its argument because the objects ask the context for the pass.
    const bool built = builder.Build([&](int32_t) { scene.LightObjects(&context); });
    // After a build that did not finish, the caller's times stay as they were.
    if (built && times != nullptr) {
        *times = builder.GetTimes();
    }
    return built;
}
