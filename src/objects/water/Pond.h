// A pond: a closed outline region dug into the ground to its water depth, lined with its ground texture,
// ringed with rocks along the stretches of its rim the user chose and, just below the lowest point of
// the rim that no stream covers, holding a rippling water surface. In the editor the water is a coarse
// 16 x 16 grid; in the walkthrough a fine one (a vertex every 4 units, at most 180 a side, halved on the
// software device) that fish, fountains and jets disturb and streams pass their ripples into.
#pragma once

#include "core/Resource.h"
#include "objects/ambient/FishPond.h"
#include "objects/ambient/PondLife.h"
#include "objects/landscape/Region.h"
#include "objects/water/RippleSurface.h"
#include "render/Model.h"
#include "render/Texture.h"

#include <memory>
#include <string>
#include <vector>

class WaterRippleEmitter;

class Pond : public PropertyClass<Pond, Region>, public FishPond {
    ENGINE_CLASS(Pond, Region)

public:
    static constexpr const char* Label = "Pond";
    static constexpr const char* DefaultLiner = "data\\region\\patio3.jpg";
    static constexpr const char* DefaultRockTexture = "data\\rock\\rock30.jpg";
    static constexpr const char* RockFolder = "data\\rock\\";
    static constexpr float DefaultRockSize = 18.0f;
    static constexpr float MinRockSize = 6.0f;
    static constexpr float MaxRockSize = 60.0f;
    static constexpr float DefaultDepth = 24.0f;
    static constexpr float MinDepth = 12.0f;
    static constexpr float MaxDepth = 120.0f;
    // Percent; the water is drawn with opacity 1 - 0.4.
    static constexpr float Transparency = 40.0f;
    // The water stands this far below the rim.
    static constexpr float RimClearance = 1.0f;
    // Grid sizes: one vertex per 4 units in the walkthrough within these bounds, this many outside it.
    static constexpr int32_t MinGrid = 16;
    static constexpr int32_t MaxGrid = 180;
    static constexpr int32_t EditorGrid = 16;
    static constexpr float GridSpacing = 4.0f;
    // The pond's water is drawn before every other transparent thing.
    static constexpr float WaterDrawDistance = 10000999.0f;

    // Row ids.
    static constexpr int32_t RowTitle = 8;
    static constexpr int32_t RowLiner = 4;
    static constexpr int32_t RowDepth = 9;
    static constexpr int32_t RowRockTexture = 10;
    static constexpr int32_t RowRockSize = 11;
    static constexpr int32_t RowSmooth = 12;
    static constexpr int32_t RowRockBorder = 13;

    Pond(int32_t index, uint32_t magic);
    ~Pond() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the closed outline of the points with rocks on every segment or none, the
    // rocks' look, a place above every region, and a full build.
    void Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness, float depth, float rockSize,
                bool smooth, const std::string& rockTexturePath, bool rockBorder);

    // The water under a position: a drop there (fish and food), its height now, its cell (streams link
    // to it), and an emitter dropping there (fountains and jets through CreateRippleEmitterOn).
    void Disturb(const Vec3& position, float strength) override;
    float GetWaterHeight(const Vec3& position) const override;
    int32_t CellIndexAt(const Vec3& position) const;
    WaterRippleEmitter* SpawnRipple(const Vec3& position, float strength, float rate, Object* owner);

    RippleSurface* GetWaterSurface() const { return water.get(); }
    float GetWaterLevel() const override { return waterLevel; }
    float GetRimHeight() const { return rimHeight; }
    float GetDepth() const { return -topologyHeight; }
    Model* GetRockModel() const { return rockModel.Get(); }
    float GetRockSize() const { return rockSize; }
    bool IsRockSmooth() const { return rockSmooth; }

    // ---- FishPond: the walkthrough's fish and food live in the pond's life ----
    Object* GetPondObject() override { return this; }
    const Polyline& GetPondCurve() override { return GetCurve(); }
    PondLife* GetPondLife() const override { return pondLife.get(); }
    PondLife& GetOrCreatePondLife() override;

    // ---- Region ----
    void Rebuild(int32_t level) override;
    bool RenderGround(RenderContext* context) override;

    // ---- Object ----
    void RayPick(RayQuery& query) override;
    void RebuildNow() override { Rebuild(3); }
    void MarkForRebuild() override;
    // The water surface and the rocks of the rim go too.
    void ReleaseBuild() override;
    void Light(LightmapContext* context) override;
    void ClearLighting() override;

    // The region's rows and keys with the liner for the material and the depth for the height, and the
    // rocks' rows and keys; the rocks' keys come before Object's.
    static const PropertyTable<Region>& GetPropertyTable();
    static PanelTitle GetTitle() { return {RowTitle, Label}; }

    // The stretches of the rim that get rocks: runs of consecutive points whose channel value is above 0,
    // each covering the segments its points start (first to last point of the run). Runs never wrap past
    // the last point, so a flagged stretch across point 0 gives two.
    struct RockRun {
        int32_t first = 0;
        int32_t last = 0;
        bool operator==(const RockRun&) const = default;
    };
    static std::vector<RockRun> FindRockRuns(const std::vector<float>& values, int32_t segmentCount);

    // The parts of a rebuild, in its order.
    void BuildRockBorder();
    void BuildWaterSurface();
    void ApplyWaterLevel();

protected:
    void OnLoaded() override;

private:
    std::unique_ptr<RippleSurface> water;
    float waterLevel = 0.0f;
    float rimHeight = 0.0f;
    std::unique_ptr<PondLife> pondLife;
    ResourceRef<Model> rockModel;
    float rockSize = DefaultRockSize;
    bool rockSmooth = false;
    ResourceRef<Texture> rockTexture;
};
