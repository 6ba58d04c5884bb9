// A row of rocks along a line drawn on the ground: an editable outline, open or closed, whose curve is
// draped on the terrain and filled with copies of the rock parts of a rock-border model, scaled to the rock
// size, turned along the line and merged into one generated model "RockBorder%d". Nothing of the rocks is
// saved: every change, every load and every change of the ground under it fills the model again.
//
// PlaceBorderRocks, the filling, is shared with the pond's ring of rocks.
#pragma once

#include "core/Resource.h"
#include "document/ControlPointOutline.h"
#include "document/PropertyObject.h"
#include "render/Forward.h"
#include "render/Model.h"
#include "render/Texture.h"

#include <string>
#include <vector>

// The rock-border models: a row of rocks along +X from x >= 0, every node whose name begins with "rock"
// one rock, made for a rock of 12 units.
constexpr const char* RockBorderModel = "data\\rock\\rockborder\\rock border1.qvm";
constexpr const char* SmoothRockBorderModel = "data\\rock\\rockborder\\rock border2.qvm";

// Fills the target model with rocks laid along the points: the source model's rocks in the order of
// their x, keeping its spacing scaled by rockSize / 12, each centred on the line at its distance and
// turned to the direction from the previous rock. The first rock sits at the first source rock's scaled
// x. Vertex-lit meshes of at most a little over 1024 vertices each go to the target's root; with clear,
// the root is emptied first. Nothing is placed for a rock size or a source width below 1e-6, or for
// fewer than two points, so the walk always ends.
void PlaceBorderRocks(Model* target, Texture* texture, const std::vector<Vec3>& points, float rockSize, bool smooth,
                      bool clear);

class RockBorder : public PropertyClass<RockBorder> {
    ENGINE_CLASS(RockBorder, PropertyObject)

public:
    static constexpr const char* Label = "Rock Border";
    static constexpr const char* DefaultTexture = "data\\rock\\rock30.jpg";
    static constexpr const char* TextureFolder = "data\\rock\\";
    static constexpr float DefaultRockSize = 18.0f;

    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropOptions = 3;
    static constexpr int32_t PropTexture = 4;
    static constexpr int32_t PropRockSize = 5;
    static constexpr int32_t PropSmooth = 6;
    static constexpr int32_t PropClosed = 7;
    static constexpr int32_t PropEditPoints = 8;
    static constexpr int32_t PropSharpness = 9;

    RockBorder(int32_t index, uint32_t magic);
    ~RockBorder() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the texture, size and smoothness, the outline of the world points (new ids),
    // and the rocks.
    void Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness, float newRockSize, bool newSmooth,
                bool closed, const std::string& texturePath);
    // Drapes the outline on the terrain and fills the model again.
    void Rebuild();

    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    // What is draped on the ground settles on it.
    bool OffersGround() const override { return true; }
    bool GetScreenRect(Rect& rect) override { return outline.GetCurveBounds(rect); }
    BoundingBox GetBounds() override;
    void Light(LightmapContext* context) override;
    void ClearLighting() override;
    Matrix GetTransform() override { return outline.GetMatrix(); }
    void ApplyTransform(const Matrix& matrix) override;
    ControlPointOutline* GetOutline() override { return &outline; }
    void OnOutlineChanged() override { Rebuild(); }

    static const PropertyTable<RockBorder>& GetPropertyTable();
    static PanelTitle GetTitle() { return {PropTitle, Label}; }

    Model* GetModel() const { return model.Get(); }
    float GetRockSize() const { return rockSize; }
    bool IsSmooth() const { return smooth; }
    std::string GetTextureName() const { return rockTexture ? rockTexture->GetName() : std::string(); }

protected:
    void OnLoaded() override;

private:
    ControlPointOutline outline;
    ResourceRef<Model> model;
    float rockSize = DefaultRockSize;
    bool smooth = false;
    ResourceRef<Texture> rockTexture;
};
