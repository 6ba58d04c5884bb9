// A waterfall: a placed model whose file marks where its water goes. Four corner markers per falling
// sheet ("fx_wfallN_F", N the sheet from 0 to 63 and F the corner from 0 to 3), flat pool meshes
// ("fx_pool"), bird perches ("fx_bird") and parts that only the editor shows ("preview..."). The editor
// shows the model as it is; the walkthrough turns the markers into generated water: falling sheets that
// follow the rock, animated and spraying where they land, rippling pools and a looping sound.
#pragma once

#include "objects/water/ModelWaterFeature.h"
#include "objects/water/RippleSurface.h"
#include "render/MeshDeformer.h"
#include "render/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

class WaterRippleEmitter;

// A pool of a waterfall: a ripple surface over the bounds of its marker mesh, which it keeps in world
// space to tell where the water is.
class WaterfallPool : public RippleSurface {
public:
    BoundingBox bounds;
    std::vector<Vec3> points;
    std::vector<uint16_t> indices;
};

class Waterfall : public PropertyClass<Waterfall, ModelWaterFeature> {
    ENGINE_CLASS(Waterfall, ModelWaterFeature)

public:
    static constexpr const char* Label = "Waterfall";
    static constexpr const char* DefaultModel = "data\\waterfall\\waterfall1.qvm";
    static constexpr const char* ModelFolder = "data\\waterfall\\";
    static constexpr const char* BumpTexture = "data\\effect\\waterfallbump.jpg";
    static constexpr const char* Sound = "sound_waterfall_slow";
    static constexpr int32_t RowTitle = 14;
    // Sheet numbers a model may use.
    static constexpr int32_t MaxSheets = 64;
    // Percent values without keys or rows.
    static constexpr float Flow = 30.0f;
    static constexpr float Transparency = 10.0f;
    static constexpr float SpraySize = 50.0f;
    static constexpr float SprayDensity = 50.0f;

    Waterfall(int32_t index, uint32_t magic);
    ~Waterfall() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the model stood at the position, at its natural size and unturned.
    void Create(const std::string& modelPath, const Vec3& position, float newElevation);
    // An emitter on the first pool with an inner cell under the position; null when no pool has one.
    WaterRippleEmitter* SpawnRipple(const Vec3& position, float strength, float rate, Object* owner);
    // Reloads the model and, in the walkthrough, turns its markers into water.
    void BuildFromModel();

    const std::vector<std::unique_ptr<WaterfallPool>>& GetPools() const { return pools; }
    const std::vector<std::unique_ptr<MeshDeformer>>& GetSheetAnimators() const { return sheetAnimators; }

    // ---- Object ----
    void Render(RenderContext* context) override;
    void RayPick(RayQuery& query) override;
    // Its pools take the water rays beyond the model's bounds.
    PickReach GetPickReach(BoundingBox& box) override {
        (void)box;
        return PickReach::Anywhere;
    }
    uint32_t GetListOrder() const override { return 20; }

    static const PropertyTable<Accessory>& GetPropertyTable();
    static PanelTitle GetTitle() { return {RowTitle, Label}; }

protected:
    void OnLoaded() override { BuildFromModel(); }
    // ---- ModelWaterFeature ----
    void BuildWater() override { BuildFromModel(); }

private:
    void BuildPool(WaterfallPool& pool);
    ResourceRef<Texture> bumpTexture;
    DeformerWave waveA{1.0f, 0.5f, 0.6f, 4.0f};
    DeformerWave waveB{2.5f, 4.5f, 2.0f, 1.0f};
    std::vector<std::unique_ptr<WaterfallPool>> pools;
    std::vector<std::unique_ptr<MeshDeformer>> sheetAnimators;
};
