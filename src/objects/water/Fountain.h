// A fountain: a placed nozzle model whose file marks where its water comes out. "fx_bell", "fx_trumpet"
// and "fx_waterfall" parts become generated spray meshes (a bell, a trumpet, a cascade down the basins
// below), drawn with the fountain shader and animated in the walkthrough; in the walkthrough its other
// "fx_" parts start the effects they name, "fx_ripple" drops on the water below, and the water plays a
// looping sound. Parts named "Nozzle..." are never picked, "preview..." parts never shown.
#pragma once

#include "objects/water/ModelWaterFeature.h"
#include "objects/water/WaterFlow.h"
#include "render/MeshDeformer.h"
#include "render/Texture.h"

#include <memory>
#include <string>
#include <vector>

class Fountain : public PropertyClass<Fountain, ModelWaterFeature> {
    ENGINE_CLASS(Fountain, ModelWaterFeature)

public:
    static constexpr const char* Label = "Fountain";
    static constexpr const char* DefaultModel = "data\\fountain\\bell.qvm";
    static constexpr const char* ModelFolder = "data\\fountain\\";
    static constexpr const char* BumpTexture = "data\\effect\\waterfallbump.jpg";
    static constexpr const char* MaskTexture = "data\\fountain\\waterbreakup_mask.tga";
    static constexpr const char* ScrollTexture = "data\\fountain\\waterbreakup_scroll.tga";
    static constexpr const char* Sound = "sound_waterfall_slow";
    static constexpr int32_t RowTitle = 14;
    // A model whose lowest point lies below this (in its own space) stands on the water of a pond.
    static constexpr float RestsOnWaterBelow = 12.0f;

    // The waves of a spray kind at the flow rates 10 and 100; rates between take the blend.
    struct SprayWaves {
        DeformerWave lowA;
        DeformerWave highA;
        DeformerWave lowB;
        DeformerWave highB;
    };
    static const SprayWaves& WavesOf(SprayKind kind);
    // The blend of the waves at the flow rate: 0 at 10 and below, 1 at 100 and above.
    static float WaveBlend(float flowRate);

    struct SprayAnimator {
        SprayKind kind = SprayKind::Bell;
        std::unique_ptr<MeshDeformer> deformer;
    };

    Fountain(int32_t index, uint32_t magic);
    ~Fountain() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the model stood at the position, at its natural size and unturned.
    void Create(const std::string& modelPath, const Vec3& position, float newElevation);
    // Reloads the model and builds its sprays (and, in the walkthrough, its effects) from the markers.
    void Setup();

    float GetFlowRate() const { return flowRate; }
    float GetTransparency() const { return transparency; }
    float GetSpraySize() const { return spraySize; }
    float GetSprayDensity() const { return sprayDensity; }
    int32_t GetSoundVolume() const { return soundVolume; }
    bool RestsOnWater() const { return restsOnWater; }
    const std::vector<SprayAnimator>& GetSprayAnimators() const { return animators; }

    // ---- Accessory ----
    float GetGroundHeight(bool withWater) override;
    void SetModel(const std::string& path) override;

    // ---- Object ----
    void Render(RenderContext* context) override;
    // Before a spray is drawn: the break-up textures and the water's opacity.
    void PrepareMaterial(RenderContext* context, Material* material) override;
    void Load(Persist* reader) override;
    void Save(Persist* writer) override;
    uint32_t GetListOrder() const override { return 21; }
    // The sprays go with the edit's start and come back at its end.
    void BeginEdit(EditKind kind) override;

    static const PropertyTable<Accessory>& GetPropertyTable();
    static PanelTitle GetTitle() { return {RowTitle, Label}; }

protected:
    // ---- ModelWaterFeature ----
    void BuildWater() override { Setup(); }
    bool BuildsAfterEdits() const override { return true; }

private:
    static const PropertyTable<Fountain>& GetSprayKeys();
    void BuildSprayPart(SprayKind kind, ModelNode* marker, const Vec3& centre, const BoundingBox& modelBounds);
    void ProbeRipple(const Vec3& centre);
    void StartPartEffect(const std::string& name, const Vec3& centre, const Vec3& normal);

    std::vector<SprayAnimator> animators;
    float flowRate = 20.0f;
    float transparency = 10.0f;
    float spraySize = 50.0f;
    float sprayDensity = 50.0f;
    int32_t soundVolume = 100;
    ResourceRef<Texture> bumpTexture;
    ResourceRef<Texture> maskTexture;
    ResourceRef<Texture> scrollTexture;
    bool restsOnWater = true;
};
