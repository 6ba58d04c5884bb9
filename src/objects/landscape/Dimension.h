// A measurement line: a chain of points picked on the ground, drawn as straight segments floating an
// elevation above the highest ground under its points, with arrowheads at both ends of every segment,
// extension lines from the ground up to just above the line, and each segment's length beside it in the
// user's units. It draws itself with lines and is never drawn in the walkthrough; the scene hides it while
// automatic dimensions are off.
#pragma once

#include "document/ControlPointOutline.h"
#include "document/PropertyObject.h"

#include <cstdint>
#include <vector>

class Dimension : public PropertyClass<Dimension> {
    ENGINE_CLASS(Dimension, PropertyObject)

public:
    static constexpr const char* Label = "Dimension";
    static constexpr uint32_t DefaultColor = 0xFFFFFF40;
    static constexpr float DefaultElevation = 48.0f;
    // The extension lines reach this far above the line.
    static constexpr float ExtensionOverhang = 6.0f;
    // Segments longer than this get arrowheads of this length at both ends.
    static constexpr float ArrowLength = 6.0f;
    static constexpr float ArrowSegmentMinimum = 12.0f;

    static constexpr int32_t PropTitle = 2;
    static constexpr int32_t PropOptions = 3;
    static constexpr int32_t PropLineColor = 4;
    static constexpr int32_t PropElevation = 5;
    static constexpr int32_t PropEditPoints = 6;

    Dimension(int32_t index, uint32_t magic);
    ~Dimension() override;

    static ClassInfo& GetClassInfo();

    // The Add tool's set-up: the colour, the elevation and an open outline of sharp corners.
    void Create(const std::vector<Vec3>& points, uint32_t lineColor, float newElevation);
    // Finds the ground under every point, lifts the line above the highest and gathers the bounds.
    void Rebuild();
    // The line, its arrowheads, extension lines and lengths, through the far-to-near list.
    void Draw(RenderContext& context);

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

    static const PropertyTable<Dimension>& GetPropertyTable();
    static PanelTitle GetTitle() { return {PropTitle, Label}; }

    uint32_t GetLineColor() const { return lineColor; }
    float GetElevation() const { return elevation; }
    const std::vector<Vec3>& GetGroundPoints() const { return groundPoints; }
    const std::vector<Vec3>& GetRaisedPoints() const { return raisedPoints; }

protected:
    void OnLoaded() override;

private:
    // The control points in world space.
    std::vector<Vec3> WorldPoints() const;

    ControlPointOutline outline;
    uint32_t lineColor = DefaultColor;
    float elevation = DefaultElevation;
    BoundingBox bounds;
    std::vector<Vec3> groundPoints;
    std::vector<Vec3> raisedPoints;
};
