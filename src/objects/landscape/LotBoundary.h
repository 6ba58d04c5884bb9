// The property line: a closed outline of straight corners draped on the terrain and drawn as a coloured
// line, whose enclosed area the panel shows in square units and in acres. No model, no lightmap, not
// drawn in the walkthrough.
#pragma once

#include "document/ControlPointOutline.h"
#include "document/PropertyObject.h"

#include <cstdint>
#include <vector>

class LotBoundary : public PropertyClass<LotBoundary> {
    ENGINE_CLASS(LotBoundary, PropertyObject)

public:
    static constexpr const char* Label = "Lot Boundary";
    static constexpr uint32_t DefaultColor = 0xFF0000FF;
    static constexpr float SquareInchesToSquareFeet = 0.0069444445f;
    static constexpr float SquareFeetToAcres = 0.000022956841f;

    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropOptions = 3;
    static constexpr int32_t PropColor = 4;
    static constexpr int32_t PropEditPoints = 5;
    static constexpr int32_t PropArea = 6;
    static constexpr int32_t PropAcres = 7;

    LotBoundary(int32_t index, uint32_t magic);
    ~LotBoundary() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the colour and a closed outline of sharp corners, however few points.
    void Create(const std::vector<Vec3>& points, uint32_t newColor);
    // Drapes the outline on the terrain and measures the area.
    void Rebuild();

    void Render(RenderContext* context) override;
    void Update() override;
    void EndEdit() override;
    void RayPick(RayQuery& query) override;
    bool GetScreenRect(Rect& rect) override { return outline.GetCurveBounds(rect); }
    BoundingBox GetBounds() override { return bounds; }
    Matrix GetTransform() override { return outline.GetMatrix(); }
    void ApplyTransform(const Matrix& matrix) override;
    ControlPointOutline* GetOutline() override { return &outline; }
    void OnOutlineChanged() override { Rebuild(); }

    static const PropertyTable<LotBoundary>& GetPropertyTable();
    static PanelTitle GetTitle() { return {PropTitle, Label}; }

    uint32_t GetColor() const { return color; }
    // In square feet.
    float GetArea() const { return area; }

protected:
    void OnLoaded() override;

private:
    ControlPointOutline outline;
    uint32_t color = DefaultColor;
    BoundingBox bounds;
    float area = 0.0f;
};
