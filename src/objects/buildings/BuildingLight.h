// The house light: a lamp on the house wall with a light colour. In the walkthrough, outside daylight, the
// "light_" node of its model becomes a light effect in that colour; in the lightmap's lighting pass its glass
// glows with it. It takes a fresh copy of its model, with fresh lamp lights, every time it is set up again:
// on a colour change, at the start of the walkthrough and whenever its house is rebuilt. Its textures are
// never tinted.
#pragma once

#include "objects/buildings/WallObject.h"

class BuildingLight : public PropertyClass<BuildingLight, WallObject> {
    ENGINE_CLASS(BuildingLight, WallObject)

public:
    static constexpr const char* Label = "House Light";
    static constexpr const char* ModelFolder = "data\\building\\light\\";
    static constexpr const char* DefaultModel = "data\\building\\light\\House Light5.qvm";
    static constexpr float DefaultElevation = 70.0f;
    static constexpr uint32_t DefaultColor = 0xFFFFFFFF;
    static constexpr int32_t PropColor = 7;

    BuildingLight(int32_t index, uint32_t magic);

    static ClassInfo& GetClassInfo();

    // The family's set-up keeps the colour; the Add tool's sets it first.
    using WallObject::Create;
    bool Create(const std::string& path, const Vec3& position, float newElevation, uint32_t newColor);
    // The lights of the old copy go; a fresh copy of the model and, on a live house, its lamp lights.
    bool SetModel(const std::string& path, const Matrix& matrix) override;

    void RefreshModel() override;
    void Load(Persist* reader) override;
    void Save(Persist* writer) override;
    void Light(LightmapContext* context) override;
    void SetProp(int32_t id, const char* text, const Blob* blob) override;
    void GetPropText(int32_t id, std::string& text, Blob* blob) override;
    void GetProps(Props& list) override;

    static const PropertyTable<WallObject>& GetPropertyTable();
    static PanelTitle GetTitle() { return {ClassTitle, Label}; }
    // The light's own rows and keys, after and before the wall object's.
    static const PropertyTable<BuildingLight>& GetLightTable();
    // The Add tool's rows: the wall object's, then the light's.
    static void AppendAddRows(Props& table);

    uint32_t GetLightColor() const { return lightColor; }

private:
    uint32_t lightColor = DefaultColor;
};
