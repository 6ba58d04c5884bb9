// A placed model: one model file stood in the garden, a bridge by default. It keeps a position on the
// ground, an elevation above it, three rotation angles in degrees, a size per axis, an optional tilt that
// follows the slope of the terrain and an optional lock of its proportions. Plants, trees, rocks and lamps
// derive from it, and so do the fountains, waterfalls and jumping jets: its fields, keys, placement matrix
// and property ids are the contract they share.
//
// Nothing of the matrix is saved. Every load and every change derives it again: the model is scaled about
// its own origin, turned about its scaled bounding-box centre (roll, then pitch with the sign reversed,
// then yaw) and stood with its origin at (pos.x, ground + elevation, pos.z).
#pragma once

#include "core/Resource.h"
#include "document/PropertyObject.h"
#include "render/Forward.h"
#include "render/Model.h"

#include <cstdint>
#include <string>

class Accessory : public PropertyClass<Accessory> {
    ENGINE_CLASS(Accessory, PropertyObject)

public:
    static constexpr const char* Label = "Accessory";
    static constexpr const char* DefaultModel = "data\\accessory\\bridge1.qvm";
    static constexpr const char* ModelFolder = "data\\accessory\\";

    // The property ids every placed model answers.
    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropOptions = 3;
    static constexpr int32_t PropModel = 4;
    static constexpr int32_t PropAlignToTerrain = 5;
    static constexpr int32_t PropElevation = 6;
    static constexpr int32_t PropWidth = 7;
    static constexpr int32_t PropHeight = 8;
    static constexpr int32_t PropDepth = 9;
    static constexpr int32_t PropRotateX = 10;
    static constexpr int32_t PropRotateY = 11;
    static constexpr int32_t PropRotateZ = 12;
    static constexpr int32_t PropAspect = 13;

    // A scaling drag stops every size component here.
    static constexpr float MinDragSize = 4.0f;

    Accessory(int32_t index, uint32_t magic);
    ~Accessory() override;

    static ClassInfo& GetClassInfo();

    // ---- Placement ----
    // Recomputes the model's placement matrix from the fields and marks the object changed.
    virtual void UpdatePlacement();
    // The ground height under pos, this object ignored: the terrain, and ponds and streams with water.
    virtual float GetGroundHeight(bool withWater);
    // A fresh private copy of the model file, its natural size and centre, and the placement again.
    virtual void SetModel(const std::string& path);
    // After a model file was written anew: the library reads it again and every placed model of the scene
    // made from it takes a fresh copy, keeping its place, size and turn.
    static void ReloadModelFile(const std::string& path);

    // Every Add tool and every create function sets a new object up through this: the fields in order,
    // then SetModel. A size of (0, 0, 0) stands for the model's natural size.
    void SetPlacement(const std::string& path, const Vec3& position, const Vec3& newSize, const Vec3& newAngles,
                      float newElevation, bool align, bool keepAspect);
    // With aspect set, height and depth follow the width's scale.
    void ApplyAspect();
    // The walkthrough's drawing of small models, which narrow with distance and then vanish.
    void RenderFaded(RenderContext& context);
    // The model's part of a lightmap pass.
    virtual void LightModel(LightmapContext* context);

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    // What is draped on the ground settles on the model.
    bool OffersGround() const override { return true; }
    // Rays other than selection picks hit the model's triangles, within its bounds.
    PickReach GetPickReach(BoundingBox& box) override;
    bool GetScreenRect(Rect& rect) override;
    BoundingBox GetBounds() override;
    // The lightmap passes reach the model through LightModel, which a lamp extends.
    void Light(LightmapContext* context) override { LightModel(context); }
    void ClearLighting() override;
    Vec3& GetPosition(Vec3& out) override;
    Vec3& GetScale(Vec3& out) override;
    float GetYaw() const override;
    void Move(const Matrix& start, const Vec3& origin, const Vec3& delta) override;
    void Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPos, float startYaw, float delta) override;
    void Scale(const Matrix& start, const Vec3& centre, const Vec3& startPos, const Vec3& startScale,
               const Vec3& delta) override;
    Matrix GetTransform() override;
    // An accessory moves only through Move, Rotate and Scale.
    void ApplyTransform(const Matrix& matrix) override { (void)matrix; }

    // The rows and keys every placed model has; the rocks' and plants' panels show its sizes and turns too.
    static const PropertyTable<Accessory>& GetPropertyTable();
    static PanelTitle GetTitle() { return {PropTitle, Label}; }
    // The table of a model placed from a folder of its own (plants, trees, rocks, lamps, the water
    // features): these rows without "Align to terrain", the model row opening that folder and giving the
    // Add tool that model.
    static PropertyTable<Accessory> PlacedModelTable(const char* modelPath, const char* folder);

    // ---- State ----
    Model* GetModel() const { return model.Get(); }
    // The model file the instance was made from.
    std::string GetModelPath() const;
    float GetElevation() const { return elevation; }
    const Vec3& GetPos() const { return pos; }
    const Vec3& GetAngles() const { return angles; }
    const Vec3& GetSize() const { return size; }
    const Vec3& GetNaturalSize() const { return naturalSize; }
    const Vec3& GetModelCentre() const { return modelCentre; }
    bool IsAlignedToTerrain() const { return alignToTerrain; }
    bool HasAspect() const { return aspect; }

protected:
    ResourceRef<Model> model;
    float elevation = 0.0f;
    Vec3 pos;
    Vec3 angles;
    Vec3 size;
    Vec3 naturalSize{1, 1, 1};
    Vec3 modelCentre;
    bool alignToTerrain = false;
    bool aspect = true;

private:
    // Pitch and roll from the terrain under the object's box (align to terrain).
    void AlignAnglesToTerrain();
    // A size along one axis from the panel, or the whole size back from an undo step.
    void SetSizeText(float Vec3::*axis, const char* text, const Blob* blob);
    void GetSizeText(float Vec3::*axis, std::string& text, Blob* blob) const;
    // The placement's keys, read together.
    void SavePlacement(Persist& writer);
    void LoadPlacement(Persist& reader);
};
