// What the landscape objects ask of their surroundings in the same few words: whether the walkthrough
// runs, whether the ground changed in this frame, whether a frame is drawn while the user drags on the
// software device, the texts of their titles and the test for a matrix that placement may hand out.
// Private to the folder.
#pragma once

#include "core/App.h"
#include "core/Settings.h"
#include "core/TextFormat.h"
#include "document/DocumentStrings.h"
#include "document/Object.h"
#include "document/SceneHost.h"
#include "geometry/Matrix.h"
#include "objects/landscape/Terrain.h"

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

// The scene's terrain rebuilt some of its heights in this frame.
inline bool TerrainChanged() {
    const Terrain* terrain = Terrain::GetSceneTerrain();
    return terrain != nullptr && terrain->IsDirty();
}

// The view draws a frame while the user drags on the software device: unselected objects show only the
// edges of their box, which keeps the drag quick.
inline bool IsDragDrawing() {
    const Settings* settings = App::Get().GetSettings();
    return settings != nullptr && (settings->viewFlags & ViewFlagInteractiveDrag) != 0;
}

// Selected and in no group: the object shows its own selection; a group draws one frame for all.
inline bool ShowsOwnSelection(const Object& object) { return object.IsSelected() && object.GetGroup().Index == -1; }

// "Add %s" and "Edit %s" with a class's label.
inline std::string AddTitle(const char* label) {
    return FormatStringText(DocumentString(DocumentStringId::AddFormat), label);
}
inline std::string EditTitle(const char* label) {
    return FormatStringText(DocumentString(DocumentStringId::EditFormat), label);
}

// Whether a placement matrix can be inverted; a document may ask for a size of zero, which must never
// end the program when something later inverts the matrix.
inline bool IsInvertible(const Matrix& matrix) {
    Matrix copy = matrix;
    return copy.TryInvert();
}

constexpr float DegreesToRadians = 0.017453292f;
constexpr float RadiansToDegrees = 57.295776f;

} // namespace Landscape
