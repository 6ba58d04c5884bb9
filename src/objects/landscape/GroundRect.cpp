/*
 * Places a rectangle on the ground and keeps its scene object in step with it. A drag edit writes
 * new values into the GroundRect, UpdateTransform derives the matrix from them, and Rebuild,
 * supplied by the derived class, is told how much changed. Terrain changes reach the same Rebuild
 * through Update. The height grid is made on demand and reused while its size still fits.
 */
#include "objects/landscape/GroundRect.h"

#include "core/Persist.h"
#include "objects/landscape/GroundLocal.h"
#include "objects/landscape/LandscapeLocal.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>

Matrix GroundRect::GetTransform() const {
    Matrix m;
    // The turn comes before the move; the other way round the rectangle would swing about the
    // world origin.
    m.RotateY(angle);
    m.Translate(pos);
    return m;
}

std::vector<Vec3> GroundRect::LocalCorners() const {
    const float x = width * 0.5f;
    const float z = length * 0.5f;
    // The corners run round the edge in order, so joining neighbours never crosses the rectangle.
    return {Vec3(-x, 0, -z), Vec3(-x, 0, z), Vec3(x, 0, z), Vec3(x, 0, -z)};
}

void GroundRect::Turn(const Vec3& centre, const Vec3& startPosition, float startAngle, float delta) {
    // Works from the values at the start of the drag, so repeated calls do not add up.
    pos = Landscape::TurnAboutVertical(startPosition, centre, delta);
    angle = startAngle + delta;
}

void GroundRect::Stretch(const Vec3& centre, const Vec3& startPosition, const Vec3& startSize, const Vec3& factors,
                         float minimum, float maximum) {
    // The factors are increments: 0 keeps the size, 0.5 makes a width of 100 into 150, and -1
    // gives 0, which the limit raises to the minimum.
    const Vec3 by(1.0f + factors.x, 1.0f + factors.y, 1.0f + factors.z);
    pos = Landscape::ScaleAbout(startPosition, centre, by);
    width = LimitExtent(by.x * startSize.x, minimum, maximum);
    length = LimitExtent(by.z * startSize.z, minimum, maximum);
}

void GroundRect::Read(Persist& reader) {
    reader.ReadVec3("Pos", pos, Vec3());
    reader.ReadFloat("Width", width, 0.0f);
    reader.ReadFloat("Length", length, 0.0f);
    reader.ReadFloat("Angle", angle, 0.0f);
    // An angle that is not finite would spoil the whole transform.
    if (!std::isfinite(angle)) {
        angle = 0.0f;
    }
}

void GroundRect::Write(Persist& writer) const {
    writer.WriteVec3("Pos", pos);
    writer.WriteFloat("Width", width);
    writer.WriteFloat("Length", length);
    writer.WriteFloat("Angle", angle);
}

float LimitExtent(float value, float minimum, float maximum) {
    // Not-a-number fails the comparison and so falls to the minimum. With limits 10 and 100, 5
    // gives 10 and 250 gives 100.
    return value >= minimum ? std::min(value, maximum) : minimum;
}

GroundRectObject::GroundRectObject(int32_t index, uint32_t magic, float minimumSize, float maximumSize)
    : PropertyObject(index, magic), minSize(minimumSize), maxSize(maximumSize) {}

void GroundRectObject::ChangeExtent(float GroundRect::*extent, float wanted, float minimum, float maximum) {
    // Limiting comes before comparing, so asking for 500 when the width already stands at a
    // maximum of 100 causes no rebuild.
    if (Ground::ChangeValue(rect.*extent, LimitExtent(wanted, minimum, maximum))) {
        Rebuild(3);
    }
}

void GroundRectObject::UpdateTransform(bool movedOnly) {
    // Set before Rebuild, so the derived class finds the transform current.
    transform = rect.GetTransform();
    Rebuild(movedOnly ? 2 : 1);
}

void GroundRectObject::Render(RenderContext* context) {
    if (context != nullptr && !Landscape::InWalkthrough()) {
        // The huge distance puts the overlay at the far end of the list, ahead of nearer items.
        context->AddTransparent(new Ground::OverlayItem<GroundRectObject>(*this, 9999999.0f));
    }
}

void GroundRectObject::Update() {
    if (Ground::IsTerrainChanged()) {
        Rebuild(0);
    }
}

void GroundRectObject::RayPick(RayQuery& query) { Ground::PickArea(query, this, outline, &bounds); }

HeightDeltaGrid* GroundRectObject::GetHeightDeltas() {
    // A grid of the wrong size must go first, or it would be returned as current. The object keeps
    // ownership, so the pointer holds only until the grid is replaced, and it is null when none
    // could be built.
    Ground::DropGridOfOtherSize(heightDeltas, bounds);
    if (heightDeltas == nullptr) {
        BuildHeightDeltas();
    }
    return heightDeltas.get();
}

Vec3& GroundRectObject::GetPosition(Vec3& out) {
    out = rect.pos;
    return out;
}

Vec3& GroundRectObject::GetScale(Vec3& out) {
    // A ground rectangle has no height, so y is a neutral 1.
    out = Vec3(rect.width, 1.0f, rect.length);
    return out;
}

void GroundRectObject::Move(const Matrix& start, const Vec3& origin, const Vec3& delta) {
    (void)start;
    rect.pos = origin + delta;
    UpdateTransform(true);
}

void GroundRectObject::Rotate(const Matrix& start, const Vec3& centre, const Vec3& startPosition, float startAngle,
                              float delta) {
    (void)start;
    rect.Turn(centre, startPosition, startAngle, delta);
    UpdateTransform(false);
}

void GroundRectObject::Scale(const Matrix& start, const Vec3& centre, const Vec3& startPosition, const Vec3& startSize,
                             const Vec3& factors) {
    (void)start;
    rect.Stretch(centre, startPosition, startSize, factors, minSize, maxSize);
    UpdateTransform(false);
}
