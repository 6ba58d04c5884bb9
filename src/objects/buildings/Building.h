// The house: a closed footprint outline from which walls, corner trim, a hip or gable roof with its fascia
// and soffits and, for a raised house, a floor are generated into a model of its own. The user sets the wall
// height, the floor's elevation above the lowest ground under the walls, the roof pitch, a roof and a wall
// texture, the trim colour and, per wall, whether it is a gable end. The house stands on the terrain (its
// footprint is dropped onto the ground on every rebuild) and rebuilds when the terrain changes.
//
// Doors, windows and house lights hang on its walls. The house keeps their handles, brings them along when
// it is rebuilt, and answers their questions: which wall is nearest a point, and where a wall puts a model.
#pragma once

#include "core/Resource.h"
#include "document/ControlPointOutline.h"
#include "document/PropertyObject.h"
#include "render/Model.h"
#include "render/Texture.h"

#include <cstdint>
#include <string>
#include <vector>

struct WallAttachment;

class Building : public PropertyClass<Building> {
    ENGINE_CLASS(Building, PropertyObject)

public:
    static constexpr const char* Label = "House";
    static constexpr const char* DefaultRoofTexture = "data\\building\\roof\\roof46.jpg";
    static constexpr const char* DefaultWallTexture = "data\\building\\wall\\wall1.tga";
    static constexpr const char* RoofFolder = "data\\building\\roof\\";
    static constexpr const char* WallFolder = "data\\building\\wall\\";
    static constexpr uint32_t DefaultTrimColor = 0xFFFFD2A6;
    static constexpr float DefaultWallHeight = 120.0f;
    static constexpr float DefaultRoofPitch = 45.0f;

    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropOptions = 3;
    static constexpr int32_t PropRoofTexture = 4;
    static constexpr int32_t PropWallTexture = 5;
    static constexpr int32_t PropHeight = 6;
    static constexpr int32_t PropElevation = 7;
    static constexpr int32_t PropPitch = 8;
    static constexpr int32_t PropTrimColor = 9;
    static constexpr int32_t PropEditPoints = 10;
    static constexpr int32_t PropGable = 11;

    // The outline's data channel of the per-wall gable flag (a value per segment, 0..1).
    static constexpr int32_t GableChannel = 0;
    // Wall picking finds no wall farther than this.
    static constexpr float NoWall = 9999999.0f;

    Building(int32_t index, uint32_t magic);
    ~Building() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: a closed outline of sharp corners through the clicked world points, fresh
    // point ids and one gable flag per wall, then the numbers, the textures and the trim colour.
    void Create(const std::vector<Vec3>& points, float newWallHeight, float newElevation, float newPitch,
                const std::string& roofTexturePath, const std::string& wallTexturePath, uint32_t newTrimColor);
    // Everything that changes the house ends here: sharp corners, the footprint on the ground, the shell
    // built anew, and every wall object brought along.
    void Rebuild();

    // The wall nearest the line through a and b (the wall objects pass a vertical line): the distance between
    // that wall's line and the line, with the record filled in (this house, the id of the wall's start point
    // and the parameter along the wall's line, 0 at its start and 1 at its end, beyond either end when the
    // line passes there). NoWall, and the record untouched, when no wall can be measured.
    float PickWall(const Vec3& a, const Vec3& b, WallAttachment& record);
    // The placement of a wall object at the record's wall and parameter, its elevation above the floor: its
    // front (the model's -Z) facing away from the house whichever way the outline runs. False, with the
    // identity, when the record's wall is gone or has no length.
    bool GetWallObjectTransform(Matrix& out, const WallAttachment& record, float elevation);
    // The house's list of its wall objects, each at most once.
    void AttachWallObject(Object* object);
    void DetachWallObject(Object* object);
    // Every wall object re-places itself on the nearest wall of the changed outline.
    void ReapplyWallObjects();

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    void RayPick(RayQuery& query) override;
    // What is draped on the ground settles on it.
    bool OffersGround() const override { return true; }
    bool GetScreenRect(Rect& rect) override { return outline.GetCurveBounds(rect); }
    uint32_t GetListOrder() const override { return 5; }
    uint32_t GetRenderPriority() const override { return 0x6000000; }
    BoundingBox GetBounds() override;
    // The delete, cut and copy commands (mode -1) take the wall objects along.
    void CollectAttached(std::vector<Object*>& list, int32_t mode) override;
    void Light(LightmapContext* context) override;
    void ClearLighting() override;
    void BeginEdit(EditKind kind) override;
    void EndEdit() override;
    Matrix GetTransform() override { return outline.GetMatrix(); }
    void ApplyTransform(const Matrix& matrix) override;
    ControlPointOutline* GetOutline() override { return &outline; }
    void OnOutlineChanged() override { Rebuild(); }
    void InsertPointRecord(int32_t pointIndex, const OutlinePointRecord& record, bool notify) override;
    int32_t InsertPointAt(const Vec3& position, int32_t segmentValue) override;
    bool DeletePoint(int32_t pointIndex, bool notify) override;

    static const PropertyTable<Building>& GetPropertyTable();
    static PanelTitle GetTitle() { return {PropTitle, Label}; }

    // ---- State ----
    Model* GetModel() const { return model.Get(); }
    float GetWallHeight() const { return wallHeight; }
    float GetElevation() const { return elevation; }
    float GetRoofPitch() const { return roofPitch; }
    float GetFloorHeight() const { return floorHeight; }
    uint32_t GetTrimColor() const { return trimColor; }
    std::string GetRoofTextureName() const { return roofTexture ? roofTexture->GetName() : std::string(); }
    std::string GetWallTextureName() const { return wallTexture ? wallTexture->GetName() : std::string(); }
    const std::vector<Handle>& GetWallObjects() const { return wallObjects; }
    // The footprint's points in world coordinates (at the floor after a rebuild).
    std::vector<Vec3> GetFootprint() const;
    // Whether the wall that starts at the point of that id is a gable end.
    bool IsGableWall(int32_t pointId) const;

protected:
    // The footprint closed, its gable flags, and the house built.
    void OnLoaded() override;

private:
    // The outline's gable channel: one value per segment, 0..1; made when a document brought none.
    void SetGableChannel();

    ControlPointOutline outline;
    float wallHeight = DefaultWallHeight;
    float elevation = 0.0f;
    float roofPitch = DefaultRoofPitch;
    // How far eaves and rakes reach beyond the walls (fixed).
    float overhang = 12.0f;
    // The last shell's floor: the lowest ground along the footprint plus the elevation.
    float floorHeight = 0.0f;
    ResourceRef<Model> model;
    ResourceRef<Texture> roofTexture;
    ResourceRef<Texture> wallTexture;
    uint32_t trimColor = DefaultTrimColor;
    bool cornerTrim = true;
    float cornerTrimWidth = 4.0f;
    // The fascia band's height, and the gap between the wall tops and the roof (fixed).
    float fasciaWidth = 4.0f;
    std::vector<Handle> wallObjects;
    // The kind of the open edit, -1 outside one.
    int32_t editKind = -1;
};
