// Retaining walls and edging: masonry laid along an outline drawn on the ground, open or closed, with a
// width and a height at every control point (the outline's data channels 0 and 1), a wall texture and an
// optional cap of a second texture. A wall stands upright (vertical faces, its top its height above the
// ground), leans with the slope of the ground, or is level (a flat top at one height). Edging is the low
// border of paths and beds: the same wall with smaller ranges, no cap and no level option in its panel.
// Both build their whole model again on every change, the ground under them included.
#pragma once

#include "core/Resource.h"
#include "document/ControlPointOutline.h"
#include "document/PropertyObject.h"
#include "render/Forward.h"
#include "render/Model.h"
#include "render/Texture.h"

#include <string>
#include <vector>

class RetWall : public PropertyClass<RetWall> {
    ENGINE_CLASS(RetWall, PropertyObject)

public:
    static constexpr const char* Label = "Retaining Wall";
    static constexpr const char* DefaultTexture = "data\\retwall\\brick19.jpg";
    static constexpr const char* DefaultCapTexture = "data\\retwall\\brick7.jpg";
    static constexpr const char* TextureFolder = "data\\retwall\\";

    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropOptions = 3;
    static constexpr int32_t PropTexture = 4;
    static constexpr int32_t PropCapTexture = 5;
    static constexpr int32_t PropClosed = 6;
    static constexpr int32_t PropLevel = 7;
    static constexpr int32_t PropEditPoints = 8;
    static constexpr int32_t PropWidth = 9;
    static constexpr int32_t PropSharpness = 10;
    static constexpr int32_t PropHeight = 11;

    // The outline's data channels and their ranges.
    static constexpr int32_t WidthChannel = 0;
    static constexpr int32_t HeightChannel = 1;
    static constexpr float MinWidth = 6.0f;
    static constexpr float MaxWidth = 60.0f;
    static constexpr float MinHeight = 1.0f;
    static constexpr float MaxHeight = 360.0f;
    static constexpr float DefaultWidth = 6.0f;
    static constexpr float DefaultHeight = 36.0f;

    // Walls are textured at one repeat per 48 units, and the ground's cells are 6 units wide.
    static constexpr float TextureScale = 0.020833334f;
    static constexpr float CellSize = 6.0f;

    RetWall(int32_t index, uint32_t magic);
    ~RetWall() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the outline of the world points with their sharpness, the widths and heights
    // per point, and the three flags (level makes the wall upright); then the wall is built on the ground.
    void Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness, bool closed,
                const std::vector<float>& widths, const std::vector<float>& heights, bool newUpright, bool newLevel,
                bool newUseCap);
    // Level makes the wall upright for good; the outline is draped on the ground and the model built.
    void Rebuild();
    void BuildModel();
    // Fills the node with the wall's meshes (and the cap's) along the outline, in world coordinates.
    // An outline of fewer than two points, or without its two channels, builds nothing.
    static void BuildMesh(ModelNode& node, const ControlPointOutline& outline, bool upright, bool level,
                          const Material& wallMaterial, bool useCap, const Material& capMaterial, float capOverhang,
                          float capThickness);

    // ---- Object ----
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

    static const PropertyTable<RetWall>& GetPropertyTable();
    static PanelTitle GetTitle();

    // ---- State ----
    Model* GetModel() const { return model.Get(); }
    bool IsUpright() const { return upright; }
    bool IsLevel() const { return level; }
    bool UsesCap() const { return useCap; }
    std::string GetTextureName() const { return texture ? texture->GetName() : std::string(); }
    std::string GetCapTextureName() const { return capTexture ? capTexture->GetName() : std::string(); }

protected:
    // The channel ranges of the class, which loading and creating give the outline.
    virtual void SetChannelRanges();
    void OnLoaded() override;

    ControlPointOutline outline;
    ResourceRef<Texture> texture;
    ResourceRef<Model> model;
    bool upright = true;
    bool level = false;
    bool useCap = true;
    // How far the cap reaches beyond each face and each open end, and how thick it is.
    float capOverhang = 1.0f;
    float capThickness = 2.0f;
    ResourceRef<Texture> capTexture;
};

class Edging : public PropertyClass<Edging, RetWall> {
    ENGINE_CLASS(Edging, RetWall)

public:
    static constexpr const char* Label = "Edging";
    static constexpr int32_t PropTitle = 12;
    static constexpr float MinWidth = 1.0f;
    static constexpr float MaxWidth = 24.0f;
    static constexpr float MinHeight = 1.0f;
    static constexpr float MaxHeight = 36.0f;
    static constexpr float DefaultWidth = 2.0f;
    static constexpr float DefaultHeight = 6.0f;

    Edging(int32_t index, uint32_t magic);

    static ClassInfo& GetClassInfo();

    // The wall's set-up, upright, not level and without a cap, in edging's ranges.
    void Create(const std::vector<Vec3>& points, const std::vector<float>& sharpness, bool closed,
                const std::vector<float>& widths, const std::vector<float>& heights);

    static const PropertyTable<RetWall>& GetPropertyTable();
    static PanelTitle GetTitle();
    // The edging's Add table is registered before the wall's, as the class order has it.
    static constexpr bool BaseTableFirst = false;

protected:
    void SetChannelRanges() override;
    void OnLoaded() override;
};
