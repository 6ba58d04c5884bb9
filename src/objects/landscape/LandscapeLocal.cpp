/*
 * Gives placed objects and outlines their shared ray picks, transform check and drag arithmetic.
 * Both picks report into the caller's RayQuery, which carries the best hit from object to object,
 * while the turn and the scaling return a new point.
 */
#include "objects/landscape/LandscapeLocal.h"

#include "document/ControlPointOutline.h"
#include "document/RayQuery.h"
#include "geometry/Constants.h"
#include "geometry/Polyline.h"
#include "render/Model.h"

namespace Landscape {

void PickModel(RayQuery& query, Object& object, Model* model, bool byRectangle) {
    if (model == nullptr || !query.Accept(&object)) {
        return;
    }
    // Kept to see whether this model came nearer: if 500 drops to 320 the object is named, and on
    // a tie the earlier hit stays.
    const float best = query.bestDistance;
    model->HitTest(query, byRectangle);
    if (query.bestDistance < best) {
        query.SetHitObject(&object);
    }
}

void PickCurve(RayQuery& query, Object& object, const Polyline& curve) {
    Vec3 onCurve;
    const float gap = curve.PickNearRay(query.origin, query.end, &onCurve);
    if (gap < FarValue) {
        query.Offer(&object, onCurve, Vec3(0, 1, 0), gap, 0, 0);
    }
}

bool IsInvertible(const Matrix& matrix) {
    // Inverting a copy leaves the caller's matrix as it was.
    Matrix copy = matrix;
    return copy.TryInvert();
}

bool SetOutlineTransform(ControlPointOutline& outline, const Matrix& matrix, const char* owner) {
    if (!IsInvertible(matrix)) {
        App::Get().Log("%s::ApplyTransform: a flattening transform is refused", owner);
        return false;
    }
    outline.SetMatrix(matrix);
    return true;
}

Vec3 TurnAboutVertical(const Vec3& point, const Vec3& centre, float angle) {
    Matrix turn;
    // The centre has to sit at the origin while the turn is made, then goes back.
    turn.Translate(centre.Negate());
    turn.RotateY(angle);
    turn.Translate(centre);
    return point.Transform(turn);
}

Vec3 ScaleAbout(const Vec3& point, const Vec3& centre, const Vec3& factors) {
    // With the centre at 10, a point at 14 and a factor of 2, this gives 18; a factor of 1 leaves
    // that axis alone.
    return centre + (point - centre).MulComponents(factors);
}

} // namespace Landscape
