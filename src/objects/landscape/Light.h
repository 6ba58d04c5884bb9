// A garden lamp: a placed model with marker nodes and a colour. In the walkthrough, outside the daylight
// times of day, the first node of its model whose name begins with "light_" becomes a light effect of the
// effect library at that node's place, pointing where the node's first triangle faces, in the lamp's
// colour; the marker is never drawn. In the lightmap's lighting pass the lamp paints its own meshes with
// its colour so that it glows: meshes of nodes whose name contains "glass" at half the colour, the rest at
// a quarter. Every placement or colour change reloads a fresh copy of the model in the next frame.
//
// The two lamp operations are shared with the house light, which passes its own model and colour.
#pragma once

#include "core/Forward.h"
#include "objects/landscape/Accessory.h"
#include "render/Forward.h"

#include <cstdint>

class Light : public PropertyClass<Light, Accessory> {
    ENGINE_CLASS(Light, Accessory)

public:
    static constexpr const char* Label = "Light";
    static constexpr const char* DefaultModel = "data\\light\\Garden Light1.qvm";
    static constexpr const char* ModelFolder = "data\\light\\";
    // The Add tool's colour.
    static constexpr uint32_t DefaultColor = 0xC0C0C0;
    static constexpr int32_t PropColor = 15;
    // Marker nodes of lamp models begin with this; glass parts have this in their name.
    static constexpr const char* MarkerPrefix = "light_";
    static constexpr const char* GlassName = "glass";

    Light(int32_t index, uint32_t magic) : PropertyClass(index, magic) {}

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the colour, then the model at its natural size, unturned, with aspect kept.
    void Create(const std::string& path, const Vec3& position, float newElevation, uint32_t newColor);

    // Reloads a fresh copy of the model and makes its light again.
    void RebuildLamp();

    // Turns the first "light_" marker of the model into a light effect owned by the owner (in the
    // walkthrough, outside daylight) and takes the marker out of the model in any case.
    static void CreateLampLights(Control* owner, Model* model, uint32_t color);
    // Outside daylight, gives every mesh a constant colour from the lamp's: half for glass, a quarter for
    // the rest, alpha opaque, with the vertex-lit shader.
    static void ColorGlass(Model* model, uint32_t color);
    // The constant colour of a node's meshes.
    static uint32_t GlowColor(uint32_t color, bool glass);

    void UpdatePlacement() override;
    void Update() override;
    uint32_t GetListOrder() const override { return 2; }
    void OnAdded() override { rebuildPending = true; }
    void RebuildNow() override;
    // After the model is lit like any accessory's, the lighting pass paints the lamp's glow.
    void LightModel(LightmapContext* context) override;

    static const PropertyTable<Accessory>& GetPropertyTable();
    static PanelTitle GetTitle();

    uint32_t GetColor() const { return color; }
    bool IsRebuildPending() const { return rebuildPending; }

protected:
    void OnLoaded() override { RebuildLamp(); }

private:
    uint32_t color = 0;
    bool rebuildPending = true;
};
