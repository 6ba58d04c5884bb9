// The placement of the ground rectangles of height grids and height maps: a centre, an extent along the
// local x and z axes and a turn about the vertical axis, with the transform edits of a drag and the
// document keys they share; and the base of those two objects, which places and redraws them alike.
#pragma once

#include "core/Forward.h"
#include "document/GroundPriorities.h"
#include "document/HeightDeltaGrid.h"
#include "document/PropertyObject.h"
#include "document/PropertyTable.h"
#include "geometry/Matrix.h"
#include "geometry/Polyline.h"
#include "geometry/Vector.h"

#include <memory>
#include <vector>

struct GroundRect {
    Vec3 pos;
    float width = 0.0f;
    float length = 0.0f;
    float angle = 0.0f;

    // The identity turned about Y by the angle, then moved to the centre.
    Matrix GetTransform() const;
    // The local corners (-w/2, -l/2), (-w/2, +l/2), (+w/2, +l/2), (+w/2, -l/2).
    std::vector<Vec3> LocalCorners() const;
    // The transform edits of a drag, from the values the drag started with.
    void Turn(const Vec3& centre, const Vec3& startPosition, float startAngle, float delta);
    void Stretch(const Vec3& centre, const Vec3& startPosition, const Vec3& startSize, const Vec3& factors,
                 float minimum, float maximum);
    // The keys "Pos", "Width", "Length" and "Angle" (radians).
    void Read(Persist& reader);
    void Write(Persist& writer) const;
};

// An extent held to the limits; not-a-number gives the minimum.
float LimitExtent(float value, float minimum, float maximum);

// A ground rectangle as a scene object: moved, turned and stretched by the transform tools (within the
// class's sizes), rebuilt when the ground under it changed, and drawn as an overlay above the scene
// outside the walkthrough.
class GroundRectObject : public PropertyObject {
    ENGINE_ABSTRACT_CLASS(GroundRectObject, PropertyObject)

public:
    GroundRectObject(int32_t index, uint32_t magic, float minimumSize, float maximumSize);

    // The transform from the angle and the position, then a rebuild: level 2 when it only moved.
    void UpdateTransform(bool movedOnly);
    // A width or length from the panel, held to the limits; a rebuild when it changed.
    void ChangeExtent(float GroundRect::*extent, float wanted, float minimum, float maximum);
    // Levels 0 the ground changed, 1 the shape changed, 2 only moved, 3 any change.
    virtual void Rebuild(int32_t level) = 0;
    virtual void DrawOverlay(RenderContext& context) = 0;
    // The grid of deltas for the bounds, or none.
    virtual void BuildHeightDeltas() = 0;

    const GroundRect& GetRect() const { return rect; }
    const Polyline& GetOutlineCurve() const { return outline; }
    const HeightDeltaGrid* GetCachedHeightDeltas() const { return heightDeltas.get(); }

    // ---- Object ----
    void Render(RenderContext* context) override;
    void Update() override;
    // Editing picks only: the ground under the ray must lie inside the rectangle.
    void RayPick(RayQuery& query) override;
    bool GetScreenRect(Rect& screen) override { return outline.ScreenRect(&screen); }
    uint32_t GetRenderPriority() const override { return GroundPriority::ShapedGround; }
    BoundingBox GetBounds() override { return bounds; }
    // The cached grid while the grid rectangle of the bounds keeps its size, else a new one.
    HeightDeltaGrid* GetHeightDeltas() override;
    Vec3& GetPosition(Vec3& out) override;
    Vec3& GetScale(Vec3& out) override;
    float GetYaw() const override { return rect.angle; }
    void Move(const Matrix& start, const Vec3& origin, const Vec3& delta) override;
    void Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPosition, float startAngle,
                float delta) override;
    void Scale(const Matrix& start, const Vec3& centre, const Vec3& startPosition, const Vec3& startSize,
               const Vec3& factors) override;
    Matrix GetTransform() override { return transform; }
    void ApplyTransform(const Matrix& matrix) override { (void)matrix; }

protected:
    BoundingBox bounds;
    Matrix transform;
    GroundRect rect;
    std::unique_ptr<HeightDeltaGrid> heightDeltas;
    // The four corners joined by a spline with sharp corners, draped on the ground.
    Polyline outline;

private:
    // The extents the scale tool keeps to.
    float minSize;
    float maxSize;
};

// The width and length rows of both kinds of ground rectangle: held to the class's sizes, rebuilt when
// they changed. The rectangle's own keys keep the values.
template <class T, float GroundRect::*Extent>
Property<T> ExtentProperty(int32_t id, int32_t labelText, float addValue, uint32_t flags) {
    Property<T> entry;
    entry.id = id;
    entry.row = NumberRow(UnitKind::Length, 0, T::MinPanelSize, T::MaxSize, labelText, T::MinPanelSize, T::MaxSize);
    entry.addValue = addValue;
    entry.access.get = [](T& object) -> PropertyValue { return object.GetRect().*Extent; };
    entry.access.set = [](T& object, const PropertyValue& value) {
        object.ChangeExtent(Extent, PropertyDetail::AsFloat(value), T::MinSize, T::MaxSize);
    };
    entry.flags = flags;
    return entry;
}
