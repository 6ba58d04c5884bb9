// What the placed objects and marks ask of their surroundings and share among themselves: whether the
// walkthrough runs, whether a frame is drawn while the user drags on the software device, the titles and
// the start of their Add tables, the picks of a model and of a curve, the lightmap passes of a model, an
// outline's transform that refuses to flatten, and the turns and scalings of the drags. The ground's own
// signals (the terrain changed, the object shows its own selection) come from GroundLocal.h. Private to
// the folder.
#pragma once

#include "core/App.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "document/Object.h"
#include "document/SceneHost.h"
#include "geometry/Matrix.h"
#include "objects/landscape/GroundLocal.h"

#include <string>

class ControlPointOutline;
class Model;
class Polyline;
class RayQuery;

namespace Landscape {

inline bool InWalkthrough() {
    const SceneHost* host = GetSceneHost();
    return host != nullptr && host->IsRealtime();
}

inline bool IsPointMode() {
    const SceneHost* host = GetSceneHost();
    return host != nullptr && host->IsPointMode();
}

using Ground::IsTerrainChanged;
using Ground::ShowsSelection;

// The view draws a frame while the user drags on the software device: unselected objects show only the
// edges of their box, which keeps the drag quick.
inline bool IsDragDrawing() {
    const Settings* settings = App::Get().GetSettings();
    return settings != nullptr && (settings->viewFlags & ViewFlagInteractiveDrag) != 0;
}

// "Add %s" and "Edit %s" with a class's label.
inline std::string AddTitle(const char* label) {
    return FormatStringText(DocumentString(DocumentStringId::AddFormat), label);
}
inline std::string EditTitle(const char* label) {
    return FormatStringText(DocumentString(DocumentStringId::EditFormat), label);
}

// Starts an Add tool's table: false when it is built already; otherwise its title (id 2) and the rows of
// Object's table after Object's title.
bool BeginAddTable(Props& table, const char* label);

// The model's ray test for the object: the object is named when the model gave the nearest hit so far.
void PickModel(RayQuery& query, Object& object, Model* model, bool byRectangle);
// The curve within 8 pixels of the ray, offered with the gap between them as its distance.
void PickCurve(RayQuery& query, Object& object, const Polyline& curve);

// Whether a placement matrix can be inverted; a document may ask for a size of zero, which must never
// end the program when something later inverts the matrix.
bool IsInvertible(const Matrix& matrix);
// The outline takes the transform unless it would flatten it; false (logged) then.
bool SetOutlineTransform(ControlPointOutline& outline, const Matrix& matrix, const char* owner);

// A point turned about the vertical axis through the centre, and a point scaled about the centre.
Vec3 TurnAboutVertical(const Vec3& point, const Vec3& centre, float angle);
Vec3 ScaleAbout(const Vec3& point, const Vec3& centre, const Vec3& factors);

constexpr float DegreesToRadians = 0.017453292f;
constexpr float RadiansToDegrees = 57.295776f;

} // namespace Landscape
