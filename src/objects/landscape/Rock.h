// A rock: a placed model from the rock folder painted with a rock texture of the user's choice, which
// replaces the model's own textures. A rock keeps its relative scale when its model is exchanged, and its
// panel also lists its size, its three rotations and the switch that keeps its proportions. It cannot
// align itself to the terrain.
#pragma once

#include "core/Resource.h"
#include "objects/landscape/Accessory.h"
#include "render/Texture.h"

class Rock : public PropertyClass<Rock, Accessory> {
    ENGINE_CLASS(Rock, Accessory)

public:
    static constexpr const char* Label = "Rock";
    static constexpr const char* DefaultModel = "data\\rock\\model\\rock2.qvm";
    static constexpr const char* ModelFolder = "data\\rock\\model\\";
    static constexpr const char* DefaultTexture = "data\\rock\\rock30.jpg";
    static constexpr const char* TextureFolder = "data\\rock\\";
    static constexpr const char* DetailTexture = "data\\rock\\detail\\rock_detail.jpg";
    static constexpr int32_t PropMaterial = 15;

    Rock(int32_t index, uint32_t magic);
    ~Rock() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the texture, then the model at its natural size, unturned, with aspect kept.
    void Create(const std::string& path, const Vec3& position, float newElevation, const std::string& texturePath);

    void SetModel(const std::string& path) override;
    // "RockTex" comes before everything else of the block, Object's keys included.
    void Load(Persist* reader) override;
    void Save(Persist* writer) override;
    // A rock keeps its scale relative to its model.
    void SetProp(int32_t id, const char* text, const Blob* blob) override;

    static const PropertyTable<Accessory>& GetPropertyTable();
    static PanelTitle GetTitle();

    Texture* GetRockTexture() const { return rockTexture.Get(); }
    std::string GetRockTextureName() const { return rockTexture ? rockTexture->GetName() : std::string(); }

private:
    ResourceRef<Texture> rockTexture;
};
