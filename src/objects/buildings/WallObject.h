// The objects that hang on a house's wall: doors, windows and house lights. Each is one model standing on one
// wall of its house, at a position along the wall and an elevation above the house's floor, its front turned
// away from the house. The link to the wall is a WallAttachment; the house keeps the wall object's handle.
// Whenever the house is rebuilt the wall object moves with its wall, and it recolours the trim-coded texels
// of its model's textures with the house's trim colour, so that frames match the house.
//
// Texture texels are coded by alpha: at most 0x20 transparent, 0x21 to 0x9F glass, 0xA0 to 0xEF trim, 0xF0
// and above opaque.
//
// The class is abstract and not registered: its class id is 0, for which every object's kind test is true,
// so code knows a wall object by where its handle came from (a house's list holds nothing else).
#pragma once

#include "core/Resource.h"
#include "document/PropertyObject.h"
#include "objects/buildings/WallAttachment.h"
#include "render/Forward.h"
#include "render/Model.h"

#include <cstdint>
#include <string>

class Building;
template <class T> class PropertyTable;

class WallObject : public PropertyObject {
    ENGINE_ABSTRACT_CLASS(WallObject, PropertyObject)

public:
    static constexpr const char* DefaultModel = "data\\default\\default.qvm";

    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropOptions = 3;
    static constexpr int32_t PropModel = 4;
    static constexpr int32_t PropElevation = 5;
    static constexpr float MaxElevation = 360.0f;
    static constexpr float SliderElevation = 240.0f;

    // Alpha codes of the texels of door, window and lamp textures.
    static constexpr uint8_t LastTransparentAlpha = 0x20;
    static constexpr uint8_t LastGlassAlpha = 0x9F;
    static constexpr uint8_t LastTrimAlpha = 0xEF;
    // Glass on the hardware device; the software device draws it opaque.
    static constexpr uint8_t GlassAlpha = 0x50;

    WallObject(int32_t index, uint32_t magic);
    ~WallObject() override;

    // ---- The family's set-up ----
    // Stores the elevation and takes the model at the position.
    virtual bool Create(const std::string& path, const Vec3& position, float newElevation);
    // A fresh copy of the model file placed by the matrix (re-placed on the wall when attached) and, on a
    // live house, its textures tinted with the house's trim colour.
    virtual bool SetModel(const std::string& path, const Matrix& matrix);

    // Attaches to the house and wall of the record; false, and nothing changed, when the house is gone or
    // the wall cannot place the model.
    bool AttachToWall(const WallAttachment& record);
    // Attaches to the wall nearest the point of any house of the scene, and while a document is read of
    // the houses read before it; stays as it is when there is none.
    void AttachToNearestWall(const Vec3& point, const Persist* reader = nullptr);
    // Leaves the house's list; the attachment keeps its position along the wall.
    void DetachFromWall();
    bool IsAttached() const;
    // The live house, or null; the attachment under the same test.
    Building* GetBuilding() const;
    const WallAttachment* GetAttachment() const;
    const WallAttachment& GetStoredAttachment() const { return attachment; }
    // The elevation held so that the model's top stays at or below the wall top (twice the wall height on a
    // gable wall) and its bottom at or above the floor; when both cannot hold, the bottom wins.
    float ClampElevation();
    float GetStoredElevation() const { return elevation; }
    uint32_t GetTintColor() const { return tintColor; }
    Model* GetModel() const { return model.Get(); }
    std::string GetModelPath() const;

    // Recolours level 0 of the texture by its texels' alpha codes: glass becomes see-through on the hardware
    // device and opaque on the software one, trim takes the colour by its brightness.
    static void TintTexture(Texture* texture, uint32_t color);
    // The name of a source texture's copy tinted with the colour: beside the source, the colour in its name.
    static std::string TintedName(const std::string& source, uint32_t color);

    // The doors', windows' and house lights' titles; with it in the list, the empty title of WallObject's
    // rows is not added.
    static constexpr int32_t ClassTitle = 6;

    static const PropertyTable<WallObject>& GetPropertyTable();
    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    bool GetScreenRect(Rect& rect) override;
    BoundingBox GetBounds() override;
    void OnAdded() override;
    void OnRemoved() override;
    Object* GetParent() const override;
    bool HasParent() const override { return true; }
    void Light(LightmapContext* context) override;
    void ClearLighting() override;
    Matrix GetTransform() override;
    void ApplyTransform(const Matrix& matrix) override;

protected:
    // The table of a class of the family: its model row opens the class's folder, and the Add tool starts
    // with its model and elevation.
    static PropertyTable<WallObject> ClassTable(const char* folder, const char* modelPath, float newElevation);
    const ObjectProperties& GetClassProperties() const override;
    // A fresh copy of the model file placed by the matrix; false when the library has none.
    bool TakeModel(const std::string& path, const Matrix& matrix);
    // The house's trim colour on every base texture with alpha, through tinted copies.
    void TintModel(const Building& building);
    // The model's box as it stands at the origin.
    BoundingBox GetOwnBox();
    // Draws the model; in the plan above its house's roof, which would hide it.
    void DrawModel(RenderContext& context);

    ResourceRef<Model> model;
    WallAttachment attachment;
    // As set: the effective value is ClampElevation.
    float elevation = 0.0f;
    // The trim colour the textures were last tinted with; 0 while untinted.
    uint32_t tintColor = 0;
};
