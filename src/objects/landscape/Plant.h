// A plant: a placed model from the plant folder that floats on ponds and streams, casts no shadow, never
// hides a lamp's glow, is picked only by the selection tools and sways in the walkthrough's wind. It
// cannot align itself to the terrain. Its panel lists the model and the elevation.
#pragma once

#include "objects/landscape/Accessory.h"
#include "render/Forward.h"

class Plant : public PropertyClass<Plant, Accessory> {
    ENGINE_CLASS(Plant, Accessory)

public:
    static constexpr const char* Label = "Plant";
    static constexpr const char* DefaultModel = "data\\plant\\daylily.qvm";
    static constexpr const char* ModelFolder = "data\\plant\\";
    // The detail texture plants and trees give every mesh of their models.
    static constexpr const char* DetailTexture = "data\\plant\\detail\\plant_detail.jpg";
    static constexpr int32_t PropTitle = 14;

    Plant(int32_t index, uint32_t magic);

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the model at its natural size, unturned, with aspect kept.
    void Create(const std::string& path, const Vec3& position, float newElevation);

    void SetModel(const std::string& path) override;
    // Ponds and streams count as ground: a plant on the water floats on it.
    float GetGroundHeight(bool withWater) override;
    // Only the selection tools' rays; everything else passes through plants.
    void RayPick(RayQuery& query) override;
    bool OffersGround() const override { return false; }
    // A plant is hit only by the selection picks: rays pass through it.
    PickReach GetPickReach(BoundingBox& box) override {
        (void)box;
        return PickReach::Nowhere;
    }
    void RefreshModel() override { RefreshSway(GetModel()); }

    static const PropertyTable<Accessory>& GetPropertyTable();
    static PanelTitle GetTitle() { return {PropTitle, Label}; }

    // What plants and trees share. Their meshes drop their lightmaps, take the plant detail texture and are
    // drawn at once, never deferred to the far-to-near list.
    static void PrepareFoliage(Model* model);
    // At the walkthrough's start: the model sways (drawn over the captured static scene every frame) unless
    // the device is the software one or the wind amount is 0.
    static void RefreshSway(Model* model);
};
