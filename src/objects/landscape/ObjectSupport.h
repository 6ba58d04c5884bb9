// What the scene objects of every family share with the landscape's own: whether the walkthrough runs,
// whether the scene edits points, whether a frame is drawn while the user drags on the software device, the
// titles and the start of an Add tool's table, the ray test of an object that draws one model, and an
// outline's transform that refuses to flatten.
#pragma once

#include "core/App.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "document/Forward.h"
#include "document/Props.h"
#include "document/SceneHost.h"
#include "geometry/Matrix.h"
#include "render/Forward.h"

#include <string>

namespace Landscape {

inline bool InWalkthrough() {
    const SceneHost* host = GetSceneHost();
    return host != nullptr && host->IsRealtime();
}

inline bool IsPointMode() {
    const SceneHost* host = GetSceneHost();
    return host != nullptr && host->IsPointMode();
}

// The view draws a frame while the user drags on the software device: unselected objects show only the
// edges of their box, which keeps the drag quick.
inline bool IsDragDrawing() {
    const Settings* settings = App::Get().GetSettings();
    return settings != nullptr && (settings->viewFlags & ViewFlagInteractiveDrag) != 0;
}

// The model's ray test for the object: the object is named when the model gave the nearest hit so far.
void PickModel(RayQuery& query, Object& object, Model* model, bool byRectangle);

// Whether a placement matrix can be inverted; a document may ask for a size of zero, which must never
// end the program when something later inverts the matrix.
bool IsInvertible(const Matrix& matrix);
// The outline takes the transform unless it would flatten it; false (logged) then.
bool SetOutlineTransform(ControlPointOutline& outline, const Matrix& matrix, const char* owner);

} // namespace Landscape
